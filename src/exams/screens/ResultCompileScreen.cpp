/*
 * Runs result compiling for one exam of a session and shows the compiled results of one class
 * section for review. The session, exam, class and section lists cascade, and each change ends in
 * loadGrid, which reads the section's rows and lets the Result and Remarks cells be changed only
 * while the chosen exam is the active one and the user holds both Save and Edit rights. compile
 * hands the whole exam to compileResults with a progress callback that also carries Cancel back to
 * it, then reloads the lists and grid. The passing percent is loaded once in the constructor and
 * saved each time the field loses focus.
 */
#include "exams/screens/ResultCompileScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamReports.h"
#include "exams/Exams.h"
#include "exams/ResultCompile.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
// One rights section governs compiling, editing by hand and viewing the report, so all rights
// checks on this screen go through this constant.
constexpr Section kResultScreenSection = Section::ExamResults;
} // namespace

ResultCompileScreen::ResultCompileScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmResultCompile"));
    setWindowTitle(QStringLiteral("Result Compiling"));
    m_model = new EditableRowsModel(this);

    m_session = ui::pickList("cboSession");
    m_exam = ui::pickList("cboExam");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_grid = ui::gridView("grdResults");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_records = recordsLabel();
    m_passAll = new QRadioButton(QStringLiteral("Pass all students"));
    m_passAll->setObjectName(QStringLiteral("optPassAll"));
    m_passAll->setEnabled(false);
    m_byPercent = new QRadioButton(QStringLiteral("Percentage of Marks"));
    m_byPercent->setObjectName(QStringLiteral("optPercentage"));
    m_byPercent->setEnabled(false);
    auto* rule = new QButtonGroup(this);
    rule->addButton(m_passAll);
    rule->addButton(m_byPercent);
    m_passing = ui::digitsEdit("txtPassPerc");
    m_passing->setMaxLength(3);
    m_compile = ui::button("cmdCompile", QStringLiteral("Compile Results"));
    m_cancel = ui::button("cmdCancel", QStringLiteral("Cancel"));
    m_cancel->setVisible(false);
    m_report = ui::button("cmdReport", QStringLiteral("&Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgCompile"));
    m_progress->setTextVisible(false);
    m_percent = new QLabel;
    m_percent->setObjectName(QStringLiteral("lblPercent"));
    m_percent->setMinimumWidth(90);

    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Session:"), m_session);
    f1->addRow(QStringLiteral("Exam:"), m_exam);
    auto* f2 = new QFormLayout;
    f2->addRow(QStringLiteral("Class:"), m_class);
    f2->addRow(QStringLiteral("Section:"), m_section);
    auto* lists = listsFrame({f1, f2});
    auto* formula = new QGroupBox(QStringLiteral("Passing Formula"));
    formula->setObjectName(QStringLiteral("fraFormula"));
    auto* ff = new QVBoxLayout(formula);
    ff->addWidget(m_passAll);
    auto* pr = new QHBoxLayout;
    pr->addWidget(m_byPercent);
    pr->addWidget(m_passing);
    pr->addWidget(new QLabel(QStringLiteral("%")));
    ff->addLayout(pr);
    lists->layout()->addWidget(formula);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_records);
    bar->addStretch(1);
    bar->addWidget(m_progress, 2);
    bar->addWidget(m_percent);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Result Compiling")));
    outer->addWidget(lists);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bar);
    outer->addLayout(ui::buttonRow({m_compile, m_cancel, m_report, m_close}));
    resize(1100, 640);

    // 33 is used when the session list cannot be filled or reading the stored percent fails; a
    // stored value above 100 selects "Pass all students" instead of the percentage rule.
    qint64 passing = 33;
    if (fillSessionList(*this, m_session, SessionOrder::OldestFirst, m_class))
        attempt([&] { passing = passingPercent(db()); });
    m_passing->setText(QString::number(passing));
    (passing > 100 ? m_passAll : m_byPercent)->setChecked(true);

    connect(m_session, &QComboBox::currentIndexChanged, this, &ResultCompileScreen::sessionChosen);
    connect(m_exam, &QComboBox::currentIndexChanged, this, [this] { updateButtons(); loadGrid(); });
    connect(m_class, &QComboBox::currentIndexChanged, this, &ResultCompileScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &ResultCompileScreen::loadGrid);
    connect(m_passing, &QLineEdit::editingFinished, this, &ResultCompileScreen::storePassing);
    connect(m_compile, &QPushButton::clicked, this, &ResultCompileScreen::compile);
    connect(m_cancel, &QPushButton::clicked, this, &ResultCompileScreen::cancel);
    connect(m_report, &QPushButton::clicked, this, &ResultCompileScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == kResultColumn)
            toggleResult(i.row());
    });
    // Runs once by hand so the exam, section and grid are filled before any combo box change
    // arrives.
    sessionChosen();
}

ResultCompileScreen::~ResultCompileScreen() = default;

void ResultCompileScreen::updateButtons()
{
    // Compiling needs all four conditions: no compile already running, the active exam chosen, and
    // both Save and Edit rights; compile clears m_running before calling this, so the button comes
    // back when a run ends.
    m_compile->setEnabled(!m_running && isActiveExamChosen(app(), m_session, m_exam) && rights().can(kResultScreenSection, Right::Save) &&
                          rights().can(kResultScreenSection, Right::Edit));
}

void ResultCompileScreen::sessionChosen()
{
    // The exam list depends on the session, so it is refilled first; classChosen then refills the
    // sections and reloads the grid for the new exam.
    fillExamList(*this, m_exam, m_session->currentText());
    updateButtons();
    classChosen();
}

void ResultCompileScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
    loadGrid();
}

void ResultCompileScreen::loadGrid()
{
    const QString session = m_session->currentText();
    const QVariant exam = ui::chosenId(m_exam), cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    // Any empty choice leaves the grid as it was rather than clearing it.
    if (session.isEmpty() || !exam.isValid() || !cls.isValid() || !sec.isValid())
        return;
    const qint64 exid = exam.toLongLong();
    std::vector<Row> rows;
    if (!attempt([&] {
            const Query q = resultGrid(session, exid, cls.toLongLong(), sec.toLongLong());
            rows = db().rows(q.sql, q.binds);
        }))
        return;
    // Column 7 is Percentage: 66.666 becomes "66.67", while a null percentage stays null.
    for (Row& r : rows)   // two decimals, as printed
        if (!r.value(7).isNull())
            r[7] = QString::number(r.value(7).toDouble(), 'f', 2);
    EditableRowsModel::Writer write;
    // The writer is set only under the same conditions that enable Compile; without one, the grid
    // holds the rows but takes no edits.
    if (isActiveExamChosen(app(), m_session, m_exam) && rights().can(kResultScreenSection, Right::Save) && rights().can(kResultScreenSection, Right::Edit))
        write = [this, session, exid](int row, int column, const QString& text) -> std::optional<Row> {
            Row r = m_model->row(row);
            // An edit changes only one of Result or Remarks, yet setResultByHand stores both, so
            // the other is taken from the row as it now stands.
            const QString result = column == kResultColumn ? text : r.value(kResultColumn).toString();
            const QString remarks = column == kRemarksColumn ? text : r.value(kRemarksColumn).toString();
            if (!attempt([&] { setResultByHand(db(), rights(), session, exid, r.value(0).toLongLong(), result, remarks); }))
                return std::nullopt;
            // Positions of the others may change: the grid is read again after the edit.
            QMetaObject::invokeMethod(this, &ResultCompileScreen::loadGrid, Qt::QueuedConnection);
            r[kResultColumn] = result;
            r[kRemarksColumn] = remarks;
            return r;
        };
    m_model->setRows({"STID", "RollNo", "Name", "ClassName", "SecName", "GMtotal", "GMObt", "Percentage", "PinSec", "PinClass",
                      "PinSch", "Result", "Remarks"},
                     std::move(rows), {kRemarksColumn}, write);
    m_grid->setColumnHidden(0, true);
    // Entry 0 is a placeholder because column 0, STID, is hidden just above.
    const int widths[] = {0, 60, 200, 90, 80, 70, 70, 80, 60, 60, 60, 60, 160};
    for (int c = 1; c < 13; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    showRecords(m_records, m_model->rowCount());
}

void ResultCompileScreen::toggleResult(int row)
{
    // The Remarks cell's editable flag is the test for whether this grid accepts edits, so a
    // double click on Result does nothing when the writer was not set.
    if (row < 0 || row >= m_model->rowCount() || !(m_model->flags(m_model->index(row, kRemarksColumn)) & Qt::ItemIsEditable))
        return;
    const QString now = m_model->row(row).value(kResultColumn).toString();
    const QString remarks = m_model->row(row).value(kRemarksColumn).toString();
    const qint64 stid = m_model->row(row).value(0).toLongLong();
    if (attempt([&] {
            // toggledResult turns the shown result into the other one; the stored remarks are sent
            // unchanged, and the grid is reloaded only when the write succeeds.
            setResultByHand(db(), rights(), m_session->currentText(), ui::chosenId(m_exam).toLongLong(), stid,
                            toggledResult(now), remarks);
        }))
        loadGrid();
}

void ResultCompileScreen::storePassing()
{
    // Text that is not a number gives 0; anything above 100 is cut to 100, e.g. "150" is shown and
    // stored as 100.
    qint64 value = m_passing->text().toLongLong();
    if (value > 100)
        value = 100;
    m_passing->setText(QString::number(value));
    (value > 100 ? m_passAll : m_byPercent)->setChecked(true);
    attempt([&] { setPassingPercent(db(), rights(), value); });
}

void ResultCompileScreen::compile()
{
    const QString session = m_session->currentText();
    const qint64 exid = ui::chosenId(m_exam).toLongLong();
    qint64 passing = m_passing->text().toLongLong();
    // An empty field compiles with 33, the same value the constructor falls back to.
    if (m_passing->text().trimmed().isEmpty())
        passing = 33;
    m_cancelled = false;
    m_running = true;
    m_compile->setEnabled(false);
    m_cancel->setVisible(true);
    // A range of 1000 shows tenths of a percent: with done 1 of total 3 the bar is set to 333 and
    // the label reads "33.3%".
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_percent->setText(QStringLiteral("0.0%"));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    CompileOutcome outcome;
    const bool ok = attempt([&] {
        outcome = compileResults(db(), rights(), session, exid, passing, [this](qint64 done, qint64 total) {
            // A total of 0 is treated as 1 so the divisions below never divide by zero.
            const qint64 t = std::max<qint64>(total, 1);
            m_progress->setValue(int(done * 1000 / t));
            m_percent->setText(QString::number(double(done) * 100.0 / double(t), 'f', 1) + QStringLiteral("%"));
            // Keeps the window responsive during the long call, so a click on Cancel reaches
            // cancel() and sets m_cancelled; the callback's false return tells compileResults to
            // stop.
            QApplication::processEvents();
            return !m_cancelled;
        });
    });
    QApplication::restoreOverrideCursor();
    m_running = false;
    m_cancel->setVisible(false);
    updateButtons();
    if (!ok) {
        m_percent->setText(QStringLiteral("Not compiled"));
        m_progress->setValue(0);
    } else if (outcome.cancelled) {
        m_percent->setText(QStringLiteral("Cancelled"));
        m_progress->setValue(0);
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Result Compiling"),
                        QStringLiteral("Compiling was cancelled: the results are as they were."));
    } else {
        m_progress->setValue(1000);
        m_percent->setText(QStringLiteral("100%"));
    }
    // Reloads sections and grid in every outcome so the rows shown match what compiling left
    // stored.
    classChosen();
}

void ResultCompileScreen::cancel()
{
    // Read by the progress callback the next time compileResults reports progress; it is cleared
    // again at the start of each compile.
    m_cancelled = true;
}

void ResultCompileScreen::report()
{
    if (!allowed(kResultScreenSection, Right::View))
        return;
    const struct {
        QComboBox* box;
        const char* title;
        const char* text;
    } checks[] = {{m_session, "Session", "Select a Session Please"},
                  {m_exam, "Exam", "Select an exam Please"},
                  {m_class, "Class", "Select a Class Please"},
                  {m_section, "Section", "Select a Section Please"}};
    for (const auto& c : checks) {
        // The session needs only a selected entry, because its text is used rather than an id;
        // exam, class and section also need an id behind the chosen item.
        if (c.box->currentIndex() < 0 || (c.box != m_session && !ui::chosenId(c.box).isValid())) {
            ui::showMessage(this, ui::MessageIcon::Error, QString::fromLatin1(c.title), QString::fromLatin1(c.text));
            return;
        }
    }
    const auto name = [](QComboBox* box) { return ui::chosenName(box); };
    const Query q = resultReportQuery(m_session->currentText(), ui::chosenId(m_exam).toLongLong(),
                                      ui::chosenId(m_class).toLongLong(), ui::chosenId(m_section).toLongLong());
    const ExamReportJob job = resultCompileReport(q, m_session->currentText(), name(m_exam), name(m_class), name(m_section));
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
