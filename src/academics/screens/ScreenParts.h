// Small pieces the academic screens share: named controls, pick lists that keep the id in
// the item data, grids over a query, and one place that turns a refusal, a missing right or
// a database error into the message the user sees.
#pragma once

#include "academics/AcademicStructure.h"
#include "core/DataHelpers.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace school {
class GridModel;
}

namespace school::academics::ui {

QLineEdit* lineEdit(const char* name, QWidget* parent = nullptr);
// A box that takes digits only (typed or pasted).
QLineEdit* digitsEdit(const char* name, QWidget* parent = nullptr);
QPushButton* button(const char* name, const QString& caption, QWidget* parent = nullptr);
// A pick list that accepts no typing.
QComboBox* pickList(const char* name, QWidget* parent = nullptr);
QTableView* gridView(const char* name, QWidget* parent = nullptr);

// Fills the list with "id + six spaces + name" entries, the id in the item data; keeps the
// entry with `keepId` selected when it is still there, otherwise the first.
void fillPickList(QComboBox* box, const std::vector<ListItem>& items, const QVariant& keepId = {});
// The chosen entry's id; invalid when nothing (or the blank entry) is chosen.
QVariant chosenId(const QComboBox* box);
// Selects the entry whose id equals `id`; false when there is none.
bool chooseId(QComboBox* box, const QVariant& id);

// Fills the grid model from the query; a failing query leaves it empty and shows the error.
void fillGrid(QWidget* parent, Db& db, const Query& q, GridModel& model, QTableView* view);

// Runs `action`; a Refusal shows its title and text (error icon) and puts the cursor in its
// field, a missing right shows the rights message (title "User Rights"), a database error
// its own description (title "Error"). true when the action went through.
bool attempt(QWidget* screen, const std::function<void()>& action);

} // namespace school::academics::ui
