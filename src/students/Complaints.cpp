/*
 * Saves, deletes, lists and prints complaints about pupils. Saving refuses bad input first. It
 * then opens a transaction and takes the school-wide number lock. Next it decides whether the
 * shown number updates this pupil's complaint or a new row is inserted under a fresh number. All
 * the rights checks use the one section constant, and the grid and report only build queries that
 * the caller runs.
 */
#include "students/Complaints.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"
#include "store/ColumnLimits.h"

namespace school::students {

namespace {

constexpr Section kComplaintSection = Section::AttendanceComplaints;

// Complaint numbers are shared by the whole school: taken one workstation at a time.
void lockComplaintNumbers(Db& db)
{
    // The advisory lock belongs to the transaction, so it must be taken after the Transaction is
    // opened and holds until commit. On databases other than Postgres nothing is locked.
    if (db.isPostgres())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(current_schema() || ':complaints'), 0)"));
}

// Blank or whitespace-only text is stored as "...", never empty: "  " gives "...", and " late "
// gives "late".
QString orDots(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("...") : t;
}

} // namespace

qint64 nextComplaintNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("Complaints"), QStringLiteral("CpID"));
}

std::vector<ComplaintPupil> findComplaintPupils(Db& db, const QString& text)
{
    const QString t = text.trimmed();
    std::vector<ComplaintPupil> out;
    if (t.isEmpty())
        return out;
    // A text that is not a number binds -1 in place of an ID, so only the name clause is left to
    // match. Either way the name is searched with the text as a bound parameter.
    bool isNumber = false;
    const qint64 id = t.toLongLong(&isNumber);
    const auto rows = db.rows(QStringLiteral("select StID, Name, FName, ClassName, SecName from QStudent "
                                             "where StID = ? or lower(Name) like ? escape '!' order by Name, StID"),
                              {isNumber ? id : qint64(-1), likeContains(t)});
    for (const Row& r : rows)
        out.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
                       r.at(4).toString()});
    return out;
}

qint64 saveComplaint(Db& db, const UserRights& rights, const ComplaintInput& in)
{
    requireRight(rights, kComplaintSection, Right::Save);
    const QString idText = in.stidText.trimmed();
    if (idText.isEmpty())
        throw Refusal(QStringLiteral("Student"), QStringLiteral("Enter Student ID Please"), QStringLiteral("txtStID"));
    bool isNumber = false;
    const qint64 stid = idText.toLongLong(&isNumber);
    // Refuses "12a", "0" and "-5", which takes in a negative number that toLongLong accepts.
    if (!isNumber || stid <= 0)
        throw Refusal(QStringLiteral("Student"), QStringLiteral("Student ID takes digits only."), QStringLiteral("txtStID"));
    // Only a pupil with ACT = 1 counts, so an inactive pupil is refused as "Record not found".
    if (CountRows(db, QStringLiteral("Student"), QStringLiteral("sTID = ? and ACT = 1"), {stid}) == 0)
        throw Refusal(QStringLiteral("Student"), QStringLiteral("Record not found"), QStringLiteral("txtStID"));
    const QString lodgedBy = in.lodgedBy.trimmed();
    if (lodgedBy.isEmpty())
        throw Refusal(QStringLiteral("Lodged by??"), QStringLiteral("Enter Lodged by Please."), QStringLiteral("txtCompBy"),
                      Refusal::Severity::Notice);
    const QString details = in.details.trimmed();
    if (details.isEmpty())
        throw Refusal(QStringLiteral("Details"), QStringLiteral("Enter Details  Please."), QStringLiteral("txtDetails"),
                      Refusal::Severity::Notice);
    // The "..." defaults are applied before the length check, so the stored value is the one
    // measured.
    const QString referTo = orDots(in.referTo), action = orDots(in.actionTaken), resolved = orDots(in.resolved);
    checkTextLengths(QStringLiteral("Complaints"),
                     {{"CompBy", lodgedBy, QStringLiteral("Lodged by"), QStringLiteral("txtCompBy")},
                      {"Details", details, QStringLiteral("Details"), QStringLiteral("txtDetails")},
                      {"ReferTo", referTo, QStringLiteral("Refered To"), QStringLiteral("txtReferTo")},
                      {"ActionTaken", action, QStringLiteral("Action Taken"), QStringLiteral("txtAction")},
                      {"Resolved", resolved, QStringLiteral("Resolved Status"), QStringLiteral("txtResolved")}});
    // A null or invalid date falls back to today before it is checked.
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    checkDate(date, QStringLiteral("Date"), QStringLiteral("dtpDate"));

    Transaction tx(db);
    // Both the lookup and NextNumber run under the lock, so two workstations saving at once cannot
    // get the same new number.
    lockComplaintNumbers(db);
    qint64 cpid = in.cpid;
    bool existing = false;
    // Example: the shown number is 7. If CpID 7 belongs to this pupil, it is updated. If it
    // belongs to another pupil, cpid drops to 0 and the next number is taken. If no row 7 exists,
    // a new complaint is inserted as 7.
    if (cpid > 0) {
        const Lookup owner = db.lookup(QStringLiteral("select StID from Complaints where CpID = ?"), {cpid});
        if (owner.found())
            existing = owner.toInt() == stid;
        if (owner.found() && !existing)
            cpid = 0;   // another pupil's complaint took this number meanwhile
    }
    if (cpid <= 0)
        cpid = nextComplaintNumber(db);
    checkNumber(cpid, QStringLiteral("Complaint ID"));
    if (existing) {
        // Edit is demanded only when an existing complaint of this pupil is overwritten. The
        // refusal is thrown before commit.
        requireRight(rights, kComplaintSection, Right::Edit);
        db.exec(QStringLiteral("update Complaints set Dated = ?, CompBy = ?, Details = ?, ReferTo = ?, ActionTaken = ?, "
                               "Resolved = ? where CpID = ? and StID = ?"),
                {date, lodgedBy, details, referTo, action, resolved, cpid, stid});
    } else {
        db.exec(QStringLiteral("insert into Complaints (StID, CpID, Dated, CompBy, Details, ReferTo, ActionTaken, Resolved) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {stid, cpid, date, lodgedBy, details, referTo, action, resolved});
    }
    tx.commit();
    return cpid;
}

void deleteComplaint(Db& db, const UserRights& rights, qint64 cpid)
{
    requireRight(rights, kComplaintSection, Right::Delete);
    // Deletes by number alone, whichever pupil the complaint belongs to.
    db.exec(QStringLiteral("delete from Complaints where CpID = ?"), {cpid});
}

Query complaintGrid(qint64 stid)
{
    return {QStringLiteral("select QStudent.StID, QStudent.Name, QStudent.FName, QStudent.ClassName, QStudent.SecName, "
                           "Complaints.CpID, Complaints.Dated, Complaints.CompBy, Complaints.Details, Complaints.ReferTo, "
                           "Complaints.ActionTaken, Complaints.Resolved "
                           "from Complaints inner join QStudent on QStudent.StID = Complaints.StID "
                           "where Complaints.StID = ? order by Complaints.CpID desc"),
            {stid}};
}

StudentReport complaintReport(qint64 stid, qint64 cpid)
{
    using report::FieldFormat;
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptStudComplaints"), QStringLiteral("Complaint"));
    report::Band& d = r.detail;
    // Each caption and field row is spaced the standard row height plus 60.
    const int h = report::kRowHeight + 60;
    const char* captions[] = {"Date:", "Name:", "Father Name:", "Class:", "Lodged by:", "Details:", "Refered To:",
                              "Action Taken:", "Resolved Status:", "Complaint ID:"};
    const char* names[] = {"txtDated", "txtName", "txtFName", "txtClassSec", "txtCompBy", "txtDetails", "txtReferTo",
                           "txtActionTaken", "txtResolved", "txtCpID"};
    // The number and date first, then who, what and what was done.
    const int order[] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    int y = 120;
    for (int i : order) {
        d.label(QString::fromLatin1(captions[i]), 0, y, 2000).bold();
        report::ReportItem& f = d.field(i, 2100, y, 7500);
        f.named(QString::fromLatin1(names[i]));
        if (i == 0)
            f.withFormat(FieldFormat::date(QStringLiteral("dd-MMM-yyyy")));
        if (i == 9)
            f.withFormat(FieldFormat::integer()).align(report::Align::Left);
        // Only Details (5) and Action Taken (7) grow with their text; the other fields keep one
        // row.
        if (i == 5 || i == 7)
            f.grow();
        y += h;
    }
    // After ten rows y is 120 + 10h, and the band adds 200 below the last field.
    d.height = y + 200;
    return {r,
            QStringLiteral("select Complaints.Dated, QStudent.Name, QStudent.FName, "
                           "QStudent.ClassName || ' ' || QStudent.SecName as ClassSec, Complaints.CompBy, "
                           "Complaints.Details, Complaints.ReferTo, Complaints.ActionTaken, Complaints.Resolved, "
                           "Complaints.CpID from QStudent inner join Complaints on QStudent.StID = Complaints.StID "
                           "where QStudent.StID = ? and Complaints.CpID = ?"),
            {stid, cpid}};
}

} // namespace school::students
