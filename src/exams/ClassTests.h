// Monthly class tests (frmTest, frmTestMarksEntry, frmTestResult): defining a test, its marks
// entered subject by subject, and the result sheet of a section.
//
// A test's marks are rows of StdTestMarks (session, test, pupil, subject short name, marks,
// total); StdTest keeps one row per test and pupil with the pupil's class and section. The
// screens and reports see one column pair per subject, pivoted here in memory, so no column is
// ever added to a table while the program runs.
//
// Deleting a test deletes its marks with it, and test numbers are never used twice in a
// session (the next number is above every number any marks row still carries), so a new test
// never shows the marks of an old one.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace school::exams {

struct TestRow {
    qint64 sno = 0;
    qint64 testId = 0;
    QString name;
    QString session;
    QString month;   // "March-2024"
    bool active = false;
};

// The active test (Act = 1) of any session, if there is one.
std::optional<TestRow> activeTest(Db& db);
std::optional<TestRow> findTest(Db& db, const QString& session, qint64 testId);
// The next test number of the session (above every number its tests and marks rows carry),
// and the next serial over all sessions.
qint64 nextTestId(Db& db, const QString& session);
qint64 nextTestSerial(Db& db);

// A month as the tests name it: the full English month name, "-" and the year ("March-2024").
QString testMonthText(const QDate& firstOfMonth);
// The first day of the month a test's month text names; invalid when it is not one.
QDate testMonthDate(const QString& text);
// The months "Month:" offers. Without an active test: the month before today's (none in
// January: it lies in the year before), today's month and the next one (January of the next
// year after December).
// With an active test of month M: the two months after M, each with its own year (December
// 2024 is followed by January and February 2025, whatever today is).
QStringList testMonthChoices(const QDate& today, const std::optional<QString>& activeMonth);

struct TestInput {
    QString session;
    QString testId;   // as shown
    QString sno;      // as typed
    QString name;
    QString month;
    bool editing = false;   // a row of the grid was chosen
};

struct TestSaved {
    qint64 sno = 0;
    qint64 testId = 0;
    int pupils = 0;      // pupils' test rows added
    int marksRows = 0;   // marks rows added
};

// "Save New Test": the checks in their order; then in one transaction pupils without a roll
// number get their STID, the test row is added (numbers taken inside the transaction, active)
// or renamed (editing: name and month), and every active pupil of the current session whose
// class has subjects gets his test row and a marks row per subject (missing ones only; marks
// typed stay). Save right of "Test Management" (Edit too when editing); current session only.
// A new test is refused while another one is active.
TestSaved saveTest(Db& db, const UserRights& rights, const TestInput& in, const QString& currentSession);

// "Close this Active Test" (Save right).
void closeActiveTest(Db& db, const UserRights& rights);

// "Delete": the test with its pupils' rows and marks (Delete right, current session only).
void deleteTest(Db& db, const UserRights& rights, const QString& session, qint64 sno, const QString& currentSession);

// TestID, SNO, TestName, Mont, Act of the session's tests.
Query testGrid(const QString& session);
// TestID and Mont of the session, newest first (frmTestResult's list).
std::vector<ListItem> testItems(Db& db, const QString& session);
// The subject short names of a class in the session, by name.
QStringList testSubjects(Db& db, const QString& session, qint64 classId);
// The subject's full name of a class.
QString subjectNameOf(Db& db, const QString& session, qint64 classId, const QString& shortName);

struct TestMarksSelection {
    QString session;
    qint64 testId = 0;
    qint64 classId = 0;
    qint64 secId = 0;
    QString shortName;
};

// The marks grid (and rptTestMarksEntry without the first and the last two columns): STID,
// CNO, Name, ClassName, SecName, Total, Marks, TestID, RollNo, by CNO. A subject the test has
// no marks rows for (added after the test was saved) gives "Save the test fist please"
// (title "Save Test").
std::vector<Row> testMarksGrid(Db& db, const TestMarksSelection& s);

// Stores one pupil's marks: digits or "A" (blank is 0). Marks above the subject's total are
// refused ("Obtained marks cannot be greater that total Marks. Please Correct.") and nothing is
// stored. Active test of the current session only; Save and Edit rights of "Test Management".
QString saveTestMarks(Db& db, const UserRights& rights, const TestMarksSelection& s, qint64 stid, const QString& typed,
                      const QString& currentSession);

// A whole marks sheet of one subject at once (pupil, marks typed), each by the rules of
// saveTestMarks; a refusal on any row stores nothing. Rows stored.
int saveTestMarksSheet(Db& db, const UserRights& rights, const TestMarksSelection& s,
                       const std::vector<std::pair<qint64, QString>>& sheet, const QString& currentSession);

// "Set": the subject's total for the section; an empty box or 0 does nothing (false). A total
// below marks already typed is refused. Save and Edit rights; active test of the current session.
bool setTestTotal(Db& db, const UserRights& rights, const TestMarksSelection& s, const QString& typed,
                  const QString& currentSession);

// One subject's sheet of a section: its total ("Set") and the marks typed on it.
struct TestSubjectSheet {
    QString shortName;
    QString total;                                   // as typed; empty or 0 leaves the totals as they are
    std::vector<std::pair<qint64, QString>> marks;   // pupil, marks as typed
};

// A section's sheets of several subjects at once (the class and section as setTestTotal takes
// them): each sheet in turn as setTestTotal and then saveTestMarksSheet would store it, with
// their checks and refusals, each marks row written once. One transaction: a refusal anywhere
// stores nothing. Marks lines stored.
int saveTestSectionSheets(Db& db, const UserRights& rights, const TestMarksSelection& section,
                          const std::vector<TestSubjectSheet>& sheets, const QString& currentSession);

// The result sheet of a section: the class's subjects in stored order and a line per pupil with
// the marks and total of each (empty where the pupil has no marks row). None of the class's
// subjects gives "No subject Defined for the selected class." (title "No Subject").
struct TestResultLine {
    qint64 stid = 0;
    qint64 cno = 0;
    QString name;
    QStringList marks;    // one per subject
    QStringList totals;   // one per subject
};
struct TestResult {
    QStringList subjects;
    std::vector<TestResultLine> lines;
};
TestResult testResult(Db& db, const QString& session, qint64 testId, qint64 classId, qint64 secId);

} // namespace school::exams
