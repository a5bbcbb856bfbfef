/*
 * Records a pupil's withdrawal and readmission, and builds the queries of the withdrawal screens
 * and reports. withdrawPupil checks the Save right and validates inside a transaction. It then
 * marks the pupil inactive with the stored leaving kind, removes his sibling links and adds a
 * Withdraw row unless one exists. readmitPupil makes the pupil active again and deletes his
 * Withdraw rows. The query builders return a base select plus bound values, extended by
 * QueryFilter, and the last two functions count and rename Withdraw rows named "Section:".
 */
#include "students/Withdrawal.h"

#include "core/InputLimits.h"
#include "core/QueryFilter.h"
#include "core/Refusal.h"
#include "store/ColumnLimits.h"

#include <QSet>

namespace school::students {

namespace {

constexpr Section kWithdrawalSection = Section::AdmissionWithdrawal;

} // namespace

int storedLeavingKind(LeavingKind k)
{
    // Other is always stored as 3 whatever its enumerator value; every other kind is stored as its
    // enum value.
    return k == LeavingKind::Other ? 3 : int(k);
}

// The three fixed kinds map to fixed text and ignore otherReason; only Other uses the typed
// reason, trimmed.
QString leavingReason(LeavingKind k, const QString& otherReason)
{
    switch (k) {
    case LeavingKind::SlcIssued: return QStringLiteral("SLC Issued");
    case LeavingKind::LongAbsence: return QStringLiteral("Long Absence");
    case LeavingKind::Promoted: return QStringLiteral("Promoted");
    case LeavingKind::Other: break;
    }
    return otherReason.trimmed();
}

void checkWithdrawal(Db& db, const WithdrawalInput& in)
{
    if (in.kind == LeavingKind::Other && in.otherReason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Reason??"), QStringLiteral("Enter withdrawal reason, please."),
                      QStringLiteral("txtReason"), Refusal::Severity::Warning);
    if (in.stid <= 0)
        throw Refusal(QStringLiteral("St ID"), QStringLiteral("Inter Student ID please"));
    // The pupil must exist and be active (ACT = 1), so a pupil who is already withdrawn is refused
    // as not existing.
    if (!db.lookup(QStringLiteral("select sTID from Student where sTID = ? and ACT = 1"), {in.stid}).found())
        throw Refusal(QStringLiteral("No Record"), QStringLiteral("Student does not exist."));
    if (in.issuedBy.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Issued By"), QStringLiteral("Inter Issued by please"), QStringLiteral("txtIssuedBy"));
    if (in.approvedBy.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Signed by"), QStringLiteral("Inter Signed please"), QStringLiteral("cboSignedBy"));
    checkDate(in.date, QStringLiteral("Date"), QStringLiteral("dtpDOW"));
    // Checks lengths against the Withdraw columns using exactly the values that will be stored:
    // the derived reason and the trimmed names.
    checkTextLengths(QStringLiteral("Withdraw"),
                     {{"Reason", leavingReason(in.kind, in.otherReason), QStringLiteral("Reason"), QStringLiteral("txtReason")},
                      {"IssuedBy", in.issuedBy.trimmed(), QStringLiteral("Issued By"), QStringLiteral("txtIssuedBy")},
                      {"SignedBy", in.approvedBy.trimmed(), QStringLiteral("Approved by"), QStringLiteral("cboSignedBy")},
                      {"SchSession", in.session, QStringLiteral("Session")}});
}

// Removes the Sibling rows of the given pupils and returns the groups deleted because only one
// member was left. For example, with pupils 10 and 11 in group 7, passing 10 leaves 11 alone, so
// 11's row is deleted too and 7 is returned. A group of three keeps its other two members and is
// not returned.
QList<qint64> dissolveSiblingLinks(Db& db, const QList<qint64>& stids)
{
    QList<qint64> dissolved;
    if (stids.isEmpty())
        return dissolved;
    QSet<qint64> groups;
    std::vector<QVariantList> links;
    for (qint64 id : stids) {
        const Lookup g = db.lookup(QStringLiteral("select SBGID from Sibling where STID = ?"), {id});
        // Pupils without a Sibling row are skipped, and the set holds each touched group once,
        // even when several given pupils share it.
        if (!g.hasValue())
            continue;
        groups.insert(g.toInt());
        links.push_back({id});
    }
    if (links.empty())
        return dissolved;
    // All link rows are deleted in one batch before counting, so each group is counted after every
    // given pupil has left it.
    db.execMany(QStringLiteral("delete from Sibling where STID = ?"), links);
    for (qint64 g : groups) {
        // Only a count of exactly 1 dissolves the group; a group emptied completely counts 0 and
        // is not reported.
        if (Money::unitsOf(db.scalar(QStringLiteral("select count(*) from Sibling where SBGID = ?"), {g})) == 1) {
            db.exec(QStringLiteral("delete from Sibling where SBGID = ?"), {g});
            dissolved << g;
        }
    }
    return dissolved;
}

WithdrawalResult withdrawPupil(Db& db, const UserRights& rights, const WithdrawalInput& in)
{
    // The right is checked before the transaction opens, and validation runs inside it, ahead of
    // every write.
    requireRight(rights, kWithdrawalSection, Right::Save);
    Transaction tx(db);
    checkWithdrawal(db, in);
    WithdrawalResult out;
    const int kind = storedLeavingKind(in.kind);
    db.exec(QStringLiteral("update Student set SLC = ?, ACT = 0 where sTID = ?"), {kind, in.stid});
    // The group is read before the links are deleted, because afterwards the pupil has no Sibling
    // row; 0 means he had none.
    out.siblingGroup = db.lookup(QStringLiteral("select SBGID from Sibling where STID = ?"), {in.stid}).toInt(0);
    out.groupDissolved = !dissolveSiblingLinks(db, {in.stid}).isEmpty();
    // An existing Withdraw row is reused and left unchanged (the lowest SNO if there are several),
    // so withdrawing again adds no second row and recordAdded stays false.
    const Lookup existing = db.lookup(QStringLiteral("select min(SNO) from Withdraw where STID = ?"), {in.stid});
    if (existing.hasValue()) {
        out.sno = existing.toInt();
    } else {
        out.sno = NextNumber(db, QStringLiteral("Withdraw"), QStringLiteral("SNO"));
        // Name, father's name, class and section are copied from the Student row as it is at
        // withdrawal, so the record keeps the class the pupil left from.
        db.exec(QStringLiteral("insert into Withdraw (SNO, STID, Name, FName, ClassID, SecID, DOW, WD, Reason, IssuedBy, "
                               "SignedBy, SchSession) select ?, sTID, Name, FName, ClassID, SecID, ?, ?, ?, ?, ?, ? "
                               "from Student where sTID = ?"),
                {out.sno, in.date, kind, leavingReason(in.kind, in.otherReason), in.issuedBy.trimmed(),
                 in.approvedBy.trimmed(), in.session, in.stid});
        out.recordAdded = true;
    }
    tx.commit();
    return out;
}

void readmitPupil(Db& db, const UserRights& rights, qint64 stid, const QString& currentSession)
{
    // Readmission needs the Edit right, whereas withdrawal needs Save.
    requireRight(rights, kWithdrawalSection, Right::Edit);
    Transaction tx(db);
    const Lookup act = db.lookup(QStringLiteral("select ACT from Student where sTID = ?"), {stid});
    if (!act.found())
        throw Refusal(QStringLiteral("Student"), QStringLiteral("The selected Student does not exist."));
    // Refused only when ACT is 1; a null ACT reads as 0 and is treated as withdrawn.
    if (act.toInt(0) == 1)
        throw Refusal(QStringLiteral("ReAdmit"), QStringLiteral("The student %1 is active already.").arg(stid));
    if (currentSession.trimmed().isEmpty())
        throw Refusal(QStringLiteral("ReAdmit"), QStringLiteral("There is no active session."));
    // The pupil moves into the current session and all of his Withdraw rows are deleted, so a
    // later withdrawal creates a fresh record.
    db.exec(QStringLiteral("update Student set ACT = 1, SchSession = ? where sTID = ?"), {currentSession, stid});
    db.exec(QStringLiteral("delete from Withdraw where STID = ?"), {stid});
    tx.commit();
}

// ---- Queries

Query withdrawalReportQuery(const WithdrawalFilter& f)
{
    // The base query ends in where 1 = 1 so each condition QueryFilter adds can follow as a
    // further clause.
    Query q{QStringLiteral("select STID, Name, Fname, ClassName || ' ( ' || SectName || ' )' as ClassN, DOW, "
                           "SchSession, reason from QWithdrawList where 1 = 1"),
            {}};
    QueryFilter(q)
        .text("SchSession", f.session)
        .from("DOW", f.from)
        .to("DOW", f.to)
        .id("ClassID", f.classId)
        .id("SecID", f.sectionId);
    // STID breaks ties between pupils withdrawn on the same date, so the order is fixed.
    q.sql += QStringLiteral(" order by DOW, STID");
    return q;
}

Query withdrawalBalanceQuery(const WithdrawalFilter& f)
{
    // The inner join lists only withdrawn pupils that also have a row in QStudFinalBal.
    Query q{QStringLiteral("select QWithdrawList.STID, QWithdrawList.Name, "
                           "QWithdrawList.ClassName || ' ( ' || QWithdrawList.SectName || ' )' as ClassN, "
                           "QWithdrawList.DOW, QWithdrawList.CellNo, QWithdrawList.reason, QStudFinalBal.Bal, "
                           "QWithdrawList.Contact, QWithdrawList.Address from QWithdrawList inner join QStudFinalBal "
                           "on QStudFinalBal.STID = QWithdrawList.STID where 1 = 1"),
            {}};
    QueryFilter(q)
        .text("QWithdrawList.SchSession", f.session)
        .id("QWithdrawList.ClassID", f.classId)
        .id("QWithdrawList.SecID", f.sectionId);
    q.sql += QStringLiteral(" order by QWithdrawList.Name, QWithdrawList.STID");
    return q;
}

Query sessionWithdrawalsQuery(const QString& session, const QString& name)
{
    Query q{QStringLiteral("select Withdraw.SNO, Withdraw.STID, Student.Name, Student.FName, Classes.Name as ClassName, "
                           "Sect.NAME as SecName, Withdraw.DOW, Withdraw.Reason, Withdraw.IssuedBy, Withdraw.SignedBy, "
                           "Withdraw.SchSession from Withdraw inner join Student on Student.sTID = Withdraw.STID "
                           "left join Sect on Sect.SecID = Withdraw.SecID left join Classes on Classes.ClassID = "
                           "Withdraw.ClassID where Withdraw.SchSession = ?"),
            {session}};
    QueryFilter(q).contains("Student.Name", name);
    q.sql += QStringLiteral(" order by Withdraw.SNO");
    return q;
}

Query activePupilsQuery(qint64 classId, qint64 sectionId, const QString& name, bool orderById)
{
    Query q{QStringLiteral("select StID, Name, FName, ClassName as Clas, SecName as Sec from QStudent where ACT = 1"), {}};
    QueryFilter(q).id("ClassID", classId).id("SecID", sectionId).contains("Name", name);
    // orderById sorts by ID; otherwise rows sort by name, with ID breaking ties.
    q.sql += orderById ? QStringLiteral(" order by StID") : QStringLiteral(" order by Name, StID");
    return q;
}

Query previousRecordsQuery(RecordSearch by, const QString& text, const QString& session)
{
    // Lists only inactive pupils that have a Withdraw row, taking class and section from the
    // Student row; a pupil with several Withdraw rows appears once per row.
    Query q{QStringLiteral("select Student.sTID as StID, Student.Name, Student.FName, Student.Gender, "
                           "Classes.Name as ClassName, Sect.NAME as SecName, Withdraw.DOW, Student.Contact, "
                           "Withdraw.Reason, Student.Address from Withdraw inner join Student on Student.sTID = "
                           "Withdraw.STID left join Sect on Sect.SecID = Student.SecID left join Classes on "
                           "Classes.ClassID = Student.ClassID where Student.ACT = 0"),
            {}};
    // Student.Name stays the column when by holds none of the listed values.
    const char* column = "Student.Name";
    switch (by) {
    case RecordSearch::Name: column = "Student.Name"; break;
    case RecordSearch::FatherName: column = "Student.FName"; break;
    case RecordSearch::Class: column = "Classes.Name"; break;
    case RecordSearch::Address: column = "Student.Address"; break;
    }
    QueryFilter(q).contains(column, text).text("Withdraw.SchSession", session);
    q.sql += QStringLiteral(" order by Student.Name, Student.sTID");
    return q;
}

Query feeHistoryQuery(qint64 stid)
{
    return {QStringLiteral("select SNO, FRecpt as RefNo, Mont, Total, Prev, Rec, Bal from MonthFee where STID = ? "
                           "order by SNO"),
            {stid}};
}

// Counts the Withdraw rows that repairWithdrawalNames looks at.
qint64 misnamedWithdrawals(Db& db)
{
    return Money::unitsOf(db.scalar(QStringLiteral("select count(*) from Withdraw where Name = 'Section:'")));
}

int repairWithdrawalNames(Db& db)
{
    Transaction tx(db);
    // Only rows whose pupil still exists take the Student name; the others keep "Section:", and
    // the returned count leaves them out.
    const int n = db.execAffected(QStringLiteral("update Withdraw set Name = (select Student.Name from Student "
                                                 "where Student.sTID = Withdraw.STID) where Name = 'Section:' and "
                                                 "exists (select 1 from Student where Student.sTID = Withdraw.STID)"));
    tx.commit();
    return n;
}

} // namespace school::students
