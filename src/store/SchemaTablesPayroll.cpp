// Staff register, salary structures, salary months and rows, advances and security deposits.
#include "store/SchemaTables.h"

namespace school {

// Appends the payroll table definitions to out. The tables are tied together by EID, CID and DgID
// columns, but of all of them only StaffSecurity declares a foreign key.
void addPayrollTables(std::vector<TableDef>& out)
{
    // Staff categories, keyed by CID. Designations and Emp point at a category through their own
    // CID column, with no declared foreign key, so removing a category leaves those values in
    // place.
    out.push_back(TableBuilder("StaffCateg")
                      .integer("CID").notNull()
                      .varchar("CategName", 50)
                      .primaryKey({"CID"})
                      .build());

    // Each designation may name its category through CID, which may be left empty.
    out.push_back(TableBuilder("Designations")
                      .integer("DgID").notNull()
                      .varchar("Designation", 50)
                      .integer("CID")
                      .primaryKey({"DgID"})
                      .build());

    // The employee register, keyed by EID. Only StaffSecurity is deleted along with an employee:
    // EmpPic, BalSheet, MonthSalary and Advance hold EID without a declared link, so their rows
    // stay behind when an employee row is removed. SMS and SMStmp start at 0.
    out.push_back(TableBuilder("Emp")
                      .integer("EID").notNull()
                      .varchar("Name", 100)
                      .varchar("FName", 100)
                      .date("DoB")
                      .date("DOA")
                      .varchar("PhNo", 50)
                      .varchar("Address", 200)
                      .varchar("Gender", 10)
                      .varchar("NIC", 50)
                      .varchar("Academic", 100)
                      .varchar("Prof", 100)
                      .flag("ACT")
                      .integer("CID")
                      .integer("Dgid")
                      .integer("BPS")
                      .varchar("Mstatus", 20)
                      .varchar("SMSTo", 40)
                      .varchar("SMSRel", 40)
                      .varchar("SMSContact", 20)
                      .date("DORet")
                      .varchar("RetRem", 200)
                      .flag("SMS").def("0")
                      .integer("SMStmp").def("0")
                      .varchar("Desg", 50)
                      .primaryKey({"EID"})
                      .build());

    // At most one picture per employee, stored as a blob, with its length in FileLength.
    out.push_back(TableBuilder("EmpPic")
                      .integer("EID").notNull()
                      .blob("Picture")
                      .bigint("FileLength")
                      .primaryKey({"EID"})
                      .build());

    // The salary structure: one row per employee.
    out.push_back(TableBuilder("BalSheet")
                      .integer("EID").notNull()
                      .varchar("Name", 100)
                      .money("Pay").def("0")
                      .money("PrevC").def("0")
                      .money("Pother").def("0")
                      .money("DAdv").def("0")
                      .money("DOP").def("0")
                      .money("Dother").def("0")
                      .money("DSec").def("0")
                      .flag("ACT")
                      .varchar("USR", 100)
                      .primaryKey({"EID"})
                      .build());

    // Salary months: Mont is unique, so each month name is opened once. The partial unique index
    // covers only rows with Clos = 0, which allows any number of closed months but at most one
    // open month, the same rule FeeMonthCrt keeps for fee months.
    out.push_back(TableBuilder("MonthCrt")
                      .integer("SNO").notNull()
                      .varchar("Mont", 20).notNull()
                      .integer("Yr")
                      .integer("MonthNo")
                      .flag("Clos").notNull().def("0")
                      .primaryKey({"SNO"})
                      .unique({"Mont"})
                      .uniqueWhere("ux_MonthCrt_open", {"Clos"}, "Clos = 0")
                      .build());

    // One row per employee and salary month, numbered 1, 2, 3 ... per employee.
    out.push_back(TableBuilder("MonthSalary")
                      .integer("SNO").notNull()
                      .integer("EID").notNull()
                      .varchar("Name", 100)
                      .varchar("Mont", 20).notNull()
                      .integer("MonthNo")
                      .varchar("SchSession", 10)
                      .date("Dat")
                      .integer("MCNo")
                      .money("GPay").def("0")
                      .integer("Dys")
                      .money("Pay").def("0")
                      .money("PrevC").def("0")
                      .money("Pother").def("0")
                      .money("DAdv").def("0")
                      .money("DOP").def("0")
                      .money("Dother").def("0")
                      .money("DSec").def("0")
                      .money("Total").def("0")
                      .money("PrevT").def("0")
                      .money("Paid").def("0")
                      .money("Bal").def("0")
                      .flag("Clos").def("0")
                      // 1 once the month's additions and deductions were typed on the payment
                      // screen: generating the month again keeps them instead of the structure's.
                      .flag("Edited").def("0")
                      .primaryKey({"EID", "SNO"})
                      .unique({"EID", "Mont"})
                      .index({"Mont"})
                      .build());

    // An employee's advance ledger, its rows numbered by SNO within each EID. Credit, Debit and
    // Bal start at 0; the schema stores Bal as given and does not work it out from the other two.
    out.push_back(TableBuilder("Advance")
                      .integer("SNO").notNull()
                      .integer("EID").notNull()
                      .varchar("Name", 100)
                      .varchar("Mont", 20)
                      .date("Dat")
                      .money("Credit").def("0")
                      .money("Debit").def("0")
                      .money("Bal").def("0")
                      .varchar("USR", 100)
                      .primaryKey({"EID", "SNO"})
                      .build());

    // One deposit row per employee and month; Mont here allows 50 characters against 20 in the
    // other payroll tables. The CASCADE key removes an employee's deposit rows together with his
    // Emp row.
    out.push_back(TableBuilder("StaffSecurity")
                      .integer("EID").notNull()
                      .varchar("Mont", 50).notNull()
                      .date("dat")
                      .money("Security")
                      .money("Paid")
                      .primaryKey({"EID", "Mont"})
                      .foreignKey({"EID"}, "Emp", {"EID"}, "CASCADE")
                      .build());
}

} // namespace school
