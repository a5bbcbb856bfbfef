/*
 * Generates the monthly fee rows for a chosen month and closes that month. The window reads its
 * options from the database through reload() and monthChosen(). Generate packs the boxes into a
 * GenerationRequest and runs generateFees on a worker thread that has its own database connection.
 * That worker and the window share a RunState: a 100 ms timer reads its counters into the progress
 * bar, and runFinished() reads the result once the thread has ended. The open month is set in
 * reload(), and the class scope, which updateEnabling() allows only for the open month, depends on
 * it.
 */
#include "fees/screens/FeeGenScreen.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/Validators.h"

#include "core/screens/RowsTableModel.h"
#include "core/DataHelpers.h"
#include "core/screens/Messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include "core/screens/ScreenKit.h"
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace school::fees {

namespace {

// The title of the warning shown when generate() finds the class scope chosen without a class and
// section.
const QString kTitle = QStringLiteral("Fee Generation");

// Creates a head check box with the given object name and caption, both read as Latin-1. Its
// checked state is set later by showSettings().
QCheckBox* makeBox(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Builds the text for a failed run. A DbError supplies its own message, and any other exception
// falls back to what(), decoded from the local 8-bit encoding.
QString dbMessage(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// What the worker thread and the window share while a run lasts.
struct FeeGenScreen::RunState {
    // The number of pupils handled so far, written by the progress callback and read by
    // showProgress().
    std::atomic<int> done{0};
    // Stays 0 until the first progress callback, and the bar stays in busy mode until then.
    std::atomic<int> total{0};
    // Set by Cancel, by closing the window and by the destructor. Once it is set, the progress
    // callback returns false.
    std::atomic<bool> cancel{false};
    // Default-constructed until the worker assigns it. If a RightsError is thrown, it stays in
    // that state.
    GenerationResult result;          // written by the worker, read after it has finished
    // Holds the right that a RightsError reported. runFinished() checks this first and then skips
    // the result entirely.
    std::optional<Right> denied;
};

// openCommand lets the window open another screen by its menu name (see generate()). m_today is
// fixed at construction and changes only through setToday().
FeeGenScreen::FeeGenScreen(AppContext& ctx, std::function<void(const QString&)> openCommand, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_openCommand(std::move(openCommand)), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmFeeGen"));
    setWindowTitle(QStringLiteral("Fee Generation"));

    auto* heading = new QLabel(QStringLiteral("Generate Monthly Fee "), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    // Enlarges the heading by 1.4, so a 10-point font becomes 14 points.
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    hf.setBold(true);
    heading->setFont(hf);

    // The month and the open month.
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("cboMonth"));
    m_month->setEditable(false);
    m_month->setMinimumWidth(130);
    m_activeMonth = new QLabel(this);
    m_activeMonth->setObjectName(QStringLiteral("lblActiveMonth"));
    m_activeMonth->setMinimumWidth(110);
    m_activeMonth->setAlignment(Qt::AlignCenter);
    m_activeMonth->setAutoFillBackground(true);
    m_activeMonth->setFrameShape(QFrame::Panel);
    m_activeMonth->setFrameShadow(QFrame::Sunken);
    QFont af = m_activeMonth->font();
    af.setBold(true);
    m_activeMonth->setFont(af);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("Generate Fees for the Month:"), this));
    monthRow->addWidget(m_month);
    monthRow->addSpacing(24);
    monthRow->addWidget(new QLabel(QStringLiteral("Active Month:"), this));
    monthRow->addWidget(m_activeMonth);
    monthRow->addStretch();

    // The options: scope, heads, transport days, late fine and due date.
    m_options = new QGroupBox(this);
    m_options->setObjectName(QStringLiteral("fraOptions"));
    m_all = new QRadioButton(QStringLiteral("Apply to All Students"), m_options);
    m_all->setObjectName(QStringLiteral("optAll"));
    m_all->setChecked(true);
    m_classRun = new QRadioButton(QStringLiteral("Apply to Selected Class and Section"), m_options);
    m_classRun->setObjectName(QStringLiteral("optClass"));
    m_class = new QComboBox(m_options);
    m_class->setObjectName(QStringLiteral("cboClass"));
    m_class->setMinimumWidth(200);
    m_section = new QComboBox(m_options);
    m_section->setObjectName(QStringLiteral("cboSection"));
    m_section->setMinimumWidth(200);
    auto* scope = new QGridLayout;
    scope->addWidget(m_all, 0, 0, 1, 2);
    scope->addWidget(m_classRun, 1, 0, 1, 2);
    scope->addWidget(new QLabel(QStringLiteral("Class:"), m_options), 2, 0);
    scope->addWidget(m_class, 2, 1);
    scope->addWidget(new QLabel(QStringLiteral("Section:"), m_options), 3, 0);
    scope->addWidget(m_section, 3, 1);
    scope->setColumnStretch(2, 1);

    m_tuition = makeBox(m_options, "chkTution", "Tution Fee");
    m_tuition->setChecked(true);
    // The tuition box stays checked and can't be changed. request() never reads it, so it carries
    // no switch into the run.
    m_tuition->setEnabled(false);   // always charged
    m_adm = makeBox(m_options, "chkAdm", "Apply Admission Fee");
    m_prom = makeBox(m_options, "chkProm", "Apply Promotion  Fee");
    m_exam = makeBox(m_options, "chkExam", "Apply Examination Fee");
    m_sport = makeBox(m_options, "chkSport", "Apply Sports Fee");
    m_event = makeBox(m_options, "chkEvent", "Apply Event Fee");
    m_transport = makeBox(m_options, "chkTransp", "Apply Transport Fee for  days");
    m_misc = makeBox(m_options, "chkMisc", "Apply Miscellaneous Fee");
    m_hostelFee = makeBox(m_options, "chkHFee", "Apply Hostel Fee");
    m_hostelAdm = makeBox(m_options, "chkHAdm", "Apply Hostel  Admission Fee");
    m_hostelProm = makeBox(m_options, "chkHProm", "Apply Hostel Promotion Fee");
    m_bise = makeBox(m_options, "chkBISE", "Registration Fee");
    m_stat = makeBox(m_options, "chkStat", "Stationary / Books");
    m_security = makeBox(m_options, "chkSecurity", "Apply Security Fee");
    m_days = new QSpinBox(m_options);
    m_days->setObjectName(QStringLiteral("spnTrDays"));
    // These are only starting values. showSettings() resets the upper bound to the month's full
    // days.
    m_days->setRange(0, 30);
    m_days->setValue(30);
    m_days->setMaximumWidth(70);

    auto* heads = new QGridLayout;
    heads->addWidget(m_tuition, 0, 0);
    heads->addWidget(m_adm, 1, 0);
    heads->addWidget(m_prom, 2, 0);
    heads->addWidget(m_exam, 3, 0);
    heads->addWidget(m_sport, 4, 0);
    heads->addWidget(m_event, 5, 0);
    heads->addWidget(m_misc, 6, 0);
    auto* transportRow = new QHBoxLayout;
    transportRow->addWidget(m_transport);
    transportRow->addWidget(m_days);
    transportRow->addStretch();
    heads->addLayout(transportRow, 0, 1);
    heads->addWidget(m_hostelFee, 1, 1);
    heads->addWidget(m_hostelAdm, 2, 1);
    heads->addWidget(m_hostelProm, 3, 1);
    heads->addWidget(m_bise, 4, 1);
    heads->addWidget(m_stat, 5, 1);
    heads->addWidget(m_security, 6, 1);
    heads->setColumnStretch(2, 1);

    m_fine = makeBox(m_options, "chkFine", "Apply Fine on Balance of previous month :");
    m_percent = new QDoubleSpinBox(m_options);
    m_percent->setObjectName(QStringLiteral("spnFine"));
    m_percent->setRange(0, 100);
    m_percent->setDecimals(2);
    m_percent->setSingleStep(0.5);
    m_percent->setMaximumWidth(90);
    // Changed with the up/down buttons only.
    for (QLineEdit* e : m_percent->findChildren<QLineEdit*>())
        e->setReadOnly(true);
    m_threshold = new QLineEdit(m_options);
    m_threshold->setObjectName(QStringLiteral("txtThreshold"));
    // Accepts 0 to 12 digits and nothing else. An empty box reads as 0 through toLongLong(), and
    // 12 digits fit comfortably in a 64-bit integer.
    m_threshold->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}")), m_threshold));
    school::ui::explainRefusedInput(m_threshold, school::ui::refusedAmountMessage());
    m_threshold->setMaximumWidth(110);
    auto* fineRow = new QHBoxLayout;
    fineRow->addWidget(m_fine);
    fineRow->addWidget(m_percent);
    fineRow->addWidget(new QLabel(QStringLiteral("in % on Balance >"), m_options));
    fineRow->addWidget(m_threshold);
    fineRow->addStretch();
    // Passed to the run as q.updateFine. showSettings() never sets it, so it keeps whatever the
    // user last chose.
    m_updateFine = makeBox(m_options, "chkUpdateFine", "Update Fine while re-generating fee (Fine edited will be washed out)");

    m_due = ui::dateBox("dtDue", m_options);
    auto* dueRow = new QHBoxLayout;
    dueRow->addWidget(new QLabel(QStringLiteral("Due Date for Fee Payment"), m_options));
    dueRow->addWidget(m_due);
    dueRow->addStretch();

    auto* optionsLayout = new QVBoxLayout(m_options);
    optionsLayout->addLayout(scope);
    optionsLayout->addSpacing(6);
    optionsLayout->addLayout(heads);
    optionsLayout->addSpacing(6);
    optionsLayout->addLayout(fineRow);
    optionsLayout->addWidget(m_updateFine);
    optionsLayout->addLayout(dueRow);

    auto* note = new QLabel(QStringLiteral("Note: By closing the month all newly admitted students will become continuing students."), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    m_progress->setVisible(false);
    m_generate = new QPushButton(QStringLiteral("&Generate"), this);
    m_generate->setObjectName(QStringLiteral("cmdGenerate"));
    m_closeMonth = new QPushButton(QStringLiteral("Close &month"), this);
    m_closeMonth->setObjectName(QStringLiteral("cmdCloseMonth"));
    m_cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setVisible(false);
    m_closeScreen = new QPushButton(QStringLiteral("&Close screen"), this);
    m_closeScreen->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_generate);
    buttons->addWidget(m_closeMonth);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_closeScreen);

    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addLayout(monthRow);
    left->addWidget(m_options);
    left->addWidget(note);
    left->addWidget(m_progress);
    left->addLayout(buttons);
    left->addStretch();

    // The months created so far.
    m_model = new ui::RowsTableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdMonths"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumWidth(300);
    m_grid->setMaximumWidth(360);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Created Months"), this));
    right->addWidget(m_grid);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right, 0);

    // Polling keeps every widget update on the GUI thread. The worker only stores counters and
    // never touches the window.
    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &FeeGenScreen::showProgress);

    // activated fires only when the user picks a month, not when reload() calls setCurrentIndex().
    // For that reason reload() calls showSettings() itself.
    connect(m_month, &QComboBox::activated, this, [this] { monthChosen(); });
    connect(m_all, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    connect(m_classRun, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    // currentIndexChanged also fires when the first class is added to the empty combo. That fills
    // the sections for the first class during construction.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { classChosen(); });
    connect(m_transport, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    connect(m_fine, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    // The threshold is written to the database as soon as editing ends, independently of Generate.
    connect(m_threshold, &QLineEdit::editingFinished, this, &FeeGenScreen::saveThreshold);
    connect(m_generate, &QPushButton::clicked, this, &FeeGenScreen::generate);
    connect(m_closeMonth, &QPushButton::clicked, this, &FeeGenScreen::closeMonth);
    connect(m_cancel, &QPushButton::clicked, this, &FeeGenScreen::cancelGeneration);
    connect(m_closeScreen, &QPushButton::clicked, this, &QWidget::close);

    // The classes are filled before reload(), so the class and section combos are ready when
    // updateEnabling() first runs.
    attempt([&] {
        for (const ListItem& item : FillListItems(db(), QStringLiteral("select ClassID, Name from Classes order by ClassID"), {},
                                                  true, false))
            m_class->addItem(item.text, item.id);
    });
    reload();
    resize(980, 560);
}

// A running QThread must not be deleted, so the worker is asked to stop and then joined.
// runFinished() is not called here, so no result message appears.
FeeGenScreen::~FeeGenScreen()
{
    if (m_thread) {
        m_run->cancel = true;
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

// Replaces the date that the month proposal and the fallback due date are based on, then rebuilds
// the window from it.
void FeeGenScreen::setToday(const QDate& today)
{
    m_today = today;
    reload();
}

// A silent check of both Save and Edit on fee creation. It decides only whether Generate and Close
// month are enabled.
bool FeeGenScreen::mayGenerate() const
{
    return rights().can(Section::FeeCreation, Right::Save) && rights().can(Section::FeeCreation, Right::Edit);
}

// The check made when a button is pressed. The && stops at a running job, so allowed() is not
// consulted at all while a run lasts.
bool FeeGenScreen::mayStartMonthWork()
{
    return !running() && allowed(Section::FeeCreation, Right::Save) && allowed(Section::FeeCreation, Right::Edit);
}

// The order matters: refreshMonths() sets m_openMonth, and only after that can the scope be reset
// and updateEnabling() judge the class scope.
void FeeGenScreen::reload()
{
    attempt([&] {
        m_threshold->setText(QString::number(fineThreshold(db())));
        const MonthProposal p = proposeMonth(db(), m_today);
        m_month->clear();
        m_month->addItems(p.months);
        m_month->setCurrentIndex(p.selected);
        m_fullDays = p.fullMonthDays;
        showSettings(p.settings, p.fullMonthDays);
        refreshMonths();
    });
    // With no open month, the class scope can't apply, so the scope falls back to all pupils.
    if (m_openMonth.isEmpty())
        m_all->setChecked(true);
    updateEnabling();
}

void FeeGenScreen::monthChosen()
{
    attempt([&] {
        const QString month = m_month->currentText();
        // Reads the month's length first, because showSettings() uses it to bound the transport
        // days.
        m_fullDays = fullMonthDays(db(), month);
        showSettings(settingsForMonth(db(), month, m_today), m_fullDays);
    });
    updateEnabling();
}

void FeeGenScreen::showSettings(const MonthSettings& s, int fullDays)
{
    const HeadSwitches& h = s.heads;
    m_adm->setChecked(h.admission);
    m_prom->setChecked(h.promotion);
    m_exam->setChecked(h.exam);
    m_sport->setChecked(h.sports);
    m_event->setChecked(h.event);
    m_transport->setChecked(h.transport);
    m_misc->setChecked(h.misc);
    m_hostelFee->setChecked(h.hostelFee);
    m_hostelAdm->setChecked(h.hostelAdm);
    m_hostelProm->setChecked(h.hostelProm);
    m_bise->setChecked(h.bise);
    m_stat->setChecked(h.stationery);
    m_security->setChecked(h.security);
    // The range is set before the value. A stored 31 days in a month of 28 full days is clamped to
    // 28.
    m_days->setRange(0, fullDays);
    m_days->setValue(qBound(0, s.transportDays, fullDays));
    m_fine->setChecked(s.lateFine);
    m_percent->setValue(s.finePercent);
    // An invalid stored due date falls back to m_today.
    m_due->setDate(s.dueDate.isValid() ? s.dueDate : m_today);
}

void FeeGenScreen::classChosen()
{
    // The sections are cleared first. If the current class item carries no id, the section list
    // stays empty.
    m_section->clear();
    const QVariant classId = m_class->currentData();
    if (!classId.isValid())
        return;
    attempt([&] {
        for (const ListItem& item : FillListItems(db(), QStringLiteral("select SecID, Name from Sect where ClassID = ? order by SecID"),
                                                  {classId}, true, false))
            m_section->addItem(item.text, item.id);
    });
}

void FeeGenScreen::refreshMonths()
{
    // The grid of created months is rebuilt from the database on every call.
    m_model->setRows(createdMonthHeaders(), createdMonthRows(db()));
    m_grid->resizeColumnsToContents();
    const OpenFeeMonth open = openFeeMonth(db());
    m_openMonth = open.month;
    m_activeMonth->setText(open.month);
    QPalette pal = m_activeMonth->palette();
    // An empty open month paints the label red. Otherwise the label takes the window's own
    // background colour.
    pal.setColor(QPalette::Window, open.month.isEmpty() ? QColor(Qt::red) : palette().color(QPalette::Window));
    m_activeMonth->setPalette(pal);
}

void FeeGenScreen::updateEnabling()
{
    const bool busy = running();
    // The class scope is allowed only while the combo shows the open month. For example, with
    // "Mar" open and "Apr" chosen, the class option is disabled.
    const bool classScopeAllowed = !m_openMonth.isEmpty() && m_month->currentText() == m_openMonth;
    if (!classScopeAllowed && m_classRun->isChecked())
        m_all->setChecked(true);
    m_options->setEnabled(!busy);
    m_classRun->setEnabled(classScopeAllowed);
    m_class->setEnabled(m_classRun->isChecked());
    m_section->setEnabled(m_classRun->isChecked());
    m_days->setEnabled(m_transport->isChecked());
    m_percent->setEnabled(m_fine->isChecked());
    m_threshold->setEnabled(m_fine->isChecked());
    m_month->setEnabled(!busy);
    // Close month needs the same two rights as Generate. Both buttons are off while a run lasts.
    m_generate->setEnabled(!busy && mayGenerate());
    m_closeMonth->setEnabled(!busy && mayGenerate());
    m_closeScreen->setEnabled(!busy);
}

void FeeGenScreen::saveThreshold()
{
    // Ignored during a run. An empty box saves 0.
    if (running())
        return;
    attempt([&] {
        saveFineThreshold(db(), rights(), m_threshold->text().toLongLong());
    });
}

GenerationRequest FeeGenScreen::request() const
{
    GenerationRequest q;
    q.month = m_month->currentText();
    // Class and section ids are read only under the class scope. A combo without an id leaves its
    // field unset, and q.classRun() then reports false.
    if (m_classRun->isChecked()) {
        if (m_class->currentData().isValid())
            q.classId = m_class->currentData().toLongLong();
        if (m_section->currentData().isValid())
            q.secId = m_section->currentData().toLongLong();
    }
    HeadSwitches& h = q.heads;
    h.admission = m_adm->isChecked();
    h.promotion = m_prom->isChecked();
    h.exam = m_exam->isChecked();
    h.sports = m_sport->isChecked();
    h.event = m_event->isChecked();
    h.transport = m_transport->isChecked();
    h.misc = m_misc->isChecked();
    h.hostelFee = m_hostelFee->isChecked();
    h.hostelAdm = m_hostelAdm->isChecked();
    h.hostelProm = m_hostelProm->isChecked();
    h.bise = m_bise->isChecked();
    h.stationery = m_stat->isChecked();
    h.security = m_security->isChecked();
    q.transportDays = m_days->value();
    q.fullDays = m_fullDays;
    q.lateFine = m_fine->isChecked();
    q.finePercent = m_percent->value();
    q.fineThreshold = m_threshold->text().toLongLong();
    q.updateFine = m_updateFine->isChecked();
    q.dueDate = m_due->date();
    return q;
}

void FeeGenScreen::generate()
{
    if (!mayStartMonthWork())
        return;
    const GenerationRequest q = request();
    // The class scope is chosen but a class or section id is missing, so nothing starts.
    if (m_classRun->isChecked() && !q.classRun()) {
        ui::warn(this, kTitle, QStringLiteral("Choose a class and a section."));
        return;
    }

    // Classes without a structure are named before the run; their pupils get no row.
    try {
        // Classes lacking a fee structure are only warned about, and the run still goes ahead. If
        // any are found, the fee structure screen is opened through m_openCommand.
        const auto missing = classesWithoutFeeStructure(db(), m_ctx.currentSession);
        for (const ClassWithoutFee& c : missing)
            ui::warn(this, QStringLiteral("Fee Structure"), c.message());
        if (!missing.empty() && m_openCommand)
            m_openCommand(QStringLiteral("mnuFeeStr"));
    } catch (const DbError& e) {
        // A database failure here stops everything before a thread is created.
        ui::error(this, QStringLiteral("Error"), e.message());
        return;
    }

    GenerationContext gc;
    gc.session = m_ctx.currentSession;
    gc.today = QDate::currentDate();
    gc.rights = rights();
    // The lambda captures the connection settings, the context and the request by value, so the
    // worker never reads the window's widgets or its connection.
    const ConnectionSettings settings = db().settings();
    auto run = std::make_shared<RunState>();
    m_run = run;
    // The run gets a connection of its own, opened and closed on its thread.
    m_thread = QThread::create([run, settings, gc, q] {
        try {
            auto conn = Db::open(settings);
            // The callback stores the counts for the timer, and its return value asks generateFees
            // to go on. It returns false once cancel is set.
            run->result = generateFees(*conn, gc, q, [run](int done, int total) {
                run->total = total;
                run->done = done;
                return !run->cancel.load();
            });
        } catch (const RightsError& e) {
            // A missing right is passed back as a value rather than as an exception crossing
            // threads.
            run->denied = e.right();
        } catch (const std::exception& e) {
            // Any other failure, a DbError included, is turned into a Failed result with a fresh
            // GenerationResult and dbMessage's text.
            run->result = GenerationResult{};
            run->result.status = GenerationResult::Status::Failed;
            run->result.title = QStringLiteral("Error");
            run->result.message = dbMessage(e);
        }
    });
    // finished is emitted on the worker thread, so the automatic connection is queued and
    // runFinished() runs on the GUI thread.
    connect(m_thread, &QThread::finished, this, &FeeGenScreen::runFinished);
    // The window switches to its busy state before the thread starts. This way a fast run can't
    // finish before the UI reflects it.
    setRunning(true);
    m_thread->start();
}

void FeeGenScreen::setRunning(bool on)
{
    if (on) {
        m_progress->setRange(0, 0);   // busy until the pupils are counted
        m_progress->setValue(0);
        m_poll->start();
    } else {
        m_poll->stop();
        m_progress->reset();
    }
    m_progress->setVisible(on);
    m_cancel->setVisible(on);
    m_cancel->setEnabled(on);
    updateEnabling();
}

void FeeGenScreen::showProgress()
{
    // m_run is empty between runs, because runFinished() moves it out.
    if (!m_run)
        return;
    const int total = m_run->total.load();
    // The bar leaves busy mode only once the pupils are counted. For example, done 40 of total 200
    // shows 20%.
    if (total > 0) {
        m_progress->setRange(0, total);
        m_progress->setValue(m_run->done.load());
    }
}

void FeeGenScreen::cancelGeneration()
{
    if (!m_run)
        return;
    // This only raises the flag, and the run stops at its next progress callback. Disabling the
    // button makes a second press impossible.
    m_run->cancel = true;
    m_cancel->setEnabled(false);
}

void FeeGenScreen::runFinished()
{
    // When closeEvent() has already handled the run, the queued finished signal arrives later. It
    // then finds m_thread null and does nothing.
    if (!m_thread)
        return;
    // The thread is joined before the result is read. deleteLater is used because this slot runs
    // from the thread's own signal.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    // Moving the state out of m_run turns showProgress() and cancelGeneration() into no-ops until
    // the next run.
    const std::shared_ptr<RunState> run = std::move(m_run);
    setRunning(false);

    // A refused right skips the context update and the grid refresh, and the window reports
    // failure.
    if (run->denied) {
        ui::error(this, rightsTitle(), rightsMessage(*run->denied));
        emit generationFinished(false);
        return;
    }
    const GenerationResult& r = run->result;
    // Only a successful run changes the program-wide open month and due date.
    if (r.ok()) {
        // The open month and its due date, for every screen of the program.
        m_ctx.currentFeeMonth = r.month;
        m_ctx.feeDueDate = r.dueDate;
    }
    attempt([&] {
        refreshMonths();
    });
    updateEnabling();
    // Generated and Cancelled are shown as information, NoStudents and Refused as warnings, and
    // Failed as an error.
    switch (r.status) {
    case GenerationResult::Status::Generated:
    case GenerationResult::Status::Cancelled:
        ui::inform(this, r.title, r.message);
        break;
    case GenerationResult::Status::NoStudents:
    case GenerationResult::Status::Refused:
        ui::warn(this, r.title, r.message);
        break;
    case GenerationResult::Status::Failed:
        ui::error(this, r.title, r.message);
        break;
    }
    emit generationFinished(r.ok());
}

void FeeGenScreen::closeMonth()
{
    if (!mayStartMonthWork())
        return;
    QString question;
    // The question is built from the month's figures. If reading them fails, nothing is asked and
    // nothing is closed.
    if (!attempt([&] { question = closeMonthQuestion(m_month->currentText(), monthFigures(db(), m_month->currentText())); }))
        return;
    if (!ui::ask(this, QStringLiteral("Close Month"), question))
        return;
    const bool done = attempt([&] {
        // A refused close only shows its message. The open month is still read back from the
        // database into the shared context.
        const CloseResult r = fees::closeMonth(db(), rights(), m_month->currentText());
        if (!r.closed)
            ui::warn(this, QStringLiteral("Close Month"), r.message);
        // The program follows the database: no month is open now.
        const OpenFeeMonth open = openFeeMonth(db());
        m_ctx.currentFeeMonth = open.month;
        m_ctx.feeDueDate = open.dueDate;
    });
    if (!done)
        return;
    // Once the month is closed, the scope returns to all pupils and the whole window is reloaded.
    m_all->setChecked(true);
    reload();
}

void FeeGenScreen::closeEvent(QCloseEvent* event)
{
    // The run is joined here and then finished directly, because the queued finished signal would
    // arrive only after the window has closed.
    if (m_thread) {
        // Closing the window stops the run; nothing of it is kept.
        m_run->cancel = true;
        m_thread->wait();
        runFinished();
    }
    QWidget::closeEvent(event);
}

} // namespace school::fees
