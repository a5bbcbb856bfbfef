/*
 * Reads and stores the marks rows of StdExam for the marks entry screen. The grid and report
 * queries share one filter builder and one from-clause, so a filter chosen on the screen narrows
 * both in the same way. Typed text goes through typedMarksText and requireWithinTotal before any
 * write. Both saving paths check the Exam Results rights and open a transaction. Inside it they
 * confirm the exam is active, then read the paper totals and write MObt, PMObt, GMTotal, GMObt and
 * inWords together. saveMarks writes one pupil's paper; saveMarksSheet writes a whole class and
 * subject in one statement.
 */
#include "exams/Marks.h"

#include "exams/ExamRules.h"
#include "exams/Exams.h"
#include "core/Refusal.h"

#include <QHash>
#include <QRegularExpression>

namespace school::exams {

namespace {

// Every rights check in this file is made against this one section, so the Save and Edit rights
// here are those of Exam Results.
constexpr Section kMarksSection = Section::ExamResults;

// Appends each bind in the same order as its placeholder. Session and exam are always filtered; a
// classId, secId or sbid of 0 or less adds no condition, so 0 means every class, section or
// subject.
QString marksWhere(const MarksSelection& s, QVariantList& binds)
{
    QString w = QStringLiteral(" where m.SchSession = ? and m.EXID = ?");
    binds << s.session << s.exid;
    if (s.classId > 0) {
        w += QStringLiteral(" and m.ClassID = ?");
        binds << s.classId;
    }
    if (s.secId > 0) {
        w += QStringLiteral(" and m.SecID = ?");
        binds << s.secId;
    }
    if (s.sbid > 0) {
        w += QStringLiteral(" and m.SBID = ?");
        binds << s.sbid;
    }
    return w;
}

// These are inner joins, and the section join matches on both ClassID and SecID. A marks row whose
// section, class or pupil cannot be matched is left out of both the grid and the report.
const QString kMarksFrom = QStringLiteral(
    " from StdExam m inner join Sect x on x.ClassID = m.ClassID and x.SecID = m.SecID "
    "inner join Classes c on c.ClassID = m.ClassID inner join Student p on p.sTID = m.STID");

// The marks as typed, as they are stored: digits without leading zeros, "A" for an absent
// pupil, 0 for a blank.
QString typedMarksText(const QString& typed)
{
    // Surrounding spaces are dropped first, so " 12 " is stored as 12 and a blank cell as 0.
    QString marks = typed.trimmed();
    if (marks.isEmpty())
        marks = QStringLiteral("0");
    // Allows one to six digits only, so signs, decimals and inner spaces are refused. The
    // six-digit cap keeps toLongLong well inside its range.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    // kAbsent is compared exactly after trimming and passes through unchanged; any other text must
    // match the digits pattern.
    if (marks != kAbsent && !digits.match(marks).hasMatch())
        throw Refusal(QStringLiteral("Incorrect Marks"),
                      QStringLiteral("Type the marks in digits, or \"A\" for an absent student."));
    if (marks != kAbsent)
        marks = QString::number(marks.toLongLong());   // "007" is 7
    return marks;
}

// An absent mark is never compared. A mark equal to the total passes, so 50 of 50 is kept, while
// 51 of 50 is refused at warning severity.
void requireWithinTotal(const QString& marks, qint64 total)
{
    if (marks != kAbsent && marks.toLongLong() > total)
        throw Refusal(QStringLiteral("Incorrect Marks"),
                      QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."), {},
                      Refusal::Severity::Warning);
}

void requireMarksExamActive(Db& db, const QString& session, qint64 exid)
{
    // A missing exam and an exam whose active flag is off are refused alike, with the same
    // message.
    const std::optional<ExamRow> exam = findExam(db, session, exid);
    if (!exam || !exam->active)
        throw Refusal(QStringLiteral("Marks Entry"), QStringLiteral("This examination is closed: its marks cannot be changed."));
}

const QString kStoreMarks = QStringLiteral(
    "update StdExam set MObt = ?, PMObt = ?, GMTotal = ?, GMObt = ?, inWords = ? "
    "where EXID = ? and SchSession = ? and STID = ? and ClassID = ? and SBID = ?");

} // namespace

// The typed paper's total and marks come first and the other paper's marks after, so the editable
// column sits in the same place for either paper. The practical total is aliased PMtotal. Rows are
// ordered by roll number, then pupil, then subject.
Query marksGrid(const MarksSelection& s, Paper paper)
{
    QVariantList binds;
    const QString where = marksWhere(s, binds);
    const QString cols = paper == Paper::Theory
                             ? QStringLiteral("m.Mtotal, m.MObt, m.PMObt")
                             : QStringLiteral("m.PMTotal as PMtotal, m.PMObt, m.MObt");
    return {QStringLiteral("select m.RollNo, p.Name, c.Name as ClassName, x.NAME as SecName, m.Subject, %1, "
                           "m.GMTotal, m.GMObt, m.inWords, m.STID as stid, m.ClassID")
                    .arg(cols) +
                kMarksFrom + where + QStringLiteral(" order by m.RollNo, m.STID, m.SBID"),
            binds};
}

// Uses the same filter and joins as the grid, but returns only the theory total and theory marks.
Query marksReportQuery(const MarksSelection& s)
{
    QVariantList binds;
    const QString where = marksWhere(s, binds);
    return {QStringLiteral("select m.RollNo, p.Name, c.Name as ClassName, x.NAME as SecName, m.Mtotal, m.MObt") + kMarksFrom +
                where + QStringLiteral(" order by m.RollNo, m.STID, m.SBID"),
            binds};
}

// Counts over the whole class with no section condition, for one exam and subject.
qint64 marksRowCount(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 sbid)
{
    return db.scalar(QStringLiteral("select count(*) from StdExam where SchSession = ? and EXID = ? and ClassID = ? and SBID = ?"),
                     {session, exid, classId, sbid})
        .toLongLong();
}

MarksSaved saveMarks(Db& db, const UserRights& rights, const MarksKey& key, Paper paper, const QString& typed)
{
    // The typed text is checked before the rights, so malformed marks are refused even for a user
    // who lacks the rights.
    const QString marks = typedMarksText(typed);
    requireRight(rights, kMarksSection, Right::Save);
    requireRight(rights, kMarksSection, Right::Edit);

    // The active check, the read of the totals and the update share one transaction, which is
    // committed only after every check has passed.
    Transaction tx(db);
    requireMarksExamActive(db, key.session, key.exid);
    const std::vector<Row> rows = db.rows(
        QStringLiteral("select Mtotal, MObt, PrExist, PMTotal, PMObt from StdExam "
                       "where EXID = ? and SchSession = ? and STID = ? and ClassID = ? and SBID = ?"),
        {key.exid, key.session, key.stid, key.classId, key.sbid});
    if (rows.empty())
        throw Refusal(QStringLiteral("Marks Entry"), QStringLiteral("The marks row of this student is gone: press Refresh."));
    const Row& r = rows.front();
    // r holds Mtotal, MObt, PrExist, PMTotal and PMObt in that order. A non-zero PrExist marks a
    // subject that has a practical or oral paper.
    const bool practical = r[2].toLongLong() != 0;
    if (paper == Paper::Practical && !practical)
        throw Refusal(QStringLiteral("Marks Entry"), QStringLiteral("This subject has no practical or oral test."));
    // The limit is the theory total for a theory mark and PMTotal for a practical mark.
    requireWithinTotal(marks, paper == Paper::Theory ? r[0].toLongLong() : r[3].toLongLong());
    QString theory = r[1].toString();
    QString other = r[4].isNull() ? QString() : r[4].toString();
    // Without a practical, PMObt is rewritten as kNoPractical on every save, whatever was stored
    // before.
    if (!practical)
        other = kNoPractical;
    if (paper == Paper::Theory)
        theory = marks;
    else
        other = marks;
    MarksSaved out;
    out.marks = marks;
    out.grandObtained = grandObtained(theory, other);
    out.inWords = marksInWords(out.grandObtained);
    // GMTotal is recomputed on every save. A theory total of 75 with a practical total of 25 gives
    // 100; without a practical it is 75 alone.
    db.exec(kStoreMarks, {theory, other, r[0].toLongLong() + (practical ? r[3].toLongLong() : 0), out.grandObtained,
                          out.inWords, key.exid, key.session, key.stid, key.classId, key.sbid});
    tx.commit();
    return out;
}

int saveMarksSheet(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 classId, qint64 sbid,
                   const std::vector<SheetMarks>& sheet)
{
    requireRight(rights, kMarksSection, Right::Save);
    requireRight(rights, kMarksSection, Right::Edit);
    Transaction tx(db);
    // Holds, per pupil, the theory total, whether the subject has a practical, and the practical
    // total.
    struct Paper2 {
        qint64 total = 0;
        bool practical = false;
        qint64 practicalTotal = 0;
    };
    // The exam and the sheet's marks rows in one read: no row, or the exam closed, is refused.
    QHash<qint64, Paper2> papers;
    // The left join keeps the exam's row even when the class has no marks rows for the subject. An
    // empty result means no such exam, Act 0 means the exam is closed, and a null STID means there
    // are no marks rows.
    const std::vector<Row> rows = db.rows(
        QStringLiteral("select e.Act, m.STID, m.Mtotal, m.PrExist, m.PMTotal from Exams e left join StdExam m "
                       "on m.EXID = e.EXID and m.SchSession = e.SchSession and m.ClassID = ? and m.SBID = ? "
                       "where e.SchSession = ? and e.EXID = ?"),
        {classId, sbid, session, exid});
    if (rows.empty() || rows.front()[0].toLongLong() == 0)
        throw Refusal(QStringLiteral("Marks Entry"), QStringLiteral("This examination is closed: its marks cannot be changed."));
    // Rows with a null STID come from the left join alone and add no pupil.
    for (const Row& r : rows)
        if (!r[1].isNull())
            papers.insert(r[1].toLongLong(), {r[2].toLongLong(), r[3].toLongLong() != 0, r[4].toLongLong()});
    // One row of values per pupil; a pupil typed twice keeps the later marks, as saving the
    // sheet row by row would.
    std::vector<QVariantList> updates;
    updates.reserve(sheet.size());
    QHash<qint64, std::size_t> rowOf;
    // Every entry is checked before anything is written, so one refusal leaves the whole sheet
    // unstored.
    for (const SheetMarks& m : sheet) {
        const auto it = papers.constFind(m.stid);
        if (it == papers.constEnd())
            throw Refusal(QStringLiteral("Marks Entry"), QStringLiteral("The marks row of this student is gone: press Refresh."));
        const QString theory = typedMarksText(m.theory);
        requireWithinTotal(theory, it->total);
        QString other = kNoPractical;
        // The practical text is read only when the subject has a practical. Otherwise it is
        // ignored and kNoPractical is stored.
        if (it->practical) {
            other = typedMarksText(m.practical);
            requireWithinTotal(other, it->practicalTotal);
        }
        const QString grand = grandObtained(theory, other);
        // The values are in the order of column1 to column6 of the update below: STID, MObt,
        // PMObt, GMTotal, GMObt, inWords.
        QVariantList row{m.stid, theory, other, it->total + (it->practical ? it->practicalTotal : 0), grand,
                         marksInWords(grand)};
        // A pupil seen before overwrites his earlier row in place, so the update never holds two
        // rows for one STID. Entries 5, 7, 5 give two rows, the first carrying the second 5's
        // marks.
        const auto seen = rowOf.constFind(m.stid);
        if (seen != rowOf.constEnd()) {
            updates[*seen] = std::move(row);
        } else {
            rowOf.insert(m.stid, updates.size());
            updates.push_back(std::move(row));
        }
    }
    // One statement updates every pupil. Each values row is matched to its StdExam row by STID,
    // within the exam, session, class and subject bound after the values. The casts give the
    // values columns their types.
    execValueRows(db,
                  QStringLiteral("update StdExam set MObt = v.column2, PMObt = v.column3, GMTotal = v.column4, "
                                 "GMObt = v.column5, inWords = v.column6 from (values "),
                  QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as varchar), cast(? as integer), "
                                 "cast(? as varchar), cast(? as varchar))"),
                  QStringLiteral(") as v where StdExam.EXID = ? and StdExam.SchSession = ? and StdExam.ClassID = ? "
                                 "and StdExam.SBID = ? and StdExam.STID = v.column1"),
                  updates, {exid, session, classId, sbid});
    tx.commit();
    // Counts the sheet's entries, duplicates included, not the distinct rows written.
    return int(sheet.size());
}

// Needs only the Save right, whereas saving marks also needs Edit.
int refreshMarksRows(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 classId, qint64 sbid)
{
    requireRight(rights, kMarksSection, Right::Save);
    Transaction tx(db);
    const std::optional<ExamRow> exam = findExam(db, session, exid);
    if (!exam || !exam->active)
        throw Refusal(QStringLiteral("Marks Entry"), QStringLiteral("This examination is closed: its marks cannot be changed."));
    // The rows are built inside the same transaction as the active check.
    const int added = buildMarksRows(db, session, exid, classId, sbid);
    tx.commit();
    return added;
}

std::vector<ListItem> subjectItems(Db& db, const QString& session, qint64 classId)
{
    return FillListItems(db, QStringLiteral("select SBID, Subject from Subjects where SchSession = ? and ClassID = ? order by SBID"),
                         {session, classId}, true, false);
}

} // namespace school::exams
