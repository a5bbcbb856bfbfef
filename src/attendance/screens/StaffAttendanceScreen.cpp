#include "attendance/screens/StaffAttendanceScreen.h"

#include "academics/Sessions.h"
#include "attendance/AttendanceReports.h"
#include "attendance/screens/AttendanceWidgets.h"
#include "attendance/screens/DayMarks.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/screens/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::attendance {

StaffAttendanceScreen::StaffAttendanceScreen(school::ScreenContext& ctx, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmStaffAtt"));
    setWindowTitle(QStringLiteral("Staff Attendance"));

    m_session = ui::pickList("cboSession");
    m_category = ui::pickList("cboCategory");
    m_date = attendanceDatePicker("dtpDate");
    m_weekday = new QLabel;
    m_weekday->setObjectName(QStringLiteral("lblWeekday"));
    m_holiday = holidayLabel();
    m_total = new QLabel(QStringLiteral("Total : 0"));
    m_total->setObjectName(QStringLiteral("lblTotal"));

    m_model = new DayMarksModel({QStringLiteral("EID"), QStringLiteral("Name"), QStringLiteral("CategName"),
                                 QStringLiteral("Desig"), QStringLiteral("SchSession"), QStringLiteral("Mark")},
                                this);
    m_grid = ui::gridView("grdDay");
    m_grid->setModel(m_model);
    installMarkKeys(m_grid, m_model);

    m_create = ui::button("cmdCreate", QStringLiteral("Create This Month"));
    m_save = ui::button("cmdSave", QStringLiteral("&Save"));
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Cl&ose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("Category:"), m_category);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_weekday);
    dateRow->addStretch(1);
    form->addRow(QStringLiteral("Date:"), dateRow);

    auto* side = new QVBoxLayout;
    side->addWidget(markLegend());
    side->addWidget(m_holiday);
    side->addStretch(1);

    auto* sms = new QGroupBox(QStringLiteral("SMS"));
    sms->setObjectName(QStringLiteral("fraSMS"));
    m_smsAbsent = new QCheckBox(QStringLiteral("Absent "));
    m_smsAbsent->setObjectName(QStringLiteral("chkAbsent"));
    m_smsLeave = new QCheckBox(QStringLiteral("On Leave "));
    m_smsLeave->setObjectName(QStringLiteral("chkLeave"));
    m_smsSick = new QCheckBox(QStringLiteral("Sick  leave"));
    m_smsSick->setObjectName(QStringLiteral("chkSick"));
    m_sendSms = ui::button("cmdSendSMS", QStringLiteral("Send SMS"));
    m_smsStatus = new QLabel;
    m_smsStatus->setObjectName(QStringLiteral("lblSmsStatus"));
    m_smsStatus->setWordWrap(true);
    auto* sl = new QVBoxLayout(sms);
    sl->addWidget(new QLabel(QStringLiteral("Send SMS to")));
    for (QCheckBox* c : {m_smsAbsent, m_smsLeave, m_smsSick})
        sl->addWidget(c);
    sl->addWidget(m_sendSms);
    sl->addWidget(m_smsStatus);
    sl->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addLayout(side, 1);
    auto* middle = new QHBoxLayout;
    auto* gridCol = new QVBoxLayout;
    gridCol->addWidget(m_grid, 1);
    gridCol->addWidget(m_total);
    middle->addLayout(gridCol, 3);
    middle->addWidget(sms, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(screenHeading(QStringLiteral("Staff Attendance")));
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addLayout(ui::buttonRow({m_create, m_save, m_report, m_close}));
    resize(980, 600);

    setGateway(&sms::programGateway());

    QStringList sessions;
    attempt([&] {
        sessions = academics::sessionTexts(db(), false);
        ui::fillPickList(m_category, staffCategoryItems(db()));
        if (staffMonthExists(db(), m_ctx.app.currentSession, m_today))
            m_create->setText(QStringLiteral("Update"));
    });
    m_session->addItems(sessions);
    m_session->setCurrentIndex(int(sessions.size()) - 1);

    connect(m_session, &QComboBox::currentIndexChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_date, &school::ui::DateBox::dateChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_model, &DayMarksModel::typedChanged, this, &StaffAttendanceScreen::updateButtons);
    for (QCheckBox* c : {m_smsAbsent, m_smsLeave, m_smsSick})
        connect(c, &QCheckBox::toggled, this, &StaffAttendanceScreen::updateButtons);
    connect(m_create, &QPushButton::clicked, this, &StaffAttendanceScreen::createMonth);
    connect(m_save, &QPushButton::clicked, this, &StaffAttendanceScreen::saveDay);
    connect(m_report, &QPushButton::clicked, this, &StaffAttendanceScreen::report);
    connect(m_sendSms, &QPushButton::clicked, this, &StaffAttendanceScreen::sendSms);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (keepOrDropTyped())
            closeScreen();
    });
    showDay();
}

StaffAttendanceScreen::~StaffAttendanceScreen()
{
    m_sender->stop();
}

void StaffAttendanceScreen::setGateway(sms::SmsGateway* gateway)
{
    if (m_sender && m_sender->running())
        return;
    delete m_sender;
    m_gateway = gateway;
    m_sender = new AbsenceSender(*m_gateway, this);
    connect(m_sender, &AbsenceSender::progress, this, [this](int done, int total) {
        m_smsStatus->setText(QStringLiteral("Sending %1 of %2").arg(done).arg(total));
    });
    connect(m_sender, &AbsenceSender::finished, this, [this](const SmsRunReport& r) {
        m_smsStatus->setText(QStringLiteral("%1 of %2 messages sent.").arg(r.sent).arg(r.total));
        if (!r.failures.empty() || r.cancelled)
            ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Send SMS"), r.summary());
        updateButtons();
    });
}

StaffDay StaffAttendanceScreen::chosenDay() const
{
    const QVariant cat = ui::chosenId(m_category);
    return {m_session->currentText(), cat.isValid() ? std::optional<qint64>(cat.toLongLong()) : std::nullopt,
            m_date->date()};
}

bool StaffAttendanceScreen::keepOrDropTyped()
{
    if (!m_model->dirty())
        return true;
    if (!ui::askYesNo(this, QStringLiteral("Attendance"),
                      QStringLiteral("The marks typed for %1 are not saved. Save them now?")
                          .arg(m_shown.date.toString(QStringLiteral("dd-MMM-yyyy")))))
        return true;
    const StaffDay day = m_shown;
    return attempt([&] {
        const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
        saveStaffDay(db(), rights(), days, day, m_model->typed(), true, m_today);
        m_model->setRows({}, false);
    });
}

void StaffAttendanceScreen::showDay()
{
    const QDate date = m_date->date();
    m_weekday->setText(QLocale::c().dayName(date.dayOfWeek()));
    WorkingDays days;
    attempt([&] { days = WorkingDays::load(db(), m_ctx.app.currentSession); });
    const StaffDay day = chosenDay();
    m_holiday->setText(holidayCaption(days, day.session, date));
    const bool working = days.isWorkingDay(day.session, date);
    std::vector<DayRow> rows;
    if (!day.session.isEmpty())
        attempt([&] { rows = staffDay(db(), day); });   // looking never writes
    m_shown = day;
    const bool markable = working && date <= m_today && rights().can(kAttendanceSection, Right::Save)
        && rights().can(kAttendanceSection, Right::Edit);
    m_model->setRows(std::move(rows), markable);
    m_total->setText(QStringLiteral("Total : %1").arg(m_model->rowCount()));
    m_grid->setColumnHidden(m_model->markColumn(), !working);
    const qreal dpi = m_grid->logicalDpiX();
    const int widths[] = {585, 2240, 1785, 1340, 1080, 600};
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, twipsToPixels(widths[c], dpi));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, m_model->markColumn()));
    updateButtons();
}

void StaffAttendanceScreen::updateButtons()
{
    const bool current = m_session->currentText() == m_ctx.app.currentSession;
    const bool canMark = rights().can(kAttendanceSection, Right::Save) && rights().can(kAttendanceSection, Right::Edit);
    ui::enableFor(m_create, canMark, rightsWhyNot());
    ui::enableFor(m_save, canMark && m_model->markable(), canMark ? QStringLiteral("This day cannot be marked.") : rightsWhyNot());
    enableFor(m_report, kAttendanceSection, Right::View);
    const bool ticked = m_smsAbsent->isChecked() || m_smsLeave->isChecked() || m_smsSick->isChecked();
    const bool smsRight = rights().can(Section::SmsManagement, Right::Save) && rights().can(Section::SmsManagement, Right::Edit);
    ui::enableFor(m_sendSms, current && ticked && smsRight && !m_sender->running(),
                  smsRight ? QString() : QStringLiteral("Sending SMS needs the Save and Edit rights of \"SMS Management\"."));
}

void StaffAttendanceScreen::createMonth()
{
    if (!keepOrDropTyped())
        return;
    if (!attempt([&] { createStaffMonth(db(), rights(), m_ctx.app.currentSession, m_date->date()); }))
        return;
    m_create->setText(QStringLiteral("Update"));
    showDay();
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Month Attendance"), QStringLiteral("Month Updated."));
}

void StaffAttendanceScreen::saveDay()
{
    const StaffDay day = chosenDay();
    SaveResult r;
    if (!attempt([&] {
            const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
            r = saveStaffDay(db(), rights(), days, day, m_model->typed(), true, m_today);
        }))
        return;
    m_model->setRows({}, false);
    showDay();
    m_smsStatus->setText(QStringLiteral("Marks saved (%1 present by default).").arg(r.present));
}

void StaffAttendanceScreen::report()
{
    if (!allowed(kAttendanceSection, Right::View))
        return;
    const StaffDay day = chosenDay();
    if (day.session.isEmpty())
        return;
    attempt([&] {
        const AttendanceReport r = staffMonthReport(db(), day.session, day.date, day.category, listItemName(m_category));
        report::ShowReport(this, db(), r.layout, r.rows, r.flags);
    });
}

void StaffAttendanceScreen::sendSms()
{
    if (m_sender->running())
        return;
    if (m_model->dirty()) {
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Send SMS"),
                        QStringLiteral("Save the day's marks before sending SMS."));
        return;
    }
    SmsChoice choice;
    choice.absent = m_smsAbsent->isChecked();
    choice.leave = m_smsLeave->isChecked();
    choice.sick = m_smsSick->isChecked();
    const StaffDay day = chosenDay();
    std::vector<AbsenceMessage> messages;
    if (!attempt([&] { messages = staffAbsenceMessages(db(), rights(), day.session, day.date, choice, m_ctx.app.schoolName); }))
        return;
    if (messages.empty()) {
        m_smsStatus->setText(QStringLiteral("No employee to message."));
        return;
    }
    m_sender->start(std::move(messages));
    updateButtons();
}

} // namespace school::attendance
