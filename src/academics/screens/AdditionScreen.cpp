/*
 * Shows the three-tab screen for education levels, classes and sections: each tab has a grid of
 * existing rows above a form, and the shared buttons save, delete or report for whichever tab is
 * current. tabChanged is the hub: it refreshes both pick lists, proposes the next ID for that tab,
 * refills its grid and enables the report button. Clicking a grid row copies it into the form for
 * editing. Save and remove call the academic structure functions inside attempt, and clear and
 * tabChanged then rebuild the screen's state.
 */
#include "academics/screens/AdditionScreen.h"

#include "academics/AcademicReports.h"
#include "academics/AcademicStructure.h"
#include "core/screens/ScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::academics {

namespace {

constexpr Section kAdditionScreenSection = Section::AdmissionWithdrawal;

} // namespace

AdditionScreen::AdditionScreen(school::ScreenContext& ctx, int initialTab, QWidget* parent)
    : TabbedEntryScreen(ctx, kAdditionScreenSection, parent)
{
    setObjectName(QStringLiteral("frmAdd"));
    setWindowTitle(QStringLiteral("Addition Section"));

    // One model per tab, owned by the screen, keeps the last rows loaded into that grid; loadRow
    // reads form values back from them by row and column.
    m_levelModel = new GridModel(this);
    m_classModel = new GridModel(this);
    m_sectionModel = new GridModel(this);

    QFormLayout* form = nullptr;
    m_levelGrid = ui::gridView("grdLevels");
    // form is an out-parameter: formPage points it at the new page's form, so the rows added after
    // each addTab land on that tab.
    m_tabs->addTab(ui::formPage(form, m_levelGrid), QStringLiteral("Education Levels"));
    m_levelId = ui::digitsEdit("txtLevelID");
    m_levelName = ui::lineEdit("txtLevelName");
    form->addRow(QStringLiteral("Level ID:"), m_levelId);
    form->addRow(QStringLiteral("Level Name:"), m_levelName);

    m_classGrid = ui::gridView("grdClasses");
    m_tabs->addTab(ui::formPage(form, m_classGrid), QStringLiteral("Class Addition"));
    m_classId = ui::digitsEdit("txtClassID");
    m_className = ui::lineEdit("txtClassName");
    m_level = ui::pickList("cboLevel");
    form->addRow(QStringLiteral("Class SNO:"), m_classId);
    form->addRow(QStringLiteral("Class Name:"), m_className);
    form->addRow(QStringLiteral("Education Level:"), m_level);

    m_sectionGrid = ui::gridView("grdSections");
    m_tabs->addTab(ui::formPage(form, m_sectionGrid), QStringLiteral("Section"));
    m_class = ui::pickList("cboClass");
    m_secId = ui::digitsEdit("txtSecID");
    m_secName = ui::lineEdit("txtSecName");
    m_gender = ui::pickList("cboGender");
    // The gender list is filled once here; clear resets it to its first entry.
    m_gender->addItems(sectionGenders());
    form->addRow(QStringLiteral("Class Name:"), m_class);
    form->addRow(QStringLiteral("Section ID:"), m_secId);
    form->addRow(QStringLiteral("Section Name:"), m_secName);
    form->addRow(QStringLiteral("Section Gender:"), m_gender);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(m_buttons);
    resize(720, 520);

    // Enter moves from an ID to its name; Enter in a class or section name saves.
    connect(m_levelId, &QLineEdit::returnPressed, m_levelName, qOverload<>(&QWidget::setFocus));
    connect(m_classId, &QLineEdit::returnPressed, m_className, qOverload<>(&QWidget::setFocus));
    connect(m_secId, &QLineEdit::returnPressed, m_secName, qOverload<>(&QWidget::setFocus));
    // Enter in a name box clicks Save only while Save is enabled, so it does no more than the
    // button would.
    for (QLineEdit* name : {m_className, m_secName})
        connect(name, &QLineEdit::returnPressed, this, [this] {
            if (m_save->isEnabled())
                m_save->click();
        });

    connect(m_tabs, &QTabWidget::currentChanged, this, &AdditionScreen::tabChanged);
    // Changing the class pick list reloads the sections grid for that class, even while another
    // tab is showing.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { refreshGrid(SectionsTab); });
    connect(m_levelGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadRow(LevelsTab, i.row()); });
    connect(m_classGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadRow(ClassesTab, i.row()); });
    connect(m_sectionGrid, &QTableView::clicked, this,
            [this](const QModelIndex& i) { loadRow(SectionsTab, i.row()); });

    // clear proposes IDs and refreshLists fills the pick lists before the first tab is shown.
    clear();
    refreshLists();
    // Out-of-range tabs fall back to the levels tab. QTabWidget emits currentChanged only when the
    // index really changes, so when the wanted tab is already current tabChanged is called
    // directly to load it.
    const int tab = (initialTab >= 0 && initialTab < m_tabs->count()) ? initialTab : LevelsTab;
    if (tab == m_tabs->currentIndex())
        tabChanged(tab);
    else
        m_tabs->setCurrentIndex(tab);
}

AdditionScreen::~AdditionScreen() = default;

void AdditionScreen::refreshLists()
{
    attempt([&] {
        // The current choice is passed along so each list can stay on it after refilling.
        ui::fillPickList(m_class, classItems(db()), ui::chosenId(m_class));
        ui::fillPickList(m_level, levelItems(db()), ui::chosenId(m_level));
    });
}

void AdditionScreen::refreshGrid(int tab)
{
    switch (tab) {
    case LevelsTab:
        fillGrid(this, db(), levelGrid(), *m_levelModel, m_levelGrid);
        break;
    case ClassesTab:
        fillGrid(this, db(), classGrid(), *m_classModel, m_classGrid);
        // Only with more than three columns: column 3, the level ID, is hidden with zero width
        // while loadRow still reads it for the level pick list, and columns 2 and 4 are widened to
        // 3000 twips.
        if (m_classModel->columnCount() > 3) {
            m_classModel->setColumnWidthTwips(2, 3000);
            m_classModel->setColumnWidthTwips(3, 0);   // ELID
            m_classModel->setColumnWidthTwips(4, 3000);
            applyGridModel(m_classGrid, m_classModel);
        }
        break;
    case SectionsTab:
        // The sections grid shows only the sections of the chosen class.
        fillGrid(this, db(), sectionGrid(ui::chosenId(m_class)), *m_sectionModel, m_sectionGrid);
        break;
    }
}

void AdditionScreen::proposeNextIds()
{
    attempt([&] {
        m_levelId->setText(QString::number(nextLevelId(db())));
        m_classId->setText(QString::number(nextClassId(db())));
        m_secId->setText(QString::number(nextSectionId(db())));
    });
}

void AdditionScreen::tabChanged(int tab)
{
    refreshLists();
    switch (tab) {
    case LevelsTab:
        attempt([&] { m_levelId->setText(QString::number(nextLevelId(db()))); });
        refreshGrid(LevelsTab);
        m_levelName->setFocus();
        break;
    case ClassesTab:
        attempt([&] { m_classId->setText(QString::number(nextClassId(db()))); });
        refreshGrid(ClassesTab);
        m_className->setFocus();
        break;
    case SectionsTab:
        attempt([&] { m_secId->setText(QString::number(nextSectionId(db()))); });
        refreshGrid(SectionsTab);
        m_secName->setFocus();
        break;
    }
    // The levels tab has no report, and the button is also off without the View right.
    m_report->setEnabled(tab != LevelsTab && rights().can(kAdditionScreenSection, Right::View));
}

void AdditionScreen::loadRow(int tab, int row)
{
    // Without Edit a click loads nothing, so the form keeps its proposed new ID and a save can
    // only add.
    if (!rights().can(kAdditionScreenSection, Right::Edit))
        return;
    switch (tab) {
    case LevelsTab:
        m_levelId->setText(m_levelModel->value(row, 1).toString());
        m_levelName->setText(m_levelModel->value(row, 2).toString());
        break;
    case ClassesTab:
        m_classId->setText(m_classModel->value(row, 1).toString());
        m_className->setText(m_classModel->value(row, 2).toString());
        ui::chooseId(m_level, m_classModel->value(row, 3));
        break;
    case SectionsTab: {
        // Blocking the class list's signals stops chooseId from triggering
        // refreshGrid(SectionsTab), which would refill m_sectionModel before the row's ID, name
        // and gender are read from it.
        const QSignalBlocker block(m_class);
        ui::chooseId(m_class, m_sectionModel->value(row, 3));
        m_secId->setText(m_sectionModel->value(row, 1).toString());
        m_secName->setText(m_sectionModel->value(row, 2).toString());
        m_gender->setCurrentText(m_sectionModel->value(row, 5).toString());
        break;
    }
    }
}

void AdditionScreen::save()
{
    const int tab = currentTab();
    const bool ok = attempt([&] {
        switch (tab) {
        case LevelsTab:
            saveLevel(db(), rights(), {m_levelId->text(), m_levelName->text()});
            break;
        case ClassesTab:
            saveClass(db(), rights(), {m_classId->text(), m_className->text(), ui::chosenId(m_level)});
            break;
        case SectionsTab:
            saveSection(db(), rights(), {ui::chosenId(m_class), m_secId->text(), m_secName->text(), m_gender->currentText()});
            break;
        }
    });
    // On a refusal the form keeps what was typed; only success clears it and reloads the tab with
    // fresh IDs, lists and grid.
    if (!ok)
        return;
    clear();
    tabChanged(tab);
}

void AdditionScreen::remove()
{
    const int tab = currentTab();
    // The current tab's ID box names the record; levels are labelled ELID, classes and sections
    // ID.
    QLineEdit* idBox = tab == LevelsTab ? m_levelId : tab == ClassesTab ? m_classId : m_secId;
    const auto id = recordToDelete(idBox, tab == LevelsTab ? QStringLiteral("ELID") : QStringLiteral("ID"));
    if (!id)
        return;
    const bool ok = attempt([&] {
        switch (tab) {
        case LevelsTab: deleteLevel(db(), rights(), *id); break;
        case ClassesTab: deleteClass(db(), rights(), *id); break;
        case SectionsTab: deleteSection(db(), rights(), *id); break;
        }
    });
    if (ok)
        clear();
    // The tab is reloaded even when the delete failed, while the form is cleared only on success.
    tabChanged(tab);
}

void AdditionScreen::report()
{
    const int tab = currentTab();
    if (tab == LevelsTab)
        return;
    // View is checked again when the report runs, not only when the button is enabled.
    if (!allowed(kAdditionScreenSection, Right::View))
        return;
    // The classes tab prints the class list and the sections tab the section list.
    const ReportJob job = tab == ClassesTab ? classListReport() : sectionListReport();
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

void AdditionScreen::clear()
{
    for (QLineEdit* e : {m_levelId, m_levelName, m_classId, m_className, m_secId, m_secName})
        e->clear();
    // Gender goes back to its first entry and proposeNextIds fills all three ID boxes, so each tab
    // starts on a new record.
    m_gender->setCurrentIndex(0);
    proposeNextIds();
}

} // namespace school::academics
