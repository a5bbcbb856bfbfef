// One salary generation run over a generated staff (100 and 1,000 employees, 24 months of
// salary history each, a tenth of them recovering an advance and a fifth paying a security
// deposit), opening the 25th month. Beside it, measured in the same program, the reference:
// the same month rows inserted with plain statements in one transaction. half2/half1 is the
// second half of the staff's time over the first's.
//
// Aim: SalaryGenerationRun at most 3x RawSalaryRowInsert
// Aim: SalaryGenerationRun per_employee at 1,000 staff at most 1.2x the one at 100 (linear)
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), staff.
#include "common/PreparedDbs.h"
#include "payroll/PayrollCommon.h"
#include "payroll/Salary.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>


using namespace school;
using namespace school::payroll;

namespace {

constexpr int kHistoryMonths = 24;
const QDate kFirstMonth(2022, 1, 1);

// Staff, structures, 24 closed months with carried balances, advances: by plain inserts.
QString generateStaff(Db& db, int staff)
{
    ensureSchema(db);
    Transaction t(db);
    db.exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
    db.exec("insert into Designations (DgID, Designation, CID) values (1, 'Teacher', 1)");
    std::vector<QVariantList> emp, bal, months, rows, adv;
    for (int e = 1; e <= staff; ++e) {
        const QString name = QStringLiteral("Employee %1").arg(e);
        emp.push_back({e, name, "Father", "Male", 1, 1, 1, 15});
        const qint64 pay = 20000 + 100 * (e % 50);
        const qint64 dadv = e % 10 == 0 ? 1000 : 0;
        const qint64 dsec = e % 5 == 0 ? 500 : 0;
        bal.push_back({e, name, pay, dadv, dsec});
        if (dadv > 0)
            adv.push_back({1, e, name, "Dec-2021", QDate(2021, 12, 5), 50000, 0, 50000, "bench"});
        qint64 carry = 0;
        for (int m = 0; m < kHistoryMonths; ++m) {
            const QDate d = kFirstMonth.addMonths(m);
            const qint64 total = pay - dsec;
            const qint64 paid = m % 6 == 5 ? total / 2 : total;
            rows.push_back({m + 1, e, name, SalaryMonth::of(d).text(), d.month(), "2022-23", d, m + 1, pay, 30, pay,
                            dsec, total, carry, paid, carry + total - paid});
            carry += total - paid;
        }
    }
    for (int m = 0; m < kHistoryMonths; ++m) {
        const QDate d = kFirstMonth.addMonths(m);
        months.push_back({m + 1, SalaryMonth::of(d).text(), d.year(), d.month()});
    }
    db.execMany("insert into Emp (EID, Name, FName, Gender, ACT, CID, Dgid, BPS) values (?, ?, ?, ?, ?, ?, ?, ?)", emp);
    db.execMany("insert into BalSheet (EID, Name, Pay, PrevC, Pother, DAdv, DOP, Dother, DSec, ACT, USR) "
                "values (?, ?, ?, 0, 0, ?, 0, 0, ?, 1, 'bench')",
                bal);
    db.execMany("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) values (?, ?, ?, ?, 1)", months);
    db.execMany("insert into MonthSalary (SNO, EID, Name, Mont, MonthNo, SchSession, Dat, MCNo, GPay, Dys, Pay, PrevC, "
                "Pother, DAdv, DOP, Dother, DSec, Total, PrevT, Paid, Bal, Clos, Edited) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, 1, 0)",
                rows);
    db.execMany("insert into Advance (SNO, EID, Name, Mont, Dat, Credit, Debit, Bal, USR) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                adv);
    t.commit();
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
    return SalaryMonth::of(kFirstMonth.addMonths(kHistoryMonths)).text();   // the month to generate next
}

// One staff per database and size, kept for both benchmarks of this program; the data is the
// month to generate next.
bench::PreparedDbs<QString>& staffs()
{
    static bench::PreparedDbs<QString> all(generateStaff);
    return all;
}

// Takes the generated month away again, so that the next iteration opens it anew.
void forgetSalaryMonth(Db& db, const QString& month)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from MonthSalary where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from StaffSecurity where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from Advance where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from MonthCrt where Mont = ?"), {month});
    t.commit();
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
}

void SalaryGenerationRun(benchmark::State& state)
{
    const int staff = int(state.range(1));
    auto* p = staffs().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const SalaryContext ctx{QStringLiteral("2023-24"), QStringLiteral("bench"), QDate(2024, 1, 28)};
    forgetSalaryMonth(db, p->data);
    bench::HalfTimes halves;
    for (auto _ : state) {
        const SalaryRunResult r = generateSalary(db, UserRights::all(), ctx, p->data, halves.progress());
        if (!r.ok() || r.rowsAdded != staff) {
            state.SkipWithError("the run did not make a row for every employee");
            return;
        }
        state.PauseTiming();
        forgetSalaryMonth(db, p->data);
        state.ResumeTiming();
    }
    state.counters["staff"] = staff;
    state.counters["per_employee"] = bench::perItem(staff);
    halves.report(state);
}

// The reference: one month row per employee, inserted with plain statements in one transaction.
void RawSalaryRowInsert(benchmark::State& state)
{
    const int staff = int(state.range(1));
    auto* p = staffs().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const QDate today(2024, 1, 28);
    forgetSalaryMonth(db, p->data);
    for (auto _ : state) {
        Transaction t(db);
        for (int e = 1; e <= staff; ++e)
            db.exec(QStringLiteral("insert into MonthSalary (SNO, EID, Name, Mont, MonthNo, SchSession, Dat, MCNo, GPay, Dys, "
                                   "Pay, PrevC, Pother, DAdv, DOP, Dother, DSec, Total, PrevT, Paid, Bal, Clos, Edited) "
                                   "values (?, ?, 'Employee', ?, 1, '2023-24', ?, 25, 20000, 30, 20000, 0, 0, 0, 0, 0, 0, "
                                   "20000, 0, 0, 20000, 0, 0)"),
                    {kHistoryMonths + 1, e, p->data, today});
        t.commit();
        state.PauseTiming();
        forgetSalaryMonth(db, p->data);
        state.ResumeTiming();
    }
    state.counters["staff"] = staff;
    state.counters["per_employee"] = bench::perItem(staff);
}

} // namespace

BENCHMARK(RawSalaryRowInsert)->ArgsProduct({{0, 1}, {100, 1000}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SalaryGenerationRun)->ArgsProduct({{0, 1}, {100, 1000}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    staffs().clear();
    benchmark::Shutdown();
    return 0;
}
