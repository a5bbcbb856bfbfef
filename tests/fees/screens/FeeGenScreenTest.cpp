// The fee generation screen, driven offscreen by object name.
#include "../FeeFixture.h"
#include "common/ScreenTest.h"

#include "fees/FeeGeneration.h"
#include "fees/screens/FeeGenScreen.h"
#include "fees/screens/FeeScreens.h"
#include "shell/Commands.h"
#include "core/screens/Messages.h"
#include "core/Options.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;

namespace {

// Fixture for the fee generation screen: two classes, three sections, fee structures for both
// classes and three pupils, with a context whose connection comes from secondConnection() while
// the assertions read through db().
class FeeGenScreenTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        // When the base fixture has skipped the test, nothing is seeded, so SetUp stops before
        // touching the database.
        if (IsSkipped())
            return;
        addClass(1, QStringLiteral("One"));
        addClass(2, QStringLiteral("Two"));
        // Sections 1 and 2 belong to class 1 and section 3 to class 2, so class 1 offers two
        // sections in cboSection.
        addSection(1, 1, QStringLiteral("A"));
        addSection(2, 1, QStringLiteral("B"));
        addSection(3, 2, QStringLiteral("A"));
        // Both structures charge Exam 300 and Sports 50 and differ only in tuition, so counting
        // rows with ExamF = 300 or SportF = 50 counts pupils whatever their class.
        setFee(1, {{FeeColumn::Tuition, 1000}, {FeeColumn::Exam, 300}, {FeeColumn::Sports, 50}});
        setFee(2, {{FeeColumn::Tuition, 1500}, {FeeColumn::Exam, 300}, {FeeColumn::Sports, 50}});
        // Pupils 1 and 2 sit in class 1, sections 1 and 2, and pupil 3 in class 2, section 3; the
        // class-and-section test relies on pupil 2 being alone in section 2.
        addPupil({1, 1, 1});
        addPupil({2, 1, 2});
        addPupil({3, 2, 3});
        ctx.db = secondConnection();
        // Every right is granted, so only the rights test has to take any away.
        ctx.rights = UserRights::all();
        ctx.currentSession = QString::fromLatin1(kSession);
        ctx.currentUser = QStringLiteral("tester");
    }

    // The optional callback receives the command names the screen asks to open. Today is pinned to
    // 20 Jan 2016, which fixes the proposed months Dec-2015 to Feb-2016 and the default due date
    // of 10 Jan 2016 that the tests expect.
    std::unique_ptr<FeeGenScreen> open(std::function<void(const QString&)> command = {})
    {
        auto w = std::make_unique<FeeGenScreen>(ctx, std::move(command));
        w->setToday(QDate(2016, 1, 20));
        return w;
    }

    template <typename T>
    static T* child(QWidget& w, const char* name) { return school::test::child<T>(w, name); }
    // A simulated mouse press on a disabled button emits no click, so tests using this see what a
    // user would.
    static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    // Collects the combo texts in order so a whole list can be compared in one expectation.
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Presses Generate and waits for the run to end.
    static void generate(FeeGenScreen& w)
    {
        // The spy exists before the click because the run may finish before the click returns;
        // waiting alone would then block on a signal already delivered, hence count() is checked
        // first.
        QSignalSpy done(&w, &FeeGenScreen::generationFinished);
        click(w, "cmdGenerate");
        ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    }
    // The filter defaults to "1 = 1" so that calling with only a table name counts every row; both
    // parts are pasted into the SQL text.
    int count(const char* table, const char* where = "1 = 1")
    {
        return db().scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(table), QLatin1String(where))).toInt();
    }

    AppContext ctx;
    // Records every message the screen shows and supplies the answer to its questions through
    // answer.
    ui::RecordingSink sink;
};

// With no month created yet, the screen proposes the month before, the month of and the month
// after today and selects today's month.
TEST_P(FeeGenScreenTest, FirstUseProposesTheCalendarMonths)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Fee Generation");
    auto* month = child<QComboBox>(*w, "cboMonth");
    EXPECT_EQ(items(month), (QStringList{"Dec-2015", "Jan-2016", "Feb-2016"}));
    EXPECT_EQ(month->currentText(), "Jan-2016");
    EXPECT_EQ(child<QLabel>(*w, "lblActiveMonth")->text(), "");
    // The active month label is empty and red until a month has been generated, and per-class runs
    // stay disabled.
    EXPECT_EQ(child<QLabel>(*w, "lblActiveMonth")->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_FALSE(child<QRadioButton>(*w, "optClass")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(*w, "optAll")->isChecked());
    // The due date defaults to the 10th of the chosen month.
    EXPECT_EQ(child<ui::DateBox>(*w, "dtDue")->date(), QDate(2016, 1, 10));
    EXPECT_EQ(child<QSpinBox>(*w, "spnTrDays")->value(), 30);

    // The dependent boxes follow their check boxes.
    EXPECT_FALSE(child<QSpinBox>(*w, "spnTrDays")->isEnabled());
    child<QCheckBox>(*w, "chkTransp")->setChecked(true);
    EXPECT_TRUE(child<QSpinBox>(*w, "spnTrDays")->isEnabled());
    EXPECT_FALSE(child<QDoubleSpinBox>(*w, "spnFine")->isEnabled());
    child<QCheckBox>(*w, "chkFine")->setChecked(true);
    EXPECT_TRUE(child<QDoubleSpinBox>(*w, "spnFine")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*w, "txtThreshold")->isEnabled());

    // Another month: due on its 10th.
    month->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to run the screen's handler that moves the due date.
    emit month->activated(2);
    EXPECT_EQ(child<ui::DateBox>(*w, "dtDue")->date(), QDate(2016, 2, 10));
}

// Generating with Exam ticked bills all three pupils for Jan-2016, stores the month and due date
// in the shared context and unlocks per-class runs.
TEST_P(FeeGenScreenTest, GenerateOpensTheMonthForTheWholeProgram)
{
    auto w = open();
    child<QCheckBox>(*w, "chkExam")->setChecked(true);
    generate(*w);
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->title, "Fee");
    EXPECT_EQ(sink.last()->text, "Fee for the month :Jan-2016 generated");
    EXPECT_EQ(ctx.currentFeeMonth, "Jan-2016");
    EXPECT_EQ(ctx.feeDueDate, QDate(2016, 1, 10));
    // All three rows carry the exam fee, so the whole-school run covered both classes.
    EXPECT_EQ(count("MonthFee", "ExamF = 300"), 3);
    EXPECT_EQ(child<QLabel>(*w, "lblActiveMonth")->text(), "Jan-2016");
    EXPECT_TRUE(child<QRadioButton>(*w, "optClass")->isEnabled());
    EXPECT_EQ(child<QTableView>(*w, "grdMonths")->model()->rowCount(), 1);
    // Once the run ends the progress bar is hidden again and Generate is usable.
    EXPECT_TRUE(child<QProgressBar>(*w, "pbProgress")->isHidden());
    EXPECT_TRUE(child<QPushButton>(*w, "cmdGenerate")->isEnabled());
}

// The month is first opened for everyone; a second run limited to class 1, section 2 with Sports
// ticked touches only pupil 2.
TEST_P(FeeGenScreenTest, AClassAndSectionRunFromTheScreen)
{
    auto w = open();
    generate(*w);
    w->reload();
    child<QRadioButton>(*w, "optClass")->setChecked(true);
    auto* cls = child<QComboBox>(*w, "cboClass");
    // The class is picked by its id stored as item data, not by its position in the list.
    cls->setCurrentIndex(cls->findData(QVariant(qint64(1))));
    auto* sec = child<QComboBox>(*w, "cboSection");
    // Section items pad the id and the name with spaces.
    EXPECT_EQ(items(sec), (QStringList{"1      A", "2      B"}));
    sec->setCurrentIndex(sec->findData(QVariant(qint64(2))));
    child<QCheckBox>(*w, "chkSport")->setChecked(true);
    generate(*w);
    EXPECT_EQ(sink.last()->text, "Fee for the month :Jan-2016 generated");
    EXPECT_EQ(count("MonthFee", "SportF = 50"), 1);
    EXPECT_EQ(Money::unitsOf(db().scalar("select SportF from MonthFee where STID = 2")), 50);
    // The section run leaves the month record's Sport flag at 0.
    EXPECT_EQ(db().scalar("select Sport from FeeMonthCrt").toInt(), 0);
}

// Class 3 has no fee structure: the screen names it first, asks the callback to open mnuFeeStr,
// and the run still completes for the other classes.
TEST_P(FeeGenScreenTest, ClassesWithoutAStructureAreNamedFirst)
{
    addClass(3, QStringLiteral("Three"));
    QStringList opened;
    auto w = open([&](const QString& command) { opened << command; });
    generate(*w);
    ASSERT_GE(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].title, "Fee Structure");
    EXPECT_EQ(sink.shown[0].text, "Class Three does not have fee structure. plz define it and then try.");
    EXPECT_EQ(opened, QStringList{"mnuFeeStr"});
    EXPECT_EQ(sink.last()->text, "Fee for the month :Jan-2016 generated");
}

// Cancelling mid-run must leave neither the month record nor any pupil's fee behind and must clear
// the context's month.
TEST_P(FeeGenScreenTest, CancelRollsBackTheRun)
{
    // Enough pupils that the run is still going when Cancel is pressed.
    for (qint64 stid = 10; stid < 400; ++stid)
        addPupil({stid, 1, 1});
    auto w = open();
    // While running, only Cancel is available: Generate and Close are disabled.
    QSignalSpy done(w.get(), &FeeGenScreen::generationFinished);
    click(*w, "cmdGenerate");
    EXPECT_FALSE(child<QPushButton>(*w, "cmdCancel")->isHidden());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdGenerate")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdClose")->isEnabled());
    click(*w, "cmdCancel");
    ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    // The finished signal's first argument is false for a cancelled run.
    EXPECT_EQ(done.first().first().toBool(), false);
    EXPECT_EQ(sink.last()->text, "The fee generation was cancelled. Nothing was saved.");
    EXPECT_EQ(count("FeeMonthCrt"), 0);
    EXPECT_EQ(count("MonthFee"), 0);
    EXPECT_TRUE(ctx.currentFeeMonth.isEmpty());
    EXPECT_TRUE(child<QPushButton>(*w, "cmdCancel")->isHidden());
}

// A trigger makes every insert into MonthFee fail, written once for SQLite and once as a
// PostgreSQL plpgsql function.
TEST_P(FeeGenScreenTest, AFailureShowsTheDatabasesMessage)
{
    if (db().isSqlite())
        db().exec("create trigger fail_all before insert on MonthFee begin select raise(abort, 'no room left'); end");
    else {
        db().exec("create function fail_all() returns trigger as $$ begin raise exception 'no room left'; end $$ language plpgsql");
        db().exec("create trigger fail_all before insert on MonthFee for each row execute function fail_all()");
    }
    auto w = open();
    generate(*w);
    EXPECT_EQ(sink.last()->title, "Error");
    // The database's own error text reaches the user, together with the note that nothing was
    // saved.
    EXPECT_TRUE(sink.last()->text.contains("no room left")) << sink.last()->text.toStdString();
    EXPECT_TRUE(sink.last()->text.contains("nothing was saved"));
    // The month record inserted before the failing fees is rolled back as well.
    EXPECT_EQ(count("FeeMonthCrt"), 0);
    EXPECT_TRUE(ctx.currentFeeMonth.isEmpty());
}

// Closing asks first; refusing keeps the month open, accepting closes it and resets the screen to
// its first-use state.
TEST_P(FeeGenScreenTest, ClosingTheMonthAsksFirst)
{
    auto w = open();
    generate(*w);
    // Marks every pupil new so that closing can be seen clearing the flag.
    db().exec("update Student set NewStd = 1");
    sink.answer = false;
    click(*w, "cmdCloseMonth");
    EXPECT_EQ(sink.last()->title, "Close Month");
    // The month and its figures come first, as the database holds them.
    const QString month = child<QComboBox>(*w, "cboMonth")->currentText();
    // The figures are computed separately from the database and compared with the text of the
    // confirmation.
    const MonthFigures f = monthFigures(db(), month);
    EXPECT_GT(f.pupils, 0);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the call.
    EXPECT_EQ(f.pupils, count("MonthFee", QStringLiteral("Mont = '%1'").arg(month).toLatin1().constData()));
    EXPECT_GT(f.billed.wholeUnits(), 0);
    EXPECT_TRUE(sink.last()->text.startsWith(QStringLiteral("Month: %1\nPupils generated: %2\nTotal billed: %3\n")
                                                 .arg(month).arg(f.pupils).arg(f.billed.text())))
        << sink.last()->text.toStdString();
    EXPECT_TRUE(sink.last()->text.endsWith("\n\nAre you sure to close this month?"));
    // Answering no leaves exactly one open month.
    EXPECT_EQ(count("FeeMonthCrt", "Clos = 0"), 1);

    sink.answer = true;
    click(*w, "cmdCloseMonth");
    EXPECT_EQ(count("FeeMonthCrt", "Clos = 0"), 0);
    // Closing resets NewStd for every pupil.
    EXPECT_EQ(count("Student", "NewStd = 1"), 0);
    EXPECT_TRUE(ctx.currentFeeMonth.isEmpty());
    // With January closed, only the following month is proposed.
    EXPECT_EQ(items(child<QComboBox>(*w, "cboMonth")), QStringList{"Feb-2016"});
    EXPECT_TRUE(child<QRadioButton>(*w, "optAll")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*w, "optClass")->isEnabled());
    EXPECT_EQ(child<QLabel>(*w, "lblActiveMonth")->text(), "");
}

TEST_P(FeeGenScreenTest, WithoutSaveAndEditNothingRuns)
{
    // Each pass takes away one right, Save and then Edit, from an otherwise full set.
    for (Right missing : {Right::Save, Right::Edit}) {
        ctx.rights = UserRights::all();
        ctx.rights.set(Section::FeeCreation, missing, false);
        auto w = open();
        EXPECT_FALSE(child<QPushButton>(*w, "cmdGenerate")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(*w, "cmdCloseMonth")->isEnabled());
        // generate() is called directly, bypassing the disabled button, to show the refusal also
        // lives in the screen's logic.
        w->generate();
        EXPECT_EQ(sink.last()->title, "User Rights");
        EXPECT_EQ(sink.last()->text, rightsMessage(missing));
        EXPECT_FALSE(w->running());
        EXPECT_EQ(count("FeeMonthCrt"), 0);
    }
}

// The fine threshold box accepts only digits and is written to the options table when editing
// ends.
TEST_P(FeeGenScreenTest, TheThresholdIsSavedWhenTheBoxIsLeft)
{
    auto w = open();
    child<QCheckBox>(*w, "chkFine")->setChecked(true);
    auto* box = child<QLineEdit>(*w, "txtThreshold");
    EXPECT_EQ(box->text(), "0");
    box->clear();
    QTest::keyClicks(box, "12a5-00");   // only digits are taken
    EXPECT_EQ(box->text(), "12500");
    // Offscreen key clicks move no focus, so editingFinished is emitted by hand.
    emit box->editingFinished();
    EXPECT_EQ(Options::text(db(), 24, Options::Column::Valu2), "12500");
}

// The main window's Monthly Fee command names the frmFeeGen screen, and the registry's factory
// builds a widget with that object name.
TEST_P(FeeGenScreenTest, TheMainWindowOpensItFromMonthlyFee)
{
    // The fee screens must be registered before the command and the factory can be looked up.
    registerFeeScreens();
    const CommandEntry* entry = findCommand(QStringLiteral("mnuMonthFee"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->screen, "frmFeeGen");
    EXPECT_TRUE(commandAvailable(*entry));
    ScreenContext sc{ctx, nullptr};
    const ScreenFactory* make = ScreenRegistry::find(entry->screen);
    ASSERT_NE(make, nullptr);
    std::unique_ptr<QWidget> w((*make)(sc, OpenRequest{entry->screen, 0, {}}));
    EXPECT_EQ(w->objectName(), "frmFeeGen");
}

TEST_P(FeeGenScreenTest, Screenshot)
{
    // The picture is taken only in the SQLite run.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    // A month already created and closed, one open: the screen as the accountant sees it mid-year.
    db().exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, Exam, Transp, TrDays, Fn, LtFine, DDate) "
              "values (1, 2015, 'Dec-2015', 12, 1, 0, 1, 30, 0, 0, ?)", {QDate(2015, 12, 10)});
    db().exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, Exam, Transp, TrDays, Fn, LtFine, DDate) "
              "values (2, 2016, 'Jan-2016', 1, 0, 1, 1, 30, 1, 2, ?)", {QDate(2016, 1, 10)});
    // Sets a threshold so the fine box is not shown empty.
    Options::write(db(), 24, Options::Column::Valu2, "5000");
    auto w = open();
    const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    w->show();
    // Processing events lets layout and painting happen before the widget is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/frmFeeGen.png")));
}

// Runs every test once for each database dialect the macro supplies.
INSTANTIATE_DB_TEST_SUITE_P(FeeGenScreenTest);

} // namespace
