/*
 * Screen for a class's exam date sheet. Choosing a session refills the exam list and then runs
 * classChosen, which refills subjects for that session and reloads the grid. Save works only for
 * the active exam and with the Save right. Edit copies a grid row into the fields. Delete removes
 * the row named by the current session, exam, class and subject choices, and Report prints the
 * sheet.
 */
#include "exams/screens/DateSheetScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/DateSheet.h"
#include "exams/Exams.h"
#include "exams/Marks.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

DateSheetScreen::DateSheetScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmDateSheet"));
    setWindowTitle(QStringLiteral("Date SheetStructure"));
    m_model = new GridModel(this);
    m_session = ui::pickList("cboSession");
    m_exam = ui::pickList("cboExam");
    m_class = ui::pickList("cboClass");
    m_subject = ui::pickList("cboSubject");
    m_date = ui::dateBox("dtpDate");
    m_from = ui::lineEdit("txtFrom");
    m_to = ui::lineEdit("txtTo");
    m_from->setMaxLength(20);
    m_to->setMaxLength(20);
    m_from->setText(kDefaultFromTime);
    m_to->setText(kDefaultToTime);
    m_grid = ui::gridView("grdDateSheet");
    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    m_edit = ui::button("cmdEdit", QStringLiteral("Edit"));
    m_delete = ui::button("cmdDelete", QStringLiteral("Delete"));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Session:"), m_session);
    f1->addRow(QStringLiteral("Exam:"), m_exam);
    f1->addRow(QStringLiteral("Class:"), m_class);
    auto* f2 = new QFormLayout;
    f2->addRow(QStringLiteral("Subject:"), m_subject);
    f2->addRow(QStringLiteral("Date:"), m_date);
    auto* times = new QHBoxLayout;
    times->addWidget(m_from);
    times->addWidget(new QLabel(QStringLiteral("To")));
    times->addWidget(m_to);
    f2->addRow(QStringLiteral("From"), times);
    auto* lists = listsFrame({f1, f2});
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Date Sheet")));
    outer->addWidget(lists);
    outer->addWidget(m_grid, 1);
    outer->addLayout(ui::buttonRow({m_save, m_edit, m_delete, m_report, m_close}));
    resize(900, 560);
    // Edit and Delete depend on rights alone. Save is decided in loadGrid and editRow, because it
    // also depends on which exam is chosen.
    enableFor(m_edit, Section::ExaminationBasics, Right::Edit);
    enableFor(m_delete, Section::ExaminationBasics, Right::Delete);

    fillSessionList(*this, m_session, SessionOrder::NewestFirst, m_class, app().currentSession);
    // The default date is ten days ahead; editRow falls back to the same date when a row's date
    // cell cannot be read.
    m_date->setDate(QDate::currentDate().addDays(10));
    connect(m_session, &QComboBox::currentIndexChanged, this, &DateSheetScreen::sessionChosen);
    connect(m_exam, &QComboBox::currentIndexChanged, this, &DateSheetScreen::loadGrid);
    connect(m_class, &QComboBox::currentIndexChanged, this, &DateSheetScreen::classChosen);
    connect(m_save, &QPushButton::clicked, this, &DateSheetScreen::save);
    connect(m_edit, &QPushButton::clicked, this, &DateSheetScreen::editRow);
    connect(m_delete, &QPushButton::clicked, this, &DateSheetScreen::deleteRow);
    connect(m_report, &QPushButton::clicked, this, &DateSheetScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // One call runs the whole chain: session, then exam list, then subjects, then grid, so the
    // screen opens consistent.
    sessionChosen();
}

void DateSheetScreen::sessionChosen()
{
    // The warning appears only when a session is chosen and its exam list comes back empty. With
    // no session at all, it stays quiet.
    if (!fillExamList(*this, m_exam, m_session->currentText()) && !m_session->currentText().isEmpty())
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Exam"),
                        QStringLiteral("Exam is not defined. Please define exam first"));
    // classChosen runs even when there is no exam, so the subjects still follow the new session
    // and the grid is cleared.
    classChosen();
}

void DateSheetScreen::classChosen()
{
    {
        const QSignalBlocker block(m_subject);
        // Unlike the award list, subjects are read for the chosen session.
        attempt([&] { ui::fillPickList(m_subject, subjectItems(db(), m_session->currentText(), ui::chosenId(m_class).toLongLong())); });
    }
    loadGrid();
}

void DateSheetScreen::loadGrid()
{
    // Save is enabled only when the chosen exam is the active one and the user has the Save right.
    // It is recomputed on every load because the exam choice may have changed.
    m_save->setEnabled(isActiveExamChosen(app(), m_session, m_exam) && rights().can(Section::ExaminationBasics, Right::Save));
    const QVariant exam = ui::chosenId(m_exam), cls = ui::chosenId(m_class);
    // A missing exam or class empties the grid instead of leaving the previous class's rows on
    // show.
    if (!exam.isValid() || !cls.isValid()) {
        m_model->clear();
        return;
    }
    Query q;
    if (!attempt([&] { q = dateSheetGrid(db(), m_session->currentText(), exam.toLongLong(), cls.toLongLong()); }))
        return;
    fillGrid(this, db(), q, *m_model, m_grid);
    // Column 1 holds the date. Columns 7 and 8 stay in the model but are hidden from view.
    m_grid->setColumnWidth(1, 110);
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnHidden(7, true);
    m_grid->setColumnHidden(8, true);
}

void DateSheetScreen::save()
{
    DateSheetInput in;
    in.session = m_session->currentText();
    in.exid = ui::chosenId(m_exam).toLongLong();
    in.classId = ui::chosenId(m_class).toLongLong();
    in.sbid = ui::chosenId(m_subject).toLongLong();
    in.date = m_date->date();
    in.fromTime = m_from->text();
    in.toTime = m_to->text();
    // The grid reloads only after a successful save; a refused save leaves the typed fields as
    // they are.
    if (attempt([&] { saveDateSheetRow(db(), rights(), in, app().currentSession); }))
        loadGrid();
}

void DateSheetScreen::editRow()
{
    // The right is checked again here, apart from the button's enabled state.
    if (!allowed(Section::ExaminationBasics, Right::Edit))
        return;
    const QModelIndex at = m_grid->currentIndex();
    if (!at.isValid())
        return;
    const QAbstractItemModel* m = m_grid->model();
    // EditRole reads the raw cell values: the date from column 1, the subject id from column 3 and
    // the times from columns 5 and 6.
    const auto cell = [&](int c) { return m->index(at.row(), c).data(Qt::EditRole); };
    const QDate d = toDate(cell(1));
    m_date->setDate(d.isValid() ? d : QDate::currentDate().addDays(10));
    // The subject is picked by its SBID, so a later Save or Delete acts on this row's subject.
    ui::chooseId(m_subject, cell(3));
    m_from->setText(cell(5).toString());
    m_to->setText(cell(6).toString());
    m_save->setEnabled(isActiveExamChosen(app(), m_session, m_exam) && rights().can(Section::ExaminationBasics, Right::Save));
}

void DateSheetScreen::deleteRow()
{
    // The row to delete is named by the combos, not by the grid selection. Using Edit first points
    // the subject combo at the row being deleted.
    if (attempt([&] {
            deleteDateSheetRow(db(), rights(), m_session->currentText(), ui::chosenId(m_exam).toLongLong(),
                               ui::chosenId(m_class).toLongLong(), ui::chosenId(m_subject).toLongLong());
        }))
        loadGrid();
}

void DateSheetScreen::report()
{
    // Both the exam and the class are needed; either one missing gives the same class message.
    const QVariant exam = ui::chosenId(m_exam), cls = ui::chosenId(m_class);
    if (!exam.isValid() || !cls.isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Class"), QStringLiteral("Select a Class Please"));
        return;
    }
    const ExamReportJob job = dateSheetReport(m_session->currentText(), exam.toLongLong(), cls.toLongLong(),
                                              ui::chosenName(m_exam), ui::chosenName(m_class));
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
