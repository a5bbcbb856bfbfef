/*
 * Factory functions give each academic control its object name and shared settings, so screens,
 * and Refusal field names, can find widgets by name. Pick lists carry ids in item data, and
 * chosenId() and chooseId() compare them in string form. fillGrid() and attempt() catch the
 * refusal, rights and database exceptions from the data layer and show them as messages. Callers
 * then only check the returned bool or the model contents.
 */
#include "academics/screens/ScreenParts.h"
#include "core/screens/Validators.h"

#include "core/Refusal.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "core/Rights.h"
#include "core/screens/ScreenMessages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace school::academics::ui {

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // These are the defaults; callers such as digitsEdit change length and width afterwards.
    e->setMaxLength(50);
    e->setMaximumWidth(340);
    return e;
}

QLineEdit* digitsEdit(const char* name, QWidget* parent)
{
    auto* e = lineEdit(name, parent);
    e->setMaxLength(9);
    e->setMaximumWidth(110);
    // The pattern allows zero to nine digits, so an empty box is accepted, and callers must treat
    // empty as no number.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    school::ui::explainRefusedInput(e, school::ui::refusedInputMessage(school::ui::KeyFilter::Kind::Digits));
    return e;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so pressing Enter in a line edit does not click the button in a dialog.
    b->setAutoDefault(false);
    return b;
}

QComboBox* pickList(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumContentsLength(18);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMaximumWidth(340);
    return c;
}

QTableView* gridView(const char* name, QWidget* parent)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAlternatingRowColors(true);
    v->verticalHeader()->setVisible(false);
    v->verticalHeader()->setDefaultSectionSize(22);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

void fillPickList(QComboBox* box, const std::vector<ListItem>& items, const QVariant& keepId)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const ListItem& it : items)
        box->addItem(it.text, it.id);
    // On a match chooseId has already set the index. Only when keepId is invalid or absent is the
    // first entry selected, or none for an empty list. Signals stay blocked, so neither case emits
    // currentIndexChanged.
    if (!(keepId.isValid() && chooseId(box, keepId)))
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QVariant chosenId(const QComboBox* box)
{
    if (box->currentIndex() < 0)
        return {};
    const QVariant v = box->currentData();
    // An entry stored with a null id, such as a blank first entry, reads as no choice.
    if (!v.isValid() || v.isNull())
        return {};
    return v;
}

bool chooseId(QComboBox* box, const QVariant& id)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant d = box->itemData(i);
        // Ids are compared as text, so a stored qint64 5 matches both 5 and the string "5".
        if (d.isValid() && !d.isNull() && d.toString() == id.toString()) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void fillGrid(QWidget* parent, Db& db, const Query& q, GridModel& model, QTableView* view)
{
    try {
        FillGrid(db, q.sql, q.binds, model);
        // The first column holds a number with a bold heading: wide enough for both.
        if (model.columnCount() > 1)
            model.setColumnWidthTwips(1, 1000);
    } catch (const DbError& e) {
        school::ui::showMessage(parent, school::ui::MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    // The view is bound to the model even after an error is shown.
    applyGridModel(view, &model);
}

bool attempt(QWidget* screen, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const Refusal& r) {
        school::ui::showMessage(screen, school::ui::MessageIcon::Error, r.title(), r.message());
        // The field name is looked up among the screen's children by object name, which is why the
        // factories set one. A disabled field does not receive focus.
        if (!r.field().isEmpty())
            if (auto* w = screen->findChild<QWidget*>(r.field()); w && w->isEnabled()) {
                w->setFocus();
            }
    } catch (const RightsError& e) {
        school::ui::showMessage(screen, school::ui::MessageIcon::Error, QStringLiteral("User Rights"), e.message());
    } catch (const DbError& e) {
        school::ui::showMessage(screen, school::ui::MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    // Exceptions of any other type are not caught here and pass on to the caller.
    return false;
}

} // namespace school::academics::ui
