// SMS messages and their send queues, the per-workstation ID-card pick lists and the
// upgrade's scratch table.
#include "store/SchemaTables.h"

namespace school {

void addMessagingTables(std::vector<TableDef>& out)
{
    // Class and section −99 mean "All" (or "Selected" pupils).
    out.push_back(TableBuilder("StdSMS")
                      .integer("SMID").notNull()
                      .date("Dat")
                      .flag("Typ")
                      .integer("ClassID")
                      .integer("SecID")
                      .text("TxtMain")
                      .text("txtSup")
                      .flag("done").def("0")
                      .primaryKey({"SMID"})
                      .build());

    out.push_back(TableBuilder("StdSMSDet")
                      .integer("SMID").notNull()
                      .integer("STID")
                      .varchar("Name", 100)
                      .varchar("CellNo", 50)
                      .text("TxtMain")
                      .flag("smsDone").def("0")
                      .date("Dat")
                      .integer("Classid")
                      .integer("SecID")
                      .varchar("Valu", 10)
                      .varchar("Reason", 250)
                      .index({"SMID"})
                      .build());

    // Category and designation −99 mean "All".
    out.push_back(TableBuilder("EmpSMS")
                      .integer("SMID").notNull()
                      .date("Dat")
                      .text("txtMain")
                      .integer("CID")
                      .integer("DgiD")
                      .flag("Done").def("0")
                      .primaryKey({"SMID"})
                      .build());

    out.push_back(TableBuilder("EmpSMSDet")
                      .integer("SMID").notNull()
                      .integer("EID")
                      .varchar("Name", 100)
                      .varchar("CellNo", 50)
                      .text("TxtMain")
                      .flag("smsDone").def("0")
                      .date("Dat")
                      .varchar("Reason", 250)
                      .index({"SMID"})
                      .build());

    // The last message number given out, per kind (0 pupils, 1 staff): a deleted message's
    // number is never given out again.
    out.push_back(TableBuilder("SMSNumber")
                      .integer("Kind").notNull()
                      .integer("LastID").notNull().def("0")
                      .primaryKey({"Kind"})
                      .build());

    // Pick lists of the ID-card screens, one list per workstation (CompN).
    out.push_back(TableBuilder("TempStIDCard")
                      .integer("STID").notNull()
                      .varchar("CompN", 50)
                      .index({"CompN"})
                      .build());

    out.push_back(TableBuilder("TempEmpIDCard")
                      .integer("EID").notNull()
                      .varchar("CompN", 50)
                      .index({"CompN"})
                      .build());

    // Scratch rows of the schema upgrade (sibling pairs into groups).
    out.push_back(TableBuilder("Temp")
                      .integer("SNO")
                      .integer("C1")
                      .integer("USRID")
                      .build());
}

} // namespace school
