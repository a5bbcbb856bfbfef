/*
 * Allots roll numbers for the active exam and checks them one class section at a time. One radio
 * group picks the allotment mode; only the serial mode shows the boys-first or mixed ordering.
 * Choosing a class refills the sections, and any change of class, section or mode reloads both
 * grids: a read-only check grid built from the current session and active exam, and an edit grid
 * in which roll number cells are written to storage one at a time. Save allots numbers for the
 * whole session in the chosen mode, Refresh works on the chosen class and section, and both reload
 * the grids afterwards.
 */
#include "exams/screens/RollNoScreen.h"

#include "academics/AcademicStructure.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/RollNumbers.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/ReportLayout.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

RollNoScreen::RollNoScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmRollNo"));
    setWindowTitle(QStringLiteral("Roll Numbers Alotment"));
    m_checkModel = new GridModel(this);
    m_editModel = new EditableRowsModel(this);
    m_format = new QRadioButton(QStringLiteral("Roll Number by Format (126-B-01)"));
    m_format->setObjectName(QStringLiteral("optFormat"));
    m_studentId = new QRadioButton(QStringLiteral("Student ID as Roll Number"));
    m_studentId->setObjectName(QStringLiteral("optStudentID"));
    m_serial = new QRadioButton(QStringLiteral("Continuous Serial for all classes"));
    m_serial->setObjectName(QStringLiteral("optSerial"));
    m_manual = new QRadioButton(QStringLiteral("Allot Roll Number Mannualy"));
    m_manual->setObjectName(QStringLiteral("optManual"));
    // Manual is checked at the start, so opening the screen changes no roll numbers until Save is
    // confirmed.
    m_manual->setChecked(true);
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* b : {m_format, m_studentId, m_serial, m_manual})
        modes->addButton(b);
    m_boysFirst = new QRadioButton(QStringLiteral("Boys and Girls Separted"));
    m_boysFirst->setObjectName(QStringLiteral("optBoysFirst"));
    // Boys first is the default order; it is sent to allotRollNumbers whatever the mode, although
    // its box is shown only for the serial mode.
    m_boysFirst->setChecked(true);
    m_mixed = new QRadioButton(QStringLiteral("Arrange Classwise Mixed"));
    m_mixed->setObjectName(QStringLiteral("optMixed"));
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_checkGrid = ui::gridView("grdCheck");
    m_editGrid = ui::gridView("grdRollNo");
    m_editGrid->setModel(m_editModel);
    m_editGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::DoubleClicked);
    m_records = recordsLabel();
    m_save = ui::button("cmdSave", QStringLiteral("Save Roll Numbers"));
    m_refresh = ui::button("cmdRefresh", QStringLiteral("Refresh"));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* format = new QGroupBox(QStringLiteral("Format"));
    auto* fv = new QVBoxLayout(format);
    for (QRadioButton* b : {m_format, m_studentId, m_serial})
        fv->addWidget(b);
    m_orderBox = new QGroupBox(QStringLiteral("Order of Roll Numbers"));
    m_orderBox->setObjectName(QStringLiteral("fraOrder"));
    auto* ov = new QHBoxLayout(m_orderBox);
    ov->addWidget(m_boysFirst);
    ov->addWidget(m_mixed);
    fv->addWidget(m_orderBox);
    fv->addWidget(m_manual);
    auto* note = new QLabel(QStringLiteral(
        "If a new student is added after the creation of exam and roll number is not alloted to the new student.  Allot him/her "
        "the roll number by the last manual option (Allot Roll Number Mannualy) and then click REFRESH button."));
    note->setWordWrap(true);
    fv->addWidget(note);
    auto* check = new QGroupBox(QStringLiteral("Check Roll  Numbers"));
    auto* cv = new QVBoxLayout(check);
    auto* lists = new QFormLayout;
    lists->addRow(QStringLiteral("Class:"), m_class);
    lists->addRow(QStringLiteral("Section:"), m_section);
    cv->addLayout(lists);
    cv->addWidget(m_checkGrid, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(format, 1);
    top->addWidget(check, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Manage Roll Numbers")));
    outer->addLayout(top, 1);
    outer->addWidget(m_editGrid, 1);
    outer->addWidget(m_records);
    outer->addLayout(ui::buttonRow({m_save, m_refresh, m_report, m_close}));
    resize(1000, 680);
    // Save and Refresh both write roll numbers, so both need the Save right on the examination
    // basics section.
    enableFor(m_save, Section::ExaminationBasics, Right::Save);
    enableFor(m_refresh, Section::ExaminationBasics, Right::Save);

    attempt([&] { ui::fillPickList(m_class, academics::classItems(db())); });
    // Hidden to match the initial Manual choice; the connection below then shows the order box
    // exactly while Serial is checked.
    m_orderBox->setVisible(false);
    connect(m_serial, &QRadioButton::toggled, m_orderBox, &QWidget::setVisible);
    connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        // buttonToggled fires for the button turning off and the one turning on, so testing on
        // reloads the grids once per change of mode.
        if (on)
            loadGrids();
    });
    connect(m_class, &QComboBox::currentIndexChanged, this, &RollNoScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &RollNoScreen::loadGrids);
    connect(m_save, &QPushButton::clicked, this, &RollNoScreen::saveRollNumbers);
    connect(m_refresh, &QPushButton::clicked, this, &RollNoScreen::refresh);
    connect(m_report, &QPushButton::clicked, this, &RollNoScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Fills the sections for the first class and loads both grids; until a class and section have
    // ids, loadGrids returns without reading anything.
    classChosen();
}

bool RollNoScreen::formatMode() const
{
    // True when roll numbers take the format with letters, such as "126-B-01", rather than a plain
    // integer; both grids and each write use it to choose how the roll number is read and stored.
    return m_format->isChecked();
}

void RollNoScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
    loadGrids();
}

void RollNoScreen::loadGrids()
{
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    if (!cls.isValid() || !sec.isValid())
        return;
    const bool text = formatMode();
    fillGrid(this, db(), rollNoCheckGrid(app().currentSession, app().activeExamId, cls.toLongLong(), sec.toLongLong(), text),
             *m_checkModel, m_checkGrid);
    std::vector<Row> rows;
    attempt([&] {
        const Query q = rollNoEditGrid(cls.toLongLong(), sec.toLongLong(), text);
        rows = db().rows(q.sql, q.binds);
    });
    // Only column 1, the roll number, is editable; its header shows "RNs" in format mode and
    // "RollNo" otherwise.
    m_editModel->setRows({"StID", text ? "RNs" : "RollNo", "Name", "FName", "SecID"}, std::move(rows), {1},
                         [this, text](int row, int, const QString& typed) -> std::optional<Row> {
                             Row r = m_editModel->row(row);
                             if (!attempt([&] { setRollNumber(db(), rights(), r.value(0).toLongLong(), typed, text); }))
                                 return std::nullopt;
                             // The shown cell matches what was sent to setRollNumber: typed text
                             // is trimmed, and blank text shows as an empty (null) cell.
                             r[1] = typed.trimmed().isEmpty() ? QVariant() : QVariant(typed.trimmed());
                             return r;
                         });
    showRecords(m_records, m_editModel->rowCount());
}

void RollNoScreen::saveRollNumbers()
{
    // Allotting works on the whole session and may overwrite numbers already given, so it needs an
    // explicit yes.
    if (!ui::askYesNo(this, QStringLiteral("Allot Roll No."),
                      QStringLiteral("Do you want to allot roll numbers accourding to the current setting?")))
        return;
    // The checked radio button picks the mode; when none of the first three is checked, Manual is
    // sent.
    const RollNoMode mode = m_format->isChecked()      ? RollNoMode::Format
                            : m_studentId->isChecked() ? RollNoMode::StudentId
                            : m_serial->isChecked()    ? RollNoMode::Serial
                                                       : RollNoMode::Manual;
    const SerialOrder order = m_boysFirst->isChecked() ? SerialOrder::BoysFirst : SerialOrder::ClassMixed;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    attempt([&] { allotRollNumbers(db(), rights(), mode, order, app().currentSession); });
    QApplication::restoreOverrideCursor();
    // Reloaded even when allotting failed, so the grids show what is stored either way.
    loadGrids();
}

void RollNoScreen::refresh()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    attempt([&] {
        // Works only on the chosen class and section, for pupils who joined after the exam was
        // created, as the note on the screen explains.
        refreshRollNumbers(db(), rights(), app().currentSession, ui::chosenId(m_class).toLongLong(),
                           ui::chosenId(m_section).toLongLong());
    });
    QApplication::restoreOverrideCursor();
    loadGrids();
}

void RollNoScreen::report()
{
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    if (!cls.isValid() || !sec.isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Class"), QStringLiteral("Select a Class Please"));
        return;
    }
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptStudRollNo"), QStringLiteral("Roll Numbers"));
    r.captionRow(QStringLiteral("Label10"),
                 QStringLiteral("Class : ") + ui::chosenName(m_class) + QStringLiteral("   Sec : ") + ui::chosenName(m_section));
    r.columns({{QStringLiteral("Roll No"), 1000, report::FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 3000},
               {QStringLiteral("Father Name"), 3000},
               {QStringLiteral("Class"), 1300},
               {QStringLiteral("Section"), 1200}},
              300);
    const Query q = rollNoReportQuery(cls.toLongLong(), sec.toLongLong());
    report::ShowReport(this, db(), r, q.sql, q.binds);
}

} // namespace school::exams
