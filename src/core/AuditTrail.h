// The audit trail: one line for every change of what a pupil or an employee owes or has paid,
// of users and their rights, and for every run of the database tools. Lines are only ever
// added, inside the transaction of the change they describe (a change without its line cannot
// commit); nothing in the program updates or deletes them, and the database refuses it (a
// trigger on SQLite, the program's role's grants on PostgreSQL).
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace school::audit {

// What a line is about. The texts are stored (AuditTrail.Kind) and shown as they are.
namespace kind {
inline constexpr const char* Receipt = "Receipt";                       // a payment booked (Amount = received)
inline constexpr const char* ReceiptDeleted = "Receipt Deleted";        // a receipt row removed (Amount = −received)
inline constexpr const char* MonthFee = "Month Fee";                    // a month row's heads, fine or discount changed
inline constexpr const char* Discount = "Discount";                     // a discount granted, changed or removed
inline constexpr const char* Concession = "Concession";                 // a pupil's standing concession
inline constexpr const char* FeeStructure = "Fee Structure";             // what a class is charged in a session
inline constexpr const char* FeeRun = "Fee Generation";                 // one line per run, with its totals
inline constexpr const char* MonthClosed = "Fee Month Closed";
inline constexpr const char* BalanceAdjustment = "Balance Adjustment";
inline constexpr const char* BankEntry = "Bank Entry";
inline constexpr const char* Bank = "Bank Account";                     // a bank of the school added, changed or removed
inline constexpr const char* Expense = "Expense";
inline constexpr const char* SupplierAccount = "Supplier Account";      // a purchase card billed, a supplier's account removed
inline constexpr const char* SalaryRun = "Salary Generation";           // one line per run, with its totals
inline constexpr const char* SalaryPayment = "Salary Payment";
inline constexpr const char* Advance = "Advance";
inline constexpr const char* Security = "Security";
inline constexpr const char* User = "User";
inline constexpr const char* Rights = "Rights";
inline constexpr const char* DatabaseTool = "Database Tool";
inline constexpr const char* DataClearing = "Data Clearing";
inline constexpr const char* Promotion = "Promotion";                   // one line per run: pupils moved, fee structures copied
inline constexpr const char* Import = "Import";                         // one line per import, with its counts
} // namespace kind

// Every kind, in the order the pick list shows them.
QStringList kinds();

// One line to add. `when`, the user and the workstation are filled in by record().
struct Entry {
    QString kind;                 // one of kind::
    QString action;               // "Insert", "Update", "Delete", "Run"
    QString table;                // the table written, "MonthFee"
    QString key;                  // the row's key as text, "STID 12, Apr-2019"
    qint64 stid = 0;              // the pupil, 0 when none
    qint64 eid = 0;               // the employee, 0 when none
    QString mont;                 // the month concerned, when there is one
    qint64 docNo = 0;             // receipts: the RecDetail row (SNO); otherwise a number of the row
    QDate docDate;                // receipts: the receipt's own date
    qint64 amount = 0;            // receipts: the amount received (negative for a deleted receipt)
    QString before;               // "Discount=0; Misc=100"
    QString after;
    QString reason;               // what the user gave as the reason, where a screen asks one

    // The usual start of a line: of `kind`, doing `action` to the row `key` of `table`.
    static Entry about(const char* kind, const char* action, const QString& table, const QString& key);
    // Adds "name=before" / "name=after" to the figures (money in whole units).
    Entry& change(const QString& name, qint64 before, qint64 after);
    Entry& change(const QString& name, const QString& before, const QString& after);
    // Adds "name=value" to the figures after the change (a run's totals, a new row).
    Entry& value(const QString& name, qint64 v);
    Entry& value(const QString& name, const QString& v);
    // Adds "name=value" to the figures before the change (a row removed).
    Entry& was(const QString& name, qint64 v);
    Entry& was(const QString& name, const QString& v);
};

// Who is changing things on this connection: the logged-in user and this computer's name.
struct Actor {
    QString user;
    QString workstation;
};
// Names the actor of a connection (the login does it for the program's connection; tests and
// runs on connections of their own do it for theirs). Without one, the program's logged-in
// user and computer name are used.
void setActor(Db& db, const Actor& actor);
void forgetActor(Db& db);
Actor actorOf(Db& db);

// Adds the line. Must run inside the caller's open transaction (throws DbError otherwise), so
// that the change and its line commit or roll back together.
void record(Db& db, const Entry& entry);
// The same for many lines at once, numbered in their order: what record() of each in turn
// writes, with one statement (a few for very many lines).
void recordMany(Db& db, const std::vector<Entry>& entries);

// While it lives, record() writes nothing. For measuring the trail's cost beside the same
// work without it (bench/); never used by the program.
class TrailOffForBenchmark {
public:
    TrailOffForBenchmark();
    ~TrailOffForBenchmark();
    TrailOffForBenchmark(const TrailOffForBenchmark&) = delete;
    TrailOffForBenchmark& operator=(const TrailOffForBenchmark&) = delete;
private:
    bool m_previous;
};

// The two lines an administrator runs on PostgreSQL so that the program's role (which must not
// own the table) can add lines but neither change nor remove them. The role also needs the
// use of the sequence audittrail_sno, as of every other sequence it uses.
QStringList postgresGrantLines(const QString& role);

// ---- reading ----------------------------------------------------------------------------

struct Filter {
    QDate from;                   // the day written, inclusive; null = no bound
    QDate to;
    QString user;                 // empty = everybody
    QString workstation;
    qint64 stid = 0;              // 0 = every pupil
    qint64 eid = 0;               // 0 = every employee
    QString kind;                 // empty = every kind
};

struct Line {
    qint64 sno = 0;
    QDate date;
    QString time;                 // "HH:mm:ss"
    QString user;
    QString workstation;
    QString kind;
    QString action;
    QString table;
    QString key;
    qint64 stid = 0;
    qint64 eid = 0;
    QString mont;
    qint64 docNo = 0;
    QDate docDate;
    qint64 amount = 0;
    QString before;
    QString after;
    QString reason;
};

// The lines that match, oldest first.
std::vector<Line> read(Db& db, const Filter& filter);
// The query read() runs, for grids and reports: columns SNO, Dat, Tim, USR, CompN, Kind, Act,
// TabName, RowKey, STID, EID, Mont, OldVal, NewVal, Reason.
Query query(const Filter& filter);
// The users and workstations that appear in the trail, for the filter's pick lists.
QStringList users(Db& db);
QStringList workstations(Db& db);
// The first day the trail holds a line for; null when it is empty.
QDate firstDay(Db& db);

} // namespace school::audit
