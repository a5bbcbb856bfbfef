/*
 * Lets the marks of the active test be typed pupil by pupil for one class, section and subject in
 * the current session. Choosing a class refills the section and subject lists and then loads the
 * grid; changing the section or subject reloads it. Each edit goes through a writer closure that
 * calls saveTestMarks and writes the returned value back into the row. selection() bundles the
 * current session, app().activeTestId and the three pickers, and loadGrid, setTotal and report all
 * read it. m_opening silences the selection messages while the constructor makes its first
 * classChosen call.
 */
#include "exams/screens/TestMarksEntryScreen.h"

#include "academics/AcademicStructure.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/TestReports.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
constexpr Section kTestMarksSection = Section::TestManagement;
} // namespace

TestMarksEntryScreen::TestMarksEntryScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmTestMarksEntry"));
    setWindowTitle(QStringLiteral("Test Marks Entry"));
    m_model = new EditableRowsModel(this);
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_subject = ui::pickList("cboSubject");
    m_total = ui::digitsEdit("txtTotal");
    // The total box takes at most three digits; it starts at 100, the same default loadGrid uses
    // when the grid has no total.
    m_total->setMaxLength(3);
    m_total->setText(QStringLiteral("100"));
    m_set = ui::button("cmdSet", QStringLiteral("Set"));
    m_grid = marksGrid(m_model, kMarksColumn);
    m_report = ui::button("cmdReport", QStringLiteral("&Report"));
    m_speak = ui::button("cmdSpeak", QStringLiteral("Speak"));
    // No speech engine is part of this program: the button stays hidden.
    m_speak->setVisible(false);
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Class:"), m_class);
    f->addRow(QStringLiteral("Section:"), m_section);
    f->addRow(QStringLiteral("Subject:"), m_subject);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(m_total);
    totalRow->addWidget(m_set);
    totalRow->addStretch(1);
    f->addRow(QStringLiteral("Set Total Marks"), totalRow);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Test Marks Entry")));
    outer->addLayout(f);
    outer->addWidget(m_grid, 1);
    outer->addLayout(ui::buttonRow({m_report, m_speak, m_close}));
    resize(900, 600);

    // The classes are listed before the signals are connected, so filling does not call
    // classChosen; the constructor calls it once at the end instead.
    attempt([&] { ui::fillPickList(m_class, academics::classItems(db())); });
    // Both the Save and the Edit rights are needed to set the total, and loadGrid applies the same
    // test before typing marks.
    const bool mayType = rights().can(kTestMarksSection, Right::Save) && rights().can(kTestMarksSection, Right::Edit);
    m_set->setEnabled(mayType);
    m_report->setEnabled(rights().can(kTestMarksSection, Right::View));

    connect(m_class, &QComboBox::currentIndexChanged, this, &TestMarksEntryScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &TestMarksEntryScreen::loadGrid);
    connect(m_subject, &QComboBox::currentIndexChanged, this, &TestMarksEntryScreen::loadGrid);
    connect(m_set, &QPushButton::clicked, this, &TestMarksEntryScreen::setTotal);
    connect(m_total, &QLineEdit::returnPressed, this, &TestMarksEntryScreen::setTotal);
    connect(m_report, &QPushButton::clicked, this, &TestMarksEntryScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // This runs before m_opening is cleared, so an incomplete first selection raises no message.
    classChosen();
    m_opening = false;
}

TestMarksEntryScreen::~TestMarksEntryScreen() = default;

TestMarksSelection TestMarksEntryScreen::selection() const
{
    // The fields follow TestMarksSelection's order: session, test ID, class ID, section ID and the
    // trimmed subject text, which is used as the short name.
    return {app().currentSession, app().activeTestId, ui::chosenId(m_class).toLongLong(),
            ui::chosenId(m_section).toLongLong(), m_subject->currentText().trimmed()};
}

void TestMarksEntryScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
    {
        // The blocker keeps clear and addItems from calling loadGrid for each change, so the grid
        // loads once, after the block ends.
        const QSignalBlocker block(m_subject);
        m_subject->clear();
        const qint64 cls = ui::chosenId(m_class).toLongLong();
        if (cls > 0)
            attempt([&] {
                m_subject->addItems(testSubjects(db(), app().currentSession, cls));
                // The first subject is chosen whenever the class has any.
                m_subject->setCurrentIndex(m_subject->count() > 0 ? 0 : -1);
            });
    }
    loadGrid();
}

bool TestMarksEntryScreen::checkSelection()
{
    if (!classAndSectionChosen(this, m_class, m_section))
        return false;
    if (m_subject->currentIndex() < 0) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Subject"), QStringLiteral("Select a Subject Please."));
        return false;
    }
    return true;
}

void TestMarksEntryScreen::loadGrid()
{
    // If the class, section or subject is missing, the grid is emptied; checkSelection then
    // explains what is missing, except while the screen is opening.
    if (!ui::chosenId(m_class).isValid() || !ui::chosenId(m_section).isValid() || m_subject->currentIndex() < 0) {
        m_model->setRows({}, {}, {}, {});
        if (!m_opening)
            checkSelection();
        return;
    }
    const TestMarksSelection s = selection();
    std::vector<Row> rows;
    // A database failure shows the database's own words; a subject without marks rows asks
    // for the test to be saved again.
    if (!attempt([&] { rows = testMarksGrid(db(), s); })) {
        m_model->setRows({}, {}, {}, {});
        return;
    }
    const bool mayType = rights().can(kTestMarksSection, Right::Save) && rights().can(kTestMarksSection, Right::Edit);
    // Without both rights no writer is set.
    EditableRowsModel::Writer write;
    if (mayType)
        write = [this, s](int row, int, const QString& text) -> std::optional<Row> {
            Row r = m_model->row(row);
            std::optional<Row> out;
            attempt([&] {
                r[kMarksColumn] = saveTestMarks(db(), rights(), s, r.value(0).toLongLong(), text, app().currentSession);
                out = r;
            });
            return out;
        };
    // The total comes from the first row's column 5. Example: short name "ENG" gives the header
    // "TotalOfENG", and its value shows in the box; with no rows or a null value it shows 100.
    const QString total = rows.empty() || rows.front().value(5).isNull() ? QStringLiteral("100")
                                                                         : rows.front().value(5).toString();
    m_model->setRows({"Stid", "CNO", "Name", "ClassName", "SecName", "TotalOf" + s.shortName, s.shortName, "TestID", "RollNo"},
                     std::move(rows), {kMarksColumn}, write);
    // Stid, TestID and RollNo stay in the model but are hidden from view.
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(7, true);
    m_grid->setColumnHidden(8, true);
    // Widths apply to columns 1 to 6; the first entry is never read.
    const int widths[] = {0, 60, 240, 100, 100, 100, 100};
    for (int c = 1; c < 7; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_total->setText(total);
    // The cursor lands on the first pupil's marks cell, so typing can start at once.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, kMarksColumn));
}

void TestMarksEntryScreen::setTotal()
{
    // checkSelection shows its own message when something is missing.
    if (!checkSelection())
        return;
    bool changed = false;
    if (!attempt([&] { changed = setTestTotal(db(), rights(), selection(), m_total->text(), app().currentSession); }))
        return;
    // The grid reloads only when setTestTotal reports a change.
    if (changed)
        loadGrid();
}

void TestMarksEntryScreen::report()
{
    // The View right is checked before the selection, so a user without it sees no selection
    // message.
    if (!allowed(kTestMarksSection, Right::View) || !checkSelection())
        return;
    const TestMarksSelection s = selection();
    QString subject, test;
    // Both lookups share one attempt; if it fails, or no test is found, the report still runs with
    // empty names.
    attempt([&] {
        subject = subjectNameOf(db(), s.session, s.classId, s.shortName);
        if (const auto t = findTest(db(), s.session, s.testId))
            test = t->name;
    });
    const ExamReportJob job = testMarksEntryReport(s, subject, test);
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
