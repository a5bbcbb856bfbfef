/*
 * Test structure screen built on StructureScreen, which gets the widget names and captions from
 * testWords and adds a month list. clear resets the form for a new test: it reloads the session's
 * tests, refills the months and proposes the next test id and serial number. save writes through
 * saveTest and then reads the active test again into app().activeTestId before clearing.
 * closeActive and remove leave the asking to the base class and pass it that active test id.
 */
#include "exams/screens/TestScreen.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ClassTests.h"
#include "reports/GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

namespace school::exams {

namespace {
constexpr Section kTestScreenSection = Section::TestManagement;

StructureScreen::Words testWords()
{
    return {"grdTests", "txtTestID", "txtTestName", QStringLiteral("Test Name"), "lblActiveTest", "cmdCloseTest",
            QStringLiteral("Close this Active Test"), QStringLiteral("Save New Test"),
            QStringLiteral("Test ID:"), QStringLiteral("SNO::"), QStringLiteral("Test Name:"),
            QStringLiteral("Active Test"), QStringLiteral("Test:"), QStringLiteral("Test ID:"),
            QStringLiteral("Manage Monthly Test")};
}
} // namespace

TestScreen::TestScreen(ScreenContext& ctx, QWidget* parent) : StructureScreen(ctx, testWords(), kTestScreenSection, parent)
{
    setObjectName(QStringLiteral("frmTest"));
    setWindowTitle(QStringLiteral("Test Structure"));
    m_month = ui::pickList("cboMonth");
    layOut(QStringLiteral("Month:"), m_month, nullptr);
    clear();
}

TestScreen::~TestScreen() = default;

void TestScreen::fillMonths()
{
    // The active test's month is passed to testMonthChoices. If the lookup fails, active stays
    // empty and the choices come from today's date alone.
    std::optional<TestRow> active;
    attempt([&] { active = activeTest(db()); });
    const QStringList months =
        testMonthChoices(QDate::currentDate(), active ? std::optional<QString>(active->month) : std::nullopt);
    // Blocked so that clearing and refilling the list fires no selection-change signals.
    const QSignalBlocker block(m_month);
    m_month->clear();
    m_month->addItems(months);
    // Selects the first offered month, or nothing when no month is offered.
    m_month->setCurrentIndex(months.isEmpty() ? -1 : 0);
}

void TestScreen::clear()
{
    m_editing = false;
    reloadGrid(testGrid(session()), {1000, 1000, 4000, 2000, 700});
    fillMonths();
    std::optional<TestRow> active;
    // These start at 1 and keep that value if the lookup fails before setting them.
    qint64 nextId = 1, nextSno = 1;
    attempt([&] {
        active = activeTest(db());
        nextId = nextTestId(db(), session());
        nextSno = nextTestSerial(db());
    });
    m_id->setText(QString::number(nextId));
    m_sno->setText(QString::number(nextSno));
    m_name->clear();
    // With no active test the label gets an empty name and id 0.
    showActive(active.has_value(), active ? active->name : QString(), active ? active->testId : 0);
}

void TestScreen::rowClicked(int row)
{
    if (!takeRow(row))
        return;
    // Column 4 holds the clicked test's month. A month that is no longer offered is inserted at
    // the top, so the test's own month can still be selected.
    const QString month = m_model->value(row, 4).toString();
    if (m_month->findText(month) < 0)
        m_month->insertItem(0, month);
    m_month->setCurrentIndex(m_month->findText(month));
    // Save and Delete are enabled only in the current session, and then only with the matching
    // right.
    const bool current = isCurrentSession();
    m_save->setEnabled(current && rights().can(kTestScreenSection, Right::Save));
    m_delete->setEnabled(current && rights().can(kTestScreenSection, Right::Delete));
}

void TestScreen::save()
{
    const TestInput in{session(), m_id->text(), m_sno->text(), m_name->text(), m_month->currentText(), m_editing};
    // attempt catches the failure, so the wait cursor is restored whether or not saveTest
    // succeeds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<TestSaved> saved;
    attempt([&] { saved = saveTest(db(), rights(), in, app().currentSession); });
    QApplication::restoreOverrideCursor();
    if (!saved)
        return;
    // A save can change which test is active, so the shared id is refreshed. It becomes 0 when
    // there is no active test.
    attempt([&] {
        const std::optional<TestRow> active = activeTest(db());
        app().activeTestId = active ? int(active->testId) : 0;
    });
    clear();
}

void TestScreen::closeActive()
{
    closeActiveAfterAsking(QStringLiteral("Close Test"), QStringLiteral("Are you sure to close the active Test?"),
                           ui::MessageIcon::Error, [this] { closeActiveTest(db(), rights()); }, app().activeTestId);
}

void TestScreen::remove()
{
    removeAfterAsking(
        QStringLiteral("Do you want to delete this active test?"), ui::MessageIcon::Error,
        [this](qint64 sno, qint64) { deleteTest(db(), rights(), session(), sno, app().currentSession); },
        app().activeTestId, QStringLiteral("Test deleted"));
}

} // namespace school::exams
