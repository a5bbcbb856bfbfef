/*
 * Builds the standard controls of a screen, each given the passed object name so it can be found
 * later, and lays out button rows and form pages. Pick lists carry each entry's id as item data;
 * fillPickList, chooseId and chosenId write and read that id, comparing ids by their text. attempt
 * runs an action and routes three known exception types to message boxes, using showRefusal to
 * move to the offending field by its object name.
 */
#include "core/screens/ScreenKit.h"

#include "core/DataHelpers.h"
#include "core/screens/Validators.h"
#include "core/screens/DateBox.h"

#include "core/Db.h"
#include "core/Refusal.h"
#include "core/Rights.h"
#include "core/screens/ScreenMessages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>

namespace school::ui {

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Fifty characters and 340 pixels are the default limits for every text box; digitsEdit
    // narrows them.
    e->setMaxLength(50);
    e->setMaximumWidth(340);
    return e;
}

QLineEdit* digitsEdit(const char* name, QWidget* parent)
{
    auto* e = lineEdit(name, parent);
    e->setMaxLength(9);
    e->setMaximumWidth(110);
    // The pattern and the nine-character limit agree, so a tenth figure is refused for length and
    // a letter for the pattern.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    school::ui::explainRefusedInput(e, school::ui::refusedInputMessage(school::ui::KeyFilter::Kind::Digits));
    return e;
}

DateBox* dateBox(const char* name, QWidget* parent)
{
    auto* d = new DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps the button from becoming the default one that Enter presses when it has focus in a
    // dialog.
    b->setAutoDefault(false);
    return b;
}

QComboBox* pickList(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumContentsLength(18);
    // The list is sized for at least 18 characters rather than its longest entry, up to 340
    // pixels.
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

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons, bool leftAligned)
{
    auto* row = new QHBoxLayout;
    // A stretch before the buttons pushes them right; a stretch after them pushes them left.
    if (!leftAligned)
        row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    if (leftAligned)
        row->addStretch();
    return row;
}

EntryButtons entryButtons()
{
    EntryButtons b;
    b.save = button("cmdSave", QStringLiteral("Save"));
    b.remove = button("cmdDelete", QStringLiteral("Delete"));
    b.report = button("cmdReport", QStringLiteral("Report"));
    b.clear = button("cmdClear", QStringLiteral("Clear"));
    b.close = button("cmdClose", QStringLiteral("Close"));
    b.row = new QHBoxLayout;
    // Stretches on both sides centre the five buttons.
    b.row->addStretch(1);
    for (QPushButton* each : {b.save, b.remove, b.report, b.clear, b.close}) {
        each->setMinimumWidth(90);
        b.row->addWidget(each);
    }
    b.row->addStretch(1);
    return b;
}

QWidget* formPage(QFormLayout*& form, QWidget* grid, const char* frameName, const QString& frameTitle)
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    if (frameName) {
        auto* frame = new QGroupBox(frameTitle);
        frame->setObjectName(QString::fromLatin1(frameName));
        // The form is returned through the reference argument so the caller can add rows after the
        // page is built.
        form = new QFormLayout(frame);
        v->addWidget(frame);
    } else {
        form = new QFormLayout;
        v->addLayout(form);
    }
    form->setLabelAlignment(Qt::AlignRight);
    if (grid)
        v->addWidget(grid, 1);
    else
        v->addStretch(1);
    return page;
}

void fillPickList(QComboBox* box, const std::vector<ListItem>& items, const QVariant& keepId)
{
    // Signals are blocked so clearing and refilling does not fire currentIndexChanged for each
    // step.
    const QSignalBlocker block(box);
    box->clear();
    for (const ListItem& it : items)
        box->addItem(it.text, it.id);
    if (!(keepId.isValid() && chooseId(box, keepId)))
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QString chosenName(const QComboBox* box)
{
    return listItemName(box->currentText());
}

QVariant chosenId(const QComboBox* box)
{
    if (box->currentIndex() < 0)
        return {};
    const QVariant v = box->currentData();
    if (!v.isValid() || v.isNull())
        return {};
    return v;
}

bool chooseId(QComboBox* box, const QVariant& id)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant d = box->itemData(i);
        // Ids are compared as text, so an integer 7 matches stored data "7".
        if (d.isValid() && !d.isNull() && d.toString() == id.toString()) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void showRefusal(QWidget* screen, const Refusal& r)
{
    const MessageIcon icon = r.severity() == Refusal::Severity::Notice    ? MessageIcon::Information
                             : r.severity() == Refusal::Severity::Warning ? MessageIcon::Warning
                                                                          : MessageIcon::Error;
    showMessage(screen, icon, r.title(), r.message());
    if (r.field().isEmpty() || !screen)
        return;
    auto* w = screen->findChild<QWidget*>(r.field());
    // A disabled or unknown field cannot take focus, so only the message is shown.
    if (!w || !w->isEnabled())
        return;
    // Bring forward the pages that hold the field, outermost first.
    std::vector<QTabWidget*> tabs;
    for (QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(p))
            tabs.insert(tabs.begin(), t);
    for (QTabWidget* t : tabs)
        for (int i = 0; i < t->count(); ++i)
            if (t->widget(i)->isAncestorOf(w))
                t->setCurrentIndex(i);
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

bool attempt(QWidget* screen, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const Refusal& r) {
        showRefusal(screen, r);
    } catch (const RightsError& e) {
        showMessage(screen, MessageIcon::Error, rightsTitle(), e.message());
    } catch (const DbError& e) {
        showMessage(screen, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    // Exceptions of any other type are not caught here and pass to the caller.
    return false;
}

void enableFor(QWidget* control, bool allowed, const QString& whyNot)
{
    if (!control)
        return;
    // The control's own tooltip is kept aside while the reason is shown.
    static const char* kOwnTip = "school_ownToolTip";
    if (!control->property(kOwnTip).isValid())
        control->setProperty(kOwnTip, control->toolTip());
    control->setEnabled(allowed);
    control->setToolTip(allowed ? control->property(kOwnTip).toString() : whyNot);
}

} // namespace school::ui
