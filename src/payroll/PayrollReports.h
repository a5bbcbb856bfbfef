// The printed salary sheets and staff lists: their layouts, with the queries they are bound to
// (columns in the order the layouts print them). Every salary report needs the view right of
// "Staff Accounts"; the staff lists that of "Staff Basics".
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QString>

namespace school::payroll {

struct PayrollReport {
    report::ReportLayout layout;
    Query query;
    bool landscape = false;
};

// The filters of "Salary Reporting"; 0 or empty leaves a filter out. The month range is the
// serial of the salary months (MonthCrt.SNO, held by each salary row as MCNo).
struct SalaryReportFilter {
    QString session;
    qint64 fromMonth = 0, toMonth = 0;          // MonthCrt serials
    QString fromText, toText;                   // for the caption
    qint64 categoryId = 0, designationId = 0;
    QString categoryName, designationName;
    qint64 eid = 0;
    QString employeeLabel;                      // Name + "  ( " + Designation + " )"
};
// "Schsession=...," " From :... To : ...," " Categ : ...," " Desig : ...," " Emp Name :..."; a part
// whose filter is empty stays empty (its comma stays): ",,,," with nothing chosen.
QString salaryReportCaption(const SalaryReportFilter& f);

// rptSalary over the filters, ordered by EID and the salary row's own serial, landscape:
// EID, Name, Mont, GPay, Dys, Pay, PrevC, Pother, DSec, DAdv, DOP, Dother, Total, PrevT, Paid, Bal.
PayrollReport salaryReport(const UserRights& rights, const SalaryReportFilter& f);
// rptSalary for one month ("Salary Details for the Month of : " + month), by EID.
PayrollReport monthSalaryReport(const UserRights& rights, const QString& mont);

// rptEmpSSlip: the employee's slip for the month with his running totals. Refused (title
// "Employee") when there is no such employee: "Employee does not exist with ID=" + number.
PayrollReport salarySlip(Db& db, const UserRights& rights, qint64 eid, const QString& mont);

// rptEmpSal: the structure of one employee with his particulars and net payable.
PayrollReport structureReport(Db& db, const UserRights& rights, qint64 eid);

// rptStaffSalary: the open month's net salary of every active employee with a row, with a
// signature column; category, designation and gender ("All", "Male", "Female") narrow it.
struct StaffFilter {
    qint64 categoryId = 0, designationId = 0;
    QString gender = QStringLiteral("All");
};
PayrollReport staffSalaryStatement(Db& db, const UserRights& rights, const StaffFilter& f);

// Lists of staff (view right of "Staff Basics"):
// rptEmp: EID, Name, FName, Designation, PhNo, DOA with the entry screen's search and filter.
PayrollReport staffListReport(const UserRights& rights, const QString& search, bool activeOnly);
// rptEmployee: EID, Name, FName, Designation, BPS, PhNo, Address, DOA, Prof by EID.
PayrollReport employeeRegisterReport(const UserRights& rights, bool activeOnly);
// rptStaffStatement: active staff by the filters, landscape, with "T O T A L :" and the count.
PayrollReport staffStatementReport(Db& db, const UserRights& rights, const StaffFilter& f);
// The grid of "Staff Listing": Name, FName, Gender, NIC, Designation, BPS, DOB, DOA, Academic,
// Prof, CategName of active staff by the filters.
Query staffListing(const StaffFilter& f);

// Runs the report as the preview shows it (the school header, the report's orientation).
report::ReportDocument runPayrollReport(Db& db, const PayrollReport& r);

} // namespace school::payroll
