// The pupil register and what hangs off it: pictures, sibling groups, admissions paid,
// withdrawals, parental instructions, complaints; and the general contact list.
#include "store/SchemaTables.h"

namespace school {

// Appends the pupil tables, with Student pushed before the tables whose foreign keys name it. The
// pupil is identified by sTID, spelled that way both here and in every key that points at it; SNO
// must be unique but may be empty. GID is not null with default 0, so a pupil not placed in a
// group still carries GID 0 for the STGroup key.
void addStudentTables(std::vector<TableDef>& out)
{
    // Deleting a pupil group must never delete pupils: a group in use cannot be deleted.
    out.push_back(TableBuilder("Student")
                      .integer("SNO")
                      .integer("sTID").notNull()
                      .varchar("Name", 100)
                      .varchar("FName", 100)
                      .varchar("MName", 50)
                      .varchar("Guardian", 100)
                      .varchar("GRDContact", 200)
                      .date("DoB")
                      .date("DOA")
                      .varchar("Gender", 10)
                      .varchar("Religion", 50)
                      .varchar("Nationality", 100)
                      .varchar("Address", 255)
                      .varchar("Contact", 50)
                      .varchar("CellNo", 50)
                      .varchar("CNIC", 50)
                      .varchar("FormB", 20)
                      .varchar("FOccupation", 150)
                      .varchar("FQual", 150)
                      .varchar("MQual", 150)
                      .varchar("LastSchool", 150)
                      .varchar("LastClass", 50)
                      .varchar("AdmClass", 50)
                      .integer("ClassID")
                      .integer("SecID")
                      .varchar("SchSession", 10)
                      .flag("ACT")
                      .flag("NewStd")
                      .varchar("RegNo", 50)
                      .varchar("ADNo1", 50).varchar("ADNo2", 50).varchar("ADNo3", 50).varchar("ADNo4", 50)
                      .varchar("ADNo5", 50)
                      .flag("Hostel").def("0")
                      .integer("BusID").def("0")
                      .flag("Conc").def("0")
                      .integer("GID").notNull().def("0")
                      .integer("SMStmp").def("0")
                      .flag("SMSDone").def("0")
                      .flag("SLCRec")
                      .varchar("Remarks", 250)
                      .flag("isSchol").def("0")
                      .flag("isOrph").def("0")
                      .flag("IsTSon").def("0")
                      .integer("CNO")
                      .integer("RollNo")
                      .varchar("RNs", 20)
                      .flag("SLC")
                      .varchar("SLCause", 100)
                      .date("DateSLC")
                      .varchar("StAge", 20)
                      .integer("Promot")
                      .primaryKey({"sTID"})
                      .unique({"SNO"})
                      .foreignKey({"GID"}, "STGroup", {"GID"}, "RESTRICT")
                      .index({"ClassID", "SecID"})
                      .index({"SecID"})
                      .build());

    // At most one picture per pupil; the CASCADE key removes it together with the Student row.
    out.push_back(TableBuilder("StdPic")
                      .integer("STID").notNull()
                      .blob("Picture")
                      .bigint("FileLength")
                      .primaryKey({"STID"})
                      .foreignKey({"STID"}, "Student", {"sTID"}, "CASCADE")
                      .build());

    // A pupil is in at most one sibling group.
    out.push_back(TableBuilder("Sibling")
                      .integer("STID").notNull()
                      .integer("SBGID").notNull()
                      .primaryKey({"STID"})
                      .index({"SBGID"})
                      .build());

    // One admission row per pupil and session, so a pupil readmitted in a later session gets a
    // second row. SchSession here allows 50 characters against 10 in Student.
    out.push_back(TableBuilder("StdAdmission")
                      .integer("STID").notNull()
                      .varchar("SchSession", 50).notNull()
                      .date("AdmDate")
                      .money("AdmFee")
                      .primaryKey({"STID", "SchSession"})
                      .foreignKey({"STID"}, "Student", {"sTID"}, "CASCADE")
                      .build());

    // No key and no foreign key: a pupil may have any number of account lines, found through the
    // STID index, and they are not removed with the pupil.
    out.push_back(TableBuilder("StdAccounts")
                      .integer("SNO")
                      .integer("STID").notNull()
                      .varchar("Details", 200)
                      .real("Amount")
                      .index({"STID"})
                      .build());

    // Each withdrawal has its own SNO, so a pupil may be withdrawn more than once. STID may be
    // empty, but where it is set the CASCADE key removes the withdrawal rows along with the pupil;
    // name and father's name are held in the row itself.
    out.push_back(TableBuilder("Withdraw")
                      .integer("SNO").notNull()
                      .integer("STID")
                      .varchar("Name", 100)
                      .varchar("FName", 100)
                      .integer("ClassID")
                      .integer("SecID")
                      .date("DOW")
                      .flag("WD")
                      .varchar("Reason", 250)
                      .varchar("IssuedBy", 100)
                      .varchar("SignedBy", 100)
                      .varchar("SchSession", 10)
                      .primaryKey({"SNO"})
                      .foreignKey({"STID"}, "Student", {"sTID"}, "CASCADE")
                      .index({"STID"})
                      .build());

    // A pupil's instructions are numbered by SNO within his STID, and they go when the pupil is
    // deleted.
    out.push_back(TableBuilder("ParentalInst")
                      .integer("STID").notNull()
                      .integer("SNO").notNull()
                      .date("Dat")
                      .varchar("PName", 50)
                      .varchar("Relation", 50)
                      .varchar("Detail", 250)
                      .primaryKey({"STID", "SNO"})
                      .foreignKey({"STID"}, "Student", {"sTID"}, "CASCADE")
                      .build());

    // CpID alone is the key, so complaint numbers run across the whole school rather than per
    // pupil. StID names the pupil's sTID; the index serves one pupil's complaints, and the CASCADE
    // key removes them with the pupil.
    out.push_back(TableBuilder("Complaints")
                      .integer("StID").notNull()
                      .integer("CpID").notNull()
                      .date("Dated")
                      .varchar("CompBy", 200)
                      .varchar("Details", 500)
                      .varchar("ReferTo", 50)
                      .date("ReferDate")
                      .varchar("ActionTaken", 500)
                      .varchar("Resolved", 50)
                      .primaryKey({"CpID"})
                      .foreignKey({"StID"}, "Student", {"sTID"}, "CASCADE")
                      .index({"StID"})
                      .build());

    // Contact groups, keyed by their own GID; this GID is unrelated to Student.GID, which points
    // at STGroup.
    out.push_back(TableBuilder("PersonGroup")
                      .integer("GID").notNull()
                      .varchar("GroupName", 50)
                      .primaryKey({"GID"})
                      .build());

    // Deleting a contact group deletes its members: the contacts screen asks for exactly that
    // ("delete this group and all of its members?").
    out.push_back(TableBuilder("Persons")
                      .integer("PID").notNull()
                      .integer("GID")
                      .varchar("PName", 50)
                      .varchar("Address", 200)
                      .varchar("CellNo", 50)
                      .flag("Act").def("1")
                      .primaryKey({"PID"})
                      .foreignKey({"GID"}, "PersonGroup", {"GID"}, "CASCADE")
                      .index({"GID"})
                      .build());
}

} // namespace school
