// Sessions, classes and sections, promotion map, transport, holidays, syllabus and pupil groups.
#include "store/SchemaTables.h"

namespace school {

// Tables are appended so that a parent precedes its children: ELevels comes before Classes, whose
// ELID refers to it.
void addAcademicsTables(std::vector<TableDef>& out)
{
    // SchSession is unique, so other tables can refer to a session by its text; Act starts at 0 on
    // each new row.
    out.push_back(TableBuilder("Sessions")
                      .integer("SNID").notNull()
                      .integer("SNYr")
                      .varchar("SchSession", 10).notNull()
                      .flag("Act").notNull().def("0")
                      .primaryKey({"SNID"})
                      .unique({"SchSession"})
                      .build());

    // Keyed by ELID alone; seedDatabase adds level 1 when it is missing.
    out.push_back(TableBuilder("ELevels")
                      .integer("ELID").notNull()
                      .varchar("LevelName", 50)
                      .primaryKey({"ELID"})
                      .build());

    // A level in use cannot be deleted: deleting it must never take classes with it.
    out.push_back(TableBuilder("Classes")
                      .integer("ClassID").notNull()
                      .varchar("Name", 50)
                      .varchar("CLevel", 5)
                      .integer("ELID")
                      .primaryKey({"ClassID"})
                      .foreignKey({"ELID"}, "ELevels", {"ELID"}, "RESTRICT")
                      .build());

    // The index on ClassID lets the sections of one class be read without scanning the table.
    out.push_back(TableBuilder("Sect")
                      .integer("SecID").notNull()
                      .varchar("NAME", 50)
                      .varchar("Classes", 50)
                      .integer("ClassID")
                      .varchar("SecGender", 10)
                      .primaryKey({"SecID"})
                      .index({"ClassID"})
                      .build());

    // The key allows at most one row per session, class and section. Each row stores the class and
    // section names beside their ids, and PClassid and PSecID with their names alongside.
    out.push_back(TableBuilder("Promotion")
                      .varchar("SchSession", 10).notNull()
                      .integer("SNO")
                      .integer("ClassID").notNull()
                      .varchar("ClassName", 50)
                      .integer("SecID").notNull()
                      .varchar("SecName", 50)
                      .integer("PClassid")
                      .varchar("PClassName", 50)
                      .integer("PSecID")
                      .varchar("PSecName", 50)
                      .primaryKey({"SchSession", "ClassID", "SecID"})
                      .build());

    // Fee is a money column, stored as a BigInt in whole units.
    out.push_back(TableBuilder("TripFee")
                      .integer("ID").notNull()
                      .varchar("Name", 100)
                      .money("Fee")
                      .primaryKey({"ID"})
                      .build());

    // VID is also the whole primary key of TranspTime, which allows one timetable row per vehicle.
    out.push_back(TableBuilder("Transport")
                      .integer("VID").notNull()
                      .varchar("VRegNo", 50)
                      .varchar("VType", 50)
                      .varchar("DriverName", 100)
                      .varchar("Contact", 50)
                      .integer("Rout")
                      .primaryKey({"VID"})
                      .build());

    // One timetable row per vehicle.
    out.push_back(TableBuilder("TranspTime")
                      .integer("VID").notNull()
                      .varchar("StopName", 50)
                      .varchar("DepTime", 50)
                      .varchar("ArvTime", 50)
                      .primaryKey({"VID"})
                      .build());

    // SNO is unique only within a session, so holiday 1 of one session and holiday 1 of the next
    // can both exist.
    out.push_back(TableBuilder("Holidays")
                      .integer("SNO").notNull()
                      .varchar("HolidayName", 100)
                      .date("DatF")
                      .date("DatT")
                      .varchar("SchSession", 10).notNull()
                      .primaryKey({"SchSession", "SNO"})
                      .build());

    // The twelve month columns run from April to March, each holding unbounded text. The key
    // allows one row per session, class and subject number.
    out.push_back(TableBuilder("Syllabus")
                      .integer("ClassID").notNull()
                      .integer("SBID").notNull()
                      .varchar("Subject", 50)
                      .varchar("SchSession", 10).notNull()
                      .text("April").text("May").text("June").text("July").text("August").text("September")
                      .text("October").text("November").text("December").text("January").text("February")
                      .text("March")
                      .primaryKey({"SchSession", "ClassID", "SBID"})
                      .build());

    // Pupil groups; group 0 "General" is every pupil's group by default.
    out.push_back(TableBuilder("STGroup")
                      .integer("GID").notNull()
                      .varchar("GroupName", 50)
                      .primaryKey({"GID"})
                      .build());
}

} // namespace school
