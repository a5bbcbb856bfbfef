// Monthly fee generation: the month proposal, the run (all or nothing), the late fine, the
// class-and-section run, transport days, closing a month and two workstations.
#include "FeeFixture.h"

#include "fees/FeeGeneration.h"
#include "core/Options.h"

#include <future>
#include <thread>

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;
using school::test::PupilSpec;
using school::test::RawMonthRow;

namespace {

// Months in the Mon-YYYY form the fee code parses; kDec is the default month for rows planted
// before a run, and January to March 2016 are the months the tests generate.
const QString kDec = QStringLiteral("Dec-2015");
const QString kJan = QStringLiteral("Jan-2016");
const QString kFeb = QStringLiteral("Feb-2016");
const QString kMar = QStringLiteral("Mar-2016");

// Class One (sections 1 and 2) and class Two (section 3), each with a structure; pupils 1 and 4
// in One/1, 2 in One/2, 3 in Two/3.
class FeeGenTest : public FeeDbTest {
protected:
    // Without a charged head ticked, a class One pupil owes tuition 1000 and a class Two pupil
    // 1500. Exam, sports and stationery count only when the run ticks that head, and only class
    // One has a stationery amount.
    void SetUp() override
    {
        // The base fixture runs first; if it skipped the test, no database is ready, so nothing
        // may be added.
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        addClass(1, QStringLiteral("One"));
        addClass(2, QStringLiteral("Two"));
        addSection(1, 1, QStringLiteral("A"));
        addSection(2, 1, QStringLiteral("B"));
        addSection(3, 2, QStringLiteral("A"));
        setFee(1, {{FeeColumn::Tuition, 1000}, {FeeColumn::Exam, 300}, {FeeColumn::Sports, 50}, {FeeColumn::Stationery, 200}});
        setFee(2, {{FeeColumn::Tuition, 1500}, {FeeColumn::Exam, 300}, {FeeColumn::Sports, 50}});
        addPupil({1, 1, 1});
        addPupil({2, 1, 2});
        addPupil({3, 2, 3});
        addPupil({4, 1, 1});
    }

    // Every run takes place on 5 Jan 2016 in session kSession. Tests of refused rights pass a
    // reduced set; all others get every right.
    GenerationContext context(UserRights rights = UserRights::all())
    {
        return GenerationContext{QString::fromLatin1(kSession), QDate(2016, 1, 5), rights};
    }

    // No head is ticked and the due date is the 10th of the month, so request(kFeb) is due on
    // 2016-02-10.
    static GenerationRequest request(const QString& month)
    {
        GenerationRequest q;
        q.month = month;
        q.dueDate = QDate(yearOf(month), monthNumberOf(month), 10);
        return q;
    }

    // An empty progress callback lets the run go to its end without asking whether to continue.
    GenerationResult run(const GenerationRequest& q, const GenerationProgress& progress = {})
    {
        return generateFees(db(), context(), q, progress);
    }

    // The ASSERT inside this helper returns only from the helper: the failure is recorded, but the
    // calling test goes on.
    void generated(const GenerationRequest& q)
    {
        const GenerationResult r = run(q);
        ASSERT_EQ(r.status, GenerationResult::Status::Generated) << r.message.toStdString();
    }

    void close(const QString& month) { ASSERT_TRUE(closeMonth(db(), UserRights::all(), month).closed); }

    // A month row before the ones the test generates, carrying `balance` forward.
    void previousBalance(qint64 stid, qint64 balance, const QString& month = kDec)
    {
        // The planted row brings nothing forward (Prev 0), so its charges and its closing balance
        // all equal `balance`. The next generated month reads that closing balance as its Prev.
        addMonthRow(stid, {1, month, balance, 0, 0, 0, 0, 0, balance, balance, balance});
    }

    int count(const char* table, const char* where = "1 = 1")
    {
        // The where clause is pasted into the SQL as text, so callers pass only literals; the
        // default "1 = 1" counts every row.
        return db().scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(table), QLatin1String(where))).toInt();
    }
    // Reads one stored option by its number; the tests show 24 holding the fine threshold and 10
    // the fine percentage.
    QString option(int sno, Options::Column c) { return Options::text(db(), sno, c); }
    int monthFlag(const QString& month, const char* column)
    {
        // The column name is pasted into the SQL and the value is read as an int, so LtFine 30
        // reads back as 30.
        return db().scalar(QStringLiteral("select %1 from FeeMonthCrt where Mont = ?").arg(QLatin1String(column)), {month}).toInt();
    }

    // Makes the database refuse to write pupil 3's month row (insert, or update for a rebuild).
    void failOnPupil3(const char* event)
    {
        // The error text "injected failure" is what the failed run's message must carry. The
        // trigger and function use fixed names, so a second call in the same database would clash
        // on them.
        if (db().isSqlite()) {
            db().exec(QStringLiteral("create trigger fail_pupil3 before %1 on MonthFee when NEW.STID = 3 "
                                     "begin select raise(abort, 'injected failure'); end")
                          .arg(QLatin1String(event)));
        } else {
            // PostgreSQL cannot put the condition in the trigger body directly, so a plpgsql
            // function raises the exception and a row-level trigger calls it.
            db().exec(QStringLiteral("create function fail_pupil3() returns trigger as $$ begin "
                                     "if NEW.STID = 3 then raise exception 'injected failure'; end if; return NEW; end "
                                     "$$ language plpgsql"));
            db().exec(QStringLiteral("create trigger fail_pupil3 before %1 on MonthFee for each row execute function fail_pupil3()")
                          .arg(QLatin1String(event)));
        }
    }
};

// ---- proposal ------------------------------------------------------------------------------

struct ProposalCase {
    const char* name;
    // Each pair becomes one FeeMonthCrt row; SNO is numbered from 1 in the listed order.
    std::vector<std::pair<const char*, int>> months;   // Mont, Clos in SNO order
    QDate today;
    QStringList offered;
    // Index into `offered` of the month the screen preselects.
    int selected;
    // Empty when no month is open.
    const char* openMonth;
    QDate dueDate;
};

// With no month rows, the proposal offers the months before, at and after today and selects the
// middle one: 20 Jan 2016 gives Dec-2015, Jan-2016 and Feb-2016 with index 1. After the latest
// closed month, only the month after it is offered, even in March. An open month is the only
// offer.
TEST_P(FeeGenTest, MonthProposal)
{
    const ProposalCase cases[] = {
        {"first use in January", {}, QDate(2016, 1, 20), {"Dec-2015", "Jan-2016", "Feb-2016"}, 1, "", QDate(2016, 1, 10)},
        {"first use in December", {}, QDate(2016, 12, 3), {"Nov-2016", "Dec-2016", "Jan-2017"}, 1, "", QDate(2016, 12, 10)},
        {"latest closed in December", {{"Nov-2015", 1}, {"Dec-2015", 1}}, QDate(2016, 3, 1), {"Jan-2016"}, 0, "", QDate(2016, 1, 10)},
        {"latest closed mid-year", {{"Jun-2016", 1}}, QDate(2016, 7, 2), {"Jul-2016"}, 0, "", QDate(2016, 7, 10)},
        // An open month without a due date falls back to the 10th of the calendar month.
        {"latest open", {{"Nov-2015", 1}, {"Dec-2015", 0}}, QDate(2016, 2, 14), {"Dec-2015"}, 0, "Dec-2015", QDate(2016, 2, 10)},
    };
    for (const ProposalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty month table, so earlier cases leave nothing behind.
        db().exec(QStringLiteral("delete from FeeMonthCrt"));
        int sno = 0;
        for (const auto& [mont, clos] : c.months)
            db().exec(QStringLiteral("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (?, ?, ?, ?, ?)"),
                      {++sno, yearOf(QString::fromLatin1(mont)), QString::fromLatin1(mont),
                       monthNumberOf(QString::fromLatin1(mont)), clos});
        const MonthProposal p = proposeMonth(db(), c.today);
        EXPECT_EQ(p.months, c.offered);
        EXPECT_EQ(p.selected, c.selected);
        EXPECT_EQ(p.openMonth, QString::fromLatin1(c.openMonth));
        EXPECT_EQ(p.settings.dueDate, c.dueDate);
    }
}

// The switches, fine, transport days and due date are read back from the open month's row, not
// computed again.
TEST_P(FeeGenTest, AnOpenMonthShowsItsStoredSwitches)
{
    HeadSwitches s;
    s.exam = s.transport = true;
    openMonth(kJan, s);
    // Fn, LtFine, TrDays and DDate are set directly so the proposal must take them from the row.
    db().exec("update FeeMonthCrt set Fn = 1, LtFine = 7.5, TrDays = 15, DDate = ?", {QDate(2016, 1, 12)});
    const MonthProposal p = proposeMonth(db(), QDate(2016, 1, 20));
    ASSERT_EQ(p.months, QStringList{kJan});
    EXPECT_TRUE(p.proposedExists);
    EXPECT_EQ(p.settings.heads, s);
    EXPECT_TRUE(p.settings.lateFine);
    EXPECT_DOUBLE_EQ(p.settings.finePercent, 7.5);
    EXPECT_EQ(p.settings.transportDays, 15);
    EXPECT_EQ(p.settings.dueDate, QDate(2016, 1, 12));

    // A month without a row: nothing ticked, the default percentage, due on its 10th.
    Options::write(db(), 10, Options::Column::Valu2, "2.5");
    // March has no row, so the fine percentage comes from option 10 (just written as 2.5),
    // transport days default to 30, and the due date is March's 10th.
    const MonthSettings other = settingsForMonth(db(), kMar, QDate(2016, 1, 20));
    EXPECT_EQ(other.heads, HeadSwitches{});
    EXPECT_DOUBLE_EQ(other.finePercent, 2.5);
    EXPECT_EQ(other.dueDate, QDate(2016, 3, 10));
    EXPECT_EQ(other.transportDays, 30);
}

// Only the value 27 in CHK of SysOP row 6 makes the full month its calendar length: February 2016
// has 29 days, February 2015 has 28 and January 31. A null, 0 or 23 keeps 30.
TEST_P(FeeGenTest, FullMonthIsThirtyDaysUnlessTheInstallationCountsTheMonthsDays)
{
    struct Case {
        QVariant chk;
        const char* month;
        int days;
    };
    const Case cases[] = {
        {QVariant(), "Feb-2016", 30}, {0, "Feb-2016", 30}, {23, "Jan-2016", 30},
        {27, "Feb-2016", 29},         {27, "Feb-2015", 28}, {27, "Jan-2016", 31}, {27, "Apr-2016", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        // An invalid QVariant stands for a null CHK, written as a typed integer null.
        db().exec("update SysOP set CHK = ? where SNO = 6", {c.chk.isValid() ? c.chk : nullOf(QMetaType::Int)});
        EXPECT_EQ(fullMonthDays(db(), QString::fromLatin1(c.month)), c.days);
    }
}

// ---- the run -------------------------------------------------------------------------------

TEST_P(FeeGenTest, AllStudentsRunOpensTheMonthAndStoresItsSwitches)
{
    GenerationRequest q = request(kJan);
    q.heads.exam = true;
    q.heads.transport = true;
    q.transportDays = 20;
    q.lateFine = true;
    q.finePercent = 30;
    q.fineThreshold = 10000;
    q.dueDate = QDate(2016, 1, 15);
    // The run opens January and builds all four fixture pupils. The due date and switches given
    // here are stored on the month row.
    const GenerationResult r = run(q);
    ASSERT_EQ(r.status, GenerationResult::Status::Generated) << r.message.toStdString();
    EXPECT_EQ(r.message, "Fee for the month :Jan-2016 generated");
    EXPECT_EQ(r.title, "Fee");
    EXPECT_TRUE(r.openedMonth);
    EXPECT_EQ(r.built, 4);
    EXPECT_EQ(r.dueDate, QDate(2016, 1, 15));

    // Generating leaves the month open (Clos 0) until closeMonth is called.
    EXPECT_EQ(monthFlag(kJan, "Clos"), 0);
    EXPECT_EQ(monthFlag(kJan, "Exam"), 1);
    EXPECT_EQ(monthFlag(kJan, "Sport"), 0);
    EXPECT_EQ(monthFlag(kJan, "Transp"), 1);
    EXPECT_EQ(monthFlag(kJan, "TrDays"), 20);
    EXPECT_EQ(monthFlag(kJan, "Fn"), 1);
    EXPECT_EQ(monthFlag(kJan, "LtFine"), 30);
    EXPECT_EQ(toDate(db().scalar("select DDate from FeeMonthCrt where Mont = ?", {kJan})), QDate(2016, 1, 15));
    // The threshold and the percentage are saved to options 24 and 10, so the next run starts from
    // them.
    EXPECT_EQ(option(24, Options::Column::Valu2), "10000");
    EXPECT_EQ(option(10, Options::Column::Valu2), "30");

    // Only tuition and the ticked exam are charged: 1000 + 300 = 1300 for class One and 1500 + 300
    // = 1800 for class Two. Pupils 1 and 3 have no vehicle, so the ticked transport adds nothing.
    EXPECT_EQ(monthMoney(1, kJan, "Total"), 1300);
    EXPECT_EQ(monthMoney(3, kJan, "Total"), 1800);
    EXPECT_EQ(openFeeMonth(db()).month, kJan);
    EXPECT_EQ(openFeeMonth(db()).dueDate, QDate(2016, 1, 15));
}

struct FineCase {
    qint64 previousBalance;
    qint64 fine;
};

TEST_P(FeeGenTest, LateFineOnlyAboveTheThreshold)
{
    // A fine is charged only above the threshold, at 30% of the previous balance in whole units.
    // 12000 gives 3600, 10001 gives 3000, and exactly 10000 gives none.
    const FineCase cases[] = {{12000, 3600}, {10000, 0}, {9999, 0}, {10001, 3000}, {0, 0}};
    // The new pupils take ids from 11, clear of fixture pupils 1 to 4; all of them are in class
    // Two, charged 1500.
    qint64 stid = 10;
    for (const FineCase& c : cases) {
        addPupil({++stid, 2, 3});
        previousBalance(stid, c.previousBalance);
    }
    GenerationRequest q = request(kJan);
    q.lateFine = true;
    q.finePercent = 30;
    q.fineThreshold = 10000;
    generated(q);
    stid = 10;
    for (const FineCase& c : cases) {
        SCOPED_TRACE(c.previousBalance);
        ++stid;
        EXPECT_DOUBLE_EQ(monthValue(stid, kJan, "LtFine").toDouble(), double(c.fine));
        EXPECT_EQ(monthMoney(stid, kJan, "Prev"), c.previousBalance);
        EXPECT_EQ(monthMoney(stid, kJan, "Total"), 1500 + c.fine);
        // The balance adds the month's own total to what was brought forward: 12000 + 1500 + 3600
        // = 17100.
        EXPECT_EQ(monthMoney(stid, kJan, "Bal"), c.previousBalance + 1500 + c.fine);
    }
}

// A fine changed on the receipt screen survives a regeneration unless updateFine is set. Unticking
// the fine removes it either way.
TEST_P(FeeGenTest, RegeneratingKeepsEditedFinesUnlessAskedToUpdateThem)
{
    struct Case {
        const char* name;
        bool fineTicked;
        bool update;
        double expected;
    };
    const Case cases[] = {
        {"fine ticked, no update: the edited fine stays", true, false, 100},
        {"fine ticked, update: computed again", true, true, 3600},
        {"fine not ticked: no fine", false, false, 0},
    };
    addPupil({10, 2, 3});
    previousBalance(10, 12000);
    GenerationRequest q = request(kJan);
    q.lateFine = true;
    q.finePercent = 30;
    q.fineThreshold = 10000;
    generated(q);
    ASSERT_DOUBLE_EQ(monthValue(10, kJan, "LtFine").toDouble(), 3600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit is made again before every case, because an earlier case may have recomputed or
        // cleared it.
        db().exec("update MonthFee set LtFine = 100 where STID = 10 and Mont = ?", {kJan});   // edited on the receipt screen
        GenerationRequest again = q;
        again.lateFine = c.fineTicked;
        again.updateFine = c.update;
        const GenerationResult r = run(again);
        ASSERT_EQ(r.status, GenerationResult::Status::Generated) << r.message.toStdString();
        // January is already open from the first run, so a regeneration never reports opening it.
        EXPECT_FALSE(r.openedMonth);
        EXPECT_DOUBLE_EQ(monthValue(10, kJan, "LtFine").toDouble(), c.expected);
        EXPECT_EQ(monthMoney(10, kJan, "Total"), 1500 + qint64(c.expected));
    }
}

// The section run charges One/A, pupils 1 and 4, with its own heads. The month's stored switches
// and option 10 keep the values of the all-students run (exam on, sports off, 12%), and the other
// pupils keep their exam 300.
TEST_P(FeeGenTest, ClassAndSectionRunChargesThatSectionAndLeavesTheMonthsSwitches)
{
    GenerationRequest all = request(kJan);
    all.heads.exam = true;
    all.finePercent = 12;
    generated(all);

    GenerationRequest section = request(kJan);
    section.classId = 1;
    section.secId = 1;
    section.heads.sports = true;     // exam off, sports on for One/A only
    section.finePercent = 44;
    const GenerationResult r = run(section);
    ASSERT_EQ(r.status, GenerationResult::Status::Generated) << r.message.toStdString();
    EXPECT_EQ(r.pupils, 2);

    EXPECT_EQ(monthFlag(kJan, "Exam"), 1);
    EXPECT_EQ(monthFlag(kJan, "Sport"), 0);
    EXPECT_EQ(option(10, Options::Column::Valu2), "12");
    for (qint64 stid : {1, 4}) {
        EXPECT_EQ(monthMoney(stid, kJan, "SportF"), 50);
        EXPECT_EQ(monthMoney(stid, kJan, "ExamF"), 0);
    }
    for (qint64 stid : {2, 3}) {
        EXPECT_EQ(monthMoney(stid, kJan, "SportF"), 0);
        EXPECT_EQ(monthMoney(stid, kJan, "ExamF"), 300);
    }
}

TEST_P(FeeGenTest, TransportDaysChargeTheirShareOfTheRoute)
{
    struct Case {
        qint64 routeFee;
        QVariant concession;
        int days;
        int full;
        qint64 net;
    };
    // Net = route fee × days ÷ full days, with halves rounded up: 1001 × 15/30 = 500.5 gives 501
    // and 999 × 15/30 = 499.5 gives 500. A 200 concession on a 1000 route at 15 of 30 days gives
    // 400.
    const Case cases[] = {
        {1000, QVariant(), 15, 30, 500}, {1001, QVariant(), 15, 30, 501}, {999, QVariant(), 15, 30, 500},
        {1000, QVariant(), 30, 30, 1000}, {1000, 200, 15, 30, 400},     {900, QVariant(), 29, 29, 900},
    };
    qint64 stid = 10;
    for (const Case& c : cases) {
        ++stid;
        addVehicle(stid, stid, c.routeFee);
        // Each pupil is tied to the vehicle with its own number, so no two cases share a route
        // fee.
        addPupil({stid, 2, 3, true, false, stid});
        if (c.concession.isValid())
            addConcession(stid, {{ConcessionHead::Transport, {c.concession, QStringLiteral("Optional")}}});
    }
    stid = 10;
    for (const Case& c : cases) {
        ++stid;
        SCOPED_TRACE(stid);
        // Both tables are cleared so January can be opened afresh with each case's days.
        db().exec("delete from MonthFee");
        db().exec("delete from FeeMonthCrt");
        GenerationRequest q = request(kJan);
        q.heads.transport = true;
        q.transportDays = c.days;
        // fullDays stands in for the installation's full-month day count, so 29 of 29 days charges
        // the whole 900.
        q.fullDays = c.full;
        generated(q);
        EXPECT_EQ(monthMoney(stid, kJan, "TransF"), c.net);
        EXPECT_EQ(monthFlag(kJan, "TrDays"), c.days);
        // Pupil 1 has no vehicle, so the transport switch charges him nothing.
        EXPECT_EQ(monthMoney(1, kJan, "TransF"), 0);   // no vehicle, no transport
    }
}

// Each month's Prev is the last month's balance. Dec: 2500 + 1000 = 3500. Jan: 3500 + 1500 = 5000,
// less 1000 received, gives 4000. Feb: 4000 + 1500 = 5500. Mar: 5500 + 1500 = 7000. SNO rises by
// one per month.
TEST_P(FeeGenTest, AnOpeningBalanceCarriesThroughThreeGeneratedMonths)
{
    addPupil({10, 2, 3});
    // The opening balance: 2500 brought into the account before its first month.
    addMonthRow(10, {1, kDec, 1000, 0, 0, 0, 2500, 0, 1000, 3500, 3500});
    generated(request(kJan));
    // 1000 received in January (what the receipt screen books).
    db().exec("update MonthFee set Rec = 1000 where STID = 10 and Mont = ?", {kJan});
    // The receipt is written straight into the row, so the balance must be recalculated before
    // February reads it as Prev.
    recalcFee(db(), 10);
    // A month must be closed before the next one can be generated.
    close(kJan);
    generated(request(kFeb));
    close(kFeb);
    generated(request(kMar));

    struct Expect {
        QString month;
        qint64 prev, gtotal, rec, bal;
        int sno;
    };
    const Expect rows[] = {
        {kDec, 2500, 3500, 0, 3500, 1},
        {kJan, 3500, 5000, 1000, 4000, 2},
        {kFeb, 4000, 5500, 0, 5500, 3},
        {kMar, 5500, 7000, 0, 7000, 4},
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.month.toStdString());
        EXPECT_EQ(monthMoney(10, e.month, "SNO"), e.sno);
        EXPECT_EQ(monthMoney(10, e.month, "Prev"), e.prev);
        EXPECT_EQ(monthMoney(10, e.month, "Gtotal"), e.gtotal);
        EXPECT_EQ(monthMoney(10, e.month, "Rec"), e.rec);
        EXPECT_EQ(monthMoney(10, e.month, "Bal"), e.bal);
    }
    // The session row's MarB holds March's balance of 7000.
    EXPECT_EQ(Money::unitsOf(db().scalar("select MarB from SessionFee where STID = 10 and SchSession = ?", {QString::fromLatin1(kSession)})),
              7000);
}

// ---- all or nothing ------------------------------------------------------------------------

TEST_P(FeeGenTest, ARunThatFailsHalfWayLeavesNothing)
{
    // Option 24 starts at "5" while the run asks for 10000, so an unchanged "5" afterwards shows
    // the option write was undone.
    Options::write(db(), 24, Options::Column::Valu2, "5");
    // The concession makes the run mark pupil 1 in Student, a write outside the fee tables that
    // must be rolled back too.
    addConcession(1, {{ConcessionHead::Tuition, {100, QStringLiteral("Optional")}}});
    failOnPupil3("insert");
    GenerationRequest q = request(kJan);
    q.fineThreshold = 10000;
    const GenerationResult r = run(q);
    EXPECT_EQ(r.status, GenerationResult::Status::Failed);
    EXPECT_EQ(r.title, "Error");
    EXPECT_TRUE(r.message.contains("injected failure")) << r.message.toStdString();
    // The failure undoes every pupil built before it, so the result reports none built.
    EXPECT_EQ(r.built, 0);
    EXPECT_EQ(count("FeeMonthCrt"), 0);
    EXPECT_EQ(count("MonthFee"), 0);
    EXPECT_EQ(count("SessionFee"), 0);
    EXPECT_EQ(count("Student", "Conc = 1"), 0);   // pupil 1's concession mark was written, then undone
    EXPECT_EQ(option(24, Options::Column::Valu2), "5");
}

// The changed tuition and the ticked exam would alter every row, but pupil 3's failing update must
// leave the other rows and the month's Exam switch as the first run wrote them.
TEST_P(FeeGenTest, ARegenerationThatFailsHalfWayKeepsTheRowsAsTheyWere)
{
    generated(request(kJan));
    db().exec("update Fee set TutionF = 1200 where ClassID = 1");
    failOnPupil3("update");
    GenerationRequest q = request(kJan);
    q.heads.exam = true;
    const GenerationResult r = run(q);
    ASSERT_EQ(r.status, GenerationResult::Status::Failed);
    for (qint64 stid : {1, 2, 4}) {
        EXPECT_EQ(monthMoney(stid, kJan, "TutionF"), 1000);
        EXPECT_EQ(monthMoney(stid, kJan, "ExamF"), 0);
    }
    EXPECT_EQ(monthFlag(kJan, "Exam"), 0);
}

// The callback is asked before each step with the count done, and the run stops when it returns
// false. With stopAt 2 it is called with 0, 1 and 2, three calls. With stopAt 4 the fifth call,
// after all four pupils, still cancels, and nothing is kept.
TEST_P(FeeGenTest, CancelLeavesNothing)
{
    for (int stopAt : {0, 2, 4}) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        const GenerationResult r = run(request(kJan), [&](int done, int total) {
            ++calls;
            EXPECT_EQ(total, 4);
            return done < stopAt;
        });
        EXPECT_EQ(r.status, GenerationResult::Status::Cancelled);
        EXPECT_EQ(r.message, "The fee generation was cancelled. Nothing was saved.");
        EXPECT_EQ(calls, stopAt + 1);
        EXPECT_EQ(count("FeeMonthCrt"), 0);
        EXPECT_EQ(count("MonthFee"), 0);
        // No transaction may be left open after a cancel.
        EXPECT_EQ(db().transactionDepth(), 0);
    }
}

TEST_P(FeeGenTest, RightsAreCheckedBeforeAnythingIsWritten)
{
    struct Case {
        bool save, edit;
        Right refused;
    };
    // Generation needs both Save and Edit. When both are missing, Save is the right reported.
    for (const Case& c : {Case{false, true, Right::Save}, Case{true, false, Right::Edit}, Case{false, false, Right::Save}}) {
        UserRights rights = UserRights::all();
        rights.set(Section::FeeCreation, Right::Save, c.save);
        rights.set(Section::FeeCreation, Right::Edit, c.edit);
        try {
            // A refused right is thrown as RightsError, not returned as a status.
            generateFees(db(), context(rights), request(kJan));
            ADD_FAILURE() << "generation allowed";
        } catch (const RightsError& e) {
            EXPECT_EQ(e.right(), c.refused);
        }
        // Closing a month needs the same rights.
        EXPECT_THROW(closeMonth(db(), rights, kJan), RightsError);
        EXPECT_EQ(count("FeeMonthCrt"), 0);
        EXPECT_EQ(count("MonthFee"), 0);
    }
}

TEST_P(FeeGenTest, AnEmptySessionStopsTheRun)
{
    // With every pupil inactive, the session has no students and no month is opened.
    db().exec("update Student set ACT = 0");
    const GenerationResult r = run(request(kJan));
    EXPECT_EQ(r.status, GenerationResult::Status::NoStudents);
    EXPECT_EQ(r.title, "Fee Structure ?");
    EXPECT_EQ(r.message, "There is No Student present in the current session : 2015-16. Cannot Proceed.");
    EXPECT_EQ(count("FeeMonthCrt"), 0);
}

TEST_P(FeeGenTest, ClassesWithoutAStructureAreNamedAndTheRunGoesOnForTheOthers)
{
    // The apostrophe in the class name checks that the message carries the name as stored.
    addClass(3, QStringLiteral("Three's"));
    addSection(4, 3, QStringLiteral("A"));
    addPupil({5, 3, 4});
    // Class Two still has its current structure, so this older session's row must not hide it;
    // only class Three counts as missing.
    setFee(2, {{FeeColumn::Tuition, 9}}, QStringLiteral("2014-15"));   // another session's structure does not count
    const auto missing = classesWithoutFeeStructure(db(), QString::fromLatin1(kSession));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].classId, 3);
    EXPECT_EQ(missing[0].message(), "Class Three's does not have fee structure. plz define it and then try.");

    const GenerationResult r = run(request(kJan));
    ASSERT_EQ(r.status, GenerationResult::Status::Generated) << r.message.toStdString();
    // All five pupils are counted, but class Three's pupil is skipped, so four rows are built.
    EXPECT_EQ(r.pupils, 5);
    EXPECT_EQ(r.built, 4);
    ASSERT_EQ(r.skippedClasses.size(), 1u);
    EXPECT_EQ(r.skippedClasses[0].classId, 3);
    EXPECT_EQ(count("MonthFee", "STID = 5"), 0);
}

TEST_P(FeeGenTest, MonthsThatCannotBeGenerated)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        GenerationRequest q;
        const char* message;
    };
    // A class-and-section run is allowed only in an already open month.
    GenerationRequest classRun = request(kJan);
    classRun.classId = 1;
    classRun.secId = 1;
    GenerationRequest badDays = request(kJan);
    badDays.heads.transport = true;
    // 31 is above the full month of 30 days.
    badDays.transportDays = 31;
    GenerationRequest badMonth = request(kJan);
    // The apostrophe instead of a hyphen makes the month unreadable.
    badMonth.month = QStringLiteral("Jan'2016");
    const Case cases[] = {
        {"a closed month", [&] { generated(request(kJan)); close(kJan); }, request(kJan),
         "The fee month Jan-2016 is closed. A closed month cannot be generated again."},
        {"another month is open", [&] { generated(request(kJan)); }, request(kFeb),
         "The fee month Jan-2016 is open. Close it before the fee of another month is generated."},
        {"a class run with no open month", [] {}, classRun,
         "The fee of one class and section can be generated only in the open month."},
        {"too many transport days", [] {}, badDays, "Transport days must be between 0 and 30."},
        {"not a month", [] {}, badMonth, "\"Jan'2016\" is not a fee month (expected a month such as Apr-2019)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables and builds its own state. The counts taken after
        // setup show that a refusal writes nothing.
        db().exec("delete from MonthFee");
        db().exec("delete from FeeMonthCrt");
        c.setup();
        const int monthsBefore = count("FeeMonthCrt");
        const int rowsBefore = count("MonthFee");
        const GenerationResult r = run(c.q);
        EXPECT_EQ(r.status, GenerationResult::Status::Refused);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
        EXPECT_EQ(count("FeeMonthCrt"), monthsBefore);
        EXPECT_EQ(count("MonthFee"), rowsBefore);
    }
}

// ---- closing -------------------------------------------------------------------------------

TEST_P(FeeGenTest, ClosingTheMonthMakesNewPupilsContinuingOnes)
{
    // Pupil 10 is added with the fourth flag false, the pupil the later comment calls withdrawn.
    addPupil({10, 2, 3, false});
    db().exec("update Student set NewStd = 1");
    generated(request(kJan));
    // Closing clears the new-pupil mark of every pupil the month was generated for and leaves no
    // month open. Only pupil 10 keeps NewStd = 1.
    const CloseResult r = closeMonth(db(), UserRights::all(), kJan);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(monthFlag(kJan, "Clos"), 1);
    EXPECT_EQ(count("Student", "NewStd = 1"), 1);   // the withdrawn pupil keeps his mark
    EXPECT_EQ(Money::unitsOf(db().scalar("select NewStd from Student where sTID = 10")), 1);
    EXPECT_TRUE(openFeeMonth(db()).month.isEmpty());
    // With January closed, the month after it is the only offer.
    EXPECT_EQ(proposeMonth(db(), QDate(2016, 1, 30)).months, QStringList{kFeb});

    // Closed again (by another workstation meanwhile): nothing changes, and the user is told.
    db().exec("update Student set NewStd = 1 where sTID = 1");
    // Closing a month that is not open returns closed = false with a message and touches no pupil,
    // so pupil 1's renewed mark stays.
    const CloseResult again = closeMonth(db(), UserRights::all(), kJan);
    EXPECT_FALSE(again.closed);
    EXPECT_EQ(again.message, "The fee month Jan-2016 is not open: it may have been closed on another workstation.");
    EXPECT_EQ(Money::unitsOf(db().scalar("select NewStd from Student where sTID = 1")), 1);
}

// ---- two workstations ----------------------------------------------------------------------

TEST_P(FeeGenTest, ASecondWorkstationCannotOpenASecondMonth)
{
    generated(request(kJan));
    // A second connection stands for another workstation on the same database.
    auto other = secondConnection();
    const GenerationResult r = generateFees(*other, context(), request(kFeb));
    EXPECT_EQ(r.status, GenerationResult::Status::Refused);
    EXPECT_EQ(r.message, "The fee month Jan-2016 is open. Close it before the fee of another month is generated.");
    EXPECT_EQ(count("FeeMonthCrt"), 1);

    // The database itself holds to one open month and one row per month.
    EXPECT_THROW(other->exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (2, 2016, 'Feb-2016', 2, 0)"), DbError);
    EXPECT_THROW(other->exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (3, 2016, 'Jan-2016', 1, 1)"), DbError);
    EXPECT_THROW(other->exec("insert into MonthFee (STID, SNO, Mont) values (1, 9, 'Jan-2016')"), DbError);

    // The open month can be generated again from either workstation.
    const GenerationResult again = generateFees(*other, context(), request(kJan));
    EXPECT_EQ(again.status, GenerationResult::Status::Generated) << again.message.toStdString();
}

// Workstation 1 holds an uncommitted January row while workstation 2 tries to open February. Once
// workstation 1 commits, workstation 2 must be refused with a message naming January, and MonthFee
// stays empty because workstation 1 wrote only the month row.
TEST_P(FeeGenTest, TwoWorkstationsOpeningMonthsAtTheSameMoment)
{
    // Workstation 1 is opening January and has not committed yet when workstation 2 starts on
    // February: whichever way the database orders them, only one month ends up open.
    GenerationResult second;
    // Held in a unique_ptr so the transaction stays open across the thread start and is committed
    // at a chosen moment.
    std::unique_ptr<Transaction> first = std::make_unique<Transaction>(db());
    db().exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (1, 2016, 'Jan-2016', 1, 0)");
    std::promise<qint64> started;   // the second workstation's server process (0 on SQLite)
    std::thread ws2([&] {
        auto other = secondConnection();
        // On PostgreSQL the backend pid lets an observer see this connection wait for a lock.
        // get() on the future blocks until the value is set.
        started.set_value(other->isPostgres() ? Money::unitsOf(other->scalar("select pg_backend_pid()")) : 0);
        second = generateFees(*other, context(), request(kFeb));
    });
    const qint64 pid = started.get_future().get();
    if (pid != 0) {
        // The barrier: workstation 2 is inside its run, waiting for workstation 1's lock.
        auto observer = secondConnection();
        // Only when workstation 2 is known to be waiting is the commit made, so the test covers
        // the blocked order.
        EXPECT_TRUE(test::waitsForALock(*observer, pid)) << "the second workstation never waited for the first";
    }
    // On SQLite the second workstation either waits for the write lock or has not begun yet:
    // both orders must end with one open month.
    first->commit();
    // `second` is read only after join, which orders the thread's write before the read.
    ws2.join();
    EXPECT_NE(second.status, GenerationResult::Status::Generated);
    EXPECT_TRUE(second.message.contains("Jan-2016")) << second.message.toStdString();
    EXPECT_EQ(count("FeeMonthCrt"), 1);
    EXPECT_EQ(count("MonthFee"), 0);
}

// Instantiates the suite for the fixture's database parameters; the tests branch on isSqlite and
// isPostgres where the backends differ.
INSTANTIATE_DB_TEST_SUITE_P(FeeGenTest);

} // namespace
