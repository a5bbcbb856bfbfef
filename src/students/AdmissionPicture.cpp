/*
 * Stores, reads, deletes and exports a pupil's photograph kept in StdPic. storePictureFile opens
 * the file and refuses an oversized one before reading it, then passes the bytes to storePicture.
 * storePicture checks rights, size and picture format before touching the database, then confirms
 * the pupil exists and writes his row in one transaction. loadPicture supplies the bytes that
 * exportPictureToFolder writes out; when there are none, nothing is written.
 */
#include "students/AdmissionPicture.h"

#include "core/PersonPicture.h"
#include "core/Refusal.h"
#include "core/SchoolImages.h"

#include <QFile>
#include <QFileInfo>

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

void storePicture(Db& db, const UserRights& rights, qint64 stid, const QByteArray& bytes)
{
    requireEither(rights, kAdmissionPictureSection, Right::Save, Right::Edit);
    // The size refusal carries Warning severity, while the format refusal below uses Refusal's
    // default severity.
    if (pictureTooLarge(bytes.size()))
        throw Refusal(QStringLiteral("Image Size"), QStringLiteral("Image Size must not be greater than 60 KB."), {},
                      Refusal::Severity::Warning);
    if (!isPicture(bytes))
        throw Refusal(QStringLiteral("Image"),
                      QStringLiteral("The file is not a picture. Please choose a JPEG, PNG, GIF, BMP or ICO file."));
    // The pupil check and the write share one transaction, and commit is reached only when both
    // succeed.
    Transaction tx(db);
    if (!db.lookup(QStringLiteral("select sTID from Student where sTID = ?"), {stid}).found())
        throw Refusal(QStringLiteral("No Record"),
                      QStringLiteral("Student is not saved yet. Save the student and then try again"));
    // Updates first; zero affected rows means the pupil has no StdPic row yet, so one is inserted.
    // FileLength always holds the byte count of the stored picture.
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
    // The rights are checked only inside storePicture, so a user without them still meets the read
    // and size refusals first. storePicture repeats the size check on the bytes that were read.
    storePicture(db, rights, stid, f.readAll());
}

QByteArray loadPicture(Db& db, qint64 stid)
{
    const Lookup l = db.lookup(QStringLiteral("select Picture from StdPic where STID = ?"), {stid});
    // No row and a row without a value both give empty bytes.
    return l.hasValue() ? l.value.toByteArray() : QByteArray();
}

void deletePicture(Db& db, const UserRights& rights, qint64 stid)
{
    requireRight(rights, kAdmissionPictureSection, Right::Delete);
    // A pupil with no picture is not refused here.
    db.exec(QStringLiteral("delete from StdPic where STID = ?"), {stid});
}

QString exportPictureToFolder(Db& db, qint64 stid, const QString& desktopFolder)
{
    const QByteArray bytes = loadPicture(db, stid);
    // With no picture the name is not looked up and "" is returned.
    if (bytes.isEmpty())
        return {};
    const QString name = db.lookup(QStringLiteral("select Name from Student where sTID = ?"), {stid}).text();
    return exportPersonPicture(bytes, desktopFolder, QStringLiteral("Student Images"), stid, name, QStringLiteral("Image"));
}

} // namespace school::students
