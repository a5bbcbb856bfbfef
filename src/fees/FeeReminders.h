// Fee reminders (vouchers): who is printed for a month, the seven layouts of the reminder
// window, the HTML voucher page and the joint vouchers of sibling groups.
//
// Reminders only read the fee accounts. The one thing they write is the window's own settings
// (options rows 20, 6, 10 and 9), and only for a user with the Edit right of Fee Creation.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QString>
#include <vector>

namespace school {
class GeneralScratch;
}

namespace school::fees {

// The layouts in the order of the window's choices (options row 20 CHK).
enum class ReminderLayout { Classic = 0, General = 1, Personal = 2, Html = 3, Bank = 4, Short = 5, Doublet = 6 };
inline constexpr int kReminderLayoutCount = 7;
// The captions of the choices, as the window shows them.
QString reminderLayoutCaption(ReminderLayout layout);

struct ReminderSettings {
    ReminderLayout layout = ReminderLayout::Classic;   // row 20 CHK
    int htmlSpacing = 0;                                 // row 6 Valu2: blank lines between voucher pairs
    double lateFeePercent = 0;                           // row 10 Valu2: "Late Fee Fine"
    QString bankAccount = QStringLiteral("00000-00000000-00");   // row 9 Valu2: "Bank Acc #"

    static ReminderSettings read(Db& db);
};

// Writes the settings in one transaction. Needs the Edit right of Fee Creation (RightsError);
// a spacing outside 0..50, a percentage outside 0..100 or an account longer than the column
// are refused with the box named.
void saveReminderSettings(Db& db, const UserRights& rights, const ReminderSettings& s);

// Who is printed: active pupils with a row for the month, of the class and section when given,
// with a month balance of at least `minBalance` when it is above 0, otherwise above 0.
// `stids`, when not empty, narrows the choice to those pupils (the student list of the window).
struct ReminderFilter {
    QString mont;
    qint64 classId = 0;
    qint64 secId = 0;
    qint64 minBalance = 0;
    std::vector<qint64> stids;
};
std::vector<qint64> reminderPupils(Db& db, const ReminderFilter& f);

// What a run of the window needs besides the filter.
struct ReminderContext {
    QString session;            // CurrentSession: the session's months on the receipts
    QDate dueDate;              // FeeDueDate
    QDate issueDate;            // the bank layout's "Issue Date:" (today)
    QDate today;
    QString noteText;           // "NOTE : " + text when the reminder note is on; empty otherwise
};

// Every data layout (all but Html). The month is always the one in the filter.
report::ReportDocument runReminder(Db& db, const ReminderSettings& s, const ReminderContext& c,
                                   const ReminderFilter& f);

// rptBankRec: one row per pupil with a balance above 0; LTF = Bal * p / 100 rounded to whole
// units (half away from zero), Nbl = Bal + LTF, for the integer percentage p of the settings.
report::ReportTable bankReminderRows(Db& db, const ReminderSettings& s, const ReminderFilter& f);
// rptFeeRem1 rows (the FeeReminder view) for the month.
report::ReportTable classicReminderRows(Db& db, const ReminderFilter& f);

// The HTML voucher page "Receipt1.htm" in `folder` (made when missing), every text escaped.
// The pupils' pictures are "<STID>.jpg" in the same folder. Returns the file's path; a file
// that cannot be written throws Refusal.
struct HtmlVoucherInput {
    QString schoolName;
    QString schoolAddress;
    QString monogramPath;       // the school's logo file
    QString folder;             // the data folder's "Student Images"
};
QString writeHtmlVouchers(Db& db, const ReminderSettings& s, const ReminderContext& c, const ReminderFilter& f,
                          const HtmlVoucherInput& in);

// ---- sibling groups --------------------------------------------------------------------------------

// One joint voucher: the group's members, highest class first.
struct SiblingVoucher {
    qint64 group = 0;            // SBGID; 0 for a single pupil
    std::vector<qint64> members;
};

// Fills the run's scratch rows (its RunID, this workstation's name in Name1, 2214 in A4) with
// one row per active member of a sibling group: group in SNO, pupil in RNo, class in A1.
// Another run's rows are never touched.
void fillSiblingScratch(Db& db, GeneralScratch& scratch, const QString& workstation);
// The vouchers from the run's rows: `grouped` one per group (members highest class first),
// otherwise one per active pupil without a group.
std::vector<SiblingVoucher> siblingVouchers(Db& db, const GeneralScratch& scratch, bool grouped);

// "ReceiptLTHL1.htm" (grouped) or "ReceiptLTHL2.htm" (singles) in `folder`, replaced when it
// exists. Each voucher's table has eight member rows (empty ones added) and a "Total" row.
QString writeSiblingVouchers(Db& db, const ReminderContext& c, const QString& mont, bool grouped,
                             const HtmlVoucherInput& in, const QString& workstation);

// rptRecSibling1: the group's month rows, Label7 the month, Label10 today.
report::ReportDocument runSiblingShortReceipt(Db& db, qint64 group, const QString& mont, const QDate& today);

} // namespace school::fees
