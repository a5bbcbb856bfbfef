/*
 * Names and writes a photograph file. pictureExtension asks Qt's image reader for the format of
 * the bytes. exportPersonPicture builds the folder and file name from the id and the made-safe
 * name, refuses any path that lands outside its expected place, and writes the bytes through
 * QSaveFile.
 */
#include "core/PersonPicture.h"

#include "core/FileNames.h"
#include "core/Refusal.h"
#include "core/SchoolImages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace school {

QString pictureExtension(const QByteArray& bytes)
{
    if (!isPicture(bytes))
        return {};
    // QBuffer needs a non-const byte array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    // Qt names JPEG data "jpeg"; the file gets the usual "jpg".
    if (format == "jpeg")
        return QStringLiteral("jpg");
    if (format.isEmpty())
        return {};
    return QString::fromLatin1(format);
}

QString exportPersonPicture(const QByteArray& bytes, const QString& desktopFolder, const QString& root, qint64 id,
                            const QString& name, const QString& title)
{
    const QString safeName = safePathPart(name);
    QString extension = pictureExtension(bytes);
    if (extension.isEmpty())
        extension = QStringLiteral("bin");   // not a picture we can read: the bytes as they are, not called a JPEG

    const QDir desktop(desktopFolder);
    const QString rootFolder = QDir::cleanPath(desktop.absoluteFilePath(root));
    const QString folder = QDir::cleanPath(rootFolder + QLatin1Char('/') + QString::number(id) + QLatin1Char(' ') + safeName);
    const QString file = QDir::cleanPath(folder + QStringLiteral("/(") + QString::number(id) + QLatin1Char('-') + safeName
                                         + QStringLiteral(").") + extension);
    // cleanPath folds any ".." left in the name, so the file must sit directly in folder and
    // folder directly in rootFolder; otherwise nothing is written.
    if (QFileInfo(file).absolutePath() != folder || QFileInfo(folder).absolutePath() != rootFolder)
        throw Refusal(title, QStringLiteral("The picture's file name could not be made safe."));
    if (!QDir().mkpath(folder))
        throw Refusal(title, QStringLiteral("The folder \"%1\" could not be made.").arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial picture.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw Refusal(title, QStringLiteral("The picture could not be written to \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(file), out.errorString()));
    return file;
}

} // namespace school
