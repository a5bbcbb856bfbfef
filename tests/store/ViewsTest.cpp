/*
 * Checks that the school database's reporting views are built and return the right rows, once for
 * each database the suite is instantiated for. SetUp creates the tables and then the views. Each
 * test seeds a few rows through the helpers (addClass, addPupil and addMonth) or through direct
 * inserts, queries a single view and compares values by column position. Pupils share one
 * numbering: addPupil uses the same id as SNO, sTID and RollNo, so a test can refer to a pupil by
 * that one number everywhere.
 */
#include "common/DbFixture.h"
#include "store/Schema.h"
#include "store/Views.h"

#include <QDate>
#include <QSqlRecord>

using namespace school;
using school::test::DbTest;

namespace {

// Fixture shared by every view test; the database connection and its helpers (db(),
// secondConnection(), IsSkipped()) come from DbTest.
class ViewsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When the base fixture has skipped the test there is no database to build on, so return
        // before touching it.
        if (IsSkipped())
            return;
        // The tables must exist before CreateViews, because every view selects from them.
        ensureSchema(db());
        CreateViews(db());
    }

    // Inserts the class only if it is not there yet, so several sections can share one class:
    // addClass(1, "One", 2, "B") after addClass(1, "One", 1, "A") adds only section B. The section
    // row is always inserted.
    void addClass(int classId, const QString& name, int secId, const QString& secName)
    {
        if (!db().lookup("select ClassID from Classes where ClassID = ?", {classId}).found())
            db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (?, ?, 'S', 1)", {classId, name});
        db().exec("insert into Sect (SecID, NAME, ClassID) values (?, ?, ?)", {secId, secName, classId});
    }

    // act 1 means an active pupil and 0 a withdrawn one; busId 0 means no vehicle. Session
    // defaults to "2019-20", which the Fee, Subjects and Exams rows in these tests use.
    void addPupil(int stid, int classId, int secId, int act = 1, int busId = 0, const QString& session = "2019-20")
    {
        // The day of birth is stid % 28 + 1, which stays between 1 and 28 and so is valid in
        // January: stid 28 gives day 1.
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, BusID, SchSession, DoB, RollNo) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {stid, stid, QString("Pupil %1").arg(stid), QString("Father %1").arg(stid), classId, secId, act, busId,
                   session, QDate(2010, 1, stid % 28 + 1), stid});
    }

    // A month row with every amount 0 unless given.
    void addMonth(int stid, int sno, const QString& mont, const QVariantMap& amounts = {})
    {
        QStringList cols{"STID", "SNO", "Mont", "MonthNo", "Dat"};
        // MonthNo repeats sno, so the serial and the month number of a row are always equal here.
        QVariantList vals{stid, sno, mont, sno, QDate(2019, 4, 1)};
        // Each key of amounts is used as a column name as it stands, so it must match a MonthFee
        // column exactly.
        for (auto it = amounts.begin(); it != amounts.end(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << "?";
        // One "?" per column keeps the placeholders in step with vals, however many amounts were
        // given.
        db().exec(QString("insert into MonthFee (%1) values (%2)").arg(cols.join(", "), marks.join(", ")), vals);
    }
};

// "where 1=0" returns no rows but still makes the database run the view's query, so a view whose
// query is broken throws here.
TEST_P(ViewsTest, OneRunOnANewDatabaseCreatesEveryViewAndEachAnswers)
{
    const QStringList expected{
        "QstdSMS", "QStaffSMS", "QStaff", "QStdSMSDet", "DatewiseFee", "Exam1", "Exam2", "Exam3", "ExamJoint",
        "ExClassSubj", "FeeReminder", "QClassStdNo", "QConcessionDet", "QDMCMain", "QFeeReceipt", "QFeeReg",
        "QSecStdNo", "QStaff2", "QFeeReceipt2", "QFeeReceipt3", "QStudent", "QRollNumber", "StdSibling",
        "VehStudents", "QTrialBalance", "QStudentAttendance", "QDistinctExams", "QWithdrawList", "QDiscDetails",
        "QSibFeeTotal", "QCustRep", "QCustRepSib", "QStudFinalBal", "QSibConcession"};
    for (const QString& name : expected)
        EXPECT_TRUE(viewNames().contains(name)) << name.toStdString();
    for (const ViewDef& v : viewDefinitions()) {
        SCOPED_TRACE(v.name.toStdString());
        EXPECT_TRUE(db().viewExists(v.name));
        EXPECT_NO_THROW(db().rows(QString("select * from %1 where 1=0").arg(v.name)));
    }
}

TEST_P(ViewsTest, RebuildReplacesAViewChangedByHandAndKeepsTheOthers)
{
    // Swaps QStaff2 for a one-column view to show that a rebuild overwrites a view that already
    // exists.
    db().exec("drop view QStaff2");
    db().exec("create view QStaff2 as select 1 as x");
    CreateViews(db());
    QSqlQuery q = db().exec("select * from QStaff2 where 1=0");
    // The rebuilt QStaff2 has 18 columns again, not the single column x of the hand-made view.
    EXPECT_EQ(q.record().count(), 18);
    // Releases the query before the loop below runs more statements on the same connection.
    q.finish();
    for (const QString& name : viewNames())
        EXPECT_TRUE(db().viewExists(name)) << name.toStdString();
}

TEST_P(ViewsTest, RebuildSeenFromAnotherWorkstationNeverMissesAView)
{
    // The other workstation reads between the rebuild's statements: it sees the old views
    // until the rebuild commits, then the new ones; never an error.
    auto other = secondConnection();
    addClass(1, "One", 1, "A");
    addPupil(1, 1, 1);
    // The drop and the re-create happen inside one transaction, so no other connection should ever
    // see the views missing.
    Transaction tx(db());
    dropViews(db());
    if (db().isPostgres()) {
        // PostgreSQL would make the reader wait for the commit; it is enough that the view
        // is still there for a transaction that started before the rebuild.
        EXPECT_TRUE(other->viewExists("QStudent"));
    } else {
        // Pupil 1 was inserted before the transaction began, so the other connection still counts
        // that one row while the views are dropped.
        EXPECT_EQ(other->scalar("select count(*) from QStudent").toInt(), 1);
    }
    createViews(db());
    tx.commit();
    // After the commit the other connection reads through the new views and gets the same count.
    EXPECT_EQ(other->scalar("select count(*) from QStudent").toInt(), 1);
}

// Checks that QStudent keeps pupils without a vehicle or group and also lists withdrawn pupils:
// all three pupils come back.
TEST_P(ViewsTest, QStudentKeepsPupilsWithoutVehicle)
{
    addClass(1, "One", 1, "A");
    db().exec("insert into TripFee (ID, Name, Fee) values (1, 'North', 500)");
    db().exec("insert into Transport (VID, VRegNo, VType, DriverName, Contact, Rout) values (3, 'LEA-1', 'Van', 'Driver', '0300', 1)");
    db().exec("insert into STGroup (GID, GroupName) values (2, 'Science')");
    addPupil(1, 1, 1, 1, 0);    // no vehicle
    addPupil(2, 1, 1, 1, 3);    // vehicle 3 on route 1
    db().exec("update Student set GID = 2 where sTID = 2");
    addPupil(3, 1, 1, 0, 7);    // withdrawn; vehicle 7 does not exist
    const auto rows = db().rows("select StID, ClassName, SecName, DriverName, RoutName, RoutFee, GroupName from QStudent "
                                "order by StID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at(1).toString(), "One");
    EXPECT_EQ(rows[0].at(2).toString(), "A");
    EXPECT_TRUE(rows[0].at(3).isNull());
    EXPECT_TRUE(rows[0].at(4).isNull());
    // A pupil without a GID shows the group name "General".
    EXPECT_EQ(rows[0].at(6).toString(), "General");
    EXPECT_EQ(rows[1].at(3).toString(), "Driver");
    EXPECT_EQ(rows[1].at(4).toString(), "North");
    EXPECT_EQ(Money::unitsOf(rows[1].at(5)), 500);
    EXPECT_EQ(rows[1].at(6).toString(), "Science");
    // Pupil 3's vehicle 7 has no Transport row, so its route columns are null, but the pupil still
    // appears.
    EXPECT_TRUE(rows[2].at(4).isNull());
    // Read by position: the screens rely on the order of the columns.
    QSqlQuery q = db().exec("select * from QStudent where 1=0");
    const QSqlRecord r = q.record();
    // 53 columns; the positions checked below are the ones the screens read.
    ASSERT_EQ(r.count(), 53);
    EXPECT_EQ(r.fieldName(1).toLower(), "stid");
    EXPECT_EQ(r.fieldName(6).toLower(), "classname");
    EXPECT_EQ(r.fieldName(35).toLower(), "routfee");
    EXPECT_EQ(r.fieldName(52).toLower(), "stage");
}

// Pupil 1's rows have serials 1, 2 and 3; serial 3 wins even though its month, Mar-2019, is the
// earliest, so the balance is 100.
TEST_P(ViewsTest, QStudFinalBalTakesTheRowWithTheLargestSerial)
{
    addClass(1, "One", 1, "A");
    addPupil(1, 1, 1);
    addPupil(2, 1, 1);
    // Serial order, not calendar order: the third row is for an earlier month.
    addMonth(1, 1, "Apr-2019", {{"Bal", 500}});
    addMonth(1, 2, "May-2019", {{"Bal", 300}});
    addMonth(1, 3, "Mar-2019", {{"Bal", 100}});
    addMonth(2, 1, "Apr-2019", {{"Bal", 75}});
    const auto rows = db().rows("select STID, Mont, Bal from QStudFinalBal order by STID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at(1).toString(), "Mar-2019");
    EXPECT_EQ(Money::unitsOf(rows[0].at(2)), 100);
    EXPECT_EQ(rows[1].at(1).toString(), "Apr-2019");
    EXPECT_EQ(Money::unitsOf(rows[1].at(2)), 75);
}

// Tot1 holds the one-time heads, Misc the extras net of the discount, and Tot2 the monthly heads
// plus Misc.
TEST_P(ViewsTest, FeeReminderAddsTheHeadsAndSubtractsTheDiscount)
{
    addClass(1, "One", 1, "A");
    addPupil(1, 1, 1);
    addPupil(2, 1, 1);
    addMonth(1, 1, "Apr-2019",
             {{"Prev", 100}, {"RegF", 10}, {"PromotF", 20}, {"HostelFee", 30}, {"ExamF", 40}, {"SecurityF", 50},
              {"TutionF", 1000}, {"StatF", 5}, {"SportF", 6}, {"CompF", 7}, {"TransF", 8}, {"EventF", 9},
              {"OtherF", 11}, {"Disc", 15}, {"Fine", 3}, {"LtFine", 2.0}, {"Bal", 1286}});
    // An old row whose fine and discount were never set counts them as 0.
    addMonth(2, 1, "Apr-2019", {{"TutionF", 800}, {"Fine", QVariant()}, {"Disc", QVariant()}});
    const auto rows = db().rows("select Clas, Tot1, Misc, Tot2, Bal from FeeReminder order by StID");
    ASSERT_EQ(rows.size(), 2u);
    // Clas joins the class name and the section name with a dash.
    EXPECT_EQ(rows[0].at(0).toString(), "One-A");
    EXPECT_EQ(Money::unitsOf(rows[0].at(1)), 250);                 // 100 + 10 + 20 + 30 + 40 + 50
    EXPECT_EQ(Money::unitsOf(rows[0].at(2)), 10);                  // 9 + 11 - 15 + 3 + 2
    // The trailing 10 equals Misc from the line above.
    EXPECT_EQ(Money::unitsOf(rows[0].at(3)), 1000 + 5 + 6 + 7 + 8 + 10);
    // Pupil 2 has null Fine and Disc, and Misc still comes out as 0 rather than null.
    EXPECT_EQ(Money::unitsOf(rows[1].at(2)), 0);
    EXPECT_EQ(Money::unitsOf(rows[1].at(3)), 800);
}

// Checks that QTrialBalance has one row per fee collection, expense, salary and security payment.
TEST_P(ViewsTest, TrialBalanceListsEveryMovementOnce)
{
    addClass(1, "One", 1, "A");
    addPupil(7, 1, 1);
    // Two equal collections on the same day are two collections.
    addMonth(7, 1, "Apr-2019", {{"Rec", 500}, {"RecDate", QDate(2019, 4, 5)}});
    addMonth(7, 2, "May-2019", {{"Rec", 500}, {"RecDate", QDate(2019, 4, 5)}});
    // A month row with Rec 0 is not a collection and adds no row.
    addMonth(7, 3, "Jun-2019", {{"Rec", 0}});
    db().exec("insert into Exp (SNO, Dat, EHead, HName, Amount) values (1, ?, 4, 'Bills', 120)", {QDate(2019, 4, 6)});
    db().exec("insert into Emp (EID, Name, ACT) values (3, 'Teacher', 1)");
    db().exec("insert into MonthSalary (SNO, EID, Name, Mont, Dat, Paid) values (1, 3, 'Teacher', 'Apr-2019', ?, 900)",
              {QDate(2019, 4, 30)});
    db().exec("insert into StaffSecurity (EID, Mont, dat, Security, Paid) values (3, 'May-2019', ?, 0, 60)",
              {QDate(2019, 5, 2)});
    const auto rows = db().rows("select Dat, THead, Detail, Rec, Paid from QTrialBalance order by Dat, THead");
    // Five rows: two fee collections, one expense, one salary and one security payment. The two
    // collections on 5 April sort first.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(toDate(rows[0].at(0)), QDate(2019, 4, 5));
    EXPECT_EQ(rows[0].at(2).toString(), "Fee collection from STID : 7");
    EXPECT_EQ(rows[2].at(2).toString(), "Expense in Head No : 4");
    EXPECT_EQ(rows[3].at(2).toString(), "Salary paid to : 3---Teacher");
    EXPECT_EQ(rows[4].at(2).toString(), "Security paid to : 3---Teacher");
    // Collections of 500 + 500 minus payments of 120, 900 and 60 give -80.
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Rec) - sum(Paid) from QTrialBalance")), 1000 - 120 - 900 - 60);
}

// Checks that QSibConcession shows each active sibling once, with the tuition fee of that
// sibling's class for the session asked for.
TEST_P(ViewsTest, SiblingConcessionGivesEachChildTheTuitionOfItsClass)
{
    addClass(1, "One", 1, "A");
    addClass(2, "Two", 2, "A");
    addClass(3, "Three", 3, "A");
    db().exec("insert into Fee (ID, ClassID, SchSession, TutionF) values (1, 1, '2019-20', 1000)");
    db().exec("insert into Fee (ID, ClassID, SchSession, TutionF) values (2, 2, '2019-20', 1500)");
    // A class 2 fee for 2018-19 (1200) must not replace the 2019-20 fee of 1500.
    db().exec("insert into Fee (ID, ClassID, SchSession, TutionF) values (3, 2, '2018-19', 1200)");
    addPupil(1, 1, 1);
    addPupil(2, 2, 2);
    addPupil(3, 3, 3);      // class without a fee structure
    addPupil(4, 1, 1, 0);   // withdrawn
    addPupil(5, 1, 1);      // in no group
    for (int stid : {1, 2, 3, 4})
        db().exec("insert into Sibling (STID, SBGID) values (?, 9)", {stid});
    const auto rows = db().rows("select SBGID, STID, TutionF from QSibConcession where SchSession = '2019-20' "
                                "order by SBGID, ClassID desc");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at(1).toInt(), 3);
    // Class 3 has no Fee row, yet pupil 3 still appears, with tuition 0.
    EXPECT_EQ(Money::unitsOf(rows[0].at(2)), 0);
    EXPECT_EQ(Money::unitsOf(rows[1].at(2)), 1500);
    EXPECT_EQ(Money::unitsOf(rows[2].at(2)), 1000);
}

// Checks that QstdSMS shows a message only while at least one recipient is still waiting, and
// counts those recipients.
TEST_P(ViewsTest, StudentSmsListCountsOnlyWaitingRecipients)
{
    addClass(1, "One", 1, "A");
    addPupil(1, 1, 1);
    db().exec("insert into StdSMS (SMID, Dat, Typ, ClassID, SecID, TxtMain, txtSup) values (1, ?, 5, 1, 1, 'Absent', ' today')",
              {QDate(2019, 4, 1)});
    db().exec("insert into StdSMS (SMID, Dat, Typ, ClassID, SecID, TxtMain, txtSup) values (2, ?, 9, -99, -99, 'Hi', NULL)",
              {QDate(2019, 4, 2)});
    db().exec("insert into StdSMS (SMID, Dat, Typ, ClassID, SecID, TxtMain) values (3, ?, 0, -99, -99, 'Sent')",
              {QDate(2019, 4, 3)});
    // Message 1 has two recipients waiting and one done; message 2 has one waiting; message 3 has
    // only a finished recipient.
    for (const auto& [smid, done] : {std::pair{1, 0}, {1, 0}, {1, 1}, {2, 0}, {3, 1}})
        db().exec("insert into StdSMSDet (SMID, STID, smsDone) values (?, 1, ?)", {smid, done});
    const auto rows = db().rows("select SMID, Typ, SMSLen, Clas, Sec, Remaining from QstdSMS order by SMID");
    ASSERT_EQ(rows.size(), 2u);   // message 3 has nobody waiting
    EXPECT_EQ(rows[0].at(1).toString(), "Attendance");
    // 12 is the length of 'Absent' (6) plus ' today' (6).
    EXPECT_EQ(rows[0].at(2).toInt(), 12);
    EXPECT_EQ(rows[0].at(3).toString(), "One");
    EXPECT_EQ(rows[0].at(5).toInt(), 2);
    EXPECT_EQ(rows[1].at(1).toString(), "Other");
    // Class and section -99 are shown as "All".
    EXPECT_EQ(rows[1].at(3).toString(), "All");
    EXPECT_EQ(rows[1].at(4).toString(), "All");
}

// Checks that QDMCMain gives one row per pupil, with the number of pupils in the pupil's section
// and in the whole class.
TEST_P(ViewsTest, ResultCardCountsPupilsOfSectionAndClass)
{
    addClass(1, "One", 1, "A");
    addClass(1, "One", 2, "B");
    db().exec("insert into Exams (SNO, EXID, Exam, SchSession, Act) values (1, 1, 'Mid Term', '2019-20', 1)");
    // Pupils 1 and 2 are in section A (SecID 1) and pupil 3 is in section B (SecID 2), all in
    // class 1.
    const int sections[] = {1, 1, 2};
    for (int stid = 1; stid <= 3; ++stid) {
        addPupil(stid, 1, sections[stid - 1]);
        for (int sbid = 1; sbid <= 2; ++sbid)
            db().exec("insert into StdExam (EXID, STID, RollNo, ClassID, SecID, SchSession, SBID, Subject, Mtotal, MObt) "
                      "values (1, ?, ?, 1, ?, '2019-20', ?, 'Subject', 100, '50')",
                      {stid, stid, sections[stid - 1], sbid});
        db().exec("insert into StdExamSummary (EXID, STID, RollNo, ClassID, SecID, SchSession, Mtotal, MObt, Result) "
                  "values (1, ?, ?, 1, ?, '2019-20', 200, 100, 'Pass')",
                  {stid, stid, sections[stid - 1]});
    }
    const auto rows = db().rows("select StID, ClassName, SecStdNo, ClassStdNo from QDMCMain order by StID");
    ASSERT_EQ(rows.size(), 3u);   // one row per pupil, however many subjects
    EXPECT_EQ(rows[0].at(1).toString(), "One ( A ) ");
    // Section A has pupils 1 and 2; section B has only pupil 3.
    EXPECT_EQ(rows[0].at(2).toInt(), 2);
    EXPECT_EQ(rows[2].at(2).toInt(), 1);
    for (const auto& r : rows)
        EXPECT_EQ(r.at(3).toInt(), 3);
}

// Checks that ExClassSubj gives one row for each active pupil, each subject of the pupil's class
// in that session, and each active exam.
TEST_P(ViewsTest, ExamSubjectsArePerActivePupilSubjectAndActiveExam)
{
    addClass(1, "One", 1, "A");
    addClass(2, "Two", 2, "A");
    addPupil(1, 1, 1);
    addPupil(2, 1, 1, 0);   // withdrawn
    addPupil(3, 2, 2);      // a class without subjects
    db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass) "
              "values ('2019-20', 1, 1, 'English', 'Eng', 100, 33)");
    db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass) "
              "values ('2019-20', 1, 2, 'Urdu', 'Urd', 100, 33)");
    db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass) "
              "values ('2018-19', 1, 1, 'Old English', 'OEng', 100, 33)");
    db().exec("insert into Exams (SNO, EXID, Exam, SchSession, Act) values (1, 1, 'Mid Term', '2019-20', 1)");
    db().exec("insert into Exams (SNO, EXID, Exam, SchSession, Act) values (2, 2, 'Final', '2019-20', 0)");
    const auto rows = db().rows("select StID, SBID, Subject, ClassName, EXID, ActEx, SecID, RollNo from ExClassSubj "
                                "order by StID, SBID");
    // Only pupil 1 qualifies: pupil 2 is withdrawn, class 2 has no subjects, the 2018-19 subject
    // is from another session and exam 2 is inactive. That leaves 1 pupil × 2 subjects × 1 exam =
    // 2 rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at(2).toString(), "English");
    EXPECT_EQ(rows[1].at(2).toString(), "Urdu");
    EXPECT_EQ(rows[0].at(3).toString(), "One");
    EXPECT_EQ(rows[0].at(4).toInt(), 1);
    EXPECT_EQ(rows[0].at(7).toInt(), 1);
}

// Checks that the custom reports include active pupils only, and that the sibling report also
// needs a group: pupil 3 is withdrawn and pupil 2 has no group.
TEST_P(ViewsTest, CustomReportOfSiblingsHasOnlyActivePupilsInAGroup)
{
    addClass(1, "One", 1, "A");
    for (int stid = 1; stid <= 3; ++stid) {
        // Pupil 3 is withdrawn; each pupil's tuition is 100 × stid and balance 10 × stid.
        addPupil(stid, 1, 1, stid == 3 ? 0 : 1);
        addMonth(stid, 1, "Apr-2019", {{"TutionF", 100 * stid}, {"Bal", 10 * stid}});
    }
    db().exec("insert into Sibling (STID, SBGID) values (1, 4)");
    db().exec("insert into Sibling (STID, SBGID) values (3, 4)");
    // Pupils 1 and 2 are active, so QCustRep has two rows.
    EXPECT_EQ(db().scalar("select count(*) from QCustRep").toInt(), 2);
    const auto rows = db().rows("select StID, SBGID, SName, CName from QCustRepSib");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).toInt(), 1);
    EXPECT_EQ(rows[0].at(1).toInt(), 4);
    // SName joins the pupil's name and the father's name with "   S/D/O  ".
    EXPECT_EQ(rows[0].at(2).toString(), "Pupil 1   S/D/O  Father 1");
    EXPECT_EQ(rows[0].at(3).toString(), "One   A");
    const auto total = db().rows("select TTF, Balance from QSibFeeTotal where SBGID = 4 and Mont = 'Apr-2019'");
    ASSERT_EQ(total.size(), 1u);   // the withdrawn pupil is not in the group's total
    // Only pupil 1 counts toward group 4: its tuition of 100 and balance of 10. Pupil 3's 300 and
    // 30 are left out.
    EXPECT_EQ(Money::unitsOf(total[0].at(0)), 100);
    EXPECT_EQ(Money::unitsOf(total[0].at(1)), 10);
}

// Runs every test above once for each database the fixture provides.
INSTANTIATE_DB_TEST_SUITE_P(ViewsTest);

} // namespace
