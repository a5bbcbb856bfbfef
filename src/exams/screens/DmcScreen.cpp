/*
 * One screen serves both the marks certificate and the progress report. Its variant hides the
 * controls of the other use for as long as the screen is open. selection() gathers the session,
 * exam, class, section and typed STID into the CardSelection that every print action uses. The
 * grid lists the section's pupils filtered by name, and clicking a pupil fills the STID, roll
 * number and name. The spacing value is read from the database at start and written back on each
 * change. Update recomputes the session's results and then reloads the grid.
 */
#include "exams/screens/DmcScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/Refusal.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/Exams.h"
#include "exams/ResultCards.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

DmcScreen::DmcScreen(ScreenContext& ctx, const QString& variant, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmDMC"));
    setWindowTitle(QStringLiteral("Detailed Marks Certificate"));
    m_model = new GridModel(this);
    m_session = ui::pickList("cboSession");
    m_exam = ui::pickList("cboExam");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_rollNo = ui::digitsEdit("txtRollNo");
    m_stid = ui::digitsEdit("txtSTID");
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("lblName"));
    m_search = ui::lineEdit("txtSearch");
    m_grid = ui::gridView("grdStudents");
    m_records = recordsLabel();
    m_spacing = new QSpinBox;
    m_spacing->setObjectName(QStringLiteral("txtSpacing"));
    m_spacing->setRange(0, 50);
    m_picture = ui::button("cmdPicture", QStringLiteral("DMC with Picture"));
    m_update = ui::button("cmdUpdate", QStringLiteral("Update"));
    m_show = ui::button("cmdShow", QStringLiteral("Show DMC"));
    m_progress = ui::button("cmdProgress", QStringLiteral("Progress Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Session:"), m_session);
    m_examLabel = new QLabel(QStringLiteral("Exam:"));
    f1->addRow(m_examLabel, m_exam);
    auto* f2 = new QFormLayout;
    f2->addRow(QStringLiteral("Class:"), m_class);
    f2->addRow(QStringLiteral("Section:"), m_section);
    auto* f3 = new QFormLayout;
    f3->addRow(QStringLiteral("Roll #"), m_rollNo);
    f3->addRow(QStringLiteral("STID:"), m_stid);
    f3->addRow(QString(), m_name);
    auto* lists = listsFrame({f1, f2, f3});
    auto* search = new QFormLayout;
    search->addRow(QStringLiteral("Search by Name:"), m_search);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_records);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Internal Spacing:")));
    bar->addWidget(m_spacing);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Detailed Marks Certificate")));
    outer->addWidget(lists);
    outer->addLayout(search);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bar);
    outer->addLayout(ui::buttonRow({m_picture, m_update, m_show, m_progress, m_close}));
    resize(1000, 620);

    // What an entry hides stays hidden while the screen is open.
    if (variant == QStringLiteral("Progress")) {
        m_show->setVisible(false);
        m_exam->setVisible(false);
        m_examLabel->setVisible(false);
    } else {
        m_progress->setVisible(false);
        m_update->setVisible(false);
    }
    // The three print buttons need the View right, while Update needs Save.
    for (QPushButton* b : {m_picture, m_show, m_progress})
        enableFor(b, Section::ExamResults, Right::View);
    enableFor(m_update, Section::ExamResults, Right::Save);

    // Spacing is read only when a session list could be filled. Otherwise, or when the read fails,
    // it stays at 3.
    int spacing = 3;
    if (fillSessionList(*this, m_session, SessionOrder::OldestFirst, m_class))
        attempt([&] { spacing = internalSpacing(db()); });
    {
        const QSignalBlocker block(m_spacing);
        m_spacing->setValue(spacing);
    }
    connect(m_session, &QComboBox::currentIndexChanged, this, &DmcScreen::sessionChosen);
    connect(m_exam, &QComboBox::currentIndexChanged, this, &DmcScreen::loadGrid);
    connect(m_class, &QComboBox::currentIndexChanged, this, &DmcScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &DmcScreen::loadGrid);
    connect(m_search, &QLineEdit::textChanged, this, &DmcScreen::loadGrid);
    // Every step of the spinner is written to the database at once, under the user's rights; a
    // refusal is reported through attempt.
    connect(m_spacing, &QSpinBox::valueChanged, this, [this](int v) { attempt([&] { setInternalSpacing(db(), rights(), v); }); });
    // Grid columns 1, 2 and 3 hold the STID, roll number and name that resultCardPupils lists.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        const QAbstractItemModel* m = m_grid->model();
        m_stid->setText(m->index(i.row(), 1).data().toString());
        m_rollNo->setText(m->index(i.row(), 2).data().toString());
        m_name->setText(m->index(i.row(), 3).data().toString());
    });
    // Clearing the STID clears the name. Typing an STID by hand does not look the name up.
    connect(m_stid, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            m_name->clear();
    });
    connect(m_show, &QPushButton::clicked, this, &DmcScreen::showDmc);
    connect(m_picture, &QPushButton::clicked, this, &DmcScreen::dmcWithPicture);
    connect(m_progress, &QPushButton::clicked, this, &DmcScreen::progressReport);
    connect(m_update, &QPushButton::clicked, this, &DmcScreen::update);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    sessionChosen();
}

CardSelection DmcScreen::selection() const
{
    CardSelection s;
    s.session = m_session->currentText();
    // isHidden reflects the explicit hide from the Progress variant even before the window is
    // shown, so that variant always carries exam 0.
    s.exid = !m_exam->isHidden() ? ui::chosenId(m_exam).toLongLong() : 0;
    s.classId = ui::chosenId(m_class).toLongLong();
    s.secId = ui::chosenId(m_section).toLongLong();
    // An empty or non-numeric STID becomes 0.
    s.stid = m_stid->text().toLongLong();
    return s;
}

void DmcScreen::sessionChosen()
{
    fillExamList(*this, m_exam, m_session->currentText());
    classChosen();
}

void DmcScreen::classChosen()
{
    fillSectionList(*this, m_section, m_class);
    loadGrid();
}

void DmcScreen::loadGrid()
{
    CardSelection s = selection();
    // The grid lists every pupil of the section, whatever STID is typed in.
    s.stid = 0;
    // With no session chosen, the grid keeps its previous rows.
    if (s.session.isEmpty())
        return;
    fillGrid(this, db(), resultCardPupils(s, m_search->text()), *m_model, m_grid);
    showRecords(m_records, m_model->rowCount());
}

void DmcScreen::showDmc()
{
    if (!allowed(Section::ExamResults, Right::View))
        return;
    ExamReportJob job;
    if (!attempt([&] {
            job = dmcReport(db(), selection(), ui::chosenName(m_exam));
        }))
        return;
    report::ShowLayout(this, db(), job.layout, job.query.sql, job.query.binds);
}

void DmcScreen::dmcWithPicture()
{
    if (!allowed(Section::ExamResults, Right::View))
        return;
    attempt([&] {
        // The HTML is saved as DMC1.htm in the student images folder and opened there. An empty
        // path means saving failed, and the Refusal carries the document's own error text.
        HtmlDocument html = dmcHtml(db(), selection(), m_spacing->value());
        if (html.saveInAndOpen(DocumentFolder::StudentImages, QStringLiteral("DMC1.htm")).isEmpty())
            throw Refusal(QStringLiteral("DMC"), html.errorString());
    });
}

void DmcScreen::progressReport()
{
    if (!allowed(Section::ExamResults, Right::View))
        return;
    ExamReportJob job;
    CardSelection s = selection();
    // The progress report is always built without an exam, even if one were chosen.
    s.exid = 0;
    if (!attempt([&] { job = exams::progressReport(db(), s); }))
        return;
    report::ShowLayout(this, db(), job.layout, job.query.sql, job.query.binds);
}

void DmcScreen::update()
{
    // attempt returns its outcome instead of throwing, so the busy cursor is restored whether or
    // not the update succeeds.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool ok = attempt([&] { updateSessionResults(db(), rights(), m_session->currentText(), app().currentSession); });
    QApplication::restoreOverrideCursor();
    if (ok)
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Update"), QStringLiteral("Results updated."));
    // The grid reloads after a failed update as well.
    loadGrid();
}

} // namespace school::exams
