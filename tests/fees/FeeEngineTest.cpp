// The fee account engine: month rows, the carry of balances, receipts, the pivot, back-fill.
#include "FeeFixture.h"

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;
using school::test::PupilSpec;
using school::test::RawMonthRow;

namespace {

// Three consecutive months, so the carry of balances can be followed from one row to the next.
const QString kEngineApr = QStringLiteral("Apr-2015");
const QString kEngineMay = QStringLiteral("May-2015");
const QString kJun = QStringLiteral("Jun-2015");

// Turns on every head switch there is. The hostel heads still reach only hostel pupils, and
// transport only pupils with a vehicle.
HeadSwitches allOn()
{
    HeadSwitches s;
    s.admission = s.promotion = s.exam = s.sports = s.event = s.transport = s.misc = true;
    s.hostelAdm = s.hostelFee = s.hostelProm = s.bise = s.stationery = s.security = true;
    return s;
}

HeadSwitches hostelOnly()
{
    HeadSwitches s;
    s.hostelAdm = s.hostelFee = s.hostelProm = true;
    return s;
}

HeadSwitches transportOnly()
{
    HeadSwitches s;
    s.transport = true;
    return s;
}

// Class 1's structure: every head a different amount, so a wrong column shows.
const std::map<FeeColumn, qint64> kClassFee = {
    {FeeColumn::Tuition, 1000},   {FeeColumn::Admission, 500},  {FeeColumn::Promotion, 300},   {FeeColumn::Late, 100},
    {FeeColumn::Event, 70},       {FeeColumn::Security, 800},   {FeeColumn::Computer, 150},    {FeeColumn::Exam, 200},
    {FeeColumn::Sports, 50},      {FeeColumn::HostelAdm, 2000}, {FeeColumn::HostelFee, 3000},  {FeeColumn::HostelProm, 400},
    {FeeColumn::Misc, 40},        {FeeColumn::Bise, 600},       {FeeColumn::Stationery, 900}};

// Class 1 has the fee structure kClassFee, and vehicle 7 charges a transport fee of 1000 a month.
class EngineTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        addClass(1, QStringLiteral("Nursery"));
        setFee(1, kClassFee);
        addVehicle(7, 1, 1000);
    }

    // Builds the pupil's row for month mont. d is the number of transport days and n the days in a
    // full month. The late fine is kept as stored unless a rule is given.
    BuildResult build(qint64 stid, const QString& mont, const HeadSwitches& s, int d = 0, int n = 0,
                      LateFineRule fine = LateFineRule::keep())
    {
        MonthRowRequest r;
        r.stid = stid;
        r.mont = mont;
        r.heads = s;
        r.transportDays = d;
        r.fullDays = n;
        r.lateFine = fine;
        return engine(mont).buildMonthRow(r);
    }

    // A bus of 0 means the pupil has no vehicle.
    void pupil(qint64 stid, bool hostel = false, QVariant bus = 0)
    {
        PupilSpec p;
        p.stid = stid;
        p.hostel = hostel;
        p.busId = bus;
        addPupil(p);
    }
};

// ---- which heads a month row charges --------------------------------------------------------

TEST_P(EngineTest, HeadsChargedBySwitchHostelAndVehicle)
{
    struct Case {
        const char* name;
        bool hostel;
        QVariant bus;
        HeadSwitches switches;
        // Every other net column must be 0.
        std::map<QString, qint64> nets;   // every net column not listed must be 0
    };
    // Tuition (1000) and computer (150) are charged even with every switch off.
    const Case cases[] = {
        {"no switches: tuition and computer", false, 0, {}, {{"TutionF", 1000}, {"CompF", 150}}},
        {"hostel heads to a hostel pupil", true, 0, hostelOnly(),
         {{"TutionF", 1000}, {"CompF", 150}, {"HostelAdm", 2000}, {"HostelFee", 3000}, {"HostelProm", 400}}},
        {"hostel heads not to a day scholar", false, 0, hostelOnly(), {{"TutionF", 1000}, {"CompF", 150}}},
        {"transport with a vehicle", false, 7, transportOnly(), {{"TutionF", 1000}, {"CompF", 150}, {"TransF", 1000}}},
        {"no transport with BusID 0", false, 0, transportOnly(), {{"TutionF", 1000}, {"CompF", 150}}},
        {"no transport with BusID null", false, QVariant(QMetaType(QMetaType::Int)), transportOnly(),
         {{"TutionF", 1000}, {"CompF", 150}}},
        {"every switch, day scholar without vehicle", false, 0, allOn(),
         {{"TutionF", 1000}, {"CompF", 150}, {"RegF", 500}, {"PromotF", 300}, {"ExamF", 200}, {"EventF", 70},
          {"OtherF", 40}, {"SportF", 50}, {"BISERegFee", 600}, {"SecurityF", 800}, {"StatF", 900}}},
    };
    // Each case uses a new pupil, so each row is that pupil's first: SNO 1 with Prev 0.
    qint64 stid = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pupil(++stid, c.hostel, c.bus);
        const BuildResult r = build(stid, kEngineApr, c.switches);
        ASSERT_TRUE(r.built());
        EXPECT_TRUE(r.created);
        EXPECT_EQ(r.sno, 1);

        // Nothing is carried in or received, so Total, Gtotal and Bal all equal the sum of the net
        // columns.
        qint64 expectedTotal = 0;
        for (const QString& col : monthRowNetColumns()) {
            const auto it = c.nets.find(col);
            const qint64 want = it == c.nets.end() ? 0 : it->second;
            expectedTotal += want;
            EXPECT_EQ(monthMoney(stid, kEngineApr, col), want) << col.toStdString();
        }
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Total"), expectedTotal);
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Gtotal"), expectedTotal);
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Bal"), expectedTotal);
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Prev"), 0);
        // April is month 4 of the session.
        EXPECT_EQ(monthMoney(stid, kEngineApr, "MonthNo"), 4);
        EXPECT_EQ(monthValue(stid, kEngineApr, "SchSession").toString(), "2015-16");
        if (!c.hostel) {
            EXPECT_EQ(monthMoney(stid, kEngineApr, "HostelFT"), 0);
            EXPECT_EQ(monthValue(stid, kEngineApr, "HostelC").toString(), "None");
        }
        EXPECT_EQ(monthValue(stid, kEngineApr, "TutionC").toString(), "None");
        // TutionFT keeps the structure amount while TutionF holds the net.
        EXPECT_EQ(monthMoney(stid, kEngineApr, "TutionFT"), 1000);
    }
}

// Each concession is subtracted from its head's structure amount, and the result may go below 0.
// The admission concession of 600 on a fee of 500 leaves -100.
TEST_P(EngineTest, ConcessionReducesEachHeadAndMayGoNegative)
{
    struct Case {
        const char* name;
        QVariant concession;     // on tuition (structure 1000)
        qint64 net;
    };
    // Rounding goes half away from zero. 1000 - 100.5 = 899.5 becomes 900, and 1000 - 1000.5 =
    // -0.5 becomes -1.
    const Case cases[] = {
        {"ordinary", 250, 750},
        {"full", 1000, 0},
        {"above the structure", 1200, -200},
        {"fraction rounds half away from zero", 100.5, 900},        // 899.5 -> 900
        {"negative fraction rounds away from zero", 1000.5, -1},    // -0.5 -> -1
        {"null amount counts as 0", QVariant(QMetaType(QMetaType::Double)), 1000},
    };
    qint64 stid = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pupil(++stid);
        addConcession(stid, {{ConcessionHead::Tuition, {c.concession, QStringLiteral("Optional")}},
                             {ConcessionHead::Admission, {600, QStringLiteral("Full")}}});
        HeadSwitches s;
        s.admission = true;
        ASSERT_TRUE(build(stid, kEngineApr, s).built());
        EXPECT_EQ(monthMoney(stid, kEngineApr, "TutionF"), c.net);
        EXPECT_EQ(monthMoney(stid, kEngineApr, "TutionFT"), 1000);
        EXPECT_EQ(monthValue(stid, kEngineApr, "TutionC").toString(), "Optional");
        EXPECT_EQ(monthMoney(stid, kEngineApr, "RegF"), -100);   // 600 off a 500 admission fee
        // The total is net tuition, plus computer 150, plus admission -100.
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Total"), c.net + 150 - 100);
        // Conc is 1 on both the month row and the pupil.
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Conc"), 1);
        EXPECT_EQ(Money::unitsOf(db().scalar("select Conc from Student where STID = ?", {stid})), 1);
    }
    // A concession on a head that is not charged this month changes nothing.
    pupil(99);
    addConcession(99, {{ConcessionHead::Exam, {150, QStringLiteral("Half")}}});
    ASSERT_TRUE(build(99, kEngineApr, HeadSwitches{}).built());
    EXPECT_EQ(monthMoney(99, kEngineApr, "ExamF"), 0);
    EXPECT_EQ(monthValue(99, kEngineApr, "ExamC").toString(), "None");
}

// The transport structure is the route fee × days / fullDays. It is capped at the whole fee when
// days exceed the month, and is the whole fee when fullDays is 0. The concession is scaled the
// same way, and the net is rounded half away from zero.
TEST_P(EngineTest, TransportProRatedOverTheDaysCharged)
{
    struct Case {
        const char* name;
        qint64 route;
        QVariant concession;
        int days, fullDays;
        double structure, concessionAmount;
        qint64 net;
    };
    const Case cases[] = {
        {"half a month with a concession", 1000, 333, 15, 30, 500, 166.5, 334},   // 333.5 -> 334
        {"whole month", 1000, 333, 30, 30, 1000, 333, 667},
        {"more days than the month", 1000, 0, 31, 30, 1000, 0, 1000},
        {"no full-day count: whole month", 1000, 0, 0, 0, 1000, 0, 1000},
        {"half of an odd fee", 1001, 0, 15, 30, 500.5, 0, 501},
        {"ten of 31 days", 1000, 0, 10, 31, 322.5806, 0, 323},
        {"no days", 1000, 0, 0, 30, 0, 0, 0},
    };
    qint64 stid = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++stid;
        addVehicle(100 + stid, 100 + stid, c.route);
        pupil(stid, false, 100 + stid);
        addConcession(stid, {{ConcessionHead::Transport, {c.concession, QStringLiteral("Optional")}}});
        ASSERT_TRUE(build(stid, kEngineApr, transportOnly(), c.days, c.fullDays).built());
        EXPECT_NEAR(monthValue(stid, kEngineApr, "TransFT").toDouble(), c.structure, 0.0001);
        EXPECT_NEAR(monthValue(stid, kEngineApr, "TransCT").toDouble(), c.concessionAmount, 0.0001);
        EXPECT_EQ(monthMoney(stid, kEngineApr, "TransF"), c.net);
        // The total is tuition 1000, plus computer 150, plus the transport net.
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Total"), 1000 + 150 + c.net);
    }
}

// A rebuild keeps what the receipt screen booked and recomputes only the structure heads.
TEST_P(EngineTest, RebuildKeepsReceiptsFinesDiscountAndStationery)
{
    pupil(1);
    HeadSwitches s;
    s.stationery = true;
    ASSERT_TRUE(build(1, kEngineApr, s).built());
    EXPECT_EQ(monthMoney(1, kEngineApr, "StatF"), 900);

    // Booked on the receipt screen meanwhile.
    db().exec("update MonthFee set Rec = 500, Fine = 20, Disc = 30, DiscRem = 'Sibling', StatF = 250, FRecpt = 12, "
              "CRNO = '12', LtFine = 15 where STID = 1");
    // The structure changes and the month is generated again.
    db().exec("update Fee set TutionF = 1200 where ClassID = 1");
    const BuildResult again = build(1, kEngineApr, s);
    ASSERT_TRUE(again.built());
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.sno, 1);

    // The new tuition of 1200 is picked up, while the booked figures stay.
    EXPECT_EQ(monthMoney(1, kEngineApr, "TutionF"), 1200);
    EXPECT_EQ(monthMoney(1, kEngineApr, "StatF"), 250);
    EXPECT_EQ(monthMoney(1, kEngineApr, "Rec"), 500);
    EXPECT_EQ(monthMoney(1, kEngineApr, "Fine"), 20);
    EXPECT_EQ(monthMoney(1, kEngineApr, "Disc"), 30);
    EXPECT_EQ(monthValue(1, kEngineApr, "DiscRem").toString(), "Sibling");
    EXPECT_EQ(monthMoney(1, kEngineApr, "FRecpt"), 12);
    EXPECT_EQ(monthValue(1, kEngineApr, "CRNO").toString(), "12");
    EXPECT_EQ(monthMoney(1, kEngineApr, "LtFine"), 15);
    // 1200 + 150 + 250 + 20 - 30 + 15
    EXPECT_EQ(monthMoney(1, kEngineApr, "Total"), 1605);
    // Bal = 1605 - 500 received = 1105.
    EXPECT_EQ(monthMoney(1, kEngineApr, "Bal"), 1105);
    EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 1);

    // Stationery emptied on the row is charged again from the structure.
    db().exec("update MonthFee set StatF = 0 where STID = 1");
    ASSERT_TRUE(build(1, kEngineApr, s).built());
    EXPECT_EQ(monthMoney(1, kEngineApr, "StatF"), 900);
}

// onBalance(percent, threshold) charges the percent of Prev only when Prev is above the threshold.
// zero writes 0, and keep leaves the row's value.
TEST_P(EngineTest, LateFineOnTheBalanceBroughtForward)
{
    struct Case {
        const char* name;
        qint64 previousBalance;
        LateFineRule rule;
        double ltFine;
    };
    // 30 % of 12000 is 3600. 10000 equals the threshold, so it gets no fine. 2.5 % of 1001 is
    // 25.025, rounded to 25.
    const Case cases[] = {
        {"above the threshold", 12000, LateFineRule::onBalance(30, 10000), 3600},
        {"exactly the threshold", 10000, LateFineRule::onBalance(30, 10000), 0},
        {"fraction of a percent rounds", 1001, LateFineRule::onBalance(2.5, 0), 25},   // 25.025
        {"no fine this month", 12000, LateFineRule::zero(), 0},
        {"kept as edited", 12000, LateFineRule::keep(), 77},
    };
    qint64 stid = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pupil(++stid);
        // The earlier row's Bal is carried into April as Prev.
        addMonthRow(stid, {1, QStringLiteral("Mar-2015"), 0, 0, 0, 0, c.previousBalance, 0, c.previousBalance,
                           c.previousBalance, c.previousBalance});
        // The April row already holds a late fine of 77, which keep must leave alone.
        addMonthRow(stid, {2, kEngineApr, 0, 0, 0, 77, 0, 0, 0, 0, 0});
        ASSERT_TRUE(build(stid, kEngineApr, HeadSwitches{}, 0, 0, c.rule).built());
        EXPECT_DOUBLE_EQ(monthValue(stid, kEngineApr, "LtFine").toDouble(), c.ltFine);
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Prev"), c.previousBalance);
        // Total = 1150 of heads + the late fine. Prev is not in Total.
        EXPECT_EQ(monthMoney(stid, kEngineApr, "Total"), 1150 + qint64(c.ltFine));
    }
}

// Class 2 has no structure, so the build stops with a status and a message naming the class.
TEST_P(EngineTest, NothingWrittenWithoutStructureOrActivePupil)
{
    addClass(2, QStringLiteral("Prep O'Level"));
    PupilSpec noFee;
    noFee.stid = 1;
    noFee.classId = 2;
    addPupil(noFee);
    const BuildResult r = build(1, kEngineApr, HeadSwitches{});
    EXPECT_EQ(r.status, BuildStatus::NoFeeStructure);
    EXPECT_EQ(r.message(), "Class : Prep O'Level does not have fee structure. plz define it and then try.");

    // A structure of another session does not count.
    setFee(2, {{FeeColumn::Tuition, 10}}, QStringLiteral("2014-15"));
    EXPECT_EQ(build(1, kEngineApr, HeadSwitches{}).status, BuildStatus::NoFeeStructure);

    PupilSpec gone;
    gone.stid = 2;
    gone.active = false;
    addPupil(gone);
    // An inactive pupil and an unknown id both give NotActive.
    EXPECT_EQ(build(2, kEngineApr, HeadSwitches{}).status, BuildStatus::NotActive);
    EXPECT_EQ(build(404, kEngineApr, HeadSwitches{}).status, BuildStatus::NotActive);
    // None of these refusals wrote a month row or a pivot row.
    EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from SessionFee").toInt(), 0);

    // A month text not in the Mon-YYYY form throws DbError rather than returning a status.
    EXPECT_THROW(build(2, QStringLiteral("April"), HeadSwitches{}), DbError);
}

TEST_P(EngineTest, OpenMonthEntryUsesTheMonthsStoredSwitches)
{
    pupil(1, true, 7);
    // With no month opened, an open-month build gives NoOpenMonth and writes nothing.
    EXPECT_EQ(engine(QString()).buildOpenMonthRow(1).status, BuildStatus::NoOpenMonth);
    EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 0);

    HeadSwitches s;
    s.exam = true;
    s.transport = true;
    s.hostelFee = true;
    // The open month stores its own switches, and buildOpenMonthRow uses them.
    openMonth(kEngineApr, s);
    ASSERT_TRUE(engine(kEngineApr).buildOpenMonthRow(1).built());
    EXPECT_EQ(monthMoney(1, kEngineApr, "ExamF"), 200);
    EXPECT_EQ(monthMoney(1, kEngineApr, "TransF"), 1000);   // the whole month: no pro-rating here
    // This is a hostel pupil, so the hostel fee is charged.
    EXPECT_EQ(monthMoney(1, kEngineApr, "HostelFee"), 3000);
    // Admission was not switched on for the month, so RegF is 0.
    EXPECT_EQ(monthMoney(1, kEngineApr, "RegF"), 0);
    EXPECT_EQ(monthMoney(1, kEngineApr, "Total"), 1000 + 150 + 200 + 1000 + 3000);
}

// ---- carrying balances ---------------------------------------------------------------------

TEST_P(EngineTest, OpeningBalanceCarriedAcrossThreeMonths)
{
    pupil(1);
    ASSERT_TRUE(build(1, kEngineApr, HeadSwitches{}).built());
    // The opening balance entered on the first row (balance adjustment).
    db().exec("update MonthFee set Prev = 5000 where STID = 1 and SNO = 1");
    recalcFee(db(), 1);
    EXPECT_EQ(monthMoney(1, kEngineApr, "Gtotal"), 6150);

    db().exec("update MonthFee set Rec = 2000 where STID = 1 and Mont = ?", {kEngineApr});
    recalcFee(db(), 1);
    // Bal = 6150 - 2000 received = 4150.
    EXPECT_EQ(monthMoney(1, kEngineApr, "Bal"), 4150);

    ASSERT_TRUE(build(1, kEngineMay, HeadSwitches{}).built());
    EXPECT_EQ(monthMoney(1, kEngineMay, "Prev"), 4150);
    // May's Gtotal = 4150 carried + 1150.
    EXPECT_EQ(monthMoney(1, kEngineMay, "Gtotal"), 5300);
    db().exec("update MonthFee set Rec = 5300 where STID = 1 and Mont = ?", {kEngineMay});
    recalcFee(db(), 1);
    EXPECT_EQ(monthMoney(1, kEngineMay, "Bal"), 0);

    ASSERT_TRUE(build(1, kJun, HeadSwitches{}).built());
    EXPECT_EQ(monthMoney(1, kJun, "SNO"), 3);
    EXPECT_EQ(monthMoney(1, kJun, "Prev"), 0);
    EXPECT_EQ(monthMoney(1, kJun, "Bal"), 1150);
    // The opening balance is still there after three carries.
    EXPECT_EQ(monthMoney(1, kEngineApr, "Prev"), 5000);
    EXPECT_EQ(monthMoney(1, kEngineApr, "Bal"), 4150);

    // A payment above the balance carries a credit forward.
    db().exec("update MonthFee set Rec = 1500 where STID = 1 and Mont = ?", {kJun});
    ASSERT_TRUE(build(1, QStringLiteral("Jul-2015"), HeadSwitches{}).built());
    EXPECT_EQ(monthMoney(1, kJun, "Bal"), -350);
    EXPECT_EQ(monthMoney(1, QStringLiteral("Jul-2015"), "Prev"), -350);
    // July's Bal = 1150 of heads - 350 credit = 800.
    EXPECT_EQ(monthMoney(1, QStringLiteral("Jul-2015"), "Bal"), 800);
}

// The window starts at m - 2 when m > 2, else at 1: the first row's own Prev (the opening
// balance) is never overwritten, at m = 1, 2 or 3 alike.
TEST_P(EngineTest, RecalcWindowKeepsTheOpeningBalanceAtEveryLength)
{
    struct Case {
        int rows;
        std::vector<qint64> prev, bal;   // expected per SNO after the carry
    };
    // Each row: tuition 100; row 1 brings an opening balance of 700; row 1 received 300.
    const Case cases[] = {
        {1, {700}, {500}},
        {2, {700, 500}, {500, 600}},
        {3, {700, 500, 600}, {500, 600, 700}},
    };
    qint64 stid = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        pupil(++stid);
        const QString months[] = {kEngineApr, kEngineMay, kJun};
        for (int i = 0; i < c.rows; ++i) {
            RawMonthRow r;
            r.sno = i + 1;
            r.mont = months[i];
            r.tuition = 100;
            // Later rows start with a stale Prev, and every row starts with Total, Gtotal and Bal
            // of -1. All must be replaced.
            r.prev = i == 0 ? QVariant(700) : QVariant(9999);   // stale carries to be replaced
            r.rec = i == 0 ? 300 : 0;
            r.total = r.gtotal = r.bal = -1;
            addMonthRow(stid, r);
        }
        recalcFee(db(), stid);
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(rowMoney(stid, i + 1, "Prev"), c.prev[std::size_t(i)]) << "SNO " << i + 1;
            EXPECT_EQ(rowMoney(stid, i + 1, "Total"), 100);
            EXPECT_EQ(rowMoney(stid, i + 1, "Bal"), c.bal[std::size_t(i)]) << "SNO " << i + 1;
        }
    }
}

// With five rows, only rows 3 to 5 are recalculated.
TEST_P(EngineTest, RecalcTouchesOnlyTheLastThreeRows)
{
    pupil(1);
    const char* months[] = {"Jan-2015", "Feb-2015", "Mar-2015", "Apr-2015", "May-2015"};
    for (int i = 0; i < 5; ++i) {
        RawMonthRow r;
        r.sno = i + 1;
        r.mont = QString::fromLatin1(months[i]);
        r.tuition = 100;
        r.prev = i == 0 ? 0 : 100 * i;
        r.total = 100;
        r.gtotal = r.bal = 100 * (i + 1);
        addMonthRow(1, r);
    }
    recalcFee(db(), 1);
    // The rows are already consistent, so the first recalc leaves row 5 at 500.
    EXPECT_EQ(rowMoney(1, 5, "Bal"), 500);

    // A change in row 1 does not reach row 5 until row 1 is itself inside the window.
    db().exec("update MonthFee set TutionF = 1100, Fine = 7 where STID = 1 and SNO = 1");
    db().exec("update MonthFee set Prev = 12345 where STID = 1 and SNO = 3");   // the window's first row keeps its Prev
    recalcFee(db(), 1);
    EXPECT_EQ(rowMoney(1, 1, "Total"), 100);   // untouched
    EXPECT_EQ(rowMoney(1, 1, "Bal"), 100);
    EXPECT_EQ(rowMoney(1, 2, "Bal"), 200);
    EXPECT_EQ(rowMoney(1, 3, "Prev"), 12345);
    // Row 3 keeps the Prev of 12345 set by hand and adds 100.
    EXPECT_EQ(rowMoney(1, 3, "Bal"), 12445);
    EXPECT_EQ(rowMoney(1, 4, "Prev"), 12445);
    // Row 4 carries 12445 and adds 100; row 5 adds another 100.
    EXPECT_EQ(rowMoney(1, 5, "Bal"), 12645);

    // Nothing is asserted here; the call just has to return.
    recalcFee(db(), 404);   // a pupil without rows: nothing to do
}

// Total = tuition + fine - discount + late fine = 1000 + 50 - 120 + 12.5 = 942.5, rounded to 943.
TEST_P(EngineTest, TotalCountsFineDiscountAndLateFine)
{
    pupil(1);
    RawMonthRow r;
    r.sno = 1;
    r.mont = kEngineApr;
    r.tuition = 1000;
    r.fine = 50;
    r.disc = 120;
    r.ltFine = 12.5;   // 942.5 rounds half away from zero
    r.rec = 0;
    addMonthRow(1, r);
    recalcFee(db(), 1);
    EXPECT_EQ(rowMoney(1, 1, "Total"), 943);
    EXPECT_EQ(rowMoney(1, 1, "Bal"), 943);
}

// ---- receipts and the pivot ----------------------------------------------------------------

TEST_P(EngineTest, ReceiptsOfTheOpenMonthAreRechained)
{
    pupil(1);
    RawMonthRow r;
    r.sno = 1;
    r.mont = kEngineApr;
    r.tuition = 1000;
    r.rec = 800;
    addMonthRow(1, r);
    recalcFee(db(), 1);
    ASSERT_EQ(monthMoney(1, kEngineApr, "Gtotal"), 1000);
    // Receipt SNO 2 was dated first: receipts go in date order, then SNO.
    addReceipt(1, 1, kEngineApr, QDate(2015, 4, 20), 15, 300);
    addReceipt(1, 2, kEngineApr, QDate(2015, 4, 10), 12, 500);
    addReceipt(1, 3, kEngineMay, QDate(2015, 5, 1), 20, 999);                                   // another month
    addReceipt(1, 4, kEngineApr, QDate(2015, 4, 11), 13, 50, QStringLiteral("2014-15"));      // another session
    engine(kEngineApr).rechainReceipts(1);

    const auto rows = db().rows("select SNO, Gtotal, Rec, Bal from RecDetail where STID = 1 order by SNO");
    ASSERT_EQ(rows.size(), 4u);
    // SNO 2: Gtotal 1000, 500 received, Bal 500. SNO 1 then starts from 500, with 300 received and
    // Bal 200.
    EXPECT_EQ(Money::unitsOf(rows[1][1]), 1000);
    EXPECT_EQ(Money::unitsOf(rows[1][3]), 500);
    EXPECT_EQ(Money::unitsOf(rows[0][1]), 500);
    EXPECT_EQ(Money::unitsOf(rows[0][3]), 200);
    // The receipt of another month and the one of another session keep a Gtotal of 0.
    EXPECT_EQ(Money::unitsOf(rows[2][1]), 0);   // untouched
    EXPECT_EQ(Money::unitsOf(rows[3][1]), 0);
}

TEST_P(EngineTest, SessionPivotHoldsTheMonthsFigures)
{
    pupil(1);
    ASSERT_TRUE(build(1, kEngineApr, HeadSwitches{}).built());
    // SessionFee has one row per pupil and session, with fee, received and balance columns per
    // month.
    auto pivot = [&](const char* cols, const QString& session) {
        return db().rows(QStringLiteral("select %1 from SessionFee where STID = 1 and SchSession = ?").arg(QLatin1String(cols)),
                         {session});
    };
    auto rows = pivot("AprF, AprR, AprB, MayF", "2015-16");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Money::unitsOf(rows[0][0]), 1150);
    EXPECT_EQ(Money::unitsOf(rows[0][1]), 0);
    EXPECT_EQ(Money::unitsOf(rows[0][2]), 1150);
    // May has no row yet, so its column stays null.
    EXPECT_TRUE(rows[0][3].isNull());

    db().exec("update MonthFee set Rec = 150 where STID = 1");
    // The receipt of 150 reaches the pivot only when the row is rebuilt.
    ASSERT_TRUE(build(1, kEngineApr, HeadSwitches{}).built());
    rows = pivot("AprF, AprR, AprB", "2015-16");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Money::unitsOf(rows[0][1]), 150);
    EXPECT_EQ(Money::unitsOf(rows[0][2]), 1000);

    // The receipt screen's form: any month, under the session it names.
    engine(kEngineApr).refreshSessionPivot(1, kEngineApr, QStringLiteral("2016-17"));
    EXPECT_EQ(pivot("AprB", "2016-17").size(), 1u);
    EXPECT_EQ(db().scalar("select count(*) from SessionFee").toInt(), 2);
    // A month text carrying extra SQL is refused with DbError.
    EXPECT_THROW(engine(kEngineApr).refreshSessionPivot(1, QStringLiteral("Apr-2015; drop table MonthFee"), "2015-16"), DbError);
}

// For each month row with money received but no receipt rows, backfill writes one receipt. That
// receipt takes RecDate as its date, receipt number 0 and the row's Gtotal, Rec and balance.
TEST_P(EngineTest, BackfillItemisesReceiptsOnlyWhereNoneExist)
{
    pupil(1);
    pupil(2);
    RawMonthRow a;
    a.sno = 1;
    a.mont = kEngineApr;
    a.gtotal = 1000;
    a.rec = 800;
    addMonthRow(1, a);
    db().exec("update MonthFee set RecDate = ? where STID = 1", {QDate(2015, 4, 9)});
    RawMonthRow b = a;
    addMonthRow(2, b);
    // Pupil 2 already has a receipt for April, so nothing is added for it.
    addReceipt(2, 1, kEngineApr, QDate(2015, 4, 3), 44, 800);   // already itemised
    RawMonthRow unpaid = a;
    // This row has nothing received, so it gets no receipt.
    unpaid.sno = 2;
    unpaid.mont = kEngineMay;
    unpaid.rec = 0;
    addMonthRow(1, unpaid);

    EXPECT_EQ(engine(kEngineApr).backfillReceipts(), 1);
    const auto rows = db().rows("select SNO, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession from RecDetail where STID = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Money::unitsOf(rows[0][0]), 1);
    EXPECT_EQ(rows[0][1].toString(), kEngineApr);
    EXPECT_EQ(toDate(rows[0][2]), QDate(2015, 4, 9));
    EXPECT_EQ(Money::unitsOf(rows[0][3]), 0);
    EXPECT_EQ(Money::unitsOf(rows[0][4]), 1000);
    EXPECT_EQ(Money::unitsOf(rows[0][5]), 800);
    EXPECT_EQ(Money::unitsOf(rows[0][6]), 200);
    EXPECT_EQ(rows[0][7].toString(), "2015-16");
    // A second run finds nothing left to fill, so backfill is safe to repeat.
    EXPECT_EQ(engine(kEngineApr).backfillReceipts(), 0);
}

// ---- transactions ----------------------------------------------------------------------------

TEST_P(EngineTest, AFeeRunCanWrapManyPupilsInOneTransaction)
{
    pupil(1);
    pupil(2);
    {
        // Leaving the scope without commit undoes both pupils' month rows and their pivot rows.
        Transaction run(db());
        ASSERT_TRUE(build(1, kEngineApr, HeadSwitches{}).built());
        ASSERT_TRUE(build(2, kEngineApr, HeadSwitches{}).built());
        EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 2);
        // Not committed: the run is abandoned.
    }
    EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from SessionFee").toInt(), 0);

    {
        Transaction run(db());
        ASSERT_TRUE(build(1, kEngineApr, HeadSwitches{}).built());
        run.commit();
    }
    EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 1);
}

// Dropping SessionFee makes the last step of the build fail. The month row and the pupil's Conc
// flag, written earlier in the build, must both be undone.
TEST_P(EngineTest, AFailedBuildLeavesNothingHalfWritten)
{
    pupil(1);
    addConcession(1, {{ConcessionHead::Tuition, {100, QStringLiteral("Optional")}}});
    // The pivot cannot be written (its table is gone), the last step of the build.
    db().exec("drop table SessionFee");
    EXPECT_THROW(build(1, kEngineApr, HeadSwitches{}), DbError);
    EXPECT_EQ(db().scalar("select count(*) from MonthFee").toInt(), 0);
    EXPECT_EQ(Money::unitsOf(db().scalar("select Conc from Student where STID = 1")), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(EngineTest);

} // namespace
