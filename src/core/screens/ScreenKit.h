// The widget kit of every screen: named controls made one way, pick lists that keep the id in
// the item data, button rows and tab pages, and attempt(), the one place that turns a refusal,
// a missing right or a database error into the message the user sees.
#pragma once

#include "core/DataHelpers.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <vector>

class QBoxLayout;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace school {
class Refusal;
}

namespace school::ui {

class DateBox;

QLineEdit* lineEdit(const char* name, QWidget* parent = nullptr);
// A box that takes digits only (typed or pasted).
QLineEdit* digitsEdit(const char* name, QWidget* parent = nullptr);
// A date box (typed dates and a calendar; see DateBox.h) showing today.
DateBox* dateBox(const char* name, QWidget* parent = nullptr);
QPushButton* button(const char* name, const QString& caption, QWidget* parent = nullptr);
// A pick list that accepts no typing.
QComboBox* pickList(const char* name, QWidget* parent = nullptr);
// A read-only grid: whole rows selected, one at a time, no row numbers.
QTableView* gridView(const char* name, QWidget* parent = nullptr);
// A row of buttons, right-aligned unless `leftAligned`; the caller adds it to its layout.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons, bool leftAligned = false);
// The five buttons of an entry screen, cmdSave, cmdDelete, cmdReport, cmdClear and cmdClose, in
// a centred row, each at least 90 pixels wide.
struct EntryButtons {
    QPushButton* save = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* report = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* close = nullptr;
    QHBoxLayout* row = nullptr;   // the caller adds it to its layout
};
EntryButtons entryButtons();
// A page (of a tab widget): a form of fields above a grid (or above empty space when `grid` is
// null). With a frame name the form sits in a titled frame of that name.
QWidget* formPage(QFormLayout*& form, QWidget* grid, const char* frameName = nullptr, const QString& frameTitle = {});

// Fills the list with "id + six spaces + name" entries, the id in the item data; keeps the
// entry with `keepId` selected when it is still there, otherwise the first.
void fillPickList(QComboBox* box, const std::vector<ListItem>& items, const QVariant& keepId = {});
// The chosen entry's id; invalid when nothing (or the blank entry) is chosen.
QVariant chosenId(const QComboBox* box);
// The chosen entry's name (the text after its id); empty when nothing is chosen.
QString chosenName(const QComboBox* box);
// Selects the entry whose id equals `id`; false when there is none.
bool chooseId(QComboBox* box, const QVariant& id);

// Shows a refusal (its title, text and icon) and puts the cursor in its field: the page of a
// tab widget that holds the field is brought forward first.
void showRefusal(QWidget* screen, const Refusal& r);

// Runs `action`; a Refusal is shown by showRefusal, a missing right with the rights message
// (title "User Rights"), a database error with its own description (title "Error"), all with
// the stop icon. true when the action went through.
bool attempt(QWidget* screen, const std::function<void()>& action);

// The tooltip of a button that a missing right disables ("You do not have the rights to ...");
// an enabled button gets its own tooltip back.
void enableFor(QWidget* control, bool allowed, const QString& whyNot);

} // namespace school::ui
