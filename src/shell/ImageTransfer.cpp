/*
 * Moves pupils' and staff pictures between the picture tables and folders, with one file per
 * identifier named by pictureFileStem plus ".jpg". Both downloads pass an (id, picture) query to
 * one helper, which makes the folder and writes each non-empty picture. Upload walks every pupil
 * number and looks for its file. It reads each file found and updates or inserts the StdPic row,
 * all inside one transaction. The two message functions turn a result into the text shown to the
 * user.
 */
#include "shell/ImageTransfer.h"

#include "core/SchoolImages.h"

#include <QDir>
#include <QFileInfo>

namespace school {

namespace {

QString withSeparator(const QString& folder)
{
    // cleanPath drops doubled and trailing separators before exactly one is added: "C:/data//img/"
    // becomes "C:\data\img\" on Windows.
    return QDir::toNativeSeparators(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// `sql` must return the identifier in column 0 and the picture in column 1.
ImageTransferResult download(Db& db, const QString& sql, const QString& folder)
{
    ImageTransferResult r;
    r.folder = withSeparator(folder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw pictureRefusal(QStringLiteral("The folder \"%1\" cannot be made.").arg(r.folder));
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        // Null and empty pictures are passed over and not counted.
        if (q.value(1).isNull())
            continue;
        const QByteArray bytes = q.value(1).toByteArray();
        if (bytes.isEmpty())
            continue;
        writeImageFile(folder, pictureFileStem(q.value(0)) + QStringLiteral(".jpg"), bytes);
        ++r.written;
    }
    return r;
}

} // namespace

QString studentImagesFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Student Images"));
}

QString staffImagesFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Staff Images"));
}

QString pictureFileStem(const QVariant& id)
{
    QString s = id.toString().trimmed();
    for (QChar& c : s) {
        // Only ASCII letters and digits are kept, so "Ali/3" becomes "Ali_3" and any accented
        // letter becomes '_'. "." and ".." become "_" and "__".
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!ok)
            c = QLatin1Char('_');
    }
    // An empty or blank identifier still gives a usable name.
    if (s.isEmpty())
        s = QStringLiteral("_");
    return s;
}

ImageTransferResult downloadStudentImages(Db& db, const QString& folder)
{
    return download(db,
                    QStringLiteral("select Student.sTID, StdPic.Picture from Student"
                                   " join StdPic on Student.sTID = StdPic.STID order by StdPic.STID"),
                    folder);
}

ImageTransferResult downloadStaffImages(Db& db, const QString& folder)
{
    return download(db,
                    QStringLiteral("select Emp.EID, EmpPic.Picture from Emp join EmpPic on Emp.EID = EmpPic.EID"
                                   " where Emp.ACT = 1 order by EmpPic.EID"),
                    folder);
}

ImageTransferResult uploadStudentImages(Db& db, const UserRights& rights, const QString& folder)
{
    // Both rights are needed, because a picture may update an existing row or insert a new one.
    requireRight(rights, Section::AdmissionWithdrawal, Right::Save);
    requireRight(rights, Section::AdmissionWithdrawal, Right::Edit);
    ImageTransferResult r;
    r.folder = withSeparator(folder);
    const QDir dir(folder);
    Transaction tx(db);
    // Every pupil, withdrawn ones included; the staff download takes active staff only.
    const QVariantList ids = db.column(QStringLiteral("select sTID from Student order by sTID"));
    for (const QVariant& id : ids) {
        const QString path = dir.filePath(pictureFileStem(id) + QStringLiteral(".jpg"));
        const QFileInfo info(path);
        // Missing and zero-length files are neither stored nor counted as skipped.
        if (!info.exists() || info.size() == 0)
            continue;
        QByteArray bytes;
        try {
            bytes = readPictureFile(path);
        } catch (const Refusal&) {
            ++r.skipped;
            continue;
        }
        const QVariantList values{bytes, qint64(bytes.size()), id};
        // Update first. When no StdPic row was affected, the pupil had none, so one is inserted
        // with the same values in the same order.
        if (db.execAffected(QStringLiteral("update StdPic set Picture = ?, FileLength = ? where STID = ?"), values) == 0)
            db.exec(QStringLiteral("insert into StdPic (Picture, FileLength, STID) values (?, ?, ?)"), values);
        ++r.written;
    }
    tx.commit();
    return r;
}

QString downloadMessage(const ImageTransferResult& r)
{
    return QStringLiteral("Downloaded to : ") + r.folder;
}

QString uploadMessage(const ImageTransferResult& r)
{
    QString m = QStringLiteral("Images upload completed.");
    // The skipped count is mentioned only when some file was skipped.
    if (r.skipped > 0)
        m += QStringLiteral("\n%1 file(s) were skipped: not a picture, or larger than 5 MB.").arg(r.skipped);
    return m;
}

} // namespace school
