// Fee structure, concessions, sibling discounts, the pupils' month rows, receipts, the
// session pivot and the fee months.
#include "store/SchemaTables.h"

namespace school {

namespace {

// The four month-row columns of a head with a concession: structure amount, concession
// label, concession amount and net charge. Concession amounts may be fractions (a sibling
// discount is a percentage of the tuition fee); the net charge is rounded to whole units.
void head(TableBuilder& t, const char* structure, const char* label, const char* concession, const char* net,
          bool fractionalStructure = false)
{
    if (fractionalStructure)
        t.real(structure);
    else
        t.money(structure);
    t.varchar(label, 20).real(concession).money(net).def("0");
}

} // namespace

void addFeeTables(std::vector<TableDef>& out)
{
    // At most one structure per class and session: the fee engine charges from it.
    out.push_back(TableBuilder("Fee")
                      .integer("ID").notNull()
                      .integer("ClassID")
                      .varchar("Classes", 50)
                      .varchar("SchSession", 10)
                      .money("TutionF").money("RegF").money("PromotF").money("LateF").money("EventF")
                      .money("SecurityF").money("CompF").money("ExamF").money("SportF").money("HostelAdm")
                      .money("HostelFee").money("HostelProm").money("OtherF").money("BISERegFee").money("StatF")
                      .primaryKey({"ID"})
                      .unique({"ClassID", "SchSession"})
                      .build());

    out.push_back(TableBuilder("Concession")
                      .integer("STID").notNull()
                      .real("RegF").real("PromotF").real("TutionF").real("TransF").real("ExamF").real("CompF")
                      .real("EventF").real("HostelAdm").real("HostelFee").real("HostelProm").real("Misc")
                      .varchar("TReg", 20).varchar("TProm", 20).varchar("TTu", 20).varchar("TTrans", 20)
                      .varchar("TExam", 20).varchar("TComp", 20).varchar("TEvent", 20).varchar("THostelAdm", 20)
                      .varchar("THostelFee", 20).varchar("THostelProm", 20).varchar("TMisc", 20)
                      .varchar("reason", 200)
                      .primaryKey({"STID"})
                      .build());

    out.push_back(TableBuilder("SiblingDisc")
                      .integer("SNO").notNull()
                      .real("DRatio")
                      .primaryKey({"SNO"})
                      .check("SNO between 1 and 10")
                      .build());

    TableBuilder mf("MonthFee");
    mf.integer("STID").notNull()
        .integer("SNO").notNull()
        .varchar("Mont", 20).notNull()
        .integer("MonthNo")
        .date("Dat")
        .varchar("SchSession", 10)
        .integer("ClassID")
        .integer("SecID")
        .flag("Conc").def("0");
    head(mf, "RegFT", "RegFc", "RegFCT", "RegF");
    head(mf, "PromotFT", "Promotc", "PromotCT", "PromotF");
    head(mf, "TutionFT", "TutionC", "TutionCT", "TutionF");
    head(mf, "TransFT", "TransC", "TransCT", "TransF", true);   // pro-rated transport may be a fraction
    head(mf, "ExamFT", "ExamC", "ExamCT", "ExamF");
    head(mf, "EventFT", "EventC", "EventCT", "EventF");
    head(mf, "CompFT", "CompC", "CompCT", "CompF");
    head(mf, "OtherFT", "OtherC", "OtherCT", "OtherF");
    head(mf, "HostelAdT", "HostelAdC", "HostelAdCT", "HostelAdm");
    head(mf, "HostelFT", "HostelC", "HostelCT", "HostelFee");
    head(mf, "HostelPT", "HostelPC", "HostelPCT", "HostelProm");
    mf.money("SportF").def("0")
        .money("BISERegFee").def("0")
        .money("SecurityF").def("0")
        .money("StatF").def("0")
        .money("Fine").def("0")
        .real("LtFine").def("0")
        .money("Disc").def("0")
        .varchar("DiscRem", 100).def("'..'")
        .money("Prev").def("0")
        .money("Total").def("0")
        .money("Gtotal").def("0")
        .money("Rec").def("0")
        .money("Bal").def("0")
        .integer("FRecpt").def("0")
        .date("RecDate")
        .text("CRNO")
        // One row per pupil and month; the account's rows are numbered 1, 2, 3 ... per pupil.
        .primaryKey({"STID", "Mont"})
        .unique({"STID", "SNO"})
        .index({"Mont"})
        .index({"ClassID", "SecID"})
        // Every fee run makes these 0 where they were left empty: found through these indexes
        // (empty once filled) instead of by reading every month row of the school.
        .indexWhere("ix_MonthFee_HostelAdm_null", {"STID"}, "HostelAdm IS NULL")
        .indexWhere("ix_MonthFee_HostelFee_null", {"STID"}, "HostelFee IS NULL")
        .indexWhere("ix_MonthFee_StatF_null", {"STID"}, "StatF IS NULL");
    out.push_back(mf.build());

    out.push_back(TableBuilder("RecDetail")
                      .integer("SNO").notNull()
                      .integer("STID").notNull()
                      .varchar("Mont", 20)
                      .date("dat")
                      .integer("RecNo")
                      .money("Gtotal")
                      .money("Rec")
                      .money("Bal")
                      .varchar("SchSession", 10)
                      .varchar("USR", 100)        // who took the payment
                      .primaryKey({"STID", "SNO"})
                      .index({"Mont"})
                      .index({"dat"})
                      .index({"RecNo"})
                      .build());

    TableBuilder sf("SessionFee");
    sf.integer("STID").notNull().varchar("SchSession", 10).notNull();
    static const char* const kMonthColumns[] = {
        "JanF", "JanR", "JanB", "FebF", "FebR", "FebB", "MarF", "MarR", "MarB", "AprF", "AprR", "AprB",
        "MayF", "MayR", "MayB", "JunF", "JunR", "JunB", "JulF", "JulR", "JulB", "AugF", "AugR", "AugB",
        "SepF", "SepR", "SepB", "OctF", "OctR", "OctB", "NovF", "NovR", "NovB", "DecF", "DecR", "DecB"};
    for (const char* c : kMonthColumns)
        sf.money(c);
    sf.primaryKey({"STID", "SchSession"}).foreignKey({"STID"}, "Student", {"sTID"}, "CASCADE");
    out.push_back(sf.build());

    out.push_back(TableBuilder("FeeMonthCrt")
                      .integer("SNO").notNull()
                      .integer("Yr")
                      .varchar("Mont", 20).notNull()
                      .integer("MonthNo")
                      .flag("Clos").notNull().def("0")
                      .flag("Adm").def("0").flag("Prom").def("0").flag("Exam").def("0").flag("Sport").def("0")
                      .flag("Event").def("0").flag("Misc").def("0").flag("Transp").def("0").flag("HFee").def("0")
                      .flag("HAdm").def("0").flag("HProm").def("0").flag("BISE").def("0").flag("Stat").def("0")
                      .flag("Fn").def("0")
                      .real("LtFine").def("0")
                      .integer("TrDays").def("0")
                      .flag("Security").def("0")
                      .date("DDate")
                      .primaryKey({"SNO"})
                      .unique({"Mont"})
                      // Only one month is open at a time, whichever workstation opens it.
                      .uniqueWhere("ux_FeeMonthCrt_open", {"Clos"}, "Clos = 0")
                      .build());
}

} // namespace school
