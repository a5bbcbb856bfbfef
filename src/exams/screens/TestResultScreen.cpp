/*
 * Shows one row per pupil with a total and a marks column for each subject of a chosen test,
 * session, class and section, and prints the matching result sheet. A session change refills the
 * test list and reloads. A class change refills the sections and reloads. A test or section change
 * reloads directly. loadGrid keeps the subjects of its last successful load in m_subjects, and
 * report builds its sheet from that list, so nothing prints until a grid with subjects has loaded.
 */
#include "exams/screens/TestResultScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ClassTests.h"
#include "exams/TestReports.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
// The one rights section checked twice: once when the Report button is enabled and again when it
// is clicked.
constexpr Section kTestResultSection = Section::TestManagement;
} // namespace

TestResultScreen::TestResultScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmTestResult"));
    setWindowTitle(QStringLiteral("Test Results"));
    m_model = new EditableRowsModel(this);
    m_session = ui::pickList("cboSession");
    m_test = ui::pickList("cboTest");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_grid = ui::gridView("grdResult");
    m_grid->setModel(m_model);
    m_report = ui::button("cmdReport", QStringLiteral("&Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Session:"), m_session);
    f->addRow(QStringLiteral("Test:"), m_test);
    f->addRow(QStringLiteral("Class:"), m_class);
    f->addRow(QStringLiteral("Section:"), m_section);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Test Results")));
    outer->addLayout(f);
    outer->addWidget(m_grid, 1);
    outer->addLayout(ui::buttonRow({m_report, m_close}));
    resize(1000, 600);

    fillSessionList(*this, m_session, SessionOrder::OldestFirst, m_class);
    m_report->setEnabled(rights().can(kTestResultSection, Right::View));

    connect(m_session, &QComboBox::currentIndexChanged, this, &TestResultScreen::sessionChosen);
    connect(m_test, &QComboBox::currentIndexChanged, this, &TestResultScreen::loadGrid);
    connect(m_class, &QComboBox::currentIndexChanged, this, &TestResultScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &TestResultScreen::loadGrid);
    connect(m_report, &QPushButton::clicked, this, &TestResultScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // The lists were filled before the connections above were made, so their first selections
    // fired no slot; these two calls load the tests, the sections and the grid once.
    sessionChosen();
    classChosen();
}

TestResultScreen::~TestResultScreen() = default;

void TestResultScreen::sessionChosen()
{
    {
        // Blocking the test list while it is refilled stops each change from firing loadGrid; the
        // single loadGrid below runs once the list is complete.
        const QSignalBlocker block(m_test);
        attempt([&] { ui::fillPickList(m_test, testItems(db(), m_session->currentText())); });
    }
    loadGrid();
}

void TestResultScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
    loadGrid();
}

void TestResultScreen::loadGrid()
{
    // Emptying the subjects first means that any early return leaves report with nothing to print.
    m_subjects.clear();
    const QVariant test = ui::chosenId(m_test), cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    if (m_session->currentText().isEmpty() || !test.isValid() || !cls.isValid() || !sec.isValid()) {
        m_model->setRows({}, {}, {}, {});
        return;
    }
    TestResult result;
    // attempt returns false when the lookup fails, so a failed load shows an empty grid rather
    // than stale rows.
    if (!attempt([&] {
            result = testResult(db(), m_session->currentText(), test.toLongLong(), cls.toLongLong(), sec.toLongLong());
        })) {
        m_model->setRows({}, {}, {}, {});
        return;
    }
    m_subjects = result.subjects;
    // Each subject gets two columns, its total ("T" + name) and then its marks. For subjects Maths
    // and English the headings are CNo, Name, TMaths, Maths, TEnglish, English, and each row
    // appends totals[i] and marks[i] in the same order.
    QStringList headings{QStringLiteral("CNo"), QStringLiteral("Name")};
    for (const QString& s : result.subjects)
        headings << QStringLiteral("T") + s << s;
    std::vector<Row> rows;
    for (const TestResultLine& l : result.lines) {
        Row r{l.cno, l.name};
        for (int i = 0; i < result.subjects.size(); ++i)
            r << l.totals[i] << l.marks[i];
        rows.push_back(std::move(r));
    }
    m_model->setRows(headings, std::move(rows), {}, {});
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(1, 160);
    // The subject columns share 560 pixels, with at least 40 each. Three subjects make six columns
    // of 560 / 6 = 93; eight subjects make sixteen, and 560 / 16 = 35 is raised to 40. With no
    // subjects the loop below does not run, because the model has only two columns.
    const int other = result.subjects.isEmpty() ? 0 : std::max(40, 560 / int(result.subjects.size() * 2));
    for (int c = 2; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, other);
}

void TestResultScreen::report()
{
    if (!allowed(kTestResultSection, Right::View))
        return;
    const auto stop = [this](const char* title, const char* text) {
        ui::showMessage(this, ui::MessageIcon::Error, QString::fromLatin1(title), QString::fromLatin1(text));
    };
    // stop returns nothing, so each missing choice shows an error titled with the field's name and
    // ends the click.
    if (m_session->currentText().isEmpty())
        return stop("Session", "Select a Session Please");
    if (!ui::chosenId(m_test).isValid())
        return stop("Test", "Select an Test Please");
    if (!ui::chosenId(m_class).isValid())
        return stop("Class", "Select a Class Please");
    if (!ui::chosenId(m_section).isValid())
        return stop("Section", "Select a Section Please");
    // Without subjects from the last load there is no sheet to build, and no message is shown.
    if (m_subjects.isEmpty())
        return;
    // The subjects come from the last grid load and are not fetched again; the ids and names are
    // read from the current picks.
    const ExamReportJob job = testResultsReport(m_subjects, m_session->currentText(), ui::chosenId(m_test).toLongLong(),
                                                ui::chosenId(m_class).toLongLong(), ui::chosenId(m_section).toLongLong(),
                                                ui::chosenName(m_test), ui::chosenName(m_class), ui::chosenName(m_section));
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
