/*
 * Implements three record screens and the factories that open them: parental instructions per
 * pupil, complaints per pupil, and a contact list of persons sorted into groups. Each constructor
 * builds its widgets, connects them to slots and enables the Save, Delete, Edit and report buttons
 * through enableFor, using a section constant. Database work goes to free functions such as
 * saveInstruction, saveComplaint and savePerson, each run inside attempt; a false result stops the
 * slot before any refresh. The screens keep a few ids in members (chosen pupil, current record
 * number) that clear, load and save overwrite in turn, so call order decides which record a Save
 * or Delete touches. registerRegisterNotesScreens adds one factory per screen, and each factory
 * returns nullptr when the context has no database.
 */
#include "students/screens/RegisterNotesScreens.h"

#include "core/AppContext.h"
#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "store/ColumnLimits.h"
#include "students/Complaints.h"
#include "students/ParentalInstructions.h"
#include "students/Persons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace school::students {

namespace {

// The instruction and complaint screens check rights against one section and the contact list
// against another. Both enableFor and allowed receive these constants.
constexpr Section kNotesScreenSection = Section::AttendanceComplaints;
constexpr Section kContactScreenSection = Section::AdmissionWithdrawal;

// The length limit is the one columnLength reports for the table and column the text is saved
// into. The box therefore caps input at what that column is set to hold.
QLineEdit* notesBox(const char* name, const char* table, const char* column)
{
    QLineEdit* box = ui::lineEdit(name);
    ui::limitLength(box, columnLength(QString::fromLatin1(table), QString::fromLatin1(column)));
    return box;
}

// An invalid QVariant from chosenId becomes nullopt, and any other value becomes its qint64 id.
// Callers treat nullopt as "no class" or "no section" chosen.
std::optional<qint64> notesChosen(const QComboBox* box)
{
    const QVariant id = ui::chosenId(box);
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

} // namespace

// ---- frmParInst -----------------------------------------------------------------------------

ParInstScreen::ParInstScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmParInst"));
    setWindowTitle(QStringLiteral("Parental Instructions"));
    setProperty("opensMaximised", true);
    // Both models are parented to the screen, so Qt deletes them with it.
    m_pupils = new GridModel(this);
    m_instructions = new GridModel(this);

    m_pupilGrid = ui::gridView("grdStudents");
    auto* left = new QVBoxLayout;
    auto* leftForm = new QFormLayout;
    m_class = ui::formRow(leftForm, QStringLiteral("Class:"), ui::pickList("cboClass"));
    m_section = ui::formRow(leftForm, QStringLiteral("Section:"), ui::pickList("cboSection"));
    m_search = ui::formRow(leftForm, QStringLiteral("Search by Name:"), ui::lineEdit("txtSearch"));
    left->addLayout(leftForm);
    left->addWidget(m_pupilGrid, 1);

    m_snoLabel = ui::valueLabel("lblSNO", 80, true);
    m_stidLabel = ui::valueLabel("lblSTID", 80, true);
    auto* ids = new QHBoxLayout;
    ids->addWidget(new QLabel(QStringLiteral("SNO:")));
    ids->addWidget(m_snoLabel);
    ids->addSpacing(20);
    ids->addWidget(new QLabel(QStringLiteral("ST ID:")));
    ids->addWidget(m_stidLabel);
    ids->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(ids);
    m_date = ui::formRow(form, QStringLiteral("Date:"), ui::dateBox("dtpDate"));
    m_person = ui::formRow(form, QStringLiteral("Person Name:"), notesBox("txtPName", "ParentalInst", "PName"));
    m_relation = ui::formRow(form, QStringLiteral("Relationship:"), notesBox("txtRelation", "ParentalInst", "Relation"));
    m_detail = ui::formRow(form, QStringLiteral("Details:"), notesBox("txtDetail", "ParentalInst", "Detail"));
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* clearButton = ui::button("cmdClear", QStringLiteral("Clear"));
    auto* del = ui::button("cmdDelete", QStringLiteral("Delete"));
    m_instGrid = ui::gridView("grdInstructions");
    m_selected = new QRadioButton(QStringLiteral("Selected Student"));
    m_selected->setObjectName(QStringLiteral("optSelected"));
    m_selected->setChecked(true);
    m_wholeSection = new QRadioButton(QStringLiteral("All Students of the Section"));
    m_wholeSection->setObjectName(QStringLiteral("optSection"));
    auto* reportButton = ui::button("cmdReport", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* options = new QHBoxLayout;
    options->addWidget(m_selected);
    options->addWidget(m_wholeSection);
    options->addStretch(1);
    options->addWidget(reportButton);
    options->addWidget(close);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(ui::buttonRow({save, clearButton, del}));
    right->addWidget(m_instGrid, 1);
    right->addLayout(options);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Parental Instructions")));
    outer->addLayout(body, 1);
    resize(1100, 620);

    connect(m_class, &QComboBox::currentIndexChanged, this, &ParInstScreen::classChanged);
    connect(m_section, &QComboBox::currentIndexChanged, this, &ParInstScreen::refreshPupils);
    connect(m_search, &QLineEdit::textChanged, this, &ParInstScreen::refreshPupils);
    // A single click on a pupil row is enough to switch pupils.
    connect(m_pupilGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { choosePupil(i.row()); });
    // A single click only records the instruction number from column 1 for Delete; the form is
    // filled only on double click. Delete can therefore act on a clicked row that differs from the
    // one loaded in the form.
    connect(m_instGrid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        m_chosenInstruction = m_instructions->value(i.row(), 1).toLongLong();
    });
    connect(m_instGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadInstruction(i.row()); });
    connect(save, &QPushButton::clicked, this, &ParInstScreen::save);
    connect(clearButton, &QPushButton::clicked, this, &ParInstScreen::clear);
    connect(del, &QPushButton::clicked, this, &ParInstScreen::remove);
    connect(reportButton, &QPushButton::clicked, this, &ParInstScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Buttons are enabled by rights once at construction. report and remove still check or guard
    // again when they run.
    enableFor(save, kNotesScreenSection, Right::Save);
    enableFor(del, kNotesScreenSection, Right::Delete);
    enableFor(reportButton, kNotesScreenSection, Right::View);

    // m_class is filled with its signals blocked, so classChanged does not fire during the fill.
    // Index -1 leaves no class chosen, and classChanged is then called once explicitly.
    attempt([&] {
        const QSignalBlocker block(m_class);
        ui::fillPickList(m_class, FillListItems(db(), QStringLiteral("select ClassID, Name from Classes order by ClassID"),
                                                {}, true, false));
        m_class->setCurrentIndex(-1);
    });
    // classChanged fills the sections and the pupil grid. clear runs last so the form starts with
    // today's date and whatever number proposeNumber can give.
    classChanged();
    clear();
}

// With a class chosen, only its sections are listed; for example, class 3 fills from Sect where
// ClassID = 3. With no class, every section is listed and the index is forced to -1, so no section
// filter applies. m_section's signals are blocked during the fill, so refreshPupils is called once
// at the end instead.
void ParInstScreen::classChanged()
{
    attempt([&] {
        const QSignalBlocker block(m_section);
        const std::optional<qint64> cls = notesChosen(m_class);
        ui::fillPickList(m_section, cls ? FillListItems(db(), QStringLiteral("select SecID, Name from Sect where ClassID = ? "
                                                                             "order by SecID"),
                                                        {*cls}, true, false)
                                        : FillListItems(db(), QStringLiteral("select SecID, Name from Sect order by SecID"),
                                                        {}, true, false));
        // With a class chosen, the index left by fillPickList is kept. With none, -1 means no
        // section is chosen.
        m_section->setCurrentIndex(cls ? m_section->currentIndex() : -1);
    });
    refreshPupils();
}

// The pupil grid is filled from the class and section (nullopt when not chosen) and the search
// text. Because of the textChanged connection, this runs on every keystroke in the search box.
void ParInstScreen::refreshPupils()
{
    fillGrid(this, db(), activePupilGrid(notesChosen(m_class), notesChosen(m_section), m_search->text()), *m_pupils,
             m_pupilGrid);
    applyGridModel(m_pupilGrid, m_pupils, {800, 1900, 1800, 900, 900});
}

// The bounds check returns early on rows outside the model, including -1. The pupil id comes from
// column 1 and must be set before clear, because clear's proposeNumber uses m_stid to find the
// next number for this pupil.
void ParInstScreen::choosePupil(int row)
{
    if (row < 0 || row >= m_pupils->rowCount())
        return;
    m_stid = m_pupils->value(row, 1).toLongLong();
    m_stidLabel->setText(QString::number(m_stid));
    clear();
    refreshInstructions();
}

// Resetting m_chosenInstruction means a Delete after any reload needs a fresh click on a row.
void ParInstScreen::refreshInstructions()
{
    m_chosenInstruction = 0;
    fillGrid(this, db(), instructionGrid(m_stid), *m_instructions, m_instGrid);
    applyGridModel(m_instGrid, m_instructions, {600, 800, 1300, 1500, 1200, 4500});
}

// m_sno stays 0 when no pupil is chosen or nextInstructionNumber fails, and 0 leaves the label
// empty rather than showing 0. Whatever m_sno holds is what the next save sends.
void ParInstScreen::proposeNumber()
{
    m_sno = 0;
    if (m_stid > 0)
        attempt([&] { m_sno = nextInstructionNumber(db(), m_stid); });
    m_snoLabel->setText(m_sno > 0 ? QString::number(m_sno) : QString());
}

// In this grid, column 1 is the instruction number, 2 the pupil, 3 the date and 4 to 6 the texts.
// Loading also sets m_stid and m_chosenInstruction from the row, so Save and Delete then act on
// this instruction.
void ParInstScreen::loadInstruction(int row)
{
    if (row < 0 || row >= m_instructions->rowCount())
        return;
    m_sno = m_instructions->value(row, 1).toLongLong();
    m_chosenInstruction = m_sno;
    m_stid = m_instructions->value(row, 2).toLongLong();
    m_snoLabel->setText(QString::number(m_sno));
    m_stidLabel->setText(QString::number(m_stid));
    m_date->setDate(toDate(m_instructions->value(row, 3)));
    m_person->setText(m_instructions->value(row, 4).toString());
    m_relation->setText(m_instructions->value(row, 5).toString());
    m_detail->setText(m_instructions->value(row, 6).toString());
}

// saveInstruction receives the current pupil, the number in m_sno and the form texts. If attempt
// reports failure, m_sno, the label and the grid are left as they were.
void ParInstScreen::save()
{
    qint64 saved = 0;
    if (!attempt([&] {
            saved = saveInstruction(db(), rights(),
                                    {m_stid, m_sno, m_date->date(), m_person->text(), m_relation->text(), m_detail->text()});
        }))
        return;
    // The number stays: saving again changes this instruction until Clear.
    m_sno = saved;
    m_snoLabel->setText(QString::number(saved));
    // refreshInstructions also resets m_chosenInstruction to 0.
    refreshInstructions();
}

// Only the entry fields and the number change; m_stid and both grids are kept. proposeNumber runs
// last, so a new number is drawn for the pupil still chosen.
void ParInstScreen::clear()
{
    m_person->clear();
    m_relation->clear();
    m_detail->clear();
    m_date->setDate(QDate::currentDate());
    proposeNumber();
}

// Both ids must be positive. m_chosenInstruction comes only from a click or a double click on the
// instruction grid. After a delete, the grid is reloaded and clear proposes a new number.
void ParInstScreen::remove()
{
    if (m_stid <= 0 || m_chosenInstruction <= 0)
        return;
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do you want to delete this instruction?")))
        return;
    if (!attempt([&] { deleteInstruction(db(), rights(), m_stid, m_chosenInstruction); }))
        return;
    refreshInstructions();
    clear();
}

// Rights are checked here as well as through enableFor. Selected mode needs a chosen pupil;
// section mode needs both class and section, otherwise nothing opens. parentalReport gets either
// the pupil id alone or nullopt plus class and section.
void ParInstScreen::report()
{
    if (!allowed(kNotesScreenSection, Right::View))
        return;
    StudentReport r;
    if (m_selected->isChecked()) {
        if (m_stid <= 0)
            return;
        r = parentalReport(m_stid);
    } else {
        const std::optional<qint64> cls = notesChosen(m_class), sec = notesChosen(m_section);
        if (!cls || !sec)
            return;
        r = parentalReport(std::nullopt, *cls, *sec);
    }
    report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

// ---- frmComplaints --------------------------------------------------------------------------

ComplaintScreen::ComplaintScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmComplaints"));
    setWindowTitle(QStringLiteral("Complaints"));
    m_complaints = new GridModel(this);
    // m_searchRows holds the hits of a search by id text that matched several pupils.
    m_searchRows = new GridModel(this);

    auto* pupil = new QGroupBox(QStringLiteral("Student Information"));
    pupil->setObjectName(QStringLiteral("fraStudent"));
    auto* pupilForm = new QFormLayout(pupil);
    m_stidBox = ui::formRow(pupilForm, QStringLiteral("Student ID:"), ui::digitsEdit("txtStID"));
    m_name = ui::formRow(pupilForm, QStringLiteral("Name:"), ui::valueLabel("lblName", 80, true));
    m_father = ui::formRow(pupilForm, QStringLiteral("Father Name:"), ui::valueLabel("lblFName", 80, true));
    m_class = ui::formRow(pupilForm, QStringLiteral("Class:"), ui::valueLabel("lblClass", 80, true));
    m_section = ui::formRow(pupilForm, QStringLiteral("Section:"), ui::valueLabel("lblSection", 80, true));

    auto* form = new QFormLayout;
    m_cpidLabel = ui::formRow(form, QStringLiteral("Complaint ID:"), ui::valueLabel("lblCpID", 80, true));
    m_date = ui::formRow(form, QStringLiteral("Date:"), ui::dateBox("dtpDate"));
    m_lodgedBy = ui::formRow(form, QStringLiteral("Lodged by:"), notesBox("txtCompBy", "Complaints", "CompBy"));
    m_details = ui::formRow(form, QStringLiteral("Details:"), notesBox("txtDetails", "Complaints", "Details"));
    m_referTo = ui::formRow(form, QStringLiteral("Refered To:"), notesBox("txtReferTo", "Complaints", "ReferTo"));
    m_action = ui::formRow(form, QStringLiteral("Action Taken:"), notesBox("txtAction", "Complaints", "ActionTaken"));
    m_resolved = ui::formRow(form, QStringLiteral("Resolved Status:"), notesBox("txtResolved", "Complaints", "Resolved"));

    auto* top = new QHBoxLayout;
    top->addWidget(pupil, 2);
    top->addLayout(form, 3);

    m_searchGrid = ui::gridView("grdSearch");
    // The search grid stays hidden until findPupil gets more than one hit, and it is hidden again
    // after a pick or a new search.
    m_searchGrid->hide();
    m_grid = ui::gridView("grdComplaints");
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* clearButton = ui::button("cmdClear", QStringLiteral("Clear"));
    auto* printButton = ui::button("cmdPrint", QStringLiteral("Print"));
    auto* del = ui::button("cmdDelete", QStringLiteral("Delete"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* edit = ui::button("cmdEdit", QStringLiteral("Edit"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Complaints")));
    outer->addLayout(top);
    outer->addWidget(m_searchGrid, 1);
    outer->addWidget(m_grid, 2);
    outer->addLayout(ui::buttonRow({save, clearButton, printButton, del, edit, close}));
    resize(1000, 620);

    connect(m_stidBox, &QLineEdit::returnPressed, this, &ComplaintScreen::findPupil);
    // activated fires on Enter as well as on a click or double click, depending on the platform,
    // so a keyboard user can pick from the search grid.
    connect(m_searchGrid, &QTableView::activated, this, [this](const QModelIndex& i) { takeSearchRow(i.row()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { editRow(i.row()); });
    connect(save, &QPushButton::clicked, this, &ComplaintScreen::save);
    connect(clearButton, &QPushButton::clicked, this, &ComplaintScreen::clear);
    connect(printButton, &QPushButton::clicked, this, &ComplaintScreen::print);
    connect(del, &QPushButton::clicked, this, &ComplaintScreen::remove);
    // Edit acts on the grid's current row, the same row a double click would load.
    connect(edit, &QPushButton::clicked, this, [this] {
        const QModelIndex i = m_grid->currentIndex();
        if (i.isValid())
            editRow(i.row());
    });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    enableFor(save, kNotesScreenSection, Right::Save);
    enableFor(printButton, kNotesScreenSection, Right::View);
    enableFor(del, kNotesScreenSection, Right::Delete);
    enableFor(edit, kNotesScreenSection, Right::Edit);
    clear();
}

// m_cpid is zeroed before the lookup, so a failed nextComplaintNumber leaves 0, which the label
// then shows as 0.
void ComplaintScreen::clearFields()
{
    for (QLineEdit* e : {m_lodgedBy, m_details, m_referTo, m_action, m_resolved})
        e->clear();
    m_date->setDate(QDate::currentDate());
    m_cpid = 0;
    attempt([&] { m_cpid = nextComplaintNumber(db()); });
    m_cpidLabel->setText(QString::number(m_cpid));
}

// Only the complaint fields are reset. The pupil, m_stid and the complaint grid stay, so another
// complaint can be entered for the same pupil.
void ComplaintScreen::clear()
{
    clearFields();
}

// Before searching, the complaint fields, pupil labels and grid are reset. Exactly one hit is
// shown directly. Several hits, for example three pupils matching the text, become three rows in
// the search grid, which gets focus with row 0 selected.
void ComplaintScreen::findPupil()
{
    clearFields();
    m_searchGrid->hide();
    // What was shown goes: a text that finds nobody leaves the form empty.
    m_stid = 0;
    for (QLabel* l : {m_name, m_father, m_class, m_section})
        l->clear();
    // With m_stid at 0, the complaint grid is reloaded for no pupil before the search runs.
    refreshComplaints();
    std::vector<ComplaintPupil> found;
    if (!attempt([&] { found = findComplaintPupils(db(), m_stidBox->text()); }))
        return;
    if (found.size() == 1) {
        const ComplaintPupil& p = found.front();
        showPupil(p.stid, p.name, p.fatherName, p.className, p.sectionName);
    } else if (found.size() > 1) {
        std::vector<Row> rows;
        for (const ComplaintPupil& p : found)
            rows.push_back({p.stid, p.name, p.fatherName, p.className, p.sectionName});
        m_searchRows->setRows({QStringLiteral("StID"), QStringLiteral("Name"), QStringLiteral("FName"),
                               QStringLiteral("ClassName"), QStringLiteral("SecName")},
                              std::move(rows));
        applyGridModel(m_searchGrid, m_searchRows, {600, 3000, 2325, 1890, 1400});
        m_searchGrid->show();
        m_searchGrid->setFocus();
        m_searchGrid->selectRow(0);
    }
}

void ComplaintScreen::takeSearchRow(int row)
{
    if (row < 0 || row >= m_searchRows->rowCount())
        return;
    showPupil(m_searchRows->value(row, 1).toLongLong(), m_searchRows->value(row, 2).toString(),
              m_searchRows->value(row, 3).toString(), m_searchRows->value(row, 4).toString(),
              m_searchRows->value(row, 5).toString());
    m_searchGrid->hide();
}

// The id is written back into the box because save reads the pupil from that text, not from
// m_stid. Focus then moves to the first complaint field.
void ComplaintScreen::showPupil(qint64 stid, const QString& name, const QString& father, const QString& cls,
                                const QString& sec)
{
    m_stid = stid;
    m_stidBox->setText(QString::number(stid));
    m_name->setText(name);
    m_father->setText(father);
    m_class->setText(cls);
    m_section->setText(sec);
    refreshComplaints();
    m_lodgedBy->setFocus();
}

void ComplaintScreen::refreshComplaints()
{
    fillGrid(this, db(), complaintGrid(m_stid), *m_complaints, m_grid);
    applyGridModel(m_grid, m_complaints, {800, 1500, 1500, 990, 900, 700, 1300, 1500, 2430, 1500, 1500});
}

// Rights are checked here because a double click reaches this method without passing the Edit
// button's enabled state. Column 6 is the complaint id, 7 the date and 8 to 12 the text fields.
void ComplaintScreen::editRow(int row)
{
    if (row < 0 || row >= m_complaints->rowCount() || !allowed(kNotesScreenSection, Right::Edit))
        return;
    m_cpid = m_complaints->value(row, 6).toLongLong();
    m_cpidLabel->setText(QString::number(m_cpid));
    m_date->setDate(toDate(m_complaints->value(row, 7)));
    m_lodgedBy->setText(m_complaints->value(row, 8).toString());
    m_details->setText(m_complaints->value(row, 9).toString());
    m_referTo->setText(m_complaints->value(row, 10).toString());
    m_action->setText(m_complaints->value(row, 11).toString());
    m_resolved->setText(m_complaints->value(row, 12).toString());
}

// The pupil goes to saveComplaint as raw text from the box, not as m_stid. On success, the
// returned id replaces m_cpid, so a second Save sends the same cpid. m_stid is then taken from the
// box, so the grid follows the pupil whose id was typed, even without Enter.
void ComplaintScreen::save()
{
    ComplaintInput in;
    in.stidText = m_stidBox->text();
    in.cpid = m_cpid;
    in.date = m_date->date();
    in.lodgedBy = m_lodgedBy->text();
    in.details = m_details->text();
    in.referTo = m_referTo->text();
    in.actionTaken = m_action->text();
    in.resolved = m_resolved->text();
    qint64 saved = 0;
    if (!attempt([&] { saved = saveComplaint(db(), rights(), in); }))
        return;
    m_cpid = saved;
    m_cpidLabel->setText(QString::number(saved));
    m_stid = m_stidBox->text().toLongLong();
    refreshComplaints();
}

// The report takes columns 1 and 6 of the grid's current row, not the form's fields.
void ComplaintScreen::print()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid() || !allowed(kNotesScreenSection, Right::View))
        return;
    const StudentReport r = complaintReport(m_complaints->value(i.row(), 1).toLongLong(),
                                            m_complaints->value(i.row(), 6).toLongLong());
    report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

// The id to delete comes from column 6 of the current row, not from m_cpid. The form fields are
// left unchanged afterwards.
void ComplaintScreen::remove()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do ypu want to delete this record?")))
        return;
    const qint64 cpid = m_complaints->value(i.row(), 6).toLongLong();
    if (!attempt([&] { deleteComplaint(db(), rights(), cpid); }))
        return;
    refreshComplaints();
}

// ---- frmPerson ------------------------------------------------------------------------------

PersonScreen::PersonScreen(ScreenContext& ctx, int tab, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmPerson"));
    setWindowTitle(QStringLiteral("Customer / Purchasers"));
    setProperty("opensMaximised", true);
    m_groups = new GridModel(this);
    m_persons = new GridModel(this);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabPerson"));
    m_tabs->addTab(makeGroupsPage(), QStringLiteral("Groups"));
    m_tabs->addTab(makePersonsPage(), QStringLiteral("Persons List"));
    auto* sms = new QWidget;
    auto* smsLayout = new QVBoxLayout(sms);
    // The SMS tab holds only this button, disabled at creation and never enabled in this file.
    auto* send = ui::button("cmdSendSMS", QStringLiteral("Send SMS"));
    send->setEnabled(false);
    send->setToolTip(QStringLiteral("Messages to contacts are not sent from here."));
    smsLayout->addWidget(send, 0, Qt::AlignLeft);
    smsLayout->addStretch(1);
    m_tabs->addTab(sms, QStringLiteral("SMS Sending"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("General Contact List")));
    outer->addWidget(m_tabs, 1);
    resize(1000, 640);

    // refreshGroups fills the group pick list before clearPerson and refreshList use the screen.
    // Each clear then proposes a fresh id.
    refreshGroups();
    clearGroup();
    clearPerson();
    refreshList();
    // An out-of-range tab falls back to 0; for example, tab 5 with three tabs opens Groups.
    m_tabs->setCurrentIndex(tab >= 0 && tab < m_tabs->count() ? tab : 0);
}

QWidget* PersonScreen::makeGroupsPage()
{
    m_gid = ui::digitsEdit("txtGID");
    // The group id cannot be typed. It comes from nextPersonGroupNumber in clearGroup or from a
    // double-clicked row.
    m_gid->setReadOnly(true);
    auto* save = ui::button("cmdSaveGroup", QStringLiteral("Save"));
    auto* clearButton = ui::button("cmdClearGroup", QStringLiteral("Clear"));
    auto* del = ui::button("cmdDeleteGroup", QStringLiteral("Delete"));
    m_groupGrid = ui::gridView("grdGroups");
    QFormLayout* form = nullptr;
    // formPage sets form through its first argument, which is why form is used only after this
    // call.
    QWidget* page = ui::formPage(form, m_groupGrid, "fraGroup", QStringLiteral("Add Group"));
    form->addRow(QStringLiteral("Group ID:"), m_gid);
    m_groupName = ui::formRow(form, QStringLiteral("Group Name:"), notesBox("txtGroupName", "PersonGroup", "GroupName"));
    form->addRow(ui::buttonRow({save, clearButton, del}, true));
    connect(save, &QPushButton::clicked, this, &PersonScreen::saveGroup);
    connect(clearButton, &QPushButton::clicked, this, &PersonScreen::clearGroup);
    connect(del, &QPushButton::clicked, this, &PersonScreen::deleteGroup);
    connect(m_groupName, &QLineEdit::returnPressed, this, &PersonScreen::saveGroup);
    connect(m_groupGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadGroup(i.row()); });
    enableFor(save, kContactScreenSection, Right::Save);
    enableFor(del, kContactScreenSection, Right::Delete);
    return page;
}

QWidget* PersonScreen::makePersonsPage()
{
    m_pid = ui::digitsEdit("txtPID");
    auto* next = ui::button("cmdNextPID", QStringLiteral(">>"));
    m_name = notesBox("txtName", "Persons", "PName");
    // Name and contact number both get the NoQuotes key filter.
    ui::setKeyFilter(m_name, ui::KeyFilter::Kind::NoQuotes);
    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("txtAddress"));
    m_address->setMaximumHeight(60);
    // Tab moves focus on instead of inserting a tab into the address.
    m_address->setTabChangesFocus(true);
    m_cell = notesBox("txtCell", "Persons", "CellNo");
    ui::setKeyFilter(m_cell, ui::KeyFilter::Kind::NoQuotes);
    m_active = new QCheckBox(QStringLiteral("Active"));
    m_active->setObjectName(QStringLiteral("chkActive"));
    auto* save = ui::button("cmdSavePerson", QStringLiteral("Save"));
    auto* clearButton = ui::button("cmdClearPerson", QStringLiteral("Clear"));
    auto* del = ui::button("cmdDeletePerson", QStringLiteral("Delete"));

    auto* add = new QGroupBox(QStringLiteral("Add Person"));
    add->setObjectName(QStringLiteral("fraAddPerson"));
    auto* form = new QFormLayout(add);
    auto* code = new QHBoxLayout;
    code->addWidget(m_pid);
    code->addWidget(next);
    form->addRow(QStringLiteral("Code"), code);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Address"), m_address);
    m_group = ui::formRow(form, QStringLiteral("Group Name"), ui::pickList("cboGroup"));
    form->addRow(QStringLiteral("Contact Number 1"), m_cell);
    form->addRow(QString(), m_active);
    form->addRow(ui::buttonRow({save, clearButton, del}, true));

    auto* search = new QGroupBox(QStringLiteral("Search List"));
    search->setObjectName(QStringLiteral("fraSearch"));
    auto* searchLayout = new QVBoxLayout(search);
    m_byName = new QRadioButton(QStringLiteral("Name"));
    m_byName->setObjectName(QStringLiteral("optName"));
    m_byName->setChecked(true);
    m_byAddress = new QRadioButton(QStringLiteral("Address"));
    m_byAddress->setObjectName(QStringLiteral("optAddress"));
    m_byContact = new QRadioButton(QStringLiteral("Contact Number"));
    m_byContact->setObjectName(QStringLiteral("optContact"));
    // A QButtonGroup is exclusive by default, so only one search field can be checked.
    auto* searchBy = new QButtonGroup(this);
    auto* options = new QHBoxLayout;
    for (QRadioButton* r : {m_byName, m_byAddress, m_byContact}) {
        searchBy->addButton(r);
        options->addWidget(r);
    }
    m_search = ui::lineEdit("txtSearch");
    options->addWidget(m_search, 1);
    auto* order = new QGroupBox(QStringLiteral("Order By"));
    order->setObjectName(QStringLiteral("fraOrder"));
    auto* orderLayout = new QHBoxLayout(order);
    m_orderName = new QRadioButton(QStringLiteral("Name"));
    m_orderName->setObjectName(QStringLiteral("optOrderName"));
    m_orderSerial = new QRadioButton(QStringLiteral("Serial No"));
    m_orderSerial->setObjectName(QStringLiteral("optOrderSerial"));
    m_orderSerial->setChecked(true);
    auto* orderGroup = new QButtonGroup(this);
    orderGroup->addButton(m_orderName);
    orderGroup->addButton(m_orderSerial);
    orderLayout->addWidget(m_orderName);
    orderLayout->addWidget(m_orderSerial);
    options->addWidget(order);
    searchLayout->addLayout(options);
    m_list = ui::gridView("grdPersons");
    searchLayout->addWidget(m_list, 1);
    auto* reportButton = ui::button("cmdReport", QStringLiteral("Report"));
    auto* edit = ui::button("cmdEdit", QStringLiteral("Edit"));
    searchLayout->addLayout(ui::buttonRow({reportButton, edit}));

    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(add, 2);
    layout->addWidget(search, 3);

    connect(next, &QPushButton::clicked, this, &PersonScreen::proposeCode);
    connect(m_pid, &QLineEdit::returnPressed, this, &PersonScreen::loadPerson);
    // Enter in the name moves focus to the address. qOverload picks the setFocus overload that
    // takes no reason.
    connect(m_name, &QLineEdit::returnPressed, m_address, qOverload<>(&QWidget::setFocus));
    connect(save, &QPushButton::clicked, this, &PersonScreen::savePerson);
    connect(clearButton, &QPushButton::clicked, this, &PersonScreen::clearPerson);
    connect(del, &QPushButton::clicked, this, &PersonScreen::deletePerson);
    connect(m_search, &QLineEdit::textChanged, this, &PersonScreen::refreshList);
    // buttonToggled fires for the button switched off as well as the one switched on, so filtering
    // on "on" refreshes once per change.
    connect(searchBy, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            refreshList();
    });
    connect(orderGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            refreshList();
    });
    // The row's column 1 id is copied into the code box and loadPerson runs, the same path as
    // typing a code and pressing Enter.
    const auto loadRow = [this] {
        const QModelIndex i = m_list->currentIndex();
        if (!i.isValid())
            return;
        m_pid->setText(QString::number(m_persons->value(i.row(), 1).toLongLong()));
        loadPerson();
    };
    connect(m_list, &QTableView::clicked, this, loadRow);
    connect(edit, &QPushButton::clicked, this, loadRow);
    connect(reportButton, &QPushButton::clicked, this, &PersonScreen::report);
    enableFor(save, kContactScreenSection, Right::Save);
    enableFor(del, kContactScreenSection, Right::Delete);
    enableFor(reportButton, kContactScreenSection, Right::View);
    return page;
}

// The group pick list is refilled along with the grid. The current choice is passed as the third
// argument so fillPickList can restore it.
void PersonScreen::refreshGroups()
{
    fillGrid(this, db(), personGroupGrid(), *m_groups, m_groupGrid);
    applyGridModel(m_groupGrid, m_groups, {600, 7260});
    attempt([&] { ui::fillPickList(m_group, personGroupList(db()), ui::chosenId(m_group)); });
}

void PersonScreen::clearGroup()
{
    m_groupName->clear();
    qint64 next = 0;
    attempt([&] { next = nextPersonGroupNumber(db()); });
    m_gid->setText(QString::number(next));
    m_groupName->setFocus();
}

// The rights check is needed because a double click reaches this method directly. Column 1 is the
// group id and column 2 its name.
void PersonScreen::loadGroup(int row)
{
    if (row < 0 || row >= m_groups->rowCount() || !allowed(kContactScreenSection, Right::Edit))
        return;
    m_gid->setText(QString::number(m_groups->value(row, 1).toLongLong()));
    m_groupName->setText(m_groups->value(row, 2).toString());
}

// The id is parsed from the read-only box, so an empty box gives 0. After a save, the list is
// reloaded and clearGroup proposes the next id.
void PersonScreen::saveGroup()
{
    if (!attempt([&] { savePersonGroup(db(), rights(), m_gid->text().toLongLong(), m_groupName->text()); }))
        return;
    refreshGroups();
    clearGroup();
}

// The person list is reloaded too, since the confirmation text says members go with the group.
void PersonScreen::deleteGroup()
{
    if (m_gid->text().isEmpty())
        return;
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do you want  to delete this group and all of its members?")))
        return;
    if (!attempt([&] { deletePersonGroup(db(), rights(), m_gid->text().toLongLong()); }))
        return;
    refreshGroups();
    clearGroup();
    refreshList();
}

void PersonScreen::proposeCode()
{
    qint64 next = 0;
    attempt([&] { next = nextPersonNumber(db()); });
    m_pid->setText(QString::number(next));
    m_name->setFocus();
}

// An empty or unknown code, or a failed load, leaves p empty. The fields are then blanked and
// Active is ticked, while the group choice is left as it was.
void PersonScreen::loadPerson()
{
    std::optional<Person> p;
    attempt([&] { p = students::loadPerson(db(), m_pid->text().toLongLong()); });
    m_name->setText(p ? p->name : QString());
    m_address->setPlainText(p ? p->address : QString());
    m_cell->setText(p ? p->cellNo : QString());
    m_active->setChecked(p ? p->active : true);
    if (p)
        ui::chooseId(m_group, p->gid);
    m_name->setFocus();
}

// With no group chosen, gid is invalid and the group goes as nullopt. The code is passed as raw
// text for savePerson to handle.
void PersonScreen::savePerson()
{
    const QVariant gid = ui::chosenId(m_group);
    const PersonInput in{m_pid->text(), m_name->text(), m_address->toPlainText(), m_cell->text(),
                         gid.isValid() ? std::optional<qint64>(gid.toLongLong()) : std::nullopt, m_active->isChecked()};
    if (!attempt([&] { students::savePerson(db(), rights(), in); }))
        return;
    refreshList();
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Save"), QStringLiteral("Recode Saved"));
}

// The fields are emptied first; proposeCode then refills m_pid and moves focus to the name.
void PersonScreen::clearPerson()
{
    m_pid->clear();
    m_name->clear();
    m_address->clear();
    m_cell->clear();
    m_active->setChecked(true);
    proposeCode();
}

// An empty code box does nothing. After a delete, the list is reloaded and the form is cleared,
// which proposes a new code.
void PersonScreen::deletePerson()
{
    if (m_pid->text().isEmpty())
        return;
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the Persons?"),
                      ui::MessageIcon::Warning))
        return;
    if (!attempt([&] { students::deletePerson(db(), rights(), m_pid->text().toLongLong()); }))
        return;
    refreshList();
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Delete"), QStringLiteral("Record Deleted"));
    clearPerson();
}

// The search field is Name unless Address or Contact Number is checked. Ordering is by Name only
// when that radio is checked, otherwise by serial number.
void PersonScreen::refreshList()
{
    const PersonSearch by = m_byAddress->isChecked() ? PersonSearch::Address
                          : m_byContact->isChecked() ? PersonSearch::ContactNumber
                                                     : PersonSearch::Name;
    fillGrid(this, db(), personList(by, m_search->text(), m_orderName->isChecked() ? PersonOrder::Name : PersonOrder::SerialNo),
             *m_persons, m_list);
    applyGridModel(m_list, m_persons, {570, 2400, 2800, 1700});
}

// The report uses only the chosen order; the search text and search field are not passed.
void PersonScreen::report()
{
    if (!allowed(kContactScreenSection, Right::View))
        return;
    const StudentReport r = personsReport(m_orderName->isChecked() ? PersonOrder::Name : PersonOrder::SerialNo);
    report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

// Each factory returns nullptr when c.app.db is unset. frmPerson turns the request's tab into a
// page index by subtracting one, so tab 2 opens Persons List and 0 or less opens Groups.
void registerRegisterNotesScreens()
{
    ScreenRegistry::add(QStringLiteral("frmParInst"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ParInstScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmComplaints"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ComplaintScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmPerson"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        return c.app.db ? new PersonScreen(c, r.tab >= 1 ? r.tab - 1 : 0) : nullptr;
    });
}

} // namespace school::students
