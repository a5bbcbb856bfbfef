/*
 * Checks the database design that ensureSchema builds, once for each database the fixture is
 * instantiated with. SetUp builds the design before every test, so each test starts from the
 * seeded tables. The tests then check four things: that every table answers a query over all its
 * columns, that a second ensureSchema adds nothing, which seed rows exist, and that keys and links
 * refuse duplicates, orphans and deletes of rows still in use. refused() lets a test try a
 * statement that the database should reject and go on afterwards.
 */
#include "common/DbFixture.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QDate>

using namespace school;
using school::test::DbTest;

namespace {

// Fixture that puts the design on top of the base database test, and adds helpers to try refused
// statements and to add a minimal pupil.
class SchemaTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides db(). When it marks the test skipped,
        // returning early keeps ensureSchema from touching a database that is not there for this
        // run.
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // ensureSchema brings the empty database to the full design with its seed rows, including
        // STGroup 0 that addPupil relies on.
        ensureSchema(db());
    }

    // Whether a statement is refused by the database; a refused statement changes nothing.
    bool refused(const QString& sql, const QVariantList& binds = {})
    {
        // The statement is committed only if exec returns. Only DbError counts as a refusal, so
        // any other exception still fails the test.
        try {
            Transaction t(db());
            db().exec(sql, binds);
            t.commit();
            return false;
        } catch (const DbError&) {
            return true;
        }
    }

    // The same number is used as both SNO and sTID, so addPupil(7) takes register serial 7 and
    // pupil ID 7. The pupil goes in class 1 and section 1 on roll, and gid 0 is the seeded General
    // group, which the GID link needs.
    void addPupil(int stid, int gid = 0)
    {
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, GID) values (?, ?, ?, ?, 1, 1, 1, ?)",
                  {stid, stid, "Pupil", "Father", gid});
    }
};

// The select names every column with where 1=0, so it returns no rows but throws if a single
// column of the design is missing.
TEST_P(SchemaTest, EveryTableExistsAndAnswersAQueryOverAllItsColumns)
{
    for (const TableDef& t : schemaTables()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_TRUE(db().tableExists(t.name));
        QStringList cols;
        for (const ColumnDef& c : t.columns)
            cols << c.name;
        EXPECT_NO_THROW(db().rows(QStringLiteral("select %1 from %2 where 1=0").arg(cols.join(", "), t.name)));
    }
}

TEST_P(SchemaTest, EnsureSchemaTwiceChangesNothing)
{
    // The SysOP count taken before the second ensureSchema must equal the count after it, which
    // shows that existing option rows are not added again. The seed counts of 10 sibling positions
    // and 1 group show the same for those tables.
    const qint64 options = db().scalar("select count(*) from SysOP").toLongLong();
    ensureSchema(db());
    EXPECT_EQ(db().scalar("select count(*) from SysOP").toLongLong(), options);
    EXPECT_EQ(db().scalar("select count(*) from SiblingDisc").toInt(), 10);
    EXPECT_EQ(db().scalar("select count(*) from STGroup").toInt(), 1);
}

TEST_P(SchemaTest, NewDatabaseHasItsSeedRows)
{
    // Option rows 1 to 27 are seeded, one per SNO.
    EXPECT_EQ(db().scalar("select count(*) from SysOP where SNO between 1 and 27").toInt(), 27);
    EXPECT_EQ(db().scalar("select GroupName from STGroup where GID = 0").toString(), "General");
    EXPECT_EQ(db().scalar("select GroupName from PersonGroup where GID = 0").toString(), "General");
    EXPECT_EQ(db().scalar("select LevelName from ELevels where ELID = 1").toString(), "Primary Level");
    const auto disc = db().rows("select SNO, DRatio from SiblingDisc order by SNO");
    ASSERT_EQ(disc.size(), 10);
    for (const auto& r : disc) {
        const int sno = r.at(0).toInt();
        // Positions 2 to 5 are seeded with 20.0 and the rest with 0.0, for example SNO 1 gives 0
        // and SNO 3 gives 20.
        EXPECT_DOUBLE_EQ(r.at(1).toDouble(), (sno >= 2 && sno <= 5) ? 20.0 : 0.0) << "position " << sno;
    }
    // The new database is at the latest upgrade step, written by this version.
    EXPECT_EQ(Options::text(db(), 25, Options::Column::Valu), "113");
    // Option row 25 keeps the step number in Valu and the program version that wrote it in Valu2.
    EXPECT_EQ(Options::text(db(), 25, Options::Column::Valu2), QString(SCHOOL_VERSION));
    EXPECT_EQ(Options::text(db(), 25, Options::Column::Des), "Update V");
}

TEST_P(SchemaTest, KeysRefuseADuplicateRow)
{
    struct Case {
        const char* what;
        const char* first;   // nullptr: nothing before
        const char* second;  // refused
    };
    // The two MonthFee cases show two separate keys: one month per pupil (7, Apr-2024) and one row
    // number per pupil (7, 1). The Student cases collide with the pupil 7 that each iteration
    // adds: sTID 7 for pupil ID and SNO 7 for register serial. SiblingDisc position 11 falls
    // outside 1 to 10, and STID 8 has no Student row.
    const Case cases[] = {
        {"month fee per pupil and month", "insert into MonthFee (STID, SNO, Mont) values (7, 1, 'Apr-2024')",
         "insert into MonthFee (STID, SNO, Mont) values (7, 2, 'Apr-2024')"},
        {"month fee row number per pupil", "insert into MonthFee (STID, SNO, Mont) values (7, 1, 'Apr-2024')",
         "insert into MonthFee (STID, SNO, Mont) values (7, 1, 'May-2024')"},
        {"fee month", "insert into FeeMonthCrt (SNO, Mont, Clos) values (1, 'Apr-2024', 0)",
         "insert into FeeMonthCrt (SNO, Mont, Clos) values (2, 'Apr-2024', 1)"},
        {"salary per employee and month", "insert into MonthSalary (SNO, EID, Mont) values (1, 3, 'Apr-2024')",
         "insert into MonthSalary (SNO, EID, Mont) values (2, 3, 'Apr-2024')"},
        {"session fee per pupil and session", "insert into SessionFee (STID, SchSession) values (7, '2024-25')",
         "insert into SessionFee (STID, SchSession) values (7, '2024-25')"},
        {"fee structure per class and session", "insert into Fee (ID, ClassID, SchSession) values (1, 4, '2024-25')",
         "insert into Fee (ID, ClassID, SchSession) values (2, 4, '2024-25')"},
        {"session name", "insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 24, '2024-25', 1)",
         "insert into Sessions (SNID, SNYr, SchSession, Act) values (2, 24, '2024-25', 0)"},
        {"pupil ID", nullptr, "insert into Student (SNO, sTID) values (2, 7)"},
        {"register serial", nullptr, "insert into Student (SNO, sTID) values (7, 8)"},
        {"sibling group per pupil", "insert into Sibling (STID, SBGID) values (7, 1)",
         "insert into Sibling (STID, SBGID) values (7, 2)"},
        {"marks row per exam, pupil, class and subject",
         "insert into StdExam (EXID, SchSession, STID, ClassID, SBID) values (1, '2024-25', 7, 3, 1)",
         "insert into StdExam (EXID, SchSession, STID, ClassID, SBID) values (1, '2024-25', 7, 3, 1)"},
        {"sibling position 1 to 10", nullptr, "insert into SiblingDisc (SNO, DRatio) values (11, 0)"},
        {"session fee of a pupil who does not exist", nullptr,
         "insert into SessionFee (STID, SchSession) values (8, '2024-25')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction scratch(db());   // rolled back: each case starts from the seeded database
        // Pupil 7 is added inside the scratch transaction, so it vanishes together with each
        // case's rows.
        addPupil(7);
        // The first statement runs without refused(), so if the setup row itself fails, the test
        // fails instead of counting that failure as the expected refusal.
        if (c.first)
            db().exec(QString::fromLatin1(c.first));
        EXPECT_TRUE(refused(QString::fromLatin1(c.second)));
    }
}

TEST_P(SchemaTest, APupilWhoChangedClassMayHoldMarksRowsOfBothClasses)
{
    // Result compiling later removes the old class's rows; until then both must fit.
    db().exec("insert into StdExam (EXID, SchSession, STID, ClassID, SBID) values (1, '2024-25', 7, 5, 1)");
    // The two rows differ only in ClassID, so accepting the second shows that ClassID is part of
    // the StdExam key.
    EXPECT_FALSE(refused("insert into StdExam (EXID, SchSession, STID, ClassID, SBID) values (1, '2024-25', 7, 6, 1)"));
}

TEST_P(SchemaTest, AGroupThatPupilsUseCannotBeDeleted)
{
    db().exec("insert into STGroup (GID, GroupName) values (5, 'Hifz')");
    addPupil(1, 5);
    // Pupil 1 still refers to group 5, so the delete is refused, and the count that follows shows
    // the pupil was not taken with it.
    EXPECT_TRUE(refused("delete from STGroup where GID = ?", {5}));
    EXPECT_EQ(db().scalar("select count(*) from Student").toInt(), 1);
    // GID 99 has no STGroup row, so the link refuses the pupil.
    EXPECT_TRUE(refused("insert into Student (SNO, sTID, GID) values (2, 2, 99)")) << "a group that does not exist";
    // An unused group goes.
    db().exec("update Student set GID = 0 where sTID = 1");
    // Once no pupil refers to group 5, the same delete goes through.
    EXPECT_FALSE(refused("delete from STGroup where GID = ?", {5}));
}

TEST_P(SchemaTest, DeletingAPupilTakesHisOwnRowsWithHim)
{
    addPupil(1);
    addPupil(2);
    for (int stid : {1, 2}) {
        // Each of the six tables gets one row for each of pupils 1 and 2, so a cascade that
        // removed too much would show up as a missing row for pupil 2.
        db().exec("insert into StdPic (STID, FileLength) values (?, 0)", {stid});
        db().exec("insert into StdAdmission (STID, SchSession, AdmDate, AdmFee) values (?, '2024-25', ?, 500)",
                  {stid, QDate(2024, 4, 1)});
        db().exec("insert into SessionFee (STID, SchSession) values (?, '2024-25')", {stid});
        db().exec("insert into ParentalInst (STID, SNO, Detail) values (?, 1, 'x')", {stid});
        db().exec("insert into Complaints (StID, CpID, Details) values (?, ?, 'x')", {stid, stid});
        db().exec("insert into Withdraw (SNO, STID) values (?, ?)", {stid, stid});
    }
    db().exec("delete from Student where sTID = 1");
    for (const char* t : {"StdPic", "StdAdmission", "SessionFee", "ParentalInst", "Complaints", "Withdraw"}) {
        SCOPED_TRACE(t);
        // Unquoted identifiers are not case-sensitive, so where STID also matches the Complaints
        // column written as StID.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where STID = 1").arg(t)).toInt(), 0);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where STID = 2").arg(t)).toInt(), 1);
    }
}

TEST_P(SchemaTest, LabelsInUseCannotBeDeleted)
{
    db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (1, 'One', 'S', 1)");
    // ELevels row 1 is seeded, and class 1 now names it through ELID, so the delete is refused.
    EXPECT_TRUE(refused("delete from ELevels where ELID = 1"));
    db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 24, '2024-25', 1)");
    db().exec("insert into StdAttendance (STID, CNO, SchSession, Mont, D1) values (1, 1, '2024-25', 'Apr-2024', 'P')");
    // After an attendance row names session 2024-25, the session can no longer be deleted.
    EXPECT_TRUE(refused("delete from Sessions where SNID = 1"));
    db().exec("insert into Category (CatID, CName) values (1, 'Books')");
    db().exec("insert into Stock (SNO, Code, Name, CatID) values (1, 'B1', 'Reader', 1)");
    EXPECT_TRUE(refused("delete from Category where CatID = 1"));
    // The refused Category delete leaves the stock item that names it in place.
    EXPECT_EQ(db().scalar("select count(*) from Stock").toInt(), 1);
}

// Registers the parameterised suite through the fixture's macro, so every TEST_P above runs once
// per parameter that macro supplies.
INSTANTIATE_DB_TEST_SUITE_P(SchemaTest);

} // namespace
