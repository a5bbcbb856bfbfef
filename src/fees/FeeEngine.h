// The pupil's fee account: month rows (MonthFee) with running balances, the receipts booked
// against them (RecDetail) and the per-session pivot (SessionFee).
//
// Four operations keep the account consistent, and every screen that touches fees goes
// through them:
//   - building a month row from the class's fee structure, the pupil's concession and the
//     month's head switches (buildMonthRow, buildOpenMonthRow);
//   - carrying balances forward over the pupil's last three rows (recalcFee);
//   - re-chaining the receipts of the open month (rechainReceipts);
//   - copying the open month's row into the session pivot (refreshSessionPivot).
// Each runs in one Transaction; called inside a larger one (a fee run over many pupils) it
// becomes a savepoint of it.
#pragma once

#include "fees/FeeHeads.h"
#include "core/Db.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <vector>

namespace school::fees {

// The program-wide values the engine works with.
struct FeeContext {
    QString session;                    // the current school session, "2015-16"
    QString feeMonth;                   // the open fee month, "Apr-2019"; empty when none is open
    QDate today = QDate::currentDate(); // the date stamped on new month rows
};

// How a build treats the month row's late fine on the balance brought forward.
struct LateFineRule {
    enum class Mode {
        Keep,       // leave LtFine as it is (0 when empty): the open-month rebuild, a re-run without
                    // "update fine"
        Zero,       // no fine this month
        OnBalance,  // percent of the previous row's balance, when that balance is above the threshold
    };
    Mode mode = Mode::Keep;
    double percent = 0;
    qint64 threshold = 0;

    static LateFineRule keep() { return {}; }
    static LateFineRule zero() { return {Mode::Zero, 0, 0}; }
    static LateFineRule onBalance(double percent, qint64 threshold) { return {Mode::OnBalance, percent, threshold}; }
};

// One pupil's month row to build.
struct MonthRowRequest {
    qint64 stid = 0;
    QString mont;                 // "Apr-2019"
    HeadSwitches heads;
    // Transport pro-rating: the route fee is charged for transportDays out of fullDays.
    // With fullDays 0, or transportDays >= fullDays, the whole month is charged.
    int transportDays = 0;
    int fullDays = 0;
    LateFineRule lateFine;
};

enum class BuildStatus {
    Built,            // the row was written and the account carried forward
    NoOpenMonth,      // the open-month entry found no open fee month: nothing done
    NotActive,        // no active pupil with that ID: nothing done
    NoFeeStructure,   // the pupil's class has no fee structure for the session: nothing done
};

struct BuildResult {
    BuildStatus status = BuildStatus::Built;
    int sno = 0;              // the row's position in the account
    bool created = false;     // a new row (rather than a rebuild)
    qint64 classId = 0;
    QString className;
    // The message to show for NoFeeStructure (title "Fee Structure"); empty otherwise.
    QString message() const;
    bool built() const { return status == BuildStatus::Built; }
};

// Inside a transaction: takes the pupil's account lock, held to the end of the transaction.
// Every write of a pupil's account (month rows, receipts, pivot) takes it before it reads what
// it is going to write back, so two workstations writing the same account queue one after the
// other and neither writes back figures the other has changed meanwhile. SQLite's write
// transaction already serialises writers; on PostgreSQL it is an advisory lock of the pupil
// and his month rows locked in SNO order. Looking at an account takes no lock and writes nothing.
void lockPupilAccount(Db& db, qint64 stid);

// Carries balances forward over the pupil's last three month rows (by SNO): Total, Prev,
// Gtotal, Rec and Bal. Rows before the window are final and are not read. Every screen that
// changes a month row or a receipt calls this one function. Takes the pupil's account lock.
void recalcFee(Db& db, qint64 stid);

// The row of one month as a write of the account leaves it after the carry.
struct CarriedMonth {
    qint64 gtotal = 0, rec = 0, bal = 0;   // whole units, as the row holds them afterwards
    QVariant session;                      // SchSession as stored
    // When the row lies in the carry's window: the figures the carry gives it ("Total = ?", ...),
    // for the caller to write with its own update of the row. Empty otherwise.
    QStringList sets;
    QVariantList binds;
};

// recalcFee's work for a write that also changes one month row: the pupil's last three rows and,
// wherever it stands, the row of `mont` are read with one query; the caller changes the month
// row in memory (set, addReceived), carry() works the balances out and writes the other rows of
// the window whose figures change (one statement), and the caller writes the month row with
// what carry() gives back. Needs the pupil's account lock and a transaction around it.
class AccountCarry {
public:
    AccountCarry(Db& db, qint64 stid, const QString& mont = {});
    // An account read elsewhere (readAccounts()): `rows` hold the columns AccountCarry reads,
    // in SNO order; no month row until selectMonth().
    AccountCarry(Db& db, qint64 stid, std::vector<Row> rows);
    // Makes the row of `mont` the month row (none when empty or when the account has none).
    void selectMonth(const QString& mont);
    bool hasMonth() const { return m_month >= 0; }
    // The month row's stored value of a money column of the carry (a month box, Fine, Rec...).
    QVariant monthValue(const QString& column) const;
    // The month row's value in memory, as the caller's update will write it.
    void setMonthValue(const QString& column, const QVariant& value);
    // Rec = coalesce(Rec, 0) + amount on the month row, in memory.
    void addReceived(qint64 amount);
    // Carries the balances; writes the changed rows other than the month row. The rows in memory
    // then hold what the database holds once the caller has written the month row.
    CarriedMonth carry();

private:
    Db& m_db;
    qint64 m_stid;
    std::vector<Row> m_rows;   // as read, in SNO order; the month row as changed in memory
    int m_month = -1;          // index of the month row in m_rows
};

// lockPupilAccount for many pupils at once, in pupil order (the accounts this transaction holds
// already are left out): on PostgreSQL one statement for the advisory locks and one for the rows.
void lockPupilAccounts(Db& db, std::vector<qint64> stids);

// The accounts of many pupils as AccountCarry reads them, with one query for a few hundred
// pupils: each pupil's last three rows and his rows of `months`. A pupil without month rows has
// an empty account. Needs the pupils' account locks and a transaction around it.
std::map<qint64, AccountCarry> readAccounts(Db& db, const std::vector<qint64>& stids, const QStringList& months);

// True when a stored amount already is exactly this whole number (writing it again would change nothing).
bool holdsWholeUnits(const QVariant& stored, qint64 whole);

// A receipt's figures in the chain of its month's receipts: due before it (Gtotal) and after (Bal).
struct ChainedReceipt {
    qint64 sno = 0;
    qint64 due = 0, balance = 0;
};
// Writes the figures of these receipts of the pupil (one statement).
void writeChainedReceipts(Db& db, qint64 stid, const std::vector<ChainedReceipt>& receipts);

// Writes the pupil's figures of a month (Gtotal, Rec, Bal) into the session pivot, making the
// pivot row when there is none.
void writeSessionPivot(Db& db, qint64 stid, const QString& session, const QString& mont, qint64 due, qint64 received,
                       qint64 balance);

// The month's head switches as stored on its FeeMonthCrt row (all off when there is none).
HeadSwitches monthSwitches(Db& db, const QString& mont);

class FeeEngine {
public:
    FeeEngine(Db& db, FeeContext context);

    const FeeContext& context() const { return m_ctx; }

    // Builds or rebuilds the pupil's row for a month, then carries balances, re-chains the
    // open month's receipts and refreshes the pivot. A rebuild keeps what was received, the
    // fine, the discount, the receipt references and a stationery amount already charged.
    BuildResult buildMonthRow(const MonthRowRequest& request);
    // The rows of many pupils (sTIDs, in the order given) for one month, the same rows
    // buildMonthRow() writes pupil by pupil (request.stid is not used): the structures,
    // concessions and route fees are read once, each batch of pupils' last rows and receipts
    // with one query, and the rows, carries, receipts and pivot written in batches. Pupils
    // whose account is unusual (the month's row is not their last) are built one by one.
    // `afterEach` hears each pupil's result; false stops the run and the function returns
    // false, having written part of the rows: the caller's transaction must then roll back.
    // Needs the context's fee month to be the request's month.
    bool buildMonthRows(const MonthRowRequest& request, const QVariantList& stids,
                        const std::function<bool(const BuildResult&)>& afterEach);
    // The same for the open fee month with the switches stored on it (used when a pupil is
    // saved on the admission screen). NoOpenMonth when no month is open.
    BuildResult buildOpenMonthRow(qint64 stid);

    // recalcFee(db, stid).
    void recalcFee(qint64 stid);
    // Recomputes Gtotal and Bal of the pupil's receipts of the open month (current session),
    // in receipt order, from the month row's Gtotal.
    void rechainReceipts(qint64 stid);
    // Copies the pupil's open-month row (Gtotal, Rec, Bal) into SessionFee under the row's session.
    void refreshSessionPivot(qint64 stid);
    // The same for any month, under the given session (the receipt screen's form).
    void refreshSessionPivot(qint64 stid, const QString& mont, const QString& session);
    // Creates one RecDetail row for every month row that shows an amount received but has no
    // receipt itemised. Returns the number of rows created.
    int backfillReceipts();

private:
    Db& m_db;
    FeeContext m_ctx;
};

} // namespace school::fees
