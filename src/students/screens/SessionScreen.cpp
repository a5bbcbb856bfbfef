/*
 * Shows the active session in a large label and edits its promotion map, one row at a time, from a
 * present class and section to a target class and section. It then runs the promotion that opens
 * the next session. load() is the central refresher: it reads the active session, completes the
 * default map, fills the class list and both grids, and decides whether Run and the passed-only
 * option are enabled. Choosing a class refills the sections and the target class, then the target
 * sections, and finally mirrors the section index onto the target. saveRow, refresh and
 * runPromotion each call load() again after they succeed.
 */
#include "students/screens/SessionScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ProgressDialog.h"
#include "students/Promotion.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::students {

namespace {

// Every enableFor and rights() check on this screen uses this section.
constexpr Section kSessionScreenSection = Section::AdmissionWithdrawal;

// Builds a single list item with id 0, which the target combos use to mean withdrawal;
// targetClassChosen checks for that id.
std::vector<ListItem> sessionWithdrawItem()
{
    return {ListItem{listItemText(0, QString::fromLatin1(kWithdrawTarget)), QVariant(qint64(0))}};
}

// Builds a bold heading label on a dark background, with the given object name.
QLabel* sessionHeading(const char* name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("background: #1f4e79; color: white; padding: 3px;"));
    return l;
}

} // namespace

// Save and Refresh are both gated on the Save right of the section; load() runs last, once every
// connection is in place.
SessionScreen::SessionScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmSession"));
    setWindowTitle(QStringLiteral("School Sessions"));
    m_mapModel = new GridModel(this);
    m_sessionModel = new GridModel(this);

    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("lblSession"));
    QFont big = m_label->font();
    // Doubles the default size, so a 9-point font becomes 18 points.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    m_label->setFont(big);
    m_label->setAlignment(Qt::AlignCenter);

    auto* mapFrame = new QGroupBox(QStringLiteral("Promotion Map"));
    mapFrame->setObjectName(QStringLiteral("fraMap"));
    auto* present = new QGroupBox(QStringLiteral("Present Class/Section"));
    auto* presentForm = new QFormLayout(present);
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    presentForm->addRow(QStringLiteral("Class:"), m_class);
    presentForm->addRow(QStringLiteral("Section:"), m_section);
    auto* target = new QGroupBox(QStringLiteral("Promoted to Class/Section"));
    auto* targetForm = new QFormLayout(target);
    m_targetClass = ui::pickList("cboPClass");
    m_targetSection = ui::pickList("cboPSection");
    targetForm->addRow(QStringLiteral("Class:"), m_targetClass);
    targetForm->addRow(QStringLiteral("Section:"), m_targetSection);
    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* mapLayout = new QHBoxLayout(mapFrame);
    mapLayout->addWidget(present, 1);
    mapLayout->addWidget(target, 1);
    mapLayout->addWidget(m_save, 0, Qt::AlignBottom);

    auto* criteria = new QGroupBox(QStringLiteral("Promotion Criteria"));
    criteria->setObjectName(QStringLiteral("fraCriteria"));
    m_all = new QRadioButton(QStringLiteral("Promot All Students to higher classes"));
    m_all->setObjectName(QStringLiteral("optAll"));
    m_all->setChecked(true);
    m_passed = new QRadioButton(QStringLiteral("Promot only passed students based on last exam conducted"));
    m_passed->setObjectName(QStringLiteral("optPassed"));
    m_run = ui::button("cmdRun", QStringLiteral("Create new Session and Promot the students  to higher grades"));
    auto* criteriaLayout = new QVBoxLayout(criteria);
    criteriaLayout->addWidget(m_all);
    criteriaLayout->addWidget(m_passed);
    criteriaLayout->addWidget(m_run);

    m_mapGrid = ui::gridView("grdMap");
    auto* note = new QLabel(QStringLiteral("Note: Students of the most High Class will be withdrawal and will be deactivated."));
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_sessionGrid = ui::gridView("grdSessions");
    m_refresh = ui::button("cmdRefresh", QStringLiteral("Refresh"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* left = new QVBoxLayout;
    left->addWidget(sessionHeading("lblActive", QStringLiteral("  Active School Session")));
    left->addWidget(m_label);
    left->addWidget(mapFrame);
    left->addWidget(criteria);
    left->addWidget(m_mapGrid, 1);
    left->addWidget(note);
    auto* right = new QVBoxLayout;
    right->addWidget(sessionHeading("lblSessions", QStringLiteral("  Seeeions Details")));
    right->addWidget(m_sessionGrid, 1);
    right->addLayout(ui::buttonRow({m_refresh, close}));
    auto* outer = new QHBoxLayout(this);
    // The left column gets three times the width of the sessions column.
    outer->addLayout(left, 3);
    outer->addLayout(right, 1);
    resize(1100, 680);

    // These connections make up the combo cascade: present class, then target class, then the
    // section mirroring done by presentSectionChosen.
    connect(m_class, &QComboBox::currentIndexChanged, this, &SessionScreen::presentClassChosen);
    connect(m_targetClass, &QComboBox::currentIndexChanged, this, &SessionScreen::targetClassChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &SessionScreen::presentSectionChosen);
    connect(m_save, &QPushButton::clicked, this, &SessionScreen::saveRow);
    connect(m_run, &QPushButton::clicked, this, &SessionScreen::runPromotion);
    connect(m_refresh, &QPushButton::clicked, this, &SessionScreen::refresh);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Double-clicking a map row selects its class and section in the present combos.
    connect(m_mapGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { mapRowChosen(i.row()); });

    enableFor(m_save, kSessionScreenSection, Right::Save);
    enableFor(m_refresh, kSessionScreenSection, Right::Save);
    load();
}

SessionScreen::~SessionScreen() = default;

void SessionScreen::load()
{
    // The return value of attempt is ignored here, so the rest of load still runs with whatever
    // m_session holds.
    attempt([&] {
        m_session = academics::activeSession(db());
        // The default map is completed only when there is an active session.
        if (!m_session.isEmpty())
            completeDefaultMap(db(), m_session);
        ui::fillPickList(m_class, academics::classItems(db()));
    });
    m_label->setText(m_session);
    // Called directly so the section and target combos follow the freshly filled class list,
    // whether or not an index-change signal fired.
    presentClassChosen();
    fillGrid(this, db(),
             {QStringLiteral("select SNO, ClassID, ClassName, SecID, SecName, PClassid as PClassID, PClassName, PSecID, "
                             "PSecName from Promotion where SchSession = ? order by ClassID, SecID"),
              {m_session}},
             *m_mapModel, m_mapGrid);
    applyGridModel(m_mapGrid, m_mapModel, {700, 1300, 800, 1300, 800, 1300, 800, 1300});
    fillGrid(this, db(), {QStringLiteral("select SNID, SNYr, SchSession, Act from Sessions order by SNID desc"), {}},
             *m_sessionModel, m_sessionGrid);
    applyGridModel(m_sessionGrid, m_sessionModel, {600, 600, 1000, 500});

    // Run needs four things: no promotion yet from this screen, a non-empty session, and both the
    // Save and the Edit right. After a run, m_promoted is true, so the button shows the
    // just-promoted reason.
    const bool mayRun = !m_promoted && !m_session.isEmpty() && rights().can(kSessionScreenSection, Right::Save)
        && rights().can(kSessionScreenSection, Right::Edit);
    ui::enableFor(m_run, mayRun,
                  m_promoted ? QStringLiteral("The session has just been promoted.")
                             : QStringLiteral("Needs the Save and the Edit right of \"Admission and Withdrawal\"."));
    bool passedChoice = false;
    attempt([&] {
        // The app's activeExamId is used when it is positive; otherwise the exam is looked up for
        // the session.
        const qint64 exam = app().activeExamId > 0 ? app().activeExamId : activeExamOf(db(), m_session);
        passedChoice = passedResultsExist(db(), m_session, exam);
    });
    // With no passed results the option is disabled and All is forced on, so the disabled option
    // is never left checked.
    m_passed->setEnabled(passedChoice);
    if (!passedChoice)
        m_all->setChecked(true);
}

void SessionScreen::presentClassChosen()
{
    // chosenId is invalid when nothing is chosen; the section list is still filled, but the target
    // class is cleared.
    const QVariant cls = ui::chosenId(m_class);
    attempt([&] {
        ui::fillPickList(m_section, academics::sectionItems(db(), cls));
        if (!cls.isValid()) {
            m_targetClass->clear();
            return;
        }
        // An id of 0 means there is no next class, so the target becomes the withdraw item. In
        // both branches the target list holds exactly one entry.
        const PromotionTarget next = nextClassOf(db(), cls.toLongLong());
        if (next.id == 0)
            ui::fillPickList(m_targetClass, sessionWithdrawItem());
        else
            ui::fillPickList(m_targetClass, {ListItem{listItemText(next.id, next.name), QVariant(next.id)}});
    });
    // Runs even when the block above returned early or failed, so the target sections always
    // follow the target class.
    targetClassChosen();
}

void SessionScreen::targetClassChosen()
{
    // Three cases: nothing chosen clears the sections, id 0 gives the withdraw item, and any other
    // id loads that class's sections.
    const QVariant cls = ui::chosenId(m_targetClass);
    attempt([&] {
        if (!cls.isValid())
            m_targetSection->clear();
        else if (cls.toLongLong() == 0)
            ui::fillPickList(m_targetSection, sessionWithdrawItem());
        else
            ui::fillPickList(m_targetSection, academics::sectionItems(db(), cls));
    });
    presentSectionChosen();
}

// Mirrors the present section's position onto the target, but only when the target has that many
// entries. For example, index 2 with three target sections selects index 2; the one-item withdraw
// list only ever matches index 0.
void SessionScreen::presentSectionChosen()
{
    const int pos = m_section->currentIndex();
    if (pos >= 0 && m_targetSection->count() > pos)
        m_targetSection->setCurrentIndex(pos);
}

void SessionScreen::mapRowChosen(int row)
{
    // Columns are found by name, so the order of columns in the map query does not matter here.
    const QVariant cls = m_mapModel->value(row, m_mapModel->columnOf(QStringLiteral("ClassID")));
    const QVariant sec = m_mapModel->value(row, m_mapModel->columnOf(QStringLiteral("SecID")));
    ui::chooseId(m_class, cls);
    ui::chooseId(m_section, sec);
}

// Returns silently if any of the four combos is empty.
void SessionScreen::saveRow()
{
    const QVariant cls = ui::chosenId(m_class);
    const QVariant sec = ui::chosenId(m_section);
    const QVariant target = ui::chosenId(m_targetClass);
    const QVariant targetSec = ui::chosenId(m_targetSection);
    if (!cls.isValid() || !sec.isValid() || !target.isValid() || !targetSec.isValid())
        return;
    if (!attempt([&] {
            saveMapRow(db(), rights(), m_session, cls.toLongLong(), sec.toLongLong(), target.toLongLong(),
                       targetSec.toLongLong());
        }))
        return;
    // load() refills the combos and can change their selection, so the saved class and section are
    // chosen again afterwards.
    load();
    ui::chooseId(m_class, cls);
    ui::chooseId(m_section, sec);
}

void SessionScreen::refresh()
{
    if (!ui::askYesNo(this, QStringLiteral("Refresh"), QStringLiteral("Do you want to Refresh?")))
        return;
    // The map is rebuilt only after the user confirms, and load() runs only if the rebuild
    // succeeds.
    if (!attempt([&] { refreshMap(db(), rights(), m_session); }))
        return;
    load();
}

void SessionScreen::runPromotion()
{
    bool complete = true;
    // complete starts true and stays false after the first unsaved row; an empty map counts as
    // complete.
    if (!attempt([&] {
            for (const PromotionMapRow& r : promotionMap(db(), m_session))
                complete = complete && r.saved();
        }))
        return;
    if (!complete) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Incomplete Map"),
                        QStringLiteral("Promotion map is incomplete. Please complete it and then try."));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Promotion"), QStringLiteral("Do you want to run the promotion wizard?")))
        return;

    PromotionRequest req;
    req.session = m_session;   // the label's session: the run refuses any other than the active one
    req.onlyPassed = m_passed->isChecked();
    // Zero means no exam chosen yet; the lookup happens below, inside attempt, and only for the
    // passed-only run.
    req.examId = app().activeExamId > 0 ? app().activeExamId : 0;
    req.issuedBy = app().currentUser;
    PromotionResult result;
    // The wait cursor is restored right after attempt returns, whether or not it succeeded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    report::ProgressDialog progress(this, QStringLiteral("Promoting the students..."));
    const bool done = attempt([&] {
        if (req.onlyPassed && req.examId <= 0)
            req.examId = activeExamOf(db(), m_session);
        // The step kind is ignored; each call hands progress.step's return value back to
        // runPromotion.
        result = students::runPromotion(db(), rights(), req, [&](PromotionStep step, int n, int total) {
            Q_UNUSED(step);
            return progress.step(n, total);
        });
    });
    QApplication::restoreOverrideCursor();
    if (!done)
        return;
    // The active exam and test ids are reset, so the next load() looks up the exam through
    // activeExamOf for the new session.
    app().currentSession = result.newSession;
    app().activeExamId = 0;
    app().activeTestId = 0;
    // Set so that load() disables Run for the rest of this screen's life.
    m_promoted = true;
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Promotion"),
                    QStringLiteral("The session %1 is now active.\n%2 students promoted, %3 withdrawn (course "
                                   "completed), %4 kept in their class.\n%5 fee structures and %6 subjects copied.")
                        .arg(result.newSession)
                        .arg(result.promoted)
                        .arg(result.withdrawn)
                        .arg(result.keptInClass)
                        .arg(result.feeRowsCopied)
                        .arg(result.subjectsCopied));
    // Reloads from the database, so the label and map now show the new active session.
    load();
}

} // namespace school::students
