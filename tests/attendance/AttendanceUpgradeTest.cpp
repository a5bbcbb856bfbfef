/*
 * Checks upgrade step 113, which gives StaffAttendance a key on employee and month. oldStaffSheets
 * first rebuilds the table in its older form, keyed on employee, session and month. It then sets
 * SysOP row 25 back so that RunSchemaUpgrade starts at step 113. Each test runs the upgrade,
 * checks which steps ran and what became of the rows, and confirms that a later run succeeds once
 * no duplicate sheets remain.
 */
#include "attendance/AttendanceFixture.h"
#include "store/SchemaUpgrade.h"
#include "store/Views.h"

using namespace school;
using school::test::AttendanceTest;

namespace {

class AttendanceUpgradeTest : public AttendanceTest {
protected:
    // StaffAttendance as older databases have it: no key on (employee, month).
    void oldStaffSheets()
    {
        QStringList days;
        // Builds the thirty-one one-character day columns, D1 to D31.
        for (int d = 1; d <= 31; ++d)
            days << QStringLiteral("D%1 VARCHAR(1)").arg(d);
        db().exec("DROP TABLE StaffAttendance");
        db().exec(QStringLiteral("CREATE TABLE StaffAttendance (EID INTEGER NOT NULL, CID INTEGER, Name VARCHAR(100), "
                                 "CategName VARCHAR(50), Desig VARCHAR(50), SchSession VARCHAR(10) NOT NULL, "
                                 "Mont VARCHAR(20) NOT NULL, %1, PRIMARY KEY (EID, SchSession, Mont))")
                      .arg(days.join(", ")));
        // Marks the database as being at step 112, so step 113 is the first to run.
        db().exec("update SysOP set Valu = '112', Valu2 = '8.0.4' where SNO = 25");
    }
};

TEST_P(AttendanceUpgradeTest, Step113GivesStaffSheetsTheirKeyAndKeepsEveryRow)
{
    CreateViews(db());
    oldStaffSheets();
    // A single sheet cannot clash under the new key, so its mark must survive the upgrade.
    db().exec("insert into StaffAttendance (EID, SchSession, Mont, D1) values (1, '2024-25', 'Mar-2025', 'A')");
    const UpgradeResult r = RunSchemaUpgrade(db());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Step 113 and every later step, in order.
    QList<int> expected;
    // Expected steps run from 113 through kLatestSchemaStep in ascending order, with none skipped.
    for (int step = 113; step <= kLatestSchemaStep; ++step)
        expected << step;
    EXPECT_EQ(r.stepsRun, expected);
    EXPECT_EQ(db().scalar("select D1 from StaffAttendance where EID = 1").toString(), "A");
    // After the upgrade, the key rejects a second sheet for employee 1 in March even under another
    // session.
    EXPECT_THROW(db().exec("insert into StaffAttendance (EID, SchSession, Mont) values (1, '2023-24', 'Mar-2025')"),
                 DbError);
    // A second run changes nothing.
    EXPECT_TRUE(RunSchemaUpgrade(db()).ok());
}

TEST_P(AttendanceUpgradeTest, TwoSheetsOfOneMonthStopTheStepAndStayForTheUserToResolve)
{
    CreateViews(db());
    oldStaffSheets();
    db().exec("insert into StaffAttendance (EID, SchSession, Mont, D1) values (1, '2024-25', 'Mar-2025', 'A')");
    // Both rows are valid under the old key but duplicate employee 1's March under the new one.
    db().exec("insert into StaffAttendance (EID, SchSession, Mont, D2) values (1, '2023-24', 'Mar-2025', 'P')");
    const UpgradeResult r = RunSchemaUpgrade(db());
    // The run stops at step 113 and keeps both rows rather than dropping either.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failedStep, 113);
    EXPECT_EQ(count("select count(*) from StaffAttendance"), 2);
    // Once one of the duplicates is deleted, the next run completes.
    db().exec("delete from StaffAttendance where SchSession = '2023-24'");
    EXPECT_TRUE(RunSchemaUpgrade(db()).ok());
}
INSTANTIATE_DB_TEST_SUITE_P(AttendanceUpgradeTest);

} // namespace
