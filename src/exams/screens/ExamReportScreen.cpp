/*
 * Shows exam results in three tabs, each with its own grid and model: a section's result sheet,
 * its position holders and the passing percentages of an exam. Choosing a session refills the exam
 * list, refreshes the Refresh button's state and refills the section list; choosing a class
 * refills the sections. List fills the current tab's grid, and Report shows the same data as a
 * designed report; both first check the View right and the choices through choicesMade. The
 * percentage tab hides the class and section rows, since its data needs only session and exam.
 * Refresh, on the positions tab, rebuilds the summaries of the chosen exam.
 */
#include "exams/screens/ExamReportScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamSheets.h"
#include "exams/Exams.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

ExamReportScreen::ExamReportScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmExamreport"));
    setWindowTitle(QStringLiteral("Exam Reports"));
    m_session = ui::pickList("cboSession");
    m_exam = ui::pickList("cboExam");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_sheetGrid = ui::gridView("grdResultSheet");
    m_positionGrid = ui::gridView("grdPositions");
    m_percentGrid = ui::gridView("grdPercentage");
    m_sheetModel = new GridModel(this);
    m_positionModel = new GridModel(this);
    m_percentModel = new GridModel(this);
    m_refresh = ui::button("cmdRefresh", QStringLiteral("Refresh"));
    m_list = ui::button("cmdList", QStringLiteral("List"));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Session:"), m_session);
    f1->addRow(QStringLiteral("Exam:"), m_exam);
    auto* f2 = new QFormLayout;
    m_classLabel = new QLabel(QStringLiteral("Class:"));
    m_sectionLabel = new QLabel(QStringLiteral("Section:"));
    f2->addRow(m_classLabel, m_class);
    f2->addRow(m_sectionLabel, m_section);
    auto* lists = listsFrame({f1, f2});

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabReports"));
    m_tabs->addTab(m_sheetGrid, QStringLiteral("Result Sheet"));
    auto* positions = new QWidget;
    auto* pv = new QVBoxLayout(positions);
    pv->addWidget(m_positionGrid, 1);
    // Refresh lives only on the position holders tab.
    pv->addLayout(ui::buttonRow({m_refresh}, true));
    m_tabs->addTab(positions, QStringLiteral(" Position Holders"));
    m_tabs->addTab(m_percentGrid, QStringLiteral("Percentage Results"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Exam Reports")));
    outer->addWidget(lists);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(ui::buttonRow({m_list, m_report, m_close}));
    resize(1100, 620);
    enableFor(m_list, Section::ExamResults, Right::View);
    enableFor(m_report, Section::ExamResults, Right::View);

    // Sessions are listed oldest first here.
    fillSessionList(*this, m_session, SessionOrder::OldestFirst, m_class);
    connect(m_session, &QComboBox::currentIndexChanged, this, &ExamReportScreen::sessionChosen);
    // A different exam can change whether Refresh may be used.
    connect(m_exam, &QComboBox::currentIndexChanged, this, &ExamReportScreen::updateRefresh);
    connect(m_class, &QComboBox::currentIndexChanged, this, &ExamReportScreen::classChosen);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ExamReportScreen::tabChosen);
    connect(m_list, &QPushButton::clicked, this, &ExamReportScreen::list);
    connect(m_report, &QPushButton::clicked, this, &ExamReportScreen::report);
    connect(m_refresh, &QPushButton::clicked, this, &ExamReportScreen::refresh);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Double-clicking any cell toggles bold on that whole grid; each grid is captured by value and
    // toggles only itself.
    for (QTableView* g : {m_sheetGrid, m_positionGrid, m_percentGrid})
        connect(g, &QTableView::doubleClicked, g, [g] {
            QFont f = g->font();
            f.setBold(!f.bold());
            g->setFont(f);
        });
    // The first call fills the exam list, sets Refresh's state and fills the sections for the
    // starting class.
    sessionChosen();
}

void ExamReportScreen::sessionChosen()
{
    fillExamList(*this, m_exam, m_session->currentText());
    updateRefresh();
    classChosen();
}

void ExamReportScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
}

void ExamReportScreen::updateRefresh()
{
    // Refresh needs the active exam to be chosen and both the Save and Edit rights on exam
    // results.
    m_refresh->setEnabled(isActiveExamChosen(app(), m_session, m_exam) && rights().can(Section::ExamResults, Right::Save) && rights().can(Section::ExamResults, Right::Edit));
}

void ExamReportScreen::tabChosen()
{
    // Index 2 (percentages) hides the class and section rows; indexes 0 and 1 show them.
    const bool sections = m_tabs->currentIndex() != PercentageTab;
    for (QWidget* w : std::initializer_list<QWidget*>{m_class, m_section, m_classLabel, m_sectionLabel})
        w->setVisible(sections);
}

QTableView* ExamReportScreen::currentGrid() const
{
    // Any index other than 0 or 1 maps to the percentage grid.
    return m_tabs->currentIndex() == ResultSheetTab ? m_sheetGrid
                                                    : (m_tabs->currentIndex() == PositionTab ? m_positionGrid : m_percentGrid);
}

bool ExamReportScreen::choicesMade()
{
    // Shows an error and returns false, so each check below can end with return stop(...).
    const auto stop = [this](const char* title, const char* text) {
        ui::showMessage(this, ui::MessageIcon::Error, QString::fromLatin1(title), QString::fromLatin1(text));
        return false;
    };
    if (m_session->currentText().isEmpty())
        return stop("Session", "Select a session Please.");
    if (!ui::chosenId(m_exam).isValid())
        return stop("Exam", "Select an Exam Please.");
    // Class and section are required only outside the percentage tab, since percentageResults
    // takes only the session and exam.
    if (m_tabs->currentIndex() != PercentageTab) {
        if (!ui::chosenId(m_class).isValid())
            return stop("Class", "Select a Class Please.");
        if (!ui::chosenId(m_section).isValid())
            return stop("Section", "Select a Section Please.");
    }
    return true;
}

void ExamReportScreen::list()
{
    if (!allowed(Section::ExamResults, Right::View) || !choicesMade())
        return;
    const QString session = m_session->currentText();
    const qint64 exid = ui::chosenId(m_exam).toLongLong();
    // Class and section are read on every tab; the percentage branch ignores them.
    const qint64 cls = ui::chosenId(m_class).toLongLong(), sec = ui::chosenId(m_section).toLongLong();
    attempt([&] {
        switch (m_tabs->currentIndex()) {
        case ResultSheetTab: {
            // List asks resultSheet with false as its last argument, where report passes true.
            ResultSheet sheet = resultSheet(db(), session, exid, cls, sec, false);
            m_sheetModel->setRows(sheet.table.columns, std::move(sheet.table.rows));
            applyGridModel(m_sheetGrid, m_sheetModel);
            break;
        }
        case PositionTab:
            fillGrid(this, db(), positionHolders(session, exid, cls, sec), *m_positionModel, m_positionGrid);
            break;
        default: {
            report::ReportTable t = percentageResults(db(), session, exid);
            m_percentModel->setRows(t.columns, std::move(t.rows));
            applyGridModel(m_percentGrid, m_percentModel);
            // The percentage grid keeps column 1 hidden.
            m_percentGrid->setColumnHidden(1, true);
            break;
        }
        }
    });
}

void ExamReportScreen::report()
{
    if (!allowed(Section::ExamResults, Right::View) || !choicesMade())
        return;
    const QString session = m_session->currentText();
    const qint64 exid = ui::chosenId(m_exam).toLongLong();
    const qint64 cls = ui::chosenId(m_class).toLongLong(), sec = ui::chosenId(m_section).toLongLong();
    const QString exam = ui::chosenName(m_exam), className = ui::chosenName(m_class),
                  sectionName = ui::chosenName(m_section);
    // Each tab feeds its report differently: the result sheet is built first and passed with its
    // layout and flags, the positions pass their SQL and binds for the report to run, and the
    // percentages pass a built table.
    switch (m_tabs->currentIndex()) {
    case ResultSheetTab: {
        ResultSheet sheet;
        // If building the sheet fails, attempt reports it and no report opens.
        if (!attempt([&] { sheet = resultSheet(db(), session, exid, cls, sec, true); }))
            return;
        const report::ReportLayout layout = resultSheetLayout(sheet, session, exam, className, sectionName);
        report::ShowReport(this, db(), layout, sheet.table, sheetFlags(layout));
        break;
    }
    case PositionTab: {
        const Query q = positionHolders(session, exid, cls, sec);
        report::ShowReport(this, db(), positionLayout(session, exam, className, sectionName), q.sql, q.binds);
        break;
    }
    default: {
        report::ReportTable t;
        if (!attempt([&] { t = percentageResults(db(), session, exid); }))
            return;
        report::ShowReport(this, db(), percentageLayout(), t);
        break;
    }
    }
}

void ExamReportScreen::refresh()
{
    // The cursor is restored after attempt returns, whether or not the refresh succeeded.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool ok = attempt([&] {
        refreshSummaries(db(), rights(), m_session->currentText(), ui::chosenId(m_exam).toLongLong(), app().currentSession);
    });
    QApplication::restoreOverrideCursor();
    // Confirms only when the refresh succeeded.
    if (ok)
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Refresh"), QStringLiteral("Refresh Completed"));
}

} // namespace school::exams
