// The payroll screens offscreen, found by object name, on both databases; one picture of each.
#include "PayrollScreenFixture.h"

#include "payroll/PayrollReports.h"
#include "payroll/screens/AdvScreen.h"
#include "payroll/screens/EmpSalScreen.h"
#include "payroll/screens/EmpScreen.h"
#include "payroll/screens/GenerateScreen.h"
#include "payroll/screens/PayrollScreens.h"
#include "payroll/screens/SalaryAdjScreen.h"
#include "payroll/screens/SalaryRepScreen.h"
#include "payroll/screens/StaffCategScreen.h"
#include "shell/Commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace school;
using namespace school::payroll;

namespace {

using PayrollScreens = test::PayrollScreenTest;
using test::kMar;

TEST_P(PayrollScreens, CategoriesAndDesignations)
{
    // The second argument false gives the category form. It proposes ID 3, and after the save its
    // grid holds three categories.
    StaffCategScreen categ(*m_ctx, false);
    EXPECT_EQ(categ.windowTitle(), "Staff Category");
    EXPECT_EQ(text(&categ, "txtCID"), "3");
    type(&categ, "txtCategName", "Admin");
    press(&categ, "cmdSave");
    EXPECT_EQ(db().scalar("select CategName from StaffCateg where CID = 3").toString(), "Admin");
    EXPECT_EQ(gridRows(&categ, "grdCateg"), 3);

    employee(1, 1000);
    // The argument true gives the designation form, named frmDesignation with grid grdDesig.
    StaffCategScreen desig(*m_ctx, true);
    EXPECT_EQ(desig.objectName(), "frmDesignation");
    find<QTableView>(&desig, "grdDesig");
    type(&desig, "txtDgID", "1");
    // shown is emptied so that the size check counts only this press. One message means the
    // refusal came without a confirmation question first.
    shown.clear();
    press(&desig, "cmdDelete");
    ASSERT_EQ(shown.size(), 1u);   // refused before any question
    EXPECT_EQ(lastTitle(), "Delete");
    EXPECT_TRUE(lastMessage().startsWith("This Designation is in use. Cannot delete.")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains("staff (1)"));
    EXPECT_EQ(count("select count(*) from Designations"), 2);
}

TEST_P(PayrollScreens, StaffEntrySavesANewEmployeeWithHisStructure)
{
    // On an empty Emp table the form proposes ID 1. The first save has no name and is refused with
    // the title "Null Value".
    EmpScreen s(*m_ctx);
    EXPECT_EQ(text(&s, "txtEID"), "1");
    press(&s, "cmdSave");
    EXPECT_EQ(lastTitle(), "Null Value");
    EXPECT_EQ(lastMessage(), "Enter Employee Name Please");
    type(&s, "txtName", "Nasreen Akhtar");
    type(&s, "txtFName", "Akhtar Ali");
    type(&s, "txtAcademic", "MSc");
    type(&s, "txtProf", "B.Ed");
    type(&s, "txtSMSContact", "03001234567");
    press(&s, "cmdSave");
    EXPECT_EQ(lastTitle(), "Save");
    EXPECT_EQ(lastMessage(), "Saved");
    // Phone and address were never typed, so the placeholders '00' and 'Non' are stored. The
    // structure row carries the context's user "tester".
    EXPECT_EQ(count("select count(*) from Emp where Name = 'Nasreen Akhtar' and PhNo = '00' and Address = 'Non'"), 1);
    EXPECT_EQ(count("select count(*) from BalSheet where EID = 1 and USR = 'tester'"), 1);
    EXPECT_EQ(gridRows(&s, "grdEmp"), 1);

    // The employee leaves.
    find<QCheckBox>(&s, "chkActive")->setChecked(false);
    // Unchecking Active enables the leaving date.
    EXPECT_TRUE(find<QWidget>(&s, "dtpLeave")->isEnabled());
    type(&s, "txtRetRem", "Retired");
    press(&s, "cmdSave");
    EXPECT_EQ(db().scalar("select RetRem from Emp where EID = 1").toString(), "Retired");
    EXPECT_EQ(gridRows(&s, "grdEmp"), 0);   // "Show Active only"
    find<QCheckBox>(&s, "chkActiveOnly")->setChecked(false);
    EXPECT_EQ(gridRows(&s, "grdEmp"), 1);
    // Clearing the form proposes the next free ID, 2.
    press(&s, "cmdClear");
    EXPECT_EQ(text(&s, "txtEID"), "2");
    // Clicking the row whose column 1 is "1" loads the employee back, including his inactive flag.
    ASSERT_TRUE(clickRow(&s, "grdEmp", 1, "1"));
    EXPECT_EQ(text(&s, "txtName"), "Nasreen Akhtar");
    EXPECT_FALSE(find<QCheckBox>(&s, "chkActive")->isChecked());
}

// Pay 20000 plus previous credit 500 gives the monthly total 20,500. Deductions are the 1000
// advance deduction plus 200 security, 1,200. Net is 20,500 − 1,200 = 19,300. Pay shows without
// grouping, and the advance balance shows with two decimals.
TEST_P(PayrollScreens, SalaryStructureShowsItsTotalsAndSaves)
{
    employee(1, 20000);
    advance(1, 3000);
    EmpSalScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Employee Salary Adjustment");
    ASSERT_TRUE(clickRow(&s, "grdEmp", 1, "1"));
    EXPECT_EQ(text(&s, "txtPay"), "20000");
    EXPECT_EQ(text(&s, "txtAdvBalance"), "3,000.00");
    type(&s, "txtPrevC", "500");
    type(&s, "txtDAdv", "1000");
    type(&s, "txtDSec", "200");
    EXPECT_EQ(text(&s, "txtMonthlyTotal"), "20,500");
    EXPECT_EQ(text(&s, "txtDeductionsTotal"), "1,200");
    EXPECT_EQ(text(&s, "txtNet"), "19,300");
    press(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Salary Information Saved");
    EXPECT_EQ(money("select DAdv from BalSheet where EID = 1"), 1000);
}

TEST_P(PayrollScreens, GenerationRunsClosesAndCancels)
{
    employee(1, 20000);
    employee(2, 15000);
    GenerateScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Salary Generations");
    type(&s, "txtMonth", "Mar-2024");
    // The hook returns false once done reaches 1. The run then reports "cancelled" and leaves no
    // MonthSalary rows.
    s.setProgressHook([](int done, int) { return done < 1; });
    press(&s, "cmdGenerate");
    EXPECT_TRUE(lastMessage().contains("cancelled"));
    EXPECT_EQ(count("select count(*) from MonthSalary"), 0);

    // An empty hook lets the run finish. It writes one MonthSalary row per employee, makes
    // Mar-2024 the current salary month and shows one month in the grid.
    s.setProgressHook({});
    type(&s, "txtMonth", "Mar-2024");
    press(&s, "cmdGenerate");
    EXPECT_EQ(lastTitle(), "Salary");
    EXPECT_EQ(lastMessage(), "Salary Update Completed");
    EXPECT_EQ(count("select count(*) from MonthSalary"), 2);
    EXPECT_EQ(m_app->currentSalaryMonth, "Mar-2024");
    EXPECT_EQ(gridRows(&s, "grdMonths"), 1);

    // Text that is not a month of the form Mar-2024 is refused with the title "Month".
    type(&s, "txtMonth", "Mar 2024'");
    press(&s, "cmdGenerate");
    EXPECT_EQ(lastTitle(), "Month");

    type(&s, "txtMonth", "Mar-2024");
    // Declining the question leaves Clos at 0. Accepting sets it to 1, and the form moves on to
    // Apr-2024.
    answer = false;
    press(&s, "cmdCloseMonth");
    EXPECT_EQ(lastMessage(), "Are you sure to close thismonth?");
    EXPECT_EQ(count("select Clos from MonthCrt"), 0);
    answer = true;
    press(&s, "cmdCloseMonth");
    EXPECT_EQ(count("select Clos from MonthCrt"), 1);
    EXPECT_EQ(text(&s, "txtMonth"), "Apr-2024");
}

TEST_P(PayrollScreens, PaymentScreenRoundsAsGenerationAndSaves)
{
    // Kamran's pay of 10001 gives 5001 for 15 days: half of it is 5000.5, rounded up. Paying 3000
    // of that leaves a balance of 5001 − 3000 = 2001.
    employee(1, 10001, 0, 0, true, "Kamran");
    employee(2, 12000, 0, 0, true, "Kashif");
    advance(1, 500);
    generate(kMar);
    SalaryAdjScreen s(*m_ctx);
    EXPECT_EQ(text(&s, "txtMonth"), "Mar-2024");
    type(&s, "txtEID", "1");
    enter(&s, "txtEID");
    EXPECT_EQ(find<QLabel>(&s, "lblName")->text(), "Kamran1");
    EXPECT_EQ(text(&s, "txtGPay"), "10001");
    EXPECT_EQ(text(&s, "txtAdvBal"), "500");
    type(&s, "txtDys", "15");
    s.recalculate();
    EXPECT_EQ(text(&s, "txtPay"), "5001");
    // 32 days is refused, and the field is set back to 31.
    type(&s, "txtDys", "32");
    s.recalculate();
    EXPECT_EQ(lastTitle(), "Days");
    EXPECT_EQ(lastMessage(), "Days more than 31 can not be enter. Please adjust in Previous Credit Section.");
    EXPECT_EQ(text(&s, "txtDys"), "31");
    type(&s, "txtDys", "15");
    type(&s, "txtPaid", "3000");
    EXPECT_EQ(text(&s, "txtBal"), "2001");
    press(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Salary Editting Saved");
    EXPECT_EQ(salary(1, kMar, "Pay"), 5001);
    EXPECT_EQ(salary(1, kMar, "Bal"), 2001);

    // Next moves to the following employee, ID 2.
    press(&s, "cmdNext");
    EXPECT_EQ(text(&s, "txtEID"), "2");
    // A name that several rows contain opens the pick list.
    type(&s, "txtEID", "ka");
    enter(&s, "txtEID");
    EXPECT_EQ(gridRows(&s, "grdPick"), 2);
}

TEST_P(PayrollScreens, AdvancesAndSecurityRefunds)
{
    // The fourth argument gives this employee the security of 1,000 that the security screen shows
    // below.
    employee(1, 10000, 0, 1000);
    generate(kMar);
    AdvScreen adv(*m_ctx);
    ASSERT_TRUE(clickRow(&adv, "grdStaff", 1, "1"));
    type(&adv, "txtAmount", "2500");
    EXPECT_EQ(find<QLabel>(&adv, "lblNewBalance")->text(), "2,500");
    // The save question is answered yes by answer, so 2500 becomes the advance balance.
    press(&adv, "cmdSave");
    EXPECT_EQ(lastMessage(), "Do you want to save the record?");
    EXPECT_EQ(advanceSummary(db(), 1).balance(), 2500);
    type(&adv, "txtAmount", "500");
    press(&adv, "cmdSave");
    // Deleting the row whose column 1 is "1" leaves the single 500 advance row with balance 500.
    ASSERT_TRUE(clickRow(&adv, "grdAdvance", 1, "1"));
    press(&adv, "cmdDelete");
    EXPECT_EQ(lastMessage(), "Are you sure to delete this record?");
    EXPECT_EQ(count("select count(*) from Advance where EID = 1"), 1);
    EXPECT_EQ(money("select Bal from Advance where EID = 1"), 500);

    SecurityScreen sec(*m_ctx);
    EXPECT_EQ(sec.windowTitle(), "Staff Security Details");
    ASSERT_TRUE(clickRow(&sec, "grdStaff", 1, "1"));
    EXPECT_EQ(find<QLabel>(&sec, "lblBalance")->text(), "1,000");
    // A refund of 1001 exceeds the 1,000 balance and is refused. Refunding 1000 brings the balance
    // to 0.
    type(&sec, "txtAmount", "1001");
    press(&sec, "cmdSave");
    EXPECT_EQ(lastMessage(), "Correct the amount please.");
    type(&sec, "txtAmount", "1000");
    press(&sec, "cmdSave");
    EXPECT_EQ(find<QLabel>(&sec, "lblBalance")->text(), "0");
}

TEST_P(PayrollScreens, SalaryReportFiltersAndStaffListing)
{
    employee(1, 10000);
    generate(kMar);
    SalaryRepScreen rep(*m_ctx);
    EXPECT_EQ(rep.windowTitle(), "Salary Reporting");
    // The open month shows in both lists.
    EXPECT_TRUE(find<QComboBox>(&rep, "cboFrom")->currentText().contains("Mar-2024"));
    // With both month lists set to their first entry, the report caption for the filter is
    // checked.
    find<QComboBox>(&rep, "cboFrom")->setCurrentIndex(0);
    find<QComboBox>(&rep, "cboTo")->setCurrentIndex(0);
    EXPECT_EQ(salaryReportCaption(rep.filter()), ",,,,");
    // Typing into txtSearch makes the search grid visible.
    type(&rep, "txtSearch", "staff");
    EXPECT_TRUE(find<QTableView>(&rep, "grdSearch")->isVisibleTo(&rep));
    type(&rep, "txtEID", "1");
    enter(&rep, "txtEID");
    EXPECT_EQ(find<QLabel>(&rep, "lblEmployee")->text(), "Staff1  ( Teacher )");

    StaffScreen staff(*m_ctx);
    EXPECT_EQ(gridRows(&staff, "grdStaff"), 1);
    find<QComboBox>(&staff, "cboGender")->setCurrentText("Female");
    // The employee added by employee() doesn't match "Female", so listing with that filter shows
    // no rows.
    press(&staff, "cmdList");
    EXPECT_EQ(gridRows(&staff, "grdStaff"), 0);
}

TEST_P(PayrollScreens, WithoutStaffAccountsRightsNoSalaryIsShown)
{
    employee(1, 10000);
    generate(kMar);
    // Full rights minus all four StaffAccounts rights. The screen's Save button starts disabled,
    // and entering an ID gives a "User Rights" message with no total filled in.
    m_app->rights = UserRights::all();
    for (Right r : {Right::Save, Right::Edit, Right::Delete, Right::View})
        m_app->rights.set(Section::StaffAccounts, r, false);
    SalaryAdjScreen s(*m_ctx);
    EXPECT_FALSE(find<QPushButton>(&s, "cmdSave")->isEnabled());
    type(&s, "txtEID", "1");
    enter(&s, "txtEID");
    EXPECT_EQ(lastTitle(), "User Rights");
    EXPECT_EQ(text(&s, "txtTotal"), "");
    EXPECT_THROW(salaryReport(m_app->rights, {}), RightsError);
    EXPECT_THROW(staffSalaryStatement(db(), m_app->rights, {}), RightsError);
    StaffScreen staff(*m_ctx);
    EXPECT_FALSE(find<QPushButton>(&staff, "cmdSlip")->isEnabled());
    // The menu asks for the view right before any salary screen opens.
    registerPayrollScreens();
    // Every salary menu command is registered and commandAvailable still reports it.
    for (const char* name : {"mnuSalary", "mnuAdv", "mnuGenSal", "mnuSalAdj", "mnuStaffSecurity", "mnuSalRep"}) {
        const CommandEntry* e = findCommand(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_TRUE(commandAvailable(*e)) << name;
    }
}

TEST_P(PayrollScreens, ReportsRunOnTheirData)
{
    employee(1, 10000, 0, 500);
    advance(1, 100);
    generate(kMar);
    struct Case {
        const char* name;
        PayrollReport report;
        int rows;
    };
    // One employee with one generated month, so each report query returns one row and renders at
    // least one page.
    const std::vector<Case> cases{
        {"rptSalary", salaryReport(UserRights::all(), {}), 1},
        {"rptSalary month", monthSalaryReport(UserRights::all(), kMar), 1},
        {"rptEmpSSlip", salarySlip(db(), UserRights::all(), 1, kMar), 1},
        {"rptEmpSal", structureReport(db(), UserRights::all(), 1), 1},
        {"rptStaffSalary", staffSalaryStatement(db(), UserRights::all(), {}), 1},
        {"rptEmp", staffListReport(UserRights::all(), "", true), 1},
        {"rptEmployee", employeeRegisterReport(UserRights::all(), false), 1},
        {"rptStaffStatement", staffStatementReport(db(), UserRights::all(), {}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db().rows(c.report.query.sql, c.report.query.binds).size(), std::size_t(c.rows));
        const auto doc = runPayrollReport(db(), c.report);
        EXPECT_GE(doc.pages.size(), 1u);
    }
    // A slip for employee 9, who doesn't exist, is refused.
    EXPECT_THROW(salarySlip(db(), UserRights::all(), 9, kMar), Refusal);
}

INSTANTIATE_DB_TEST_SUITE_P(PayrollScreens);

// ---- pictures of the screens (SQLite only), as the office sees them mid-year -------------------

class PayrollScreenshots : public test::PayrollScreenTest {
protected:
    void SetUp() override
    {
        test::PayrollScreenTest::SetUp();
        if (IsSkipped())
            return;
        // Parameter runs other than SQLite are skipped, so each picture is made once.
        if (GetParam() != Dialect::SQLite)
            GTEST_SKIP() << "one picture is enough";
        const char* names[] = {"Nasreen Akhtar", "Imran Haider", "Sadia Batool", "Tariq Mehmood", "Farah Naz"};
        for (int i = 0; i < 5; ++i) {
            // Pays are 18000 + 2500·i, from 18000 up to 28000. Only employee 2 gets 1000 in the
            // third argument, and odd i get 500 in the fourth. The names passed here are then
            // overwritten by the update with the plain names, phone, address, DOA and gender.
            employee(i + 1, 18000 + 2500 * i, i == 1 ? 1000 : 0, i % 2 ? 500 : 0, true, QString::fromLatin1(names[i]) + " ");
            db().exec("update Emp set Name = ?, PhNo = '0300-5551234', Address = 'Street 4, Model Town', DOA = ?, "
                      "Academic = 'MA', Prof = 'B.Ed', Gender = ? where EID = ?",
                      {QString::fromLatin1(names[i]), QDate(2015 + i, 4, 1), i % 2 ? "Male" : "Female", i + 1});
        }
        // Employee 5 is moved to category 2 and designation 2, so the screens show a second
        // category.
        db().exec("update Emp set CID = 2, Dgid = 2 where EID = 5");
        advance(2, 5000);
        generate(kMar);
        // An adjustment for employee 1 and a security refund of 200 for employee 2 give the
        // pictures edited March data.
        saveSalaryAdjustment(db(), UserRights::all(), "clerk", SalaryAdjustment{1, kMar, 30, 0, 0, 0, 0, 0, 0, 18000});
        refundSecurity(db(), UserRights::all(), 2, "200", QDate(2024, 3, 20));
    }
};

TEST_P(PayrollScreenshots, EmpScreenshot)
{
    EmpScreen s(*m_ctx);
    ASSERT_TRUE(clickRow(&s, "grdEmp", 1, "1"));
    // Each picture is saved under the form's object name.
    grab(s, "frmEmp");
}

TEST_P(PayrollScreenshots, StaffCategScreenshot)
{
    StaffCategScreen s(*m_ctx, true);
    grab(s, "frmDesignation");
}

TEST_P(PayrollScreenshots, EmpSalScreenshot)
{
    EmpSalScreen s(*m_ctx);
    ASSERT_TRUE(clickRow(&s, "grdEmp", 1, "2"));
    grab(s, "frmEmpSal");
}

TEST_P(PayrollScreenshots, GenerateScreenshot)
{
    GenerateScreen s(*m_ctx);
    grab(s, "frmGenerate");
}

TEST_P(PayrollScreenshots, SalaryAdjScreenshot)
{
    SalaryAdjScreen s(*m_ctx);
    type(&s, "txtEID", "2");
    enter(&s, "txtEID");
    grab(s, "frmSalaryAdj");
}

TEST_P(PayrollScreenshots, AdvScreenshot)
{
    AdvScreen s(*m_ctx);
    ASSERT_TRUE(clickRow(&s, "grdStaff", 1, "2"));
    grab(s, "frmAdv");
}

TEST_P(PayrollScreenshots, SecurityScreenshot)
{
    SecurityScreen s(*m_ctx);
    ASSERT_TRUE(clickRow(&s, "grdStaff", 1, "2"));
    grab(s, "frmSecurity");
}

TEST_P(PayrollScreenshots, SalaryRepScreenshot)
{
    SalaryRepScreen s(*m_ctx);
    grab(s, "frmSalaryRep");
}

TEST_P(PayrollScreenshots, StaffScreenshot)
{
    StaffScreen s(*m_ctx);
    grab(s, "frmStaff");
}

INSTANTIATE_DB_TEST_SUITE_P(PayrollScreenshots);

} // namespace
