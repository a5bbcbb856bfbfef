// Striking a pupil off the roll and taking him back: the withdrawal of one pupil (his row
// marked inactive with the kind of leaving, a Withdraw row with date, reason and signatories,
// his sibling group dissolved), the re-admission, and the queries of the withdrawal reports
// and of the previous-record search. Rights: the section "Admission and Withdrawal".
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace school::students {

// How a pupil left, as stored in Student.SLC and Withdraw.WD (Other is stored as 3).
enum class LeavingKind { SlcIssued = 1, LongAbsence = 2, Promoted = 3, Other = 4 };
int storedLeavingKind(LeavingKind k);
// "SLC Issued", "Long Absence", "Promoted"; Other: the typed reason.
QString leavingReason(LeavingKind k, const QString& otherReason);

struct WithdrawalInput {
    qint64 stid = 0;
    LeavingKind kind = LeavingKind::SlcIssued;
    QString otherReason;
    QDate date = QDate::currentDate();
    QString issuedBy;
    QString approvedBy;
    QString session;              // the current session, written on the Withdraw row
};

struct WithdrawalResult {
    bool recordAdded = false;     // false: the pupil had a Withdraw row already, kept as it was
    qint64 sno = 0;               // the Withdraw row's number (new or kept)
    qint64 siblingGroup = 0;      // the group he left (0: none)
    bool groupDissolved = false;  // the group had one member left and is gone
};

// The checks of a withdrawal, in order, before anything is written (Refusal): "Other" without
// a reason ("Reason??", a warning), no pupil ("St ID"), no active pupil of that ID ("No
// Record"), no "Issued By:" ("Issued By"), no "Approved by:" ("Signed by"); then the date's
// range and the texts' lengths.
void checkWithdrawal(Db& db, const WithdrawalInput& in);

// Strikes the pupil off in one transaction (Save right of "Admission and Withdrawal"): SLC and
// ACT 0 on his row, his sibling link removed (and the group's last link when one member is
// left), a Withdraw row unless he has one already. A failure leaves him active and writes no row.
WithdrawalResult withdrawPupil(Db& db, const UserRights& rights, const WithdrawalInput& in);

// Takes a withdrawn pupil back (Edit right): active again, in `currentSession`, in the class
// and section of his row; every Withdraw row of his deleted. Sibling links removed at his
// withdrawal are not restored. Refuses a pupil who does not exist ("Student") or is active.
void readmitPupil(Db& db, const UserRights& rights, qint64 stid, const QString& currentSession);

// Removes the sibling links of the given pupils; a group left with exactly one member loses
// that link too. Returns the groups that were dissolved. Runs inside the caller's transaction.
QList<qint64> dissolveSiblingLinks(Db& db, const QList<qint64>& stids);

// ---- Reports and searches (View right of "Admission and Withdrawal" for the reports)

struct WithdrawalFilter {
    QString session;              // empty: every session
    qint64 classId = 0;           // 0: every class
    qint64 sectionId = 0;         // 0: every section
    QDate from, to;               // invalid: no bound
};

// The withdrawal report (rptWDList): STID, Name, FName, ClassN, DOW, SchSession, Reason, by
// date of withdrawal and ID.
Query withdrawalReportQuery(const WithdrawalFilter& f);
// The withdrawal balance report: STID, Name, ClassN, DOW, CellNo, reason, Bal, Contact,
// Address, by name and ID.
Query withdrawalBalanceQuery(const WithdrawalFilter& f);
// This session's withdrawals for the grid of frmWD: SNO, STID, Name, FName, ClassName,
// SecName, DOW, Reason, IssuedBy, SignedBy, SchSession; `name` narrows by the pupil's name.
Query sessionWithdrawalsQuery(const QString& session, const QString& name);
// The active pupils frmWD chooses from: StID, Name, FName, Clas, Sec.
Query activePupilsQuery(qint64 classId, qint64 sectionId, const QString& name, bool orderById);

enum class RecordSearch { Name, FatherName, Class, Address };
// Withdrawn pupils (oldRecord): StID, Name, FName, Gender, ClassName, SecName, DOW, Contact,
// Reason, Address, by name. An empty session searches every session.
Query previousRecordsQuery(RecordSearch by, const QString& text, const QString& session);
// A pupil's fee history: SNO, Ref#, Mont, Total, Prev, Rec, Bal.
Query feeHistoryQuery(qint64 stid);

// The rows of the withdrawal reports whose name is the text "Section:" (left by old
// versions): how many there are, and mending them from the register (in one transaction).
qint64 misnamedWithdrawals(Db& db);
int repairWithdrawalNames(Db& db);

} // namespace school::students
