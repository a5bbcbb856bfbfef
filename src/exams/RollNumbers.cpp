/*
 * Allots roll numbers to active pupils (ACT = 1), stores a roll number typed for one pupil, brings
 * the active exam's marks and summary rows in line with the register, and builds the screen's
 * grids and list. allotRollNumbers builds one list of (STID, value) pairs for the chosen mode, and
 * writeRollNumbers turns it into bound VALUES rows that update Student, StdExam and
 * StdExamSummary. Every writing function checks its right first, then opens a Transaction. It
 * finds the active exam inside that transaction and commits only as its last step, so a Refusal
 * thrown on the way ends the call before anything is committed.
 */
#include "exams/RollNumbers.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"
#include "exams/Exams.h"

namespace school::exams {

namespace {

// Every right in this file is checked against this one section.
constexpr Section kRollNoSection = Section::ExaminationBasics;

// Refuses when no exam is active or when the active exam belongs to a session other than the
// current one.
ExamRow activeExamOf(Db& db, const QString& currentSession)
{
    const std::optional<ExamRow> exam = activeExam(db);
    if (!exam || exam->session != currentSession)
        throw Refusal(QStringLiteral("Exam"), QStringLiteral("Exam is not defined. Please define exam first"));
    return *exam;
}

// The match is trimmed and case-insensitive, so " MALE" counts as a boy; blank, null or any other
// text gives "G" in the format. It uses the same test as kBoysFirst.
bool isMale(const QVariant& gender)
{
    return gender.toString().trimmed().compare(QStringLiteral("Male"), Qt::CaseInsensitive) == 0;
}

// Boys before girls: the register's "Male" first, whatever else is written after.
const QString kBoysFirst = QStringLiteral("case when lower(trim(coalesce(Gender, ''))) = 'male' then 0 else 1 end, ");

// One row of values per pupil: his number and the value he is given.
std::vector<QVariantList> rollNumberRows(const std::vector<std::pair<qint64, QVariant>>& numbers)
{
    std::vector<QVariantList> rows;
    rows.reserve(numbers.size());
    for (const auto& [stid, value] : numbers)
        rows.push_back({stid, value});
    return rows;
}

// The casts on the first tuple give the VALUES columns their types: varchar for the RNs text,
// integer for RollNo.
QString rollNumberFirstRow(const QString& column)
{
    return column == QStringLiteral("RNs") ? QStringLiteral("(cast(? as integer), cast(? as varchar))")
                                           : QStringLiteral("(cast(? as integer), cast(? as integer))");
}

// Writes a number (RollNo) or a text (RNs) to each pupil's rows of the exam. Rows that hold the
// value already are left alone: rewriting a row costs a new version of it and of its index
// entries, and a second allotment (or the register's own numbers) changes few of them.
void writeExamRollNumbers(Db& db, const QString& column, const std::vector<QVariantList>& rows, const ExamRow& exam)
{
    // The same update runs on both tables, limited to the exam's EXID and session. The null tests
    // are needed because `<>` yields null when either side is null, so without them a change to or
    // from null would never be written.
    for (const QString& table : {QStringLiteral("StdExam"), QStringLiteral("StdExamSummary")})
        execValueRows(db, QStringLiteral("update %1 set %2 = v.column2 from (values ").arg(table, column),
                      rollNumberFirstRow(column),
                      QStringLiteral(") as v where %1.EXID = ? and %1.SchSession = ? and %1.STID = v.column1 "
                                     "and (%1.%2 is null or v.column2 is null or %1.%2 <> v.column2)")
                          .arg(table, column),
                      rows, {exam.exid, exam.session});
}

// Writes a number (RollNo) or a text (RNs) to each pupil's register row and to his rows of the exam.
void writeRollNumbers(Db& db, const QString& column, const std::vector<std::pair<qint64, QVariant>>& numbers,
                      const ExamRow& exam, RollNoOutcome& out)
{
    // Student rows are rewritten for every pair, whether or not they change; only the exam rows
    // skip equal values.
    const std::vector<QVariantList> rows = rollNumberRows(numbers);
    execValueRows(db, QStringLiteral("update Student set %1 = v.column2 from (values ").arg(column),
                  rollNumberFirstRow(column), QStringLiteral(") as v where Student.sTID = v.column1"), rows);
    writeExamRollNumbers(db, column, rows, exam);
    // Counts the pairs handed in, not the rows that changed.
    out.pupils = int(numbers.size());
}

// Counted after writing, over all active pupils' rows of the exam, not only the rows changed; rows
// of pupils with ACT other than 1 are left out even though they still exist.
void countRows(Db& db, const ExamRow& exam, RollNoOutcome& out)
{
    out.marksRows = int(db.scalar(QStringLiteral("select count(*) from StdExam e inner join Student p on p.sTID = e.STID "
                                                 "where e.EXID = ? and e.SchSession = ? and p.ACT = 1"),
                                  {exam.exid, exam.session})
                            .toLongLong());
    out.summaries = int(db.scalar(QStringLiteral("select count(*) from StdExamSummary e inner join Student p on p.sTID = e.STID "
                                                 "where e.EXID = ? and e.SchSession = ? and p.ACT = 1"),
                                  {exam.exid, exam.session})
                            .toLongLong());
}

} // namespace

// The year is taken modulo 100 and padded to two digits, while the class and count are not padded:
// class 12, 2005, female, 37 → "1205-G-37".
QString formattedRollNo(qint64 classId, int year, bool male, qint64 count)
{
    return QString::number(classId) + QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           (male ? QLatin1Char('B') : QLatin1Char('G')) + QLatin1Char('-') + QString::number(count);
}

RollNoOutcome allotRollNumbers(Db& db, const UserRights& rights, RollNoMode mode, SerialOrder order,
                               const QString& currentSession, const QDate& today)
{
    requireRight(rights, kRollNoSection, Right::Save);
    Transaction tx(db);
    const ExamRow exam = activeExamOf(db, currentSession);
    RollNoOutcome out;
    out.exid = exam.exid;

    std::vector<std::pair<qint64, QVariant>> numbers;
    switch (mode) {
    // The roll number is the pupil's own sTID.
    case RollNoMode::StudentId: {
        for (const Row& r : db.rows(QStringLiteral("select sTID from Student where ACT = 1 order by sTID")))
            numbers.emplace_back(r[0].toLongLong(), r[0].toLongLong());
        writeRollNumbers(db, QStringLiteral("RollNo"), numbers, exam, out);
        break;
    }
    // One counter runs over the whole school. With BoysFirst the gender test is the first sort
    // key, so all boys of every class are numbered before any girl; with ClassMixed the order is
    // class, section, sTID.
    case RollNoMode::Serial: {
        const QString sql = QStringLiteral("select sTID from Student where ACT = 1 order by ") +
                            (order == SerialOrder::BoysFirst ? kBoysFirst : QString()) +
                            QStringLiteral("ClassID, SecID, sTID");
        // Pre-incremented, so the first pupil gets 1.
        qint64 n = 0;
        for (const Row& r : db.rows(sql))
            numbers.emplace_back(r[0].toLongLong(), ++n);
        writeRollNumbers(db, QStringLiteral("RollNo"), numbers, exam, out);
        break;
    }
    // The register is only read here. Pupils whose RollNo is null are not in the list, so their
    // exam rows keep whatever number they had.
    case RollNoMode::Manual: {
        for (const Row& r : db.rows(QStringLiteral("select sTID, RollNo from Student where ACT = 1 and RollNo is not null "
                                                   "order by ") + kBoysFirst + QStringLiteral("ClassID, SecID, sTID")))
            numbers.emplace_back(r[0].toLongLong(), r[1].toLongLong());
        writeExamRollNumbers(db, QStringLiteral("RollNo"), rollNumberRows(numbers), exam);
        out.pupils = int(numbers.size());
        break;
    }
    // The counter is never reset, so it runs on across classes and genders: if class 1 ends at 40,
    // class 2's first pupil gets 41. The text goes to RNs, and RollNo is left alone.
    case RollNoMode::Format: {
        qint64 n = 0;
        for (const Row& r : db.rows(QStringLiteral("select sTID, ClassID, Gender from Student where ACT = 1 "
                                                   "order by ClassID, SecID, Name, sTID")))
            numbers.emplace_back(r[0].toLongLong(),
                                 formattedRollNo(r[1].toLongLong(), today.year(), isMale(r[2]), ++n));
        writeRollNumbers(db, QStringLiteral("RNs"), numbers, exam, out);
        break;
    }
    }
    // Runs after every mode, so the counts reflect the rows as written.
    countRows(db, exam, out);
    tx.commit();
    return out;
}

// The class is refused before the transaction opens. buildMarksRows is passed the class only, and
// its return is reported as marksRowsAdded.
RollNoRefresh refreshRollNumbers(Db& db, const UserRights& rights, const QString& currentSession, qint64 classId,
                                 qint64 secId)
{
    requireRight(rights, kRollNoSection, Right::Save);
    if (classId <= 0)
        throw Refusal(QStringLiteral("Class"), QStringLiteral("Select a Class Please"), QStringLiteral("cboClass"));
    Transaction tx(db);
    const ExamRow exam = activeExamOf(db, currentSession);
    RollNoRefresh out;
    out.marksRowsAdded = buildMarksRows(db, exam.session, exam.exid, classId);
    (void)secId;   // the class's rows are made for all its sections; every pupil is refreshed below

    // Every active pupil's rows of the exam take his roll number; the rows of his present class
    // take his section. Rows of a class he left stay as they are until the results are compiled.
    const QVariantList binds{exam.exid, exam.session};
    // Covers every active pupil's rows of the exam in any class, not only classId. A pupil without
    // a roll number gets 0.
    db.exec(QStringLiteral("update StdExam set RollNo = (select coalesce(p.RollNo, 0) from Student p where p.sTID = StdExam.STID) "
                           "where EXID = ? and SchSession = ? and exists (select 1 from Student p where p.sTID = StdExam.STID "
                           "and p.ACT = 1)"),
            binds);
    // Only rows whose ClassID equals the pupil's present class take his section, so rows of a
    // class he left keep their old section.
    db.exec(QStringLiteral("update StdExam set SecID = (select p.SecID from Student p where p.sTID = StdExam.STID) "
                           "where EXID = ? and SchSession = ? and exists (select 1 from Student p where p.sTID = StdExam.STID "
                           "and p.ACT = 1 and p.ClassID = StdExam.ClassID)"),
            binds);
    // Summaries are not class-limited: each active pupil's summary takes his present roll number,
    // class and section.
    db.exec(QStringLiteral("update StdExamSummary set "
                           "RollNo = (select coalesce(p.RollNo, 0) from Student p where p.sTID = StdExamSummary.STID), "
                           "ClassID = (select p.ClassID from Student p where p.sTID = StdExamSummary.STID), "
                           "SecID = (select p.SecID from Student p where p.sTID = StdExamSummary.STID) "
                           "where EXID = ? and SchSession = ? and exists (select 1 from Student p "
                           "where p.sTID = StdExamSummary.STID and p.ACT = 1)"),
            binds);
    // Counts all active pupils in the school, not just the refreshed class.
    out.pupils = int(db.scalar(QStringLiteral("select count(*) from Student where ACT = 1")).toLongLong());
    tx.commit();
    return out;
}

// A blank entry leaves `value` null, which clears the column. Only Student is written; exam rows
// pick the number up on a Refresh or an allotment.
void setRollNumber(Db& db, const UserRights& rights, qint64 stid, const QString& typed, bool formatText)
{
    requireRight(rights, kRollNoSection, Right::Edit);
    const QString t = typed.trimmed();
    QVariant value;
    if (formatText) {
        checkLength(t, 20, QStringLiteral("Roll Number"), QStringLiteral("grdRollNo"));
        if (!t.isEmpty())
            value = t;
    } else if (!t.isEmpty()) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        // toLongLong accepts a leading sign, so the explicit '+' and '-' tests are what refuse
        // entries such as "+5" and "-0".
        if (!ok || n < 0 || n > kMaxNumber || t.contains(QLatin1Char('+')) || t.contains(QLatin1Char('-')))
            throw Refusal(QStringLiteral("Roll No"), QStringLiteral("Roll number accepts digits only."),
                          QStringLiteral("grdRollNo"));
        value = n;
    }
    Transaction tx(db);
    // Checked inside the transaction so that the update cannot silently touch no row.
    if (!db.lookup(QStringLiteral("select 1 from Student where sTID = ?"), {stid}).found())
        throw Refusal(QStringLiteral("Roll No"), QStringLiteral("There is no such student."));
    db.exec(formatText ? QStringLiteral("update Student set RNs = ? where sTID = ?")
                       : QStringLiteral("update Student set RollNo = ? where sTID = ?"),
            {value, stid});
    tx.commit();
}

// Filters on the pupil's present class and section (p.ClassID, p.SecID), not on the summary's own
// columns. The format mode orders by class, section and name; otherwise the order is by roll
// number, then name.
Query rollNoCheckGrid(const QString& session, qint64 exid, qint64 classId, qint64 secId, bool formatText)
{
    const QString roll = formatText ? QStringLiteral("s.RNs") : QStringLiteral("s.RollNo");
    const QString order = formatText ? QStringLiteral("c.ClassID, x.SecID, p.Name") : QStringLiteral("s.RollNo, p.Name");
    return {QStringLiteral("select s.STID, %1, p.Name, c.Name as ClassName, x.NAME as SecName from StdExamSummary s "
                           "inner join Student p on p.sTID = s.STID inner join Sect x on x.SecID = p.SecID "
                           "inner join Classes c on c.ClassID = x.ClassID "
                           "where s.SchSession = ? and s.EXID = ? and p.ClassID = ? and p.SecID = ? order by %2")
                .arg(roll, order),
            {session, exid, classId, secId}};
}

// Rows are sorted by the shown roll number, then sTID, so pupils without a number sort together.
Query rollNoEditGrid(qint64 classId, qint64 secId, bool formatText)
{
    const QString roll = formatText ? QStringLiteral("RNs") : QStringLiteral("RollNo");
    return {QStringLiteral("select sTID as StID, %1, Name, FName, SecID from Student where ACT = 1 and ClassID = ? "
                           "and SecID = ? order by %1, sTID")
                .arg(roll),
            {classId, secId}};
}

// Reads the register's roll numbers, not those of any exam.
Query rollNoReportQuery(qint64 classId, qint64 secId)
{
    return {QStringLiteral("select p.RollNo as RollNO, p.Name, p.FName, c.Name as ClassName, x.NAME as SecName "
                           "from Student p inner join Sect x on x.SecID = p.SecID inner join Classes c on c.ClassID = x.ClassID "
                           "where p.ACT = 1 and p.ClassID = ? and p.SecID = ? order by p.RollNo, p.Name"),
            {classId, secId}};
}

} // namespace school::exams
