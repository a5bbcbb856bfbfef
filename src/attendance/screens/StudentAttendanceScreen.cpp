#include "attendance/screens/StudentAttendanceScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "attendance/AttendanceReports.h"
#include "attendance/screens/AttendanceWidgets.h"
#include "attendance/screens/DayMarks.h"
#include "core/Options.h"
#include "core/screens/ScreenKit.h"
#include "reports/GridModel.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::attendance {

StudentAttendanceScreen::StudentAttendanceScreen(school::ScreenContext& ctx, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmStdAtt"));
    setWindowTitle(QStringLiteral("Student Attendance"));

    m_session = ui::pickList("cboSession");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_date = attendanceDatePicker("dtpDate");
    m_weekday = new QLabel;
    m_weekday->setObjectName(QStringLiteral("lblWeekday"));
    m_holiday = holidayLabel();
    m_byName = new QRadioButton(QStringLiteral("Name"));
    m_byName->setObjectName(QStringLiteral("optName"));
    m_byName->setChecked(true);
    m_byNumber = new QRadioButton(QStringLiteral("Class No."));
    m_byNumber->setObjectName(QStringLiteral("optCNO"));
    m_search = ui::lineEdit("txtSearch");
    m_search->setMaxLength(100);
    m_total = new QLabel(QStringLiteral("Total : 0"));
    m_total->setObjectName(QStringLiteral("lblTotal"));

    m_model = new DayMarksModel({QStringLiteral("CNO"), QStringLiteral("Name"), QStringLiteral("ClassName"),
                                 QStringLiteral("SecName"), QStringLiteral("SchSession"), QStringLiteral("Mark")},
                                this);
    m_grid = ui::gridView("grdDay");
    m_grid->setModel(m_model);
    installMarkKeys(m_grid, m_model);

    m_create = ui::button("cmdCreate", QStringLiteral("Create This Month"));
    m_save = ui::button("cmdSave", QStringLiteral("&Save"));
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_report = ui::button("cmdReport", QStringLiteral("Report This Month"));
    m_absent = ui::button("cmdAbsent", QStringLiteral("Report Absent Students"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("Class:"), m_class);
    form->addRow(QStringLiteral("Section:"), m_section);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_weekday);
    dateRow->addStretch(1);
    form->addRow(QStringLiteral("Date:"), dateRow);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_byName);
    searchRow->addWidget(m_byNumber);
    searchRow->addWidget(m_search, 1);
    form->addRow(QStringLiteral("Search:"), searchRow);

    auto* side = new QVBoxLayout;
    side->addWidget(markLegend());
    side->addWidget(m_holiday);
    side->addStretch(1);

    auto* sms = new QGroupBox(QStringLiteral("SMS"));
    sms->setObjectName(QStringLiteral("fraSMS"));
    m_smsAbsent = new QCheckBox(QStringLiteral("Absent Students"));
    m_smsAbsent->setObjectName(QStringLiteral("chkAbsent"));
    m_smsLeave = new QCheckBox(QStringLiteral("On Leave Students"));
    m_smsLeave->setObjectName(QStringLiteral("chkLeave"));
    m_smsSick = new QCheckBox(QStringLiteral("Students of Sick  leave"));
    m_smsSick->setObjectName(QStringLiteral("chkSick"));
    m_smsPresent = new QCheckBox(QStringLiteral("All Present Students"));
    m_smsPresent->setObjectName(QStringLiteral("chkPresent"));
    m_sendSms = ui::button("cmdSendSMS", QStringLiteral("Send SMS"));
    m_smsStatus = new QLabel;
    m_smsStatus->setObjectName(QStringLiteral("lblSmsStatus"));
    m_smsStatus->setWordWrap(true);
    auto* sl = new QVBoxLayout(sms);
    sl->addWidget(new QLabel(QStringLiteral("Send SMS to")));
    for (QCheckBox* c : {m_smsAbsent, m_smsLeave, m_smsSick, m_smsPresent})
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
    auto* heading = screenHeading(QStringLiteral("Student Attendance"));
    outer->addWidget(heading);
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addLayout(ui::buttonRow({m_create, m_save, m_report, m_absent, m_close}));
    resize(980, 640);

    setGateway(&sms::programGateway());

    // Sessions oldest first, the newest chosen; then classes.
    QStringList sessions;
    attempt([&] {
        sessions = academics::sessionTexts(db(), false);
        ui::fillPickList(m_class, academics::classItems(db()));
        const bool smsOn = Options::text(db(), kAttendanceSmsOption, Options::Column::Valu2).trimmed() == QLatin1String("1");
        for (QCheckBox* c : {m_smsAbsent, m_smsLeave, m_smsSick})
            c->setChecked(smsOn);
    });
    m_session->addItems(sessions);
    m_session->setCurrentIndex(int(sessions.size()) - 1);
    // "Update" when this month's rows of the current session exist already.
    attempt([&] {
        if (pupilMonthExists(db(), m_ctx.app.currentSession, m_date->date()))
            m_create->setText(QStringLiteral("Update"));
    });

    connect(m_session, &QComboBox::currentIndexChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        if (!keepOrDropTyped())
            return;
        const QVariant id = ui::chosenId(m_class);
        QSignalBlocker block(m_section);
        m_section->clear();
        if (id.isValid())
            attempt([&] { ui::fillPickList(m_section, academics::sectionItems(db(), id)); });
        showDay();
    });
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_date, &school::ui::DateBox::dateChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_byNumber, &QRadioButton::toggled, this, [this](bool on) {
        m_search->clear();
        m_search->setValidator(on ? digitsValidator(m_search) : nullptr);
    });
    connect(m_model, &DayMarksModel::typedChanged, this, &StudentAttendanceScreen::updateButtons);
    for (QCheckBox* c : {m_smsAbsent, m_smsLeave, m_smsSick, m_smsPresent})
        connect(c, &QCheckBox::toggled, this, &StudentAttendanceScreen::updateButtons);
    connect(m_create, &QPushButton::clicked, this, &StudentAttendanceScreen::createMonth);
    connect(m_save, &QPushButton::clicked, this, &StudentAttendanceScreen::saveDay);
    connect(m_report, &QPushButton::clicked, this, &StudentAttendanceScreen::reportMonth);
    connect(m_absent, &QPushButton::clicked, this, &StudentAttendanceScreen::reportAbsent);
    connect(m_sendSms, &QPushButton::clicked, this, &StudentAttendanceScreen::sendSms);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (keepOrDropTyped())
            closeScreen();
    });
    // The first class is chosen from the start: its sections too.
    if (const QVariant id = ui::chosenId(m_class); id.isValid()) {
        QSignalBlocker block(m_section);
        attempt([&] { ui::fillPickList(m_section, academics::sectionItems(db(), id)); });
    }
    showDay();
}

void StudentAttendanceScreen::setGateway(sms::SmsGateway* gateway)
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

StudentAttendanceScreen::~StudentAttendanceScreen()
{
    m_sender->stop();
}

std::optional<ClassDay> StudentAttendanceScreen::chosenDay() const
{
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    if (m_session->currentText().isEmpty() || !cls.isValid() || !sec.isValid())
        return std::nullopt;
    return ClassDay{m_session->currentText(), cls.toLongLong(), sec.toLongLong(), m_date->date()};
}

bool StudentAttendanceScreen::keepOrDropTyped()
{
    if (!m_model->dirty())
        return true;
    // The marks typed for the day on show would be lost: save them first when the user wants.
    if (!ui::askYesNo(this, QStringLiteral("Attendance"),
                      QStringLiteral("The marks typed for %1 are not saved. Save them now?")
                          .arg(m_shown.date.toString(QStringLiteral("dd-MMM-yyyy")))))
        return true;
    ClassDay day = m_shown;
    return attempt([&] {
        const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
        savePupilDay(db(), rights(), days, day, m_model->typed(), true, m_today);
        m_model->setRows({}, false);
    });
}

void StudentAttendanceScreen::showDay()
{
    const QDate date = m_date->date();
    m_weekday->setText(QLocale::c().dayName(date.dayOfWeek()));
    WorkingDays days;
    attempt([&] { days = WorkingDays::load(db(), m_ctx.app.currentSession); });
    const QString session = m_session->currentText();
    m_holiday->setText(holidayCaption(days, session, date));
    const bool working = days.isWorkingDay(session, date);

    std::vector<DayRow> rows;
    const std::optional<ClassDay> day = chosenDay();
    if (day) {
        DayFilter filter;
        const QString text = m_search->text().trimmed();
        if (m_byNumber->isChecked() && !text.isEmpty())
            filter.cno = text.toLongLong();
        else if (m_byName->isChecked())
            filter.name = text;
        // Looking never writes: the day's rows as they are.
        attempt([&] { rows = pupilDay(db(), *day, filter); });
        m_shown = *day;
    }
    const bool markable = working && date <= m_today && rights().can(kAttendanceSection, Right::Save)
        && rights().can(kAttendanceSection, Right::Edit);
    m_model->setRows(std::move(rows), markable);
    m_total->setText(QStringLiteral("Total : %1").arg(m_model->rowCount()));
    m_grid->setColumnHidden(m_model->markColumn(), !working);
    const qreal dpi = m_grid->logicalDpiX();
    const int widths[] = {600, 2600, 1400, 1000, 1100, 700};
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, twipsToPixels(widths[c], dpi));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, m_model->markColumn()));
    updateButtons();
}

void StudentAttendanceScreen::updateButtons()
{
    const bool current = m_session->currentText() == m_ctx.app.currentSession;
    const bool canMark = rights().can(kAttendanceSection, Right::Save) && rights().can(kAttendanceSection, Right::Edit);
    ui::enableFor(m_create, canMark, rightsWhyNot());
    ui::enableFor(m_save, canMark && m_model->markable(), canMark ? QStringLiteral("This day cannot be marked.") : rightsWhyNot());
    enableFor(m_report, kAttendanceSection, Right::View);
    enableFor(m_absent, kAttendanceSection, Right::View);
    for (QCheckBox* c : {m_smsAbsent, m_smsLeave, m_smsSick, m_smsPresent})
        c->setEnabled(current);
    const bool ticked = m_smsAbsent->isChecked() || m_smsLeave->isChecked() || m_smsSick->isChecked()
        || m_smsPresent->isChecked();
    const bool smsRight = rights().can(Section::SmsManagement, Right::Save) && rights().can(Section::SmsManagement, Right::Edit);
    ui::enableFor(m_sendSms, current && ticked && smsRight && !m_sender->running(),
                  smsRight ? QString() : QStringLiteral("Sending SMS needs the Save and Edit rights of \"SMS Management\"."));
}

void StudentAttendanceScreen::createMonth()
{
    if (!keepOrDropTyped())
        return;
    CreateResult r;
    if (!attempt([&] { r = createPupilMonth(db(), rights(), m_ctx.app.currentSession, m_date->date()); }))
        return;
    m_create->setText(QStringLiteral("Update"));
    showDay();
    if (r.withoutNumber > 0)
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("CNO"),
                        QStringLiteral("Some of CNO are null. Please allot class numbers to students."));
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Month Attendance"), QStringLiteral("Month Updated."));
}

void StudentAttendanceScreen::saveDay()
{
    const std::optional<ClassDay> day = chosenDay();
    if (!day)
        return;
    SaveResult r;
    if (!attempt([&] {
            const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
            r = savePupilDay(db(), rights(), days, *day, m_model->typed(), true, m_today);
        }))
        return;
    m_model->setRows({}, false);   // nothing typed is left to ask about
    showDay();
    m_smsStatus->setText(QStringLiteral("Marks saved (%1 present by default).").arg(r.present));
}

void StudentAttendanceScreen::reportMonth()
{
    if (!allowed(kAttendanceSection, Right::View))
        return;
    const QVariant cls = ui::chosenId(m_class);
    if (m_session->currentText().isEmpty() || !cls.isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Class"), QStringLiteral("Select a class please."));
        return;
    }
    const QVariant sec = ui::chosenId(m_section);
    attempt([&] {
        const AttendanceReport r = pupilMonthReport(
            db(), m_session->currentText(), m_date->date(), cls.toLongLong(),
            sec.isValid() ? std::optional<qint64>(sec.toLongLong()) : std::nullopt, listItemName(m_class),
            listItemName(m_section));
        report::ShowReport(this, db(), r.layout, r.rows, r.flags);
    });
}

void StudentAttendanceScreen::reportAbsent()
{
    if (!allowed(kAttendanceSection, Right::View))
        return;
    attempt([&] {
        const AttendanceReport r = absentPupilsReport(db(), m_session->currentText(), m_date->date());
        report::ShowReport(this, db(), r.layout, r.rows, r.flags);
    });
}

void StudentAttendanceScreen::sendSms()
{
    const std::optional<ClassDay> day = chosenDay();
    if (!day || m_sender->running())
        return;
    if (m_model->dirty()) {
        // Messages tell what is saved: the typed marks go first.
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Send SMS"),
                        QStringLiteral("Save the day's marks before sending SMS."));
        return;
    }
    SmsChoice choice;
    choice.absent = m_smsAbsent->isChecked();
    choice.leave = m_smsLeave->isChecked();
    choice.sick = m_smsSick->isChecked();
    choice.present = m_smsPresent->isChecked();
    std::vector<AbsenceMessage> messages;
    const QString signature = m_ctx.app.smsSignature.isEmpty() ? QStringLiteral("VEMA") : m_ctx.app.smsSignature;
    if (!attempt([&] { messages = pupilAbsenceMessages(db(), rights(), *day, choice, signature); }))
        return;
    if (messages.empty()) {
        m_smsStatus->setText(QStringLiteral("No pupil to message."));
        return;
    }
    m_sender->start(std::move(messages));
    updateButtons();
}

} // namespace school::attendance
