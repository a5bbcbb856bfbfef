// The fee reports and the custom report over the hand-worked school of FeeReportFixture.h.
#include "FeeReportFixture.h"

#include "fees/CustomReport.h"
#include "fees/FeeCharts.h"
#include "fees/FeeReports.h"
#include "core/Refusal.h"

using namespace school;
using namespace school::fees;
using FeeReportsTest = school::test::FeeReportDbTest;

namespace {

// pageOfText gives a negative page when the text is nowhere in the document; any page counts as a
// hit.
bool onPage(const report::ReportDocument& d, const QString& text)
{
    return d.pageOfText(text) >= 0;
}

// Expected figures for one row of the month-wise report, in whole money units.
struct MonthStatus {
    QString mont;
    qint64 total, rec, bal;
};

} // namespace

TEST_P(FeeReportsTest, DailyCollectionIsTheSumOfThatDaysReceipts)
{
    const FeeReportJob j = dailyCollectionReport(db(), QDate(2015, 4, 5), QDate(2015, 4, 5), {});
    const std::vector<Row> rows = db().rows(j.query.sql, j.query.binds);
    // On 05-Apr-2015 the receipts are 250 (pupil 1), 300 (pupil 3) and 0 (pupil 2). The zero is
    // dropped, leaving 250 + 300 = 550, summed from column 5.
    ASSERT_EQ(rows.size(), 2u);   // the receipt of 0 is no collection
    qint64 sum = 0;
    for (const Row& r : rows)
        sum += Money::unitsOf(r[5]);
    EXPECT_EQ(sum, 550);
    const report::ReportDocument d = runFeeReport(db(), UserRights::all(), j);
    EXPECT_EQ(d.name, "rptFeeRec2");
    EXPECT_TRUE(onPage(d, "From : 05-Apr-2015  To : 05-Apr-2015"));
    EXPECT_TRUE(onPage(d, "550.00"));

    const FeeReportJob both = dailyCollectionReport(db(), QDate(2015, 4, 5), QDate(2015, 4, 6), {});
    // Widening the range to 06-Apr adds pupil 1's 150 receipt as a third row.
    EXPECT_EQ(db().rows(both.query.sql, both.query.binds).size(), 3u);
    FeeReportFilter girls;
    girls.secGender = QStringLiteral("Girls");
    const FeeReportJob none = dailyCollectionReport(db(), QDate(2015, 4, 5), QDate(2015, 4, 6), girls);
    // The Girls section holds only pupil 2, whose one receipt is 0, so nothing is listed.
    EXPECT_TRUE(db().rows(none.query.sql, none.query.binds).empty());
}

TEST_P(FeeReportsTest, ArrearsListOnlyPupilsAboveTheThresholdOnTheLatestMonth)
{
    // The latest month is Apr-2015 even though a Jan-2016 fee row exists for pupil 1.
    EXPECT_EQ(latestFeeMonth(db()), "Apr-2015");
    struct Case {
        bool useBalance;
        BalanceComparison cmp;
        qint64 amount;
        std::vector<qint64> expected;
    };
    // Against the April balances 600, 600 and 599: at least 599 keeps all three, at most 599 keeps
    // pupil 5, and not-equal to 600 keeps pupil 5 as well.
    const Case cases[] = {
        {false, BalanceComparison::AtLeast, 0, {1, 2, 5}},   // positive balances of active pupils
        {true, BalanceComparison::AtLeast, 600, {1, 2}},
        {true, BalanceComparison::AtLeast, 599, {1, 2, 5}},
        {true, BalanceComparison::AtMost, 599, {5}},
        {true, BalanceComparison::Equal, 600, {1, 2}},
        {true, BalanceComparison::NotEqual, 600, {5}},
        {true, BalanceComparison::AtMost, 0, {}},              // never a zero balance
    };
    for (const Case& c : cases) {
        ArrearsFilter f;
        f.useBalance = c.useBalance;
        f.comparison = c.cmp;
        f.amount = c.amount;
        const FeeReportJob j = arrearsReport(db(), f);
        // The failure message carries the comparison's caption and the amount, so a failing case
        // can be identified.
        EXPECT_EQ(ids(j.query.sql, j.query.binds), c.expected) << balanceComparisonCaption(c.cmp).toStdString() << c.amount;
    }
    ArrearsFilter classTwo;
    classTwo.classId = 2;
    const FeeReportJob j = arrearsReport(db(), classTwo);
    EXPECT_EQ(ids(j.query.sql, j.query.binds), std::vector<qint64>{2});
    const report::ReportDocument d = runFeeReport(db(), UserRights::all(), arrearsReport(db(), {}));
    EXPECT_EQ(d.name, "rptArears");
    EXPECT_TRUE(onPage(d, "1,799.00"));   // 600 + 600 + 599
}

// March: 1000 + 300 + 300 = 1600 charged, 1300 received, 300 owed. April: 2299 charged, including
// the pupil who left, and 700 received.
TEST_P(FeeReportsTest, MonthWiseStatusAcrossAClosedAndAnOpenMonthInCalendarOrder)
{
    const FeeReportJob j = monthWiseReport();
    const std::vector<Row> rows = db().rows(j.query.sql, j.query.binds);
    // April's 1599 equals 2299 − 700, while summing the stored April balances would give 1899
    // because of pupil 2's 300 brought forward.
    const MonthStatus expected[] = {{"Mar-2015", 1600, 1300, 300}, {"Apr-2015", 2299, 700, 1599}, {"Jan-2016", 50, 0, 50}};
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].toString(), expected[i].mont);
        EXPECT_EQ(Money::unitsOf(rows[i][1]), expected[i].total) << i;
        EXPECT_EQ(Money::unitsOf(rows[i][2]), expected[i].rec) << i;
        EXPECT_EQ(Money::unitsOf(rows[i][3]), expected[i].bal) << i;
    }
    const report::ReportDocument d = runFeeReport(db(), UserRights::all(), j);
    // 3949 is 1600 + 2299 + 50, the three month totals.
    EXPECT_TRUE(onPage(d, "2,299.00"));
    EXPECT_TRUE(onPage(d, "3,949.00"));   // all totals with thousands separators
}

TEST_P(FeeReportsTest, ReceivedTotalsAndDueFeesFollowTheirFilters)
{
    FeeReportFilter apr;
    apr.mont = QStringLiteral("Apr-2015");
    const auto idsOf = [&](const FeeReportJob& j) { return ids(j.query.sql, j.query.binds); };
    // Received lists pupils who paid something in April (1 with 400, 3 with 300). Totals lists
    // active pupils only, leaving out pupil 4. Not-received lists active pupils who paid 0.
    EXPECT_EQ(idsOf(receivedFeeReport(db(), apr, ReceivedKind::Received)), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(idsOf(receivedFeeReport(db(), apr, ReceivedKind::Totals)), (std::vector<qint64>{1, 2, 3, 5}));
    EXPECT_EQ(idsOf(receivedFeeReport(db(), apr, ReceivedKind::NotReceived)), (std::vector<qint64>{2, 5}));
    // No month: every month, headed "All Months".
    const FeeReportJob all = dueFeesReport(db(), {});
    // Nine rows: three for March, five for April and one for Jan-2016. Unlike the lists above,
    // this one includes pupil 4, who has left.
    EXPECT_EQ(db().rows(all.query.sql, all.query.binds).size(), 9u);
    const report::ReportDocument d = runFeeReport(db(), UserRights::all(), all);
    EXPECT_EQ(d.name, "rptmonthFee");
    // The heading must match exactly, spacing included, with every filter reading All.
    EXPECT_GE(d.pageOfText("Month : All Months      Class : All   Sec: All   Gender: All"), 0);
    const FeeReportJob sum = feeSummaryReport(db(), apr);
    const std::vector<Row> s = db().rows(sum.query.sql, sum.query.binds);
    ASSERT_EQ(s.size(), 2u);
    // Two rows whose column 5 adds to 1899, which matches April's stored balances 600 + 600 + 0 +
    // 100 + 599, pupil 4 included.
    EXPECT_EQ(Money::unitsOf(s[0][5]) + Money::unitsOf(s[1][5]), 1899);
}

TEST_P(FeeReportsTest, EveryReportNeedsTheViewRightOfFeeCollectionAndWritesNothing)
{
    UserRights noView;
    noView.set(Section::FeeCreation, Right::View, true);
    // View on FeeCreation alone does not count; running a report needs View on FeeCollection.
    EXPECT_THROW(runFeeReport(db(), noView, monthWiseReport()), RightsError);
    UserRights viewOnly;
    viewOnly.set(Section::FeeCollection, Right::View, true);
    // Nulls are set in pupil 1's hostel columns before the snapshot, so a report that wrote
    // anything into these columns, or into the balance, would show up as a difference.
    db().exec("update MonthFee set HostelFee = null, HostelFT = null where STID = 1");
    const auto snapshot = [&] {
        return db().rows("select STID, SNO, HostelFee, HostelFT, HostelC, Bal from MonthFee order by STID, SNO");
    };
    const std::vector<Row> before = snapshot();
    const FeeReportJob jobs[] = {concessionedReport(), totalConcessionReport({}), fullTuitionConcessionReport(),
                                 groupFeeReport(db(), 0, QStringLiteral("Apr-2015")), monthWiseReport(),
                                 siblingFeeReport(QStringLiteral("Apr-2015")), siblingGroupReport(),
                                 tuitionFeeReport(QStringLiteral("Apr-2015"), 0, 0, 300, true),
                                 discountReasonReport(QDate(2015, 1, 1), QDate(2015, 12, 31), 0, 0),
                                 dateFeeReport(db(), {})};
    // Each job carries its layout name, which labels a failure.
    for (const FeeReportJob& j : jobs)
        EXPECT_NO_THROW(runFeeReport(db(), viewOnly, j)) << j.layout.name.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_P(FeeReportsTest, FullTuitionConcessionListsAConcessionEqualToTheFee)
{
    setFee(1, {{FeeColumn::Tuition, 1000}});
    // Pupil 1's 1000 tuition concession equals his class's 1000 fee, so he is listed. Pupil 3's
    // 999 is a concession but not a full one.
    addConcession(1, {{ConcessionHead::Tuition, {1000, QStringLiteral("Staff child")}}});
    addConcession(3, {{ConcessionHead::Tuition, {999, QStringLiteral("Merit")}}});
    const FeeReportJob j = fullTuitionConcessionReport();
    EXPECT_EQ(ids(j.query.sql, j.query.binds), std::vector<qint64>{1});
    const FeeReportJob c = concessionedReport();
    EXPECT_EQ(ids(c.query.sql, c.query.binds), (std::vector<qint64>{1, 3}));
    // Distinct April tuition amounts in ascending order: 1000, 300, 300, 100 and 599 collapse to
    // four values, including pupil 4's 100.
    EXPECT_EQ(tuitionGroups(db(), QStringLiteral("Apr-2015")), (std::vector<qint64>{100, 300, 599, 1000}));
}

TEST_P(FeeReportsTest, CustomReportRefusesAFieldOutsideItsList)
{
    CustomReportRequest r;
    r.source = CustomSource::FeeRecord;
    r.mont = QStringLiteral("Apr-2015");
    // An empty list, a field text with a statement appended, a name outside the list and a
    // subquery must each be refused under the "Fields" title.
    const QStringList refused[] = {{}, {QStringLiteral("Name; delete from Student")}, {QStringLiteral("PW")},
                                   {QStringLiteral("Name"), QStringLiteral("(select Name from USR)")}};
    for (const QStringList& fields : refused) {
        r.fields = fields;
        try {
            customReportQuery(r);
            ADD_FAILURE() << fields.join(',').toStdString();
        } catch (const Refusal& e) {
            EXPECT_EQ(e.title(), "Fields");
            if (fields.isEmpty())
                EXPECT_EQ(e.message(), "No field is selected");
        }
    }
    r.fields = {QStringLiteral("stid"), QStringLiteral("Name"), QStringLiteral("Bal")};
    r.orderBy = QStringLiteral("Bal desc");
    // A sort direction added to the sort field is refused. The plain "StID" below is accepted even
    // though the field was listed as "stid".
    EXPECT_THROW(customReportQuery(r), Refusal);
    r.orderBy = QStringLiteral("StID");
    // With a 600 limit on April only pupils 1 and 2 remain, since pupil 5 owes 599.
    r.balanceLimit = 600;
    const Query q = customReportQuery(r);
    EXPECT_EQ(ids(q.sql, q.binds), (std::vector<qint64>{1, 2}));

    // A second request filters by session and gender: girls give pupil 2 alone, and NonActive
    // gives pupil 4, the one pupil who left.
    CustomReportRequest s;
    s.fields = {QStringLiteral("StID"), QStringLiteral("Name")};
    s.session = QStringLiteral("2015-16");
    s.gender = QStringLiteral("Girls");
    Query g = customReportQuery(s);
    EXPECT_EQ(ids(g.sql, g.binds), std::vector<qint64>{2});
    s.gender = QStringLiteral("All");
    s.status = CustomReportRequest::Status::NonActive;
    g = customReportQuery(s);
    EXPECT_EQ(ids(g.sql, g.binds), std::vector<qint64>{4});
}

TEST_P(FeeReportsTest, ChartsReadTheMonthsWithoutAPlaceholderRow)
{
    // Months come out in calendar order, Mar-2015, Apr-2015 and Jan-2016.
    const std::vector<ChartPoint> months = collectionByMonth(db(), QStringLiteral("2015-16"));
    ASSERT_EQ(months.size(), 3u);
    EXPECT_EQ(months[0].label, "Mar-2015");
    EXPECT_EQ(months[1].first, Money::units(700));
    // April's first value is the 700 received. The second, 1899, matches the sum of the stored
    // April balances rather than the 2299 charged.
    EXPECT_EQ(months[1].second, Money::units(1899));
    EXPECT_EQ(months[2].label, "Jan-2016");
    const std::vector<ChartPoint> classes = duesByClass(db(), QStringLiteral("Apr-2015"));
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].first, Money::units(1199));   // 600 + 0 + 599; the pupil who left not counted
    EXPECT_EQ(classes[1].first, Money::units(600));
    // Building the charts leaves no rows behind in General.
    EXPECT_EQ(db().scalar("select count(*) from General").toLongLong(), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(FeeReportsTest);
