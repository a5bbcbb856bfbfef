// The fee structure and sibling discount screens, driven offscreen by object name.
#include "../FeeFixture.h"
#include "common/ScreenTest.h"
#include "core/screens/Validators.h"

#include "fees/FeeStructure.h"
#include "fees/screens/FeeScreens.h"
#include "fees/screens/FeeStructureScreen.h"
#include "shell/Commands.h"
#include "fees/screens/SiblingDiscountScreen.h"
#include "reports/screens/ReportPreview.h"
#include "core/screens/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;
using school::test::PupilSpec;

namespace {

// Fixture for the fee structure and sibling discount screens: a past session 2014-15 beside the
// current one, and three classes; fee structures and pupils are added by each test.
class FeeScreenTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        addSession(QStringLiteral("2014-15"), false, 0);
        addClass(1, QStringLiteral("Nursery"));
        addClass(2, QStringLiteral("Prep"));
        addClass(3, QStringLiteral("One"));
        ctx.db = secondConnection();
        ctx.rights = UserRights::all();
        ctx.currentSession = QString::fromLatin1(kSession);
        ctx.currentUser = QStringLiteral("tester");
    }

    // Builds any screen whose constructor takes only the context.
    template <typename W>
    std::unique_ptr<W> open()
    {
        return std::make_unique<W>(ctx);
    }

    template <typename T>
    static T* child(QWidget& w, const char* name) { return school::test::child<T>(w, name); }

    static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // Selects by class id stored as item data; an id not in the list gives findData -1, which
    // clears the selection.
    static void chooseClass(QWidget& w, qint64 classId)
    {
        auto* c = child<QComboBox>(w, "cboClass");
        c->setCurrentIndex(c->findData(QVariant(classId)));
    }

    void grab(QWidget& w, const QString& name)
    {
        // One picture per screen (SQLite run only), into SCHOOL_SCREENSHOT_DIR when set
        // (docs/screenshots), else the temporary folder.
        if (GetParam() != Dialect::SQLite)
            return;
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        // Showing and processing events lays the widget out before it is grabbed.
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Counts fee structure rows of every session.
    int feeRows() { return db().scalar("select count(*) from Fee").toInt(); }

    AppContext ctx;
    // Every message the screens show, and the answer to their questions.
    ui::RecordingSink sink;
    // Refers to sink.shown so tests can index messages directly; sink is declared first, so it
    // already exists when the reference is bound.
    std::vector<ui::RecordingSink::Message>& shown = sink.shown;
};

// The newest session is selected, and the proposed id is one above the highest id in any session:
// ids 4 and 5 give 6.
TEST_P(FeeScreenTest, OpensOnTheNewestSessionWithTheNextId)
{
    setFee(1, {{FeeColumn::Tuition, 1500}}, kSession, 4);
    setFee(2, {{FeeColumn::Tuition, 900}}, QStringLiteral("2014-15"), 5);
    auto w = open<FeeStructureScreen>();
    EXPECT_EQ(w->windowTitle(), "Fee Structure");
    auto* session = child<QComboBox>(*w, "cboSession");
    EXPECT_FALSE(session->isEditable());
    ASSERT_EQ(session->count(), 2);
    EXPECT_EQ(session->currentText(), "2015-16");
    EXPECT_EQ(child<QLineEdit>(*w, "txtID")->text(), "6");
    // A new form starts each money box at "0".
    EXPECT_EQ(w->box(FeeColumn::Tuition)->text(), "0");
    auto* cls = child<QComboBox>(*w, "cboClass");
    ASSERT_EQ(cls->count(), 3);
    // Index 1 is class 2, its id and name padded with spaces.
    EXPECT_EQ(cls->itemText(1), "2      Prep");
    auto* grid = child<QTableView>(*w, "grdFee");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The grid shows only the chosen session's structure, with thousands separators.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "1,500");
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), "Admission Fee");

    // A past session is shown read-only.
    session->setCurrentIndex(1);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "900");
    EXPECT_FALSE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdDelete")->isEnabled());
    session->setCurrentIndex(0);
    EXPECT_TRUE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    EXPECT_TRUE(shown.empty());
}

// A money box drops what it cannot take and records a refusal message in a widget property, for
// typing and for pasting alike.
TEST_P(FeeScreenTest, MoneyBoxesSayWhatTheyDidNotTake)
{
    auto w = open<FeeStructureScreen>();
    QLineEdit* tuition = w->box(FeeColumn::Tuition);
    tuition->clear();
    QTest::keyClicks(tuition, "-50abc");
    // The minus sign and letters are dropped, leaving 50.
    EXPECT_EQ(tuition->text(), "50");
    EXPECT_EQ(tuition->property(ui::kRefusedInputProperty).toString(), ui::refusedAmountMessage());
    QLineEdit* exam = w->box(FeeColumn::Exam);
    QApplication::clipboard()->setText(QStringLiteral("two hundred"));
    exam->paste();
    EXPECT_EQ(exam->property(ui::kRefusedInputProperty).toString(), ui::refusedAmountMessage());
}

TEST_P(FeeScreenTest, MoneyBoxesRefuseTypedText)
{
    auto w = open<FeeStructureScreen>();
    QLineEdit* tuition = w->box(FeeColumn::Tuition);
    tuition->clear();
    // Letters, the minus sign and the decimal point are all dropped: "12ab-3.5" becomes 1235.
    QTest::keyClicks(tuition, "12ab-3.5");
    EXPECT_EQ(tuition->text(), "1235");
    // Pasting goes through the same check.
    QLineEdit* exam = w->box(FeeColumn::Exam);
    exam->clear();
    QApplication::clipboard()->setText(QStringLiteral("two hundred"));
    exam->paste();
    // Pasted words give an empty box, while pasted digits are taken.
    EXPECT_EQ(exam->text(), "");
    QApplication::clipboard()->setText(QStringLiteral("200"));
    exam->paste();
    EXPECT_EQ(exam->text(), "200");
}

// The first save creates id 1 for class 2, a second save edits that row, and a new structure for
// the same class is refused with a message.
TEST_P(FeeScreenTest, SaveRefusesASecondStructureForTheClass)
{
    auto w = open<FeeStructureScreen>();
    chooseClass(*w, 2);
    w->box(FeeColumn::Tuition)->setText("2500");
    w->box(FeeColumn::HostelFee)->setText("7000");
    click(*w, "cmdSave");
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_EQ(feeRows(), 1);
    EXPECT_EQ(w->editingId(), 1);
    EXPECT_EQ(child<QLineEdit>(*w, "txtID")->text(), "1");
    EXPECT_EQ(child<QTableView>(*w, "grdFee")->model()->rowCount(), 1);
    const auto saved = FeeStructures::forClass(db(), 2, kSession);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->className, "Prep");
    EXPECT_EQ(saved->amount(FeeColumn::HostelFee), 7000);

    // Saving again edits the same row.
    w->box(FeeColumn::Tuition)->setText("2600");
    click(*w, "cmdSave");
    EXPECT_EQ(feeRows(), 1);
    EXPECT_EQ(FeeStructures::byId(db(), 1)->amount(FeeColumn::Tuition), 2600);

    // New, same class: refused with a message, nothing added.
    click(*w, "cmdNew");
    EXPECT_FALSE(w->editingId());
    // New proposes id 2, one above the saved row.
    EXPECT_EQ(child<QLineEdit>(*w, "txtID")->text(), "2");
    chooseClass(*w, 2);
    click(*w, "cmdSave");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Fee Structure");
    EXPECT_TRUE(shown[0].text.startsWith("Class : Prep already has a fee structure")) << shown[0].text.toStdString();
    EXPECT_EQ(feeRows(), 1);
    EXPECT_EQ(FeeStructures::byId(db(), 1)->amount(FeeColumn::Tuition), 2600);
}

// Promotion may not be left empty: saving names it and focuses its box, while an empty tuition is
// saved and shown as 0.
TEST_P(FeeScreenTest, EmptyBoxesFollowTheRules)
{
    auto w = open<FeeStructureScreen>();
    // The screen is shown so that focus can move to the box named in the message.
    w->show();
    chooseClass(*w, 1);
    w->box(FeeColumn::Tuition)->clear();
    w->box(FeeColumn::Promotion)->clear();
    click(*w, "cmdSave");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Null Value");
    EXPECT_EQ(shown[0].text, "Enter Fee Please");
    EXPECT_EQ(w->focusWidget(), w->box(FeeColumn::Promotion));
    EXPECT_EQ(feeRows(), 0);

    w->box(FeeColumn::Promotion)->setText("300");
    click(*w, "cmdSave");
    // The successful save adds no message to the one already shown.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(FeeStructures::forClass(db(), 1, kSession)->amount(FeeColumn::Tuition), 0);
    EXPECT_EQ(w->box(FeeColumn::Tuition)->text(), "0");
}

// Loading a grid row into the form needs the Edit right; without it, a rights message and no row
// being edited.
TEST_P(FeeScreenTest, LoadingARowNeedsTheEditRight)
{
    setFee(3, {{FeeColumn::Tuition, 3100}, {FeeColumn::Bise, 450}}, kSession, 9);
    ctx.rights.set(Section::FeeDefining, Right::Edit, false);
    auto w = open<FeeStructureScreen>();
    w->loadRow(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "User Rights");
    EXPECT_EQ(shown[0].text, "You do not have the rights to edit in this Section.");
    EXPECT_FALSE(w->editingId());

    ctx.rights.set(Section::FeeDefining, Right::Edit, true);
    w->loadRow(0);
    // With Edit granted, row 0 loads id 9 with its class and amounts.
    EXPECT_EQ(w->editingId(), 9);
    EXPECT_EQ(child<QLineEdit>(*w, "txtID")->text(), "9");
    EXPECT_EQ(child<QComboBox>(*w, "cboClass")->currentData().toLongLong(), 3);
    EXPECT_EQ(w->box(FeeColumn::Tuition)->text(), "3100");
    EXPECT_EQ(w->box(FeeColumn::Bise)->text(), "450");

    // Saving without the Save right is refused in the logic as well.
    ctx.rights.set(Section::FeeDefining, Right::Save, false);
    w->box(FeeColumn::Tuition)->setText("1");
    click(*w, "cmdSave");
    EXPECT_EQ(shown.back().text, "You do not have the rights to Save in this Section.");
    // The refused save leaves the stored tuition at 3100.
    EXPECT_EQ(FeeStructures::byId(db(), 9)->amount(FeeColumn::Tuition), 3100);
}

// Delete asks a question; No keeps the row, Yes removes it, empties the grid and ends the editing.
TEST_P(FeeScreenTest, DeleteAsksFirst)
{
    setFee(1, {{FeeColumn::Tuition, 1000}}, kSession, 1);
    auto w = open<FeeStructureScreen>();
    w->loadRow(0);
    sink.answer = false;
    click(*w, "cmdDelete");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(shown[0].text, "Are you sure to delete this fee structure?");
    EXPECT_EQ(feeRows(), 1);
    sink.answer = true;
    click(*w, "cmdDelete");
    EXPECT_EQ(feeRows(), 0);
    EXPECT_EQ(child<QTableView>(*w, "grdFee")->model()->rowCount(), 0);
    EXPECT_FALSE(w->editingId());
}

TEST_P(FeeScreenTest, PrintOfferedWithTheViewRight)
{
    QString printed;
    auto w = open<FeeStructureScreen>();
    // A replaced print handler receives the name of the chosen session.
    w->setPrintHandler([&](const QString& s) { printed = s; });
    click(*w, "cmdPrint");
    EXPECT_EQ(printed, "2015-16");
    ctx.rights.set(Section::FeeDefining, Right::View, false);
    auto hidden = open<FeeStructureScreen>();
    // Without the View right the Print button is hidden.
    EXPECT_TRUE(child<QPushButton>(*hidden, "cmdPrint")->isHidden());
}

// The preview prints only the chosen session: hostel 6,000 from 2014-15 appears, stationery 1,250
// from the current session does not, a negative page meaning the text is on no page.
TEST_P(FeeScreenTest, PrintOpensThePreviewOfTheChosenSession)
{
    setFee(1, {{FeeColumn::Tuition, 1500}, {FeeColumn::Admission, 3000}, {FeeColumn::Computer, 200}}, kSession, 1);
    setFee(2, {{FeeColumn::Tuition, 1800}, {FeeColumn::Stationery, 1250}}, kSession, 2);
    setFee(3, {{FeeColumn::Tuition, 2100}, {FeeColumn::HostelFee, 6000}}, QStringLiteral("2014-15"), 3);
    auto w = open<FeeStructureScreen>();
    child<QComboBox>(*w, "cboSession")->setCurrentIndex(1);
    click(*w, "cmdPrint");
    auto* preview = w->findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().name, "rptFee");
    EXPECT_EQ(preview->document().textsNamed(0, "Label2"), QStringList{"Session : 2014-15"});
    EXPECT_GE(preview->document().pageOfText("6,000"), 0);
    EXPECT_LT(preview->document().pageOfText("1,250"), 0);
    child<QComboBox>(*w, "cboSession")->setCurrentIndex(0);
    // The first preview is deleted so findChild cannot return it instead of the new one.
    delete preview;
    click(*w, "cmdPrint");
    preview = w->findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    preview->resize(1100, 700);
    preview->fitWidth();
    grab(*preview, QStringLiteral("rptFee"));
}

TEST_P(FeeScreenTest, StructureScreenshot)
{
    setFee(1, {{FeeColumn::Tuition, 1500}, {FeeColumn::Admission, 3000}, {FeeColumn::Computer, 200}}, kSession, 1);
    setFee(2, {{FeeColumn::Tuition, 1800}, {FeeColumn::Admission, 3000}, {FeeColumn::Exam, 300}}, kSession, 2);
    setFee(3, {{FeeColumn::Tuition, 2100}, {FeeColumn::Admission, 3500}, {FeeColumn::HostelFee, 6000}}, kSession, 3);
    auto w = open<FeeStructureScreen>();
    // Row 2 is loaded so the picture shows a filled form.
    w->loadRow(2);
    grab(*w, QStringLiteral("frmFee"));
}

// ---- sibling discount ------------------------------------------------------------------------

TEST_P(FeeScreenTest, SiblingListsShowStoredRatiosAndSave)
{
    // Each position's list holds 101 entries, 0 % to 100 %, so an index equals its percentage;
    // positions 2 to 5 come up at 20 %, the rest at 0 %.
    auto w = open<SiblingDiscountScreen>();
    EXPECT_EQ(w->windowTitle(), "Sibling Discount");
    for (int p = 1; p <= kSiblingPositions; ++p) {
        QComboBox* l = child<QComboBox>(*w, QStringLiteral("cboDisc%1").arg(p).toLatin1().constData());
        EXPECT_EQ(l->count(), 101);
        EXPECT_FALSE(l->isEditable());
        EXPECT_EQ(l->currentText(), (p >= 2 && p <= 5) ? "20 %" : "0 %") << p;
    }
    w->list(3)->setCurrentIndex(35);
    click(*w, "cmdSave");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Saved");
    EXPECT_EQ(shown[0].text, "Sibling Discount Values saved.");
    // Index 35 is stored as a ratio of 35.
    EXPECT_DOUBLE_EQ(db().scalar("select DRatio from SiblingDisc where SNO = 3").toDouble(), 35);
}

// Two pupils in sibling group 1, pupil 1 in class 2 and pupil 2 in class 1, each with a concession
// record; Apply uses the ratios on screen even when not saved.
TEST_P(FeeScreenTest, ApplyUsesTheListsAsShown)
{
    setFee(1, {{FeeColumn::Tuition, 1000}});
    setFee(2, {{FeeColumn::Tuition, 2000}});
    for (auto [stid, cls] : {std::pair<qint64, qint64>{1, 2}, {2, 1}}) {
        PupilSpec p;
        p.stid = stid;
        p.classId = cls;
        addPupil(p);
        db().exec("insert into Sibling (STID, SBGID) values (?, 1)", {stid});
        addConcession(stid, {});
    }
    auto w = open<SiblingDiscountScreen>();
    w->list(2)->setCurrentIndex(15);   // shown, not saved
    click(*w, "cmdApply");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Saved");
    EXPECT_EQ(shown[0].text, "Record saved.");
    // 15 % of pupil 2's class 1 tuition of 1000 gives 150, recorded with the text "15 %", while
    // the stored ratio for position 2 stays 20.
    EXPECT_DOUBLE_EQ(db().scalar("select TutionF from Concession where STID = 2").toDouble(), 150);
    EXPECT_EQ(db().scalar("select TTu from Concession where STID = 2").toString(), "15 %");
    EXPECT_DOUBLE_EQ(db().scalar("select DRatio from SiblingDisc where SNO = 2").toDouble(), 20);
    // The busy cursor is restored after Apply, both when it succeeds and when it is refused.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Applying rewrites concessions that exist: the Edit right of Fee Concession.
    ctx.rights = UserRights();
    click(*w, "cmdApply");
    EXPECT_EQ(shown.back().title, "User Rights");
    EXPECT_EQ(shown.back().text, "You do not have the rights to edit in this Section.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(FeeScreenTest, SiblingScreenshot)
{
    auto w = open<SiblingDiscountScreen>();
    grab(*w, QStringLiteral("frmSibDisc"));
}

// The registry builds both screens by name, each widget carrying that name as its object name.
TEST_P(FeeScreenTest, TheMainWindowCanOpenBothScreens)
{
    registerFeeScreens();
    ScreenContext sc{ctx, nullptr};
    for (const char* name : {"frmFee", "frmSibDisc"}) {
        const ScreenFactory* make = ScreenRegistry::find(QString::fromLatin1(name));
        ASSERT_NE(make, nullptr) << name;
        std::unique_ptr<QWidget> w((*make)(sc, OpenRequest{QString::fromLatin1(name)}));
        EXPECT_EQ(w->objectName(), name);
    }
}

INSTANTIATE_DB_TEST_SUITE_P(FeeScreenTest);

} // namespace
