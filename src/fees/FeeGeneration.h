// Monthly fee generation: opening a fee month, building every pupil's month row for it, and
// closing it again.
//
// A fee month (FeeMonthCrt) is opened by the first generation run over it, can be generated
// again as often as needed while it is open (for the whole school or for one class and
// section), and is closed by hand. Only one month is open at a time: a partial unique index
// on FeeMonthCrt (Clos) WHERE Clos = 0 holds that between workstations.
//
// A run is all or nothing. It works in one transaction on one connection (the fee engine's
// per-pupil guards join it): a failure anywhere, or a cancel, rolls back every row the run
// wrote, including the month row it opened and the options it saved.
#pragma once

#include "fees/OpenFeeMonth.h"

#include "fees/FeeHeads.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace school::fees {

// ---- the month to generate -------------------------------------------------------------------

// The switches and dates stored on a fee month (or proposed for a new one).
struct MonthSettings {
    HeadSwitches heads;
    bool lateFine = false;     // Fn
    double finePercent = 0;    // LtFine of the month (the percentage, not an amount)
    int transportDays = 30;    // TrDays (30 when the month has none stored)
    QDate dueDate;             // DDate
};

// What the generation screen offers when it opens.
struct MonthProposal {
    QStringList months;          // the months the list offers
    int selected = 0;            // index into `months`
    QString openMonth;           // the month with Clos = 0; empty when none is open
    bool proposedExists = false; // the proposed month already has a FeeMonthCrt row
    MonthSettings settings;      // what the boxes show for the proposed month
    int fullMonthDays = 30;      // the transport day count of a full month

    QString proposed() const { return months.value(selected); }
};

// The number of days that count as a whole month for transport: 30, or the month's own
// number of days when options row 6 CHK is 27.
int fullMonthDays(Db& db, const QString& mont);

// The month the screen proposes:
//  - no fee month yet: the previous, the current and the next calendar month, the current chosen;
//  - the latest month (by SNO) is closed: the month after it;
//  - the latest month is open: that month only.
// The boxes follow the proposed month's stored switches when it has a row; otherwise the due
// date is the 10th of the proposed month and the percentage is options row 10.
MonthProposal proposeMonth(Db& db, const QDate& today);

// The settings shown when the user picks another month in the list: the month's stored ones
// when it has a row, else nothing switched on, the due date on its 10th, a full month of
// transport days and the default late-fine percentage (options row 10).
MonthSettings settingsForMonth(Db& db, const QString& mont, const QDate& today);

// The late-fine options: percentage (row 10) and the balance above which it applies (row 24).
double defaultFinePercent(Db& db);
qint64 fineThreshold(Db& db);
// Writes the threshold to options row 24 (the screen's box, when it loses focus): the Save and
// Edit rights of "Fee Creation". An empty row reads as 0; opening the screen writes nothing.
void saveFineThreshold(Db& db, const UserRights& rights, qint64 threshold);

// ---- before a run ----------------------------------------------------------------------------

struct ClassWithoutFee {
    qint64 classId = 0;
    QString name;
    // "Class " + name + " does not have fee structure. plz define it and then try."
    QString message() const;
};
// The classes that have no fee structure for the session, in class order.
std::vector<ClassWithoutFee> classesWithoutFeeStructure(Db& db, const QString& session);

// ---- the run ---------------------------------------------------------------------------------

struct GenerationRequest {
    QString month;                          // "Jan-2016"
    // A class-and-section run (both set) builds the rows of that section only and leaves the
    // month's stored switches as they are; otherwise every active pupil is charged.
    std::optional<qint64> classId;
    std::optional<qint64> secId;
    HeadSwitches heads;
    int transportDays = 30;                 // days of transport charged when heads.transport is on
    int fullDays = 30;                      // the days of a full month (fullMonthDays())
    bool lateFine = false;                  // "Apply Fine on Balance of previous month"
    double finePercent = 0;
    qint64 fineThreshold = 0;               // the fine applies to balances strictly above it
    bool updateFine = false;                // "Update Fine while re-generating fee": recompute it in an open month
    QDate dueDate;
    // Builds each pupil's row with statements of its own (FeeEngine::buildMonthRow, the path of
    // the single-pupil screens) instead of in batches: the same rows, far more slowly. For
    // comparing the two paths.
    bool pupilByPupil = false;

    bool classRun() const { return classId.has_value() && secId.has_value(); }
};

// The program-wide values and the user that the run works for.
struct GenerationContext {
    QString session;                        // CurrentSession
    QDate today = QDate::currentDate();     // stamped on new month rows
    UserRights rights;
};

// Told after each pupil (and once with done = 0 before the first): return false to cancel.
using GenerationProgress = std::function<bool(int done, int total)>;

struct GenerationResult {
    enum class Status {
        Generated,      // committed
        Cancelled,      // the user stopped it: nothing was saved
        NoStudents,     // the session has no active pupil: nothing was done
        Refused,        // the month cannot be generated (closed, or another month is open)
        Failed,         // the database refused a statement: nothing was saved
    };
    Status status = Status::Failed;
    QString month;
    bool openedMonth = false;   // the run opened the month (rather than generating an open one again)
    int pupils = 0;             // pupils in scope
    int built = 0;              // month rows written
    std::vector<ClassWithoutFee> skippedClasses;   // classes whose pupils got no row (no fee structure)
    QDate dueDate;              // the open month's DDate after the run
    QString title;              // message box title
    QString message;            // what to tell the user

    bool ok() const { return status == Status::Generated; }
};

// Runs the generation. Needs the Save and the Edit right of "Fee Creation" (throws RightsError
// before anything is read or written). Everything the run writes is in one transaction on `db`.
GenerationResult generateFees(Db& db, const GenerationContext& ctx, const GenerationRequest& request,
                              const GenerationProgress& progress = {});

// "Fee for the month :" + month + " generated"
QString generatedMessage(const QString& month);
// "There is No Student present in the current session : " + session + ". Cannot Proceed."
QString noStudentsMessage(const QString& session);

// ---- closing -----------------------------------------------------------------------------------

struct CloseResult {
    bool closed = false;   // false: the month was not open (closed meanwhile, or never opened)
    QString message;
};

// "Are you sure to close this month?" (asked by the screen, title "Close Month").
QString closeMonthQuestion();

// What a month holds, shown before it is closed.
struct MonthFigures {
    int pupils = 0;        // pupils with a row for the month
    Money billed;          // the month's own charges (Total of the rows)
    Money received;        // received against the month (Rec of the rows)
    Money outstanding;     // balances left (Bal above 0)
};
MonthFigures monthFigures(Db& db, const QString& mont);
// The month and its figures, then closeMonthQuestion().
QString closeMonthQuestion(const QString& mont, const MonthFigures& figures);

// Closes the month and makes every active pupil a continuing one (newstd = 0), in one
// transaction. Needs the Save and the Edit right of "Fee Creation".
CloseResult closeMonth(Db& db, const UserRights& rights, const QString& mont);

// ---- program-wide values -----------------------------------------------------------------------

// The open fee month and its due date as login loads them (empty / invalid when none is open).

// The rows of the "Created Months" grid, newest first: SNO, Yr, Month, Active ("Yes"/"No").
std::vector<Row> createdMonthRows(Db& db);
QStringList createdMonthHeaders();

} // namespace school::fees
