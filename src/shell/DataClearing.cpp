/*
 * Deletes the chosen groups of tables inside one transaction and records the clearing in the audit
 * trail. clearSteps pairs each statement with its group and fixes the order in which they run;
 * clearGroups gives each group its check box, caption and description, used by the screen and by
 * the trail entry. clearData refuses to delete sessions while attendance is still held unless
 * attendance is chosen too. It then runs every step of each chosen group, remakes the default
 * session and pupil group where needed, writes the trail line and commits; a DbError skips the
 * commit and returns the database's message.
 */
#include "shell/DataClearing.h"
#include "core/AuditTrail.h"

namespace school {

namespace {

// One delete or update statement and the group whose choice runs it; a group can own several steps
// spread through the list.
struct ClearStep {
    ClearGroup group;
    const char* sql;
};

// The statements in the order they run: children before the rows they belong to, attendance
// before the sessions it is kept in.
const std::vector<ClearStep>& clearSteps()
{
    using G = ClearGroup;
    // The Students group runs at three places: pupils and withdrawals first, pupil groups and
    // holidays last. EmpSMSDet and EmpSMS belong to both Sms and Staff; when both groups are
    // chosen, the second delete finds nothing. When Students and StudentFeeRecord are chosen
    // together, the concession update runs after the pupils are gone and changes no row.
    static const std::vector<ClearStep> steps = {
        {G::Students, "delete from Withdraw"},
        {G::Students, "delete from Student"},
        {G::ClassFeeStructure, "delete from Fee"},
        {G::StudentFeeRecord, "delete from FeeMonthCrt"},
        {G::StudentFeeRecord, "delete from MonthFee"},
        {G::StudentFeeRecord, "update Student set Conc = 0 where ACT = 1"},
        {G::ClassesAndSections, "delete from Sect"},
        {G::Transport, "delete from Transport"},
        {G::Transport, "delete from TripFee"},
        {G::Transport, "delete from TranspTime"},
        {G::Sms, "delete from StdSMSDet"},
        {G::Sms, "delete from StdSMS"},
        {G::Sms, "delete from EmpSMSDet"},
        {G::Sms, "delete from EmpSMS"},
        {G::Expenses, "delete from Exp"},
        {G::Expenses, "delete from ExpHead"},
        {G::FixedAssets, "delete from FixAss"},
        {G::Bank, "delete from BStat"},
        {G::Bank, "delete from Bank"},
        {G::Attendance, "delete from StdAttendance"},
        {G::Attendance, "delete from StaffAttendance"},
        {G::Sessions, "delete from Sessions"},
        {G::Staff, "delete from Emp"},
        {G::Staff, "delete from StaffCateg"},
        {G::Staff, "delete from Designations"},
        {G::Staff, "delete from Advance"},
        {G::Staff, "delete from BalSheet"},
        {G::Staff, "delete from EmpPic"},
        {G::Staff, "delete from EmpSMSDet"},
        {G::Staff, "delete from EmpSMS"},
        {G::Staff, "delete from MonthCrt"},
        {G::Staff, "delete from MonthSalary"},
        {G::Examination, "delete from StdExam"},
        {G::Examination, "delete from StdExamSummary"},
        {G::Examination, "delete from Subjects"},
        {G::Examination, "delete from Exams"},
        {G::Test, "delete from StdTestMarks"},
        {G::Test, "delete from StdTest"},
        {G::Test, "delete from Tests"},
        {G::ClassesAndSections, "delete from Classes"},
        {G::Students, "delete from STGroup where GID <> 0"},
        {G::SchemeOfStudies, "delete from Syllabus"},
        {G::Students, "delete from Holidays"},
    };
    return steps;
}

} // namespace

const std::vector<ClearGroupInfo>& clearGroups()
{
    using G = ClearGroup;
    // The order of the screen, which differs from the run order of clearSteps; it also sets the
    // order of the captions in the trail line.
    static const std::vector<ClearGroupInfo> groups = {
        {G::Students, QStringLiteral("chkStudent"), QStringLiteral("Delete Student Record"),
         QStringLiteral("pupils with their pictures, admissions, parental instructions and withdrawals; pupil groups; holidays")},
        {G::ClassFeeStructure, QStringLiteral("chkFee"), QStringLiteral("Delete Class Fee Structure"),
         QStringLiteral("the fee of every class")},
        {G::StudentFeeRecord, QStringLiteral("chkStdFee"), QStringLiteral("Delete Student Fee Record"),
         QStringLiteral("fee months and pupils' monthly fees; concessions of active pupils switched off")},
        {G::ClassesAndSections, QStringLiteral("chkClasses"), QStringLiteral("Delete Classes and Sections"),
         QStringLiteral("classes and sections")},
        {G::Transport, QStringLiteral("chkTransport"), QStringLiteral("Delete Transport"),
         QStringLiteral("routes, trip fees and timings")},
        {G::Sms, QStringLiteral("chkSMS"), QStringLiteral("Delete SMS Record"),
         QStringLiteral("pupils' and staff messages with their recipients")},
        {G::Expenses, QStringLiteral("chkExpenses"), QStringLiteral("Delete Expenses"), QStringLiteral("expenses and their heads")},
        {G::FixedAssets, QStringLiteral("chkFixAss"), QStringLiteral("Delete Fixed Assets"), QStringLiteral("fixed assets")},
        {G::Bank, QStringLiteral("chkBank"), QStringLiteral("Delete Bank Record"), QStringLiteral("banks and their statements")},
        {G::Sessions, QStringLiteral("chkSessions"), QStringLiteral("Delete Sessions"),
         QStringLiteral("every session (one for this year is made); only together with the attendance kept in them")},
        {G::Staff, QStringLiteral("chkStaff"), QStringLiteral("Delete Staff"),
         QStringLiteral("staff, categories, designations, pictures, messages, salary months, salaries, advances and balances")},
        {G::Attendance, QStringLiteral("chkAttendance"), QStringLiteral("Attendance"),
         QStringLiteral("pupils' and staff attendance")},
        {G::Examination, QStringLiteral("chkExam"), QStringLiteral("Examination "),
         QStringLiteral("exams, subjects, marks and results")},
        {G::Test, QStringLiteral("chkTest"), QStringLiteral("Test"), QStringLiteral("class tests and their marks")},
        {G::SchemeOfStudies, QStringLiteral("chkSyllabus"), QStringLiteral("Scheame of Studies"), QStringLiteral("the syllabus")},
    };
    return groups;
}

ClearOutcome clearData(Db& db, const AdminSession&, const QList<ClearGroup>& groups, const QDate& today)
{
    ClearOutcome out;
    // An empty choice touches no table and returns ok = false with a prompt.
    if (groups.isEmpty()) {
        out.message = QStringLiteral("Select the records to delete.");
        return out;
    }
    try {
        Transaction t(db);
        // This check runs before any delete, so a refusal leaves the data as it was. Sessions
        // without Attendance are refused only while either attendance table still has rows.
        if (groups.contains(ClearGroup::Sessions) && !groups.contains(ClearGroup::Attendance)
            && (db.scalar(QStringLiteral("select count(*) from StdAttendance")).toLongLong() > 0
                || db.scalar(QStringLiteral("select count(*) from StaffAttendance")).toLongLong() > 0)) {
            out.message = QStringLiteral("The sessions hold attendance records. Tick \"Attendance\" as well to delete "
                                         "them with the sessions. Nothing was deleted.");
            return out;
        }
        // The steps run in clearSteps order, whatever the order of `groups`, so child rows go
        // before the rows they belong to.
        for (const ClearStep& s : clearSteps())
            if (groups.contains(s.group))
                db.exec(QString::fromLatin1(s.sql));
        // For 2024 this inserts SNYr 24 and SchSession "2024-25"; for 2099 the next year wraps to
        // "00", giving "2099-00".
        if (groups.contains(ClearGroup::Sessions)
            && db.scalar(QStringLiteral("select count(*) from Sessions")).toLongLong() == 0) {
            const int y = today.year();
            const QString yy = QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0'));
            const QString next = QStringLiteral("%1").arg((y + 1) % 100, 2, 10, QLatin1Char('0'));
            db.exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, ?, ?, 1)"),
                    {yy.toInt(), QStringLiteral("%1-%2").arg(y).arg(next)});
        }
        // This runs on every clearing, not only for Students: the Students delete keeps pupil
        // group 0, and "General" is remade here only when the table is empty.
        if (db.scalar(QStringLiteral("select count(*) from STGroup")).toLongLong() == 0)
            db.exec(QStringLiteral("insert into STGroup (GID, GroupName) values (0, 'General')"));
        // The trail itself is never cleared: it records that the clearing ran.
        QStringList cleared;
        // The captions of the chosen groups in clearGroups order, for example "Delete Expenses;
        // Delete Bank Record".
        for (const ClearGroupInfo& g : clearGroups())
            if (groups.contains(g.group))
                cleared << g.caption;
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::DataClearing);
        line.action = QStringLiteral("Delete");
        line.key = QStringLiteral("Clear data");
        // Pupils or their fee records take the receipts with them: the check of the receipts
        // against the trail starts again from here.
        if (groups.contains(ClearGroup::Students) || groups.contains(ClearGroup::StudentFeeRecord))
            line.table = QStringLiteral("RecDetail");
        line.before = cleared.join(QStringLiteral("; "));
        line.after = QStringLiteral("cleared");
        audit::record(db, line);
        t.commit();
    } catch (const DbError& e) {
        // The commit is never reached, so ok stays false and the message carries the database's
        // own text.
        out.message = QStringLiteral("Nothing was deleted: %1").arg(e.message());
        return out;
    }
    // Reached only after the commit.
    out.ok = true;
    out.message = QStringLiteral("Task Completed.");
    return out;
}

} // namespace school
