/*
 * Implements the staff attendance screen on top of DayAttendanceScreen, adding a category picker.
 * The base class is given the six staff columns and three SMS choices: absent, on leave and sick.
 * showDay reads the session, the optional category and the date, loads that day's rows and stores
 * the choice in m_shown, so that saveShownDay writes to the day on show. The buttons route to
 * createMonth, saveDay, report and sendSms, which go through the base class's runCreate, runSave
 * and startSending.
 */
#include "attendance/screens/StaffAttendanceScreen.h"

#include "attendance/AttendanceReports.h"
#include "attendance/screens/AttendanceWidgets.h"
#include "attendance/screens/DayMarks.h"
#include "core/screens/DateBox.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace school::attendance {

StaffAttendanceScreen::StaffAttendanceScreen(school::ScreenContext& ctx, QWidget* parent)
    : DayAttendanceScreen(ctx, parent,
                          {QStringLiteral("EID"), QStringLiteral("Name"), QStringLiteral("CategName"),
                           QStringLiteral("Desig"), QStringLiteral("SchSession"), QStringLiteral("Mark")},
                          {{"chkAbsent", QStringLiteral("Absent ")},
                           {"chkLeave", QStringLiteral("On Leave ")},
                           {"chkSick", QStringLiteral("Sick  leave")}})
{
    setObjectName(QStringLiteral("frmStaffAtt"));
    setWindowTitle(QStringLiteral("Staff Attendance"));

    m_category = ui::pickList("cboCategory");
    // m_report and m_close must exist before layOut so they appear in the button row;
    // updateCommonButtons also enables m_report.
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Cl&ose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("Category:"), m_category);
    form->addRow(QStringLiteral("Date:"), dateRow());
    layOut(QStringLiteral("Staff Attendance"), form, {m_create, m_save, m_report, m_close});
    resize(980, 600);

    fillSessions();
    // The category list is filled before its signal is connected, so filling it does not reload
    // the grid.
    attempt([&] {
        ui::fillPickList(m_category, staffCategoryItems(db()));
        // "Update" shows when the current session already has rows for the month of m_today.
        if (staffMonthExists(db(), m_ctx.app.currentSession, m_today))
            m_create->setText(QStringLiteral("Update"));
    });

    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_create, &QPushButton::clicked, this, &StaffAttendanceScreen::createMonth);
    connect(m_save, &QPushButton::clicked, this, &StaffAttendanceScreen::saveDay);
    connect(m_report, &QPushButton::clicked, this, &StaffAttendanceScreen::report);
    connect(m_sendSms, &QPushButton::clicked, this, &StaffAttendanceScreen::sendSms);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (keepOrDropTyped())
            closeScreen();
    });
    // The first load happens only after every signal is connected, so the buttons are set up by
    // showRows.
    showDay();
}

// When no category is chosen, the category is left empty rather than given an id.
StaffDay StaffAttendanceScreen::chosenDay() const
{
    const QVariant cat = ui::chosenId(m_category);
    return {m_session->currentText(), cat.isValid() ? std::optional<qint64>(cat.toLongLong()) : std::nullopt,
            m_date->date()};
}

// Saves to m_shown, the day on the grid, not to the pickers, which may already show the new choice
// that caused the prompt.
void StaffAttendanceScreen::saveShownDay()
{
    const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
    saveStaffDay(db(), rights(), days, m_shown, m_model->typed(), true, m_today);
}

void StaffAttendanceScreen::showDay()
{
    const StaffDay day = chosenDay();
    std::vector<DayRow> rows;
    // With no session chosen, the grid is shown empty; m_shown still takes the new choice.
    if (!day.session.isEmpty())
        attempt([&] { rows = staffDay(db(), day); });   // looking never writes
    m_shown = day;
    m_shownDate = day.date;
    showRows(std::move(rows), day.session, {585, 2240, 1785, 1340, 1080, 600});
}

// The month comes from the picker's date, in the program's current session; the confirmation
// appears only when creation succeeds.
void StaffAttendanceScreen::createMonth()
{
    if (runCreate([&] { createStaffMonth(db(), rights(), m_ctx.app.currentSession, m_date->date()); }))
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Month Attendance"), QStringLiteral("Month Updated."));
}

void StaffAttendanceScreen::saveDay()
{
    // Saves to the pickers' choice; any change to the pickers reloads the grid first, so this is
    // normally the day on show.
    const StaffDay day = chosenDay();
    runSave([&] {
        const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
        return saveStaffDay(db(), rights(), days, day, m_model->typed(), true, m_today);
    });
}

void StaffAttendanceScreen::report()
{
    if (!allowed(kAttendanceSection, Right::View))
        return;
    const StaffDay day = chosenDay();
    // With no session chosen, the report is skipped without a message.
    if (day.session.isEmpty())
        return;
    attempt([&] {
        const AttendanceReport r = staffMonthReport(db(), day.session, day.date, day.category, listItemName(m_category));
        report::ShowReport(this, db(), r.layout, r.rows, r.flags);
    });
}

void StaffAttendanceScreen::sendSms()
{
    SmsChoice choice;
    // The ticks are read in the constructor's order: absent, leave, sick. The present choice is
    // not set.
    choice.absent = ticked(0);
    choice.leave = ticked(1);
    choice.sick = ticked(2);
    const StaffDay day = chosenDay();
    startSending([&] { return staffAbsenceMessages(db(), rights(), day.session, day.date, choice, m_ctx.app.schoolName); },
                 QStringLiteral("No employee to message."));
}

} // namespace school::attendance
