/*
 * Copies pupils' photographs out of the StdPic table into the "Student Images" folder, one file
 * per pupil. pictureFileName turns the StID into a file name that holds only letters, digits, '-'
 * and '_', and ExportStudentPictures runs the joined query, skips rows without picture bytes and
 * writes each picture through QSaveFile, counting successes, failures and the first error message.
 */
#include "reports/StudentPictures.h"

#include "reports/HtmlDocument.h"

#include <QDir>
#include <QSaveFile>

namespace school {

// "12/A" becomes "12_A.jpg"; a null id or one that is blank after trimming gives "".
QString pictureFileName(const QVariant& id)
{
    if (!id.isValid() || id.isNull())
        return {};
    QString stem = id.toString().trimmed();
    if (stem.isEmpty())
        return {};
    for (QChar& c : stem) {
        const char16_t u = c.unicode();
        const bool safe = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
                          || u == u'-' || u == u'_';
        if (!safe)
            c = QLatin1Char('_');
    }
    return stem + QStringLiteral(".jpg");
}

namespace {

// Column 2 is StdPic.Picture in the query below; a NULL or zero-length value counts as no picture.
bool hasPicture(const Row& r)
{
    return !r.at(2).isNull() && !r.at(2).toByteArray().isEmpty();
}

} // namespace

PictureExport ExportStudentPictures(Db& db, const QString& condition, const QVariantList& binds)
{
    PictureExport result;
    // An empty condition becomes "1=1", which selects every pupil that has a StdPic row.
    const QString where = condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition;
    const auto rows = db.rows(QStringLiteral("SELECT Student.StID, Student.ACT, StdPic.Picture, StdPic.FileLength "
                                             "FROM Student INNER JOIN StdPic ON Student.StID = StdPic.STID "
                                             "WHERE ")
                                  + where + QStringLiteral(" ORDER BY StdPic.STID"),
                              binds);
    QString error;
    result.folder = ensureDocumentFolder(DocumentFolder::StudentImages, &error);
    // Without a folder nothing is written, and every row that has a picture counts as failed.
    if (result.folder.isEmpty()) {
        for (const Row& r : rows)
            if (hasPicture(r))
                ++result.failed;
        result.firstError = error;
        return result;
    }
    const QDir dir(result.folder);
    for (const Row& r : rows) {
        if (!hasPicture(r))
            continue;
        const QByteArray bytes = r.at(2).toByteArray();
        const QString name = pictureFileName(r.at(0));
        // Counts the failure and keeps only the first message for the caller's report.
        auto failed = [&result](const QString& message) {
            ++result.failed;
            if (result.firstError.isEmpty())
                result.firstError = message;
        };
        if (name.isEmpty()) {
            failed(QStringLiteral("A picture without a pupil number was skipped."));
            continue;
        }
        QSaveFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            failed(file.errorString());
            // Discards the partial file, so an existing picture of that name stays as it was.
            file.cancelWriting();
            continue;
        }
        if (!file.commit()) {
            failed(file.errorString());
            continue;
        }
        ++result.written;
    }
    return result;
}

} // namespace school
