/*
 * Tests the program version parser and the schema upgrade entry points RunSchemaUpgrade,
 * DatabaseUpdate and UpdateAll. buildLegacyDatabase creates the narrower tables of a database from
 * before step 100, with rows that the steps must convert, and the tests then read each outcome
 * through UpgradeResult: outcome, steps run, step before and after, failed step, title and
 * message. Option row 25 of SysOP records progress: Valu holds the step reached, Valu2 the program
 * version, and Des2 the fingerprint of the view definitions. snapshot() and missingDesign()
 * compare data and design across runs. Further tests cover refusal of databases from newer
 * programs, a failing step, view rebuilds, the filling of option defaults and blanks, and logins
 * that must write nothing.
 */
#include "common/DbFixture.h"
#include "core/ProgramVersion.h"
#include "core/Options.h"
#include "store/Schema.h"
#include "store/SchemaUpgrade.h"
#include "store/Views.h"

#include <QDate>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

using namespace school;
using school::test::DbTest;

namespace {

// The steps from `first` to the newest, in order.
QList<int> stepsFrom(int first)
{
    // Returns every step from first up to kLatestSchemaStep inclusive, and an empty list when
    // first is already past the latest step. The tests compare stepsRun against it.
    QList<int> out;
    for (int step = first; step <= school::kLatestSchemaStep; ++step)
        out << step;
    return out;
}

// ---- Program versions ----------------------------------------------------------------------

TEST(ProgramVersionTest, ReadsBothFormsAndComparesPartByPart)
{
    // One parse case: the text, and the version it should read as, or nullopt where parse must
    // reject it.
    struct Case {
        const char* text;
        std::optional<ProgramVersion> expected;
    };
    const Case cases[] = {
        {"8.0.4", ProgramVersion(8, 0, 4)},   {"8.04", ProgramVersion(8, 0, 4)},
        {"8.05", ProgramVersion(8, 0, 5)},    {"8.010", ProgramVersion(8, 0, 10)},
        {"8.1", ProgramVersion(8, 1, 0)},     {"8", ProgramVersion(8, 0, 0)},
        {" 8.0.10 ", ProgramVersion(8, 0, 10)}, {"", std::nullopt},
        {"abc", std::nullopt},                {"8.0.4.1", std::nullopt},
        {"8,04", std::nullopt},               {"-8.04", std::nullopt},
    };
    // In the two-part form a leading zero moves the rest into the third part, so "8.04" reads as
    // 8.0.4 and "8.010" as 8.0.10, while "8.1" is minor 1. Surrounding spaces are ignored. Four
    // parts, a comma, a sign or an empty text give nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(ProgramVersion::parse(c.text), c.expected) << c.text;

    EXPECT_GT(ProgramVersion(8, 0, 10), ProgramVersion(8, 0, 4));   // as one number 8.010 < 8.04
    // The minor part outranks any patch number, and the major part outranks both.
    EXPECT_GT(ProgramVersion(8, 1, 0), ProgramVersion(8, 0, 99));
    EXPECT_GT(ProgramVersion(9, 0, 0), ProgramVersion(8, 9, 9));
    // Pins the current build to 8.0.4 and checks that its text form equals SCHOOL_VERSION, which
    // the later tests compare against by literal.
    EXPECT_EQ(ProgramVersion::current(), ProgramVersion(8, 0, 4));
    EXPECT_EQ(ProgramVersion::current().toString(), QString(SCHOOL_VERSION));
}

// ---- Fixtures ------------------------------------------------------------------------------

// Every row of every table of the design, as sorted text: equal snapshots mean no change.
QStringList snapshot(Db& db)
{
    // Turns every row of every design table into a "table: cell|cell" line, with null written as
    // <null>. Rows are sorted within each table, so the order the select returns them in does not
    // matter.
    QStringList out;
    for (const TableDef& t : schemaTables()) {
        QStringList rows;
        for (const Row& r : db.rows(QString("select * from %1").arg(t.name))) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QString("<null>") : v.toString());
            rows << cells.join('|');
        }
        rows.sort();
        for (const QString& r : rows)
            out << t.name + ": " + r;
    }
    return out;
}

// Lists each missing table by name and each missing column as table.column. The columns of a
// missing table are skipped, so an empty list means the whole design is present.
QStringList missingDesign(Db& db)
{
    QStringList missing;
    for (const TableDef& t : schemaTables()) {
        if (!db.tableExists(t.name)) {
            missing << t.name;
            continue;
        }
        for (const ColumnDef& c : t.columns)
            if (!db.columnExists(t.name, c.name))
                missing << t.name + "." + c.name;
    }
    return missing;
}

// Fixture for the upgrade tests. Most tests start from ensureSchema, and some from the legacy
// database built below.
class UpgradeTest : public DbTest {
protected:
    // The tables a database had before step 100, narrower than today where later steps
    // widened them, with a few rows that the steps convert.
    void buildLegacyDatabase()
    {
        // Binary columns are declared as BLOB on SQLite and BYTEA on PostgreSQL.
        const QString blob = db().isSqlite() ? "BLOB" : "BYTEA";
        QString heads;
        // Each fee head gives four columns, so RegF becomes RegFT, RegFC, RegFCT and RegF,
        // matching the old MonthFee layout.
        for (const char* h : {"RegF", "PromotF", "TutionF", "TransF", "ExamF", "EventF", "CompF", "OtherF"})
            heads += QString(", %1T BIGINT, %1C VARCHAR(20), %1CT REAL, %1 BIGINT").arg(h);
        QString days;
        // Adds one single-character attendance column per day, D1 to D31.
        for (int d = 1; d <= 31; ++d)
            days += QString(", D%1 VARCHAR(1)").arg(d);
        const QStringList ddl{
            "CREATE TABLE SysOP (SNO INTEGER PRIMARY KEY, Des VARCHAR(50), Valu VARCHAR(50), Des2 VARCHAR(50), "
            "Valu2 VARCHAR(50), CHK INTEGER, Picture " + blob + ", FileLength INTEGER)",
            "CREATE TABLE Sessions (SNID INTEGER PRIMARY KEY, SNYr INTEGER, SchSession VARCHAR(10) UNIQUE, Act SMALLINT)",
            "CREATE TABLE Classes (ClassID INTEGER PRIMARY KEY, Name VARCHAR(50), CLevel VARCHAR(5))",
            "CREATE TABLE Sect (SecID INTEGER PRIMARY KEY, NAME VARCHAR(50), Classes VARCHAR(50), ClassID INTEGER)",
            "CREATE TABLE TripFee (ID INTEGER PRIMARY KEY, Name VARCHAR(100), Fee BIGINT)",
            "CREATE TABLE Transport (VID INTEGER PRIMARY KEY, VRegNo VARCHAR(50), VType VARCHAR(50), "
            "DriverName VARCHAR(100), Contact VARCHAR(50), Rout INTEGER)",
            "CREATE TABLE Student (SNO INTEGER, sTID INTEGER PRIMARY KEY, Name VARCHAR(100), FName VARCHAR(100), "
            "Guardian VARCHAR(100), GRDContact VARCHAR(50), DoB DATE, DOA DATE, Gender VARCHAR(10), Religion VARCHAR(50), "
            "Address VARCHAR(100), Contact VARCHAR(50), CellNo VARCHAR(50), CNIC VARCHAR(50), LastSchool VARCHAR(150), "
            "LastClass VARCHAR(50), AdmClass VARCHAR(50), ClassID INTEGER, SecID INTEGER, SchSession VARCHAR(10), "
            "ACT SMALLINT, NewStd SMALLINT, RegNo VARCHAR(50), Hostel SMALLINT, BusID INTEGER, Conc SMALLINT, "
            "SMSDone SMALLINT, RollNo INTEGER, SLC SMALLINT, SLCause VARCHAR(100), DateSLC DATE, Promot INTEGER, "
            "Admitted SMALLINT)",
            "CREATE TABLE Sibling (STID INTEGER, SBID INTEGER)",
            "CREATE TABLE Withdraw (SNO INTEGER PRIMARY KEY, STID INTEGER, Name VARCHAR(100), FName VARCHAR(100), "
            "ClassID INTEGER, SecID INTEGER, DOW DATE, WD SMALLINT, Reason VARCHAR(250), IssuedBy VARCHAR(100), "
            "SignedBy VARCHAR(100), SchSession VARCHAR(10))",
            "CREATE TABLE Fee (ID INTEGER PRIMARY KEY, ClassID INTEGER, Classes VARCHAR(50), SchSession VARCHAR(10), "
            "TutionF BIGINT, RegF BIGINT, PromotF BIGINT, LateF BIGINT, EventF BIGINT, SecurityF BIGINT, CompF BIGINT, "
            "ExamF BIGINT, SportF BIGINT, HostelAdm BIGINT, HostelFee BIGINT, HostelProm BIGINT, OtherF BIGINT, "
            "BISERegFee BIGINT)",
            "CREATE TABLE MonthFee (STID INTEGER, SNO INTEGER, Mont VARCHAR(20), MonthNo INTEGER, Dat DATE, "
            "SchSession VARCHAR(10), Conc SMALLINT" + heads +
                ", HostelAdT BIGINT, HostelAdC VARCHAR(20), HostelAdCT REAL, HostelAdm BIGINT, HostelFT BIGINT, "
                "HostelC VARCHAR(20), HostelCT REAL, HostelFee BIGINT, HostelPT BIGINT, HostelPC VARCHAR(20), "
                "HostelPCT REAL, HostelProm BIGINT, SportF BIGINT, BISERegFee BIGINT, SecurityF BIGINT, StatF BIGINT, "
                "Fine BIGINT, Disc BIGINT, Prev BIGINT, Total BIGINT, Gtotal BIGINT, Rec BIGINT, Bal BIGINT, "
                "FRecpt INTEGER, RecDate DATE)",
            "CREATE TABLE RecDetail (SNO INTEGER, STID INTEGER, Mont VARCHAR(20), dat DATE, RecNo INTEGER, "
            "Gtotal BIGINT, Rec BIGINT, Bal BIGINT, SchSession VARCHAR(10))",
            "CREATE TABLE FeeMonthCrt (SNO INTEGER PRIMARY KEY, Yr INTEGER, Mont VARCHAR(20), MonthNo INTEGER, "
            "Clos SMALLINT)",
            "CREATE TABLE StaffCateg (CID INTEGER PRIMARY KEY, CategName VARCHAR(50))",
            "CREATE TABLE Designations (DgID INTEGER PRIMARY KEY, Designation VARCHAR(50), CID INTEGER)",
            "CREATE TABLE Emp (EID INTEGER PRIMARY KEY, Name VARCHAR(100), FName VARCHAR(100), DoB DATE, DOA DATE, "
            "PhNo VARCHAR(50), Address VARCHAR(100), Gender VARCHAR(10), NIC VARCHAR(50), Academic VARCHAR(100), "
            "Prof VARCHAR(100), ACT SMALLINT, CID INTEGER, Dgid INTEGER, BPS INTEGER, Desg VARCHAR(50))",
            "CREATE TABLE MonthSalary (SNO INTEGER, EID INTEGER, Name VARCHAR(100), Mont VARCHAR(20), MonthNo INTEGER, "
            "SchSession VARCHAR(10), Dat DATE, MCNo INTEGER, GPay BIGINT, Dys INTEGER, Pay BIGINT, PrevC BIGINT, "
            "Pother BIGINT, DAdv BIGINT, DOP BIGINT, Dother BIGINT, DSec BIGINT, Total BIGINT, Paid BIGINT, "
            "Bal BIGINT, Clos SMALLINT)",
            "CREATE TABLE StdAttendance (STID INTEGER, CNO INTEGER, Name VARCHAR(100), ClassID INTEGER, "
            "ClassName VARCHAR(50), SecID INTEGER, SecName VARCHAR(50), SchSession VARCHAR(10), Mont VARCHAR(20)" + days + ")",
            "CREATE TABLE Subjects (SchSession VARCHAR(10), ClassID INTEGER, SBID INTEGER, Subject VARCHAR(50), "
            "ShortName VARCHAR(20), MTotal INTEGER, MPass INTEGER)",
            "CREATE TABLE Exams (SNO INTEGER PRIMARY KEY, EXID INTEGER, Exam VARCHAR(100), SchSession VARCHAR(10), "
            "Act SMALLINT)",
            "CREATE TABLE StdExam (EXID INTEGER, STID INTEGER, RollNo INTEGER, ClassID INTEGER, SecID INTEGER, "
            "SchSession VARCHAR(10), SBID INTEGER, Subject VARCHAR(50), ShortName VARCHAR(20), Mtotal INTEGER, "
            "MObt VARCHAR(10), MPass INTEGER, inWords VARCHAR(100))",
            "CREATE TABLE StdExamSummary (EXID INTEGER, STID INTEGER, RollNo INTEGER, ClassID INTEGER, SecID INTEGER, "
            "SchSession VARCHAR(10), Mtotal INTEGER, MObt INTEGER, Percentage REAL, Remarks VARCHAR(100), "
            "Result VARCHAR(10), Grade VARCHAR(10), PinSec VARCHAR(5), PinClass VARCHAR(5), PinSch VARCHAR(5), "
            "inWords VARCHAR(150))",
            "CREATE TABLE StdSMS (SMID INTEGER PRIMARY KEY, Dat DATE, Typ SMALLINT, ClassID INTEGER, SecID INTEGER, "
            "TxtMain VARCHAR(160), txtSup VARCHAR(160))",
            "CREATE TABLE StdSMSDet (SMID INTEGER, STID INTEGER, CellNo VARCHAR(50), TxtMain VARCHAR(160), "
            "smsDone SMALLINT)",
            "CREATE TABLE EmpSMS (SMID INTEGER PRIMARY KEY, Dat DATE, txtMain VARCHAR(160), CID INTEGER, DgiD INTEGER)",
            "CREATE TABLE EmpSMSDet (SMID INTEGER, EID INTEGER, CellNo VARCHAR(50), TxtMain VARCHAR(160), "
            "smsDone SMALLINT)",
            "CREATE TABLE ExpHead (EHead INTEGER PRIMARY KEY, HName VARCHAR(100))",
            "CREATE TABLE Exp (SNO INTEGER PRIMARY KEY, Dat DATE, EHead INTEGER, HName VARCHAR(100), "
            "Details VARCHAR(250), Amount BIGINT)",
        };
        // Creates the tables in list order. Among them, Student still has Admitted and Sibling
        // still has SBID, which the upgrade must remove.
        for (const QString& s : ddl)
            db().exec(s);

        // Only option rows 1 to 24 exist, so with no row 25 there is no recorded step, and the
        // upgrade runs from step 0.
        for (int sno = 1; sno <= 24; ++sno)
            db().exec("insert into SysOP (SNO, Des, Valu) values (?, NULL, NULL)", {sno});
        // The value in option row 2 must survive the upgrade unchanged, as checked later.
        db().exec("update SysOP set Valu = 'Model School' where SNO = 2");
        // 2018-19 is inactive and 2019-20 is active, so pupils on roll with no session are moved
        // to 2019-20.
        db().exec("insert into Sessions values (1, 18, '2018-19', 0)");
        db().exec("insert into Sessions values (2, 19, '2019-20', 1)");
        db().exec("insert into Classes values (1, 'One', 'S')");
        db().exec("insert into Classes values (2, 'Two', 'S')");
        db().exec("insert into Sect values (1, 'A', 'One', 1)");
        db().exec("insert into Sect values (2, 'B', 'Two', 2)");
        db().exec("insert into TripFee values (1, 'North', 500)");
        db().exec("insert into Transport values (1, 'ABC-1', 'Van', 'Driver', '0300', 1)");
        // Pupils 1 to 7; 4 has left. Pupil 1 has no registration number, pupil 2 no session.
        for (int stid = 1; stid <= 7; ++stid)
            db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, SchSession, ACT, RegNo, BusID, "
                      "Address, Admitted) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Street 1', 1)",
                      {stid, stid, QString("Pupil %1").arg(stid), "O'Brien", stid % 2 ? 1 : 2, stid % 2 ? 1 : 2,
                       stid == 2 ? QVariant() : QVariant("2018-19"), stid == 4 ? 0 : 1,
                       stid == 1 ? QVariant() : QVariant(QString("R%1").arg(stid)), stid == 1 ? 1 : 0});
        // Old sibling pairs: 1-2-3 are one family, 4-5-7 another; 6 named himself.
        for (const auto& [a, b] : {std::pair{1, 2}, {2, 3}, {4, 5}, {5, 7}, {6, 6}})
            db().exec("insert into Sibling values (?, ?)", {a, b});
        // Pupil 4 has left, while STID 99 has no pupil at all, so only the first Withdraw row
        // survives.
        db().exec("insert into Withdraw (SNO, STID, Name, ClassID, SecID, DOW, WD) values (1, 4, 'Pupil 4', 2, 2, ?, 1)",
                  {QDate(2019, 3, 1)});
        db().exec("insert into Withdraw (SNO, STID, Name, ClassID, SecID, DOW, WD) values (2, 99, 'Gone', 1, 1, ?, 1)",
                  {QDate(2018, 3, 1)});
        db().exec("insert into Fee (ID, ClassID, Classes, SchSession, TutionF) values (1, 1, 'One', '2019-20', 1000)");
        // Both month rows belong to pupil 1. The May row has no session, and after the upgrade it
        // lands in session 2015-16 with MayF 1400, its Gtotal.
        db().exec("insert into MonthFee (STID, SNO, Mont, MonthNo, SchSession, TutionF, Total, Gtotal, Rec, Bal) "
                  "values (1, 1, 'Apr-2019', 4, '2019-20', 1000, 1000, 1000, 600, 400)");
        db().exec("insert into MonthFee (STID, SNO, Mont, MonthNo, SchSession, TutionF, Total, Prev, Gtotal, Rec, Bal) "
                  "values (1, 2, 'May-2019', 5, NULL, 1000, 1000, 400, 1400, 0, 1400)");
        // Receipts 11 and 12 are dated 5 and 3 April, so listing them by date gives CRNO "12,11".
        db().exec("insert into RecDetail values (1, 1, 'Apr-2019', ?, 11, 1000, 300, 700, '2019-20')", {QDate(2019, 4, 5)});
        db().exec("insert into RecDetail values (2, 1, 'Apr-2019', ?, 12, 700, 300, 400, '2019-20')", {QDate(2019, 4, 3)});
        // The upgrade gives these months DDate on the 10th and TrDays 30 for April 2019 and 29 for
        // February 2020.
        db().exec("insert into FeeMonthCrt values (1, 2019, 'Apr-2019', 4, 1)");
        db().exec("insert into FeeMonthCrt values (2, 2020, 'Feb-2020', 2, 0)");
        db().exec("insert into StaffCateg values (1, 'Teaching')");
        db().exec("insert into Designations values (1, 'Teacher', 1)");
        // Employee 2 is inactive and receives the leaving remark, while active employee 1 keeps a
        // null RetRem.
        db().exec("insert into Emp (EID, Name, ACT, CID, Dgid, Address) values (1, 'Teacher One', 1, 1, 1, 'Town')");
        db().exec("insert into Emp (EID, Name, ACT, CID, Dgid, Address) values (2, 'Teacher Two', 0, 1, 1, 'Town')");
        // Bal 400 of Total 1000 becomes 600, and Bal 0 in the next row becomes 1000. A second
        // conversion must not undo this, which SecondRunAndUpdateAllChangeNothing checks. DSec 100
        // becomes a StaffSecurity row for Apr-2019.
        db().exec("insert into MonthSalary (SNO, EID, Name, Mont, Dat, Total, Paid, Bal, DSec) "
                  "values (1, 1, 'Teacher One', 'Apr-2019', ?, 1000, 0, 400, 100)", {QDate(2019, 4, 30)});
        db().exec("insert into MonthSalary (SNO, EID, Name, Mont, Dat, Total, Paid, Bal, DSec) "
                  "values (2, 1, 'Teacher One', 'May-2019', ?, 1000, 0, 0, 0)", {QDate(2019, 5, 31)});
        // The long month name here becomes Apr-2019 in step 112, the step that
        // FailingStepIsNotRecordedAndRunsAgainNextTime makes collide.
        db().exec("insert into StdAttendance (STID, CNO, Name, ClassID, SchSession, Mont, D1) "
                  "values (1, 1, 'Pupil 1', 1, '2019-20', 'April-2019', 'P')");
        db().exec("insert into Subjects values ('2019-20', 1, 1, 'English Literature', 'Eng. Lit', 100, 33)");
        // On PostgreSQL the steps turn MObt into double precision and widen PinSec to 10
        // characters.
        db().exec("insert into StdExamSummary (EXID, STID, RollNo, ClassID, SecID, SchSession, Mtotal, MObt, PinSec) "
                  "values (1, 1, 1, 1, 1, '2019-20', 100, 55, '1st')");
        // Class and section -99 sit on the message. The upgrade fills pupil 1's Name and Classid
        // and the message date into the detail row.
        db().exec("insert into StdSMS values (1, ?, 0, -99, -99, 'Hello', ' there')", {QDate(2019, 4, 1)});
        db().exec("insert into StdSMSDet values (1, 1, '03001234567', NULL, 0)");
        db().exec("insert into EmpSMS values (1, ?, 'Meeting', -99, -99)", {QDate(2019, 4, 1)});
        db().exec("insert into EmpSMSDet values (1, 1, '03001234567', NULL, 0)");
    }

    // A missing value reads back as "<null>", so the checks can tell an unset option apart from
    // one that holds text.
    QString option(int sno, Options::Column c) { return Options::text(db(), sno, c, "<null>"); }
};

TEST_P(UpgradeTest, NewDatabaseOnlyChecksTheVersionAndRebuildsTheViews)
{
    ensureSchema(db());
    // Clearing option 1's Valu2 leaves a default for the up-to-date run to fill, which later reads
    // back as 600.
    db().exec("update SysOP set Valu2 = NULL where SNO = 1");   // a default to apply
    const UpgradeResult r = RunSchemaUpgrade(db());
    EXPECT_EQ(r.outcome, UpgradeResult::Outcome::UpToDate) << r.message.toStdString();
    // The legacy steps are skipped entirely because ensureSchema already records the latest step.
    EXPECT_TRUE(r.stepsRun.isEmpty());
    EXPECT_EQ(r.stepAfter, kLatestSchemaStep);
    EXPECT_EQ(option(25, Options::Column::Valu2), "8.0.4");
    EXPECT_EQ(option(1, Options::Column::Valu2), "600");
    for (const QString& v : viewNames())
        EXPECT_TRUE(db().viewExists(v)) << v.toStdString();
}

// A login on an up-to-date database reads and leaves things as they are: the views stay
// (their fingerprint matches), the options are not written. A changed fingerprint, a missing
// view or "Database Update" rebuild them all.
TEST_P(UpgradeTest, ALoginRebuildsTheViewsOnlyWhenTheyChanged)
{
    ensureSchema(db());
    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    EXPECT_EQ(option(25, Options::Column::Des2), viewDefinitionsFingerprint());
    // Counts QStaff2's columns without reading rows. finish() releases the result before the view
    // is dropped.
    auto staffColumns = [this] {
        QSqlQuery q = db().exec("select * from QStaff2 where 1=0");
        const int n = q.record().count();
        q.finish();
        return n;
    };
    const int columns = staffColumns();
    // Replaces QStaff2 with a one-column view but leaves the stored fingerprint alone, so only a
    // rebuild can restore the column count.
    auto changeByHand = [this] {
        db().exec("drop view QStaff2");
        db().exec("create view QStaff2 as select 1 as x");
    };
    changeByHand();

    // Nothing may write the options now.
    if (db().isSqlite()) {
        // Any update of SysOP now aborts, so a login that wrote an option would fail instead of
        // reporting UpToDate.
        db().exec("create trigger sysop_read_only before update on SysOP begin select raise(abort, 'options written'); end");
    } else {
        db().exec("create function sysop_read_only() returns trigger as $$ begin raise exception 'options written'; end "
                  "$$ language plpgsql");
        db().exec("create trigger sysop_read_only before update on SysOP for each row execute function sysop_read_only()");
    }
    const UpgradeResult login = RunSchemaUpgrade(db());
    EXPECT_EQ(login.outcome, UpgradeResult::Outcome::UpToDate) << login.message.toStdString();
    // The fingerprint matches and every view exists, so the login did not rebuild the altered
    // view.
    EXPECT_EQ(staffColumns(), 1);   // left alone
    // PostgreSQL names a trigger per table, SQLite per database, hence the two forms.
    db().exec(db().isSqlite() ? "drop trigger sysop_read_only" : "drop trigger sysop_read_only on SysOP");

    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<UpgradeResult()> run;
    };
    // Each case causes a full rebuild in a different way: a dropped view, a stored fingerprint
    // that no longer matches, or one of the two explicit update commands.
    const Case cases[] = {
        {"a view missing", [this] { db().exec("drop view QRollNumber"); }, [this] { return RunSchemaUpgrade(db()); }},
        {"another fingerprint", [this] { db().exec("update SysOP set Des2 = 'older' where SNO = 25"); },
         [this] { return RunSchemaUpgrade(db()); }},
        {"Database Update", [] {}, [this] { return DatabaseUpdate(db()); }},
        {"Update All", [] {}, [this] { return UpdateAll(db()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QStaff2 is altered again before each case, so a restored column count proves that this
        // case's run rebuilt the views.
        changeByHand();
        c.change();
        const UpgradeResult r = c.run();
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(staffColumns(), columns);
        for (const QString& v : viewNames())
            EXPECT_TRUE(db().viewExists(v)) << v.toStdString();
        // A rebuild also stores the current fingerprint, so the next login can skip it.
        EXPECT_EQ(option(25, Options::Column::Des2), viewDefinitionsFingerprint());
    }
}

// The option defaults are written only where one is missing, and then filled in.
TEST_P(UpgradeTest, OptionDefaultsAreWrittenOnlyWhenMissing)
{
    ensureSchema(db());
    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    db().exec("update SysOP set Valu2 = 'mine' where SNO = 1");
    db().exec("update SysOP set Des2 = NULL where SNO = 2");
    // Valu2 'mine' is not null, so it is kept, while the cleared Des2 of row 2 is filled.
    Options::applyDefaults(db());
    EXPECT_EQ(option(1, Options::Column::Valu2), "mine");
    EXPECT_EQ(option(2, Options::Column::Des2), "Bottom Margin");
    // A second round clears other options to show that filling works on any row and still leaves
    // 'mine' alone.
    db().exec("update SysOP set Valu = NULL where SNO = 24");
    db().exec("update SysOP set Valu2 = NULL where SNO = 2");
    Options::applyDefaults(db());
    EXPECT_EQ(option(24, Options::Column::Valu), "33");
    EXPECT_EQ(option(2, Options::Column::Valu2), "600");
    EXPECT_EQ(option(1, Options::Column::Valu2), "mine");
}

TEST_P(UpgradeTest, OldDatabaseReachesTheLastStepWithItsData)
{
    buildLegacyDatabase();
    const UpgradeResult r = RunSchemaUpgrade(db());
    ASSERT_EQ(r.outcome, UpgradeResult::Outcome::Upgraded) << r.message.toStdString();
    // The legacy database starts from step 0, so every step in schemaSteps() runs, in order.
    EXPECT_EQ(r.stepsRun, schemaSteps());
    EXPECT_EQ(r.stepBefore, 0);
    EXPECT_EQ(r.stepAfter, kLatestSchemaStep);
    // Row 25's Valu holds the step reached as its decimal text.
    EXPECT_EQ(option(25, Options::Column::Valu), QString::number(kLatestSchemaStep));
    EXPECT_EQ(option(25, Options::Column::Valu2), "8.0.4");
    EXPECT_EQ(schemaStepReached(db()), kLatestSchemaStep);

    // The whole present design is there, and every view answers.
    EXPECT_EQ(missingDesign(db()), QStringList());
    for (const QString& v : viewNames())
        EXPECT_NO_THROW(db().rows(QString("select * from %1 where 1=0").arg(v))) << v.toStdString();

    // Pupils: every row kept, new columns filled.
    EXPECT_EQ(db().scalar("select count(*) from Student").toInt(), 7);
    // Pupil 1 had no registration number and gets RegNo "1". The new columns get fixed fill
    // values, and FName, which holds an apostrophe, must come through the conversion unchanged.
    const auto p1 = db().rows("select GID, FQual, SLCRec, Remarks, CNO, ADNo1, RegNo, Nationality, FormB, SchSession, "
                              "FName from Student where sTID = 1");
    ASSERT_EQ(p1.size(), 1u);
    EXPECT_EQ(p1[0].at(0).toInt(), 0);
    EXPECT_EQ(p1[0].at(1).toString(), " ");
    EXPECT_EQ(p1[0].at(2).toInt(), 1);
    EXPECT_EQ(p1[0].at(3).toString(), "Nill");
    EXPECT_EQ(p1[0].at(4).toInt(), 1);
    EXPECT_EQ(p1[0].at(5).toString(), "1");
    EXPECT_EQ(p1[0].at(6).toString(), "1");
    EXPECT_EQ(p1[0].at(7).toString(), "Pakistani");
    EXPECT_EQ(p1[0].at(8).toString(), "000");
    EXPECT_EQ(p1[0].at(9).toString(), "2019-20");   // pupils on roll joined the active session
    EXPECT_EQ(p1[0].at(10).toString(), "O'Brien");
    // Pupil 2 keeps its own RegNo and, having no session, joins 2019-20. Pupil 4 has left and
    // keeps 2018-19.
    EXPECT_EQ(db().scalar("select RegNo from Student where sTID = 2").toString(), "R2");
    EXPECT_EQ(db().scalar("select SchSession from Student where sTID = 2").toString(), "2019-20");
    EXPECT_EQ(db().scalar("select SchSession from Student where sTID = 4").toString(), "2018-19");
    EXPECT_FALSE(db().columnExists("Student", "Admitted"));
    EXPECT_EQ(db().scalar("select count(*) from QStudent").toInt(), 7);
    // The only 'North' in the data is TripFee row 1, which vehicle 1, pupil 1's BusID, names as
    // its Rout.
    EXPECT_EQ(db().scalar("select RoutName from QStudent where StID = 1").toString(), "North");

    // Sibling pairs became groups; the lone one went, and so did the pupil who left.
    const auto siblings = db().rows("select STID, SBGID from Sibling order by STID");
    // Five rows remain, ordered by STID: 1, 2 and 3, then 5 and 7. Indexes 0 and 2 share one
    // group, indexes 3 and 4 share another, and the two groups differ.
    ASSERT_EQ(siblings.size(), 5u);
    EXPECT_EQ(siblings[0].at(0).toInt(), 1);
    EXPECT_EQ(siblings[0].at(1).toInt(), siblings[2].at(1).toInt());
    EXPECT_EQ(siblings[3].at(0).toInt(), 5);
    EXPECT_EQ(siblings[4].at(0).toInt(), 7);
    EXPECT_EQ(siblings[3].at(1).toInt(), siblings[4].at(1).toInt());
    EXPECT_NE(siblings[0].at(1).toInt(), siblings[3].at(1).toInt());
    EXPECT_FALSE(db().columnExists("Sibling", "SBID"));

    // Fees: the session pivot, receipt numbers in date order, the new columns.
    const auto pivot = db().rows("select SchSession, AprF, AprR, AprB, MayF from SessionFee where STID = 1 order by SchSession");
    ASSERT_EQ(pivot.size(), 2u);
    EXPECT_EQ(pivot[0].at(0).toString(), "2015-16");    // a month row without a session
    EXPECT_EQ(Money::unitsOf(pivot[0].at(4)), 1400);
    EXPECT_EQ(Money::unitsOf(pivot[1].at(1)), 1000);
    EXPECT_EQ(Money::unitsOf(pivot[1].at(2)), 600);
    EXPECT_EQ(Money::unitsOf(pivot[1].at(3)), 400);
    EXPECT_EQ(db().scalar("select CRNO from MonthFee where STID = 1 and Mont = 'Apr-2019'").toString(), "12,11");
    EXPECT_EQ(db().scalar("select DiscRem from MonthFee where STID = 1 and SNO = 1").toString(), "..");
    // The final balance matches the May row's Bal of 1400.
    EXPECT_EQ(Money::unitsOf(db().scalar("select Bal from QStudFinalBal where STID = 1")), 1400);
    const auto months = db().rows("select DDate, TrDays, Adm from FeeMonthCrt order by SNO");
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(toDate(months[0].at(0)), QDate(2019, 4, 10));
    EXPECT_EQ(months[0].at(1).toInt(), 30);
    EXPECT_EQ(toDate(months[1].at(0)), QDate(2020, 2, 10));
    EXPECT_EQ(months[1].at(1).toInt(), 29);
    EXPECT_EQ(months[1].at(2).toInt(), 0);

    // Salaries: the old balance converted once, security deposits collected.
    const auto salary = db().rows("select Paid, Bal, PrevT from MonthSalary where EID = 1 order by SNO");
    ASSERT_EQ(salary.size(), 2u);
    EXPECT_EQ(Money::unitsOf(salary[0].at(0)), 1000);
    EXPECT_EQ(Money::unitsOf(salary[0].at(1)), 600);
    EXPECT_EQ(Money::unitsOf(salary[0].at(2)), 0);
    EXPECT_EQ(Money::unitsOf(salary[1].at(1)), 1000);
    const auto security = db().rows("select EID, Mont, Security, Paid from StaffSecurity");
    ASSERT_EQ(security.size(), 1u);
    EXPECT_EQ(security[0].at(1).toString(), "Apr-2019");
    EXPECT_EQ(Money::unitsOf(security[0].at(2)), 100);
    EXPECT_EQ(db().scalar("select RetRem from Emp where EID = 2").toString(), "Left for personal reason");
    EXPECT_TRUE(db().scalar("select RetRem from Emp where EID = 1").isNull());
    EXPECT_EQ(db().scalar("select SMSContact from Emp where EID = 1").toString(), "000");

    // The rest of the conversions.
    EXPECT_EQ(db().scalar("select Mont from StdAttendance").toString(), "Apr-2019");
    // The Withdraw row for STID 99, who has no pupil, is removed.
    EXPECT_EQ(db().scalar("select count(*) from Withdraw").toInt(), 1);
    EXPECT_EQ(db().scalar("select ShortName from Subjects").toString(), "Eng_Lit");
    EXPECT_EQ(db().scalar("select PMTotal from Subjects").toInt(), 0);
    // Vehicle 1 gets a stop row with this name.
    EXPECT_EQ(db().scalar("select count(*) from TranspTime where VID = 1 and StopName = 'ABC'").toInt(), 1);
    // Class 2 had no level and now points at seeded level 1.
    EXPECT_EQ(db().scalar("select ELID from Classes where ClassID = 2").toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from SiblingDisc").toInt(), 10);
    EXPECT_EQ(db().scalar("select SecGender from Sect where SecID = 1").toString(), "Boys");
    const auto sms = db().rows("select Name, Classid, Dat from StdSMSDet");
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].at(0).toString(), "Pupil 1");
    EXPECT_EQ(sms[0].at(1).toInt(), 1);
    EXPECT_EQ(toDate(sms[0].at(2)), QDate(2019, 4, 1));
    EXPECT_EQ(db().scalar("select Name from EmpSMSDet").toString(), "Teacher One");
    EXPECT_EQ(db().scalar("select Remaining from QstdSMS where SMID = 1").toInt(), 1);
    EXPECT_EQ(option(1, Options::Column::Valu2), "600");
    EXPECT_EQ(option(2, Options::Column::Valu), "Model School");
    EXPECT_EQ(option(5, Options::Column::Valu2), "<null>");   // no built-in password
    EXPECT_EQ(option(27, Options::Column::Valu2), "<null>");   // rows 26 and 27 belong to the options screen

    if (db().isPostgres()) {
        // Columns the steps widened or converted.
        auto typeOf = [this](const char* table, const char* column) {
            const auto r = db().rows("select data_type, coalesce(character_maximum_length, 0) from information_schema.columns "
                                     "where table_schema = current_schema() and table_name = lower(?) and column_name = lower(?)",
                                     {table, column});
            return r.empty() ? QString() : r[0].at(0).toString() + "/" + r[0].at(1).toString();
        };
        EXPECT_EQ(typeOf("Student", "Address"), "character varying/255");
        EXPECT_EQ(typeOf("Student", "GRDContact"), "character varying/200");
        EXPECT_EQ(typeOf("SysOP", "Valu"), "character varying/250");
        EXPECT_EQ(typeOf("Emp", "Address"), "character varying/200");
        EXPECT_EQ(typeOf("StdExamSummary", "MObt"), "double precision/0");
        EXPECT_EQ(typeOf("StdExamSummary", "PinSec"), "character varying/10");
        EXPECT_EQ(typeOf("StdSMS", "TxtMain"), "text/0");
        // Links added to tables that already held rows are enforced from now on.
        EXPECT_ANY_THROW(db().exec("insert into StdPic (STID) values (999)"));
    }
}

TEST_P(UpgradeTest, SecondRunAndUpdateAllChangeNothing)
{
    buildLegacyDatabase();
    { const UpgradeResult r = RunSchemaUpgrade(db()); ASSERT_TRUE(r.ok()) << r.message.toStdString(); }
    // The snapshot is taken after the full upgrade, so both later runs are compared against
    // converted data.
    const QStringList before = snapshot(db());

    // A database that is already up to date gives UpToDate and an identical snapshot.
    const UpgradeResult again = DatabaseUpdate(db());
    EXPECT_EQ(again.outcome, UpgradeResult::Outcome::UpToDate) << again.message.toStdString();
    EXPECT_EQ(snapshot(db()), before);

    // "Update All" runs every step again: balances must not flip, sessions must stay.
    const UpgradeResult all = UpdateAll(db());
    EXPECT_EQ(all.outcome, UpgradeResult::Outcome::Upgraded) << all.message.toStdString();
    EXPECT_EQ(all.stepsRun, schemaSteps());
    QStringList after = snapshot(db());
    // set_symmetric_difference needs both ranges fully sorted, and snapshot() sorts only within
    // each table. The difference then names exactly the lines that changed, in the failure output.
    QStringList sortedBefore = before;
    sortedBefore.sort();
    after.sort();
    QStringList changed;
    std::set_symmetric_difference(sortedBefore.begin(), sortedBefore.end(), after.begin(), after.end(), std::back_inserter(changed));
    EXPECT_EQ(changed, QStringList());
    // 600 shows that the balance conversion did not run a second time on its own result.
    EXPECT_EQ(Money::unitsOf(db().scalar("select Bal from MonthSalary where EID = 1 and SNO = 1")), 600);
}

TEST_P(UpgradeTest, UpdateAllGivesNoPupilAnEmptySession)
{
    ensureSchema(db());
    db().exec("insert into Classes (ClassID, Name, ELID) values (1, 'One', 1)");
    db().exec("insert into Sect (SecID, NAME, ClassID) values (1, 'A', 1)");
    db().exec("insert into Student (SNO, sTID, Name, ClassID, SecID, ACT, SchSession) values (1, 1, 'Pupil', 1, 1, 1, '2019-20')");
    // No active session at all, then one whose name is blank.
    for (const char* session : {"", "  "}) {
        // The empty text adds no Sessions row. The blank name is inserted as an active session,
        // and in both rounds the pupil keeps 2019-20.
        if (*session)
            db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 0, ?, 1)", {session});
        const UpgradeResult r = UpdateAll(db());
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(db().scalar("select SchSession from Student").toString(), "2019-20");
    }
    // Given a session by the caller, pupils on roll join it.
    UpgradeOptions options;
    options.currentSession = "2020-21";
    // With the Sessions table empty, the only session on offer is the one in the options.
    db().exec("delete from Sessions");
    EXPECT_TRUE(UpdateAll(db(), options).ok());
    EXPECT_EQ(db().scalar("select SchSession from Student").toString(), "2020-21");
}

TEST_P(UpgradeTest, DatabaseOfANewerProgramIsRefusedBeforeAnyChange)
{
    struct Case {
        const char* recorded;
        bool refused;
    };
    // Recorded versions above the current 8.0.4 are refused. "8.04" parses to 8.0.4 and counts as
    // equal, so it is accepted.
    const Case cases[] = {
        {"8.0.10", true}, {"8.05", true}, {"8.1", true}, {"9.0.0", true},
        {"8.0.4", false}, {"8.04", false}, {"8.0.3", false}, {"7.9", false},
    };
    ensureSchema(db());
    CreateViews(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        // A database with work waiting: a step, a default and a view changed by hand.
        db().exec("update SysOP set Valu = '111', Valu2 = ? where SNO = 25", {c.recorded});
        db().exec("update SysOP set Valu2 = NULL where SNO = 1");
        db().exec("drop view if exists QStaff2");
        db().exec("create view QStaff2 as select 1 as x");
        db().exec("insert into Sibling (STID, SBGID) values (1, 77)");   // a group of one, which step 112 removes

        const UpgradeResult r = RunSchemaUpgrade(db());
        if (c.refused) {
            EXPECT_TRUE(r.refused());
            EXPECT_EQ(r.title, "Old Version");
            EXPECT_TRUE(r.message.startsWith("Software Old Version is not compatible with this datavase."));
            // The message names the recorded version in normalised form, so "8.05" appears as
            // "8.0.5".
            EXPECT_TRUE(r.message.contains(ProgramVersion::parse(c.recorded)->toString()));
            // Every check in this branch shows that nothing happened: step, version, default,
            // sibling row and the altered view are all as left before the run.
            EXPECT_EQ(option(25, Options::Column::Valu), "111");
            EXPECT_EQ(option(25, Options::Column::Valu2), c.recorded);
            EXPECT_EQ(option(1, Options::Column::Valu2), "<null>");
            EXPECT_EQ(db().scalar("select count(*) from Sibling").toInt(), 1);
            QSqlQuery q = db().exec("select * from QStaff2 where 1=0");
            EXPECT_EQ(q.record().count(), 1);
            q.finish();
            for (const QString& v : viewNames())
                EXPECT_TRUE(v == "QStaff2" || db().viewExists(v)) << v.toStdString();
            // "Update All" checks first too: the step counter is not reset.
            EXPECT_TRUE(UpdateAll(db()).refused());
            EXPECT_EQ(option(25, Options::Column::Valu), "111");
        } else {
            EXPECT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_EQ(r.stepsRun, stepsFrom(112));
            // An older recorded version is replaced by 8.0.4, while an equal one keeps its
            // recorded text, so "8.04" stays "8.04".
            const QString expected = *ProgramVersion::parse(c.recorded) < ProgramVersion::current()
                                         ? QString("8.0.4") : QString(c.recorded);
            EXPECT_EQ(option(25, Options::Column::Valu2), expected);
            EXPECT_EQ(option(1, Options::Column::Valu2), "600");
            EXPECT_EQ(db().scalar("select count(*) from Sibling").toInt(), 0);
            QSqlQuery q = db().exec("select * from QStaff2 where 1=0");
            // The rebuilt QStaff2 has 18 columns again instead of the single column of the
            // hand-made view.
            EXPECT_EQ(q.record().count(), 18);
            q.finish();
        }
        // Resets for the next case: in a refused case the group of one is still there, and
        // CreateViews restores QStaff2.
        db().exec("delete from Sibling");
        CreateViews(db());
    }
}

TEST_P(UpgradeTest, FailingStepIsNotRecordedAndRunsAgainNextTime)
{
    buildLegacyDatabase();
    // Two sheets of the same pupil and month, one under the old month name: shortening the
    // old name in step 112 collides with the other, and the user must decide which to keep.
    db().exec("insert into StdAttendance (STID, CNO, Name, ClassID, SchSession, Mont, D1) "
              "values (1, 1, 'Pupil 1', 1, '2019-20', 'Apr-2019', 'A')");

    const UpgradeResult first = RunSchemaUpgrade(db());
    EXPECT_EQ(first.outcome, UpgradeResult::Outcome::Failed);
    EXPECT_EQ(first.failedStep, 112);
    EXPECT_EQ(first.stepAfter, 111);
    // stepAfter 111 is the step reached and stored in Valu; the run stopped at 112.
    EXPECT_EQ(first.stepsRun.size(), 12);
    EXPECT_TRUE(first.message.contains("step 112")) << first.message.toStdString();
    EXPECT_EQ(option(25, Options::Column::Valu), "111");
    EXPECT_EQ(option(25, Options::Column::Valu2), "<null>");   // the version is written only by a complete run
    // Step 112 left nothing half done: the lone sibling is still there.
    EXPECT_EQ(db().scalar("select count(*) from Sibling where STID = 6").toInt(), 1);
    // The old month name is still present, so the attendance rename in step 112 was undone as a
    // whole.
    EXPECT_EQ(db().scalar("select count(*) from StdAttendance where Mont = 'April-2019'").toInt(), 1);

    // Once the double sheet is resolved, the step runs at the next update.
    db().exec("delete from StdAttendance where Mont = 'Apr-2019'");
    const UpgradeResult second = RunSchemaUpgrade(db());
    EXPECT_EQ(second.outcome, UpgradeResult::Outcome::Upgraded) << second.message.toStdString();
    EXPECT_EQ(second.stepsRun, stepsFrom(112));
    EXPECT_EQ(option(25, Options::Column::Valu), QString::number(kLatestSchemaStep));
    EXPECT_EQ(option(25, Options::Column::Valu2), "8.0.4");
    EXPECT_EQ(db().scalar("select Mont from StdAttendance").toString(), "Apr-2019");
    for (const QString& v : viewNames())
        EXPECT_TRUE(db().viewExists(v)) << v.toStdString();
}

TEST_P(UpgradeTest, WithdrawnPupilsLeaveTheirSiblingGroupsAtEveryLogin)
{
    ensureSchema(db());
    db().exec("insert into Classes (ClassID, Name, ELID) values (1, 'One', 1)");
    db().exec("insert into Sect (SecID, NAME, ClassID) values (1, 'A', 1)");
    for (int stid = 1; stid <= 3; ++stid) {
        // Pupil 2 is withdrawn (ACT 0) and shares group 5 with pupils 1 and 3.
        db().exec("insert into Student (SNO, sTID, Name, ClassID, SecID, ACT) values (?, ?, 'Pupil', 1, 1, ?)",
                  {stid, stid, stid == 2 ? 0 : 1});
        db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {stid});
    }
    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    // After the login only pupils 1 and 3 remain in group 5.
    const QVariantList left = db().column("select STID from Sibling order by STID");
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].toInt(), 1);
    EXPECT_EQ(left[1].toInt(), 3);
}

// What the receipt window used to fill each time it opened is filled once, by the upgrade: the
// window only reads.
TEST_P(UpgradeTest, BlanksOfOldMonthRowsAreFilledByTheUpgrade)
{
    ensureSchema(db());
    // The first row has only Gtotal 900. It ends with the session from the options, zero amounts,
    // DiscRem "..", and Bal 900, with nothing received.
    db().exec("insert into MonthFee (STID, SNO, Mont, Gtotal, SchSession, HostelFee, DiscRem, StatF, Rec, Bal) "
              "values (7, 1, 'Apr-2015', 900, null, null, null, null, null, null)");
    db().exec("insert into MonthFee (STID, SNO, Mont, Gtotal, SchSession, HostelFee, DiscRem, StatF, Rec, Bal) "
              "values (7, 2, 'May-2015', 500, '2014-15', 3, 'Orphan', 4, 200, 300)");
    UpgradeOptions o;
    o.currentSession = QStringLiteral("2015-16");
    ASSERT_TRUE(RunSchemaUpgrade(db(), o).ok());
    const auto rows = db().rows("select SchSession, HostelFee, DiscRem, StatF, Rec, Bal from MonthFee where STID = 7 order by SNO");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), "2015-16");
    EXPECT_EQ(Money::unitsOf(rows[0][1]), 0);
    EXPECT_EQ(rows[0][2].toString(), "..");
    EXPECT_EQ(Money::unitsOf(rows[0][3]), 0);
    EXPECT_EQ(Money::unitsOf(rows[0][4]), 0);
    EXPECT_EQ(Money::unitsOf(rows[0][5]), 900);
    // Filled only where empty.
    EXPECT_EQ(rows[1][0].toString(), "2014-15");
    EXPECT_EQ(Money::unitsOf(rows[1][1]), 3);
    EXPECT_EQ(rows[1][2].toString(), "Orphan");
    EXPECT_EQ(Money::unitsOf(rows[1][3]), 4);
    EXPECT_EQ(Money::unitsOf(rows[1][4]), 200);
    EXPECT_EQ(Money::unitsOf(rows[1][5]), 300);
}

TEST_P(UpgradeTest, ConsistencyPassRunsAfterTheViewsExist)
{
    ensureSchema(db());
    UpgradeOptions options;
    bool sawViews = false;
    // The callback records whether two of the views exist when it runs, which shows that it runs
    // after CreateViews.
    options.afterViews = [&sawViews](Db& d) { sawViews = d.viewExists("QStudent") && d.viewExists("QStudFinalBal"); };
    EXPECT_TRUE(RunSchemaUpgrade(db(), options).ok());
    EXPECT_TRUE(sawViews);

    // A DbError from the callback turns the run into Failed and carries its text into the message.
    options.afterViews = [](Db&) { throw DbError("disk full"); };
    const UpgradeResult r = RunSchemaUpgrade(db(), options);
    EXPECT_EQ(r.outcome, UpgradeResult::Outcome::Failed);
    EXPECT_TRUE(r.message.contains("disk full"));
}

// A login on an up-to-date database only reads. Every statement that writes a table is seen:
// on PostgreSQL through a statement trigger on each table (it fires even when no row changes),
// on SQLite through the connection's count of changed rows.
TEST_P(UpgradeTest, SecondLoginOnAnUpToDateDatabaseWritesNothing)
{
    ensureSchema(db());
    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    // What an older program left behind: blanks on the register and the month rows, and a
    // withdrawn pupil still in a sibling group.
    db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 15, '2015-16', 1)");
    db().exec("insert into Classes (ClassID, Name, ELID) values (1, 'One', 1)");
    db().exec("insert into Sect (SecID, NAME, ClassID) values (1, 'A', 1)");
    for (int stid = 1; stid <= 2; ++stid) {
        db().exec("insert into Student (SNO, sTID, Name, ClassID, SecID, ACT, Hostel, BusID) "
                  "values (?, ?, 'Pupil', 1, 1, ?, null, null)",
                  {stid, stid, stid == 2 ? 0 : 1});
        db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {stid});
    }
    db().exec("insert into MonthFee (STID, SNO, Mont, Gtotal, SchSession, HostelFee, DiscRem, StatF, Rec, Bal) "
              "values (1, 1, 'Apr-2015', 900, null, null, null, null, null, null)");

    if (db().isPostgres()) {
        // Records each write as one row of table name and operation. The trigger returns null,
        // which an after-statement trigger may do.
        db().exec("create table login_writes (tbl varchar(64), op varchar(10))");
        db().exec("create function login_write_seen() returns trigger as $$ begin "
                  "insert into login_writes values (TG_TABLE_NAME, TG_OP); return null; end $$ language plpgsql");
        // login_writes is left out so that logging a write does not itself fire the trigger.
        for (const QVariant& t : db().column("select tablename from pg_tables where schemaname = current_schema() "
                                             "and tablename <> 'login_writes'"))
            db().exec(QString("create trigger login_write_seen after insert or update or delete on %1 "
                              "for each statement execute function login_write_seen()")
                          .arg(t.toString()));
    }
    auto writes = [this]() -> qint64 {
        // On SQLite total_changes() is the number of rows changed on this connection so far, and
        // on PostgreSQL the count of logged statements. Both only grow until cleared.
        return Money::unitsOf(db().scalar(db().isSqlite() ? "select total_changes()" : "select count(*) from login_writes"));
    };

    const qint64 before = writes();
    const UpgradeResult first = RunSchemaUpgrade(db());
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_GT(writes(), before);   // the blanks were filled, and the count saw it
    if (db().isPostgres())
        db().exec("delete from login_writes");
    const qint64 afterFirst = writes();
    // The first login filled pupil 1's blank Hostel and BusID and gave the month row the active
    // session.
    EXPECT_EQ(Money::unitsOf(db().scalar("select count(*) from Student where Hostel is null or BusID is null")), 0);
    EXPECT_EQ(db().scalar("select SchSession from MonthFee where STID = 1").toString(), "2015-16");

    const UpgradeResult second = RunSchemaUpgrade(db());
    EXPECT_EQ(second.outcome, UpgradeResult::Outcome::UpToDate) << second.message.toStdString();
    // The count did not move, which shows that the second login wrote nothing on either database.
    EXPECT_EQ(writes(), afterFirst);
    if (db().isPostgres()) {
        for (const Row& r : db().rows("select tbl, op from login_writes"))
            ADD_FAILURE() << "written: " << r[1].toString().toStdString() << " " << r[0].toString().toStdString();
        db().exec("delete from login_writes");
        // A statement that changes no row is seen too.
        db().exec("update Student set Hostel = 0 where Hostel is null");
        // One logged statement, although no Student row had Hostel null any more.
        EXPECT_EQ(writes(), 1);
    }
}

// Registers the upgrade suite through the fixture's macro, like SchemaTest.
INSTANTIATE_DB_TEST_SUITE_P(UpgradeTest);

} // namespace
