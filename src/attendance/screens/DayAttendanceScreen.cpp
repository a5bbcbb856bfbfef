/*
 * Holds what the pupils' and the staff's day attendance screens have in common. The constructor
 * builds the session and date pickers, the marks grid and the SMS box, and sends every change of
 * session or date through keepOrDropTyped before the subclass's showDay reloads the grid. A
 * subclass calls layOut to arrange the widgets and create the sender, then fillSessions, then
 * showRows with the rows it read. runCreate, runSave and startSending wrap the subclass's database
 * work in attempt(). The model's typed marks decide whether the screen may move away, save or
 * send, and the AbsenceSender reports progress and results into the SMS status line.
 */
#include "attendance/screens/DayAttendanceScreen.h"

#include "academics/Sessions.h"
#include "attendance/screens/AttendanceWidgets.h"
#include "attendance/screens/DayMarks.h"
#include "core/screens/DateBox.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::attendance {

// m_today is read once, here, so a screen left open past midnight keeps the date it was opened on
// unless setToday changes it.
DayAttendanceScreen::DayAttendanceScreen(school::ScreenContext& ctx, QWidget* parent, const QStringList& columns,
                                         const std::vector<SmsCheck>& checks)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_today(QDate::currentDate())
{
    m_session = ui::pickList("cboSession");
    m_date = attendanceDatePicker("dtpDate");
    m_weekday = new QLabel;
    m_weekday->setObjectName(QStringLiteral("lblWeekday"));
    m_holiday = holidayLabel();
    m_total = new QLabel(QStringLiteral("Total : 0"));
    m_total->setObjectName(QStringLiteral("lblTotal"));

    // The model's markColumn is the last of `columns`, so the subclass must list the mark last.
    m_model = new DayMarksModel(columns, this);
    m_grid = ui::gridView("grdDay");
    m_grid->setModel(m_model);
    // installMarkKeys turns off the view's own editors, so marks reach the model only through the
    // key filter.
    installMarkKeys(m_grid, m_model);

    m_create = ui::button("cmdCreate", QStringLiteral("Create This Month"));
    m_save = ui::button("cmdSave", QStringLiteral("&Save"));
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));

    m_smsBox = new QGroupBox(QStringLiteral("SMS"));
    m_smsBox->setObjectName(QStringLiteral("fraSMS"));
    auto* sl = new QVBoxLayout(m_smsBox);
    sl->addWidget(new QLabel(QStringLiteral("Send SMS to")));
    // The boxes keep the order of `checks`, which is the order ticked(i) reads them in; each tick
    // or untick re-evaluates whether Send SMS can be used.
    for (const SmsCheck& c : checks) {
        auto* box = new QCheckBox(c.caption);
        box->setObjectName(QString::fromLatin1(c.name));
        sl->addWidget(box);
        m_smsChecks.push_back(box);
        connect(box, &QCheckBox::toggled, this, [this] { updateButtons(); });
    }
    m_sendSms = ui::button("cmdSendSMS", QStringLiteral("Send SMS"));
    m_smsStatus = new QLabel;
    m_smsStatus->setObjectName(QStringLiteral("lblSmsStatus"));
    m_smsStatus->setWordWrap(true);
    sl->addWidget(m_sendSms);
    sl->addWidget(m_smsStatus);
    sl->addStretch(1);

    // typedChanged fires on every load and every typed mark, so Save and Send SMS follow the
    // model's dirty state.
    connect(m_model, &DayMarksModel::typedChanged, this, [this] { updateButtons(); });
    // The combo already shows the new session when this runs; if saving the typed marks fails,
    // showDay is skipped and the grid keeps the old day's rows.
    connect(m_session, &QComboBox::currentIndexChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
    connect(m_date, &school::ui::DateBox::dateChanged, this, [this] {
        if (keepOrDropTyped())
            showDay();
    });
}

// The sender is a child of the screen, so any send still running is stopped before the screen is
// torn down.
DayAttendanceScreen::~DayAttendanceScreen()
{
    if (m_sender)
        m_sender->stop();
}

// The row has no parent; the form the caller adds it to takes ownership of it.
QHBoxLayout* DayAttendanceScreen::dateRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(m_date);
    row->addWidget(m_weekday);
    row->addStretch(1);
    return row;
}

// The top row gives the form three parts of the width and the legend one part; the grid and the
// SMS box below share the width the same way. The outer layout is installed on the screen itself,
// so layOut is meant to be called once.
void DayAttendanceScreen::layOut(const QString& heading, QFormLayout* form, std::initializer_list<QPushButton*> buttons)
{
    auto* side = new QVBoxLayout;
    side->addWidget(markLegend());
    side->addWidget(m_holiday);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addLayout(side, 1);
    auto* middle = new QHBoxLayout;
    auto* gridCol = new QVBoxLayout;
    gridCol->addWidget(m_grid, 1);
    gridCol->addWidget(m_total);
    middle->addLayout(gridCol, 3);
    middle->addWidget(m_smsBox, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(heading));
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addLayout(ui::buttonRow(buttons));
    // No sender exists yet at this point, so this call always creates one; startSending
    // dereferences m_sender without checking, so layOut must run before any send.
    setGateway(&sms::programGateway());
}

// The combo's signals are blocked, so adding the sessions and choosing the last one does not start
// keepOrDropTyped or showDay. If reading the sessions fails, the list stays empty and the index
// becomes -1, leaving nothing chosen.
void DayAttendanceScreen::fillSessions()
{
    QStringList sessions;
    attempt([&] { sessions = academics::sessionTexts(db(), false); });
    QSignalBlocker block(m_session);
    m_session->addItems(sessions);
    m_session->setCurrentIndex(int(sessions.size()) - 1);
}

// A running send keeps its gateway: the call is ignored rather than deleting a sender that is
// still working. Otherwise the old sender, if any, is deleted and a new one is bound to `gateway`.
void DayAttendanceScreen::setGateway(sms::SmsGateway* gateway)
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
        // The warning appears only when something failed or the send was cancelled; a clean run
        // updates just the status line, for example "10 of 10 messages sent."
        if (!r.failures.empty() || r.cancelled)
            ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Send SMS"), r.summary());
        updateButtons();
    });
}

// Marking needs both the Save and the Edit right on the attendance section.
bool DayAttendanceScreen::canMark() const
{
    return rights().can(kAttendanceSection, Right::Save) && rights().can(kAttendanceSection, Right::Edit);
}

// Returns true when nothing is typed, or when the user says No; in that case the typed marks are
// dropped by the next setRows. On Yes, the result is whether the save succeeded, so a failed save
// keeps the user on the day and its marks.
bool DayAttendanceScreen::keepOrDropTyped()
{
    if (!m_model->dirty())
        return true;
    // The marks typed for the day on show would be lost: save them first when the user wants.
    if (!ui::askYesNo(this, QStringLiteral("Attendance"),
                      QStringLiteral("The marks typed for %1 are not saved. Save them now?")
                          .arg(m_shownDate.toString(QStringLiteral("dd-MMM-yyyy")))))
        return true;
    return attempt([&] {
        saveShownDay();
        // Emptying the grid clears the typed map, so a later keepOrDropTyped will not ask a second
        // time about marks that are already saved.
        m_model->setRows({}, false);
    });
}

// Marking is allowed only when all three hold: the day is a working day, it is not after m_today,
// and canMark is true. For example, a working day one day after m_today shows a read-only grid.
void DayAttendanceScreen::showRows(std::vector<DayRow> rows, const QString& session, const std::array<int, 6>& widths)
{
    const QDate date = m_date->date();
    m_weekday->setText(QLocale::c().dayName(date.dayOfWeek()));
    WorkingDays days;
    // Working days are loaded for the program's current session, not for the session chosen in the
    // combo; if the load fails, `days` stays default-constructed.
    attempt([&] { days = WorkingDays::load(db(), m_ctx.app.currentSession); });
    m_holiday->setText(holidayCaption(days, session, date));
    const bool working = days.isWorkingDay(session, date);
    m_model->setRows(std::move(rows), working && date <= m_today && canMark());
    m_total->setText(QStringLiteral("Total : %1").arg(m_model->rowCount()));
    // On a day that is not a working day, the mark column is hidden as well as read-only.
    m_grid->setColumnHidden(m_model->markColumn(), !working);
    // Widths are given in twips and converted with the grid's horizontal DPI; the loop stops at
    // whichever is smaller, the column count or the six widths given.
    const qreal dpi = m_grid->logicalDpiX();
    for (int c = 0; c < m_model->columnCount() && c < int(widths.size()); ++c)
        m_grid->setColumnWidth(c, twipsToPixels(widths[std::size_t(c)], dpi));
    // The current cell starts on the first row's mark, so the user can type marks straight away.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, m_model->markColumn()));
    updateButtons();
}

// An index beyond the boxes reads as unticked rather than failing.
bool DayAttendanceScreen::ticked(std::size_t i) const
{
    return i < m_smsChecks.size() && m_smsChecks[i]->isChecked();
}

// Send SMS is enabled only when the combo shows the program's current session, at least one box is
// ticked, the user has both SMS Management rights and the sender is idle. The reason shown for a
// disabled Save depends on whether the rights or the day are the cause.
void DayAttendanceScreen::updateCommonButtons()
{
    const bool current = m_session->currentText() == m_ctx.app.currentSession;
    ui::enableFor(m_create, canMark(), rightsWhyNot());
    ui::enableFor(m_save, canMark() && m_model->markable(),
                  canMark() ? QStringLiteral("This day cannot be marked.") : rightsWhyNot());
    enableFor(m_report, kAttendanceSection, Right::View);
    bool anyTicked = false;
    for (QCheckBox* c : m_smsChecks)
        anyTicked = anyTicked || c->isChecked();
    const bool smsRight = rights().can(Section::SmsManagement, Right::Save) && rights().can(Section::SmsManagement, Right::Edit);
    ui::enableFor(m_sendSms, current && anyTicked && smsRight && m_sender && !m_sender->running(),
                  smsRight ? QString() : QStringLiteral("Sending SMS needs the Save and Edit rights of \"SMS Management\"."));
}

// Returns false when saving the pending typed marks fails or `create` throws. On success the
// button reads "Update" and the day is shown again.
bool DayAttendanceScreen::runCreate(const std::function<void()>& create)
{
    if (!keepOrDropTyped())
        return false;
    if (!attempt(create))
        return false;
    m_create->setText(QStringLiteral("Update"));
    showDay();
    return true;
}

// If `save` throws, the function returns before the grid is cleared, so the typed marks stay bold
// and can be saved again.
void DayAttendanceScreen::runSave(const std::function<SaveResult()>& save)
{
    SaveResult r;
    if (!attempt([&] { r = save(); }))
        return;
    m_model->setRows({}, false);   // nothing typed is left to ask about
    showDay();
    // r.present counts the rows that the save set to present because they had no mark.
    m_smsStatus->setText(QStringLiteral("Marks saved (%1 present by default).").arg(r.present));
}

// Typing marks during a send is still possible, but a second send cannot start until the first one
// finishes.
void DayAttendanceScreen::startSending(const std::function<std::vector<AbsenceMessage>()>& compose, const QString& nobody)
{
    if (m_sender->running())
        return;
    if (m_model->dirty()) {
        // Messages tell what is saved: the typed marks go first.
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Send SMS"),
                        QStringLiteral("Save the day's marks before sending SMS."));
        return;
    }
    std::vector<AbsenceMessage> messages;
    // If `compose` throws, nothing is sent and the status line keeps its previous text.
    if (!attempt([&] { messages = compose(); }))
        return;
    if (messages.empty()) {
        m_smsStatus->setText(nobody);
        return;
    }
    // The buttons are evaluated again right away, so that Send SMS follows the sender's running
    // state.
    m_sender->start(std::move(messages));
    updateButtons();
}

} // namespace school::attendance
