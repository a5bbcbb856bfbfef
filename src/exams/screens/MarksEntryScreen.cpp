/*
 * Lets a user choose class, section and subject for the current session's active exam, then type
 * each pupil's theory or practical marks into an EditableRowsModel grid. Choosing a class refills
 * sections and subjects, and choosing a subject decides which papers may be picked. Each of these
 * paths ends in loadGrid, which rereads the rows and builds a writer that saves a typed mark and
 * returns the updated row. Rights decide whether cells take typing and which buttons work.
 * Refresh, Report and Export use the same selection, while Compile works on the whole exam and
 * then reloads.
 */
#include "exams/screens/MarksEntryScreen.h"

#include "academics/AcademicStructure.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamReports.h"
#include "exams/Exams.h"
#include "exams/ResultCompile.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
constexpr Section kMarksScreenSection = Section::ExamResults;
} // namespace

MarksEntryScreen::MarksEntryScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmMarksEntry"));
    setWindowTitle(QStringLiteral("Marks Entry"));
    m_model = new EditableRowsModel(this);

    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_subject = ui::pickList("cboSubject");
    m_theory = new QRadioButton(QStringLiteral("Theory"));
    m_theory->setObjectName(QStringLiteral("optTheory"));
    m_theory->setChecked(true);
    m_practical = new QRadioButton(QStringLiteral("Prac/Oral"));
    m_practical->setObjectName(QStringLiteral("optPractical"));
    auto* papers = new QButtonGroup(this);
    papers->addButton(m_theory);
    papers->addButton(m_practical);
    m_grid = marksGrid(m_model, kMarksColumn);
    m_records = recordsLabel();
    m_refresh = ui::button("cmdRefresh", QStringLiteral("Refresh"));
    m_report = ui::button("cmdReport", QStringLiteral("&Report"));
    m_compile = ui::button("cmdCompile", QStringLiteral("Complie Results"));
    m_speak = ui::button("cmdSpeek", QStringLiteral("Speek"));
    // No speech engine is part of this program: the button stays hidden.
    m_speak->setVisible(false);
    m_excel = ui::button("cmdExcel", QStringLiteral("Export to Excel"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* choose = new QGroupBox;
    choose->setObjectName(QStringLiteral("fraChoose"));
    auto* ch = new QHBoxLayout(choose);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Class:"), m_class);
    f->addRow(QStringLiteral("Section:"), m_section);
    f->addRow(QStringLiteral("Subject:"), m_subject);
    ch->addLayout(f, 1);
    auto* opts = new QVBoxLayout;
    opts->addWidget(m_theory);
    opts->addWidget(m_practical);
    ch->addLayout(opts);
    ch->addStretch(1);

    auto* below = new QHBoxLayout;
    below->addWidget(m_records);
    below->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Marks Entry")));
    outer->addWidget(choose);
    outer->addWidget(m_grid, 1);
    outer->addLayout(below);
    outer->addLayout(ui::buttonRow({m_refresh, m_report, m_compile, m_speak, m_excel, m_close}));
    resize(1100, 640);

    // The class list is filled before any signal is connected, so no handler runs; classChosen is
    // called once by hand below.
    attempt([&] { ui::fillPickList(m_class, academics::classItems(db())); });
    m_refresh->setVisible(false);
    m_report->setEnabled(rights().can(kMarksScreenSection, Right::View));
    // Compiling needs both Save and Edit, the same pair loadGrid requires before it lets marks be
    // typed.
    m_compile->setEnabled(rights().can(kMarksScreenSection, Right::Save) && rights().can(kMarksScreenSection, Right::Edit));

    connect(m_class, &QComboBox::currentIndexChanged, this, &MarksEntryScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &MarksEntryScreen::sectionChosen);
    connect(m_subject, &QComboBox::currentIndexChanged, this, &MarksEntryScreen::subjectChosen);
    // Only the theory button is connected: in an exclusive group a switch toggles both buttons, so
    // listening to one reloads the grid once per switch.
    connect(m_theory, &QRadioButton::toggled, this, [this](bool) { loadGrid(); });
    connect(m_refresh, &QPushButton::clicked, this, &MarksEntryScreen::refreshRows);
    connect(m_report, &QPushButton::clicked, this, &MarksEntryScreen::report);
    connect(m_compile, &QPushButton::clicked, this, &MarksEntryScreen::compile);
    connect(m_excel, &QPushButton::clicked, this, &MarksEntryScreen::exportToSpreadsheet);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    classChosen();
    // Cleared only after the first classChosen, so a list that starts empty shows no "Select"
    // message on opening.
    m_opening = false;
}

MarksEntryScreen::~MarksEntryScreen() = default;

Paper MarksEntryScreen::paper() const
{
    return m_practical->isChecked() ? Paper::Practical : Paper::Theory;
}

MarksSelection MarksEntryScreen::selection() const
{
    // Session and exam always come from the application's current session and active exam; only
    // class, section and subject come from the lists.
    return {app().currentSession, app().activeExamId, ui::chosenId(m_class).toLongLong(),
            ui::chosenId(m_section).toLongLong(), ui::chosenId(m_subject).toLongLong()};
}

void MarksEntryScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
    {
        // Blocking the subject list while it is cleared and refilled keeps subjectChosen from
        // running on each change; it runs once below.
        const QSignalBlocker block(m_subject);
        const qint64 cls = ui::chosenId(m_class).toLongLong();
        m_subject->clear();
        if (cls > 0)
            attempt([&] { ui::fillPickList(m_subject, subjectItems(db(), app().currentSession, cls)); });
    }
    subjectChosen();
}

void MarksEntryScreen::sectionChosen()
{
    loadGrid();
}

void MarksEntryScreen::subjectChosen()
{
    const MarksSelection s = selection();
    std::vector<Row> subject;
    if (s.classId > 0 && s.sbid > 0)
        attempt([&] {
            subject = db().rows(QStringLiteral("select PrExist from Subjects where SchSession = ? and ClassID = ? and SBID = ?"),
                                {s.session, s.classId, s.sbid});
        });
    // A non-zero PrExist means the subject has a practical paper. With no subject row, both radio
    // buttons end up disabled.
    const bool practical = !subject.empty() && subject.front().value(0).toLongLong() != 0;
    {
        // Forcing theory with signals blocked avoids a second loadGrid from the toggle handler,
        // since loadGrid follows anyway.
        const QSignalBlocker block(m_theory);
        if (!practical)
            m_theory->setChecked(true);
    }
    m_theory->setEnabled(!subject.empty());
    m_practical->setEnabled(practical);
    loadGrid();
}

bool MarksEntryScreen::checkSelection()
{
    if (!classAndSectionChosen(this, m_class, m_section))
        return false;
    if (!ui::chosenId(m_subject).isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Subject"), QStringLiteral("Select a Subject Please."));
        return false;
    }
    return true;
}

void MarksEntryScreen::loadGrid()
{
    const MarksSelection s = selection();
    if (!ui::chosenId(m_class).isValid() || !ui::chosenId(m_section).isValid() || !ui::chosenId(m_subject).isValid()) {
        m_model->setRows({}, {}, {}, {});
        showRecords(m_records, 0);
        if (!m_opening)
            checkSelection();
        return;
    }
    const Paper p = paper();
    std::vector<Row> rows;
    if (!attempt([&] {
            const Query q = marksGrid(s, p);
            rows = db().rows(q.sql, q.binds);
        }))
        return;
    // The two heading sets swap columns 5 to 7 so that the typed marks sit in column 6. Theory
    // shows Mtotal, MObt, PMObt; practical shows PMtotal, PMObt, MObt.
    const QStringList headings = p == Paper::Theory
        ? QStringList{"RollNo", "Name", "ClassName", "SecName", "Subject", "Mtotal", "MObt", "PMObt", "GMTotal", "GMObt",
                      "inWords", "stid", "ClassID"}
        : QStringList{"RollNo", "Name", "ClassName", "SecName", "Subject", "PMtotal", "PMObt", "MObt", "GMTotal", "GMObt",
                      "inWords", "stid", "ClassID"};
    const bool mayType = rights().can(kMarksScreenSection, Right::Save) && rights().can(kMarksScreenSection, Right::Edit);
    EditableRowsModel::Writer write;
    if (mayType)
        write = [this, s, p](int row, int, const QString& text) -> std::optional<Row> {
            Row r = m_model->row(row);
            // Hidden columns 11 (stid) and 12 (ClassID) supply the pupil and class of the marks
            // key.
            const MarksKey key{s.session, s.exid, r.value(11).toLongLong(), r.value(12).toLongLong(), s.sbid};
            std::optional<Row> out;
            attempt([&] {
                const MarksSaved saved = saveMarks(db(), rights(), key, p, text);
                // saveMarks also returns the grand total obtained (column 9) and its words (column
                // 10). If attempt fails, `out` stays empty and the cell keeps its old mark.
                r[kMarksColumn] = saved.marks;
                r[9] = saved.grandObtained;
                r[10] = saved.inWords;
                out = r;
            });
            return out;
        };
    m_model->setRows(headings, std::move(rows), {kMarksColumn}, write);
    m_grid->setColumnHidden(11, true);
    m_grid->setColumnHidden(12, true);
    const int widths[] = {70, 200, 90, 80, 120, 70, 70, 70, 70, 70, 200};
    for (int c = 0; c < 11; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    showRecords(m_records, m_model->rowCount());
    // Starting at 1 keeps Refresh hidden unless the grid is empty and the count reads 0; a failed
    // count also leaves it hidden. The count covers session, exam, class and subject, not the
    // section.
    qint64 existing = 1;
    if (m_model->rowCount() == 0)
        attempt([&] { existing = marksRowCount(db(), s.session, s.exid, s.classId, s.sbid); });
    m_refresh->setVisible(m_model->rowCount() == 0 && existing == 0);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, kMarksColumn));
}

void MarksEntryScreen::refreshRows()
{
    if (!checkSelection())
        return;
    const MarksSelection s = selection();
    if (!attempt([&] { refreshMarksRows(db(), rights(), s.session, s.exid, s.classId, s.sbid); }))
        return;
    loadGrid();
    // Hidden even when the reload still finds no rows.
    m_refresh->setVisible(false);
}

void MarksEntryScreen::report()
{
    if (!allowed(kMarksScreenSection, Right::View) || !checkSelection())
        return;
    const MarksSelection s = selection();
    QString exam;
    attempt([&] {
        // When no exam matches, the exam name stays empty and the report is still shown.
        if (const auto e = findExam(db(), s.session, s.exid))
            exam = e->name;
    });
    const QString subject = ui::chosenName(m_subject);
    const ExamReportJob job = marksEntryReport(marksReportQuery(s), subject, exam, s.session);
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

void MarksEntryScreen::compile()
{
    // No selection check here: compiling covers the whole exam of the session, and the reload
    // shows the outcome for the current lists.
    const MarksSelection s = selection();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    attempt([&] { compileResults(db(), rights(), s.session, s.exid, passingPercent(db())); });
    // The wait cursor is restored after attempt returns, whatever its result.
    QApplication::restoreOverrideCursor();
    loadGrid();
}

void MarksEntryScreen::exportToSpreadsheet()
{
    GridModel grid;
    // With an incomplete selection, the empty grid is still passed on to the export.
    if (checkSelection())
        attempt([&] {
            const Query q = marksGrid(selection(), paper());
            FillGrid(db(), q.sql, q.binds, grid);
        });
    exportGridWithMessages(this, grid, nullptr, QStringLiteral("Marks"));
}

} // namespace school::exams
