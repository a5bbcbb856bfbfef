/*
 * Checks, stores and exports the six fixed school images. readPictureFile rejects missing, empty,
 * oversized or undecodable files, using isPicture for the decoding test. storeSchoolImage checks
 * the rights, reads the file and makes sure the SysOP row exists. It then stores the bytes through
 * Options and writes the image file, all inside one transaction that commits only after the file
 * is written. File names are matched without regard to case through spellingsOf. writeImageFile
 * removes the other case spellings after writing.
 */
#include "core/SchoolImages.h"

#include "core/Options.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace school {

Refusal pictureRefusal(const QString& message)
{
    return Refusal(QStringLiteral("Picture"), message);
}

bool isPicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // QBuffer needs a non-const byte array to open, hence the local copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header, before the full decode below.
    const QSize size = reader.size();
    if (!reader.canRead())
        return false;
    // Reading the header is not enough: a truncated file must fail too.
    QImage image = reader.read();
    // When the format reports a size, the decoded image must have it; an empty header size skips
    // that comparison.
    return !image.isNull() && (size.isEmpty() || image.size() == size);
}

QByteArray readPictureFile(const QString& path)
{
    const QFileInfo info(path);
    // The size limits are checked before the file is opened, so an oversized file is never read
    // into memory.
    if (!info.exists() || !info.isFile())
        throw pictureRefusal(QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path)));
    if (info.size() == 0)
        throw pictureRefusal(QStringLiteral("The file \"%1\" is empty.").arg(info.fileName()));
    if (info.size() > kMaxPictureBytes)
        throw pictureRefusal(QStringLiteral("The file \"%1\" is larger than 5 MB. Please choose a smaller picture.")
                               .arg(info.fileName()));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw pictureRefusal(QStringLiteral("The file \"%1\" cannot be read: %2").arg(info.fileName(), f.errorString()));
    QByteArray bytes = f.readAll();
    if (!isPicture(bytes))
        throw pictureRefusal(QStringLiteral("The file \"%1\" is not a picture. Please choose a JPEG, PNG, GIF or BMP file.")
                               .arg(info.fileName()));
    return bytes;
}

const std::vector<SchoolImage>& schoolImages()
{
    // Each entry's row is its options row number, and schoolImage() looks entries up by it.
    static const std::vector<SchoolImage> images = {
        {1, QStringLiteral("SchoolMono.jpg"), QStringLiteral("Monogram")},
        {2, QStringLiteral("Principal.jpg"), QStringLiteral("Signature of Principal")},
        {3, QStringLiteral("Admninch.jpg"), QStringLiteral("Signature of Admission Incharge")},
        {4, QStringLiteral("Accountant.jpg"), QStringLiteral("Signature of Accounts Incharge")},
        {5, QStringLiteral("ExamCont.jpg"), QStringLiteral("Signature of Controller of Examination")},
        {6, QStringLiteral("SLCHeading.jpg"), QStringLiteral("SLC Heading")},
    };
    return images;
}

const SchoolImage* schoolImage(int row)
{
    for (const SchoolImage& i : schoolImages())
        if (i.row == row)
            return &i;
    // Any row outside 1 to 6 gives null.
    return nullptr;
}

namespace {

// Every file of `folder` whose name equals `fileName` without regard to case.
QStringList spellingsOf(const QString& folder, const QString& fileName)
{
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            out << name;
    // Sorting makes the choice in findFile repeatable when several spellings exist.
    out.sort();
    return out;
}

QString findFile(const QString& folder, const QString& fileName)
{
    const QStringList names = spellingsOf(folder, fileName);
    if (names.isEmpty())
        return {};
    // The exact spelling wins when several exist.
    const QString name = names.contains(fileName) ? fileName : names.first();
    return QDir(folder).filePath(name);
}

} // namespace

QString findImageFile(const QString& folder, int row)
{
    const SchoolImage* image = schoolImage(row);
    if (!image)
        return {};
    QString path = findFile(folder, image->fileName);
    // Only row 5 has a second name to try.
    if (path.isEmpty() && row == 5)
        path = findFile(folder, QStringLiteral("ExamCont.gif"));
    return path;
}

bool canChangeSchoolImages(const UserRights& rights)
{
    return rights.can(Section::GeneralSections, Right::Save) && rights.can(Section::GeneralSections, Right::Edit);
}

void writeImageFile(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    if (!QDir().mkpath(folder))
        throw pictureRefusal(QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder)));
    const QString target = QDir(folder).filePath(fileName);
    QSaveFile out(target);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any old file
    // as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw pictureRefusal(QStringLiteral("The picture cannot be written to \"%1\": %2")
                               .arg(QDir::toNativeSeparators(target), out.errorString()));
    // Other case spellings are removed only after the commit, so findFile then finds just the new
    // file.
    for (const QString& other : spellingsOf(folder, fileName))
        if (other != fileName)
            QFile::remove(QDir(folder).filePath(other));
}

void storeSchoolImage(Db& db, const UserRights& rights, int row, const QString& sourcePath, const QString& folder)
{
    const SchoolImage* image = schoolImage(row);
    if (!image)
        throw pictureRefusal(QStringLiteral("There is no school image number %1.").arg(row));
    // The rights are checked before the source file is read.
    requireRight(rights, Section::GeneralSections, Right::Save);
    requireRight(rights, Section::GeneralSections, Right::Edit);
    const QByteArray bytes = readPictureFile(sourcePath);

    Transaction tx(db);
    // A bare SysOP row is added when missing, so the row exists before Options writes to it.
    if (!db.lookup(QStringLiteral("select SNO from SysOP where SNO = ?"), {row}).found())
        db.exec(QStringLiteral("insert into SysOP (SNO) values (?)"), {row});
    if (row == 1)
        Options::write(db, 1, Options::Column::Des, QStringLiteral("Logo"));
    Options::setPicture(db, row, bytes);
    // The file is written before the commit: if it cannot be, the database keeps the old picture.
    writeImageFile(folder, image->fileName, bytes);
    tx.commit();
}

std::vector<int> writeImagesFromDatabase(Db& db, const QString& folder)
{
    std::vector<int> written;
    for (const SchoolImage& image : schoolImages()) {
        const QByteArray bytes = Options::picture(db, image.row);
        // Rows without a stored picture leave their files untouched and are left out of the
        // result.
        if (bytes.isEmpty())
            continue;
        writeImageFile(folder, image.fileName, bytes);
        written.push_back(image.row);
    }
    return written;
}

} // namespace school
