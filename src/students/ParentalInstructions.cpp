/*
 * Stores, lists and reports instructions given about a pupil, numbered per pupil in ParentalInst.
 * `saveInstruction` checks the Save right and that the pupil is active, trims and length-checks
 * the three boxes, then inside one transaction takes the next number when none is given and
 * updates or inserts the row keyed by (STID, SNO). `activePupilGrid` feeds the pupil choice and
 * `instructionGrid` the pupil's list. `parentalReport` prints each pupil who has instructions,
 * with his instructions nested under him through STID.
 */
#include "students/ParentalInstructions.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"
#include "store/ColumnLimits.h"

namespace school::students {

namespace {

// Every right of this file (Save, Delete) is checked against this one section.
constexpr Section kRegisterNotesSection = Section::AttendanceComplaints;

// Returns the trimmed text; text of only spaces counts as blank. The refusal carries the box name
// so the screen can point at the empty box.
QString filledBox(const QString& text, const char* field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw Refusal(QStringLiteral("Empty?"), QStringLiteral("Fill the box please."), QString::fromLatin1(field));
    return t;
}

} // namespace

Query activePupilGrid(std::optional<qint64> classId, std::optional<qint64> sectionId, const QString& nameText)
{
    // Only active pupils (ACT = 1) are listed; each optional filter below adds its condition and
    // its bound value in the same order.
    QString sql = QStringLiteral("select StID, Name, FName, ClassName as Clas, SecName as Sec from QStudent where ACT = 1");
    QVariantList binds;
    // An absent optional adds no filter, but a present 0 still narrows to ClassID = 0.
    if (classId) {
        sql += QStringLiteral(" and ClassID = ?");
        binds << *classId;
    }
    if (sectionId) {
        sql += QStringLiteral(" and SecID = ?");
        binds << *sectionId;
    }
    if (!nameText.trimmed().isEmpty()) {
        // The match is on lower(Name), and '!' is the escape character of the LIKE pattern built
        // from the trimmed text.
        sql += QStringLiteral(" and lower(Name) like ? escape '!'");
        binds << likeContains(nameText.trimmed());
    }
    // StID after Name keeps pupils who share a name in a fixed order.
    return {sql + QStringLiteral(" order by Name, StID"), binds};
}

qint64 nextInstructionNumber(Db& db, qint64 stid)
{
    // Numbering counts only this pupil's rows (STID = ?), so each pupil's instructions are
    // numbered on their own.
    return NextNumberWhere(db, QStringLiteral("ParentalInst"), QStringLiteral("SNO"), QStringLiteral("STID = ?"), {stid});
}

qint64 saveInstruction(Db& db, const UserRights& rights, const InstructionInput& in)
{
    // The right is checked first, so a user without it is refused before any other check runs.
    requireRight(rights, kRegisterNotesSection, Right::Save);
    // A pupil who exists but has left (ACT other than 1) gets the same refusal as an unknown ID.
    if (CountRows(db, QStringLiteral("Student"), QStringLiteral("sTID = ? and ACT = 1"), {in.stid}) == 0)
        throw Refusal(QStringLiteral("Student"), QStringLiteral("Student with given ID does not exists."));
    // The boxes are checked in screen order; the first blank one stops the save.
    const QString person = filledBox(in.person, "txtPName");
    const QString relation = filledBox(in.relation, "txtRelation");
    const QString detail = filledBox(in.detail, "txtDetail");
    // Lengths are checked on the trimmed values that are stored, against the ParentalInst column
    // limits.
    checkTextLengths(QStringLiteral("ParentalInst"),
                     {{"PName", person, QStringLiteral("Person Name"), QStringLiteral("txtPName")},
                      {"Relation", relation, QStringLiteral("Relationship"), QStringLiteral("txtRelation")},
                      {"Detail", detail, QStringLiteral("Details"), QStringLiteral("txtDetail")}});
    // A null or invalid date falls back to today before `checkDate` sees it.
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    checkDate(date, QStringLiteral("Date"), QStringLiteral("dtpDate"));

    // The number choice, the existence check and the write share one transaction, committed only
    // after the write.
    Transaction tx(db);
    qint64 sno = in.sno;
    // Zero or a negative number takes the next free one: a pupil holding numbers 1 and 3 gets 4.
    if (sno <= 0)
        sno = nextInstructionNumber(db, in.stid);
    checkNumber(sno, QStringLiteral("SNO"));
    // An existing (STID, SNO) row is replaced; an unused number given by the caller is inserted as
    // it is, so gaps can appear.
    const bool existing = db.lookup(QStringLiteral("select SNO from ParentalInst where STID = ? and SNO = ?"),
                                    {in.stid, sno})
                              .found();
    if (existing)
        db.exec(QStringLiteral("update ParentalInst set Dat = ?, PName = ?, Relation = ?, Detail = ? "
                               "where STID = ? and SNO = ?"),
                {date, person, relation, detail, in.stid, sno});
    else
        db.exec(QStringLiteral("insert into ParentalInst (STID, SNO, Dat, PName, Relation, Detail) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {in.stid, sno, date, person, relation, detail});
    tx.commit();
    return sno;
}

void deleteInstruction(Db& db, const UserRights& rights, qint64 stid, qint64 sno)
{
    requireRight(rights, kRegisterNotesSection, Right::Delete);
    // Both keys are bound, so the same number of another pupil is never touched.
    db.exec(QStringLiteral("delete from ParentalInst where STID = ? and SNO = ?"), {stid, sno});
}

Query instructionGrid(qint64 stid)
{
    return {QStringLiteral("select SNO, STID, Dat, PName, Relation, Detail from ParentalInst where STID = ? order by SNO"),
            {stid}};
}

// The pupil fields sit in the detail band and the instructions in a nested child report; the
// source query below picks the pupils.
StudentReport parentalReport(std::optional<qint64> stid, qint64 classId, qint64 sectionId)
{
    using report::FieldFormat;
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptParental"), QStringLiteral("Parental Instructions"));
    // Each pupil in bold, then his instructions under their headings.
    report::Band& d = r.detail;
    d.label(QStringLiteral("Name:"), 0, 80, 700).bold();
    d.field(QStringLiteral("Name"), 700, 80, 3000).bold().named(QStringLiteral("txtName"));
    d.label(QStringLiteral("Father:"), 3800, 80, 800).bold();
    d.field(QStringLiteral("FName"), 4600, 80, 2800).named(QStringLiteral("txtFName"));
    d.label(QStringLiteral("ID:"), 7500, 80, 400).bold();
    d.field(QStringLiteral("STID"), 7900, 80, 900, report::kRowHeight, FieldFormat::integer()).named(QStringLiteral("txtSTID"));
    d.label(QStringLiteral("Class:"), 0, 80 + report::kRowHeight, 700).bold();
    d.field(QStringLiteral("ClassName"), 700, 80 + report::kRowHeight, 2000).named(QStringLiteral("txtClassName"));
    d.label(QStringLiteral("Section:"), 2800, 80 + report::kRowHeight, 900).bold();
    d.field(QStringLiteral("SecName"), 3700, 80 + report::kRowHeight, 2000).named(QStringLiteral("txtSecName"));
    // Two rows of fields below an 80-unit top offset, with 60 more before the nested instructions.
    d.height = 80 + 2 * report::kRowHeight + 60;
    report::ChildReport& c =
        r.nested(QStringLiteral("select SNO, Dat, PName, Relation, Detail, STID from ParentalInst order by STID, SNO"));
    c.relate(QStringLiteral("STID"), QStringLiteral("STID"));
    c.columns({{QStringLiteral("SNO"), 600, FieldFormat::integer(), report::Align::Center, QStringLiteral("txtSNO")},
               {QStringLiteral("Date"), 1300, FieldFormat::date(QStringLiteral("dd-MMM-yyyy")), {}, QStringLiteral("txtDat")},
               {QStringLiteral("Person"), 1800, {}, {}, QStringLiteral("txtPName")},
               {QStringLiteral("Relation"), 1300, {}, {}, QStringLiteral("txtRelation")},
               {QStringLiteral("Instruction"), 5000, {}, {}, QStringLiteral("txtDetail")}},
              300);
    // Only the free-text instruction column is set to grow, so long details can take more room
    // while the other columns keep their size.
    for (auto& item : c.detail.items)
        if (item.name == QStringLiteral("txtDetail"))
            item.grow();
    c.footer.height = 160;

    // Only pupils with at least one instruction appear; there is no ACT filter, so pupils who left
    // still print.
    QString sql = QStringLiteral("select StID as STID, Name, FName, ClassName, SecName, ClassID, SecID from QStudent "
                                 "where StID in (select STID from ParentalInst)");
    QVariantList binds;
    // A given pupil ignores class and section; otherwise both must match, and their defaults of 0
    // match only ClassID 0 and SecID 0.
    if (stid) {
        sql += QStringLiteral(" and StID = ?");
        binds << *stid;
    } else {
        sql += QStringLiteral(" and ClassID = ? and SecID = ?");
        binds << classId << sectionId;
    }
    return {r, sql + QStringLiteral(" order by Name, StID"), binds};
}

} // namespace school::students
