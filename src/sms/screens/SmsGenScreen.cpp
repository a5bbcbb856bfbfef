/*
 * Runs the SMS generation wizard. The Main tab picks the audience and message type, the Target or
 * Staff Target tab picks recipients, and the SMS Text tab writes and saves the message. The two
 * queue tabs each hold a QueuePanel, one for students and one for staff. A panel lists saved
 * messages that still have outstanding rows, shows the recipient queue of the chosen message, and
 * drives an SmsRun that sends through the shared SmsGateway. Saving stores the message, refreshes
 * the matching panel with the new id selected and switches to its tab. Closing the screen releases
 * both panels' runs before the base close handling.
 */
#include "sms/screens/SmsGenScreen.h"

#include "core/AppContext.h"
#include "core/DataHelpers.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace school::sms {

namespace {

// These indices must follow the order of the addTab calls in the constructor. goNext, goPrevious
// and save switch tabs by these numbers alone.
enum Tab { kMainTab = 0, kTargetTab = 1, kStaffTargetTab = 2, kTextTab = 3, kStdSmsTab = 4, kStaffSmsTab = 5 };

// The position of a caption in the type list is the MessageType value, because type() casts the
// combo index. kTypeSamples must keep the same seven entries in the same order, since typeChosen
// indexes it with that index and checks t < 7.
const char* const kTypeCaptions[] = {"Custom ", "Fee Balance", "Basic Information (Name, F.Name, Class  Date of Birth)",
                                     "Exam Results", "Home Work", "Attendance", "Student Assesment"};

// Sample texts the type options put into the main text.
const char* const kTypeSamples[] = {
    "", "Kindly pay the dues at the earliest.", "Please inform the office of any correction.", "",
    "Today's home work: ", "", "Assessment: "};

// Gives the label an object name, so it can be found by name like the other named widgets.
QLabel* namedLabel(const char* name, const QString& text = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QRadioButton* radio(const char* name, const QString& text)
{
    auto* r = new QRadioButton(text);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// Rounds up to whole seconds before splitting into minutes and two-digit seconds. For example,
// 61001 ms becomes 62 s and shows "1:02". 1 ms shows "0:01", and 0 shows "0:00".
QString timeText(qint64 ms)
{
    const qint64 s = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A pick grid with a check box column "SMS" in front.
QTableWidget* pickGrid(const char* name, const QStringList& headings)
{
    // Column 0 is the "SMS" check column, so every heading moves one column to the right. Rows are
    // read-only and select as a whole; ticking goes through the check item, toggleRow and the
    // event filter.
    auto* t = new QTableWidget;
    t->setObjectName(QString::fromLatin1(name));
    t->setColumnCount(int(headings.size()) + 1);
    t->setHorizontalHeaderLabels(QStringList{QStringLiteral("SMS")} + headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Replaces every row, so all earlier ticks are lost. The first value of each row, the id, is kept
// under Qt::UserRole in the check item. This lets checkedIds read ids without parsing cell text.
// Data values start at column 1, so column 1 also shows the id as text.
void fillPickGrid(QTableWidget* t, const std::vector<Row>& rows)
{
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mark->setCheckState(Qt::Unchecked);
        mark->setData(Qt::UserRole, rows[r].at(0));
        t->setItem(r, 0, mark);
        for (int c = 0; c < int(rows[r].size()); ++c)
            t->setItem(r, c + 1, new QTableWidgetItem(rows[r].at(c).toString()));
    }
    t->resizeColumnsToContents();
}

// Counts rows that are checked even when the search filter hides them. An id ticked twice in
// duplicate rows is kept once in the set.
QSet<qint64> checkedIds(const QTableWidget* t)
{
    QSet<qint64> ids;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->checkState() == Qt::Checked)
            ids.insert(t->item(r, 0)->data(Qt::UserRole).toLongLong());
    return ids;
}

// The bounds check covers currentRow() returning -1 when no row is current, as it can from the
// space-key path.
void toggleRow(QTableWidget* t, int row)
{
    if (row < 0 || row >= t->rowCount())
        return;
    QTableWidgetItem* i = t->item(row, 0);
    i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Column 2 is the name, because column 0 is the check and column 1 the id. Blank or
// whitespace-only text shows every row. Otherwise a row stays visible when its name contains the
// trimmed text, ignoring case.
void filterByName(QTableWidget* t, const QString& text)
{
    for (int r = 0; r < t->rowCount(); ++r)
        t->setRowHidden(r, !text.trimmed().isEmpty() && !t->item(r, 2)->text().contains(text.trimmed(), Qt::CaseInsensitive));
}

// Puts an "All" entry with id kAll first. Callers treat kAll, or no valid choice, as "no filter".
std::vector<ListItem> withAll(std::vector<ListItem> items)
{
    items.insert(items.begin(), ListItem{listItemText(kAll, QStringLiteral("All")), kAll});
    return items;
}

} // namespace

// ------------------------------------------------------------------------------ queue panel

QueuePanel::QueuePanel(ui::ScreenBase& screen, SmsGateway& gateway, Audience who, const QString& suffix, QWidget* parent)
    : QWidget(parent), m_screen(screen), m_gateway(gateway), m_who(who)
{
    // The suffix keeps object names distinct between the two panels; the staff panel's names end
    // in "Staff".
    auto name = [&](const char* base) { return QString::fromLatin1(base) + suffix; };
    m_messages = ui::gridView(name("grdMessages").toLatin1().constData());
    m_messageModel = new ui::RowsTableModel(this);
    m_messages->setModel(m_messageModel);
    m_queue = ui::gridView(name("grdQueue").toLatin1().constData());
    m_queueModel = new ui::RowsTableModel(this);
    m_queue->setModel(m_queueModel);
    m_remaining = new QLabel;
    m_remaining->setObjectName(name("lblRemaining"));
    m_server = new QLabel(QStringLiteral("Server Not Connected"));
    m_server->setObjectName(name("lblServer"));
    m_server->setAutoFillBackground(true);
    m_server->setMargin(4);
    // Starts grey and "not connected" until the screen's server check answers.
    setServerStatus(false);
    m_activity = new QLabel;
    m_activity->setObjectName(name("lblActivity"));
    m_activity->setFixedWidth(16);
    m_progressText = new QLabel;
    m_progressText->setObjectName(name("lblProgress"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(name("prgSending"));
    m_progress->setTextVisible(true);
    m_start = ui::button(name("cmdStart").toLatin1().constData(), QStringLiteral("Start SMS"));
    m_stop = ui::button(name("cmdStop").toLatin1().constData(), QStringLiteral("Stop"));
    m_delete = ui::button(name("cmdDelete").toLatin1().constData(), QStringLiteral("Delete Sected Row"));
    m_retry = ui::button(name("cmdRetry").toLatin1().constData(), QStringLiteral("Retry Failed"));
    m_stop->setEnabled(false);
    // Start and Retry need both the Save and the Edit right. Delete is gated separately through
    // the screen on the Delete right.
    const bool canRun = screen.rights().can(Section::SmsManagement, Right::Save)
                        && screen.rights().can(Section::SmsManagement, Right::Edit);
    if (!canRun) {
        ui::enableFor(m_start, false, rightsMessage(Right::Edit));
        ui::enableFor(m_retry, false, rightsMessage(Right::Edit));
    }
    screen.enableFor(m_delete, Section::SmsManagement, Right::Delete);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_messages, 2);
    auto* status = new QHBoxLayout;
    status->addWidget(m_remaining);
    status->addStretch();
    status->addWidget(m_activity);
    status->addWidget(m_server);
    layout->addLayout(status);
    layout->addWidget(m_queue, 3);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_progressText, 2);
    layout->addLayout(progress);
    layout->addLayout(ui::buttonRow({m_start, m_stop, m_retry, m_delete}));

    // Changing the current message row reloads that message's recipient queue.
    connect(m_messages->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showQueue(); });
    connect(m_start, &QPushButton::clicked, this, [this] { start(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { stop(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { removeMessage(); });
    connect(m_retry, &QPushButton::clicked, this, [this] { retry(); });
}

// Releasing here keeps a running send from outliving the panel while still pointing at it.
QueuePanel::~QueuePanel() { release(); }

// Safe to call more than once: both paths leave m_run empty, so a second call, such as the
// destructor after closeEvent, returns at once.
void QueuePanel::release()
{
    if (!m_run)
        return;
    if (m_run->inFlight()) {
        // The answer on its way is still written to its row; the run goes when it has been.
        SmsRun* run = m_run.release();
        // Cuts the run's connections to this panel, so its later signals cannot reach a panel that
        // may already be gone. The run deletes itself once it reports finished.
        run->disconnect(this);
        connect(run, &SmsRun::finished, run, &QObject::deleteLater);
        run->stop();
        return;
    }
    m_run->stop();
    m_run.reset();
}

// setAutoFillBackground in the constructor is what makes this Window colour show behind the text.
void QueuePanel::setServerStatus(bool connected)
{
    m_server->setText(connected ? QStringLiteral("Server Connected") : QStringLiteral("Server Not Connected"));
    QPalette p = m_server->palette();
    p.setColor(QPalette::Window, connected ? QColor(0x3c, 0xb3, 0x71) : QColor(0xc0, 0xc0, 0xc0));
    m_server->setPalette(p);
}

// Returns 0 when no message row is current. Every caller treats 0 as "no message".
qint64 QueuePanel::chosenMessage() const
{
    const QModelIndex i = m_messages->currentIndex();
    if (!i.isValid())
        return 0;
    return m_messageModel->row(i.row()).at(0).toLongLong();
}

// chooseSmid, when non-zero, picks which message to select after reloading; otherwise the current
// selection is kept by its SMID.
void QueuePanel::refresh(qint64 chooseSmid)
{
    if (!m_screen.hasDb())
        return;
    // The id is read before setRows replaces the model, because the selection is lost once the
    // rows change.
    const qint64 keep = chooseSmid ? chooseSmid : chosenMessage();
    std::vector<Row> rows;
    QStringList headings;
    // Two aggregate columns per message: rows with smsDone 0 or 4 count as Remaining, rows with
    // smsDone 2 as Failed. The HAVING clause keeps only messages that have at least one row in 0,
    // 2 or 4, so a fully handled message drops off the list.
    const QString remaining = QStringLiteral("SUM(CASE WHEN d.smsDone IN (0, 4) THEN 1 ELSE 0 END), "
                                             "SUM(CASE WHEN d.smsDone = 2 THEN 1 ELSE 0 END)");
    ui::attempt(this, [&] {
        if (m_who == Audience::Students) {
            headings = {"SMID", "Typ", "SMSLen", "Dat", "Clas", "Sec", "Remaining", "Failed"};
            rows = m_screen.db().rows(QStringLiteral(
                "SELECT m.SMID, m.Typ, LENGTH(COALESCE(m.TxtMain, '') || COALESCE(m.txtSup, '')), m.Dat, "
                "COALESCE(Classes.Name, 'All'), COALESCE(Sect.NAME, 'All'), %1 "
                "FROM StdSMS m INNER JOIN StdSMSDet d ON d.SMID = m.SMID "
                "LEFT JOIN Classes ON Classes.ClassID = m.ClassID LEFT JOIN Sect ON Sect.SecID = m.SecID "
                "GROUP BY m.SMID, m.Typ, m.TxtMain, m.txtSup, m.Dat, Classes.Name, Sect.NAME "
                "HAVING SUM(CASE WHEN d.smsDone IN (0, 2, 4) THEN 1 ELSE 0 END) > 0 ORDER BY m.SMID DESC").arg(remaining));
            // Column 1 holds the numeric Typ; it is replaced by its display name.
            for (Row& r : rows)
                r[1] = typeName(r.at(1).toInt());
        } else {
            headings = {"SMID", "Dat", "Categ", "SMSLen", "Desg", "Remaining", "Failed"};
            rows = m_screen.db().rows(QStringLiteral(
                "SELECT m.SMID, m.Dat, COALESCE(StaffCateg.CategName, 'All'), LENGTH(COALESCE(m.txtMain, '')), "
                "COALESCE(Designations.Designation, 'All'), %1 "
                "FROM EmpSMS m INNER JOIN EmpSMSDet d ON d.SMID = m.SMID "
                "LEFT JOIN StaffCateg ON StaffCateg.CID = m.CID LEFT JOIN Designations ON Designations.DgID = m.DgiD "
                "GROUP BY m.SMID, m.Dat, StaffCateg.CategName, m.txtMain, Designations.Designation "
                "HAVING SUM(CASE WHEN d.smsDone IN (0, 2, 4) THEN 1 ELSE 0 END) > 0 ORDER BY m.SMID DESC").arg(remaining));
        }
    });
    m_messageModel->setRows(headings, std::move(rows));
    m_messages->resizeColumnsToContents();
    // Falls back to the first row when the kept SMID is gone, such as after a delete. It is -1
    // when the list is empty, so nothing is selected and showQueue sees no message.
    int chosen = m_messageModel->rowCount() ? 0 : -1;
    for (int r = 0; r < m_messageModel->rowCount(); ++r)
        if (m_messageModel->row(r).at(0).toLongLong() == keep)
            chosen = r;
    if (chosen >= 0)
        m_messages->setCurrentIndex(m_messageModel->index(chosen, 0));
    showQueue();
}

// Shows the recipients of the current message in id order, with its counts. When no message is
// chosen, the queue and counts come out empty.
void QueuePanel::showQueue()
{
    const qint64 smid = chosenMessage();
    const bool students = m_who == Audience::Students;
    std::vector<Row> rows;
    if (smid && m_screen.hasDb())
        ui::attempt(this, [&] {
            rows = m_screen.db().rows(
                QStringLiteral("SELECT SMID, %1, Name, CellNo, smsDone, Reason, TxtMain FROM %2 WHERE SMID = ? ORDER BY %1")
                    .arg(students ? QStringLiteral("STID") : QStringLiteral("EID"),
                         students ? QStringLiteral("StdSMSDet") : QStringLiteral("EmpSMSDet")),
                {smid});
        });
    // Column 4 holds the numeric smsDone; it is shown by its state name.
    for (Row& r : rows)
        r[4] = queueStateName(r.at(4).toInt());
    m_queueModel->setRows({"SMID", students ? "STID" : "EID", "Name", "CellNo", "Status", "Reason", "TxtMain"},
                          std::move(rows));
    m_queue->resizeColumnsToContents();
    QueueCounts c;
    if (smid && m_screen.hasDb())
        ui::attempt(this, [&] { c = queueCounts(m_screen.db(), m_who, smid); });
    // Pending counts queued and in-sending rows together. For example, 3 pending and 1 sending out
    // of 10 shows "4/10".
    m_remaining->setText(QStringLiteral("SMS Remaining : %1/%2").arg(c.pending + c.sending).arg(c.total));
    // While a run is running, its progress signal draws the bar and time left. Redrawing from the
    // database here would overwrite that.
    if (!m_run || !m_run->isRunning())
        showProgress(c);
}

// Fills the bar and the counts line from one QueueCounts. The time left is added only while a run
// is running.
void QueuePanel::showProgress(const QueueCounts& c)
{
    // A range of 0..0 would turn QProgressBar into a busy indicator. The lower bound of 1 keeps an
    // empty message at an empty bar.
    m_progress->setRange(0, std::max(1, c.total));
    m_progress->setValue(c.done());
    QString text = QStringLiteral("Sent: %1   Failed: %2   Pending: %3").arg(c.sent).arg(c.failed).arg(c.pending + c.sending);
    if (c.skipped)
        text += QStringLiteral("   Skipped: %1").arg(c.skipped);
    if (m_run && m_run->isRunning())
        text += QStringLiteral("   Time left: ") + timeText(m_run->remainingMs(c));
    m_progressText->setText(text);
}

// One run per panel. It does nothing without a chosen message or while a run is still running.
void QueuePanel::start()
{
    const qint64 smid = chosenMessage();
    if (!smid || (m_run && m_run->isRunning()))
        return;
    // Replacing m_run destroys the previous, already ended run. m_ctx is the context the screen
    // handed over through setContext before the first refresh.
    m_run = std::make_unique<SmsRun>(m_screen.db(), m_gateway, m_who, smid, m_ctx);
    // A negative interval leaves the run at its own default delay.
    if (m_interval >= 0)
        m_run->setIntervalMs(m_interval);
    connect(m_run.get(), &SmsRun::tick, this,
            [this] { m_activity->setText(m_activity->text().isEmpty() ? QStringLiteral("\u25cf") : QString()); });
    connect(m_run.get(), &SmsRun::progress, this, [this](const QueueCounts& c) {
        showProgress(c);
        m_remaining->setText(QStringLiteral("SMS Remaining : %1/%2").arg(c.pending + c.sending).arg(c.total));
    });
    connect(m_run.get(), &SmsRun::rowDone, this, [this] { showQueue(); });
    connect(m_run.get(), &SmsRun::finished, this, [this](bool completed, const QString& m) { runEnded(completed, m); });
    // If starting throws, the new run is dropped and the buttons keep their idle state.
    if (!ui::attempt(this, [&] { m_run->start(m_screen.rights()); })) {
        m_run.reset();
        return;
    }
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // Delete stays off while sending, so the message under the run cannot be removed.
    m_delete->setEnabled(false);
}

// Only asks the run to stop. The buttons change back in runEnded, once the run reports finished.
void QueuePanel::stop()
{
    if (m_run)
        m_run->stop();
}

// The completed flag is not used here; only the message text matters. m_run is kept after the run
// ends, so its messageId can still be read; the next start replaces it.
void QueuePanel::runEnded(bool, const QString& message)
{
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    m_delete->setEnabled(m_screen.rights().can(Section::SmsManagement, Right::Delete));
    m_activity->clear();
    // The run's last figures stay in view, also once its message has left the list.
    QueueCounts last;
    // Counts are read before refresh, because refresh and showQueue would redraw the bar for
    // whatever row ends up selected.
    const qint64 smid = m_run ? m_run->messageId() : 0;
    if (smid)
        ui::attempt(this, [&] { last = queueCounts(m_screen.db(), m_who, smid); });
    if (!message.isEmpty())
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("SMS"), message);
    // Reselects the run's message when it is still listed. Otherwise refresh falls back to the
    // first row.
    refresh(smid);
    if (smid)
        showProgress(last);
}

// Deletion is refused while a run is running and needs a yes from the user.
void QueuePanel::removeMessage()
{
    const qint64 smid = chosenMessage();
    if (!smid || (m_run && m_run->isRunning()))
        return;
    if (!ui::askYesNo(this, QStringLiteral("delete"), QStringLiteral("Do you want to delete this message record?")))
        return;
    // Reloads without a preferred id; since the deleted SMID is gone, the first remaining message
    // gets selected.
    if (ui::attempt(this, [&] { deleteMessage(m_screen.db(), m_screen.rights(), m_who, smid); }))
        refresh();
}

// Hands the chosen message's failed rows to retryFailed. It is blocked while a run is running, and
// the same message is reselected so its new counts show.
void QueuePanel::retry()
{
    const qint64 smid = chosenMessage();
    if (!smid || (m_run && m_run->isRunning()))
        return;
    if (ui::attempt(this, [&] { retryFailed(m_screen.db(), m_screen.rights(), m_who, smid); }))
        refresh(smid);
}

// ---------------------------------------------------------------------------------- screen

SmsGenScreen::SmsGenScreen(ScreenContext& ctx, SmsGateway& gateway, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_gateway(gateway), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmSMSGen"));
    setWindowTitle(QStringLiteral("SMS Generation"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabWizard"));
    // Both panels share the screen and the gateway. Only the staff panel gets a suffix on its
    // widget names.
    m_studentPanel = new QueuePanel(*this, gateway, Audience::Students, QString());
    m_staffPanel = new QueuePanel(*this, gateway, Audience::Staff, QStringLiteral("Staff"));
    m_tabs->addTab(mainPage(), QStringLiteral("Main"));
    m_tabs->addTab(targetPage(), QStringLiteral("Target"));
    m_tabs->addTab(staffTargetPage(), QStringLiteral("Staff Target"));
    m_tabs->addTab(textPage(), QStringLiteral("SMS Text"));
    m_tabs->addTab(m_studentPanel, QStringLiteral("STD SMS"));
    m_tabs->addTab(m_staffPanel, QStringLiteral("Staff SMS"));
    // Arrow keys on the tab bar are taken over by eventFilter to step the wizard.
    m_tabs->tabBar()->installEventFilter(this);

    auto* previous = ui::button("cmdPrevious", QStringLiteral("Previous"));
    auto* next = ui::button("cmdNext", QStringLiteral("Next"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    connect(previous, &QPushButton::clicked, this, [this] { goPrevious(); });
    connect(next, &QPushButton::clicked, this, [this] { goNext(); });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(ui::buttonRow({previous, next, close}));
    resize(900, 640);

    // Without a database the pages are still built, but the lists stay empty, the panels get no
    // context and the server is not checked.
    if (!hasDb())
        return;
    // Classes are filled before sections, because fillSections reads the current class choice.
    attempt([&] {
        ui::fillPickList(m_class, withAll(FillListItems(db(), QStringLiteral("SELECT ClassID, Name FROM Classes ORDER BY ClassID"), {}, true, false)));
        fillSections();
        ui::fillPickList(m_staffCategory, withAll(FillListItems(db(), QStringLiteral("SELECT CID, CategName FROM StaffCateg ORDER BY CID"), {}, true, false)));
        ui::fillPickList(m_designation, withAll(FillListItems(db(), QStringLiteral("SELECT DgID, Designation FROM Designations ORDER BY DgID"), {}, true, false)));
    });
    // Proposes a message id and loads pending messages before the panels get the context.
    newMessage();
    const SmsContext c = context();
    m_studentPanel->setContext(c);
    m_staffPanel->setContext(c);
    m_studentPanel->refresh();
    m_staffPanel->refresh();
    // The check answers later; QPointer makes the callback do nothing if the screen has already
    // been destroyed.
    QPointer<SmsGenScreen> self(this);
    m_gateway.checkSmsServer(this, [self](bool up) {
        if (!self)
            return;
        self->m_studentPanel->setServerStatus(up);
        self->m_staffPanel->setServerStatus(up);
    });
}

SmsGenScreen::~SmsGenScreen() = default;

// Category index 1 means staff, as forStaff reads it.
QWidget* SmsGenScreen::mainPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    m_smid = ui::lineEdit("txtSMSID");
    m_smid->setReadOnly(true);
    auto* newButton = ui::button("cmdNew", QStringLiteral("New SMS"));
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_smid);
    idRow->addWidget(newButton);
    idRow->addStretch();
    form->addRow(QStringLiteral("SMS ID:"), idRow);
    m_category = ui::pickList("cboCategory");
    m_category->addItems({QStringLiteral("Student Related"), QStringLiteral("SMS to Staff")});
    form->addRow(QStringLiteral("SMS  Category"), m_category);
    m_type = ui::pickList("cboType");
    for (const char* t : kTypeCaptions)
        m_type->addItem(QString::fromLatin1(t));
    form->addRow(QStringLiteral("SMS Type"), m_type);
    m_pending = ui::gridView("grdPending");
    m_pendingModel = new ui::RowsTableModel(this);
    m_pending->setModel(m_pendingModel);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_pending, 1);
    connect(newButton, &QPushButton::clicked, this, [this] { newMessage(); });
    // Type is disabled for staff messages. A new message is started because the proposed id
    // depends on the audience.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        m_type->setEnabled(!forStaff());
        newMessage();
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { typeChosen(); });
    return page;
}

// Builds the student target page. The Absent box is checked and disabled, so it never changes.
// Leave and Sick are enabled by typeChosen only for attendance messages.
QWidget* SmsGenScreen::targetPage()
{
    auto* page = new QWidget;
    m_general = radio("optGeneral", QStringLiteral("General"));
    m_selected = radio("optSelected", QStringLiteral("Selected"));
    m_general->setChecked(true);
    auto* group = new QButtonGroup(page);
    group->addButton(m_general);
    group->addButton(m_selected);
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_minBalance = ui::digitsEdit("txtMinBal");
    m_minBalance->setText(QStringLiteral("0"));
    m_absent = new QCheckBox(QStringLiteral("Absent"));
    m_absent->setObjectName(QStringLiteral("chkAbsent"));
    m_absent->setChecked(true);
    m_absent->setEnabled(false);
    m_leave = new QCheckBox(QStringLiteral("On Leave"));
    m_leave->setObjectName(QStringLiteral("chkLeave"));
    m_sick = new QCheckBox(QStringLiteral("Sick Leave"));
    m_sick->setObjectName(QStringLiteral("chkSick"));
    m_search = ui::lineEdit("txtSearch");
    m_pupils = pickGrid("grdPupils", {QStringLiteral("STID"), QStringLiteral("Name"), QStringLiteral("Class"),
                                      QStringLiteral("Section"), QStringLiteral("Cell No")});
    m_pupils->installEventFilter(this);

    auto* form = new QFormLayout;
    auto* choice = new QHBoxLayout;
    choice->addWidget(m_general);
    choice->addWidget(m_selected);
    choice->addStretch();
    form->addRow(QString(), choice);
    form->addRow(QStringLiteral("Class:"), m_class);
    form->addRow(QStringLiteral("Section:"), m_section);
    form->addRow(QStringLiteral("Minimum Balance Limit"), m_minBalance);
    auto* marks = new QHBoxLayout;
    marks->addWidget(m_absent);
    marks->addWidget(m_leave);
    marks->addWidget(m_sick);
    marks->addStretch();
    form->addRow(QStringLiteral("Send SMS to"), marks);
    form->addRow(QStringLiteral("Search:"), m_search);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_pupils, 1);

    // A new class refills its sections first, then the pupils for the new class and section.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        fillSections();
        fillPupils();
    });
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] { fillPupils(); });
    // Switching to Selected unticks every pupil, so the choice starts empty. Switching back to
    // General leaves the ticks as they are.
    connect(m_selected, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            for (int r = 0; r < m_pupils->rowCount(); ++r)
                m_pupils->item(r, 0)->setCheckState(Qt::Unchecked);
        updateTexts();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) { filterByName(m_pupils, t); });
    connect(m_pupils, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggleRow(m_pupils, row); });
    connect(m_minBalance, &QLineEdit::textChanged, this, [this] { updateTexts(); });
    return page;
}

// Mirrors the student target page for staff, filtered by category and designation.
QWidget* SmsGenScreen::staffTargetPage()
{
    auto* page = new QWidget;
    m_staffGeneral = radio("optStaffGeneral", QStringLiteral("General"));
    m_staffSelected = radio("optStaffSelected", QStringLiteral("Selected"));
    m_staffGeneral->setChecked(true);
    auto* group = new QButtonGroup(page);
    group->addButton(m_staffGeneral);
    group->addButton(m_staffSelected);
    m_staffCategory = ui::pickList("cboStaffCategory");
    m_designation = ui::pickList("cboDesignation");
    m_staffSearch = ui::lineEdit("txtStaffSearch");
    m_staff = pickGrid("grdStaff", {QStringLiteral("EID"), QStringLiteral("Name"), QStringLiteral("Designation"),
                                    QStringLiteral("Phone")});
    m_staff->installEventFilter(this);
    auto* form = new QFormLayout;
    auto* choice = new QHBoxLayout;
    choice->addWidget(m_staffGeneral);
    choice->addWidget(m_staffSelected);
    choice->addStretch();
    form->addRow(QString(), choice);
    form->addRow(QStringLiteral("Staff Category:"), m_staffCategory);
    form->addRow(QStringLiteral("Designation:"), m_designation);
    form->addRow(QStringLiteral("Search:"), m_staffSearch);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_staff, 1);
    connect(m_staffCategory, &QComboBox::currentIndexChanged, this, [this] { fillStaff(); });
    connect(m_designation, &QComboBox::currentIndexChanged, this, [this] { fillStaff(); });
    connect(m_staffSelected, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            for (int r = 0; r < m_staff->rowCount(); ++r)
                m_staff->item(r, 0)->setCheckState(Qt::Unchecked);
        updateTexts();
    });
    connect(m_staffSearch, &QLineEdit::textChanged, this, [this](const QString& t) { filterByName(m_staff, t); });
    connect(m_staff, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggleRow(m_staff, row); });
    return page;
}

// Builds the text page. Any edit in either text box recounts the length and redraws the summary.
// Save is gated on the Save right.
QWidget* SmsGenScreen::textPage()
{
    auto* page = new QWidget;
    m_main = new QPlainTextEdit;
    m_main->setObjectName(QStringLiteral("txtMain"));
    m_extra = new QPlainTextEdit;
    m_extra->setObjectName(QStringLiteral("txtSup"));
    m_length = namedLabel("lblLength", QStringLiteral("0-0"));
    m_summary = namedLabel("lblSummary");
    m_summary->setWordWrap(true);
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* clear = ui::button("cmdClear", QStringLiteral("Clear"));
    enableFor(save, Section::SmsManagement, Right::Save);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("SMS Main Text")));
    layout->addWidget(m_main, 2);
    layout->addWidget(new QLabel(QStringLiteral("SMS Additional Text")));
    layout->addWidget(m_extra, 1);
    auto* counter = new QHBoxLayout;
    counter->addStretch();
    counter->addWidget(m_length);
    layout->addLayout(counter);
    auto* box = new QGroupBox(QStringLiteral("SMS Summary"));
    (new QVBoxLayout(box))->addWidget(m_summary);
    layout->addWidget(box);
    layout->addLayout(ui::buttonRow({save, clear}));
    connect(m_main, &QPlainTextEdit::textChanged, this, [this] { updateTexts(); });
    connect(m_extra, &QPlainTextEdit::textChanged, this, [this] { updateTexts(); });
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearTexts(); });
    return page;
}

// Index 1 of the category list is "SMS to Staff".
bool SmsGenScreen::forStaff() const { return m_category->currentIndex() == 1; }
// Clamps -1, when no item is current, to 0, the "Custom" type.
MessageType SmsGenScreen::type() const { return MessageType(std::max(0, m_type->currentIndex())); }

// Snapshot of the application settings the senders use. today is the date the screen was opened,
// not the date at the time of the call.
SmsContext SmsGenScreen::context() const
{
    SmsContext c;
    c.session = app().currentSession;
    c.feeMonth = app().currentFeeMonth;
    c.activeExamId = app().activeExamId;
    c.signature = app().smsSignature;
    c.today = m_today;
    return c;
}

// Zeroing m_savedSmid makes the next save start a fresh message. The id field only shows a
// proposal until a save returns the real id.
void SmsGenScreen::newMessage()
{
    m_savedSmid = 0;
    if (hasDb())
        attempt([&] { m_smid->setText(QString::number(proposedMessageId(db(), forStaff() ? Audience::Staff : Audience::Students))); });
    fillPending();
    updateTexts();
}

// Lists messages of the current audience whose done flag is 0, newest first. The column headings
// follow the audience.
void SmsGenScreen::fillPending()
{
    if (!hasDb())
        return;
    std::vector<Row> rows;
    attempt([&] {
        rows = forStaff() ? db().rows(QStringLiteral("SELECT SMID, Dat, txtMain, CID, DgiD, Done FROM EmpSMS WHERE Done = 0 ORDER BY SMID DESC"))
                          : db().rows(QStringLiteral("SELECT SMID, Dat, Typ, ClassID, SecID, TxtMain, txtSup, done FROM StdSMS WHERE done = 0 ORDER BY SMID DESC"));
    });
    m_pendingModel->setRows(forStaff() ? QStringList{"SMID", "Dat", "txtMain", "CID", "DgiD", "Done"}
                                       : QStringList{"SMID", "Dat", "Typ", "ClassID", "SecID", "TxtMain", "txtSup", "done"},
                            std::move(rows));
}

// The sample text is only put in when the main text is empty or whitespace, so typed text is never
// overwritten. Types 0, 3 and 5 have an empty sample.
void SmsGenScreen::typeChosen()
{
    const int t = m_type->currentIndex();
    if (t >= 0 && t < 7 && m_main->toPlainText().trimmed().isEmpty())
        m_main->setPlainText(QString::fromLatin1(kTypeSamples[t]));
    // The minimum balance applies only to fee balance messages; leave and sick marks apply only to
    // attendance.
    m_minBalance->setEnabled(type() == MessageType::Balance);
    m_leave->setEnabled(type() == MessageType::Attendance);
    m_sick->setEnabled(type() == MessageType::Attendance);
    updateTexts();
}

// With "All" or no valid class, every section is listed; otherwise only the sections of that
// class. "All" is always offered first.
void SmsGenScreen::fillSections()
{
    if (!hasDb())
        return;
    const qint64 cls = ui::chosenId(m_class).isValid() ? ui::chosenId(m_class).toLongLong() : kAll;
    attempt([&] {
        ui::fillPickList(m_section, withAll(cls == kAll ? FillListItems(db(), QStringLiteral("SELECT SecID, NAME FROM Sect ORDER BY SecID"), {}, true, false)
                                                    : FillListItems(db(), QStringLiteral("SELECT SecID, NAME FROM Sect WHERE ClassID = ? ORDER BY SecID"), {cls}, true, false)));
    });
}

// Only active students (ACT = 1). Each chosen class or section adds a bound condition.
void SmsGenScreen::fillPupils()
{
    if (!hasDb())
        return;
    QString sql = QStringLiteral("SELECT Student.STID, Student.Name, Classes.Name, Sect.NAME, Student.CellNo FROM Student "
                                 "LEFT JOIN Classes ON Classes.ClassID = Student.ClassID LEFT JOIN Sect ON Sect.SecID = Student.SecID "
                                 "WHERE Student.ACT = 1");
    QVariantList binds;
    const qint64 cls = ui::chosenId(m_class).isValid() ? ui::chosenId(m_class).toLongLong() : kAll;
    const qint64 sec = ui::chosenId(m_section).isValid() ? ui::chosenId(m_section).toLongLong() : kAll;
    if (cls != kAll) {
        sql += QStringLiteral(" AND Student.ClassID = ?");
        binds << cls;
    }
    if (sec != kAll) {
        sql += QStringLiteral(" AND Student.SecID = ?");
        binds << sec;
    }
    sql += QStringLiteral(" ORDER BY Student.Name, Student.STID");
    attempt([&] { fillPickGrid(m_pupils, db().rows(sql, binds)); });
    // The refill shows every row again, so the current search is applied once more.
    filterByName(m_pupils, m_search->text());
}

// Same pattern as fillPupils for active employees, filtered by category and designation and
// ordered by name.
void SmsGenScreen::fillStaff()
{
    if (!hasDb())
        return;
    QString sql = QStringLiteral("SELECT Emp.EID, Emp.Name, Designations.Designation, Emp.PhNo FROM Emp "
                                 "LEFT JOIN Designations ON Designations.DgID = Emp.Dgid WHERE Emp.ACT = 1");
    QVariantList binds;
    const qint64 cid = ui::chosenId(m_staffCategory).isValid() ? ui::chosenId(m_staffCategory).toLongLong() : kAll;
    const qint64 dg = ui::chosenId(m_designation).isValid() ? ui::chosenId(m_designation).toLongLong() : kAll;
    if (cid != kAll) {
        sql += QStringLiteral(" AND Emp.CID = ?");
        binds << cid;
    }
    if (dg != kAll) {
        sql += QStringLiteral(" AND Emp.Dgid = ?");
        binds << dg;
    }
    sql += QStringLiteral(" ORDER BY Emp.Name, Emp.EID");
    attempt([&] { fillPickGrid(m_staff, db().rows(sql, binds)); });
    filterByName(m_staff, m_staffSearch->text());
}

// Rebuilds the length counter from both texts and the summary from the current audience, target
// mode and filters.
void SmsGenScreen::updateTexts()
{
    m_length->setText(lengthCounter(m_main->toPlainText(), m_extra->toPlainText()));
    QString summary;
    if (forStaff()) {
        summary = QStringLiteral("Staff SMS\n");
        summary += m_staffSelected->isChecked() ? QStringLiteral("Target : selected Staff")
                                                : QStringLiteral("Target : General : Category : ") + ui::chosenName(m_staffCategory)
                                                      + QStringLiteral(": Designation : ") + ui::chosenName(m_designation);
    } else {
        summary = QStringLiteral("Student SMS   (") + m_type->currentText().trimmed() + QStringLiteral(")\n");
        if (m_selected->isChecked())
            summary += QStringLiteral("Target : selected Students");
        else {
            summary += QStringLiteral("Target : General ") + QStringLiteral(": Class : ") + ui::chosenName(m_class)
                       + QStringLiteral(": Section : ") + ui::chosenName(m_section);
            // The balance limit joins the summary only for a general student target of the fee
            // balance type. An empty field shows as 0.
            if (type() == MessageType::Balance)
                summary += QStringLiteral(": Balance >= ") + (m_minBalance->text().isEmpty() ? QStringLiteral("0") : m_minBalance->text());
        }
    }
    m_summary->setText(summary);
}

// Each step loads what the next tab needs. Leaving Main refills the recipient grid of the chosen
// audience, which drops earlier ticks. The text tab leads to the queue tab of that audience, and
// the queue tabs are the last step.
void SmsGenScreen::goNext()
{
    switch (m_tabs->currentIndex()) {
    case kMainTab:
        if (forStaff()) {
            fillStaff();
            m_tabs->setCurrentIndex(kStaffTargetTab);
        } else {
            fillPupils();
            m_tabs->setCurrentIndex(kTargetTab);
        }
        break;
    case kTargetTab:
    case kStaffTargetTab:
        updateTexts();
        m_tabs->setCurrentIndex(kTextTab);
        break;
    case kTextTab:
        m_tabs->setCurrentIndex(forStaff() ? kStaffSmsTab : kStdSmsTab);
        break;
    default:
        break;
    }
}

// Steps back along the same path. From the text tab it returns to the target page of the current
// audience.
void SmsGenScreen::goPrevious()
{
    switch (m_tabs->currentIndex()) {
    case kTargetTab:
    case kStaffTargetTab:
        m_tabs->setCurrentIndex(kMainTab);
        break;
    case kTextTab:
        m_tabs->setCurrentIndex(forStaff() ? kStaffTargetTab : kTargetTab);
        break;
    case kStdSmsTab:
    case kStaffSmsTab:
        m_tabs->setCurrentIndex(kTextTab);
        break;
    default:
        break;
    }
}

// Clearing fires textChanged on both boxes, which updates the counter and summary.
void SmsGenScreen::clearTexts()
{
    m_main->clear();
    m_extra->clear();
}

// Builds the message from the current tabs and hands it to the save function of its audience,
// after the user confirms.
void SmsGenScreen::save()
{
    if (!ui::askYesNo(this, QStringLiteral("Save"), QStringLiteral("Do you want to save this Message?")))
        return;
    SavedMessage saved;
    bool ok = false;
    if (forStaff()) {
        StaffMessage m;
        // m_savedSmid is 0 until a save of this message succeeds; newMessage sets it back to 0.
        m.smid = m_savedSmid;
        m.target.selected = m_staffSelected->isChecked();
        m.target.categoryId = ui::chosenId(m_staffCategory).isValid() ? ui::chosenId(m_staffCategory).toLongLong() : kAll;
        m.target.designationId = ui::chosenId(m_designation).isValid() ? ui::chosenId(m_designation).toLongLong() : kAll;
        m.target.chosen = checkedIds(m_staff);
        m.mainText = m_main->toPlainText();
        m.extraText = m_extra->toPlainText();
        ok = attempt([&] {
            try {
                saved = saveStaffMessage(db(), rights(), m);
            } catch (const Refusal& r) {
                if (r.title() == QLatin1String("Selection"))
                    m_tabs->setCurrentIndex(kStaffTargetTab);
                throw;
            }
        });
    } else {
        StudentMessage m;
        m.smid = m_savedSmid;
        m.type = type();
        m.target.selected = m_selected->isChecked();
        m.target.classId = ui::chosenId(m_class).isValid() ? ui::chosenId(m_class).toLongLong() : kAll;
        m.target.secId = ui::chosenId(m_section).isValid() ? ui::chosenId(m_section).toLongLong() : kAll;
        m.target.chosen = checkedIds(m_pupils);
        // A blank or non-numeric limit converts to 0.
        m.target.minBalance = m_minBalance->text().trimmed().toLongLong();
        m.target.onLeave = m_leave->isChecked();
        m.target.sickLeave = m_sick->isChecked();
        m.mainText = m_main->toPlainText();
        m.extraText = m_extra->toPlainText();
        ok = attempt([&] { saved = saveStudentMessage(db(), rights(), context(), m); });
    }
    if (!ok)
        return;
    // Keeps the saved id, so later saves carry it in smid until newMessage.
    m_savedSmid = saved.smid;
    m_smid->setText(QString::number(saved.smid));
    fillPending();
    QueuePanel* panel = forStaff() ? m_staffPanel : m_studentPanel;
    // Selects the saved message in its panel before showing that panel's tab.
    panel->refresh(saved.smid);
    m_tabs->setCurrentIndex(forStaff() ? kStaffSmsTab : kStdSmsTab);
}

// Consumes left and right arrow keys on the tab bar, turning them into Previous and Next. Consumes
// the space key on either pick grid to toggle the current row's tick. Everything else goes to the
// base filter.
bool SmsGenScreen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == m_tabs->tabBar() && (k->key() == Qt::Key_Right || k->key() == Qt::Key_Left)) {
            k->key() == Qt::Key_Right ? goNext() : goPrevious();
            return true;
        }
        if ((o == m_pupils || o == m_staff) && k->key() == Qt::Key_Space) {
            auto* t = static_cast<QTableWidget*>(o);
            toggleRow(t, t->currentRow());
            return true;
        }
    }
    return ui::ScreenBase::eventFilter(o, e);
}

// Both panels release their runs before the window closes. A run waiting for an answer is left to
// delete itself when it finishes.
void SmsGenScreen::closeEvent(QCloseEvent* e)
{
    m_studentPanel->release();
    m_staffPanel->release();
    ui::ScreenBase::closeEvent(e);
}

} // namespace school::sms
