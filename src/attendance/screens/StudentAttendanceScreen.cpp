/*
 * Implements the pupil attendance screen on top of DayAttendanceScreen, adding class and section
 * pickers and a search by name or class number. The base class is given the six pupil columns and
 * four SMS choices; the fourth targets present pupils. Sections depend on the class: a class
 * change refills them with their signals blocked and then reloads once. A day is complete only
 * with a session, a class and a section; otherwise the grid stays empty. Besides the shared
 * buttons, the screen offers a month report (section optional) and a list of absent pupils for the
 * date.
 */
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
    : DayAttendanceScreen(ctx, parent,
                          {QStringLiteral("CNO"), QStringLiteral("Name"), QStringLiteral("ClassName"),
                           QStringLiteral("SecName"), QStringLiteral("SchSession"), QStringLiteral("Mark")},
                          {{"chkAbsent", QStringLiteral("Absent Students")},
                           {"chkLeave", QStringLiteral("On Leave Students")},
                           {"chkSick", QStringLiteral("Students of Sick  leave")},
                           {"chkPresent", QStringLiteral("All Present Students")}})
{
    setObjectName(QStringLiteral("frmStdAtt"));
    setWindowTitle(QStringLiteral("Student Attendance"));

    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_byName = new QRadioButton(QStringLiteral("Name"));
    m_byName->setObjectName(QStringLiteral("optName"));
    m_byName->setChecked(true);
    m_byNumber = new QRadioButton(QStringLiteral("Class No."));
    m_byNumber->setObjectName(QStringLiteral("optCNO"));
    m_search = ui::lineEdit("txtSearch");
    // The search text is limited to 100 characters.
    m_search->setMaxLength(100);
    m_report = ui::button("cmdReport", QStringLiteral("Report This Month"));
    m_absent = ui::button("cmdAbsent", QStringLiteral("Report Absent Students"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("Class:"), m_class);
    form->addRow(QStringLiteral("Section:"), m_section);
    form->addRow(QStringLiteral("Date:"), dateRow());
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_byName);
    searchRow->addWidget(m_byNumber);
    searchRow->addWidget(m_search, 1);
    form->addRow(QStringLiteral("Search:"), searchRow);
    layOut(QStringLiteral("Student Attendance"), form, {m_create, m_save, m_report, m_absent, m_close});
    resize(980, 640);

    // Sessions oldest first, the newest chosen; then classes.
    fillSessions();
    attempt([&] {
        ui::fillPickList(m_class, academics::classItems(db()));
        // An option whose Valu2 is "1" pre-ticks the first three SMS choices, absent, leave and
        // sick; the present choice is left unticked. Indexes 0 to 2 rely on the four checks given
        // above.
        const bool smsOn = Options::text(db(), kAttendanceSmsOption, Options::Column::Valu2).trimmed() == QLatin1String("1");
        for (std::size_t i = 0; i < 3; ++i)
            m_smsChecks[i]->setChecked(smsOn);
    });
    // "Update" when this month's rows of the current session exist already.
    attempt([&] {
        // The month checked is that of the picker's date, in the program's current session.
        if (pupilMonthExists(db(), m_ctx.app.currentSession, m_date->date()))
            m_create->setText(QStringLiteral("Update"));
    });

    // If saving the typed marks fails, the sections are not refilled and the old day stays on the
    // grid.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        if (!keepOrDropTyped())
            return;
        const QVariant id = ui::chosenId(m_class);
        // Blocked so that clearing and refilling the sections does not start its own reload;
        // showDay runs once, after the list is ready.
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
    // Every keystroke in the search reloads the grid, after first offering to save typed marks.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    // Switching the mode clears the search, which reloads the grid when it held text; number mode
    // accepts digits only.
    connect(m_byNumber, &QRadioButton::toggled, this, [this](bool on) {
        m_search->clear();
        m_search->setValidator(on ? digitsValidator(m_search) : nullptr);
    });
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

std::optional<ClassDay> StudentAttendanceScreen::chosenDay() const
{
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    // Each of the three must be present; a missing one gives no day.
    if (m_session->currentText().isEmpty() || !cls.isValid() || !sec.isValid())
        return std::nullopt;
    return ClassDay{m_session->currentText(), cls.toLongLong(), sec.toLongLong(), m_date->date()};
}

void StudentAttendanceScreen::saveShownDay()
{
    const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
    savePupilDay(db(), rights(), days, m_shown, m_model->typed(), true, m_today);
}

void StudentAttendanceScreen::showDay()
{
    std::vector<DayRow> rows;
    const std::optional<ClassDay> day = chosenDay();
    if (day) {
        DayFilter filter;
        const QString text = m_search->text().trimmed();
        // Number mode with text filters on the class number; name mode filters on the name, even
        // when it is empty; number mode with no text adds no filter.
        if (m_byNumber->isChecked() && !text.isEmpty())
            filter.cno = text.toLongLong();
        else if (m_byName->isChecked())
            filter.name = text;
        // Looking never writes: the day's rows as they are.
        attempt([&] { rows = pupilDay(db(), *day, filter); });
        // m_shown changes only for a complete choice; an incomplete one empties the grid but keeps
        // the previous day for saveShownDay.
        m_shown = *day;
        m_shownDate = day->date;
    }
    // The combo's session, even an empty one, decides the holiday line and whether it is a working
    // day.
    showRows(std::move(rows), m_session->currentText(), {600, 2600, 1400, 1000, 1100, 700});
}

// The SMS boxes can be used only while the combo shows the program's current session.
void StudentAttendanceScreen::updateButtons()
{
    updateCommonButtons();
    enableFor(m_absent, kAttendanceSection, Right::View);
    const bool current = m_session->currentText() == m_ctx.app.currentSession;
    for (QCheckBox* c : m_smsChecks)
        c->setEnabled(current);
}

void StudentAttendanceScreen::createMonth()
{
    CreateResult r;
    if (!runCreate([&] { r = createPupilMonth(db(), rights(), m_ctx.app.currentSession, m_date->date()); }))
        return;
    // Rows created for pupils without a class number are reported after the grid reloads, before
    // the confirmation.
    if (r.withoutNumber > 0)
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("CNO"),
                        QStringLiteral("Some of CNO are null. Please allot class numbers to students."));
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Month Attendance"), QStringLiteral("Month Updated."));
}

void StudentAttendanceScreen::saveDay()
{
    const std::optional<ClassDay> day = chosenDay();
    // Without a complete day, Save does nothing and shows no message.
    if (!day)
        return;
    runSave([&] {
        const WorkingDays days = WorkingDays::load(db(), m_ctx.app.currentSession);
        return savePupilDay(db(), rights(), days, *day, m_model->typed(), true, m_today);
    });
}

void StudentAttendanceScreen::reportMonth()
{
    if (!allowed(kAttendanceSection, Right::View))
        return;
    const QVariant cls = ui::chosenId(m_class);
    // A class is required, while the section is optional and passed on only when one is chosen.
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
        // This report is not limited to the chosen class: only the session and the date are
        // passed.
        const AttendanceReport r = absentPupilsReport(db(), m_session->currentText(), m_date->date());
        report::ShowReport(this, db(), r.layout, r.rows, r.flags);
    });
}

void StudentAttendanceScreen::sendSms()
{
    const std::optional<ClassDay> day = chosenDay();
    if (!day)
        return;
    SmsChoice choice;
    choice.absent = ticked(0);
    choice.leave = ticked(1);
    choice.sick = ticked(2);
    choice.present = ticked(3);
    // When the program has no SMS signature, a fixed signature is used instead.
    const QString signature = m_ctx.app.smsSignature.isEmpty() ? QStringLiteral("VEMA") : m_ctx.app.smsSignature;
    // `day` and `choice` are captured by reference; this is safe because startSending calls
    // compose before it returns.
    startSending([&] { return pupilAbsenceMessages(db(), rights(), *day, choice, signature); },
                 QStringLiteral("No pupil to message."));
}

} // namespace school::attendance
