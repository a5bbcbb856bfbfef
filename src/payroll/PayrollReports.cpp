/*
 * Builds PayrollReport values, each holding a ReportLayout, a Query of SQL with positional binds,
 * and a landscape flag. runPayrollReport hands these to report::RunReport. Every report builder
 * first requires the View right, on staff accounts for salary reports and on staff basics for
 * staff lists. Optional filters are added only for fields that are set, each appending a "?" and
 * its bind in the same order. Some builders read the database for header or footer figures before
 * the main query runs.
 */
#include "payroll/PayrollReports.h"

#include "core/Money.h"
#include "core/Refusal.h"
#include "payroll/PayrollCommon.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"
#include "reports/ReportRun.h"

#include <QDate>

namespace school::payroll {

using report::Align;
using report::ColumnSpec;
using report::FieldFormat;
using report::ReportLayout;

namespace {

// One format is shared by every money column below.
const FieldFormat kAmount = FieldFormat::number(0, true);
// Dates print with a two-digit year, e.g. 05-03-24.
const FieldFormat kShortDate = FieldFormat::date(QStringLiteral("dd-MM-yy"));

ReportLayout payrollLayout(const char* name, const char* title)
{
    return ReportLayout::list(QString::fromLatin1(name), QString::fromLatin1(title));
}

// Three text columns plus thirteen from the money list give sixteen columns, matching the sixteen
// fields of kSalaryColumns by position.
void salaryColumns(ReportLayout& r)
{
    std::vector<ColumnSpec> cols{{QStringLiteral("EID"), 500, FieldFormat::integer(), Align::Center},
                                 {QStringLiteral("Name"), 1900},
                                 {QStringLiteral("Month"), 950}};
    // The headings follow the field order of kSalaryColumns from GPay to Bal, so reordering one
    // without the other mislabels the columns.
    const char* money[] = {"Gr. Pay", "Days", "Pay", "P.Crd", "Other", "Sec. Adv", "D.Adv",
                           "D.O.Pay", "D.Other", "Total", "Previous", "Paid", "Balance"};
    for (const char* h : money)
        cols.push_back({QString::fromLatin1(h), QLatin1String(h) == QLatin1String("Days") ? 550 : 935,
                        QLatin1String(h) == QLatin1String("Days") ? FieldFormat::integer() : kAmount});
    r.columns(cols);
    // Counting from 0, indices 3 to 15 are the thirteen money columns, and 4 (Days) is left out of
    // the totals.
    r.totals({3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, QStringLiteral("Total"));
}

const char* const kSalaryColumns =
    "MonthSalary.EID, MonthSalary.Name, MonthSalary.Mont, MonthSalary.GPay, MonthSalary.Dys, MonthSalary.Pay, "
    "MonthSalary.PrevC, MonthSalary.Pother, MonthSalary.DSec, MonthSalary.DAdv, MonthSalary.DOP, MonthSalary.Dother, "
    "MonthSalary.Total, MonthSalary.PrevT, MonthSalary.Paid, MonthSalary.Bal";

// Returns " and ..." fragments, so the caller's SQL must already contain a where clause. A bind is
// appended for each fragment in the same order. Ids of 0 or below, and any gender other than
// exactly "Male" or "Female", add no filter. The table name is placed into the SQL text itself.
QString staffFilterSql(const StaffFilter& f, QVariantList& binds, const char* table)
{
    QString sql;
    const QString t = QString::fromLatin1(table);
    if (f.categoryId > 0) {
        sql += QStringLiteral(" and %1.CID = ?").arg(t);
        binds << f.categoryId;
    }
    if (f.designationId > 0) {
        sql += QStringLiteral(" and %1.Dgid = ?").arg(t);
        binds << f.designationId;
    }
    if (f.gender == QLatin1String("Male") || f.gender == QLatin1String("Female")) {
        sql += QStringLiteral(" and %1.Gender = ?").arg(t);
        binds << f.gender;
    }
    return sql;
}

} // namespace

// All five parts are joined even when empty, so with only a session S the caption reads
// "Schsession=S,,,,".
QString salaryReportCaption(const SalaryReportFilter& f)
{
    QStringList parts;
    parts << (f.session.isEmpty() ? QString() : QStringLiteral("Schsession=") + f.session);
    // The month range is shown only when both ends are set, matching the filter in salaryReport.
    parts << (f.fromMonth > 0 && f.toMonth > 0 ? QStringLiteral(" From :") + f.fromText + QStringLiteral(" To : ") + f.toText
                                               : QString());
    parts << (f.categoryId > 0 ? QStringLiteral(" Categ : ") + f.categoryName : QString());
    parts << (f.designationId > 0 ? QStringLiteral(" Desig : ") + f.designationName : QString());
    parts << (f.eid > 0 ? QStringLiteral(" Emp Name :") + f.employeeLabel : QString());
    return parts.join(QLatin1Char(','));
}

PayrollReport salaryReport(const UserRights& rights, const SalaryReportFilter& f)
{
    requireRight(rights, kStaffAccounts, Right::View);
    // "where 1 = 1" lets every optional filter start with " and".
    QString sql = QStringLiteral("select %1 from MonthSalary inner join Emp on Emp.EID = MonthSalary.EID where 1 = 1")
                      .arg(QLatin1String(kSalaryColumns));
    QVariantList binds;
    if (!f.session.isEmpty()) {
        sql += QStringLiteral(" and MonthSalary.SchSession = ?");
        binds << f.session;
    }
    if (f.fromMonth > 0 && f.toMonth > 0) {
        // The range is inclusive and compares fromMonth and toMonth with MCNo.
        sql += QStringLiteral(" and MonthSalary.MCNo >= ? and MonthSalary.MCNo <= ?");
        binds << f.fromMonth << f.toMonth;
    }
    if (f.categoryId > 0) {
        sql += QStringLiteral(" and Emp.CID = ?");
        binds << f.categoryId;
    }
    if (f.designationId > 0) {
        sql += QStringLiteral(" and Emp.Dgid = ?");
        binds << f.designationId;
    }
    if (f.eid > 0) {
        sql += QStringLiteral(" and MonthSalary.EID = ?");
        binds << f.eid;
    }
    sql += QStringLiteral(" order by MonthSalary.EID, MonthSalary.SNO");
    ReportLayout r = payrollLayout("rptSalary", "S ALARY SHEET");
    r.reportHeader.textRow(QStringLiteral("Label2"), salaryReportCaption(f), Align::Left).bold();
    r.reportHeader.textRow(QStringLiteral("lblDate"),
                           QStringLiteral("Reporting Date : ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")),
                           Align::Right);
    salaryColumns(r);
    // The last member is the landscape flag, which is on for the full salary sheet.
    return {r, {sql, binds}, true};
}

PayrollReport monthSalaryReport(const UserRights& rights, const QString& mont)
{
    requireRight(rights, kStaffAccounts, Right::View);
    ReportLayout r = payrollLayout("rptSalary", "S ALARY SHEET");
    r.reportHeader.textRow(QStringLiteral("Label2"), QStringLiteral("Salary Details for the Month of : ") + mont, Align::Left)
        .bold();
    salaryColumns(r);
    return {r,
            {QStringLiteral("select %1 from MonthSalary where MonthSalary.Mont = ? order by MonthSalary.EID")
                 .arg(QLatin1String(kSalaryColumns)),
             {mont}},
            true};
}

PayrollReport salarySlip(Db& db, const UserRights& rights, qint64 eid, const QString& mont)
{
    requireRight(rights, kStaffAccounts, Right::View);
    // The refusal names txtEID as the field at fault.
    if (!db.lookup(QStringLiteral("select EID from Emp where EID = ?"), {eid}).found())
        throw Refusal(QStringLiteral("Employee"), QStringLiteral("Employee does not exist with ID=") + QString::number(eid),
                      QStringLiteral("txtEID"));
    // An aggregate without group by returns exactly one row, and coalesce turns an employee with
    // no months into zeros, so sums.front() is always present.
    const auto sums = db.rows(QStringLiteral("select coalesce(sum(PrevC), 0), coalesce(sum(Pother), 0), coalesce(sum(DAdv), 0), "
                                             "coalesce(sum(DOP), 0), coalesce(sum(Dother), 0) from MonthSalary where EID = ?"),
                              {eid});
    // amount(i) formats the i-th sum from sums as money text.
    const auto amount = [&](int i) { return Money::units(Money::unitsOf(sums.front()[i])).text(); };
    const SecuritySummary sec = securitySummary(db, eid);
    const AdvanceSummary adv = advanceSummary(db, eid);

    ReportLayout r = payrollLayout("rptEmpSSlip", "SALARY SLIP");
    r.reportHeader.textRow(QStringLiteral("lblMonth"), QStringLiteral("Month : ") + mont, Align::Left).bold();
    // One row: the particulars and the month's figures, label beside value.
    struct Line {
        const char* label;
        const char* column;
        bool money;
    };
    // Left lines place a label at x 0 and a field at 2100; right lines use 5200 and 7900. Each
    // line steps down kRowHeight + 40.
    const Line left[] = {{"Employee ID:", "EID", false}, {"Name:", "Name", false}, {"Father Name:", "FName", false},
                         {"Designation:", "Designation", false}, {"Category:", "CategName", false}, {"BPS:", "BPS", false},
                         {"Session:", "SchSession", false}, {"Gross Basic Pay:", "GPay", true}, {"Days:", "Dys", false},
                         {"Basic Pay:", "Pay", true}};
    const Line right[] = {{"Previous Credit:", "PrevC", true}, {"Other Credit:", "Pother", true},
                          {"Deduction in Advance:", "DAdv", true}, {"Deduction in Over Payment:", "DOP", true},
                          {"Other Deductions:", "Dother", true}, {"Security Deposite:", "DSec", true},
                          {"Total:", "Total", true}, {"Previous Balance:", "PrevT", true}, {"Paid:", "Paid", true},
                          {"Balance:", "Bal", true}};
    int y = 0;
    for (const Line& l : left) {
        r.detail.label(QString::fromLatin1(l.label), 0, y, 2000).bold();
        r.detail.field(QString::fromLatin1(l.column), 2100, y, 2800, report::kRowHeight,
                       l.money ? kAmount : FieldFormat::text());
        y += report::kRowHeight + 40;
    }
    // y goes back to 0 so the right column lines up row by row with the left; both lists have ten
    // lines.
    y = 0;
    for (const Line& l : right) {
        r.detail.label(QString::fromLatin1(l.label), 5200, y, 2600).bold();
        r.detail.field(QString::fromLatin1(l.column), 7900, y, 1800, report::kRowHeight, kAmount).align(Align::Right);
        y += report::kRowHeight + 40;
    }
    // After the right column, y is ten steps down, and 200 more opens a gap before the totals.
    y += 200;
    const QString totals[][2] = {{QStringLiteral("LbPrc"), QStringLiteral("Previous credit, all months: ") + amount(0)},
                                 {QStringLiteral("LbpOth"), QStringLiteral("Other credit, all months: ") + amount(1)},
                                 {QStringLiteral("LbDAD"), QStringLiteral("Advance deducted, all months: ") + amount(2)},
                                 {QStringLiteral("LbDoP"), QStringLiteral("Over payment deducted, all months: ") + amount(3)},
                                 {QStringLiteral("LbOth"), QStringLiteral("Other deductions, all months: ") + amount(4)},
                                 {QStringLiteral("Label40"),
                                  QStringLiteral("Balance in Advance: ") + Money::units(adv.balance()).text()},
                                 {QStringLiteral("LbSec"),
                                  QStringLiteral("Security Deposite Total: ") + Money::units(sec.deposited).text()},
                                 {QStringLiteral("Label42"), QStringLiteral("Security Paid: ") + Money::units(sec.paidBack).text()},
                                 {QStringLiteral("Label44"),
                                  QStringLiteral("Security Balance: ") + Money::units(sec.balance()).text()}};
    // These lines are fixed labels with text computed now, not fields filled from the query.
    for (const auto& t : totals) {
        r.detail.label(t[1], 0, y, 9700).named(t[0]);
        y += report::kRowHeight + 20;
    }
    r.detail.height = y + 200;
    // The left joins keep the row when an employee has no designation or category; the inner join
    // on MonthSalary needs a salary row for that month.
    return {r,
            {QStringLiteral("select Emp.EID, Emp.Name, Emp.FName, Designations.Designation, StaffCateg.CategName, Emp.BPS, "
                            "MonthSalary.SchSession, MonthSalary.GPay, MonthSalary.Dys, MonthSalary.Pay, MonthSalary.PrevC, "
                            "MonthSalary.Pother, MonthSalary.DAdv, MonthSalary.DOP, MonthSalary.Dother, MonthSalary.DSec, "
                            "MonthSalary.Total, MonthSalary.PrevT, MonthSalary.Paid, MonthSalary.Bal from MonthSalary "
                            "inner join Emp on Emp.EID = MonthSalary.EID "
                            "left join Designations on Designations.DgID = Emp.Dgid "
                            "left join StaffCateg on StaffCateg.CID = Emp.CID "
                            "where MonthSalary.EID = ? and MonthSalary.Mont = ?"),
             {eid, mont}},
            false};
}

PayrollReport structureReport(Db& db, const UserRights& rights, qint64 eid)
{
    requireRight(rights, kStaffAccounts, Right::View);
    const auto emp = db.rows(QStringLiteral("select Name, FName, DOA, Address from Emp where EID = ?"), {eid});
    if (emp.empty())
        throw Refusal(QStringLiteral("Employee"), QStringLiteral("Employee does not exist with ID=") + QString::number(eid));
    // An employee without a structure gets a default SalaryStructure, and its netPayable feeds the
    // footer.
    const auto s = loadStructure(db, rights, eid).value_or(SalaryStructure{});
    ReportLayout r = payrollLayout("rptEmpSal", "Employee Salary");
    const Row& e = emp.front();
    r.reportHeader.textRow(QStringLiteral("Label5"), QStringLiteral("Name: ") + e[0].toString(), Align::Left).bold();
    r.reportHeader.textRow(QStringLiteral("Label6"), QStringLiteral("Father Name: ") + e[1].toString(), Align::Left);
    r.reportHeader.textRow(QStringLiteral("Label7"),
                           QStringLiteral("Date of Appointment: ") + toDate(e[2]).toString(QStringLiteral("dd/MM/yyyy")),
                           Align::Left);
    r.reportHeader.textRow(QStringLiteral("Label8"), QStringLiteral("Address: ") + e[3].toString(), Align::Left);
    // These seven columns take the fields of the BalSheet query below in order, while the footer
    // figure comes from loadStructure instead.
    r.columns({{QStringLiteral("Monthly Salary"), 1400, kAmount}, {QStringLiteral("Previous Credet"), 1400, kAmount},
               {QStringLiteral("Other"), 1200, kAmount}, {QStringLiteral("Deduction in Advance"), 1500, kAmount},
               {QStringLiteral("Over Payment"), 1300, kAmount}, {QStringLiteral("Others"), 1200, kAmount},
               {QStringLiteral("Security"), 1200, kAmount}});
    r.reportFooter.textRow(QStringLiteral("Label17"), QStringLiteral("Net Payable: ") + Money::units(s.netPayable()).text(),
                           Align::Right)
        .bold();
    return {r,
            {QStringLiteral("select Pay, PrevC, Pother, DAdv, DOP, Dother, DSec from BalSheet where EID = ?"), {eid}},
            false};
}

PayrollReport staffSalaryStatement(Db& db, const UserRights& rights, const StaffFilter& f)
{
    requireRight(rights, kStaffAccounts, Right::View);
    // The statement always uses the open salary month; the caller chooses no month.
    const QString mont = openSalaryMonth(db);
    QVariantList binds{mont};
    QString sql = QStringLiteral(
        "select MonthSalary.EID, Emp.Name, Emp.Gender, Designations.Designation, Emp.BPS, MonthSalary.Total, '' as Signature "
        "from MonthSalary inner join Emp on Emp.EID = MonthSalary.EID "
        "inner join Designations on Designations.DgID = Emp.Dgid where Emp.ACT = 1 and MonthSalary.Mont = ?");
    // binds already holds mont, so the filter binds follow it in placeholder order.
    sql += staffFilterSql(f, binds, "Emp");
    sql += QStringLiteral(" order by MonthSalary.EID");
    ReportLayout r = payrollLayout("rptStaffSalary", "STAFF SALARY STATEMENT");
    r.reportHeader.textRow(QStringLiteral("Label1"), QStringLiteral("Month : ") + mont, Align::Left).bold();
    r.reportHeader.textRow(QStringLiteral("lblDate"),
                           QStringLiteral("Date: ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")), Align::Right);
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 3200},
               {QStringLiteral("Gender"), 1000},
               {QStringLiteral("Dedignation"), 2400},
               {QStringLiteral("BPS"), 700, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Salary"), 1500, kAmount},
               {QStringLiteral("Signature"), 4000}});
    // Taller rows leave room for a signature in the last column.
    r.detail.height = report::kRowHeight + 260;
    // Column 5, counting from 0, is Salary.
    r.totals({5});
    r.reportFooter.label(QStringLiteral("Account Officer"), 600, 900, 2500).bold();
    r.reportFooter.label(QStringLiteral("Principal"), 10000, 900, 2500).bold();
    r.reportFooter.picture(QStringLiteral("Acctt"), 600, 300, 2000, 550);
    r.reportFooter.picture(QStringLiteral("Prpl"), 10000, 300, 2000, 550);
    return {r, {sql, binds}, true};
}

PayrollReport staffListReport(const UserRights& rights, const QString& search, bool activeOnly)
{
    requireRight(rights, kStaffBasics, Right::View);
    // '!' is declared as the LIKE escape character, and the name is compared in lower case.
    QString sql = QStringLiteral(
        "select Emp.EID, Emp.Name, Emp.FName, Designations.Designation, Emp.PhNo, Emp.DOA from Emp "
        "inner join Designations on Designations.DgID = Emp.Dgid inner join StaffCateg on StaffCateg.CID = Emp.CID "
        "where lower(Emp.Name) like ? escape '!'");
    if (activeOnly)
        sql += QStringLiteral(" and Emp.ACT <> 0");
    sql += QStringLiteral(" order by Emp.EID");
    QString pattern = likeContains(search.trimmed());
    pattern.remove(0, 1);
    ReportLayout r = payrollLayout("rptEmp", "List of Employees");
    r.columns({{QStringLiteral("EID"), 700, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 2700},
               {QStringLiteral("Father Name"), 2500},
               {QStringLiteral("Designation"), 1800},
               {QStringLiteral("Phone No"), 1400},
               {QStringLiteral("Appointed"), 1200, kShortDate}});
    return {r, {sql, {pattern}}, false};
}

PayrollReport employeeRegisterReport(const UserRights& rights, bool activeOnly)
{
    requireRight(rights, kStaffBasics, Right::View);
    QString sql = QStringLiteral(
        "select Emp.EID, Emp.Name, Emp.FName, Designations.Designation, Emp.BPS, Emp.PhNo, Emp.Address, Emp.DOA, Emp.Prof "
        "from Emp inner join Designations on Designations.DgID = Emp.Dgid");
    // Here any non-zero ACT counts as active, whereas staffListing and the statements require ACT
    // = 1.
    if (activeOnly)
        sql += QStringLiteral(" where Emp.ACT <> 0");
    sql += QStringLiteral(" order by Emp.EID");
    ReportLayout r = payrollLayout("rptEmployee", "Staff Register");
    r.columns({{QStringLiteral("EID"), 600, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 2200},
               {QStringLiteral("Father Name"), 2000},
               {QStringLiteral("Designation"), 1600},
               {QStringLiteral("BPS"), 600, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Phone No"), 1300},
               {QStringLiteral("Address"), 2600},
               {QStringLiteral("Appointed"), 1100, kShortDate},
               {QStringLiteral("Professional"), 1600}});
    return {r, {sql, {}}, true};
}

// Returns only the query, with no layout and no rights check.
Query staffListing(const StaffFilter& f)
{
    QVariantList binds;
    QString sql = QStringLiteral(
        "select Emp.Name, Emp.FName, Emp.Gender, Emp.NIC, Designations.Designation, Emp.BPS, Emp.DoB, Emp.DOA, Emp.Academic, "
        "Emp.Prof, StaffCateg.CategName from Emp inner join Designations on Designations.DgID = Emp.Dgid "
        "inner join StaffCateg on StaffCateg.CID = Emp.CID where Emp.ACT = 1");
    sql += staffFilterSql(f, binds, "Emp");
    sql += QStringLiteral(" order by Emp.EID");
    return {sql, binds};
}

PayrollReport staffStatementReport(Db& db, const UserRights& rights, const StaffFilter& f)
{
    requireRight(rights, kStaffBasics, Right::View);
    QVariantList binds;
    QString where = QStringLiteral(" where Emp.ACT = 1") + staffFilterSql(f, binds, "Emp");
    const QString from = QStringLiteral(" from Emp inner join Designations on Designations.DgID = Emp.Dgid");
    // The count shares its from, where and binds with the listing query, so the footer total
    // matches the rows printed.
    const qint64 staff = db.scalar(QStringLiteral("select count(*)") + from + where, binds).toLongLong();
    ReportLayout r = payrollLayout("rptStaffStatement", "STAFF STATEMENT");
    r.reportHeader.textRow(QStringLiteral("lblDate"),
                           QStringLiteral("Reporting Date : ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")),
                           Align::Right);
    r.columns({{QStringLiteral("ID"), 500, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 2100},
               {QStringLiteral("Father's Name"), 2000},
               {QStringLiteral("Designation"), 1600},
               {QStringLiteral("BPS"), 500, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Contact No"), 1400},
               {QStringLiteral("Date of App"), 1200, kShortDate},
               {QStringLiteral("Acad.Qualification"), 1800},
               {QStringLiteral("Prof. Qual."), 1600},
               {QStringLiteral("Date of Birth"), 1200, kShortDate},
               {QStringLiteral("Gndr"), 600, FieldFormat::text(), Align::Center}});
    r.reportFooter.textRow(QStringLiteral("lblTotal"), QStringLiteral("T O T A L :  ") + QString::number(staff), Align::Left)
        .bold();
    // substr keeps only the first letter of Gender for the narrow Gndr column.
    const QString sql = QStringLiteral("select Emp.EID, Emp.Name, Emp.FName, Designations.Designation, Emp.BPS, Emp.PhNo, "
                                       "Emp.DOA, Emp.Academic, Emp.Prof, Emp.DoB, substr(Emp.Gender, 1, 1) as GND")
                        + from + where + QStringLiteral(" order by Emp.EID");
    return {r, {sql, binds}, true};
}

report::ReportDocument runPayrollReport(Db& db, const PayrollReport& r)
{
    report::ReportFlags flags;
    // Only the landscape setting is copied; the other flags keep their defaults.
    flags.landscape = r.landscape;
    return report::RunReport(db, r.layout, r.query.sql, r.query.binds, flags);
}

} // namespace school::payroll
