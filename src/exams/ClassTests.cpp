/*
 * Keeps the class tests of a school session and the marks pupils score in them. A test is one
 * Tests row. Saving it adds one StdTest row per active pupil and one StdTestMarks row per pupil
 * and subject of the pupil's class. The marks and totals functions then only update those existing
 * rows, reached by their key (session, test, pupil, subject), and refuse when a row is missing.
 * Each write runs in a Transaction whose commit is reached only when no Refusal was thrown first.
 * Changing marks needs the test's session to equal the current session and the test to be active.
 * Pupil lists are bound in chunks of at most kTestPupilsPerStatement values per statement.
 */
#include "exams/ClassTests.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"
#include "exams/ExamRules.h"

#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace school::exams {

namespace {

// Every rights check in this file asks about this section.
constexpr Section kTestSection = Section::TestManagement;

// Reads only the first row, by position in the kTestColumns order, so callers must select those
// six columns. An empty result gives nullopt, and any nonzero Act counts as active.
std::optional<TestRow> testFrom(const std::vector<Row>& rows)
{
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    return TestRow{r[0].toLongLong(), r[1].toLongLong(), r[2].toString(), r[3].toString(), r[4].toString(),
                   r[5].toLongLong() != 0};
}

// Callers append their own where clause to this select, so it has none of its own.
const QString kTestColumns = QStringLiteral("select SNO, TestID, TestName, SchSession, Mont, Act from Tests");

// Returns 0 for anything that is not a whole number, so " 12 " gives 12 while "12a" and "" give 0.
// saveTest treats 0 as no number typed.
qint64 typedTestNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// An empty session is refused even when the current session is empty too.
void requireTestSession(const QString& session, const QString& currentSession)
{
    if (session.isEmpty() || session != currentSession)
        throw Refusal(QStringLiteral("Session"), QStringLiteral("Tests of an earlier session cannot be changed."));
}

// The marks may be changed only for the active test of the current session.
void requireActiveTest(Db& db, const TestMarksSelection& s, const QString& currentSession)
{
    requireTestSession(s.session, currentSession);
    // A test that cannot be found is refused with the same message as a closed one.
    const std::optional<TestRow> t = findTest(db, s.session, s.testId);
    if (!t || !t->active)
        throw Refusal(QStringLiteral("Test"), QStringLiteral("This test is closed: its marks cannot be changed."));
}

// The same check on the first column (Tests.Act) of a read that joins the test's rows to it.
void requireActiveTestRow(const std::vector<Row>& rows)
{
    // An empty result means the test itself was not found, because the reads that use this check
    // left-join from Tests. Only the first row's Act is looked at, and every row of such a read
    // carries the same Act.
    if (rows.empty() || rows.front()[0].toLongLong() == 0)
        throw Refusal(QStringLiteral("Test"), QStringLiteral("This test is closed: its marks cannot be changed."));
}

// Adds StdTest conditions (alias t) only for a positive class or section, so 0 means all of them.
// The binds are appended in the order of the placeholders, so a caller must already have bound
// every placeholder that comes before the filter text. For example, classId 3 and secId 0 gives "
// and t.ClassID = ?" and appends 3.
QString sectionFilter(const TestMarksSelection& s, QVariantList& binds)
{
    QString w;
    if (s.classId > 0) {
        w += QStringLiteral(" and t.ClassID = ?");
        binds << s.classId;
    }
    if (s.secId > 0) {
        w += QStringLiteral(" and t.SecID = ?");
        binds << s.secId;
    }
    return w;
}

// The test (first column, Tests.Act) and the pupils of the class and section (second column,
// null when there are none), with one read; refused when the test is closed.
std::vector<Row> activeTestPupils(Db& db, const TestMarksSelection& s)
{
    QVariantList binds;
    const QString filter = sectionFilter(s, binds);
    // The filter sits in the join's on clause, ahead of the where, so its binds come before the
    // session and the test ID. Because of the left join, a test with no matching pupils still
    // yields one row, with a null STID.
    binds << s.session << s.testId;
    std::vector<Row> pupils =
        db.rows(QStringLiteral("select x.Act, t.STID from Tests x left join StdTest t on t.SchSession = x.SchSession "
                               "and t.TestID = x.TestID") +
                    filter + QStringLiteral(" where x.SchSession = ? and x.TestID = ?"),
                binds);
    requireActiveTestRow(pupils);
    return pupils;
}

// Pupils per statement where a test's marks rows are reached by their whole key.
constexpr qsizetype kTestPupilsPerStatement = 500;

// "<table>.STID in (?, ...)" for a chunk of pupils; nothing matches an empty chunk.
QString stidCondition(const QString& table, const QVariantList& chunk)
{
    // An empty chunk keeps the statement valid SQL while matching no rows.
    if (chunk.isEmpty())
        return QStringLiteral("1 = 0");
    return QStringLiteral("%1.STID in (%2)").arg(table, placeholders(chunk.size()));
}

// Normalises typed marks. Blank becomes "0", kAbsent is kept as it is, and anything else must be
// one to six digits with the leading zeros dropped, so " 007 " gives "7". Signs, decimals and
// lowercase variants of kAbsent are refused.
QString testMarksText(const QString& typed)
{
    QString marks = typed.trimmed();
    if (marks.isEmpty())
        marks = QStringLiteral("0");
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]{1,6}$"));
    if (marks != kAbsent && !digitsOnly.match(marks).hasMatch())
        throw Refusal(QStringLiteral("Incorrect Marks"),
                      QStringLiteral("Type the marks in digits, or \"A\" for an absent student."));
    if (marks != kAbsent)
        marks = QString::number(marks.toLongLong());
    return marks;
}

} // namespace

// Has no session filter, so this is the lowest-SNO active test of any session.
std::optional<TestRow> activeTest(Db& db)
{
    return testFrom(db.rows(kTestColumns + QStringLiteral(" where Act = 1 order by SNO")));
}

// Matching is by session and TestID, not by SNO.
std::optional<TestRow> findTest(Db& db, const QString& session, qint64 testId)
{
    return testFrom(db.rows(kTestColumns + QStringLiteral(" where SchSession = ? and TestID = ?"), {session, testId}));
}

// Takes the highest TestID found in Tests, StdTest and StdTestMarks, so an ID still used by
// leftover pupil or marks rows is not handed out again. For example, maxima of 4, 6 and 5 give 7,
// and a session with no rows gives 1.
qint64 nextTestId(Db& db, const QString& session)
{
    const qint64 inTests = db.scalar(QStringLiteral("select coalesce(max(TestID), 0) from Tests where SchSession = ?"), {session})
                               .toLongLong();
    const qint64 inRows = db.scalar(QStringLiteral("select coalesce(max(TestID), 0) from StdTest where SchSession = ?"), {session})
                              .toLongLong();
    const qint64 inMarks =
        db.scalar(QStringLiteral("select coalesce(max(TestID), 0) from StdTestMarks where SchSession = ?"), {session})
            .toLongLong();
    return std::max({inTests, inRows, inMarks}) + 1;
}

qint64 nextTestSerial(Db& db)
{
    return NextNumber(db, QStringLiteral("Tests"), QStringLiteral("SNO"));
}

// Uses the C locale, so the month name is English whatever the user's locale. The third month
// gives "March-" followed by the four-digit year.
QString testMonthText(const QDate& firstOfMonth)
{
    return QLocale::c().monthName(firstOfMonth.month(), QLocale::LongFormat) + QLatin1Char('-') +
           QString::number(firstOfMonth.year());
}

// Inverse of testMonthText. The text is split at its last dash and the month name is matched
// case-insensitively. Returns an invalid QDate when there is no dash, the dash comes first, the
// year is not a number, or the name is no month; otherwise it returns the first day of the month.
QDate testMonthDate(const QString& text)
{
    const qsizetype dash = text.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0)
        return {};
    const QString name = text.left(dash).trimmed();
    bool ok = false;
    const int year = text.mid(dash + 1).trimmed().toInt(&ok);
    if (!ok)
        return {};
    for (int m = 1; m <= 12; ++m)
        if (QLocale::c().monthName(m, QLocale::LongFormat).compare(name, Qt::CaseInsensitive) == 0)
            return QDate(year, m, 1);
    return {};
}

// When the active test's month parses, only the two months after it are offered. For example, a
// November test offers December and then January of the next year, because addMonths rolls the
// year over. Otherwise the list is the previous month, this month and the next month.
QStringList testMonthChoices(const QDate& today, const std::optional<QString>& activeMonth)
{
    const QDate thisMonth(today.year(), today.month(), 1);
    if (activeMonth) {
        const QDate m = testMonthDate(*activeMonth);
        if (m.isValid())
            return {testMonthText(m.addMonths(1)), testMonthText(m.addMonths(2))};
    }
    // The month before when it lies in this year (in January the list starts with this month).
    QStringList out;
    if (thisMonth.month() > 1)
        out << testMonthText(thisMonth.addMonths(-1));
    out << testMonthText(thisMonth) << testMonthText(thisMonth.addMonths(1));
    return out;
}

// Checks run in this order: test ID text present; name neither blank nor the "Test Name"
// placeholder and at most 100 characters; month parseable; session current; Save right. Only then
// is the transaction opened. Returns the SNO, the TestID and the counts of pupil and marks rows
// newly added.
TestSaved saveTest(Db& db, const UserRights& rights, const TestInput& in, const QString& currentSession)
{
    if (in.testId.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Test SNO"), QStringLiteral("Subject SNO is missing."), QStringLiteral("txtTestID"));
    const QString name = in.name.trimmed();
    if (name.isEmpty() || name == QStringLiteral("Test Name"))
        throw Refusal(QStringLiteral("Test Name"), QStringLiteral("Enter Test Name Please."), QStringLiteral("txtTestName"));
    checkLength(name, 100, QStringLiteral("Test Name"), QStringLiteral("txtTestName"));
    if (!testMonthDate(in.month).isValid())
        throw Refusal(QStringLiteral("Month"), QStringLiteral("Choose the month of the test."), QStringLiteral("cboMonth"));
    requireTestSession(in.session, currentSession);
    requireRight(rights, kTestSection, Right::Save);

    Transaction tx(db);
    TestSaved saved;
    // An edit finds the test by the typed SNO, and the test must belong to the same session. The
    // duplicate-name check leaves this test out, and the new month is copied to the test's pupil
    // rows as well.
    if (in.editing) {
        requireRight(rights, kTestSection, Right::Edit);
        const qint64 sno = typedTestNumber(in.sno);
        const std::optional<TestRow> row = testFrom(db.rows(kTestColumns + QStringLiteral(" where SNO = ?"), {sno}));
        if (!row || row->session != in.session)
            throw Refusal(QStringLiteral("ID"), QStringLiteral("Enter Test ID."), QStringLiteral("txtSNO"));
        if (db.lookup(QStringLiteral("select 1 from Tests where SchSession = ? and lower(TestName) = lower(?) and SNO <> ?"),
                      {in.session, name, sno})
                .found())
            throw Refusal(QStringLiteral("Duplication"),
                          QStringLiteral("Test with this name already exist for this class. Can not add."),
                          QStringLiteral("txtTestName"));
        db.exec(QStringLiteral("update Tests set TestName = ?, Mont = ? where SNO = ?"), {name, in.month, sno});
        db.exec(QStringLiteral("update StdTest set Mont = ? where SchSession = ? and TestID = ?"),
                {in.month, row->session, row->testId});
        saved.sno = row->sno;
        saved.testId = row->testId;
        // A closed test is only renamed and given its new month; no pupil or marks rows are added
        // to it.
        if (!row->active) {
            tx.commit();
            return saved;
        }
    } else {
        // The name check ignores case within the session. The typed number only has to be
        // positive: the SNO stored comes from nextTestSerial, and the TestID from nextTestId. A
        // new test is refused while any test in any session is still active.
        if (db.lookup(QStringLiteral("select 1 from Tests where SchSession = ? and lower(TestName) = lower(?)"), {in.session, name})
                .found())
            throw Refusal(QStringLiteral("Duplication"),
                          QStringLiteral("Test with this name already exist for this class. Can not add."),
                          QStringLiteral("txtTestName"));
        if (typedTestNumber(in.sno) <= 0)
            throw Refusal(QStringLiteral("ID"), QStringLiteral("Enter Test ID."), QStringLiteral("txtSNO"));
        if (const std::optional<TestRow> active = activeTest(db))
            throw Refusal(QStringLiteral("Test"),
                          QStringLiteral("The test \"%1\" is still active. Close it before a new one is saved.").arg(active->name));
        saved.sno = nextTestSerial(db);
        saved.testId = nextTestId(db, in.session);
        db.exec(QStringLiteral("insert into Tests (SNO, TestID, TestName, SchSession, Mont, Act) values (?, ?, ?, ?, ?, 1)"),
                {saved.sno, saved.testId, name, in.session, in.month});
    }
    // Gives every pupil without a RollNo their sTID as roll number. This covers all students, not
    // only the pupils of this test, and runs before the pupil rows are copied.
    db.exec(QStringLiteral("update Student set RollNo = sTID where RollNo is null"));
    // One row per active pupil whose class has subjects in the session.
    saved.pupils = db.execAffected(
        QStringLiteral("insert into StdTest (TestID, STID, CNO, ClassID, SecID, SchSession, Mont) "
                       "select cast(? as integer), p.sTID, p.CNO, p.ClassID, p.SecID, cast(? as varchar(10)), cast(? as varchar(20)) "
                       "from Student p where p.ACT = 1 and exists (select 1 from Subjects s where s.SchSession = ? "
                       "and s.ClassID = p.ClassID) and not exists (select 1 from StdTest t where t.SchSession = ? "
                       "and t.TestID = ? and t.STID = p.sTID)"),
        {saved.testId, in.session, in.month, in.session, in.session, saved.testId});
    // Rows a pupil has already are left as they are (the key says which); an anti-join here was
    // planned as a scan of the test's marks for every new row when the tables had no statistics.
    saved.marksRows = db.execAffected(
        QStringLiteral("insert into StdTestMarks (SchSession, TestID, STID, ShortName, Marks, Total) "
                       "select t.SchSession, t.TestID, t.STID, s.ShortName, null, null from StdTest t "
                       "inner join Subjects s on s.SchSession = t.SchSession and s.ClassID = t.ClassID "
                       "where t.SchSession = ? and t.TestID = ? "
                       "on conflict (SchSession, TestID, STID, ShortName) do nothing"),
        {in.session, saved.testId});
    // When this test is re-saved through an edit, the not-exists and on-conflict clauses add only
    // the pupil and marks rows that were missing, so the counts returned cover the new rows only.
    tx.commit();
    return saved;
}

// Closes every active test of every session. There is no session check and only the Save right is
// needed; nothing changes when no test is active.
void closeActiveTest(Db& db, const UserRights& rights)
{
    requireRight(rights, kTestSection, Right::Save);
    Transaction tx(db);
    db.exec(QStringLiteral("update Tests set Act = 0 where Act = 1"));
    tx.commit();
}

// The test is found by SNO together with session, so an SNO from another session is refused. The
// marks rows, then the pupil rows, then the test row are deleted, all in one transaction.
void deleteTest(Db& db, const UserRights& rights, const QString& session, qint64 sno, const QString& currentSession)
{
    requireTestSession(session, currentSession);
    requireRight(rights, kTestSection, Right::Delete);
    Transaction tx(db);
    const std::optional<TestRow> row =
        testFrom(db.rows(kTestColumns + QStringLiteral(" where SNO = ? and SchSession = ?"), {sno, session}));
    if (!row)
        throw Refusal(QStringLiteral("Delete"), QStringLiteral("There is no such test."));
    db.exec(QStringLiteral("delete from StdTestMarks where SchSession = ? and TestID = ?"), {row->session, row->testId});
    db.exec(QStringLiteral("delete from StdTest where SchSession = ? and TestID = ?"), {row->session, row->testId});
    db.exec(QStringLiteral("delete from Tests where SNO = ?"), {sno});
    tx.commit();
}

// Only builds the query and its binds; the caller runs it.
Query testGrid(const QString& session)
{
    return {QStringLiteral("select TestID, SNO, TestName, Mont, Act from Tests where SchSession = ? order by TestID, SNO"),
            {session}};
}

// Lists TestID with month, newest TestID first.
std::vector<ListItem> testItems(Db& db, const QString& session)
{
    return FillListItems(db, QStringLiteral("select TestID, Mont from Tests where SchSession = ? order by TestID desc"),
                         {session}, true, false);
}

// Sorted by ShortName; testResult orders the same subjects by SBID instead.
QStringList testSubjects(Db& db, const QString& session, qint64 classId)
{
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select ShortName from Subjects where ClassID = ? and SchSession = ? "
                                                      "order by ShortName"),
                                       {classId, session}))
        out << v.toString();
    return out;
}

QString subjectNameOf(Db& db, const QString& session, qint64 classId, const QString& shortName)
{
    return db.lookup(QStringLiteral("select Subject from Subjects where ClassID = ? and SchSession = ? and ShortName = ?"),
                     {classId, session, shortName})
        .text();
}

// The binds follow placeholder order: the subject (in the marks join), the session, the test ID,
// then the filter's binds, since the filter follows the where. Because the marks join is an inner
// join, a pupil with no row for this subject is left out. Columns are STID, CNO, pupil name,
// class, section, Total, Marks, TestID and RollNo.
std::vector<Row> testMarksGrid(Db& db, const TestMarksSelection& s)
{
    QVariantList binds{s.shortName, s.session, s.testId};
    const QString filter = sectionFilter(s, binds);
    std::vector<Row> rows = db.rows(
        QStringLiteral("select t.STID, t.CNO, p.Name, c.Name, x.NAME, m.Total, m.Marks, t.TestID, p.RollNo "
                       "from StdTest t inner join Sect x on x.ClassID = t.ClassID and x.SecID = t.SecID "
                       "inner join Classes c on c.ClassID = t.ClassID inner join Student p on p.sTID = t.STID "
                       "inner join StdTestMarks m on m.SchSession = t.SchSession and m.TestID = t.TestID "
                       "and m.STID = t.STID and m.ShortName = ? "
                       "where t.SchSession = ? and t.TestID = ?") +
            filter + QStringLiteral(" order by t.CNO, t.STID"),
        binds);
    // An empty grid is refused only when the test still has pupils for this class and section; a
    // selection with no pupils returns the empty grid.
    if (rows.empty()) {
        // Pupils in the test but no marks rows of this subject: the subject came after the test.
        QVariantList b{s.session, s.testId};
        const QString f = sectionFilter(s, b);
        if (db.lookup(QStringLiteral("select 1 from StdTest t where t.SchSession = ? and t.TestID = ?") + f, b).found())
            throw Refusal(QStringLiteral("Save Test"), QStringLiteral("Save the test fist please"));
    }
    return rows;
}

// The typed marks are normalised first, so malformed input is refused before any read. Then come
// the active-test check, then the rights. The marks row must already exist. The bound check is
// skipped for kAbsent and when Total is unset: with Total 50, "60" is refused as a warning and ""
// stores "0". Returns the text that was stored.
QString saveTestMarks(Db& db, const UserRights& rights, const TestMarksSelection& s, qint64 stid, const QString& typed,
                      const QString& currentSession)
{
    const QString marks = testMarksText(typed);
    requireActiveTest(db, s, currentSession);
    requireRight(rights, kTestSection, Right::Save);
    requireRight(rights, kTestSection, Right::Edit);
    Transaction tx(db);
    const Lookup total = db.lookup(QStringLiteral("select Total from StdTestMarks where SchSession = ? and TestID = ? "
                                                  "and STID = ? and ShortName = ?"),
                                   {s.session, s.testId, stid, s.shortName});
    if (!total.found())
        throw Refusal(QStringLiteral("Save Test"), QStringLiteral("Save the test fist please"));
    if (marks != kAbsent && !total.isNull() && marks.toLongLong() > total.toInt())
        throw Refusal(QStringLiteral("Incorrect Marks"),
                      QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."), {},
                      Refusal::Severity::Warning);
    db.exec(QStringLiteral("update StdTestMarks set Marks = ? where SchSession = ? and TestID = ? and STID = ? and ShortName = ?"),
            {marks, s.session, s.testId, stid, s.shortName});
    tx.commit();
    return marks;
}

// Validates and writes a whole sheet of (pupil, typed marks) lines for one subject. A single bad
// line rejects the entire sheet, because the commit is only reached after every line has passed.
int saveTestMarksSheet(Db& db, const UserRights& rights, const TestMarksSelection& s,
                       const std::vector<std::pair<qint64, QString>>& sheet, const QString& currentSession)
{
    requireTestSession(s.session, currentSession);
    Transaction tx(db);
    // The sheet's pupils, each once, in chunks the key reaches: the marks rows are read and
    // written by their whole key (session, test, pupil, subject). A read of the subject's rows
    // alone cannot use the key (the subject is its last column) and went over the whole test.
    std::vector<QVariantList> chunks;
    {
        // Each pupil goes once, in order of first appearance, into chunks of at most
        // kTestPupilsPerStatement pupils.
        QSet<qint64> seen;
        for (const auto& [stid, typed] : sheet) {
            if (seen.contains(stid))
                continue;
            seen.insert(stid);
            if (chunks.empty() || chunks.back().size() >= kTestPupilsPerStatement)
                chunks.emplace_back();
            chunks.back() << stid;
        }
    }
    // An empty sheet still gets one empty chunk, so the read below returns the test's Act row and
    // a closed test is still refused. Nothing is then written, and 0 is returned.
    if (chunks.empty())
        chunks.emplace_back();
    // The test and the sheet's marks rows in one read per chunk.
    std::vector<Row> stored;
    for (const QVariantList& chunk : chunks) {
        // Because of the left join, each chunk yields at least the test row, with a null STID when
        // no marks row matches. The binds follow the placeholders: subject, the chunk's pupils,
        // session, test ID.
        std::vector<Row> part = db.rows(
            QStringLiteral("select x.Act, m.STID, m.Total from Tests x left join StdTestMarks m on m.SchSession = x.SchSession "
                           "and m.TestID = x.TestID and m.ShortName = ? and %1 where x.SchSession = ? and x.TestID = ?")
                .arg(stidCondition(QStringLiteral("m"), chunk)),
            QVariantList{s.shortName} + chunk + QVariantList{s.session, s.testId});
        if (stored.empty())
            stored = std::move(part);
        else
            stored.insert(stored.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    requireActiveTestRow(stored);
    requireRight(rights, kTestSection, Right::Save);
    requireRight(rights, kTestSection, Right::Edit);
    // Maps each pupil to their Total. The Null state marks an unset Total, which skips the bound
    // check below.
    QHash<qint64, Lookup> totals;
    for (const Row& r : stored)
        if (!r[1].isNull())
            totals.insert(r[1].toLongLong(), Lookup{r[2].isNull() ? Lookup::State::Null : Lookup::State::Value, r[2]});
    // One row of values per pupil; a pupil typed twice keeps the later marks, as saving the
    // sheet row by row would.
    std::vector<QVariantList> rows;
    rows.reserve(sheet.size());
    QHash<qint64, std::size_t> rowOf;
    // A pupil with no marks row for this subject stops the sheet with the "save the test" refusal.
    for (const auto& [stid, typed] : sheet) {
        const QString marks = testMarksText(typed);
        const auto total = totals.constFind(stid);
        if (total == totals.cend())
            throw Refusal(QStringLiteral("Save Test"), QStringLiteral("Save the test fist please"));
        if (marks != kAbsent && total->hasValue() && marks.toLongLong() > total->toInt())
            throw Refusal(QStringLiteral("Incorrect Marks"),
                          QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."), {},
                          Refusal::Severity::Warning);
        // A repeated pupil overwrites their earlier slot. For example, lines (7,"10"), (9,"5"),
        // (7,"12") give rows [(7,"12"), (9,"5")].
        const auto seen = rowOf.constFind(stid);
        if (seen != rowOf.constEnd()) {
            rows[*seen] = {stid, marks};
        } else {
            rowOf.insert(stid, rows.size());
            rows.push_back({stid, marks});
        }
    }
    // The rows are in the order of the chunks (each pupil's first place on the sheet).
    std::size_t at = 0;
    for (const QVariantList& chunk : chunks) {
        const std::vector<QVariantList> part(rows.begin() + qsizetype(at), rows.begin() + qsizetype(at + std::size_t(chunk.size())));
        at += std::size_t(chunk.size());
        // Each values row is (STID, marks), matched on column1. The pupil condition keeps the
        // update on the table's full key. The trailing binds follow the where clause: session,
        // test, subject, then the chunk's pupils.
        execValueRows(db, QStringLiteral("update StdTestMarks set Marks = v.column2 from (values "),
                      QStringLiteral("(cast(? as integer), cast(? as varchar))"),
                      QStringLiteral(") as v where StdTestMarks.SchSession = ? and StdTestMarks.TestID = ? "
                                     "and StdTestMarks.ShortName = ? and %1 and StdTestMarks.STID = v.column1")
                          .arg(stidCondition(QStringLiteral("StdTestMarks"), chunk)),
                      part, QVariantList{s.session, s.testId, s.shortName} + chunk);
    }
    tx.commit();
    // Counts sheet lines, duplicates included, so the example above returns 3.
    return int(sheet.size());
}

// A blank or all-zero total ("0", "000") returns false and changes nothing. Otherwise one to three
// digits are required, so "75" is accepted and "1000" is refused. Returns true once the rows are
// updated.
bool setTestTotal(Db& db, const UserRights& rights, const TestMarksSelection& s, const QString& typed,
                  const QString& currentSession)
{
    const QString text = typed.trimmed();
    static const QRegularExpression upToThree(QStringLiteral("^[0-9]{1,3}$"));
    if (text.isEmpty() || (upToThree.match(text).hasMatch() && text.toInt() == 0))
        return false;
    if (!upToThree.match(text).hasMatch())
        throw Refusal(QStringLiteral("Total Marks"), QStringLiteral("Type the total marks in digits (at most 999)."),
                      QStringLiteral("txtTotal"));
    const qint64 total = text.toLongLong();
    requireTestSession(s.session, currentSession);
    Transaction tx(db);
    // The test and the pupils of the class and section first (one read), then their marks rows
    // by the whole key: a join of the pupils and the marks is planned as a loop over every pupil
    // of the test whenever the database holds no statistics for rows this young (the demo
    // school, a test saved a minute ago).
    const std::vector<Row> pupils = activeTestPupils(db, s);
    requireRight(rights, kTestSection, Right::Save);
    requireRight(rights, kTestSection, Right::Edit);
    QVariantList stids;
    // A null STID, which is the lone row of a test without pupils here, is skipped. With no
    // pupils, both passes below run nothing and true is still returned.
    for (const Row& r : pupils)
        if (!r[1].isNull())
            stids << r[1];
    // Both passes use the same where clause per chunk, binding session, test, subject, then the
    // chunk's pupils.
    const auto eachChunk = [&](const std::function<void(const QString&, const QVariantList&)>& run) {
        for (qsizetype from = 0; from < stids.size(); from += kTestPupilsPerStatement) {
            const QVariantList chunk = stids.mid(from, kTestPupilsPerStatement);
            run(QStringLiteral(" where SchSession = ? and TestID = ? and ShortName = ? and STID in (%1)")
                    .arg(placeholders(chunk.size())),
                QVariantList{s.session, s.testId, s.shortName} + chunk);
        }
    };
    // Every stored mark of the selection is checked before any total is written, so one refusal
    // leaves all totals as they were. The total is scaled by 100 to compare with marksHundredths.
    eachChunk([&](const QString& where, const QVariantList& binds) {
        for (const Row& r : db.rows(QStringLiteral("select Marks from StdTestMarks") + where, binds))
            if (marksHundredths(r[0].toString()) > total * 100)
                throw Refusal(QStringLiteral("Incorrect Marks"),
                              QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."),
                              QStringLiteral("txtTotal"), Refusal::Severity::Warning);
    });
    eachChunk([&](const QString& where, const QVariantList& binds) {
        // The new total is bound first because its placeholder comes before the where clause.
        db.exec(QStringLiteral("update StdTestMarks set Total = ?") + where, QVariantList{total} + binds);
    });
    tx.commit();
    return true;
}

// Stores several subjects' sheets for one section of the test in one transaction. Rows are read
// once into memory, changed there sheet by sheet, and only changed rows are written at the end.
// Returns the number of marks lines on all sheets.
int saveTestSectionSheets(Db& db, const UserRights& rights, const TestMarksSelection& section,
                          const std::vector<TestSubjectSheet>& sheets, const QString& currentSession)
{
    requireTestSession(section.session, currentSession);
    Transaction tx(db);
    // The test and the section's pupils in one read, as "Set" reads them.
    const std::vector<Row> pupils = activeTestPupils(db, section);
    requireRight(rights, kTestSection, Right::Save);
    requireRight(rights, kTestSection, Right::Edit);

    // Every marks row of the section's pupils and of the pupils on the sheets, by their key.
    std::vector<qint64> sectionPupils;
    // The pupils to read: those of the section and those on any sheet, each once, in order of
    // first appearance.
    QVariantList wanted;
    QSet<qint64> seen;
    const auto want = [&](qint64 stid) {
        if (!seen.contains(stid)) {
            seen.insert(stid);
            wanted << stid;
        }
    };
    for (const Row& r : pupils)
        if (!r[1].isNull()) {
            sectionPupils.push_back(r[1].toLongLong());
            want(r[1].toLongLong());
        }
    // Only the subjects that appear on a sheet are kept from the read.
    QSet<QString> subjects;
    for (const TestSubjectSheet& sheet : sheets) {
        subjects.insert(sheet.shortName);
        for (const auto& line : sheet.marks)
            want(line.first);
    }
    // In-memory copy of one marks row; changed means it must be written back.
    struct MarksRow {
        QVariant marks, total;
        bool changed = false;
    };
    using Key = std::pair<qint64, QString>;
    // Keyed by (pupil, subject). The ordered map keeps a pupil's rows together for the grouping
    // done below.
    std::map<Key, MarksRow> rows;
    for (qsizetype from = 0; from < wanted.size(); from += kTestPupilsPerStatement) {
        const QVariantList chunk = wanted.mid(from, kTestPupilsPerStatement);
        // The read is not filtered by subject, so rows of other subjects are dropped here.
        for (const Row& r : db.rows(QStringLiteral("select STID, ShortName, Marks, Total from StdTestMarks "
                                                   "where SchSession = ? and TestID = ? and %1")
                                        .arg(stidCondition(QStringLiteral("StdTestMarks"), chunk)),
                                    QVariantList{section.session, section.testId} + chunk))
            if (subjects.contains(r[1].toString()))
                rows[{r[0].toLongLong(), r[1].toString()}] = {r[2], r[3]};
    }

    // Each sheet in turn: its total over the section's rows, then its marks.
    int stored = 0;
    static const QRegularExpression upToThree(QStringLiteral("^[0-9]{1,3}$"));
    // Sheets are applied in order, so a later sheet for the same subject sees the totals and marks
    // the earlier one left in memory.
    for (const TestSubjectSheet& sheet : sheets) {
        const QString text = sheet.total.trimmed();
        // Same total rules as setTestTotal: blank or all zeros leaves the totals alone, and more
        // than three digits is refused.
        if (!text.isEmpty() && !(upToThree.match(text).hasMatch() && text.toInt() == 0)) {
            if (!upToThree.match(text).hasMatch())
                throw Refusal(QStringLiteral("Total Marks"), QStringLiteral("Type the total marks in digits (at most 999)."),
                              QStringLiteral("txtTotal"));
            const qint64 total = text.toLongLong();
            // The total goes only to the section's pupils and is checked against their current
            // marks, which may come from an earlier sheet, before any of them is changed. Pupils
            // on the sheet from outside the section keep their total.
            std::vector<MarksRow*> ofSection;
            for (qint64 stid : sectionPupils) {
                const auto it = rows.find({stid, sheet.shortName});
                if (it == rows.end())
                    continue;
                if (marksHundredths(it->second.marks.toString()) > total * 100)
                    throw Refusal(QStringLiteral("Incorrect Marks"),
                                  QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."),
                                  QStringLiteral("txtTotal"), Refusal::Severity::Warning);
                ofSection.push_back(&it->second);
            }
            for (MarksRow* r : ofSection) {
                r->total = total;
                r->changed = true;
            }
        }
        // The marks are checked against the totals as they stand before any of them is stored.
        std::vector<std::pair<MarksRow*, QString>> typed;
        typed.reserve(sheet.marks.size());
        // The bound is the total as it stands in memory, including one this sheet has just set.
        for (const auto& [stid, text] : sheet.marks) {
            const QString marks = testMarksText(text);
            const auto it = rows.find({stid, sheet.shortName});
            if (it == rows.end())
                throw Refusal(QStringLiteral("Save Test"), QStringLiteral("Save the test fist please"));
            const QVariant& total = it->second.total;
            if (marks != kAbsent && !total.isNull() && marks.toLongLong() > total.toInt())
                throw Refusal(QStringLiteral("Incorrect Marks"),
                              QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."), {},
                              Refusal::Severity::Warning);
            typed.emplace_back(&it->second, marks);
        }
        for (auto& [row, marks] : typed) {
            row->marks = marks;
            row->changed = true;
        }
        // Counts this sheet's lines, duplicates included.
        stored += int(sheet.marks.size());
    }

    // One write per row changed, the pupils' rows reached by their whole key.
    std::map<qint64, std::vector<QVariantList>> byPupil;
    // Unset marks or totals are bound as typed nulls, matching the casts in the values rows.
    for (const auto& [key, r] : rows)
        if (r.changed)
            byPupil[key.first].push_back({key.first, key.second,
                                          r.marks.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.marks.toString()),
                                          r.total.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(r.total.toLongLong())});
    QVariantList chunk;
    std::vector<QVariantList> values;
    // Writes the pending pupils' rows with one statement and then clears both lists; it does
    // nothing when there is nothing to write.
    const auto flush = [&] {
        if (values.empty())
            return;
        execValueRows(db, QStringLiteral("update StdTestMarks set Marks = v.column3, Total = v.column4 from (values "),
                      QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as varchar), cast(? as integer))"),
                      QStringLiteral(") as v where StdTestMarks.SchSession = ? and StdTestMarks.TestID = ? and %1 "
                                     "and StdTestMarks.STID = v.column1 and StdTestMarks.ShortName = v.column2")
                          .arg(stidCondition(QStringLiteral("StdTestMarks"), chunk)),
                      values, QVariantList{section.session, section.testId} + chunk);
        chunk.clear();
        values.clear();
    };
    // The statement is flushed before its chunk would pass kTestPupilsPerStatement pupils, and a
    // pupil's rows always go in the same statement. Each pupil may bring several subjects, so a
    // statement can carry more values rows than pupils.
    for (auto& [stid, list] : byPupil) {
        if (chunk.size() >= kTestPupilsPerStatement)
            flush();
        chunk << stid;
        for (QVariantList& v : list)
            values.push_back(std::move(v));
    }
    flush();
    tx.commit();
    return stored;
}

// Needs an exact class and section, unlike the optional filter used elsewhere. Lines follow CNO
// and then STID, and subject columns follow SBID.
TestResult testResult(Db& db, const QString& session, qint64 testId, qint64 classId, qint64 secId)
{
    TestResult out;
    for (const QVariant& v : db.column(QStringLiteral("select ShortName from Subjects where ClassID = ? and SchSession = ? "
                                                      "order by SBID"),
                                       {classId, session}))
        out.subjects << v.toString();
    if (out.subjects.isEmpty())
        throw Refusal(QStringLiteral("No Subject"), QStringLiteral("No subject Defined for the selected class."));
    QHash<QString, int> column;
    for (int i = 0; i < out.subjects.size(); ++i)
        column.insert(out.subjects[i], i);
    QHash<qint64, size_t> lineOf;
    for (const Row& r : db.rows(QStringLiteral("select t.STID, t.CNO, p.Name from StdTest t inner join Student p on p.sTID = t.STID "
                                               "where t.SchSession = ? and t.TestID = ? and t.ClassID = ? and t.SecID = ? "
                                               "order by t.CNO, t.STID"),
                                {session, testId, classId, secId})) {
        TestResultLine line;
        line.stid = r[0].toLongLong();
        line.cno = r[1].toLongLong();
        line.name = r[2].toString();
        // Every line starts with one empty cell per subject, so a pupil with no marks row shows
        // blanks.
        for (int i = 0; i < out.subjects.size(); ++i) {
            line.marks << QString();
            line.totals << QString();
        }
        lineOf.insert(line.stid, out.lines.size());
        out.lines.push_back(std::move(line));
    }
    // Each marks row finds its pupil and subject by key: a missing row leaves a gap, never a shift.
    for (const Row& r : db.rows(QStringLiteral("select m.STID, m.ShortName, m.Marks, m.Total from StdTestMarks m "
                                               "inner join StdTest t on t.SchSession = m.SchSession and t.TestID = m.TestID "
                                               "and t.STID = m.STID where t.SchSession = ? and t.TestID = ? and t.ClassID = ? "
                                               "and t.SecID = ?"),
                                {session, testId, classId, secId})) {
        const auto line = lineOf.constFind(r[0].toLongLong());
        const auto col = column.constFind(r[1].toString());
        // Rows for a subject the class does not list, or for a pupil outside the lines, are
        // ignored.
        if (line == lineOf.cend() || col == column.cend())
            continue;
        out.lines[*line].marks[*col] = r[2].toString();
        // An unset total shows as an empty string.
        out.lines[*line].totals[*col] = r[3].isNull() ? QString() : QString::number(r[3].toLongLong());
    }
    return out;
}

} // namespace school::exams
