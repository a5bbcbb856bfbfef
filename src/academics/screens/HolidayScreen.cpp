/*
 * Edits the calendar holidays of the session chosen in cboSession and the single weekly off day.
 * clear() reloads the session list with signals blocked and then calls sessionChanged() itself,
 * which proposes the next holiday number and reloads the grid. m_sno is 0 while a new holiday is
 * typed and otherwise holds the loaded or last saved number, so save() either adds or changes a
 * holiday, and remove() needs one loaded. Clicking a weekday radio button writes that setting at
 * once, independent of Save.
 */
#include "academics/screens/HolidayScreen.h"

#include "academics/AcademicReports.h"
#include "academics/Holidays.h"
#include "academics/Sessions.h"
#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::academics {

namespace {

// Every rights check on this screen uses this section: the button row, loading a grid row for
// editing, and the weekday buttons.
constexpr Section kHolidayScreenSection = Section::AttendanceComplaints;

ui::DateBox* datePicker(const char* name)
{
    return ui::dateBox(name);
}

} // namespace

HolidayScreen::HolidayScreen(school::ScreenContext& ctx, QWidget* parent)
    : EntryScreen(ctx, kHolidayScreenSection, parent)
{
    setObjectName(QStringLiteral("frmManageHoliday"));
    setWindowTitle(QStringLiteral("Holidays Management"));
    m_model = new GridModel(this);

    m_session = ui::pickList("cboSession");
    m_snoLabel = new QLabel;
    m_snoLabel->setObjectName(QStringLiteral("lblSNo"));
    m_name = ui::lineEdit("txtName");
    m_name->setMaxLength(100);
    m_from = datePicker("dtpFrom");
    m_to = datePicker("dtpTo");

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("S.No:"), m_snoLabel);
    form->addRow(QStringLiteral("Name:"), m_name);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addSpacing(12);
    dates->addWidget(new QLabel(QStringLiteral("To:")));
    dates->addWidget(m_to);
    dates->addStretch(1);
    form->addRow(QStringLiteral("Date:  From:"), dates);

    auto* week = new QGroupBox(QStringLiteral("Week Holiday"));
    week->setObjectName(QStringLiteral("fraWeek"));
    auto* weekGrid = new QGridLayout(week);
    auto* group = new QButtonGroup(this);
    const QStringList days = weekDayNames();
    // Seven days are laid out four to a row, so i = 5 goes to row 1, column 1. The button id is
    // the day index that weekdayChosen() receives.
    for (int i = 0; i < 7; ++i) {
        m_days[i] = new QRadioButton(days[i]);
        m_days[i]->setObjectName(QStringLiteral("opt") + days[i]);
        group->addButton(m_days[i], i);
        weekGrid->addWidget(m_days[i], i / 4, i % 4);
    }
    group->setExclusive(true);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addWidget(week, 2);

    m_grid = ui::gridView("grdHolidays");
    auto* listLabel = new QLabel(QStringLiteral("Holidays List"));
    listLabel->setObjectName(QStringLiteral("lblList"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Calendar Holidays Management")));
    outer->addLayout(top);
    outer->addWidget(listLabel);
    outer->addWidget(m_grid, 1);
    outer->addLayout(m_buttons);
    resize(820, 560);

    connect(m_name, &QLineEdit::returnPressed, m_from, qOverload<>(&QWidget::setFocus));
    connect(m_session, &QComboBox::currentIndexChanged, this, &HolidayScreen::sessionChanged);
    connect(group, &QButtonGroup::idClicked, this, &HolidayScreen::weekdayChosen);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });

    // The weekly off day is one stored value: changing it is an edit.
    for (QRadioButton* r : m_days)
        r->setEnabled(rights().can(kHolidayScreenSection, Right::Edit));

    // clear() loads the sessions and, through sessionChanged(), the next number and the grid.
    // Without it the form would start with an empty session list.
    showWeekday();
    clear();
}

HolidayScreen::~HolidayScreen() = default;

QString HolidayScreen::session() const
{
    return m_session->currentText();
}

void HolidayScreen::showWeekday()
{
    QString day;
    // If reading fails, day stays empty, indexOf gives -1 and no button ends up checked.
    attempt([&] { day = weeklyHoliday(db()); });
    const int i = int(weekDayNames().indexOf(day));
    for (int k = 0; k < 7; ++k) {
        const QSignalBlocker block(m_days[k]);
        // Setting k == i on every button also unchecks the others, so a stored day that matches
        // none of the names leaves all seven unchecked.
        m_days[k]->setChecked(k == i);
    }
}

void HolidayScreen::weekdayChosen(int index)
{
    // value(index) gives an empty string for an index outside the list. On failure the buttons are
    // reset to the stored day, which undoes the click on screen.
    const bool ok = attempt([&] { setWeeklyHoliday(db(), rights(), weekDayNames().value(index)); });
    if (!ok)
        showWeekday();
}

void HolidayScreen::startNew()
{
    // With m_sno back at 0, the next save() adds a holiday instead of changing the loaded one.
    m_sno = 0;
    // 1 is shown when the number lookup fails.
    qint64 next = 1;
    attempt([&] { next = nextHolidayNumber(db(), session()); });
    m_snoLabel->setText(QString::number(next));
}

void HolidayScreen::sessionChanged()
{
    // Another session's numbers: what is typed becomes a new holiday of that session.
    startNew();
    refreshGrid();
}

void HolidayScreen::refreshGrid()
{
    fillGrid(this, db(), holidayGrid(session()), *m_model, m_grid);
    applyGridModel(m_grid, m_model, {600, 4600, 1500, 2000, 2000});
}

void HolidayScreen::loadRow(int row)
{
    // Without the Edit right a grid click loads nothing, and the form keeps what was typed.
    if (!rights().can(kHolidayScreenSection, Right::Edit))
        return;
    // Columns 1 to 4 hold number, name, from date and to date. These are the same values that
    // save() sends back.
    m_sno = m_model->value(row, 1).toLongLong();
    m_snoLabel->setText(QString::number(m_sno));
    m_name->setText(m_model->value(row, 2).toString());
    m_from->setDate(toDate(m_model->value(row, 3)));
    m_to->setDate(toDate(m_model->value(row, 4)));
}

void HolidayScreen::save()
{
    qint64 saved = 0;
    const bool ok = attempt([&] {
        // m_sno is 0 for a new holiday. The returned value is then taken as the holiday's number.
        saved = saveHoliday(db(), rights(), {session(), m_sno, m_name->text(), m_from->date(), m_to->date()});
    });
    if (!ok)
        return;
    // The number stays: saving again changes this holiday.
    m_sno = saved;
    m_snoLabel->setText(QString::number(saved));
    refreshGrid();
}

void HolidayScreen::remove()
{
    // Nothing happens until a row has been loaded or a holiday saved from this form, and no
    // message is shown.
    if (m_sno <= 0)
        return;
    if (!school::ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete this holiday?")))
        return;
    if (!attempt([&] { deleteHoliday(db(), rights(), session(), m_sno); }))
        return;
    // Only the name is cleared; the dates stay as they were, ready for the next new holiday.
    m_name->clear();
    startNew();
    refreshGrid();
}

void HolidayScreen::report()
{
    // report() can also be reached as a slot, not only from the button, so the View right is
    // checked here as well.
    if (!allowed(kHolidayScreenSection, Right::View))
        return;
    const ReportJob job = holidayReport(session());
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

void HolidayScreen::clear()
{
    QStringList sessions;
    // A failing lookup leaves the list empty and the index at -1, so session() then returns an
    // empty string.
    attempt([&] { sessions = sessionTexts(db(), true); });
    {
        // Blocked so that filling the combo does not run sessionChanged() at each step; it runs
        // once below instead.
        const QSignalBlocker block(m_session);
        m_session->clear();
        m_session->addItems(sessions);
        m_session->setCurrentIndex(sessions.isEmpty() ? -1 : 0);
    }
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_name->clear();
    sessionChanged();
    m_name->setFocus();
}

} // namespace school::academics
