/*
 * One screen class serves two forms, chosen at construction: staff categories, or designations,
 * which add a category list. clear proposes the next free number, refreshes the category list and
 * reloads the grid. A double-click loads a grid row into the boxes for editing. save and remove go
 * through the Staff functions and call clear after they succeed, so the number and the grid show
 * the new state. Save and Delete follow the "Staff Basics" rights, and loading a row needs the
 * Edit right.
 */
#include "payroll/screens/StaffCategScreen.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollCommon.h"
#include "payroll/Staff.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

StaffCategScreen::StaffCategScreen(ScreenContext& ctx, bool designations, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_designations(designations)
{
    // The object name and heading differ between the two forms; the window title is the same for
    // both.
    setObjectName(designations ? QStringLiteral("frmDesignation") : QStringLiteral("frmStaffCateg"));
    setWindowTitle(QStringLiteral("Staff Category"));
    auto* heading = new QLabel(designations ? QStringLiteral("Staff Designations") : QStringLiteral("Staff Categories"));
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);

    m_model = new GridModel(this);
    m_grid = ui::gridView(designations ? "grdDesig" : "grdCateg");
    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_grid, "fraEntry",
                                 designations ? QStringLiteral("Staff Designations List")
                                              : QStringLiteral("Staff Categories List"));
    m_id = ui::digitsEdit(designations ? "txtDgID" : "txtCID");
    m_name = ui::lineEdit(designations ? "txtDesignation" : "txtCategName");
    form->addRow(designations ? QStringLiteral("Desig. ID:") : QStringLiteral("Category ID:"), m_id);
    form->addRow(designations ? QStringLiteral("Designation:") : QStringLiteral("Category Name:"), m_name);
    if (designations) {
        m_category = ui::pickList("cboCateg");
        form->addRow(QStringLiteral("Staff Category"), m_category);
    }

    const ui::EntryButtons b = ui::entryButtons();
    // This screen prints nothing, so the shared Report button is hidden.
    b.report->hide();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading);
    outer->addWidget(page, 1);
    outer->addLayout(b.row);
    resize(560, 480);

    connect(b.save, &QPushButton::clicked, this, &StaffCategScreen::save);
    connect(b.remove, &QPushButton::clicked, this, &StaffCategScreen::remove);
    connect(b.clear, &QPushButton::clicked, this, &StaffCategScreen::clear);
    connect(b.close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(m_id, &QLineEdit::returnPressed, m_name, qOverload<>(&QWidget::setFocus));
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });
    enableFor(b.save, kStaffBasics, Right::Save);
    enableFor(b.remove, kStaffBasics, Right::Delete);
    // Runs clear once so the form opens with a proposed number and a filled grid.
    clear();
}

void StaffCategScreen::clear()
{
    m_name->clear();
    attempt([&] {
        // Each clear proposes the next number for a new entry; loadRow overwrites it when an
        // existing row is edited.
        m_id->setText(QString::number(m_designations ? nextDesignationId(db()) : nextCategoryId(db())));
        if (m_category)
            ui::fillPickList(m_category, categoryItems(db()), ui::chosenId(m_category));
        fillStaffGrid(this, db(), m_designations ? designationGrid() : categoryGrid(), *m_model, m_grid);
    });
    m_name->setFocus();
}

// Copies a grid row into the boxes. Model column 0 is the serial, so column 1 is the number, 2 the
// name and, for designations, 3 the category id. Without the Edit right nothing is loaded.
void StaffCategScreen::loadRow(int row)
{
    if (!allowed(kStaffBasics, Right::Edit))
        return;
    m_id->setText(gridValue(*m_model, row, 1).toString());
    m_name->setText(gridValue(*m_model, row, 2).toString());
    if (m_category)
        ui::chooseId(m_category, gridValue(*m_model, row, 3).toLongLong());
}

// The boxes go to the save functions as typed. When a save returns false or throws, the boxes keep
// their text for correction.
void StaffCategScreen::save()
{
    bool saved = false;
    if (!attempt([&] {
            saved = m_designations
                        ? saveDesignation(db(), rights(), m_id->text(), m_name->text(), ui::chosenId(m_category).toLongLong())
                        : saveCategory(db(), rights(), m_id->text(), m_name->text());
        }))
        return;
    if (saved)
        clear();
}

void StaffCategScreen::remove()
{
    // Does nothing when the number box does not hold a whole number.
    const auto id = parseWholeNumber(m_id->text());
    if (!id)
        return;
    // Only designations are checked for use before deleting. A non-empty answer is the message
    // shown, and nothing is deleted.
    if (m_designations) {
        std::optional<QString> inUse;
        if (!attempt([&] { inUse = designationInUse(db(), *id); }))
            return;
        if (inUse) {
            ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Delete"), *inUse);
            return;
        }
    }
    const QString question = m_designations ? QStringLiteral("Are you sure to delete this designation?")
                                            : QStringLiteral("Do you want to delete this category?");
    if (!ui::askYesNo(this, QStringLiteral("Delete"), question))
        return;
    // The form is cleared only after the delete succeeds.
    if (attempt([&] {
            if (m_designations)
                deleteDesignation(db(), rights(), *id);
            else
                deleteCategory(db(), rights(), *id);
        }))
        clear();
}

} // namespace school::payroll
