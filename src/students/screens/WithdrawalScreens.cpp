/*
 * Three screens and their registration. frmWD withdraws one active pupil: the class, section,
 * search text and order choices re-query the pupil grid, a double-click copies that row into the
 * labels on the right, and Save builds a WithdrawalInput, checks it, asks for confirmation, calls
 * withdrawPupil and then re-reads both grids. WithdrawalReportScreen is built in one of two modes
 * from a bool: a plain report with a date range, or a balance report that also has a grid and an
 * export button. oldRecord searches earlier records, loads details, fee history and siblings for
 * the clicked row, and re-admits or prints for that pupil. registerSessionAndWithdrawalScreens
 * maps screen names to factories that return nullptr when there is no database.
 */
#include "students/screens/WithdrawalScreens.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "students/StudentListings.h"
#include "students/StudentReports.h"
#include "students/Withdrawal.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::students {

namespace {

// All three screens in this file check their rights against this one section: Save, View and Edit.
constexpr Section kWdScreenSection = Section::AdmissionWithdrawal;

// This puts a " " entry with an invalid QVariant in front of the list. The readers below treat an
// invalid chosenId as no filter. For example, items [A, B] become [" ", A, B], and picking " "
// makes refreshPupils pass 0 for that id.
std::vector<ListItem> wdBlankFirst(std::vector<ListItem> items)
{
    items.insert(items.begin(), ListItem{QStringLiteral(" "), QVariant()});
    return items;
}

// The blank entry comes first, then each session's text is used as both its caption and its value,
// so chosenId on this list gives the session text itself and not a numeric id.
std::vector<ListItem> wdSessionItems(Db& db)
{
    std::vector<ListItem> items{ListItem{QStringLiteral(" "), QVariant()}};
    for (const QString& s : academics::sessionTexts(db, true))
        items.push_back({s, s});
    return items;
}

// Opens a screen beside this one: in the main window when there is one.
void wdOpenBeside(ui::ScreenBase* from, QWidget* screen)
{
    // With a host, the screen goes to its showChild.
    if (from->host()) {
        from->host()->showChild(screen);
        return;
    }
    // With no host, the screen opens as its own top-level window, and WA_DeleteOnClose frees it
    // when that window is closed.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
}

} // namespace

// ---- frmWD ---------------------------------------------------------------------------------------

WithdrawalScreen::WithdrawalScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmWD"));
    setWindowTitle(QStringLiteral("Withdrawal Section"));
    // Both models are parented to the screen, so they are destroyed with it.
    m_pupilModel = new GridModel(this);
    m_withdrawModel = new GridModel(this);

    auto* pick = new QGroupBox(QStringLiteral("Select Student"));
    pick->setObjectName(QStringLiteral("fraSelect"));
    auto* pickForm = new QFormLayout;
    m_class = ui::formRow(pickForm, QStringLiteral("Class:"), ui::pickList("cboClass"));
    m_section = ui::formRow(pickForm, QStringLiteral("Section:"), ui::pickList("cboSection"));
    m_search = ui::formRow(pickForm, QStringLiteral("Search by Name:"), ui::lineEdit("txtSearch"));
    auto* byName = new QRadioButton(QStringLiteral("Name"));
    byName->setObjectName(QStringLiteral("optName"));
    byName->setChecked(true);
    // Only m_byId is kept as a member, because refreshPupils reads its checked state. byName is
    // checked here and shares the same parent widget, so ordering starts by name.
    m_byId = new QRadioButton(QStringLiteral("ID"));
    m_byId->setObjectName(QStringLiteral("optID"));
    auto* order = new QHBoxLayout;
    order->addWidget(m_byId);
    order->addWidget(byName);
    order->addStretch(1);
    pickForm->addRow(QStringLiteral("Order by"), order);
    m_pupilGrid = ui::gridView("grdStudents");
    auto* pickLayout = new QVBoxLayout(pick);
    pickLayout->addLayout(pickForm);
    pickLayout->addWidget(m_pupilGrid, 1);

    auto* chosen = new QGroupBox(QStringLiteral("Struck off"));
    chosen->setObjectName(QStringLiteral("fraStruck"));
    auto* chosenForm = new QFormLayout;
    m_id = ui::formRow(chosenForm, QStringLiteral("Student ID:"), ui::valueLabel("lblSTID", 160, true));
    m_name = ui::formRow(chosenForm, QStringLiteral("Student Name"), ui::valueLabel("lblName", 160, true));
    m_father = ui::formRow(chosenForm, QStringLiteral("Father Name"), ui::valueLabel("lblFName", 160, true));
    m_className = ui::formRow(chosenForm, QStringLiteral("Class:"), ui::valueLabel("lblClass", 160, true));
    m_sectionName = ui::formRow(chosenForm, QStringLiteral("Section:"), ui::valueLabel("lblSection", 160, true));
    auto* reasons = new QGroupBox(QStringLiteral("Struck off Reason"));
    reasons->setObjectName(QStringLiteral("fraReason"));
    auto* reasonLayout = new QVBoxLayout(reasons);
    // Each button's id is int(LeavingKind), so save() turns checkedId straight back into the enum.
    // The object names run from opt1 to opt4 in the order of the kinds array.
    m_kind = new QButtonGroup(this);
    const std::pair<const char*, LeavingKind> kinds[] = {{"SLC Issued", LeavingKind::SlcIssued},
                                                         {"Long Absence", LeavingKind::LongAbsence},
                                                         {"Promoted", LeavingKind::Promoted},
                                                         {"Other", LeavingKind::Other}};
    int n = 1;
    for (const auto& k : kinds) {
        auto* o = new QRadioButton(QString::fromLatin1(k.first));
        o->setObjectName(QStringLiteral("opt%1").arg(n++));
        m_kind->addButton(o, int(k.second));
        reasonLayout->addWidget(o);
    }
    // The group is exclusive and one button is checked from the start, so checkedId is always one
    // of the four kinds when save() reads it.
    m_kind->button(int(LeavingKind::SlcIssued))->setChecked(true);
    m_reason = ui::lineEdit("txtReason");
    // The free-text reason only becomes enabled when Other is checked, through the idToggled
    // connection below.
    m_reason->setEnabled(false);
    reasonLayout->addWidget(m_reason);
    m_date = ui::dateBox("dtpDOW");
    m_date->setDate(QDate::currentDate());
    m_issuedBy = ui::lineEdit("txtIssuedBy");
    // This is filled in with the logged-in user and stays editable.
    m_issuedBy->setText(app().currentUser);
    m_signedBy = new QComboBox;
    m_signedBy->setObjectName(QStringLiteral("cboSignedBy"));
    // The box is editable, so an approver who is not one of the three preset titles can be typed
    // in. save() reads currentText.
    m_signedBy->setEditable(true);
    m_signedBy->addItems({QStringLiteral("Principal"), QStringLiteral("Admission Incharge"),
                          QStringLiteral("Class Form Master")});
    chosenForm->addRow(reasons);
    chosenForm->addRow(QStringLiteral("Date:"), m_date);
    chosenForm->addRow(QStringLiteral("Issued By:"), m_issuedBy);
    chosenForm->addRow(QStringLiteral("Approved by:"), m_signedBy);
    chosen->setLayout(chosenForm);

    m_search2 = ui::lineEdit("txtSearch2");
    m_withdrawGrid = ui::gridView("grdWithdraw");
    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* reportSection = ui::button("cmdReport", QStringLiteral("Report Section"));
    auto* exportButton = ui::button("cmdExport", QStringLiteral("Export to Excel"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* top = new QHBoxLayout;
    top->addWidget(pick, 3);
    top->addWidget(chosen, 2);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Withdrawals of this session, search by Name:")));
    searchRow->addWidget(m_search2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 3);
    outer->addLayout(searchRow);
    outer->addWidget(m_withdrawGrid, 2);
    outer->addLayout(ui::buttonRow({m_save, reportSection, exportButton, close}));
    resize(1100, 720);

    // attempt runs the database call and returns whether it succeeded. If it fails, the list stays
    // unfilled and the constructor goes on.
    attempt([&] { ui::fillPickList(m_class, wdBlankFirst(academics::classItems(db()))); });
    attempt([&] { ui::fillPickList(m_section, wdBlankFirst(academics::sectionItems(db(), QVariant()))); });
    // A class change refills the sections with only that class's sections (the blank entry first
    // again), then re-queries the pupil grid.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        attempt([&] { ui::fillPickList(m_section, wdBlankFirst(academics::sectionItems(db(), ui::chosenId(m_class)))); });
        refreshPupils();
    });
    connect(m_section, &QComboBox::currentIndexChanged, this, &WithdrawalScreen::refreshPupils);
    connect(m_search, &QLineEdit::textChanged, this, &WithdrawalScreen::refreshPupils);
    connect(m_byId, &QRadioButton::toggled, this, &WithdrawalScreen::refreshPupils);
    connect(m_search2, &QLineEdit::textChanged, this, &WithdrawalScreen::refreshWithdrawals);
    connect(m_pupilGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { choosePupil(i.row()); });
    // idToggled fires for the button that is switched off as well as the one switched on. Reading
    // checkedId, not the arguments, gives the state after the switch.
    connect(m_kind, &QButtonGroup::idToggled, this, [this](int, bool) {
        m_reason->setEnabled(m_kind->checkedId() == int(LeavingKind::Other));
    });
    connect(m_save, &QPushButton::clicked, this, &WithdrawalScreen::save);
    connect(reportSection, &QPushButton::clicked, this,
            [this] { wdOpenBeside(this, new WithdrawalReportScreen(m_ctx, false)); });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { exportGridWithMessages(this, *m_withdrawModel, nullptr, QStringLiteral("Withdrawals")); });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // The Save button is enabled according to the user's Save right on the withdrawal section.
    enableFor(m_save, kWdScreenSection, Right::Save);
    // Both grids are filled once when the screen opens. After that, the signals above refresh
    // them.
    refreshPupils();
    refreshWithdrawals();
}

WithdrawalScreen::~WithdrawalScreen() = default;

void WithdrawalScreen::refreshPupils()
{
    // A blank class or section gives an invalid id, which is passed as 0. For example, class id 7
    // with a blank section calls activePupilsQuery(7, 0, text, byId).
    const QVariant cls = ui::chosenId(m_class);
    const QVariant sec = ui::chosenId(m_section);
    fillGrid(this, db(),
             activePupilsQuery(cls.isValid() ? cls.toLongLong() : 0, sec.isValid() ? sec.toLongLong() : 0,
                               m_search->text(), m_byId->isChecked()),
             *m_pupilModel, m_pupilGrid);
    // After the grid is filled, applyGridModel sets widths for its first five columns.
    applyGridModel(m_pupilGrid, m_pupilModel, {800, 2400, 2200, 1100, 900});
}

void WithdrawalScreen::refreshWithdrawals()
{
    // The withdrawal grid always uses the application's current session, narrowed by the second
    // search box.
    fillGrid(this, db(), sessionWithdrawalsQuery(app().currentSession, m_search2->text()), *m_withdrawModel,
             m_withdrawGrid);
}

void WithdrawalScreen::choosePupil(int row)
{
    // Out-of-range rows, such as -1 from an invalid index, are ignored and the selection is left
    // as it was.
    if (row < 0 || row >= m_pupilModel->rowCount())
        return;
    // Column 1 holds the pupil ID, and columns 2 to 5 hold name, father, class and section. Column
    // 0 is not read here.
    m_stid = m_pupilModel->value(row, 1).toLongLong();
    m_id->setText(QString::number(m_stid));
    m_name->setText(m_pupilModel->value(row, 2).toString());
    m_father->setText(m_pupilModel->value(row, 3).toString());
    m_className->setText(m_pupilModel->value(row, 4).toString());
    m_sectionName->setText(m_pupilModel->value(row, 5).toString());
}

void WithdrawalScreen::save()
{
    WithdrawalInput in;
    in.stid = m_stid;
    in.kind = LeavingKind(m_kind->checkedId());
    in.otherReason = m_reason->text();
    in.date = m_date->date();
    in.issuedBy = m_issuedBy->text();
    in.approvedBy = m_signedBy->currentText();
    in.session = app().currentSession;
    // A reason made only of spaces counts as empty, so Other with "   " is refused before the
    // confirmation question.
    if (in.kind == LeavingKind::Other && in.otherReason.trimmed().isEmpty()) {
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Reason??"),
                        QStringLiteral("Enter withdrawal reason, please."));
        return;
    }
    // Order: check the reason, ask for confirmation, then write. Saying No leaves the selection
    // and grids as they are.
    if (!ui::askYesNo(this, QStringLiteral("Struck off"), QStringLiteral("Are you sure to struck off the selected student?")))
        return;
    // If withdrawPupil fails, the method returns here, so the chosen pupil and the labels stay in
    // place for another try.
    if (!attempt([&] { withdrawPupil(db(), rights(), in); }))
        return;
    // The selection is reset and the labels are cleared, so a second Save does not send the same
    // pupil again.
    m_stid = 0;
    for (QLabel* l : {m_id, m_name, m_father, m_className, m_sectionName})
        l->clear();
    // Both grids are read again so that they show the state after the withdrawal.
    refreshPupils();
    refreshWithdrawals();
}

// ---- frmWDRep / frmWDBal ---------------------------------------------------------------------------

struct WithdrawalReportScreen::Choice {
    // The filter passed to the queries, plus two caption strings for the printed report. Each
    // caption stays empty when its part was not chosen.
    WithdrawalFilter filter;
    QString classCaption;
    QString sessionCaption;
};

WithdrawalReportScreen::WithdrawalReportScreen(school::ScreenContext& ctx, bool balance, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_balance(balance)
{
    // The bool picks the object name and title. Registration maps "frmWDRep" to false and
    // "frmWDBal" to true, to match.
    setObjectName(balance ? QStringLiteral("frmWDBal") : QStringLiteral("frmWDRep"));
    setWindowTitle(balance ? QStringLiteral("Withdrawal Balance Report") : QStringLiteral("Withdrawal Report"));
    m_model = new GridModel(this);
    auto* form = new QFormLayout;
    m_session = ui::formRow(form, QStringLiteral("Session"), ui::pickList("cboSession"));
    m_class = ui::formRow(form, QStringLiteral("Class"), ui::pickList("cboClass"));
    m_section = ui::formRow(form, QStringLiteral("Section"), ui::pickList("cboSection"));
    // Only the plain report has the date range. In balance mode m_from and m_to are never created,
    // and choice() relies on that.
    if (!balance) {
        m_from = ui::dateBox("dtpFrom");
        // The range starts three months before today and ends today.
        m_from->setDate(QDate::currentDate().addMonths(-3));
        m_to = ui::dateBox("dtpTo");
        m_to->setDate(QDate::currentDate());
        form->addRow(QStringLiteral("From Date"), m_from);
        form->addRow(QStringLiteral("To Date"), m_to);
    }
    auto* print = ui::button("cmdPrint", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    // Balance mode adds the grid, Show List and Export. The plain mode has only Report and Close,
    // with a stretch that keeps the form at the top.
    if (balance) {
        auto* list = ui::button("cmdShow", QStringLiteral("Show List"));
        auto* exportButton = ui::button("cmdExport", QStringLiteral("Export to Excel"));
        m_grid = ui::gridView("grdBalance");
        outer->addWidget(m_grid, 1);
        outer->addLayout(ui::buttonRow({print, list, exportButton, close}));
        connect(list, &QPushButton::clicked, this, &WithdrawalReportScreen::showList);
        connect(exportButton, &QPushButton::clicked, this,
                [this] { exportGridWithMessages(this, *m_model, nullptr, QStringLiteral("WithdrawalBalance")); });
        resize(1000, 560);
    } else {
        outer->addLayout(ui::buttonRow({print, close}));
        outer->addStretch(1);
        resize(460, 260);
    }
    // All three lists are filled inside one attempt, so if one fails, the lists after it stay
    // unfilled.
    attempt([&] {
        ui::fillPickList(m_session, wdSessionItems(db()));
        ui::fillPickList(m_class, wdBlankFirst(academics::classItems(db())));
        ui::fillPickList(m_section, wdBlankFirst(academics::sectionItems(db(), QVariant())));
    });
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        attempt([&] { ui::fillPickList(m_section, wdBlankFirst(academics::sectionItems(db(), ui::chosenId(m_class)))); });
    });
    connect(print, &QPushButton::clicked, this, &WithdrawalReportScreen::print);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Report needs the View right. print() checks it again before running.
    enableFor(print, kWdScreenSection, Right::View);
}

WithdrawalReportScreen::~WithdrawalReportScreen() = default;

WithdrawalReportScreen::Choice WithdrawalReportScreen::choice() const
{
    Choice c;
    const QVariant session = ui::chosenId(m_session);
    const QVariant cls = ui::chosenId(m_class);
    const QVariant sec = ui::chosenId(m_section);
    // The session's value is its text, so a blank choice becomes an empty string. Class and
    // section become 0 when blank.
    c.filter.session = session.isValid() ? session.toString() : QString();
    c.filter.classId = cls.isValid() ? cls.toLongLong() : 0;
    c.filter.sectionId = sec.isValid() ? sec.toLongLong() : 0;
    // m_from exists only in the plain mode, so the balance report's filter never gets dates from
    // here.
    if (m_from) {
        c.filter.from = m_from->date();
        c.filter.to = m_to->date();
    }
    // The class caption is built when either class or section is chosen, and it passes the other
    // one's id even when that id is invalid. The session caption is added only when a session is
    // picked.
    if (cls.isValid() || sec.isValid())
        c.classCaption = QStringLiteral("Class : ") + academics::className(db(), cls) + QStringLiteral(",    ")
            + QStringLiteral("Section : ") + academics::sectionName(db(), sec);
    if (session.isValid())
        c.sessionCaption = QStringLiteral("Session : ") + c.filter.session;
    return c;
}

void WithdrawalReportScreen::print()
{
    if (!allowed(kWdScreenSection, Right::View))
        return;
    Choice c;
    // choice() looks up class and section names in the database, so it runs inside attempt, and a
    // failure stops before any report is built.
    if (!attempt([&] { c = choice(); }))
        return;
    // m_balance picks which builder runs on the same filter and captions. Either one's layout,
    // SQL, binds and landscape flag go to ShowReport.
    const ListingReport r = m_balance ? withdrawalBalanceReport(c.filter, c.classCaption, c.sessionCaption)
                                      : withdrawalReport(c.filter, c.classCaption, c.sessionCaption);
    report::ShowReport(this, db(), r.layout, r.query.sql, r.query.binds, {.landscape = r.landscape});
}

void WithdrawalReportScreen::showList()
{
    if (!allowed(kWdScreenSection, Right::View))
        return;
    Choice c;
    if (!attempt([&] { c = choice(); }))
        return;
    // The Show List button exists only in balance mode, which is also the only mode where m_grid
    // exists, so this fill always has its grid.
    fillGrid(this, db(), withdrawalBalanceQuery(c.filter), *m_model, m_grid);
}

// ---- oldRecord ---------------------------------------------------------------------------------

PreviousRecordScreen::PreviousRecordScreen(school::ScreenContext& ctx, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("oldRecord"));
    setWindowTitle(QStringLiteral("Prvious Record"));
    m_model = new GridModel(this);
    m_feeModel = new GridModel(this);
    m_siblingModel = new GridModel(this);

    auto* searchFrame = new QGroupBox(QStringLiteral("Search Record by"));
    searchFrame->setObjectName(QStringLiteral("fraSearch"));
    auto* searchLayout = new QHBoxLayout(searchFrame);
    // Each button's id is int(RecordSearch), so search() turns checkedId back into the enum. Name
    // is checked by default, so checkedId is always valid.
    m_by = new QButtonGroup(this);
    const std::pair<const char*, RecordSearch> options[] = {{"Name", RecordSearch::Name},
                                                            {"Father Name", RecordSearch::FatherName},
                                                            {"Class", RecordSearch::Class},
                                                            {"Address", RecordSearch::Address}};
    int n = 1;
    for (const auto& o : options) {
        auto* b = new QRadioButton(QString::fromLatin1(o.first));
        b->setObjectName(QStringLiteral("optSearch%1").arg(n++));
        m_by->addButton(b, int(o.second));
        searchLayout->addWidget(b);
    }
    m_by->button(int(RecordSearch::Name))->setChecked(true);
    m_text = ui::lineEdit("txtSearch");
    m_session = ui::pickList("cboSession");
    searchLayout->addWidget(m_text, 1);
    searchLayout->addWidget(new QLabel(QStringLiteral("Session:")));
    searchLayout->addWidget(m_session);

    m_grid = ui::gridView("grdRecords");
    m_details = new QLabel;
    m_details->setObjectName(QStringLiteral("lblDetails"));
    m_details->setWordWrap(true);
    m_feeGrid = ui::gridView("grdFee");
    m_siblingGrid = ui::gridView("grdSiblings");
    auto* print = ui::button("cmdPrint", QStringLiteral("Print"));
    auto* reportSection = ui::button("cmdReport", QStringLiteral("Report Section"));
    auto* exportButton = ui::button("cmdExport", QStringLiteral("Export to Excel"));
    m_readmit = ui::button("cmdReAdmit", QStringLiteral("Re-Admit this Student"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_details);
    left->addWidget(new QLabel(QStringLiteral("Fee History")));
    left->addWidget(m_feeGrid, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Siblings")));
    right->addWidget(m_siblingGrid, 1);
    lower->addLayout(left, 3);
    lower->addLayout(right, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(searchFrame);
    outer->addWidget(m_grid, 2);
    outer->addLayout(lower, 2);
    outer->addLayout(ui::buttonRow({m_readmit, print, reportSection, exportButton, close}));
    resize(1100, 720);

    // Sessions load with the blank entry at index 0. Index 1 is selected only when at least one
    // real session exists, so an empty list stays on the blank.
    attempt([&] {
        std::vector<ListItem> sessions = wdSessionItems(db());
        ui::fillPickList(m_session, sessions);
        if (sessions.size() > 1)
            m_session->setCurrentIndex(1);   // the newest
    });
    connect(m_text, &QLineEdit::textChanged, this, &PreviousRecordScreen::search);
    connect(m_session, &QComboBox::currentIndexChanged, this, &PreviousRecordScreen::search);
    // A switch between options fires idToggled twice, once off and once on. Searching only on "on"
    // runs the query once per switch.
    connect(m_by, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            search();
    });
    // A single click loads that row's details, fee history and siblings.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { chooseRow(i.row()); });
    connect(m_readmit, &QPushButton::clicked, this, &PreviousRecordScreen::readmit);
    connect(print, &QPushButton::clicked, this, &PreviousRecordScreen::print);
    connect(reportSection, &QPushButton::clicked, this,
            [this] { wdOpenBeside(this, new WithdrawalReportScreen(m_ctx, false)); });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { exportGridWithMessages(this, *m_model, nullptr, QStringLiteral("PreviousRecords")); });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Re-admit needs the Edit right, and Print needs View. print() checks View again.
    enableFor(m_readmit, kWdScreenSection, Right::Edit);
    enableFor(print, kWdScreenSection, Right::View);
    search();
}

PreviousRecordScreen::~PreviousRecordScreen() = default;

void PreviousRecordScreen::search()
{
    const QVariant session = ui::chosenId(m_session);
    // The session is passed as its text, or an empty string when the blank entry is chosen. The
    // search text and the checked option go to previousRecordsQuery.
    fillGrid(this, db(),
             previousRecordsQuery(RecordSearch(m_by->checkedId()), m_text->text(),
                                  session.isValid() ? session.toString() : QString()),
             *m_model, m_grid);
    // Widths for the ten columns of the previous-records grid.
    applyGridModel(m_grid, m_model, {700, 2000, 2000, 800, 1000, 900, 1200, 1200, 1500, 2500});
}

void PreviousRecordScreen::chooseRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const qint64 stid = m_model->value(row, 1).toLongLong();
    bool exists = false;
    // If the lookup itself fails, exists stays false, so the "does not exist" message appears and
    // nothing is loaded.
    attempt([&] { exists = db().lookup(QStringLiteral("select sTID from Student where sTID = ?"), {stid}).found(); });
    if (!exists) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Student"),
                        QStringLiteral("The selected Student does not exist."));
        return;
    }
    // m_stid is set only after the Student row is confirmed, and readmit and print act on this
    // value.
    m_stid = stid;
    // The details line uses columns 2, 3, 5 and 6 for name, father, class and section. The date in
    // column 7 is shown as dd-MMM-yyyy.
    m_details->setText(QStringLiteral("ID: %1    %2  S/O  %3    Class: %4 (%5)    Withdrawn: %6")
                           .arg(stid)
                           .arg(m_model->value(row, 2).toString(), m_model->value(row, 3).toString(),
                                m_model->value(row, 5).toString(), m_model->value(row, 6).toString(),
                                toDate(m_model->value(row, 7)).toString(QStringLiteral("dd-MMM-yyyy"))));
    fillGrid(this, db(), feeHistoryQuery(stid), *m_feeModel, m_feeGrid);
    // The subquery finds this pupil's SBGID, and the outer query lists the other members of that
    // group. A pupil in no group gives a NULL group, so the sibling grid comes up empty.
    fillGrid(this, db(),
             {QStringLiteral("select Sibling.STID, Student.Name, Student.FName, Student.ACT from Sibling inner join "
                             "Student on Student.sTID = Sibling.STID where Sibling.SBGID = (select SBGID from Sibling "
                             "where STID = ?) and Sibling.STID <> ? order by Sibling.STID"),
              {stid, stid}},
             *m_siblingModel, m_siblingGrid);
}

void PreviousRecordScreen::readmit()
{
    // 0 means no row has been chosen since opening or since the last re-admission, so nothing
    // happens.
    if (m_stid == 0)
        return;
    if (!ui::askYesNo(this, QStringLiteral("ReAdmit"), QStringLiteral("Are you sure to Re-Admit trhis student?")))
        return;
    // On success the selection and both lower grids are cleared and the search runs again. On
    // failure the method returns, and everything stays as it was.
    if (!attempt([&] { readmitPupil(db(), rights(), m_stid, app().currentSession); }))
        return;
    m_stid = 0;
    m_details->clear();
    m_feeModel->clear();
    m_siblingModel->clear();
    search();
}

void PreviousRecordScreen::print()
{
    // Printing needs a chosen pupil and the View right. The fee statement is built inside attempt
    // and shown only if that succeeds.
    if (m_stid == 0 || !allowed(kWdScreenSection, Right::View))
        return;
    StudentReport r;
    if (attempt([&] { r = feeStatementReport(db(), m_stid); }))
        report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

} // namespace school::students

// ---- registration --------------------------------------------------------------------------

#include "core/screens/ScreenHost.h"
#include "reports/ReportRun.h"
#include "students/screens/ListingScreen.h"
#include "students/screens/SessionScreen.h"

namespace school::students {

namespace {

// A report the main window opens as a screen of its own: its preview, or nothing (the error shown).
QWidget* wdReportScreen(ScreenContext& c, const std::function<report::ReportDocument(Db&)>& build)
{
    // With no database, no screen is made. The caller gets nullptr, the same as when building the
    // report fails.
    if (!c.app.db)
        return nullptr;
    // Only DbError and Refusal are caught. Each is shown in a message with no parent window, then
    // nullptr is returned. Any other exception passes on to the caller.
    try {
        return new report::ReportPreview(build(*c.app.db));
    } catch (const DbError& e) {
        ui::showMessage(nullptr, ui::MessageIcon::Error, QStringLiteral("Error in Printing"), e.message());
    } catch (const Refusal& e) {
        ui::showMessage(nullptr, ui::MessageIcon::Error, QStringLiteral("Error in Printing"), e.message());
    }
    return nullptr;
}

report::ReportDocument wdRunListing(Db& db, const ListingReport& r)
{
    // The listing's layout, SQL, binds and landscape flag are run into a report document, which
    // wdReportScreen wraps in a preview.
    return report::RunReport(db, r.layout, r.query.sql, r.query.binds, {.landscape = r.landscape});
}

} // namespace

void registerSessionAndWithdrawalScreens()
{
    // withDb wraps a factory so that it returns nullptr when there is no database. The wrapped
    // factory then never has to check for a missing database.
    const auto withDb = [](auto make) {
        return [make](ScreenContext& c, const OpenRequest& r) -> QWidget* { return c.app.db ? make(c, r) : nullptr; };
    };
    ScreenRegistry::add(QStringLiteral("frmSession"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new SessionScreen(c);
                        }));
    ScreenRegistry::add(QStringLiteral("frmWD"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new WithdrawalScreen(c);
                        }));
    ScreenRegistry::add(QStringLiteral("frmWDRep"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new WithdrawalReportScreen(c, false);
                        }));
    ScreenRegistry::add(QStringLiteral("frmWDBal"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new WithdrawalReportScreen(c, true);
                        }));
    ScreenRegistry::add(QStringLiteral("oldRecord"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new PreviousRecordScreen(c);
                        }));
    // frmReport opens the listing screen on the tab that the open request names.
    ScreenRegistry::add(QStringLiteral("frmReport"), withDb([](ScreenContext& c, const OpenRequest& r) -> QWidget* {
                            auto* s = new ListingScreen(c);
                            s->showTab(r.tab);
                            return s;
                        }));
    // The three rpt entries skip withDb because wdReportScreen checks the database itself and also
    // catches report errors.
    ScreenRegistry::add(QStringLiteral("rptClassStrength"), [](ScreenContext& c, const OpenRequest&) {
        return wdReportScreen(c, [](Db& db) { return wdRunListing(db, classStrengthReport()); });
    });
    ScreenRegistry::add(QStringLiteral("rptSiblingGrp"), [](ScreenContext& c, const OpenRequest&) {
        return wdReportScreen(c, [](Db& db) { return wdRunListing(db, siblingGroupReport()); });
    });
    ScreenRegistry::add(QStringLiteral("rptAdmissionForm"), [](ScreenContext& c, const OpenRequest&) {
        // The mono folder path is copied when the screen is opened, so the report lambda does not
        // keep a reference into the context.
        const QString folder = c.app.paths.monoFolder;
        return wdReportScreen(c, [folder](Db& db) { return runStudentReport(db, blankAdmissionFormReport(db, folder)); });
    });
}

} // namespace school::students
