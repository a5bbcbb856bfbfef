// The staff register on both databases: saving employees (with their salary structure),
// the order of the checks, leaving and returning, categories and designations in use, and two
// workstations adding staff at the same moment.
#include "PayrollFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <future>
#include <thread>

using namespace school;
using namespace school::payroll;

namespace {

using StaffTest = test::PayrollTest;

// Builds a form that saves without refusal. All required text fields are filled, and category and
// designation are both 1. Phone, NIC, address and remark are left unset, so the save fills in its
// placeholders. loadedEid is left at its default, which the first save below treats as a new
// employee.
EmployeeForm newEmployee(qint64 eid, const QString& name = QStringLiteral("Amina Bibi"))
{
    EmployeeForm f;
    f.record.eid = eid;
    f.record.name = name;
    f.record.fname = QStringLiteral("Rashid");
    f.record.gender = QStringLiteral("Female");
    f.record.dob = QDate(1990, 5, 1);
    f.record.doa = QDate(2020, 4, 1);
    f.record.categoryId = 1;
    f.record.designationId = 1;
    f.record.academic = QStringLiteral("MA");
    f.record.prof = QStringLiteral("B.Ed");
    return f;
}

// The first save of an ID writes exactly one BalSheet row, with zero Pay and DSec, ACT 1 and the
// saving user. Loading the employee back shows "00", "00", "Non" and "..." for the four fields the
// form left empty.
TEST_P(StaffTest, NewEmployeeOpensHisStructureOnceWithPlaceholders)
{
    const auto out = saveEmployee(db(), UserRights::all(), "admin", newEmployee(1));
    EXPECT_TRUE(out.isNew);
    EXPECT_EQ(out.eid, 1);
    EXPECT_EQ(count("select count(*) from BalSheet where EID = 1 and Pay = 0 and DSec = 0 and ACT = 1 and USR = 'admin'"), 1);
    const auto r = loadEmployee(db(), 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->phone, "00");
    EXPECT_EQ(r->nic, "00");
    EXPECT_EQ(r->address, "Non");
    EXPECT_EQ(r->remark, "...");

    // Saving him again leaves his structure alone.
    db().exec("update BalSheet set Pay = 25000 where EID = 1");
    // Setting loadedEid to the same ID makes this an edit. Pay was first set to 25000, so a
    // rewritten structure would show up either as Pay back at 0 or as a second BalSheet row.
    EmployeeForm again = newEmployee(1, "Amina B.");
    again.loadedEid = 1;
    EXPECT_FALSE(saveEmployee(db(), UserRights::all(), "admin", again).isNew);
    EXPECT_EQ(money("select Pay from BalSheet where EID = 1"), 25000);
    EXPECT_EQ(count("select count(*) from BalSheet"), 1);
    EXPECT_EQ(loadEmployee(db(), 1)->name, "Amina B.");
}

// The first four cases also clear the field that is checked next. For example, "no id" clears the
// name as well. Getting the earlier field's message back therefore proves the order of the checks.
// The expected field is the control name the refusal points at.
TEST_P(StaffTest, SaveChecksItsFieldsInOrder)
{
    struct Case {
        const char* name;
        std::function<void(EmployeeRecord&)> spoil;
        const char* message;
        const char* field;
    };
    // A name of two spaces counts as empty. The BPS must lie between 1 and 20, so 21 is refused.
    // Designation 2 belongs to another category than category 1.
    const std::vector<Case> cases{
        {"no id", [](EmployeeRecord& r) { r.eid = 0; r.name.clear(); }, "Enter Employee ID Please", "txtEID"},
        {"no name", [](EmployeeRecord& r) { r.name = "  "; r.fname.clear(); }, "Enter Employee Name Please", "txtName"},
        {"no father", [](EmployeeRecord& r) { r.fname.clear(); r.academic.clear(); }, "Enter Employee Father Name Please",
         "txtFName"},
        {"no academic", [](EmployeeRecord& r) { r.academic.clear(); r.prof.clear(); },
         "Enter Academic Qalification Please", "txtAcademic"},
        {"no professional", [](EmployeeRecord& r) { r.prof.clear(); }, "Enter Professional Qalification Please", "txtProf"},
        {"bps", [](EmployeeRecord& r) { r.bps = 21; }, "The BPS is a grade from 1 to 20.", "txtBPS"},
        {"designation of another category", [](EmployeeRecord& r) { r.designationId = 2; },
         "Choose a designation of the staff category.", "cboDesig"},
    };
    // Each case starts from a fresh valid form with ID 1, so only that case's spoiling is tested.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeForm f = newEmployee(1);
        c.spoil(f.record);
        try {
            saveEmployee(db(), UserRights::all(), "admin", f);
            // This line is reached only when saveEmployee returned instead of throwing. An
            // exception other than Refusal escapes the loop and fails the whole test.
            ADD_FAILURE() << "saved";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.message().toStdString(), c.message);
            EXPECT_EQ(r.field().toStdString(), c.field);
        }
        // Both tables stay empty after every refusal, so a refused save writes neither the
        // employee nor his structure.
        EXPECT_EQ(count("select count(*) from Emp"), 0);
        EXPECT_EQ(count("select count(*) from BalSheet"), 0);
    }
}

// f keeps loadedEid 1 for both later saves, so each one edits the same employee.
TEST_P(StaffTest, LeavingStoresTheDateAndReturningClearsIt)
{
    saveEmployee(db(), UserRights::all(), "admin", newEmployee(1));
    EmployeeForm f = newEmployee(1);
    f.loadedEid = 1;
    f.record.active = false;
    f.record.leavingDate = QDate(2024, 6, 30);
    f.record.remark = "Moved away";
    saveEmployee(db(), UserRights::all(), "admin", f);
    auto r = loadEmployee(db(), 1);
    EXPECT_FALSE(r->active);
    EXPECT_EQ(r->leavingDate, QDate(2024, 6, 30));
    EXPECT_EQ(r->remark, "Moved away");

    // Only active is switched back. f still carries the leaving date and "Moved away", yet the
    // loaded record has no valid date and the "..." placeholder. Saving an active employee
    // therefore drops both values.
    f.record.active = true;
    saveEmployee(db(), UserRights::all(), "admin", f);
    r = loadEmployee(db(), 1);
    EXPECT_TRUE(r->active);
    EXPECT_FALSE(r->leavingDate.isValid());
    EXPECT_EQ(r->remark, "...");
}

// Each call is given a rights set from allBut for the one right that its operation needs. A new
// save needs Save. An edit, marked by loadedEid, needs Edit.
TEST_P(StaffTest, RightsAreCheckedByTheLogic)
{
    EXPECT_THROW(saveEmployee(db(), allBut(Section::StaffBasics, Right::Save), "u", newEmployee(1)), RightsError);
    // Saved with full rights so that the following edit has an existing employee to change.
    saveEmployee(db(), UserRights::all(), "admin", newEmployee(1));
    EmployeeForm edit = newEmployee(1);
    edit.loadedEid = 1;
    EXPECT_THROW(saveEmployee(db(), allBut(Section::StaffBasics, Right::Edit), "u", edit), RightsError);
    EXPECT_THROW(deleteDesignation(db(), allBut(Section::StaffBasics, Right::Delete), 2), RightsError);
    EXPECT_THROW(saveCategory(db(), allBut(Section::StaffBasics, Right::Save), "3", "Admin"), RightsError);
}

TEST_P(StaffTest, CategoriesAndDesignationsInUseAreNotDeleted)
{
    employee(1, 1000);
    employee(2, 1000, 0, 0, false);   // one who left counts too
    struct Case {
        const char* name;
        std::function<void()> remove;
        const char* head;
        const char* users;
    };
    // Both employees use designation 1. Category 1 is counted as used by the two staff and by one
    // designation.
    const std::vector<Case> cases{
        {"designation", [&] { deleteDesignation(db(), UserRights::all(), 1); }, "This Designation is in use. Cannot delete.",
         "staff (2)"},
        {"category", [&] { deleteCategory(db(), UserRights::all(), 1); }, "This Category is in use. Cannot delete.",
         "staff (2), designations (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.remove();
            ADD_FAILURE() << "deleted";
        } catch (const Refusal& r) {
            // Only the opening text and a fragment are checked, so the message may carry more text
            // around the users list.
            EXPECT_EQ(r.title(), "Delete");
            EXPECT_TRUE(r.message().startsWith(c.head)) << r.message().toStdString();
            EXPECT_TRUE(r.message().contains(c.users)) << r.message().toStdString();
        }
    }
    EXPECT_EQ(count("select count(*) from Designations"), 2);
    // Designation 2 and category 2 have no staff. The designation is removed before the category,
    // because the category message counts designations as users.
    deleteDesignation(db(), UserRights::all(), 2);
    deleteCategory(db(), UserRights::all(), 2);
    EXPECT_EQ(count("select count(*) from Designations"), 1);
    EXPECT_EQ(count("select count(*) from StaffCateg"), 1);
}

// An empty ID or a space-only name makes the save return false instead of throwing. A designation
// under category 9, which doesn't exist, is refused with Refusal. After designation 3 is saved,
// the next proposed ID is 4, and the row's CID reads back as 3, the category saved above.
TEST_P(StaffTest, CategoryAndDesignationSavesIgnoreEmptyFields)
{
    EXPECT_FALSE(saveCategory(db(), UserRights::all(), "", "Admin"));
    EXPECT_FALSE(saveCategory(db(), UserRights::all(), "3", " "));
    EXPECT_TRUE(saveCategory(db(), UserRights::all(), "3", "Admin"));
    EXPECT_FALSE(saveDesignation(db(), UserRights::all(), "3", "", 3));
    EXPECT_TRUE(saveDesignation(db(), UserRights::all(), "3", "Accountant", 3));
    EXPECT_THROW(saveDesignation(db(), UserRights::all(), "4", "Nobody's", 9), Refusal);
    EXPECT_EQ(nextDesignationId(db()), 4);
    EXPECT_EQ(count("select CID from Designations where DgID = 3"), 3);
}

// Employee 3 points at designation 99, which has no row, so no listing includes him. Employee 2
// has left and shows only when active is false. The search "al" matches "Ali" case-insensitively.
// The search "a%" finds only "A%li", so % is matched as a literal character.
TEST_P(StaffTest, TheListDropsStaffWithoutDesignationAndSearchesNamesAsTyped)
{
    employee(1, 0, 0, 0, true, "Ali");
    employee(2, 0, 0, 0, false, "Alia");
    employee(3, 0, 0, 0, true, "Bano");
    employee(4, 0, 0, 0, true, "A%li");
    db().exec("update Emp set Dgid = 99 where EID = 3");
    const auto ids = [&](const QString& search, bool active) {
        // employeeList only builds the SQL and its binds. The test runs the query and reads column
        // 0 as the employee ID.
        const Query q = employeeList(search, active);
        QList<qint64> out;
        for (const Row& r : db().rows(q.sql, q.binds))
            out << r[0].toLongLong();
        return out;
    };
    EXPECT_EQ(ids("", false), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(ids("al", false), (QList<qint64>{1, 2}));
    EXPECT_EQ(ids("al", true), (QList<qint64>{1}));
    EXPECT_EQ(ids("a%", false), (QList<qint64>{4}));
}

TEST_P(StaffTest, TwoWorkstationsAddingStaffAtOnceGetTwoEmployees)
{
    // Both forms proposed number 1. Workstation A is saving and has not committed when B saves.
    auto a = std::make_unique<Transaction>(db());
    // Runs inside the open transaction a, so ID 1 is written but not committed when B starts.
    saveEmployee(db(), UserRights::all(), "a", newEmployee(1, "First"));
    // The promise passes the second connection's backend process ID to the main thread, or 0 on
    // SQLite. The main thread gets it before B begins its save.
    std::promise<qint64> started;
    EmployeeSaveOutcome second;
    std::string failure;
    std::thread b([&] {
        try {
            auto other = secondConnection();
            started.set_value(other->isPostgres() ? Money::unitsOf(other->scalar("select pg_backend_pid()")) : 0);
            second = saveEmployee(*other, UserRights::all(), "b", newEmployee(1, "Second"));
        } catch (const std::exception& e) {
            // Exceptions are stored as text so that nothing is thrown out of the thread function.
            // The main thread checks the text after join.
            failure = e.what();
        }
    });
    const qint64 pid = started.get_future().get();
    // The lock-wait check runs only on PostgreSQL. On SQLite only the final outcome is checked.
    if (pid != 0) {
        auto observer = secondConnection();
        EXPECT_TRUE(test::waitsForALock(*observer, pid)) << "the second workstation never waited for the first";
    }
    // Committing A frees B. B finds ID 1 taken, saves as a new employee under 2 and reports
    // numberChanged. Both names survive, each with its own BalSheet row.
    a->commit();
    // Joining first makes the thread's writes to second and failure visible to the checks below.
    b.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(second.isNew);
    EXPECT_TRUE(second.numberChanged);
    EXPECT_EQ(second.eid, 2);
    EXPECT_EQ(db().scalar("select Name from Emp where EID = 1").toString(), "First");
    EXPECT_EQ(db().scalar("select Name from Emp where EID = 2").toString(), "Second");
    EXPECT_EQ(count("select count(*) from BalSheet"), 2);
}

TEST_P(StaffTest, PhotographIsStoredReplacedDeletedAndExportedUnderASafeName)
{
    // The name holds slashes and "..", which the exported file name must not turn into extra
    // folders.
    employee(7, 0, 0, 0, true, "Ali/..\\");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // Bytes that are not an image are refused. Storing the PNG twice leaves one row whose
    // FileLength equals the PNG's byte count, so the second store replaces the first.
    EXPECT_THROW(storeEmployeePicture(db(), UserRights::all(), 7, QByteArray("not a picture")), Refusal);
    storeEmployeePicture(db(), UserRights::all(), 7, png);
    storeEmployeePicture(db(), UserRights::all(), 7, png);
    EXPECT_EQ(count("select count(*) from EmpPic where EID = 7"), 1);
    EXPECT_EQ(count("select FileLength from EmpPic where EID = 7"), png.size());
    // QTemporaryDir removes the folder and the exported file when the test ends.
    QTemporaryDir desk;
    const QString file = exportEmployeePicture(db(), 7, desk.path());
    EXPECT_TRUE(file.startsWith(desk.path() + "/Staff Images/")) << file.toStdString();
    EXPECT_TRUE(file.endsWith(".png")) << file.toStdString();
    // One folder below "Staff Images", whatever the name held.
    EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).absolutePath(), QDir(desk.path()).filePath("Staff Images"));
    EXPECT_TRUE(QFile::exists(file));
    // Deleting the picture needs the Delete right of StaffBasics. With full rights the picture is
    // gone afterwards.
    EXPECT_THROW(deleteEmployeePicture(db(), allBut(Section::StaffBasics, Right::Delete), 7), RightsError);
    deleteEmployeePicture(db(), UserRights::all(), 7);
    EXPECT_TRUE(loadEmployeePicture(db(), 7).isEmpty());
}

INSTANTIATE_DB_TEST_SUITE_P(StaffTest);

} // namespace
