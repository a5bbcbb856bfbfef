// Cash book scratch, cash in hand, bank ledger, expenses, fixed assets and the store.
#include "store/SchemaTables.h"

#include <cstdio>

namespace school {

void addAccountsTables(std::vector<TableDef>& out)
{
    // Daily expenditure statement, rebuilt by each run. Like General, each run owns the rows
    // carrying its RunID, so two workstations never empty each other's statement. The day
    // columns are D1 .. D31 (plain names that need no quoting on either database).
    TableBuilder cb("CashBook");
    cb.bigint("RunID").notNull().def("0").integer("HNO").varchar("HeadName", 100);
    for (int d = 1; d <= 31; ++d) {
        char name[4];
        std::snprintf(name, sizeof name, "D%d", d);
        cb.real(name);
    }
    cb.real("Total").index({"RunID"});
    out.push_back(cb.build());

    out.push_back(TableBuilder("CashinHand")
                      .integer("SNO").notNull()
                      .date("Dat")
                      .varchar("Details", 200)
                      .money("Amount")
                      .primaryKey({"SNO"})
                      .build());

    out.push_back(TableBuilder("Bank")
                      .integer("BSNO").notNull()
                      .varchar("Name", 100)
                      .varchar("AccNo", 50)
                      .varchar("Contact", 50)
                      .primaryKey({"BSNO"})
                      .build());

    // Amounts carry two decimals for tax entries.
    out.push_back(TableBuilder("BStat")
                      .integer("Nbr").notNull()
                      .integer("BSNO")
                      .date("Dat")
                      .varchar("W_D", 20)
                      .varchar("Detail", 250)
                      .real("Amount")
                      .real("Bal")
                      .varchar("USR", 100)
                      .primaryKey({"Nbr"})
                      .index({"BSNO"})
                      .build());

    out.push_back(TableBuilder("ExpHead")
                      .integer("EHead").notNull()
                      .varchar("HName", 100)
                      .primaryKey({"EHead"})
                      .build());

    out.push_back(TableBuilder("Exp")
                      .integer("SNO").notNull()
                      .date("Dat")
                      .integer("EHead")
                      .varchar("HName", 100)
                      .varchar("Details", 250)
                      .money("Amount")
                      .varchar("USR", 100)
                      .primaryKey({"SNO"})
                      .index({"Dat"})
                      .index({"EHead"})
                      .build());

    out.push_back(TableBuilder("FixAss")
                      .integer("SNO").notNull()
                      .varchar("Name", 100)
                      .varchar("Details", 250)
                      .integer("Qty")
                      .money("Cost")
                      .money("Total")
                      .primaryKey({"SNO"})
                      .build());

    // The store. Suppliers, categories and items in use cannot be deleted (their cards and
    // lines are history); a purchase card or an invoice takes its own lines with it.
    out.push_back(TableBuilder("Supplier")
                      .integer("SID").notNull()
                      .varchar("Name", 200)
                      .varchar("Address", 200)
                      .varchar("Contact", 50)
                      .money("Balance").def("0")
                      .primaryKey({"SID"})
                      .build());

    // One account entry per purchase card (RefNo); amounts in whole units.
    out.push_back(TableBuilder("SuppAcc")
                      .integer("SNO")
                      .date("Dat")
                      .integer("RefNo")
                      .integer("SID")
                      .varchar("Details", 200)
                      .money("BillTot")
                      .money("Credit")
                      .money("Debit")
                      .money("Balance")
                      .integer("USRID")
                      .varchar("CompN", 50)
                      .unique({"RefNo"})
                      .foreignKey({"SID"}, "Supplier", {"SID"}, "RESTRICT")
                      .index({"SID"})
                      .build());

    // The category number is CatID: "ctid" is a system column name on PostgreSQL.
    out.push_back(TableBuilder("Category")
                      .integer("CatID").notNull()
                      .varchar("CName", 50)
                      .primaryKey({"CatID"})
                      .build());

    out.push_back(TableBuilder("Stock")
                      .integer("SNO").notNull()
                      .varchar("Code", 50).notNull()
                      .varchar("Name", 200).notNull()
                      .real("CostP")
                      .real("SaleP")
                      .real("Qty").def("0")
                      .integer("CatID")
                      .primaryKey({"Code"})
                      .unique({"SNO"})
                      .foreignKey({"CatID"}, "Category", {"CatID"}, "RESTRICT")
                      .build());

    // Card numbers are the largest + 1 taken by the program (from 122 on an empty table).
    out.push_back(TableBuilder("PurchM")
                      .integer("CRD").notNull()
                      .date("Dat")
                      .integer("SID")
                      .integer("USRID")
                      .primaryKey({"CRD"})
                      .foreignKey({"SID"}, "Supplier", {"SID"}, "RESTRICT")
                      .index({"SID"})
                      .build());

    out.push_back(TableBuilder("Purchase")
                      .integer("SNO")
                      .integer("Crd")
                      .varchar("Code", 50)
                      .varchar("Name", 200)
                      .real("CostP")
                      .real("SaleP")
                      .real("Qty")
                      .real("Net")
                      .foreignKey({"Crd"}, "PurchM", {"CRD"}, "CASCADE")
                      .foreignKey({"Code"}, "Stock", {"Code"}, "RESTRICT")
                      .index({"Crd"})
                      .index({"Code"})
                      .build());

    out.push_back(TableBuilder("TempStock")
                      .integer("SNO")
                      .varchar("Code", 50)
                      .varchar("Name", 80)
                      .integer("PQTy")
                      .real("CostP")
                      .real("SaleP")
                      .integer("Qty")
                      .real("Net")
                      .varchar("CompN", 50)
                      .index({"CompN"})
                      .build());

    // Invoice numbers are the largest + 1 taken by the program (from 609 on an empty table).
    out.push_back(TableBuilder("InvM")
                      .integer("InvNo").notNull()
                      .date("Dat")
                      .integer("CID")
                      .integer("USRID")
                      .primaryKey({"InvNo"})
                      .build());

    out.push_back(TableBuilder("Invoice")
                      .integer("SNO")
                      .integer("Invno")
                      .varchar("Code", 50)
                      .varchar("Name", 200)
                      .real("SaleP")
                      .real("Qty")
                      .real("CostP")
                      .real("Disc")
                      .real("NET")
                      .real("Profit")
                      .foreignKey({"Invno"}, "InvM", {"InvNo"}, "CASCADE")
                      .foreignKey({"Code"}, "Stock", {"Code"}, "RESTRICT")
                      .index({"Invno"})
                      .index({"Code"})
                      .build());
}

} // namespace school
