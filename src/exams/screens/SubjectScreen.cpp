/*
 * Manages the subjects of one class in one session. Picking a session or a class reloads the grid
 * from subjectGrid and resets the fields. A grid click or the Edit button copies a row into the
 * fields. Save, Delete, Copy, Report and Synchronize hand the fields or pickers to the exams
 * functions, and most of them then reload and clear. m_editing links editRow, clear and save: it
 * is true only after a row was copied and is sent to saveSubject as in.editing. updateButtons runs
 * at the end of every reload, so the buttons follow the session, the row count and the rights.
 */
#include "exams/screens/SubjectScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamReports.h"
#include "exams/Subjects.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
constexpr Section kSubjectScreenSection = Section::ExaminationBasics;
} // namespace

SubjectScreen::SubjectScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmSubject"));
    setWindowTitle(QStringLiteral("Subject Structure"));
    m_model = new GridModel(this);

    m_session = ui::pickList("cboSession");
    m_class = ui::pickList("cboClass");
    m_grid = ui::gridView("grdSubjects");
    m_sbid = ui::digitsEdit("txtSBID");
    // A subject ID has at most two digits, so it can run from 1 to 99.
    m_sbid->setMaxLength(2);
    m_name = ui::lineEdit("txtSubject");
    m_name->setMaxLength(50);
    m_name->setPlaceholderText(QStringLiteral("Subject Name"));
    // The pattern [^']* accepts any text that contains no single quote, so a quote can never be
    // typed into the name.
    m_name->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), m_name));
    m_shortName = ui::lineEdit("txtShortName");
    m_shortName->setMaxLength(kShortNameLength);
    // The short name allows only letters, digits and underscores, up to kShortNameLength
    // characters: "Math_1" is accepted and "Math-1" is refused.
    m_shortName->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), m_shortName));
    m_total = ui::digitsEdit("txtMTotal");
    m_passing = ui::digitsEdit("txtMPass");
    m_practical = new QCheckBox(QStringLiteral("Practical or Oral Test Exist"));
    m_practical->setObjectName(QStringLiteral("chkPractical"));
    m_pTotal = ui::digitsEdit("txtPMTotal");
    m_pPassing = ui::digitsEdit("txtPMPass");
    // Each marks box takes at most five digits, that is values up to 99999.
    for (QLineEdit* e : {m_total, m_passing, m_pTotal, m_pPassing})
        e->setMaxLength(5);

    m_copy = ui::button("cmdCopy", QStringLiteral("Copy Prev Subjects"));
    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    m_clear = ui::button("cmdClear", QStringLiteral("Clear"));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_edit = ui::button("cmdEdit", QStringLiteral("Edit"));
    m_delete = ui::button("cmdDelete", QStringLiteral("Delete"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));
    m_synch = ui::button("cmdSynch", QStringLiteral("Synchronize"));

    auto* lists = new QHBoxLayout;
    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Session:"), m_session);
    auto* f2 = new QFormLayout;
    f2->addRow(QStringLiteral("Class:"), m_class);
    lists->addLayout(f1);
    lists->addLayout(f2, 1);
    lists->addWidget(m_copy);

    auto* fields = new QGroupBox(QStringLiteral("Subject"));
    fields->setObjectName(QStringLiteral("fraSubject"));
    auto* fl = new QHBoxLayout(fields);
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Subject ID:"), m_sbid);
    left->addRow(QStringLiteral("Subject Name:"), m_name);
    left->addRow(QStringLiteral("Short Name:"), m_shortName);
    auto* theory = new QFormLayout;
    theory->addRow(QStringLiteral("Total Marks:"), m_total);
    theory->addRow(QStringLiteral("Passing Marks:"), m_passing);
    auto* prac = new QFormLayout;
    prac->addRow(m_practical);
    prac->addRow(QStringLiteral("Total Marks:"), m_pTotal);
    prac->addRow(QStringLiteral("Passing Marks:"), m_pPassing);
    fl->addLayout(left, 3);
    fl->addLayout(theory, 2);
    fl->addLayout(prac, 2);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Manage Examination Subjects")));
    outer->addLayout(lists);
    outer->addWidget(fields);
    outer->addWidget(m_grid, 1);
    outer->addLayout(ui::buttonRow({m_save, m_clear, m_edit, m_delete, m_report, m_synch, m_close}));
    resize(900, 600);

    // The lists are filled before the connections are made, so filling does not trigger reload;
    // the constructor calls reload and clear itself at the end.
    fillSessionList(*this, m_session, SessionOrder::NewestFirst, m_class);

    // clear runs after reload so that the next free ID it fetches belongs to the session and class
    // just chosen.
    connect(m_session, &QComboBox::currentIndexChanged, this, [this] { reload(); clear(); });
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { reload(); clear(); });
    // Clicks copy a row only in the current session, which keeps the subjects of earlier sessions
    // out of the editable fields.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (isCurrentSession())
            editRow(i.row());
    });
    // Unlike a click, the Edit button checks the Edit right first and needs a current cell in the
    // grid.
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (!allowed(kSubjectScreenSection, Right::Edit))
            return;
        const QModelIndex i = m_grid->currentIndex();
        if (i.isValid())
            editRow(i.row());
    });
    connect(m_save, &QPushButton::clicked, this, &SubjectScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &SubjectScreen::clear);
    connect(m_delete, &QPushButton::clicked, this, &SubjectScreen::remove);
    connect(m_copy, &QPushButton::clicked, this, &SubjectScreen::copyFromClassBelow);
    connect(m_report, &QPushButton::clicked, this, &SubjectScreen::report);
    connect(m_synch, &QPushButton::clicked, this, &SubjectScreen::synchronize);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    reload();
    clear();
}

SubjectScreen::~SubjectScreen() = default;

QString SubjectScreen::session() const
{
    return m_session->currentText();
}

qint64 SubjectScreen::classId() const
{
    return ui::chosenId(m_class).toLongLong();
}

bool SubjectScreen::isCurrentSession() const
{
    return !session().isEmpty() && session() == app().currentSession;
}

void SubjectScreen::reload()
{
    // classId is 0 when no class is chosen or its ID is not numeric. In that case, or with no
    // session, the grid is emptied and the buttons updated without any query.
    if (session().isEmpty() || classId() == 0) {
        m_model->clear();
        applyGridModel(m_grid, m_model);
        updateButtons();
        return;
    }
    fillGrid(this, db(), subjectGrid(session(), classId()), *m_model, m_grid);
    // These are eight widths in twips, one for each column from the second on.
    applyGridModel(m_grid, m_model, {600, 2600, 1400, 1000, 1000, 900, 1000, 1000});
    updateButtons();
}

void SubjectScreen::updateButtons()
{
    const bool current = isCurrentSession();
    qint64 count = m_model->rowCount();
    // Example: with 16 subjects listed, room is false, so Save and Delete are disabled while Edit
    // and Synchronize stay enabled in the current session.
    const bool room = count < 16;
    m_save->setEnabled(current && room && rights().can(kSubjectScreenSection, Right::Save));
    m_delete->setEnabled(current && room && rights().can(kSubjectScreenSection, Right::Delete));
    m_edit->setEnabled(current);
    m_synch->setEnabled(current);
    m_report->setEnabled(rights().can(kSubjectScreenSection, Right::View));
    // Copying is offered for an empty class that has one below it.
    m_copy->setEnabled(current && count == 0 && m_class->currentIndex() > 0 &&
                       rights().can(kSubjectScreenSection, Right::Save));
}

void SubjectScreen::editRow(int row)
{
    // Rows outside the model, such as -1 from an invalid index, are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_sbid->setText(m_model->value(row, 1).toString());
    m_name->setText(m_model->value(row, 2).toString());
    m_shortName->setText(m_model->value(row, 3).toString());
    m_total->setText(m_model->value(row, 4).toString());
    m_passing->setText(m_model->value(row, 5).toString());
    // Column 6 holds a text flag: any value other than exactly "No", including an empty one, ticks
    // the practical box.
    m_practical->setChecked(m_model->value(row, 6).toString() != QStringLiteral("No"));
    m_pTotal->setText(m_model->value(row, 7).toString());
    m_pPassing->setText(m_model->value(row, 8).toString());
    m_editing = true;
}

void SubjectScreen::clear()
{
    // The marks boxes are reset to "0" rather than emptied.
    for (QLineEdit* e : {m_total, m_passing, m_pTotal, m_pPassing})
        e->setText(QStringLiteral("0"));
    m_name->clear();
    m_shortName->clear();
    m_practical->setChecked(false);
    m_editing = false;
    // next stays 1 when no session or class is chosen, and also when nextSubjectId throws, because
    // the assignment inside attempt then never happens.
    qint64 next = 1;
    if (!session().isEmpty() && classId() > 0)
        attempt([&] { next = nextSubjectId(db(), session(), classId()); });
    m_sbid->setText(QString::number(next));
    m_name->setFocus();
}

void SubjectScreen::save()
{
    // Every field is passed as raw text with the editing flag. This method checks nothing itself,
    // and app().currentSession is passed alongside the chosen session.
    SubjectInput in;
    in.session = session();
    in.classId = classId();
    in.sbid = m_sbid->text();
    in.name = m_name->text();
    in.shortName = m_shortName->text();
    in.total = m_total->text();
    in.passing = m_passing->text();
    in.practical = m_practical->isChecked();
    in.practicalTotal = m_pTotal->text();
    in.practicalPassing = m_pPassing->text();
    in.editing = m_editing;
    // On failure the fields keep their values so the user can correct them; only success reloads
    // and clears.
    if (!attempt([&] { saveSubject(db(), rights(), in, app().currentSession); }))
        return;
    reload();
    clear();
}

void SubjectScreen::remove()
{
    // An empty or blank ID returns silently, without asking anything.
    const QString sbid = m_sbid->text().trimmed();
    if (sbid.isEmpty())
        return;
    if (!ui::askYesNo(this, QStringLiteral("delete"), QStringLiteral("Are you sure to delete this subject?")))
        return;
    // A non-numeric ID becomes 0 through toLongLong.
    if (!attempt([&] { deleteSubject(db(), rights(), session(), classId(), sbid.toLongLong(), app().currentSession); }))
        return;
    reload();
    clear();
}

void SubjectScreen::copyFromClassBelow()
{
    // The class name is fetched only to word the question.
    const QString name = academics::className(db(), ui::chosenId(m_class));
    if (!ui::askYesNo(this, QStringLiteral("Compy Subjects"),
                      QStringLiteral("Do you want to copy all the subjects of previous class to class : ") + name +
                          QStringLiteral(" ?")))
        return;
    // Unlike save, this reloads and clears whether or not the copy succeeded, so the grid shows
    // what the database now holds.
    attempt([&] { copySubjectsFromClassBelow(db(), rights(), session(), classId(), app().currentSession); });
    reload();
    clear();
}

void SubjectScreen::report()
{
    // The report needs the View right and a chosen class.
    if (!allowed(kSubjectScreenSection, Right::View) || classId() == 0)
        return;
    const ExamReportJob job = classSubjectsReport(session(), classId(), academics::className(db(), ui::chosenId(m_class)));
    // The layout and the query with its binds built by classSubjectsReport go straight to the
    // preview.
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

void SubjectScreen::synchronize()
{
    if (!allowed(kSubjectScreenSection, Right::Edit))
        return;
    // The two exception types are caught here rather than through attempt, so the wait cursor is
    // restored before either message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    QString failure;
    try {
        // Only the session is passed: the synchronizing is not limited to the chosen class.
        synchronizeSubjects(db(), rights(), session());
        ok = true;
    } catch (const DbError& e) {
        failure = e.message();
    } catch (const RightsError& e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (ok)
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Synch"), QStringLiteral("Synching completed."));
    else
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Subject Synch"), failure);
}

} // namespace school::exams
