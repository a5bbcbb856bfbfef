/*
 * Two-tab screen for student groups. The first tab adds, renames and deletes groups; the second
 * assigns students to the group picked in cboGroup. On the second tab the left grid lists that
 * group's members, filtered by class and section, and the right grid lists students to add,
 * filtered by class, section and name. A double click on the right adds a student and Remove takes
 * the selected member out, and both grids are reloaded afterwards. Each class change refills its
 * section list before its grid reloads.
 */
#include "academics/screens/StudentGroupScreen.h"

#include "academics/AcademicReports.h"
#include "core/InUse.h"
#include "academics/StudentGroups.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::academics {

namespace {

// Every button's rights on this screen come from this section.
constexpr Section kStudentGroupScreenSection = Section::AdmissionWithdrawal;

// Puts an entry with the text " " and a null id first. chosenId() reads that entry as no choice,
// so the class and section filters can be left empty.
std::vector<ListItem> withBlank(std::vector<ListItem> items)
{
    items.insert(items.begin(), ListItem{QStringLiteral(" "), QVariant()});
    return items;
}

} // namespace

StudentGroupScreen::StudentGroupScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmStdGroup"));
    setWindowTitle(QStringLiteral("Student Grouping"));
    m_groupModel = new GridModel(this);
    m_memberModel = new GridModel(this);
    m_pupilModel = new GridModel(this);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    // Manage Group.
    auto* manage = new QWidget;
    auto* mv = new QVBoxLayout(manage);
    auto* addFrame = new QGroupBox(QStringLiteral("Add Group"));
    addFrame->setObjectName(QStringLiteral("fraAddGroup"));
    auto* addForm = new QFormLayout(addFrame);
    // The id box is read-only. Its number comes only from nextGroupId() in clearGroup() or from a
    // loaded grid row, never from typing.
    m_groupId = ui::digitsEdit("txtGroupID");
    m_groupId->setReadOnly(true);
    m_groupId->setFocusPolicy(Qt::ClickFocus);
    m_groupName = ui::lineEdit("txtGroupName");
    addForm->addRow(QStringLiteral("Group ID:"), m_groupId);
    addForm->addRow(QStringLiteral("Group Name:"), m_groupName);
    m_saveGroup = ui::button("cmdSaveGroup", QStringLiteral("Save"));
    m_clearGroup = ui::button("cmdClearGroup", QStringLiteral("Clear"));
    m_deleteGroup = ui::button("cmdDeleteGroup", QStringLiteral("Delete"));
    auto* addButtons = new QHBoxLayout;
    for (QPushButton* b : {m_saveGroup, m_clearGroup, m_deleteGroup}) {
        b->setMinimumWidth(90);
        addButtons->addWidget(b);
    }
    addButtons->addStretch(1);
    addForm->addRow(addButtons);
    m_groupGrid = ui::gridView("grdGroups");
    mv->addWidget(addFrame);
    mv->addWidget(m_groupGrid, 1);
    m_tabs->addTab(manage, QStringLiteral("Manage Group"));

    // Student Grouping.
    auto* grouping = new QWidget;
    auto* gh = new QHBoxLayout(grouping);
    auto* groupFrame = new QGroupBox(QStringLiteral("Group"));
    groupFrame->setObjectName(QStringLiteral("fraGroup"));
    auto* gv = new QVBoxLayout(groupFrame);
    auto* gForm = new QFormLayout;
    m_group = ui::pickList("cboGroup");
    m_memberClass = ui::pickList("cboGClass");
    m_memberSection = ui::pickList("cboGSection");
    gForm->addRow(QStringLiteral("Group Name"), m_group);
    gForm->addRow(QStringLiteral("Class:"), m_memberClass);
    gForm->addRow(QStringLiteral("Section:"), m_memberSection);
    gv->addLayout(gForm);
    m_memberGrid = ui::gridView("grdMembers");
    gv->addWidget(m_memberGrid, 1);
    m_remove = ui::button("cmdRemove", QStringLiteral("Remove"));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    auto* gButtons = new QHBoxLayout;
    gButtons->addWidget(m_remove);
    gButtons->addWidget(m_report);
    gButtons->addStretch(1);
    gv->addLayout(gButtons);

    auto* pupilFrame = new QGroupBox(QStringLiteral("Students"));
    pupilFrame->setObjectName(QStringLiteral("fraStudents"));
    auto* pv = new QVBoxLayout(pupilFrame);
    auto* pForm = new QFormLayout;
    m_pupilClass = ui::pickList("cboClass");
    m_pupilSection = ui::pickList("cboSection");
    m_search = ui::lineEdit("txtSearch");
    pForm->addRow(QStringLiteral("Class:"), m_pupilClass);
    pForm->addRow(QStringLiteral("Section:"), m_pupilSection);
    pForm->addRow(QStringLiteral("Search by Name:"), m_search);
    pv->addLayout(pForm);
    auto* hint = new QLabel(QStringLiteral("Double click the student record to add to the left side group."));
    hint->setObjectName(QStringLiteral("lblHint"));
    pv->addWidget(hint);
    m_pupilGrid = ui::gridView("grdPupils");
    pv->addWidget(m_pupilGrid, 1);
    gh->addWidget(groupFrame, 4);
    gh->addWidget(pupilFrame, 5);
    m_tabs->addTab(grouping, QStringLiteral(" Student Grouping"));

    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(bottom);
    resize(1100, 600);

    // Enter in the name moves focus to Save; it does not save.
    connect(m_groupName, &QLineEdit::returnPressed, this, [this] { m_saveGroup->setFocus(); });
    connect(m_saveGroup, &QPushButton::clicked, this, &StudentGroupScreen::saveGroup);
    connect(m_clearGroup, &QPushButton::clicked, this, &StudentGroupScreen::clearGroup);
    connect(m_deleteGroup, &QPushButton::clicked, this, &StudentGroupScreen::deleteGroup);
    connect(m_groupGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadGroup(i.row()); });
    // Each of these changes reloads the member grid. The class changes first refill the dependent
    // section list. fillPickList blocks signals, so that refill does not trigger a second reload.
    connect(m_group, &QComboBox::currentIndexChanged, this, &StudentGroupScreen::refreshMembers);
    connect(m_memberClass, &QComboBox::currentIndexChanged, this, [this] {
        fillSections(m_memberClass, m_memberSection);
        refreshMembers();
    });
    connect(m_memberSection, &QComboBox::currentIndexChanged, this, &StudentGroupScreen::refreshMembers);
    connect(m_pupilClass, &QComboBox::currentIndexChanged, this, [this] {
        fillSections(m_pupilClass, m_pupilSection);
        refreshPupils();
    });
    connect(m_pupilSection, &QComboBox::currentIndexChanged, this, &StudentGroupScreen::refreshPupils);
    // Every keystroke in the search box queries the student grid again.
    connect(m_search, &QLineEdit::textChanged, this, &StudentGroupScreen::refreshPupils);
    connect(m_pupilGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { addPupil(i.row()); });
    connect(m_remove, &QPushButton::clicked, this, &StudentGroupScreen::removeMember);
    connect(m_report, &QPushButton::clicked, this, &StudentGroupScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });

    enableFor(m_saveGroup, kStudentGroupScreenSection, Right::Save);
    // Remove is gated by the Save right, the same right as saving a group.
    enableFor(m_remove, kStudentGroupScreenSection, Right::Save);
    enableFor(m_deleteGroup, kStudentGroupScreenSection, Right::Delete);
    enableFor(m_report, kStudentGroupScreenSection, Right::View);

    // Groups come first so cboGroup has entries, and the class lists before the grids so the
    // filters are set. fillPickList blocks signals, so the member and student grids must then be
    // loaded by the explicit calls below.
    refreshGroups();
    fillClassLists();
    clearGroup();
    refreshMembers();
    refreshPupils();
}

StudentGroupScreen::~StudentGroupScreen() = default;

void StudentGroupScreen::showTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void StudentGroupScreen::refreshGroups()
{
    fillGrid(this, db(), groupGrid(), *m_groupModel, m_groupGrid);
    applyGridModel(m_groupGrid, m_groupModel, {600, 7260});
    // The current group's id is passed so that it stays selected when it is still in the refilled
    // list.
    attempt([&] { ui::fillPickList(m_group, groupItems(db()), ui::chosenId(m_group)); });
}

void StudentGroupScreen::fillClassLists()
{
    attempt([&] {
        // The same list, blank entry included, fills both class pick lists. The sections are
        // loaded outside attempt, so they are filled even when loading the classes fails.
        const auto classes = withBlank(classItems(db()));
        ui::fillPickList(m_memberClass, classes);
        ui::fillPickList(m_pupilClass, classes);
    });
    fillSections(m_memberClass, m_memberSection);
    fillSections(m_pupilClass, m_pupilSection);
}

void StudentGroupScreen::fillSections(QComboBox* classes, QComboBox* sections)
{
    // With the blank class chosen, chosenId gives an invalid QVariant, and that is what
    // sectionItems receives as the class.
    attempt([&] { ui::fillPickList(sections, withBlank(sectionItems(db(), ui::chosenId(classes)))); });
}

void StudentGroupScreen::refreshMembers()
{
    const QVariant gid = ui::chosenId(m_group);
    // When no group is chosen the id becomes -1. Blank class and section stay invalid QVariants.
    GroupFilter f{gid.isValid() ? gid.toLongLong() : -1, ui::chosenId(m_memberClass), ui::chosenId(m_memberSection)};
    fillGrid(this, db(), groupMembers(f), *m_memberModel, m_memberGrid);
    applyGridModel(m_memberGrid, m_memberModel, {700, 2200, 1300, 1200, 0});
}

void StudentGroupScreen::refreshPupils()
{
    fillGrid(this, db(), pupilsToAdd({ui::chosenId(m_pupilClass), ui::chosenId(m_pupilSection), m_search->text()}),
             *m_pupilModel, m_pupilGrid);
    applyGridModel(m_pupilGrid, m_pupilModel, {800, 2200, 1900, 1300, 1100, 600});
}

void StudentGroupScreen::saveGroup()
{
    // Does nothing while the id box holds no number, for example when no id has been proposed yet.
    const auto gid = parseWholeNumber(m_groupId->text());
    if (!gid)
        return;
    if (!attempt([&] { academics::saveGroup(db(), rights(), *gid, m_groupName->text()); }))
        return;
    refreshGroups();
    // After a successful save the group grid and pick list are reloaded and focus moves to Clear.
    m_clearGroup->setFocus();
}

void StudentGroupScreen::clearGroup()
{
    // The id is set only when nextGroupId() succeeds; on failure the box keeps its previous text.
    attempt([&] { m_groupId->setText(QString::number(nextGroupId(db()))); });
    m_groupName->clear();
    m_groupName->setFocus();
}

void StudentGroupScreen::loadGroup(int row)
{
    // Without the Edit right the double click loads nothing, and the box keeps the proposed id.
    if (!rights().can(kStudentGroupScreenSection, Right::Edit))
        return;
    // Columns 1 and 2 hold id and name. The id goes into the box as text, and saveGroup() and
    // deleteGroup() parse it again from there.
    m_groupId->setText(m_groupModel->value(row, 1).toString());
    m_groupName->setText(m_groupModel->value(row, 2).toString());
}

void StudentGroupScreen::deleteGroup()
{
    const auto gid = parseWholeNumber(m_groupId->text());
    if (!gid)
        return;
    if (!school::ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do you want  to delete this group?")))
        return;
    if (!attempt([&] { academics::deleteGroup(db(), rights(), *gid); }))
        return;
    refreshGroups();
    // After a delete a fresh id is proposed, so the deleted id does not stay in the box.
    clearGroup();
}

void StudentGroupScreen::addPupil(int row)
{
    const QVariant gid = ui::chosenId(m_group);
    const QVariant stid = m_pupilModel->value(row, 1);
    // Nothing happens when no group is chosen or the clicked row has no id in column 1.
    if (!gid.isValid() || !stid.isValid())
        return;
    if (!attempt([&] { assignToGroup(db(), rights(), stid.toLongLong(), gid.toLongLong()); }))
        return;
    // Both grids are reloaded after the assignment.
    refreshPupils();
    refreshMembers();
}

void StudentGroupScreen::removeMember()
{
    // The selected row comes first. Without a selection the current cell's row is used, and -1 (no
    // current index) stops here.
    const QModelIndexList rows = m_memberGrid->selectionModel() ? m_memberGrid->selectionModel()->selectedRows()
                                                                : QModelIndexList();
    const int row = !rows.isEmpty() ? rows.front().row() : m_memberGrid->currentIndex().row();
    if (row < 0)
        return;
    const QVariant stid = m_memberModel->value(row, 1);
    // The member's id from column 1 is all that removeFromGroup() gets; no group id is passed.
    if (!attempt([&] { removeFromGroup(db(), rights(), stid.toLongLong()); }))
        return;
    refreshMembers();
    refreshPupils();
}

void StudentGroupScreen::report()
{
    if (!allowed(kStudentGroupScreenSection, Right::View))
        return;
    // The report needs a group. Class and section are optional filters and are passed on as
    // chosen, blank included.
    const QVariant gid = ui::chosenId(m_group);
    if (!gid.isValid())
        return;
    const GroupFilter f{gid.toLongLong(), ui::chosenId(m_memberClass), ui::chosenId(m_memberSection)};
    QString caption;
    if (!attempt([&] {
            // The group, class and section names are looked up for the caption, and a failure in
            // any lookup stops the report.
            caption = groupReportCaption(groupName(db(), f.gid), className(db(), f.classId), sectionName(db(), f.sectionId));
        }))
        return;
    const ReportJob job = studentGroupReport(f, caption);
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::academics
