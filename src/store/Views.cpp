/*
 * Builds the fixed set of SQL views that the program's screens and reports read, over pupils,
 * fees, examinations, staff, SMS queues and money movements, and manages them in a SQLite or
 * PostgreSQL database. buildViews assembles each view as a name, its SELECT text and the views it
 * reads, and viewDefinitions builds that list once and keeps it. The name list, the fingerprint,
 * the existence check, dropViews and createViews all walk this same ordered list. The order is the
 * rule to keep: a view always follows the views it reads, so views are created front to back and
 * dropped back to front. CreateViews drops and recreates them all inside one transaction.
 */
#include "store/Views.h"

#include <QCryptographicHash>

namespace school {

namespace {

// Texts are joined with ||; numbers that go into a text are CAST to TEXT (PostgreSQL will not
// join an integer and a text by itself). Amount columns that may be NULL in old rows count as 0.

QString z(const char* column)
{
    // Wraps a column so that NULL counts as 0 in a sum. For example, with Prev 500, RegF NULL and
    // ExamF 200, FeeReminder's Tot1 is 700 and not NULL. The column name is pasted in as it
    // stands, so it must be a trusted literal from this file.
    return QStringLiteral("COALESCE(%1, 0)").arg(QLatin1String(column));
}

// Returns the views in dependency order. A new view must be added after every view it reads, and
// those views should be named in its uses list.
std::vector<ViewDef> buildViews()
{
    std::vector<ViewDef> v;
    // The uses list defaults to empty for views that read only tables.
    auto add = [&v](const char* name, QString select, QStringList uses = {}) {
        v.push_back({QString::fromLatin1(name), std::move(select), std::move(uses)});
    };

    // ---- SMS queues ------------------------------------------------------------------------
    add("QstdSMS", QStringLiteral(
        "SELECT StdSMS.SMID, "
        "CASE StdSMS.Typ WHEN 0 THEN 'Custom' WHEN 1 THEN 'Balance' WHEN 2 THEN 'Basic' WHEN 3 THEN 'Results' "
        "WHEN 4 THEN 'Home Work' WHEN 5 THEN 'Attendance' WHEN 6 THEN 'Assessment' ELSE 'Other' END AS Typ, "
        "LENGTH(COALESCE(StdSMS.TxtMain, '') || COALESCE(StdSMS.txtSup, '')) AS SMSLen, "
        "StdSMS.Dat, COALESCE(Classes.Name, 'All') AS Clas, COALESCE(Sect.NAME, 'All') AS Sec, "
        "COUNT(*) AS Remaining "
        "FROM StdSMSDet INNER JOIN StdSMS ON StdSMSDet.SMID = StdSMS.SMID "
        "LEFT JOIN Classes ON Classes.ClassID = StdSMS.ClassID "
        "LEFT JOIN Sect ON Sect.SecID = StdSMS.SecID "
        "WHERE StdSMSDet.smsDone = 0 "
        "GROUP BY StdSMS.SMID, StdSMS.Typ, StdSMS.TxtMain, StdSMS.txtSup, StdSMS.Dat, Classes.Name, Sect.NAME"));

    // Lists one row per staff SMS that still has unsent recipients, with the number still to send.
    // A missing designation or category is shown as 'All'.
    add("QStaffSMS", QStringLiteral(
        "SELECT EmpSMS.SMID, EmpSMS.Dat, COALESCE(StaffCateg.CategName, 'All') AS Categ, "
        "LENGTH(COALESCE(EmpSMS.txtMain, '')) AS SMSLen, COALESCE(Designations.Designation, 'All') AS Desg, "
        "COUNT(*) AS Remaining "
        "FROM EmpSMSDet INNER JOIN EmpSMS ON EmpSMSDet.SMID = EmpSMS.SMID "
        "LEFT JOIN Designations ON Designations.DgID = EmpSMS.DgID "
        "LEFT JOIN StaffCateg ON StaffCateg.CID = EmpSMS.CID "
        "WHERE EmpSMSDet.smsDone = 0 "
        "GROUP BY EmpSMS.SMID, EmpSMS.Dat, StaffCateg.CategName, EmpSMS.txtMain, Designations.Designation"));

    // ---- Staff ----------------------------------------------------------------------------
    add("QStaff", QStringLiteral(
        "SELECT Emp.EID, Emp.Name, Emp.Gender, Emp.BPS, Designations.Designation, Emp.CID, Emp.DgID, "
        "StaffCateg.CategName, Emp.FName, Emp.NIC, Emp.DoB AS DOB, Emp.DOA, Emp.PhNo, Emp.Address, Emp.Academic, "
        "Emp.Prof, Emp.ACT AS Act, MonthSalary.Mont, MonthSalary.MonthNo, MonthSalary.SchSession, MonthSalary.GPay, "
        "MonthSalary.Dys, MonthSalary.Pay, MonthSalary.PrevC, MonthSalary.Pother, MonthSalary.DAdv, MonthSalary.DOP, "
        "MonthSalary.Dother, MonthSalary.DSec, MonthSalary.Total, MonthSalary.PrevT, MonthSalary.Paid, "
        "MonthSalary.Bal, MonthSalary.SNO "
        "FROM MonthSalary INNER JOIN Emp ON Emp.EID = MonthSalary.EID "
        "INNER JOIN Designations ON Designations.DgID = Emp.DgID "
        "INNER JOIN StaffCateg ON StaffCateg.CID = Emp.CID"));

    // The class is reached through the detail row's section, so a detail row with no matching
    // section gets a NULL ClassName.
    add("QStdSMSDet", QStringLiteral(
        "SELECT StdSMSDet.SMID, StdSMS.Typ, StdSMSDet.Dat, StdSMSDet.STID, StdSMSDet.Name, Classes.Name AS ClassName, "
        "COALESCE(Sect.NAME, 'All') AS SecName, StdSMSDet.CellNo, StdSMSDet.TxtMain, StdSMSDet.smsDone, "
        "StdSMSDet.Classid, StdSMSDet.SecID, StdSMSDet.Valu, Student.FName, StdSMS.txtSup, StdSMS.Dat AS FDate "
        "FROM StdSMSDet INNER JOIN StdSMS ON StdSMS.SMID = StdSMSDet.SMID "
        "LEFT JOIN Student ON Student.STID = StdSMSDet.STID "
        "LEFT JOIN Sect ON Sect.SecID = StdSMSDet.SecID "
        "LEFT JOIN Classes ON Classes.ClassID = Sect.ClassID"));

    // ---- Fee rows -------------------------------------------------------------------------
    add("DatewiseFee", QStringLiteral(
        "SELECT MonthFee.Mont, MonthFee.Dat, Student.STID AS StID, Student.Name, Student.ClassID, Student.SecID, "
        "MonthFee.Gtotal AS GTotal, MonthFee.Rec, MonthFee.Bal "
        "FROM Student INNER JOIN MonthFee ON MonthFee.STID = Student.STID"));

    // ---- Examinations ---------------------------------------------------------------------
    for (int exam = 1; exam <= 3; ++exam) {
        // Exam1, Exam2 and Exam3 are the subject rows of examinations 1 to 3, each joined to its
        // Exams row of the same session. ExamJoint below reads them, which is why they come first.
        v.push_back({QStringLiteral("Exam%1").arg(exam), QStringLiteral(
            "SELECT StdExam.EXID, StdExam.STID, StdExam.RollNo, StdExam.ClassID, StdExam.SecID, StdExam.SchSession, "
            "StdExam.SBID, StdExam.Subject, StdExam.Mtotal, StdExam.MObt, StdExam.MPass, StdExam.PrExist, "
            "StdExam.PMTotal, StdExam.PMObt, StdExam.PMPass, StdExam.GMTotal, StdExam.GMObt, StdExam.inWords, "
            "Exams.Exam "
            "FROM StdExam INNER JOIN Exams ON Exams.EXID = StdExam.EXID AND Exams.SchSession = StdExam.SchSession "
            "WHERE StdExam.EXID = %1").arg(exam), {}});
    }

    // Each row starts from a third-examination row and matches the first and second examinations
    // by class, session, pupil and subject. A pupil with no Exam3 row does not appear, and a
    // missing earlier result shows as NULL columns.
    add("ExamJoint", QStringLiteral(
        "SELECT Exam3.STID, Exam3.RollNo, Exam3.ClassID, Exam3.SecID, Exam3.SchSession, "
        "Exam1.Subject AS SubE1, Exam1.Mtotal AS MTotalE1, Exam1.MObt AS MObtE1, Exam1.PrExist AS PrExistE1, "
        "Exam1.PMTotal AS PMTotalE1, Exam1.PMObt AS PMObtE1, Exam1.GMTotal AS GMTotalE1, Exam1.GMObt AS GMObtE1, "
        "Exam1.inWords AS InwE1, Exam1.Exam AS ExamE1, "
        "Exam2.Subject AS SubE2, Exam2.Mtotal AS MtotalE2, Exam2.MObt AS MObtE2, Exam2.PrExist AS PrExistE2, "
        "Exam2.PMTotal AS PMTotalE2, Exam2.PMObt AS PMObtE2, Exam2.GMTotal AS GMTotalE2, Exam2.GMObt AS GMObtE2, "
        "Exam2.inWords AS inWE2, Exam2.Exam AS ExamE2, "
        "Exam3.Subject AS SubE3, Exam3.Mtotal AS MTotalE3, Exam3.MObt AS MObtE3, Exam3.PrExist AS PrExistE3, "
        "Exam3.PMTotal AS PMTotalE3, Exam3.PMObt AS PMObtE3, Exam3.GMTotal AS GMTotalE3, Exam3.GMObt AS GMObtE3, "
        "Exam3.inWords AS InwE3, Exam3.Exam AS ExamE3 "
        "FROM Exam3 "
        "LEFT JOIN Exam2 ON Exam2.ClassID = Exam3.ClassID AND Exam2.SchSession = Exam3.SchSession "
        "AND Exam2.STID = Exam3.STID AND Exam2.SBID = Exam3.SBID "
        "LEFT JOIN Exam1 ON Exam1.ClassID = Exam3.ClassID AND Exam1.SchSession = Exam3.SchSession "
        "AND Exam1.STID = Exam3.STID AND Exam1.SBID = Exam3.SBID"),
        {QStringLiteral("Exam1"), QStringLiteral("Exam2"), QStringLiteral("Exam3")});

    // Pairs each active pupil with every subject of his class for every active examination in that
    // subject's session. The result is a grid to be filled with marks, not a list of marks already
    // entered.
    add("ExClassSubj", QStringLiteral(
        "SELECT Classes.ClassID, Subjects.SBID, Subjects.Subject, Subjects.ShortName, Subjects.MTotal, Subjects.MPass, "
        "Subjects.PrExist, Subjects.PMTotal, Subjects.PMPass, Subjects.SchSession, Student.STID AS StID, Student.Name, "
        "Student.Gender, Student.ACT, Classes.Name AS ClassName, Exams.EXID, Exams.Act AS ActEx, Student.SecID, "
        "Student.RollNo "
        "FROM Classes INNER JOIN Subjects ON Subjects.ClassID = Classes.ClassID "
        "INNER JOIN Sect ON Sect.ClassID = Classes.ClassID "
        "INNER JOIN Student ON Student.SecID = Sect.SecID "
        "INNER JOIN Exams ON Exams.SchSession = Subjects.SchSession "
        "WHERE Student.ACT = 1 AND Exams.Act = 1"));

    // The two arg calls fill the placeholders in turn. The first call fills %1 to %9, and the
    // second fills the lowest placeholders still left, %10 to %16. A marker used twice, such as
    // %7, is replaced at both places. Traced through: Tot1 is
    // Prev+RegF+PromotF+HostelFee+ExamF+SecurityF. Misc is EventF+OtherF−Disc+Fine+LtFine. Tot2 is
    // TutionF+StatF+SportF+CompF+TransF plus that same Misc.
    add("FeeReminder", QStringLiteral(
        "SELECT Student.Name, Student.FName, Student.RegNo, MonthFee.FRecpt, Classes.Name || '-' || Sect.NAME AS Clas, "
        "MonthFee.Prev, MonthFee.RegF, MonthFee.PromotF, MonthFee.HostelFee, MonthFee.ExamF, MonthFee.SecurityF, "
        "%1 + %2 + %3 + %4 + %5 + %6 AS Tot1, "
        "MonthFee.TutionF, MonthFee.StatF, MonthFee.SportF, MonthFee.CompF, MonthFee.TransF, "
        "%7 + %8 - %9 + %10 + %11 AS Misc, "
        "%12 + %13 + %14 + %15 + %16 + %7 + %8 - %9 + %10 + %11 AS Tot2, "
        "MonthFee.Bal, MonthFee.Rec, MonthFee.Mont, Student.STID AS StID, Student.ClassID, Student.SecID "
        "FROM MonthFee INNER JOIN Student ON Student.STID = MonthFee.STID "
        "INNER JOIN Sect ON Sect.SecID = Student.SecID "
        "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID")
        .arg(z("MonthFee.Prev"), z("MonthFee.RegF"), z("MonthFee.PromotF"), z("MonthFee.HostelFee"),
             z("MonthFee.ExamF"), z("MonthFee.SecurityF"), z("MonthFee.EventF"), z("MonthFee.OtherF"),
             z("MonthFee.Disc"))
        .arg(z("MonthFee.Fine"), z("MonthFee.LtFine"), z("MonthFee.TutionF"), z("MonthFee.StatF"),
             z("MonthFee.SportF"), z("MonthFee.CompF"), z("MonthFee.TransF")));

    // Counts the pupils, by their non-NULL roll numbers, per class, examination and session. A
    // summary row whose class no longer exists is dropped by the inner join. QDMCMain reads this
    // view.
    add("QClassStdNo", QStringLiteral(
        "SELECT StdExamSummary.ClassID, StdExamSummary.EXID, StdExamSummary.SchSession, "
        "COUNT(StdExamSummary.RollNo) AS ClassStdNo "
        "FROM StdExamSummary INNER JOIN Classes ON Classes.ClassID = StdExamSummary.ClassID "
        "GROUP BY StdExamSummary.EXID, StdExamSummary.SchSession, StdExamSummary.ClassID"));

    // Keeps only the fee months in which at least one concession column is above zero. A NULL
    // concession fails the comparison and so counts as no concession.
    add("QConcessionDet", QStringLiteral(
        "SELECT Student.STID, Student.Name, Student.ClassID, Student.SecID, Classes.Name AS ClassName, "
        "Sect.NAME AS SecName, MonthFee.Mont, MonthFee.TutionCT, MonthFee.RegFCT, MonthFee.PromotCT, MonthFee.ExamCT, "
        "MonthFee.CompCT, MonthFee.EventCT, MonthFee.HostelAdCT, MonthFee.HostelCT, MonthFee.HostelPCT, "
        "MonthFee.OtherCT, MonthFee.TransCT, MonthFee.SchSession, Student.ACT AS act "
        "FROM MonthFee INNER JOIN Student ON Student.STID = MonthFee.STID "
        "INNER JOIN Sect ON Sect.SecID = Student.SecID "
        "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
        "WHERE MonthFee.TutionCT > 0 OR MonthFee.RegFCT > 0 OR MonthFee.PromotCT > 0 OR MonthFee.ExamCT > 0 "
        "OR MonthFee.CompCT > 0 OR MonthFee.EventCT > 0 OR MonthFee.HostelAdCT > 0 OR MonthFee.HostelCT > 0 "
        "OR MonthFee.HostelPCT > 0 OR MonthFee.OtherCT > 0 OR MonthFee.TransCT > 0"));

    // Does the same count per section. A row is counted only when both its section and its class
    // still exist.
    add("QSecStdNo", QStringLiteral(
        "SELECT StdExamSummary.SecID, StdExamSummary.ClassID, StdExamSummary.EXID, StdExamSummary.SchSession, "
        "COUNT(StdExamSummary.RollNo) AS SecStdNo "
        "FROM StdExamSummary INNER JOIN Sect ON Sect.SecID = StdExamSummary.SecID "
        "INNER JOIN Classes ON Classes.ClassID = StdExamSummary.ClassID "
        "GROUP BY StdExamSummary.SecID, StdExamSummary.ClassID, StdExamSummary.EXID, StdExamSummary.SchSession"));

    // DISTINCT collapses StdExam's one-row-per-subject layout into one row per pupil, examination
    // and session. The inner joins to the two count views leave out pupils whose section or class
    // has no count row.
    add("QDMCMain", QStringLiteral(
        "SELECT DISTINCT StdExam.STID AS StID, StdExam.RollNo, StdExam.EXID, StdExam.SchSession, StdExam.ClassID, "
        "StdExam.SecID, Student.Name, Student.FName, Classes.Name || ' ( ' || Sect.NAME || ' ) ' AS ClassName, "
        "StdExamSummary.Mtotal, StdExamSummary.MObt, StdExamSummary.Result, StdExamSummary.Remarks, "
        "StdExamSummary.Grade, StdExamSummary.inWords, StdExamSummary.Percentage, StdExamSummary.PinSec, "
        "StdExamSummary.PinClass, StdExamSummary.PinSch, StdExamSummary.PMTotal, StdExamSummary.PMObt, "
        "StdExamSummary.GMTotal, StdExamSummary.GMObt, QSecStdNo.SecStdNo, QClassStdNo.ClassStdNo "
        "FROM StdExam INNER JOIN Student ON Student.STID = StdExam.STID "
        "INNER JOIN StdExamSummary ON StdExamSummary.EXID = StdExam.EXID AND StdExamSummary.RollNo = StdExam.RollNo "
        "AND StdExamSummary.STID = StdExam.STID AND StdExamSummary.SchSession = StdExam.SchSession "
        "INNER JOIN QSecStdNo ON QSecStdNo.SecID = StdExam.SecID AND QSecStdNo.ClassID = StdExam.ClassID "
        "AND QSecStdNo.EXID = StdExam.EXID AND QSecStdNo.SchSession = StdExam.SchSession "
        "INNER JOIN QClassStdNo ON QClassStdNo.ClassID = StdExam.ClassID AND QClassStdNo.EXID = StdExam.EXID "
        "AND QClassStdNo.SchSession = StdExam.SchSession "
        "INNER JOIN Sect ON Sect.SecID = StdExam.SecID "
        "INNER JOIN Classes ON Classes.ClassID = StdExam.ClassID"),
        {QStringLiteral("QSecStdNo"), QStringLiteral("QClassStdNo")});

    // ---- Receipts and fee registers -------------------------------------------------------
    const QString receiptFrom = QStringLiteral(
        "FROM MonthFee INNER JOIN Student ON Student.STID = MonthFee.STID "
        "INNER JOIN Sect ON Sect.SecID = Student.SecID "
        "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID");
    // These columns are shared by the three receipt views. receipt2Columns extends them, so a
    // change here reaches QFeeReceipt, QFeeReceipt2 and QFeeReceipt3 alike.
    const QString receiptColumns = QStringLiteral(
        "MonthFee.FRecpt, MonthFee.Mont, Student.RegNo, MonthFee.Dat, "
        "Student.Name || '   S/D/O  ' || Student.FName AS SName, Classes.Name || '   ' || Sect.NAME AS CName, "
        "MonthFee.Prev, MonthFee.Total, MonthFee.Gtotal AS GTotal, MonthFee.Rec, MonthFee.Bal, Student.ACT AS act, "
        "Student.STID AS StID");
    // Begins with a comma so that it can be appended directly after receiptColumns.
    const QString receipt2Columns = receiptColumns + QStringLiteral(
        ", Student.Name, Student.FName, Student.CellNo, Student.Contact, Student.Address, Classes.Name AS ClassName, "
        "Sect.NAME AS SecName, Student.SecID, Student.ClassID");
    // The text is put together as SELECT, the columns, a space and then the shared FROM clause
    // with its joins.
    add("QFeeReceipt", QStringLiteral("SELECT ") + receiptColumns + QLatin1Char(' ') + receiptFrom);

    // Misc here is SportF+EventF+CompF+StatF+OtherF−Disc+Fine+LtFine, filled from %1 to %8 in that
    // order. It is a different sum from FeeReminder's Misc.
    add("QFeeReg", QStringLiteral(
        "SELECT Student.STID AS StID, MonthFee.Mont, MonthFee.Prev, MonthFee.RegF, MonthFee.PromotF, MonthFee.TutionF, "
        "MonthFee.HostelFee, MonthFee.TransF, MonthFee.SecurityF, MonthFee.ExamF, "
        "%1 + %2 + %3 + %4 + %5 - %6 + %7 + %8 AS Misc, "
        "MonthFee.Gtotal, MonthFee.Rec, MonthFee.RecDate, MonthFee.FRecpt, MonthFee.Bal, Student.SchSession, "
        "MonthFee.MonthNo "
        "FROM Student INNER JOIN MonthFee ON MonthFee.STID = Student.STID")
        .arg(z("MonthFee.SportF"), z("MonthFee.EventF"), z("MonthFee.CompF"), z("MonthFee.StatF"),
             z("MonthFee.OtherF"), z("MonthFee.Disc"), z("MonthFee.Fine"), z("MonthFee.LtFine")));

    // Lists the staff themselves, one row per employee with no salary months. Only employees whose
    // designation and category both exist are listed.
    add("QStaff2", QStringLiteral(
        "SELECT Emp.EID, Emp.Name, Emp.Gender, Emp.BPS, Designations.Designation, Emp.CID, Emp.DgID, "
        "StaffCateg.CategName, Emp.FName, Emp.NIC, Emp.DoB, Emp.DOA, Emp.PhNo, Emp.Address, Emp.Academic, Emp.Prof, "
        "Emp.ACT, Emp.SMSContact "
        "FROM Emp INNER JOIN Designations ON Designations.DgID = Emp.DgID "
        "INNER JOIN StaffCateg ON StaffCateg.CID = Emp.CID"));

    // Gives the receipt columns plus the pupil's contact details and section.
    add("QFeeReceipt2", QStringLiteral("SELECT ") + receipt2Columns + QLatin1Char(' ') + receiptFrom);
    // The Sibling join comes after the shared FROM text. A pupil in no sibling group gets a NULL
    // SBGID, and each Sibling row of a pupil yields its own receipt row.
    add("QFeeReceipt3", QStringLiteral("SELECT ") + receipt2Columns + QStringLiteral(", Sibling.SBGID ") + receiptFrom
                            + QStringLiteral(" LEFT JOIN Sibling ON Sibling.STID = Student.STID"));

    // ---- Pupils ---------------------------------------------------------------------------
    add("QStudent", QStringLiteral(
        "SELECT Student.SNO, Student.STID AS StID, Student.Name, Student.FName, Student.DOA, Student.Nationality, "
        "Classes.Name AS ClassName, Sect.NAME AS SecName, Student.DoB AS DOB, Student.Gender, Student.ADNo1, "
        "Student.ADNo2, Student.ADNo3, Student.ADNo4, Student.ADNo5, Student.CellNo, Student.Contact, Student.Address, "
        "Student.Guardian, Student.RollNo, Student.GRDContact, Student.FOccupation, Student.AdmClass, "
        "Student.LastSchool, Student.Religion, Student.LastClass, Student.RegNo, Student.Remarks, Classes.CLevel, "
        "Student.BusID, Transport.DriverName, Transport.VRegNo, Transport.Contact AS DriverCont, "
        "TripFee.ID AS RoutID, TripFee.Name AS RoutName, TripFee.Fee AS RoutFee, Student.CNIC, Student.ClassID, "
        "Student.SecID, Student.Promot, Student.CNO, Student.ACT, Student.SLC, Student.Conc AS conc, Student.SLCause, "
        "Student.DateSLC, Student.FormB, Student.SchSession, Student.Hostel, Student.NewStd AS NewSTD, Student.GID, "
        "STGroup.GroupName, Student.StAge "
        "FROM Student INNER JOIN Sect ON Sect.SecID = Student.SecID "
        "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
        "LEFT JOIN Transport ON Transport.VID = Student.BusID "
        "LEFT JOIN TripFee ON TripFee.ID = Transport.Rout "
        "LEFT JOIN STGroup ON STGroup.GID = Student.GID"));

    // The date sheet is matched to pupils by class only, so every section of the class gets every
    // paper. Only active pupils and active examinations are kept. This view reads QStudent, so it
    // must come after it.
    add("QRollNumber", QStringLiteral(
        "SELECT DateSheet.ExID AS EXID, QStudent.RollNo, QStudent.ClassID, QStudent.SecID, QStudent.StID, "
        "QStudent.Name, QStudent.FName, QStudent.Gender, QStudent.ClassName, QStudent.SecName, QStudent.ACT, "
        "DateSheet.Dat, DateSheet.DY AS Dy, DateSheet.Subject, DateSheet.FromTime, DateSheet.ToTime, "
        "DateSheet.SchSession, Exams.Exam, Exams.Act AS ExAct "
        "FROM DateSheet INNER JOIN QStudent ON QStudent.ClassID = DateSheet.ClassID "
        "INNER JOIN Exams ON Exams.EXID = DateSheet.ExID AND Exams.SchSession = DateSheet.SchSession "
        "WHERE QStudent.ACT = 1 AND Exams.Act = 1"),
        {QStringLiteral("QStudent")});

    // Lists the active members of each sibling group. QSibFeeTotal reads this view, so withdrawn
    // members drop out of the group totals.
    add("StdSibling", QStringLiteral(
        "SELECT Sibling.SBGID, Student.STID, Student.Name, Student.FName, Student.CellNo AS cellNo, "
        "Classes.Name AS ClassName, Sect.NAME AS SecName, Student.DoB, Student.Gender, Student.ACT, Student.ClassID, "
        "Student.SecID "
        "FROM Sibling INNER JOIN Student ON Student.STID = Sibling.STID "
        "INNER JOIN Sect ON Sect.SecID = Student.SecID "
        "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
        "WHERE Student.ACT = 1"));

    // The pupils of each sibling group with the tuition fee of their class in their session,
    // for the sibling discount. A class without a fee structure counts as 0 tuition, so that
    // the positions of the other children in the group do not shift.
    add("QSibConcession", QStringLiteral(
        "SELECT Sibling.SBGID, Student.STID, Student.ClassID, Student.SecID, Student.DoB, Student.SchSession, "
        "COALESCE(Fee.TutionF, 0) AS TutionF, Student.Name, Student.FName "
        "FROM Sibling INNER JOIN Student ON Student.STID = Sibling.STID "
        "LEFT JOIN Fee ON Fee.ID = (SELECT MIN(F.ID) FROM Fee F WHERE F.ClassID = Student.ClassID "
        "AND F.SchSession = Student.SchSession) "
        "WHERE Student.ACT = 1"));

    // The pupil must match the section on both SecID and ClassID and have a vehicle with a route.
    // A pupil without transport is left out.
    add("VehStudents", QStringLiteral(
        "SELECT Student.STID AS StID, Student.Name, Student.FName, Classes.Name AS Classes, Sect.NAME AS Sec, "
        "Student.Address, Transport.VID, TripFee.Name AS RoutName, TripFee.ID "
        "FROM Sect INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
        "INNER JOIN Student ON Student.SecID = Sect.SecID AND Student.ClassID = Sect.ClassID "
        "INNER JOIN Transport ON Transport.VID = Student.BusID "
        "INNER JOIN TripFee ON TripFee.ID = Transport.Rout "
        "WHERE Student.ACT = 1"));

    // Every money movement, one row each (UNION ALL: two equal movements are two movements).
    add("QTrialBalance", QStringLiteral(
        "SELECT MonthFee.RecDate AS Dat, 'FC' AS THead, "
        "'Fee collection from STID : ' || CAST(MonthFee.STID AS TEXT) AS Detail, MonthFee.Rec AS Rec, 0 AS Paid "
        "FROM MonthFee WHERE MonthFee.Rec > 0 "
        "UNION ALL "
        "SELECT Exp.Dat, 'Exp', 'Expense in Head No : ' || CAST(Exp.EHead AS TEXT), 0, Exp.Amount "
        "FROM Exp WHERE Exp.Amount > 0 "
        "UNION ALL "
        "SELECT MonthSalary.Dat, 'SS', 'Salary paid to : ' || CAST(MonthSalary.EID AS TEXT) || '---' || MonthSalary.Name, "
        "0, MonthSalary.Paid FROM MonthSalary WHERE MonthSalary.Paid > 0 "
        "UNION ALL "
        "SELECT StaffSecurity.dat, 'SP', 'Security paid to : ' || CAST(StaffSecurity.EID AS TEXT) || '---' || Emp.Name, "
        "0, StaffSecurity.Paid FROM StaffSecurity INNER JOIN Emp ON Emp.EID = StaffSecurity.EID "
        "WHERE StaffSecurity.Paid > 0"));

    {
        // The loop builds ", StdAttendance.D1" through ", StdAttendance.D31", one column per day
        // of the month, and appends it after the fixed columns.
        QString days;
        for (int d = 1; d <= 31; ++d)
            days += QStringLiteral(", StdAttendance.D%1").arg(d);
        // There is no space before FROM in the appended text, because the second literal supplies
        // its own leading space.
        add("QStudentAttendance", QStringLiteral(
            "SELECT Student.Name, Student.STID AS StID, Student.FName, StdAttendance.ClassName, StdAttendance.CNO, "
            "StdAttendance.SecName, StdAttendance.ClassID, StdAttendance.SecID, StdAttendance.Mont, "
            "StdAttendance.SchSession, Student.CellNo, Student.ACT AS Act") + days + QStringLiteral(
            " FROM Student INNER JOIN StdAttendance ON StdAttendance.STID = Student.STID"));
    }

    // Gives one row per pupil, examination and session, for choosing which examinations a pupil
    // has marks in.
    add("QDistinctExams", QStringLiteral(
        "SELECT DISTINCT StdExam.EXID, StdExam.STID, StdExam.SchSession, Exams.Exam "
        "FROM StdExam INNER JOIN Exams ON Exams.EXID = StdExam.EXID AND Exams.SchSession = StdExam.SchSession"));

    // The phone numbers and address come from the pupil's Student row. A withdrawal whose pupil,
    // class or section row is gone is not listed.
    add("QWithdrawList", QStringLiteral(
        "SELECT WithDraw.STID, WithDraw.Name, WithDraw.FName AS Fname, WithDraw.ClassID, Classes.Name AS ClassName, "
        "WithDraw.SecID, Sect.NAME AS SectName, WithDraw.DOW, WithDraw.WD, WithDraw.Reason AS reason, "
        "WithDraw.IssuedBy, WithDraw.SignedBy, WithDraw.SNO, WithDraw.SchSession, Student.CellNo, Student.Contact, "
        "Student.Address "
        "FROM WithDraw INNER JOIN Classes ON Classes.ClassID = WithDraw.ClassID "
        "INNER JOIN Sect ON Sect.SecID = WithDraw.SecID "
        "INNER JOIN Student ON Student.STID = WithDraw.STID"));

    // Gives one row per fee month of each pupil in QStudent, with the full, concession and charged
    // amounts of every fee head side by side.
    add("QDiscDetails", QStringLiteral(
        "SELECT QStudent.StID, QStudent.Name, QStudent.FName, QStudent.DOA, QStudent.ClassName, QStudent.SecName, "
        "QStudent.Gender, QStudent.CellNo, QStudent.Contact, QStudent.Address, QStudent.ClassID, QStudent.SecID, "
        "QStudent.ACT, QStudent.conc, QStudent.SchSession, MonthFee.Mont, MonthFee.Dat, "
        "MonthFee.RegFT, MonthFee.RegFCT, MonthFee.RegF, MonthFee.PromotFT, MonthFee.PromotCT, MonthFee.PromotF, "
        "MonthFee.TutionFT, MonthFee.TutionCT, MonthFee.TutionF, MonthFee.TransFT, MonthFee.TransCT, MonthFee.TransF, "
        "MonthFee.ExamFT, MonthFee.ExamCT, MonthFee.ExamF, MonthFee.EventFT, MonthFee.EventCT, MonthFee.EventF, "
        "MonthFee.CompFT, MonthFee.CompCT, MonthFee.CompF, MonthFee.OtherFT, MonthFee.OtherCT, MonthFee.OtherF, "
        "MonthFee.Disc, MonthFee.HostelFT, MonthFee.HostelCT, MonthFee.HostelFee, MonthFee.HostelAdT, "
        "MonthFee.HostelAdCT, MonthFee.HostelAdm, MonthFee.HostelPT, MonthFee.HostelPCT, MonthFee.HostelProm, "
        "MonthFee.DiscRem "
        "FROM MonthFee INNER JOIN QStudent ON QStudent.StID = MonthFee.STID"),
        {QStringLiteral("QStudent")});

    // Three arg calls fill the 22 placeholders in order: %1 to %9, then %10 to %18, then %19 to
    // %22. Traced through, MSCFee is
    // SportF+EventF+CompF+StatF+OtherF−Disc+HostelFee+HostelAdm+HostelProm+BISERegFee+Fine+LtFine.
    // The rows are summed per sibling group and month, with NULL amounts counted as 0.
    add("QSibFeeTotal", QStringLiteral(
        "SELECT StdSibling.SBGID, MonthFee.Mont, SUM(%1) AS TTF, SUM(%2) AS Adm, SUM(%3) AS Prom, SUM(%4) AS Trans, "
        "SUM(%5) AS Exam, SUM(%6) AS Security, "
        "SUM(%7 + %8 + %9 + %10 + %11 - %12 + %13 + %14 + %15 + %16 + %17 + %18) AS MSCFee, "
        "SUM(%19) AS Prev, SUM(%20) AS GTTL, SUM(%21) AS RecF, SUM(%22) AS Balance "
        "FROM StdSibling INNER JOIN MonthFee ON MonthFee.STID = StdSibling.STID "
        "GROUP BY StdSibling.SBGID, MonthFee.Mont")
        .arg(z("MonthFee.TutionF"), z("MonthFee.RegF"), z("MonthFee.PromotF"), z("MonthFee.TransF"),
             z("MonthFee.ExamF"), z("MonthFee.SecurityF"), z("MonthFee.SportF"), z("MonthFee.EventF"),
             z("MonthFee.CompF"))
        .arg(z("MonthFee.StatF"), z("MonthFee.OtherF"), z("MonthFee.Disc"), z("MonthFee.HostelFee"),
             z("MonthFee.HostelAdm"), z("MonthFee.HostelProm"), z("MonthFee.BISERegFee"), z("MonthFee.Fine"),
             z("MonthFee.LtFine"))
        .arg(z("MonthFee.Prev"), z("MonthFee.Gtotal"), z("MonthFee.Rec"), z("MonthFee.Bal")),
        {QStringLiteral("StdSibling")});

    // Gives one row per fee month of each active pupil, with every fee head, built on the shared
    // receipt FROM clause.
    add("QCustRep", QStringLiteral(
        "SELECT Student.RegNo, Student.Name, Student.FName, Student.CellNo, Student.Contact, Student.Address, "
        "Student.Name || '   S/D/O  ' || Student.FName AS SName, Classes.Name || '   ' || Sect.NAME AS CName, "
        "Classes.Name AS ClassName, Sect.NAME AS SecName, Student.ACT, Student.STID AS StID, Student.SecID, "
        "Student.ClassID, MonthFee.Mont, MonthFee.Dat, MonthFee.RegF, MonthFee.PromotF, MonthFee.TutionF, "
        "MonthFee.TransF, MonthFee.ExamF, MonthFee.SecurityF, MonthFee.SportF, MonthFee.EventF, MonthFee.CompF, "
        "MonthFee.StatF, MonthFee.OtherF, MonthFee.HostelFee, MonthFee.HostelAdm, MonthFee.HostelProm, "
        "MonthFee.BISERegFee, MonthFee.Fine, MonthFee.Total, MonthFee.Prev, MonthFee.Disc, MonthFee.Gtotal AS GTotal, "
        "MonthFee.Rec, MonthFee.Bal, MonthFee.LtFine ")
        + receiptFrom + QStringLiteral(" WHERE Student.ACT = 1"));

    // The inner join keeps only pupils who belong to a sibling group. It adds their SBGID to every
    // QCustRep column.
    add("QCustRepSib", QStringLiteral(
        "SELECT QCustRep.*, Sibling.SBGID FROM QCustRep INNER JOIN Sibling ON Sibling.STID = QCustRep.StID"),
        {QStringLiteral("QCustRep")});

    // The pupil's balance after his last fee month (the row with his largest SNO).
    add("QStudFinalBal", QStringLiteral(
        "SELECT MonthFee.STID, MonthFee.ClassID, MonthFee.SecID, MonthFee.Mont, MonthFee.Bal "
        "FROM MonthFee INNER JOIN (SELECT STID, MAX(SNO) AS LastSNO FROM MonthFee GROUP BY STID) LastRow "
        "ON LastRow.STID = MonthFee.STID AND LastRow.LastSNO = MonthFee.SNO"));

    // The vector is returned in the order the views were added, and that order is the dependency
    // order described above.
    return v;
}

} // namespace

// The list is built on the first call and kept for the life of the program. C++ makes the
// initialisation of a local static happen once, even with concurrent first calls.
const std::vector<ViewDef>& viewDefinitions()
{
    // Each later call returns this same vector, so the order and the text never change within a
    // run.
    static const std::vector<ViewDef> views = buildViews();
    return views;
}

// The names come out in definition order, which is also creation order.
QStringList viewNames()
{
    QStringList names;
    for (const ViewDef& v : viewDefinitions())
        names << v.name;
    return names;
}

// This is a SHA-1 over every view's name and SELECT text, in list order, given as 40 hex
// characters. The upgrade compares it with the fingerprint recorded in the database to decide
// whether the views must be rebuilt. Any change to a view's text, its name or its position changes
// it. The uses lists are not hashed.
QString viewDefinitionsFingerprint()
{
    static const QString fingerprint = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const ViewDef& v : viewDefinitions()) {
            hash.addData(v.name.toUtf8());
            // The separators keep the boundaries fixed, so that moving text between a name and its
            // SELECT still changes the hash.
            hash.addData(QByteArrayView("\n", 1));
            hash.addData(v.select.toUtf8());
            hash.addData(QByteArrayView("\n\n", 2));
        }
        return QString::fromLatin1(hash.result().toHex());
    }();
    return fingerprint;
}

// Counts how many of the defined view names exist in the database and returns true only when the
// count equals the number of definitions. For example, if 33 of the 34 views are found, the result
// is false.
bool allViewsExist(Db& db)
{
    QStringList marks;
    QVariantList names;
    for (const ViewDef& v : viewDefinitions()) {
        marks << QStringLiteral("?");
        // Names are bound in lower case. On SQLite the stored name is lowered too. On PostgreSQL
        // the stored viewname must already be lower case and must sit in the current schema to be
        // counted.
        names << v.name.toLower();
    }
    // The SQLite and PostgreSQL catalogs differ, so a separate counting query is used for each.
    // The placeholders become one ? per view.
    const QString sql = db.isSqlite()
                            ? QStringLiteral("select count(*) from sqlite_master where type = 'view' and lower(name) in (%1)")
                            : QStringLiteral("select count(*) from pg_catalog.pg_views where schemaname = current_schema() "
                                             "and viewname in (%1)");
    // The count is read through Money::unitsOf and compared with the number of bound names.
    return Money::unitsOf(db.scalar(sql.arg(marks.join(QStringLiteral(", "))), names)) == qint64(names.size());
}

// IF EXISTS lets a partly built set be dropped without error. Going backwards removes a view such
// as QDMCMain before QSecStdNo, which it reads.
void dropViews(Db& db)
{
    const auto& views = viewDefinitions();
    // Readers first, then what they read.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        // Each error is rethrown with the view's name added and the failing SQL kept. The first
        // failure stops the loop, so any later views are left in place.
        try {
            // The name is passed through identifier() before it is put into the DDL.
            db.exec(QStringLiteral("DROP VIEW IF EXISTS ") + identifier(it->name));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("The view %1 could not be removed: %2").arg(it->name, e.message()), e.sql());
        }
    }
}

// Views are created in list order, so each view's sources already exist when it is created.
void createViews(Db& db)
{
    for (const ViewDef& v : viewDefinitions()) {
        // A failure stops the loop at that view, and the error names the view that failed.
        try {
            db.exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(identifier(v.name), v.select));
            // SQLite accepts a view whose columns do not exist and fails only when it is read:
            // read it once, so that a broken view is found now and not by a screen.
            if (db.isSqlite())
                db.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(v.name)).finish();
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("The view %1 could not be created: %2").arg(v.name, e.message()), e.sql());
        }
    }
}

// Drops then recreates every view in one transaction. If a drop or create throws, the exception
// leaves the function before commit is reached.
void CreateViews(Db& db)
{
    // The transaction covers both the drop pass and the create pass, so they commit together.
    Transaction tx(db);
    dropViews(db);
    createViews(db);
    tx.commit();
}

// Installs nothing and ignores the database. It only returns the text telling the user that fee
// balances are kept by the program itself.
QString CreatProcedures(Db&)
{
    return QStringLiteral("No stored procedure is installed: fee balances are carried by the program.");
}

} // namespace school
