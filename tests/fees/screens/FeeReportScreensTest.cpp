// The fee reminder, fee report, custom report and chart windows, driven offscreen by object name.
#include "../FeeReportFixture.h"
#include "common/ScreenTest.h"

#include "fees/screens/ChartsScreen.h"
#include "fees/screens/CustomRepScreen.h"
#include "fees/screens/FeeRemScreen.h"
#include "fees/screens/FeeRepScreen.h"
#include "core/Options.h"
#include "core/screens/DateBox.h"
#include "core/screens/Messages.h"
#include "core/screens/ScreenHost.h"
#include "reports/SystemOpener.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace school;
using namespace school::fees;
using school::test::child;
using school::test::clickButton;

namespace {

// Fixture for the fee report windows: on top of the base fixture's data, the context carries
// session 2015-16, current fee month Apr-2015 and workstation paths inside a temporary folder.
class FeeReportScreensTest : public school::test::FeeReportDbTest {
protected:
    void SetUp() override
    {
        FeeReportDbTest::SetUp();
        if (IsSkipped())
            return;
        ctx.db = secondConnection();
        ctx.rights = UserRights::all();
        ctx.currentSession = QStringLiteral("2015-16");
        ctx.currentFeeMonth = QStringLiteral("Apr-2015");
        ctx.feeDueDate = QDate(2015, 4, 10);
        ctx.currentUser = QStringLiteral("tester");
        ctx.schoolName = QStringLiteral("Green Valley School");
        ctx.schoolAddress = QStringLiteral("12 Canal Road");
        // Files the screens write land in the temporary folder, which QTemporaryDir removes when
        // the fixture is destroyed.
        ctx.paths = WorkstationPaths::under(dir.path());
    }

    // Previews open as top-level windows, so they are deleted here to keep them from piling up
    // across tests.
    static void closePreviews()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<report::ReportPreview*>(w))
                delete w;
    }

    // Returns the last preview found among the top-level windows, or null when none is open.
    static report::ReportPreview* lastPreview()
    {
        report::ReportPreview* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w))
                found = p;
        return found;
    }

    QTemporaryDir dir;
    AppContext ctx;
};

// The reminder screen counts the pupils that pass its filters and, for the HTML layout, writes a
// page into the data folder and hands it to the system opener.
TEST_P(FeeReportScreensTest, ReminderCountsThePupilsAndWritesTheHtmlPageInTheDataFolder)
{
    ui::RecordingSink sink;
    RecordingOpener opener;
    // A recording opener replaces the system one so nothing is launched; the previous one is put
    // back before any assertion can stop the test.
    SystemOpener* previous = SystemOpener::setInstance(&opener);
    FeeRemScreen w(ctx);
    child<QComboBox>(&w, "cmbMonth")->setCurrentText("Apr-2015");
    // Three pupils for Apr-2015, two once the balance limit is 600.
    EXPECT_EQ(child<QLabel>(&w, "lblSelected")->text(), "Selected : 3");
    child<QLineEdit>(&w, "txtBalance")->setText("600");
    EXPECT_EQ(child<QLabel>(&w, "lblSelected")->text(), "Selected : 2");
    child<QRadioButton>(&w, "optLayout3")->click();
    EXPECT_EQ(ReminderSettings::read(db()).layout, ReminderLayout::Html);   // the administrator may change it
    clickButton(&w, "cmdPrint");
    SystemOpener::setInstance(previous);
    // No message at all is expected; on failure the last one is printed.
    EXPECT_TRUE(sink.shown.empty()) << (sink.last() ? sink.last()->text.toStdString() : "");
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.front().startsWith(ctx.paths.dataFolder));
    EXPECT_TRUE(QFile::exists(w.lastPage()));
}

// A user with only the View right can switch the layout on screen, but neither the stored layout
// nor option CHK changes.
TEST_P(FeeReportScreensTest, AViewerChangesNoSettingByChoosingALayout)
{
    UserRights viewer;
    viewer.set(Section::FeeCreation, Right::View, true);
    ctx.rights = viewer;
    FeeRemScreen w(ctx);
    child<QRadioButton>(&w, "optLayout4")->click();
    EXPECT_TRUE(child<QWidget>(&w, "fraParticulars")->isVisibleTo(&w));
    EXPECT_EQ(ReminderSettings::read(db()).layout, ReminderLayout::Classic);
    EXPECT_TRUE(Options::read(db(), 20, Options::Column::CHK).isNull() ||
                Options::number(db(), 20, Options::Column::CHK) == 0);
}

TEST_P(FeeReportScreensTest, ArrearsTabListsAndPrints)
{
    ui::RecordingSink sink;
    // The second argument is one more than the tab index: Arrears + 1 opens on the Arrears tab.
    FeeRepScreen w(ctx, FeeRepScreen::Arrears + 1);
    EXPECT_EQ(child<QTabWidget>(&w, "tabFeeRep")->currentIndex(), int(FeeRepScreen::Arrears));
    clickButton(&w, "cmdShowArrears");
    // Three rows unfiltered; ticking the balance check with an amount of 600 leaves two.
    EXPECT_EQ(w.rowsShown(), 3);
    EXPECT_EQ(child<QLabel>(&w, "lblRecords")->text(), "Records: 3");
    child<QCheckBox>(&w, "chkBalance")->setChecked(true);
    child<QLineEdit>(&w, "txtAmount")->setText("600");
    clickButton(&w, "cmdShowArrears");
    EXPECT_EQ(w.rowsShown(), 2);
    clickButton(&w, "cmdPrint");
    EXPECT_TRUE(sink.shown.empty()) << (sink.last() ? sink.last()->text.toStdString() : "");
    report::ReportPreview* p = lastPreview();
    ASSERT_NE(p, nullptr);
    // Printing opens a preview of rptArears with no message.
    EXPECT_EQ(p->document().name, "rptArears");
    closePreviews();
}

// The View right on fee creation alone does not open the fee report; Show is refused with a rights
// message and lists nothing.
TEST_P(FeeReportScreensTest, FeeReportsAreRefusedWithoutTheViewRightOfFeeCollection)
{
    ui::RecordingSink sink;
    UserRights creator;
    creator.set(Section::FeeCreation, Right::View, true);
    ctx.rights = creator;
    FeeRepScreen w(ctx);
    clickButton(&w, "cmdShow");
    EXPECT_EQ(w.rowsShown(), 0);
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->title, "User Rights");
}

// Show with no field ticked is refused; with three fee fields ticked, month Apr-2015 and balance
// limit 600, two records are listed.
TEST_P(FeeReportScreensTest, CustomReportShowsTheTickedFields)
{
    ui::RecordingSink sink;
    CustomRepScreen w(ctx);
    clickButton(&w, "cmdShow");
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->text, "No field is selected");
    EXPECT_EQ(sink.last()->title, "Fields");
    child<QRadioButton>(&w, "optFees")->setChecked(true);
    auto* fields = child<QListWidget>(&w, "lstFields");
    for (const char* f : {"StID", "Name", "Bal"})
        fields->findItems(QString::fromLatin1(f), Qt::MatchExactly).front()->setCheckState(Qt::Checked);
    child<QComboBox>(&w, "cmbMonth")->setCurrentText("Apr-2015");
    child<QLineEdit>(&w, "txtBalLimit")->setText("600");
    clickButton(&w, "cmdShow");
    EXPECT_EQ(w.rowsShown(), 2);
    EXPECT_EQ(child<QLabel>(&w, "lblRecords")->text(), "Records : 2");
}

TEST_P(FeeReportScreensTest, ChartDrawsTheSessionsMonthsAndSavesAPng)
{
    ChartsScreen w(ctx);
    // Categories are the months of the chart's data in order.
    EXPECT_EQ(w.categories(), (QStringList{"Mar-2015", "Apr-2015", "Jan-2016"}));
    w.setKind(ChartsScreen::Kind::DuesByClass);
    EXPECT_EQ(w.categories(), (QStringList{"One", "Two"}));   // the newest month, Apr-2015
    // The chart is sized and shown, and events processed, so savePng renders real geometry.
    w.resize(800, 500);
    w.show();
    QApplication::processEvents();
    const QString png = dir.filePath("chart.png");
    EXPECT_TRUE(w.savePng(png));
    EXPECT_TRUE(QFile::exists(png));
}

// Creates the screenshot folder named by screenshotPath for an empty file name.
void screenshotDir()
{
    QDir().mkpath(school::test::screenshotPath(QString()));
}

// One picture per window in the SQLite run, each at a fixed size.
TEST_P(FeeReportScreensTest, Screenshot)
{
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    screenshotDir();
    {
        FeeRepScreen w(ctx, FeeRepScreen::Arrears + 1);
        clickButton(&w, "cmdShowArrears");
        EXPECT_TRUE(school::test::grabScreen(&w, "frmFeeRep.png", QSize(1000, 640)));
        clickButton(&w, "cmdPrint");
        // The preview picture is taken only when printing opened one.
        if (report::ReportPreview* p = lastPreview())
            EXPECT_TRUE(school::test::grabScreen(p, "rptArears.png", QSize(1000, 760)));
        closePreviews();
    }
    {
        FeeRemScreen w(ctx);
        child<QComboBox>(&w, "cmbMonth")->setCurrentText("Apr-2015");
        child<QRadioButton>(&w, "optLayout4")->click();
        EXPECT_TRUE(school::test::grabScreen(&w, "frmFeeRem.png", QSize(1000, 640)));
        // A bank-layout reminder with a 10 % late fee, issued on 1 Apr before the 10 Apr due date,
        // is built directly and shown through ShowDocument.
        ReminderSettings s;
        s.layout = ReminderLayout::Bank;
        s.lateFeePercent = 10;
        ReminderFilter f;
        f.mont = QStringLiteral("Apr-2015");
        ReminderContext c;
        c.session = ctx.currentSession;
        c.dueDate = QDate(2015, 4, 10);
        c.issueDate = QDate(2015, 4, 1);
        c.today = QDate(2015, 4, 1);
        auto* p = report::ShowDocument(nullptr, runReminder(db(), s, c, f));
        EXPECT_TRUE(school::test::grabScreen(p, "rptBankRec.png", QSize(1100, 760)));
        closePreviews();
    }
    {
        CustomRepScreen w(ctx);
        EXPECT_TRUE(school::test::grabScreen(&w, "frmCustomRep.png", QSize(1000, 640)));
    }
    {
        ChartsScreen w(ctx);
        EXPECT_TRUE(school::test::grabScreen(&w, "frmCharts.png", QSize(900, 600)));
    }
}

INSTANTIATE_DB_TEST_SUITE_P(FeeReportScreensTest);

} // namespace
