// Every fee report, reminder layout and chart, run from the demo school: each gives pages and a
// PDF (and, on SQLite, a picture of its first page in the screenshot folder).
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "fees/FeeCharts.h"
#include "fees/FeeReminders.h"
#include "fees/FeeReports.h"
#include "reports/ReportPainter.h"
#include "shell/DemoSchool.h"

#include <QFileInfo>

namespace school::test {
namespace {

class DemoFeeReportsTest : public DbTest {};

TEST_P(DemoFeeReportsTest, EveryReportPrintsFromTheDemoSchool)
{
    // Builds a demo school of 40 pupils. The latest fee month is then used as the filter for the
    // month reports.
    demo::DemoOptions o;
    o.pupils = 40;
    o.today = QDate(2026, 12, 14);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil-pass");
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    ASSERT_FALSE(r.cancelled);
    const QString month = fees::latestFeeMonth(db());
    ASSERT_FALSE(month.isEmpty());
    const UserRights rights = UserRights::all();
    const fees::FeeReportFilter all{month, 0, 0, {}};
    const QDate first(2026, 10, 1), last(2026, 12, 31);

    QTemporaryDir dir;
    // With needsRows set, a report must give at least one page. An empty document writes nothing.
    // Each PDF must be over 1000 bytes, and only on SQLite is its first page saved as a picture.
    const auto print = [&](const report::ReportDocument& doc, const QString& name, bool needsRows) {
        if (needsRows)
            EXPECT_GE(doc.pageCount(), 1) << name.toStdString();
        if (doc.pageCount() == 0)
            return;
        const QString pdf = dir.filePath(name + ".pdf");
        report::writePdf(doc, pdf);
        EXPECT_GT(QFileInfo(pdf).size(), 1000) << name.toStdString();
        if (GetParam() == Dialect::SQLite)
            report::renderPage(doc, 0, 80).save(screenshotPath(QStringLiteral("demo-%1.png").arg(name)));
    };
    // Each report job is paired with the name its PDF and picture are saved under.
    const std::pair<fees::FeeReportJob, const char*> jobs[] = {
        {fees::dueFeesReport(db(), all), "rptmonthFee"},
        {fees::receivedFeeReport(db(), all, fees::ReceivedKind::Received), "rptFeeRec"},
        {fees::feeSummaryReport(db(), all), "rptFeeSummary"},
        {fees::dateFeeReport(db(), all), "rptDateFee"},
        {fees::dailyCollectionReport(db(), first, last, all), "rptFeeRec2"},
        {fees::arrearsReport(db(), {}), "rptArears"},
        {fees::totalConcessionReport(month), "rptTotalConc"},
        {fees::monthWiseReport(), "rptMonthWise"},
        {fees::siblingFeeReport(month), "rptSibFee"},
        {fees::siblingGroupReport(), "rptSiblingGrp"},
    };
    for (const auto& [job, name] : jobs)
        print(fees::runFeeReport(db(), rights, job), QString::fromLatin1(name), true);

    // The reminder layouts of the month.
    fees::ReminderContext c{r.session, QDate(2026, 12, 10), o.today, o.today, {}};
    fees::ReminderFilter f;
    f.mont = month;
    // Reminders need pupils who owe in that month, or every layout below would be empty.
    ASSERT_FALSE(fees::reminderPupils(db(), f).empty()) << "the demo school's last month has pupils who owe";
    // Every reminder layout index is printed except Html, with a late fee of 5 %.
    for (int l = 0; l < fees::kReminderLayoutCount; ++l) {
        fees::ReminderSettings s;
        s.layout = fees::ReminderLayout(l);
        if (s.layout == fees::ReminderLayout::Html)
            continue;
        s.lateFeePercent = 5;
        print(fees::runReminder(db(), s, c, f), QStringLiteral("reminder-%1").arg(l), true);
    }

    // The charts have something to draw.
    EXPECT_FALSE(fees::collectionByMonth(db(), r.session).empty());
    EXPECT_FALSE(fees::duesByClass(db(), month).empty());
}

INSTANTIATE_DB_TEST_SUITE_P(DemoFeeReportsTest);

} // namespace
} // namespace school::test
