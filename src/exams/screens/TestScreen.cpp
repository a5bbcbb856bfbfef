#include "exams/screens/TestScreen.h"

#include "academics/Sessions.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ClassTests.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
constexpr Section kTestScreenSection = Section::TestManagement;
} // namespace

TestScreen::TestScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmTest"));
    setWindowTitle(QStringLiteral("Test Structure"));
    m_model = new GridModel(this);

    m_session = ui::pickList("cboSession");
    m_grid = ui::gridView("grdTests");
    m_testId = ui::digitsEdit("txtTestID");
    m_testId->setReadOnly(true);
    m_sno = ui::digitsEdit("txtSNO");
    m_sno->setReadOnly(true);
    m_name = ui::lineEdit("txtTestName");
    m_name->setMaxLength(100);
    m_name->setPlaceholderText(QStringLiteral("Test Name"));
    m_month = ui::pickList("cboMonth");
    m_activeName = new QLabel;
    m_activeName->setObjectName(QStringLiteral("lblActiveTest"));
    m_activeId = new QLabel;
    m_activeId->setObjectName(QStringLiteral("lblActiveID"));
    m_closeTest = ui::button("cmdCloseTest", QStringLiteral("Close this Active Test"));
    m_save = ui::button("cmdSave", QStringLiteral("Save New Test"));
    m_clear = ui::button("cmdClear", QStringLiteral("Clear"));
    m_delete = ui::button("cmdDelete", QStringLiteral("Delete"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("Test ID:"), m_testId);
    form->addRow(QStringLiteral("SNO::"), m_sno);
    form->addRow(QStringLiteral("Test Name:"), m_name);
    form->addRow(QStringLiteral("Month:"), m_month);

    auto* active = new QGroupBox(QStringLiteral("Active Test"));
    active->setObjectName(QStringLiteral("fraActive"));
    auto* af = new QFormLayout(active);
    af->addRow(QStringLiteral("Test:"), m_activeName);
    af->addRow(QStringLiteral("Test ID:"), m_activeId);
    af->addRow(m_closeTest);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addWidget(active, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(examHeading(QStringLiteral("Manage Monthly Test")));
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    outer->addLayout(ui::buttonRow({m_save, m_clear, m_delete, m_close}));
    resize(760, 520);

    QStringList sessions;
    attempt([&] { sessions = academics::sessionTexts(db(), true); });
    m_session->addItems(sessions);
    m_session->setCurrentIndex(sessions.isEmpty() ? -1 : 0);

    connect(m_session, &QComboBox::currentIndexChanged, this, &TestScreen::clear);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { rowClicked(i.row()); });
    connect(m_save, &QPushButton::clicked, this, &TestScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &TestScreen::clear);
    connect(m_delete, &QPushButton::clicked, this, &TestScreen::remove);
    connect(m_closeTest, &QPushButton::clicked, this, &TestScreen::closeTest);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    clear();
}

TestScreen::~TestScreen() = default;

QString TestScreen::session() const
{
    return m_session->currentText();
}

bool TestScreen::isCurrentSession() const
{
    return !session().isEmpty() && session() == app().currentSession;
}

void TestScreen::reloadGrid()
{
    fillGrid(this, db(), testGrid(session()), *m_model, m_grid);
    const int widths[] = {1000, 1000, 4000, 2000, 700};
    for (int c = 0; c < 5 && c + 1 < m_model->columnCount(); ++c)
        m_model->setColumnWidthTwips(c + 1, widths[c]);
    applyGridModel(m_grid, m_model);
}

void TestScreen::fillMonths()
{
    std::optional<TestRow> active;
    attempt([&] { active = activeTest(db()); });
    const QStringList months =
        testMonthChoices(QDate::currentDate(), active ? std::optional<QString>(active->month) : std::nullopt);
    const QSignalBlocker block(m_month);
    m_month->clear();
    m_month->addItems(months);
    m_month->setCurrentIndex(months.isEmpty() ? -1 : 0);
}

void TestScreen::clear()
{
    m_editing = false;
    reloadGrid();
    fillMonths();
    std::optional<TestRow> active;
    qint64 nextId = 1, nextSno = 1;
    attempt([&] {
        active = activeTest(db());
        nextId = nextTestId(db(), session());
        nextSno = nextTestSerial(db());
    });
    m_testId->setText(QString::number(nextId));
    m_sno->setText(QString::number(nextSno));
    m_name->clear();
    m_activeName->setText(active ? active->name : QString());
    m_activeId->setText(active ? QString::number(active->testId) : QString());
    const bool current = isCurrentSession();
    m_closeTest->setEnabled(current && active.has_value() && rights().can(kTestScreenSection, Right::Save));
    m_save->setEnabled(current && !active && rights().can(kTestScreenSection, Right::Save));
    m_delete->setEnabled(current && !active && rights().can(kTestScreenSection, Right::Delete));
}

void TestScreen::rowClicked(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    bool ok = false;
    m_model->value(row, 1).toString().toLongLong(&ok);
    if (!ok || !allowed(kTestScreenSection, Right::Edit))
        return;
    m_testId->setText(m_model->value(row, 1).toString());
    m_sno->setText(m_model->value(row, 2).toString());
    m_name->setText(m_model->value(row, 3).toString());
    const QString month = m_model->value(row, 4).toString();
    if (m_month->findText(month) < 0)
        m_month->insertItem(0, month);
    m_month->setCurrentIndex(m_month->findText(month));
    m_editing = true;
    const bool current = isCurrentSession();
    m_save->setEnabled(current && rights().can(kTestScreenSection, Right::Save));
    m_delete->setEnabled(current && rights().can(kTestScreenSection, Right::Delete));
}

void TestScreen::save()
{
    const TestInput in{session(), m_testId->text(), m_sno->text(), m_name->text(), m_month->currentText(), m_editing};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<TestSaved> saved;
    attempt([&] { saved = saveTest(db(), rights(), in, app().currentSession); });
    QApplication::restoreOverrideCursor();
    if (!saved)
        return;
    attempt([&] {
        const std::optional<TestRow> active = activeTest(db());
        app().activeTestId = active ? int(active->testId) : 0;
    });
    clear();
}

void TestScreen::closeTest()
{
    if (!ui::askYesNo(this, QStringLiteral("Close Test"), QStringLiteral("Are you sure to close the active Test?"),
                         ui::MessageIcon::Error))
        return;
    if (attempt([&] { closeActiveTest(db(), rights()); }))
        app().activeTestId = 0;
    clear();
}

void TestScreen::remove()
{
    const qint64 sno = m_sno->text().toLongLong();
    const qint64 testId = m_testId->text().toLongLong();
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do you want to delete this active test?"),
                         ui::MessageIcon::Error))
        return;
    if (!attempt([&] { deleteTest(db(), rights(), session(), sno, app().currentSession); }))
        return;
    if (app().activeTestId == testId)
        app().activeTestId = 0;
    clear();
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Delete"), QStringLiteral("Test deleted"));
}

} // namespace school::exams
