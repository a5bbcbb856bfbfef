// Subjects, examinations, date sheets, marks, results, result work tables and class tests.
#include "store/SchemaTables.h"

#include <cstdio>

namespace school {

// Appends the exam tables' definitions to out in the order written here and never reads or removes
// what out already holds. Each chain ends in build(), whose TableDef is pushed at once, so a
// table's columns, keys and indexes must all be declared before that call.
void addExamTables(std::vector<TableDef>& out)
{
    // Short names become column headings (and column names) of cross-tab reports.
    out.push_back(TableBuilder("Subjects")
                      .varchar("SchSession", 10).notNull()
                      .integer("ClassID").notNull()
                      .integer("SBID").notNull()
                      .varchar("Subject", 50)
                      .varchar("ShortName", 10)
                      .integer("MTotal")
                      .integer("MPass")
                      .flag("PrExist").def("0")
                      .integer("PMTotal").def("0")
                      .integer("PMPass").def("0")
                      .primaryKey({"SchSession", "ClassID", "SBID"})
                      .unique({"SchSession", "ClassID", "ShortName"})
                      .check("SBID between 1 and 15")
                      .build());

    // SNO identifies the row, while EXID numbers the exam within a session: the unique pair lets
    // the same EXID come back in every new session, but only once per session. Act is not null and
    // starts at 0 for a new exam.
    out.push_back(TableBuilder("Exams")
                      .integer("SNO").notNull()
                      .integer("EXID").notNull()
                      .varchar("Exam", 100)
                      .varchar("SchSession", 10).notNull()
                      .flag("Act").notNull().def("0")
                      .primaryKey({"SNO"})
                      .unique({"SchSession", "EXID"})
                      .build());

    // One row per session, exam, class and subject, so a subject has at most one sitting per exam.
    // Day and times are kept as text (DY up to 10 characters, FromTime and ToTime up to 20), and
    // Subject here allows 80 characters against 50 in Subjects.
    out.push_back(TableBuilder("DateSheet")
                      .varchar("SchSession", 10).notNull()
                      .integer("ExID").notNull()
                      .integer("ClassID").notNull()
                      .integer("SBID").notNull()
                      .varchar("Subject", 80)
                      .date("Dat")
                      .varchar("DY", 10)
                      .varchar("FromTime", 20)
                      .varchar("ToTime", 20)
                      .primaryKey({"SchSession", "ExID", "ClassID", "SBID"})
                      .build());

    // There is no key: a workstation's list is simply the rows carrying its CompN, found through
    // the CompN index, and nothing stops the same STID from being listed twice.
    out.push_back(TableBuilder("TempExamCard")
                      .integer("STID").notNull()
                      .varchar("CompN", 50)
                      .index({"CompN"})
                      .build());

    // Marks rows. A pupil who changed class during an exam briefly has rows of both classes
    // (result compiling removes the old class's), so the class is part of the key.
    out.push_back(TableBuilder("StdExam")
                      .integer("EXID").notNull()
                      .integer("STID").notNull()
                      .integer("RollNo")
                      .integer("ClassID").notNull()
                      .integer("SecID")
                      .varchar("SchSession", 10).notNull()
                      .integer("SBID").notNull()
                      .varchar("Subject", 50)
                      .varchar("ShortName", 10)
                      .integer("Mtotal")
                      .varchar("MObt", 10)
                      .integer("MPass")
                      .varchar("inWords", 100)
                      .flag("PrExist")
                      .integer("PMTotal")
                      .varchar("PMObt", 20)
                      .integer("PMPass")
                      .integer("GMTotal")
                      .varchar("GMObt", 20)
                      .varchar("Remarks", 50)
                      .varchar("RNs", 20)
                      .primaryKey({"EXID", "SchSession", "STID", "ClassID", "SBID"})
                      .index({"EXID", "SchSession", "ClassID", "SecID"})
                      .index({"STID"})
                      .build());

    // One summary row per pupil, exam and session, against one per subject in StdExam. ClassID and
    // SecID are not in the key, so a pupil keeps a single summary even while StdExam holds rows of
    // two classes. Marks obtained and percentages are numbers here, where StdExam keeps the typed
    // marks as text; the positions in section, class and school are text of up to 10 characters.
    out.push_back(TableBuilder("StdExamSummary")
                      .integer("EXID").notNull()
                      .integer("STID").notNull()
                      .integer("RollNo")
                      .integer("ClassID")
                      .integer("SecID")
                      .varchar("SchSession", 10).notNull()
                      .integer("Mtotal")
                      .real("MObt")
                      .integer("PMTotal")
                      .integer("PMObt")
                      .integer("GMTotal")
                      .real("GMObt")
                      .real("Percentage")
                      .varchar("Remarks", 100)
                      .varchar("Result", 10)
                      .varchar("Grade", 10)
                      .varchar("PinSec", 10)
                      .varchar("PinClass", 10)
                      .varchar("PinSch", 10)
                      .varchar("inWords", 150)
                      .varchar("RNs", 20)
                      .real("AgrPr")
                      .varchar("AgrPos", 10)
                      .primaryKey({"EXID", "SchSession", "STID"})
                      .index({"EXID", "SchSession", "ClassID", "SecID"})
                      .index({"STID"})
                      .build());

    // Result-sheet work table: the report recreates it with one column per subject.
    out.push_back(TableBuilder("CrossSubject")
                      .integer("RollNo")
                      .varchar("SName", 150)
                      .integer("TotalM")
                      .real("TMObt")
                      .real("TPerc")
                      .integer("PSec")
                      .build());

    // SNO identifies the row; within one session both TestID and TestName must be unique, so two
    // tests of a session can never share a name, although the same name may be used again in
    // another session. Act starts at 0.
    out.push_back(TableBuilder("Tests")
                      .integer("SNO").notNull()
                      .integer("TestID").notNull()
                      .varchar("TestName", 100)
                      .varchar("SchSession", 10).notNull()
                      .varchar("Mont", 20)
                      .flag("Act").notNull().def("0")
                      .primaryKey({"SNO"})
                      .unique({"SchSession", "TestID"})
                      .unique({"SchSession", "TestName"})
                      .build());

    // One row per test and pupil (his class and section when the test was saved); the marks
    // themselves are rows of StdTestMarks, one per subject short name.
    out.push_back(TableBuilder("StdTest")
                      .integer("TestID").notNull()
                      .integer("STID").notNull()
                      .integer("CNO")
                      .integer("ClassID")
                      .integer("SecID")
                      .varchar("SchSession", 10).notNull()
                      .varchar("Mont", 20)
                      .primaryKey({"SchSession", "TestID", "STID"})
                      .build());

    // A test's marks: one row per pupil and subject short name, the marks as typed (digits or
    // "A") and the total set for the subject.
    out.push_back(TableBuilder("StdTestMarks")
                      .varchar("SchSession", 10).notNull()
                      .integer("TestID").notNull()
                      .integer("STID").notNull()
                      .varchar("ShortName", 10).notNull()
                      .varchar("Marks", 10)
                      .integer("Total")
                      .primaryKey({"SchSession", "TestID", "STID", "ShortName"})
                      .build());

    // Joint report and aggregate work rows; each run owns the rows carrying its RunID.
    TableBuilder all("StdExamAll");
    // RunID is not null and defaults to 0, so a row written without a run number belongs to run 0.
    // SBID is not null, which makes every work row a row of one subject.
    all.bigint("RunID").notNull().def("0")
        .integer("STID").notNull()
        .integer("RollNo")
        .integer("ClassID")
        .integer("SecID")
        .varchar("SchSession", 10)
        .integer("SBID").notNull()
        .varchar("Subject", 50)
        .varchar("ShortName", 10)
        .real("M1total").real("M1Obt").real("M2total").real("M2Obt")
        .real("TM1total").real("TM1Obt").real("TM2total").real("TM2Obt")
        .real("TM3total").real("TM3Obt").real("TM4total").real("TM4Obt")
        .real("ExSum1").real("ExSum2").real("ExSumAll").real("Percentage")
        .varchar("Reamrks", 50)
        .integer("PMTotal")
        .varchar("PMObt", 10)
        .real("GMTotal")
        .real("GMObt");
    // After the named columns come ten plain integer columns, M1 to M10, in that order.
    for (int i = 1; i <= 10; ++i) {
        // Four bytes hold the longest name the loop makes, "M10" and its terminating null; a bound
        // above 99 would be cut short by snprintf. For example, i = 10 writes 'M', '1', '0', '\0'.
        char name[4];
        std::snprintf(name, sizeof name, "M%d", i);
        // Each M column is a nullable integer without a default.
        all.integer(name);
    }
    // The table has no primary key; STID is its only index.
    all.index({"STID"});
    // build() comes only after the loop, so M1 to M10 are part of the pushed definition.
    out.push_back(all.build());
}

} // namespace school
