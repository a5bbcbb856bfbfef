/*
 * Builds the joint progress report for the exams and tests ticked in one session. The screen takes
 * a run number when built. Update Data writes joint data under that number, Joint Report reads it
 * back into an HTML page for the chosen class and section, and the destructor deletes it. Printing
 * stays disabled until an update succeeds. The exam and test names used by the report are fixed at
 * update time, while class and section are read when printing.
 */
#include "exams/screens/ProgReportScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/Refusal.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/JointReport.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/HtmlDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::exams {

namespace {
constexpr Section kJointSection = Section::ExamResults;

// Each item shows id, name and SNO. It keeps the id in UserRole and the name in UserRole + 1 for
// ticked, and starts unticked; clearing first drops any earlier ticks.
void fillTicks(QListWidget* list, const std::vector<Row>& rows)
{
    list->clear();
    for (const Row& r : rows) {
        auto* item = new QListWidgetItem(r[0].toString() + QStringLiteral("    ") + r[1].toString() +
                                         QStringLiteral(",   SNO:  ") + r[2].toString());
        item->setData(Qt::UserRole, r[0]);
        item->setData(Qt::UserRole + 1, r[1]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        list->addItem(item);
    }
}
} // namespace

ProgReportScreen::ProgReportScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmProgReport"));
    setWindowTitle(QStringLiteral("Progress Report"));
    // One run number per open screen keeps this screen's joint rows apart from those of other
    // runs.
    m_runId = newJointRunId();
    m_session = ui::pickList("cboSession");
    m_exams = new QListWidget;
    m_exams->setObjectName(QStringLiteral("lstExams"));
    m_tests = new QListWidget;
    m_tests->setObjectName(QStringLiteral("lstTests"));
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_update = ui::button("cmdUpdate", QStringLiteral("Update Data"));
    m_print = ui::button("cmdJointReport", QStringLiteral("Joint Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Session:"), m_session);
    f->addRow(QStringLiteral("Exams:"), m_exams);
    f->addRow(QStringLiteral("Tests:"), m_tests);
    f->addRow(QStringLiteral("Class:"), m_class);
    f->addRow(QStringLiteral("Section:"), m_section);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Joint Report")));
    outer->addLayout(f, 1);
    outer->addLayout(ui::buttonRow({m_update, m_print, m_close}));
    resize(620, 520);

    // Sessions are listed oldest first, so the last one, the newest, is chosen; sections are read
    // only when that read succeeded.
    if (fillSessionList(*this, m_session, SessionOrder::OldestFirst, m_class))
        fillSectionList(*this, m_section, m_class);
    m_update->setEnabled(rights().can(kJointSection, Right::View));
    m_print->setEnabled(false);

    connect(m_session, &QComboBox::currentIndexChanged, this, &ProgReportScreen::sessionChosen);
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { fillSectionList(*this, m_section, m_class); });
    connect(m_update, &QPushButton::clicked, this, &ProgReportScreen::updateData);
    connect(m_print, &QPushButton::clicked, this, &ProgReportScreen::printJointReport);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // The session list was filled with signals blocked, so the exam and test lists are loaded here
    // by hand.
    sessionChosen();
}

ProgReportScreen::~ProgReportScreen()
{
    try {
        // No exception may leave a destructor, so any failure to clear is swallowed.
        clearJointData(db(), m_runId);
    } catch (...) {
        // The rows stay behind a lost connection; the next run of this number never comes.
    }
}

void ProgReportScreen::sessionChosen()
{
    const QString session = m_session->currentText();
    attempt([&] {
        fillTicks(m_exams, db().rows(QStringLiteral("select EXID, Exam, SNO from Exams where SchSession = ? order by EXID"),
                                     {session}));
        fillTicks(m_tests, db().rows(QStringLiteral("select TestID, TestName, SNO from Tests where SchSession = ? "
                                                    "order by TestID, SNO"),
                                     {session}));
    });
}

std::vector<qint64> ProgReportScreen::ticked(const QListWidget* list, QStringList* names) const
{
    std::vector<qint64> out;
    // Ticked items are taken in list order, with ids going into the result and names into `names`
    // at the same positions.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
            out.push_back(list->item(i)->data(Qt::UserRole).toLongLong());
            *names << list->item(i)->data(Qt::UserRole + 1).toString();
        }
    return out;
}

void ProgReportScreen::updateData()
{
    if (!ui::askYesNo(this, QStringLiteral("Update?"), QStringLiteral("Do you want to update record?")))
        return;
    QStringList exams, tests;
    const JointSelection s{m_session->currentText(), ticked(m_exams, &exams), ticked(m_tests, &tests)};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = attempt([&] { updateJointData(db(), rights(), m_runId, s); });
    QApplication::restoreOverrideCursor();
    // A failed update disables printing again, so Joint Report cannot follow an update that did
    // not finish.
    m_print->setEnabled(ok);
    if (!ok)
        return;
    // Only the first two exam names and first four test names are kept; mid returns fewer when
    // fewer are ticked, so one ticked exam gives one name.
    m_examNames = exams.mid(0, 2);
    m_testNames = tests.mid(0, 4);
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Updated"), QStringLiteral("Updation completed"));
}

void ProgReportScreen::printJointReport()
{
    attempt([&] {
        HtmlDocument doc = jointReportHtml(db(), m_runId, app().schoolName, m_examNames, m_testNames,
                                           ui::chosenId(m_class).toLongLong(), ui::chosenId(m_section).toLongLong());
        // An empty path means the page was not written. The Refusal thrown inside attempt carries
        // the document's error text to the message.
        if (doc.saveInAndOpen(DocumentFolder::StudentImages, QStringLiteral("JointReport.htm")).isEmpty())
            throw Refusal(QStringLiteral("Joint Report"), doc.errorString());
    });
}

} // namespace school::exams
