/*
 * Fills an empty database with a school inside one transaction, then analyzes it. One session is
 * created with ten classes of two sections each, their fee structures saved through
 * FeeStructures::save, and three van routes. Pupils and a closed history of monthly fee rows are
 * computed here and written through insertInBulk, while concessions go through Concessions::save.
 * The result carries the session and the month after the history, which is the one a fee run opens
 * next.
 */
#include "common/SchoolGenerator.h"

#include "fees/Concessions.h"
#include "fees/FeeHeads.h"
#include "fees/FeeStructure.h"
#include "store/Schema.h"

#include <algorithm>
#include <vector>

namespace school::bench {

namespace {

constexpr int kClasses = 10;
constexpr int kRoutes = 3;

// Many rows of one table: on PostgreSQL with multi-row VALUES statements (one round trip for a
// few hundred values), on SQLite row by row through one prepared statement.
void insertInBulk(Db& db, const QString& table, const QString& columns, int width, const std::vector<QVariantList>& rows)
{
    // Builds one placeholder tuple for a row; a width of 3 gives "(?, ?, ?)".
    const QString one = QLatin1Char('(') + QStringLiteral("?, ").repeated(width - 1) + QStringLiteral("?)");
    const QString head = QStringLiteral("insert into %1 (%2) values ").arg(identifier(table), columns);
    if (db.isSqlite()) {
        db.execMany(head + one, rows);
        return;
    }
    // Limits each statement to about 2000 parameters. MonthFee (width 19) gets 105 rows, or 1995
    // binds, per statement. Student (width 11) gets 181 rows, or 1991 binds. qMax keeps at least
    // one row per statement if the width ever passes 2000.
    const std::size_t perStatement = std::size_t(qMax(1, 2000 / width));
    for (std::size_t at = 0; at < rows.size(); at += perStatement) {
        // The last chunk holds whatever is left and may be shorter.
        const std::size_t n = std::min(perStatement, rows.size() - at);
        QStringList tuples;
        QVariantList binds;
        for (std::size_t i = 0; i < n; ++i) {
            tuples << one;
            // Appends the row's values in column order, so they line up with the placeholders of
            // the tuple added just before.
            binds += rows[at + i];
        }
        db.exec(head + tuples.join(QStringLiteral(", ")), binds);
    }
}

qint64 tuitionOf(int classId)
{
    // Class 1 pays 1100 and class 10 pays 2000.
    return 1000 + 100 * classId;
}

} // namespace

GeneratedSchool generateSchool(Db& db, int pupils, int historyMonths)
{
    using namespace school::fees;
    GeneratedSchool s;
    s.session = QStringLiteral("2015-16");
    s.pupils = pupils;
    s.classes = kClasses;
    ensureSchema(db);
    const UserRights rights = UserRights::all();

    Transaction tx(db);
    db.exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 2015, ?, 1)"), {s.session});
    for (int c = 1; c <= kClasses; ++c) {
        db.exec(QStringLiteral("insert into Classes (ClassID, Name) values (?, ?)"), {c, QStringLiteral("Class %1").arg(c)});
        for (int k = 0; k < 2; ++k)
            db.exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (?, ?, ?)"),
                    {2 * c - 1 + k, QString(QChar(u'A' + k)), c});
        FeeStructureForm form;
        form.classId = c;
        form.session = s.session;
        // Every fee column is set to "0" first, so only the heads set below carry an amount.
        for (FeeColumn col : kFeeColumns)
            form.box(col) = QStringLiteral("0");
        form.box(FeeColumn::Tuition) = QString::number(tuitionOf(c));
        form.box(FeeColumn::Admission) = QStringLiteral("500");
        form.box(FeeColumn::Promotion) = QStringLiteral("300");
        form.box(FeeColumn::Exam) = QStringLiteral("200");
        form.box(FeeColumn::Sports) = QStringLiteral("50");
        form.box(FeeColumn::Computer) = QStringLiteral("150");
        form.box(FeeColumn::Event) = QStringLiteral("70");
        form.box(FeeColumn::HostelFee) = QStringLiteral("3000");
        form.box(FeeColumn::Stationery) = QStringLiteral("900");
        FeeStructures::save(db, rights, s.session, form);
    }
    for (int r = 1; r <= kRoutes; ++r) {
        db.exec(QStringLiteral("insert into TripFee (ID, Name, Fee) values (?, ?, ?)"), {r, QStringLiteral("Route %1").arg(r), 800 + 100 * r});
        db.exec(QStringLiteral("insert into Transport (VID, VType, DriverName, Rout) values (?, 'Van', 'Driver', ?)"), {r, r});
    }

    // Pupils: every 5th on a van, every 20th in the hostel.
    std::vector<QVariantList> rows;
    rows.reserve(std::size_t(pupils));
    for (int p = 1; p <= pupils; ++p) {
        // The class cycles 1 to 10 with the pupil number. The section switches between A and B
        // every ten pupils. For example, p=13 gives class 3, 13/10=1, so section 6 (B), while p=3
        // gives section 5.
        const int c = (p - 1) % kClasses + 1;
        const int sec = 2 * c - 1 + (p / kClasses) % 2;
        // Hostel is 1 for every 20th pupil. A pupil on a van takes route p%3+1: p=5 gets route 3,
        // p=10 gets 2, p=15 gets 1. Dates of birth spread over 2000 days from 2008-01-01.
        rows.push_back({p, p, QStringLiteral("Pupil %1").arg(p), c, sec, s.session, 1, p % 20 == 0 ? 1 : 0,
                        p % 5 == 0 ? p % kRoutes + 1 : 0, QDate(2008, 1, 1).addDays(p % 2000), 0});
    }
    insertInBulk(db, QStringLiteral("Student"), QStringLiteral("SNO, sTID, Name, ClassID, SecID, SchSession, ACT, Hostel, BusID, DoB, Conc"),
                 11, rows);

    // Every 10th pupil has a concession: half the tuition, some transport.
    for (int p = 10; p <= pupils; p += 10) {
        // Every pupil with p a multiple of 10 falls in class 10, so each concession works on a
        // tuition of 2000.
        const int c = (p - 1) % kClasses + 1;
        Concession con;
        con.reason = QStringLiteral("Staff child");
        con.head(ConcessionHead::Tuition) = {QStringLiteral("Half"), concessionAmountForType(QStringLiteral("Half"), tuitionOf(c), 0)};
        con.head(ConcessionHead::Transport) = {QStringLiteral("Optional"), 100};
        Concessions::save(db, rights, p, con);
    }

    // A year of closed months: tuition each month, the exam fee twice; most pupils pay in full,
    // every 3rd pays half, every 7th pays nothing, so balances and late fines vary.
    rows.clear();
    rows.reserve(std::size_t(pupils) * std::size_t(historyMonths));
    for (int m = 0; m < historyMonths; ++m) {
        const QDate first = QDate(2015, 1, 1).addMonths(m);
        // Months are numbered from 1, starting at January 2015. The exam flag is set where month%6
        // is 3, which is March and September. The due date is the tenth of the month.
        db.exec(QStringLiteral("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, Exam, TrDays, DDate) values (?, ?, ?, ?, 1, ?, 0, ?)"),
                {m + 1, first.year(), monthText(first.month(), first.year()), first.month(), first.month() % 6 == 3 ? 1 : 0,
                 first.addDays(9)});
    }
    for (int p = 1; p <= pupils; ++p) {
        const int c = (p - 1) % kClasses + 1;
        const int sec = 2 * c - 1 + (p / kClasses) % 2;
        const bool conc = p % 10 == 0;
        // The history's concession is half the tuition. For class 10 that is 1000, leaving 1000 of
        // tuition each month.
        const qint64 concAmount = conc ? tuitionOf(c) / 2 : 0;
        qint64 bal = 0;
        for (int m = 0; m < historyMonths; ++m) {
            const QDate first = QDate(2015, 1, 1).addMonths(m);
            const qint64 tuition = tuitionOf(c) - concAmount;
            const qint64 exam = first.month() % 6 == 3 ? 200 : 0;
            const qint64 total = tuition + exam;
            const qint64 prev = bal;
            const qint64 gtotal = total + prev;
            // The check for 7 comes first, so p=21 pays nothing. Multiples of 3 pay half of this
            // month's total, not of the arrears, so their balance grows. For example, p=3 (tuition
            // 1300) has a balance of 650 after January and 1300 after February. All other pupils
            // pay the grand total and end each month at 0.
            const qint64 rec = p % 7 == 0 ? 0 : (p % 3 == 0 ? total / 2 : gtotal);
            bal = gtotal - rec;
            // These 19 values follow the column list given to insertInBulk below, in the same
            // order.
            rows.push_back({p, m + 1, monthText(first.month(), first.year()), first.month(), first, s.session, c, sec,
                            conc ? 1 : 0, tuitionOf(c), conc ? QStringLiteral("Half") : QStringLiteral("None"), double(concAmount),
                            tuition, exam, prev, total, gtotal, rec, bal});
        }
    }
    insertInBulk(db, QStringLiteral("MonthFee"),
                 QStringLiteral("STID, SNO, Mont, MonthNo, Dat, SchSession, ClassID, SecID, Conc, TutionFT, TutionC, TutionCT, "
                                "TutionF, ExamF, Prev, Total, Gtotal, Rec, Bal"),
                 19, rows);
    tx.commit();
    // Runs after the commit, so the statistics include every inserted row. Plain analyze is
    // accepted by both SQLite and PostgreSQL.
    db.exec(QStringLiteral("analyze"));
    // The month after the history; with 12 months of history that is January 2016.
    const QDate next = QDate(2015, 1, 1).addMonths(historyMonths);
    s.nextMonth = monthText(next.month(), next.year());
    return s;
}

} // namespace school::bench
