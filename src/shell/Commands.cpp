/*
 * Builds the one table of menu items, toolbar buttons and dashboard buttons, and decides for each
 * command whether the current user may run it now. buildTable fills the table through the chaining
 * builder E. commandTable builds it once and keeps it, so the pointers that findCommand and
 * commandChildren return stay valid for the life of the program. decide joins accessDenied with a
 * school-structure check, which runs before or after the rights check as each entry asks.
 * commandVisible hides a menu when none of its children would show, and lockedTopMenus and
 * menuEnablingAfterLogin name the top menus to lock before login and to enable after it.
 */
#include "shell/Commands.h"

#include "core/AppContext.h"
#include "core/DataHelpers.h"
#include "shell/Users.h"

#include <QHash>
#include <QStringList>

namespace school {

namespace {

// Short aliases, one for each section the table uses; they keep the section's number, so no alias
// exists for 2, 14 or 15.
constexpr Section S1 = Section::AdmissionWithdrawal;
constexpr Section S3 = Section::FeeCreation;
constexpr Section S4 = Section::FeeCollection;
constexpr Section S5 = Section::GeneralSections;
constexpr Section S6 = Section::SmsManagement;
constexpr Section S7 = Section::FeeConcession;
constexpr Section S8 = Section::Expenses;
constexpr Section S9 = Section::ExaminationBasics;
constexpr Section S10 = Section::ExamResults;
constexpr Section S11 = Section::TestManagement;
constexpr Section S12 = Section::StaffBasics;
constexpr Section S13 = Section::StaffAccounts;
constexpr Section S16 = Section::OtherAccounts;

// Each helper pairs one section with one right. accessDenied checks every pair in an entry's needs
// list, so the user must hold all of them, not just one.
RightNeed view(Section s) { return {s, Right::View}; }
RightNeed save(Section s) { return {s, Right::Save}; }
RightNeed edit(Section s) { return {s, Right::Edit}; }
RightNeed del(Section s) { return {s, Right::Delete}; }

// Set as deniedMessage on some entries, where it replaces the generic rights message that
// accessDenied would otherwise give.
const QString kFormMessage = QStringLiteral("You do not have the rights to view this form.");

// Small builder so that each entry reads as one line of the table.
struct E {
    // The entry being built. Each setter changes one or two fields and returns *this so calls
    // chain, and the conversion operator copies the entry out when add pushes it.
    CommandEntry e;
    // Fields not set here (action, needs, visibility, structure, shortcut) keep whatever defaults
    // CommandEntry gives them until a setter changes them.
    E(const char* name, const char* parent, CommandKind kind, const char* caption)
    {
        e.name = QString::fromLatin1(name);
        e.parent = QString::fromLatin1(parent);
        e.kind = kind;
        e.caption = QString::fromLatin1(caption);
    }
    E& key(const char* k) { e.shortcut = QString::fromLatin1(k); return *this; }
    // Also sets the action to OpenScreen, so an entry built with opens needs no does call. Tab 0
    // and an empty variant are what an entry gets when neither is given.
    E& opens(const char* screen, int tab = 0, const char* variant = "")
    {
        e.action = CommandAction::OpenScreen;
        e.screen = QString::fromLatin1(screen);
        e.tab = tab;
        e.variant = QString::fromLatin1(variant);
        return *this;
    }
    E& does(CommandAction a) { e.action = a; return *this; }
    // Replaces the list rather than adding to it, so a second needs call on one entry would drop
    // the first list.
    E& needs(std::initializer_list<RightNeed> n) { e.needs = n; return *this; }
    E& admin() { e.administratorOnly = true; return *this; }
    E& message(const QString& m) { e.deniedMessage = m; return *this; }
    E& structure(StructureCheck s) { e.structure = s; return *this; }
    E& visible(Visibility v) { e.visibility = v; return *this; }
    // Read as UTF-8, while the other strings are read as Latin-1. decide and accessDenied never
    // read rightsNote; it only records why the entry asks for its rights.
    E& note(const char* n) { e.rightsNote = QString::fromUtf8(n); return *this; }
    // Implicit on purpose, so that add can take an E and push a CommandEntry; each push stores a
    // copy of e.
    operator CommandEntry() const { return e; }
};

// Top menus get an empty parent, so commandChildren with an empty string returns exactly the top
// menus.
E top(const char* name, const char* caption) { return E(name, "", CommandKind::TopMenu, caption); }
E sub(const char* name, const char* parent, const char* caption) { return E(name, parent, CommandKind::SubMenu, caption); }
E item(const char* name, const char* parent, const char* caption) { return E(name, parent, CommandKind::MenuItem, caption); }
E tool(const char* key, const char* caption)
{
    // Every toolbar button hangs under "TbMain" and checks the school structure before the rights.
    // Close sets its own check to None, which replaces this default.
    E b(key, "TbMain", CommandKind::ToolButton, caption);
    b.structure(StructureCheck::BeforeRights);
    return b;
}
// Dashboard buttons hang under "frmDashB" and keep CommandEntry's default structure check unless
// one is set, as Admission does.
E dash(const char* name, const char* caption) { return E(name, "frmDashB", CommandKind::DashButton, caption); }

// Shared note for screens reached from more than one door (menu, toolbar, dashboard) that ask for
// the same rights at each door, e.g. frmAdd needs view, edit and delete of S1 both here and on
// toolbar button M10.
const char* const kSameScreen = "the same screen is checked alike at every door";

std::vector<CommandEntry> buildTable()
{
    using A = CommandAction;
    // Entries are pushed in reading order, and commandChildren returns children in that same
    // order. findCommand returns the first entry with a given name.
    std::vector<CommandEntry> t;
    auto add = [&t](const E& e) { t.push_back(e); };

    // ---- Main
    add(top("mnuMain", "Main"));
    // commandVisible treats RecordNavigation like WhenAvailable. The four items below run record
    // actions rather than open screens, so commandAvailable counts them as available.
    add(sub("mnuRecordNav", "mnuMain", "Record Navigation").visible(Visibility::RecordNavigation));
    add(item("mnuSave", "mnuRecordNav", "Save").key("Ctrl+S").does(A::RecordSave));
    add(item("mnuStdPrev", "mnuRecordNav", "Previous").key("Ctrl+M").does(A::RecordPrevious));
    add(item("mnuStdNext", "mnuRecordNav", "Next").key("Ctrl+N").does(A::RecordNext));
    add(item("mnuStdClear", "mnuRecordNav", "Clear").key("Ctrl+X").does(A::RecordClear));
    add(item("mnuSchoolInfo", "mnuMain", "School Basic Information").opens("frmInfo"));
    add(item("mnuAdminLogin", "mnuMain", "Admin Section").opens("frmAdmin"));
    add(item("mnulogoffUser", "mnuMain", "Log off  User").does(A::LogOff));
    add(item("mnuChageUserLogin", "mnuMain", "Change User logins").opens("frmChangePW"));
    add(item("mnuMainscr", "mnuMain", "Main Screen").opens("frmDashB"));
    add(item("mnuTransport", "mnuMain", "Transport Section").opens("frmTransport").needs({view(S5)}));
    add(item("mnuSyllabus", "mnuMain", "Syllabus").opens("frmSyllabus"));
    add(sub("mnuStdIDCard", "mnuMain", "ID Cards"));
    add(item("mnuStID1", "mnuStdIDCard", "Student ID Card 1").opens("frmIDCards"));
    add(item("mnuStID2", "mnuStdIDCard", "Student ID Card 2").opens("frmIDCard"));
    add(item("mnuSTfID", "mnuStdIDCard", "Staff ID Card").opens("frmStaffIDC"));
    add(item("mnuOptions", "mnuMain", "Options").opens("frmOptions"));
    add(item("mnuGenContact", "mnuMain", "General Contact List").opens("frmPerson"));
    // Printer Settings opens the Options screen on tab 4 rather than having a screen of its own.
    add(item("mnuPrinterSet", "mnuMain", "Printer Settings").opens("frmOptions", 4));
    add(item("mnuCalculator", "mnuMain", "Calculator").key("Ctrl+T").does(A::Calculator));
    add(item("mnuLogOut", "mnuMain", "Log Out").does(A::LogOff));
    add(item("mnuexit", "mnuMain", "Exit").does(A::Exit));

    // ---- Academics
    add(top("mnuStud", "Academics"));
    // Needs both view and edit of Admission. If either is missing, accessDenied gives the generic
    // View message, because this entry has no deniedMessage of its own.
    add(item("mnuSession", "mnuStud", "Sessions and Promotion").opens("frmSession").needs({view(S1), edit(S1)}));
    add(item("mnuClass", "mnuStud", "Classes and Sections").opens("frmAdd").needs({view(S1), edit(S1), del(S1)})
            .note(kSameScreen));
    // Checks rights first and the school structure after. A user without the right therefore sees
    // the denial rather than being sent to frmAdd to add classes.
    add(item("mnuAdmis", "mnuStud", "Adminssion").opens("frmStudent").needs({view(S1)}).message(kFormMessage)
            .structure(StructureCheck::AfterRights));
    add(item("mnuStdList", "mnuStud", "Student Listing").opens("frmReport").needs({view(S1)}).note(kSameScreen));
    add(item("mnuStdStrength", "mnuStud", "Class Wise Student Strength").opens("rptClassStrength"));
    add(item("mnuAdmF", "mnuStud", "Admission Form (Blank)").opens("rptAdmissionForm"));
    add(sub("mnuCertificate", "mnuStud", "Certificates"));
    // The five certificates share frmStdSearch and differ only in the variant string, "1" to "5",
    // handed on in the OpenRequest.
    add(item("mnuSLC", "mnuCertificate", "School Leaving Certificate").opens("frmStdSearch", 0, "1").needs({view(S1)})
            .note(kSameScreen));
    add(item("mnuCharacter", "mnuCertificate", "Character Certificate").opens("frmStdSearch", 0, "2").needs({view(S1)})
            .note(kSameScreen));
    add(item("mnuSportsCenrt", "mnuCertificate", "Sports Certificate").opens("frmStdSearch", 0, "3").needs({view(S1)})
            .note(kSameScreen));
    add(item("mnBirthCert", "mnuCertificate", "Birth Certificate").opens("frmStdSearch", 0, "4").needs({view(S1)})
            .note(kSameScreen));
    add(item("mnuTowhom", "mnuCertificate", "To Whom it may concern").opens("frmStdSearch", 0, "5").needs({view(S1)})
            .note(kSameScreen));
    add(item("mnuTeachingExp", "mnuCertificate", "Teaching Experience Certificate").opens("frmExpCert"));
    add(item("mnuWithdrwal", "mnuStud", "Withdrawal").opens("frmWD").needs({view(S1)}));
    add(item("mnuOldRec", "mnuStud", "Re-Admission").opens("oldRecord").needs({view(S1), edit(S1), del(S1)}));
    add(item("mnuImportPupils", "mnuStud", "Import Pupils from a Spreadsheet").opens("frmImportPupils")
            .needs({view(S1), save(S1)}).note("writes pupils: the save right of Admission"));
    add(item("mnuDSI", "mnuStud", "Download Student Images").does(A::DownloadStudentImages).needs({view(S1)})
            .note("writes every pupil's picture to disk"));
    add(item("mnuStaffImages", "mnuStud", "Download Staff Images").does(A::DownloadStaffImages).needs({view(S12)})
            .note("writes every employee's picture to disk"));
    // Needs save and edit. The Save message shows whichever of the two is missing, because
    // deniedMessage replaces the default for every failed need.
    add(item("mnuUploadImages", "mnuStud", "Upload Images").does(A::UploadImages).needs({save(S1), edit(S1)})
            .message(rightsMessage(Right::Save)).note("writes pupils' pictures into the database"));
    add(item("mnuParInst", "mnuStud", "Parental Instructions").opens("frmParInst"));
    add(item("mnuCompl", "mnuStud", "Complaints").opens("frmComplaints"));
    add(item("mnuStdGroup", "mnuStud", "Student Grouping").opens("frmStdGroup"));

    // ---- Attendance
    add(top("mnuAttendance", "Attendance"));
    add(item("mnumanageHol", "mnuAttendance", "Manage Holidays").opens("frmManageHoliday"));
    add(item("mnuAttendanceNo", "mnuAttendance", "Allot Attendance Numbers").opens("frmAttendNo"));
    add(item("mnuStdAttendance", "mnuAttendance", "Student Attendance").opens("frmStdAtt"));
    add(item("mnuStaffAttendance", "mnuAttendance", "Staff Attendance").opens("frmStaffAtt"));

    // ---- Accounts
    add(top("mnuAccounts", "Accounts"));
    add(item("mnuFeeStr", "mnuAccounts", "Fee Structure").opens("frmFee").needs({view(S3)}));
    add(item("mnuMonthFee", "mnuAccounts", "Generate Monthly Fee").opens("frmFeeGen").needs({view(S3)})
            .note("fee generation; the toolbar and dashboard doors check Fee Creation"));
    add(item("mnuFeeRecpt", "mnuAccounts", "Fee Receipt").opens("frmFeeAdj").needs({view(S4)}));
    add(item("mnuSibFeeDis", "mnuAccounts", "Sibling Fee Dsicounts").opens("frmSibDisc").needs({view(S7)})
            .note("fee discounts: Fee Concession"));
    add(item("mnuArrears", "mnuAccounts", "Arrears").opens("frmFeeRep", 2).needs({view(S4)}));
    // F3 opens frmQuickFee, the same screen and the same right as Student Fee Register below.
    add(item("mnuQuick", "mnuAccounts", "Quick Fee Reference").key("F3").opens("frmQuickFee").needs({view(S3)})
            .note("a pupil's fee account: the view right of Fee Creation"));
    add(item("mnuFeeReminder", "mnuAccounts", "Fee Reminder").opens("frmFeeRem").needs({view(S3)})
            .note("fee balances of every pupil: the view right of Fee Creation"));
    add(item("mnuBank", "mnuAccounts", "Bank").opens("frmBank").needs({view(S5)}).message(kFormMessage));
    add(item("mnuFixAs", "mnuAccounts", "Fixed Assets").opens("frmFAss").needs({view(S5)}));
    add(item("mnuExp", "mnuAccounts", "Expenses").opens("frmExp").needs({view(S5)}));
    add(item("mnuCashbook", "mnuAccounts", "Cash Book").opens("frmCashBook").needs({view(S8)})
            .note("money: the view right of Expenses"));
    add(item("mnuLedger", "mnuAccounts", "Student Fee Register").opens("frmQuickFee").needs({view(S3)})
            .note("a pupil's fee account: the view right of Fee Creation"));
    add(item("mnuTrialBal", "mnuAccounts", "Cash Flow").opens("frmTrialB").needs({view(S16)})
            .note("money: Other Accounts"));
    // The user must hold all three rights on Fee Collection. For example, a user with view and
    // save but not edit is denied with the Save message.
    add(item("mnuBalAdj", "mnuAccounts", "Balance Adjustment").opens("frmAdminAdj")
            .needs({view(S4), save(S4), edit(S4)}).message(rightsMessage(Right::Save)));

    // ---- Staff
    add(top("mnuStaff", "Staff"));
    add(item("mnuStaffCat", "mnuStaff", "Staff Categories").opens("frmStaffCateg"));
    add(item("mnuDesignation", "mnuStaff", "Designations").opens("frmDesignation"));
    add(item("mnuStaffReg", "mnuStaff", "Staff Registration").opens("frmEmp"));
    add(item("mnuSalary", "mnuStaff", "Staff Salary").opens("frmEmpSal", 0, "structure").needs({view(S13)})
            .note("salaries: Staff Accounts"));
    add(item("mnuAdv", "mnuStaff", "Advance Payments").opens("frmAdv").needs({view(S13)}).note("salaries: Staff Accounts"));
    add(item("mnuGenSal", "mnuStaff", "Generate Salary").opens("frmGenerate").needs({view(S13)})
            .note("salaries: Staff Accounts"));
    add(item("mnuSalAdj", "mnuStaff", "Salary Payments/Adjustment").opens("frmSalaryAdj").needs({view(S13)})
            .note("salaries: Staff Accounts"));
    add(item("mnuStaffSecurity", "mnuStaff", "Staff Security Deposite").opens("frmSecurity").needs({view(S13)})
            .note("salaries: Staff Accounts"));
    add(item("mnuPayslip", "mnuStaff", "Pay Slip").opens("frmEmpSal", 0, "payslip").needs({view(S13)})
            .note("salary report: Staff Accounts"));
    add(item("mnuStaffStatement", "mnuStaff", "Staff Statement").opens("frmStaff", 0, "statement").needs({view(S13)})
            .note("salary report: Staff Accounts"));
    add(item("mnuSalStat", "mnuStaff", "Salary Statement").opens("frmStaff", 0, "salary").needs({view(S13)})
            .note("salary report: Staff Accounts"));
    add(item("mnuempList", "mnuStaff", "Staff Listing").opens("frmStaff", 0, "list").needs({view(S12)})
            .note("the staff-report screen also shows salaries: Staff Basics for the list"));
    add(item("mnuSalRep", "mnuStaff", "Salary Report").opens("frmSalaryRep").needs({view(S13)})
            .note("salary report: Staff Accounts"));

    // ---- Report
    add(top("mnuReport", "Report"));
    add(item("mnuStudRep", "mnuReport", "Students").opens("frmReport").needs({view(S1)}));
    // For entries like this that list views of several sections, each must be held: a user with
    // Fee Creation and Fee Collection but not Fee Concession is denied.
    add(item("mnuMonthFeeRep", "mnuReport", "Monthly Fees").opens("frmFeeRep", 1).needs({view(S3), view(S4), view(S7)}));
    add(item("mnuMonthStat", "mnuReport", "Month wise Fee Status").opens("rptMonthWise").needs({view(S4)})
            .note("fee report: Fee Collection"));
    add(item("mnuChartA", "mnuReport", "Chart Analysis").opens("frmCharts").needs({view(S4)})
            .note("fee report: Fee Collection"));
    add(item("mnuFeeCon", "mnuReport", "Fee Concession Details").opens("frmFeeRep", 3).needs({view(S3), view(S4), view(S7)}));
    add(item("muSibling", "mnuReport", "Sibling Report").opens("rptSiblingGrp").needs({view(S1)}));
    add(item("mnuSibFee", "mnuReport", "Sibling Fee Report").opens("rptSibFee").needs({view(S4), view(S7)})
            .note("fee report: Fee Collection, and Fee Concession for the sibling menus"));
    add(item("mnuBankRep", "mnuReport", "Bank Reports").opens("frmBank", 4).needs({view(S16)})
            .note("the bank statement: Other Accounts, the section of the bank ledger"));
    add(item("mnuFeeDetRep", "mnuReport", "Detailed Reports").opens("frmFeeRep").needs({view(S3), view(S4), view(S7)}));
    add(item("mnuCustomReport", "mnuReport", "Custom Reports").opens("frmCustomRep").needs({view(S1), view(S4)})
            .note("pupil lists and fee records: Admission and Fee Collection"));
    add(item("mnuWDStdBal", "mnuReport", "Withdrawal Students Balance").opens("frmWDBal").needs({view(S4)})
            .note("fee balances: Fee Collection"));

    // ---- SMS
    add(top("mnuSMS", "SMS"));
    add(item("mnuAPISett", "mnuSMS", "API Setting").opens("frmAPICon").needs({view(S6), edit(S6)})
            .note("the SMS gateway and its secrets: SMS Management, view and edit"));
    add(item("mnuSMSSchedule", "mnuSMS", "SMS Management").opens("frmSMSGen").needs({view(S6)}));
    add(item("mnuStdSMSRep", "mnuSMS", "Student SMS Reports").opens("frmSMSRep").needs({view(S6)})
            .note("SMS reports: the view right of SMS Management"));

    // ---- Examination
    add(top("mnuExam", "Examination"));
    add(item("mnuSubj", "mnuExam", "Define Subjects").opens("frmSubject").needs({view(S9)}).note("Examination Basics"));
    add(item("mnuDefExam", "mnuExam", "Define Examination").opens("frmExam").needs({view(S9)}).note("Examination Basics"));
    add(item("mnuDateSheet", "mnuExam", "Exam Date Sheet").opens("frmDateSheet").needs({view(S9)}).note("Examination Basics"));
    add(item("mnuRollNo", "mnuExam", "Allot Roll Numbers").opens("frmRollNo").needs({view(S9)}).note("Examination Basics"));
    add(item("mniRSlips", "mnuExam", "Roll Number Slips").opens("frmRollNoSlip").needs({view(S9)})
            .note("Examination Basics"));
    add(item("mnuExamCard", "mnuExam", "Exam Card").opens("frmExamCard").needs({view(S9)}).note("Examination Basics"));
    add(item("mnuAwardList", "mnuExam", "Award List / Students Paper Attendance").opens("frmAwardList").needs({view(S10)})
            .note("results: Exam Results"));
    add(item("mnuMarksEntry", "mnuExam", "Marks Entry").opens("frmMarksEntry").needs({view(S10)})
            .note("results: Exam Results"));
    add(item("mnuResultComp", "mnuExam", "Result Compiling").opens("frmResultCompile").needs({view(S10)})
            .note("results: Exam Results"));
    add(item("mnuExReport", "mnuExam", "Reports").opens("frmExamreport").needs({view(S10)}).note("results: Exam Results"));
    add(sub("mnuResulcard", "mnuExam", "Result Cards"));
    add(item("mnuDMC", "mnuResulcard", "DMC").opens("frmDMC", 0, "DMC").needs({view(S10)}).note("results: Exam Results"));
    add(item("mnuPogRep", "mnuResulcard", "Progress Report").opens("frmDMC", 0, "Progress").needs({view(S10)})
            .note("results: Exam Results"));
    // Shown only when the institution code is 23 (see commandVisible). The right is still checked
    // when it runs.
    add(item("mnuJointRep", "mnuResulcard", "Joint Report").opens("frmProgReport").needs({view(S10)})
            .visible(Visibility::JointReport).note("results: Exam Results"));
    add(item("mnuAggregR", "mnuExam", "Aggregate Results").opens("frmExamAss").needs({view(S10)})
            .note("results: Exam Results, not Fee Collection"));
    add(item("mnuDefineTest", "mnuExam", "Define Test").opens("frmTest").needs({view(S11)}).note("Test Management"));
    add(item("mnuTestMarks", "mnuExam", "Test Marks Entry").opens("frmTestMarksEntry").needs({view(S11)})
            .note("results: Test Management"));
    add(item("mnuTestResult", "mnuExam", "Test Reults").opens("frmTestResult").needs({view(S11)})
            .note("results: Test Management"));

    // ---- Store: shown now that its screens are built
    add(top("mnuStore", "Store"));
    add(item("mnuSupplier", "mnuStore", "Suppliers").opens("frmAddStock", 1).needs({view(S16)})
            .note("the store is money: Other Accounts"));
    add(item("mnuStockCateg", "mnuStore", "Stock Category").opens("frmAddStock", 2).needs({view(S16)})
            .note("the store is money: Other Accounts"));
    add(item("mnuStockEntry", "mnuStore", "Stock Entry").opens("frmAddStock", 3).needs({view(S16)})
            .note("the store is money: Other Accounts"));
    add(item("mnuStockPurch", "mnuStore", "Stock Purchase").opens("frmPurchase").needs({view(S16)})
            .note("purchases are money: Other Accounts"));

    // ---- Database: the administrator only
    add(top("mnuData", "Database"));
    // Administrator-only: accessDenied refuses these whenever the subject's administrator flag is
    // false, and accessSubject always sets it false.
    add(item("mnuClearData", "mnuData", "Clear Database").opens("deleteData").admin());
    add(item("mnuDsettings", "mnuData", "Data Settings").opens("frmDataSetting", 3, "settings").admin());
    add(item("mnuImportExport", "mnuData", "Import / Export Data").opens("frmImportExport").admin());
    add(item("mnuDataUpdate", "mnuData", "Database Update").does(A::DatabaseUpdate).admin());
    // Never: commandVisible hides it whatever else is true, yet findCommand still finds it by name
    // and decide still judges it.
    add(item("mnuUpdateall", "mnuData", "Update All").does(A::UpdateAll).admin().visible(Visibility::Never));
    add(item("mnuCreatView", "mnuData", "Create Views in Database").does(A::CreateViews).admin()
            .visible(Visibility::Never));
    add(item("mnuCopyData", "mnuData", "Data Location and Backup").opens("frmDataSetting", 1, "backup").admin());
    add(item("mnuDatacopy", "mnuData", "Copy Database").opens("frmDataSetting", 1, "copy").admin());
    add(item("mnuAuditTrail", "mnuData", "Audit Trail").opens("frmAuditTrail").admin());

    // ---- Toolbar TbMain: the school-structure check first, then the right
    add(tool("M1", "Main").opens("frmDashB"));
    add(tool("M3", "Student").opens("frmStudent").needs({view(S1)}).message(kFormMessage));
    add(tool("M4", "Fee Rem").opens("frmFeeRem").needs({view(S3)})
            .note("fee balances of every pupil: the view right of Fee Creation"));
    add(tool("MP", "Withdraw").opens("frmWD").needs({view(S1)}));
    add(tool("M8", "C.Fee").opens("frmFee").needs({view(S3)}));
    add(tool("M9", "Fee Gen").opens("frmFeeGen").needs({view(S3)}));
    add(tool("M10", "Master").opens("frmAdd").needs({view(S1), edit(S1), del(S1)}));
    add(tool("M11", "Fee Rec").opens("frmFeeAdj").needs({view(S4)}));
    add(tool("S1", "SMS").opens("frmSMSGen").needs({view(S6)}));
    add(tool("M13", "Bank").opens("frmBank").needs({view(S5)}));
    add(tool("E7", "Exp").opens("frmExp").needs({view(S5)}));
    add(tool("M23", "Fee Report").opens("frmFeeRep").needs({view(S4)}));
    add(tool("M17", "Reports").opens("frmReport").needs({view(S1)}));
    // StructureCheck::None, so the program can be closed from the toolbar even when no class or
    // section exists.
    add(tool("M19", "Close").does(A::Exit).structure(StructureCheck::None));

    // ---- Dashboard buttons: the right first
    add(dash("Command1", "Admission").opens("frmStudent").needs({view(S1)}).message(kFormMessage)
            .structure(StructureCheck::AfterRights));
    add(dash("Command2", "Fee Generation").opens("frmFeeGen").needs({view(S3)}));
    add(dash("Command3", "Fee Receipts").opens("frmFeeAdj").needs({view(S4)}));
    add(dash("Command4", "Expenses").opens("frmExp").needs({view(S5)}));
    add(dash("Command5", "Withdrawal").opens("frmWD").needs({view(S1)}));
    add(dash("Command6", "Certificates").opens("frmStdSearch").needs({view(S1)}));
    add(dash("Command7", "SMS").opens("frmSMSGen").needs({save(S6)}));
    add(dash("Command8", "Staff").opens("frmEmp"));
    add(dash("Command9", "Salary Payments").opens("frmSalaryAdj").needs({save(S13)}));
    add(dash("Command10", "Fee Reports").opens("frmFeeRep").needs({save(S4)}));
    return t;
}

} // namespace

// A function-local static, built on the first call (C++11 makes that start thread-safe) and never
// changed afterwards. Callers may keep the pointers and references taken from it.
const std::vector<CommandEntry>& commandTable()
{
    static const std::vector<CommandEntry> table = buildTable();
    return table;
}

// Linear scan in table order. Returns the first entry with that exact name, or nullptr when there
// is none.
const CommandEntry* findCommand(const QString& name)
{
    for (const CommandEntry& e : commandTable())
        if (e.name == name)
            return &e;
    return nullptr;
}

// Collects the children in table order; an empty parent gives the top menus. Each call scans the
// whole table and builds a new vector.
std::vector<const CommandEntry*> commandChildren(const QString& parent)
{
    std::vector<const CommandEntry*> out;
    for (const CommandEntry& e : commandTable())
        if (e.parent == parent)
            out.push_back(&e);
    return out;
}

// Copies the rights from the context, and the administrator flag is always false, whatever user is
// logged in.
AccessSubject accessSubject(const AppContext& ctx)
{
    AccessSubject who;
    who.rights = ctx.rights;
    // No login is the administrator (whatever its number): the administrator-only entries ask
    // for the administrator password each time (MainWindow::runCommand).
    who.administrator = false;
    return who;
}

QString administratorOnlyMessage()
{
    return QStringLiteral("Only the administrator may use the database tools.");
}

// The administrator check comes first, then each need in list order, and the first failure
// decides. A non-empty deniedMessage replaces both default messages. An entry that is not
// administrator-only and has no needs is never denied.
std::optional<QString> accessDenied(const CommandEntry& entry, const AccessSubject& who)
{
    if (entry.administratorOnly && !who.administrator)
        return entry.deniedMessage.isEmpty() ? administratorOnlyMessage() : entry.deniedMessage;
    for (const RightNeed& n : entry.needs) {
        if (!who.rights.can(n.section, n.right))
            return entry.deniedMessage.isEmpty() ? rightsMessage(Right::View) : entry.deniedMessage;
    }
    return std::nullopt;
}

SchoolStructure schoolStructure(Db& db)
{
    // A database that has no class table yet has no class; a count that fails is an error.
    if (!db.tableExists(QStringLiteral("Classes")) || CountRows(db, QStringLiteral("Classes")) == 0)
        return SchoolStructure::NoClass;
    if (!db.tableExists(QStringLiteral("Sect")) || CountRows(db, QStringLiteral("Sect")) == 0)
        return SchoolStructure::NoSection;
    return SchoolStructure::Complete;
}

// The structure callback may be empty, which counts as Complete. Since entry.structure holds one
// value, the callback runs at most once, and not at all for entries whose check is None.
Decision decide(const CommandEntry& entry, const AccessSubject& who, const std::function<SchoolStructure()>& structure)
{
    auto structureDecision = [&]() -> std::optional<Decision> {
        const SchoolStructure s = structure ? structure() : SchoolStructure::Complete;
        if (s == SchoolStructure::Complete)
            return std::nullopt;
        Decision d;
        d.kind = Decision::Kind::FixStructure;
        // Both cases send the user to frmAdd. The tab picks the page: 1 when no class exists, 3
        // when classes exist but no section does.
        d.open.screen = QStringLiteral("frmAdd");
        if (s == SchoolStructure::NoClass) {
            d.title = QStringLiteral("Classes");
            d.message = QStringLiteral("There is no class defined. Please add classes and sections.");
            d.open.tab = 1;
        } else {
            d.title = QStringLiteral("Sections");
            d.message = QStringLiteral("There is no section defined. Please add sections to classes.");
            d.open.tab = 3;   // frmAdd: levels, classes, sections
        }
        return d;
    };

    // BeforeRights (the toolbar): when no class exists, even a user without the right is sent to
    // frmAdd before any denial is shown.
    if (entry.structure == StructureCheck::BeforeRights)
        if (auto d = structureDecision())
            return *d;
    if (auto denied = accessDenied(entry, who)) {
        Decision d;
        d.kind = Decision::Kind::Denied;
        d.title = rightsTitle();
        d.message = *denied;
        return d;
    }
    if (entry.structure == StructureCheck::AfterRights)
        if (auto d = structureDecision())
            return *d;
    // Run. The open request is filled only for OpenScreen; for any other action it keeps its
    // default, and the caller goes by entry.action.
    Decision d;
    d.kind = Decision::Kind::Run;
    if (entry.action == CommandAction::OpenScreen)
        d.open = OpenRequest{entry.screen, entry.tab, entry.variant};
    return d;
}

// None is never available. OpenScreen is available only when ScreenRegistry knows the screen, so
// entries for screens that are not registered drop out of sight. Every other action counts as
// available.
bool commandAvailable(const CommandEntry& entry)
{
    switch (entry.action) {
    case CommandAction::None:
        return false;
    case CommandAction::OpenScreen:
        return ScreenRegistry::has(entry.screen);
    default:
        return true;
    }
}

// Never hides an entry outright, and JointReport hides it unless the code is 23. Menus are then
// judged by their children and leaf entries by commandAvailable.
bool commandVisible(const CommandEntry& entry, int institutionCode)
{
    switch (entry.visibility) {
    case Visibility::Never:
        return false;
    case Visibility::JointReport:
        if (institutionCode != 23)
            return false;
        break;
    case Visibility::RecordNavigation:
    case Visibility::WhenAvailable:
        break;
    }
    // Recursive: a submenu whose children are all hidden is hidden, and that can hide its parent
    // in turn. For example, ID Cards shows only if one of frmIDCards, frmIDCard or frmStaffIDC is
    // registered.
    if (entry.kind == CommandKind::TopMenu || entry.kind == CommandKind::SubMenu) {
        for (const CommandEntry* child : commandChildren(entry.name))
            if (commandVisible(*child, institutionCode))
                return true;
        return false;
    }
    return commandAvailable(entry);
}

// All ten top menus, locked before anyone logs in, including Database, Store and Attendance.
QStringList lockedTopMenus()
{
    return {QStringLiteral("mnuMain"), QStringLiteral("mnuStud"),     QStringLiteral("mnuAccounts"),
            QStringLiteral("mnuStaff"), QStringLiteral("mnuReport"),  QStringLiteral("mnuSMS"),
            QStringLiteral("mnuData"),  QStringLiteral("mnuStore"),   QStringLiteral("mnuExam"),
            QStringLiteral("mnuAttendance")};
}

// With classes, all nine other top menus are enabled. Without classes, only Main is enabled, with
// Transport, Syllabus and ID Cards disabled. Database is added in both cases. The toolbar stays
// enabled either way, because its buttons check the school structure themselves.
MenuEnabling menuEnablingAfterLogin(bool classesDefined)
{
    MenuEnabling m;
    if (classesDefined) {
        m.enabledTopMenus = {QStringLiteral("mnuMain"),   QStringLiteral("mnuStud"),  QStringLiteral("mnuAccounts"),
                             QStringLiteral("mnuStaff"),  QStringLiteral("mnuReport"), QStringLiteral("mnuSMS"),
                             QStringLiteral("mnuStore"),  QStringLiteral("mnuExam"),  QStringLiteral("mnuAttendance")};
    } else {
        m.enabledTopMenus = {QStringLiteral("mnuMain")};
        m.disabledItems = {QStringLiteral("mnuTransport"), QStringLiteral("mnuSyllabus"), QStringLiteral("mnuStdIDCard")};
    }
    m.enabledTopMenus << QStringLiteral("mnuData");
    m.toolbarEnabled = true;
    return m;
}

} // namespace school
