#include "students/AdmissionPicture.h"

#include "core/FileNames.h"
#include "core/Refusal.h"
#include "core/SchoolImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace school::students {

using school::Refusal;

namespace {

constexpr Section kAdmissionPictureSection = Section::AdmissionWithdrawal;

} // namespace

bool pictureTooLarge(qint64 bytes)
{
    // Hundredths of a KB, rounded half up as the size was always shown.
    const qint64 hundredths = (bytes * 100 * 2 + 1024) / (2 * 1024);
    return hundredths > 60 * 100;
}

QString pictureExtension(const QByteArray& bytes)
{
    if (!isPicture(bytes))
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format == "jpeg")
        return QStringLiteral("jpg");
    if (format.isEmpty())
        return {};
    return QString::fromLatin1(format);
}

void storePicture(Db& db, const UserRights& rights, qint64 stid, const QByteArray& bytes)
{
    requireEither(rights, kAdmissionPictureSection, Right::Save, Right::Edit);
    if (pictureTooLarge(bytes.size()))
        throw Refusal(QStringLiteral("Image Size"), QStringLiteral("Image Size must not be greater than 60 KB."), {},
                      Refusal::Severity::Warning);
    if (!isPicture(bytes))
        throw Refusal(QStringLiteral("Image"),
                      QStringLiteral("The file is not a picture. Please choose a JPEG, PNG, GIF, BMP or ICO file."));
    Transaction tx(db);
    if (!db.lookup(QStringLiteral("select sTID from Student where sTID = ?"), {stid}).found())
        throw Refusal(QStringLiteral("No Record"),
                      QStringLiteral("Student is not saved yet. Save the student and then try again"));
    if (db.execAffected(QStringLiteral("update StdPic set Picture = ?, FileLength = ? where STID = ?"),
                        {bytes, qint64(bytes.size()), stid})
        == 0)
        db.exec(QStringLiteral("insert into StdPic (STID, Picture, FileLength) values (?, ?, ?)"),
                {stid, bytes, qint64(bytes.size())});
    tx.commit();
}

void storePictureFile(Db& db, const UserRights& rights, qint64 stid, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Refusal(QStringLiteral("Image"),
                      QStringLiteral("The file \"%1\" cannot be read: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    // Only as much as can be refused: a huge file is not read whole.
    if (pictureTooLarge(f.size()))
        throw Refusal(QStringLiteral("Image Size"), QStringLiteral("Image Size must not be greater than 60 KB."), {},
                      Refusal::Severity::Warning);
    storePicture(db, rights, stid, f.readAll());
}

QByteArray loadPicture(Db& db, qint64 stid)
{
    const Lookup l = db.lookup(QStringLiteral("select Picture from StdPic where STID = ?"), {stid});
    return l.hasValue() ? l.value.toByteArray() : QByteArray();
}

void deletePicture(Db& db, const UserRights& rights, qint64 stid)
{
    requireRight(rights, kAdmissionPictureSection, Right::Delete);
    db.exec(QStringLiteral("delete from StdPic where STID = ?"), {stid});
}

QString exportPictureToFolder(Db& db, qint64 stid, const QString& desktopFolder)
{
    const QByteArray bytes = loadPicture(db, stid);
    if (bytes.isEmpty())
        return {};
    const QString name = safePathPart(db.lookup(QStringLiteral("select Name from Student where sTID = ?"), {stid}).text());
    QString extension = pictureExtension(bytes);
    if (extension.isEmpty())
        extension = QStringLiteral("bin");   // not a picture we can read: the bytes as they are, not called a JPEG

    const QDir desktop(desktopFolder);
    const QString root = QDir::cleanPath(desktop.absoluteFilePath(QStringLiteral("Student Images")));
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + QString::number(stid) + QLatin1Char(' ') + name);
    const QString file = QDir::cleanPath(folder + QStringLiteral("/(") + QString::number(stid) + QLatin1Char('-') + name
                                         + QStringLiteral(").") + extension);
    // Whatever the name held, the file stays two levels under the desktop's "Student Images".
    if (QFileInfo(file).absolutePath() != folder || QFileInfo(folder).absolutePath() != root)
        throw Refusal(QStringLiteral("Image"), QStringLiteral("The picture's file name could not be made safe."));
    if (!QDir().mkpath(folder))
        throw Refusal(QStringLiteral("Image"),
                      QStringLiteral("The folder \"%1\" could not be made.").arg(QDir::toNativeSeparators(folder)));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw Refusal(QStringLiteral("Image"), QStringLiteral("The picture could not be written to \"%1\": %2")
                                                   .arg(QDir::toNativeSeparators(file), out.errorString()));
    return file;
}

} // namespace school::students
