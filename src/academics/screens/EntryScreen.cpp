/*
 * Builds the shared Save, Delete, Report, Clear and Close row for the academic entry screens and
 * sends each click to the pure virtual slot that the derived screen implements. Close goes
 * straight to closeScreen(). recordToDelete() gives derived remove() handlers one
 * check-then-confirm step. The tabbed variant only creates the tab widget and leaves its pages to
 * the subclass.
 */
#include "academics/screens/EntryScreen.h"

#include "core/InUse.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace school::academics {

EntryScreen::EntryScreen(ScreenContext& ctx, Section section, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_section(section)
{
    // The buttons come from one factory, so every entry screen gets the same row. Clear and Close
    // get no enableFor() call here, and Close is not a virtual slot a derived screen can replace.
    const ui::EntryButtons entry = ui::entryButtons();
    m_save = entry.save;
    m_delete = entry.remove;
    m_report = entry.report;
    m_clear = entry.clear;
    m_close = entry.close;
    m_buttons = entry.row;
    connect(m_save, &QPushButton::clicked, this, &EntryScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &EntryScreen::remove);
    connect(m_report, &QPushButton::clicked, this, &EntryScreen::report);
    connect(m_clear, &QPushButton::clicked, this, &EntryScreen::clear);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    enableFor(m_save, section, Right::Save);
    enableFor(m_delete, section, Right::Delete);
    enableFor(m_report, section, Right::View);
}

std::optional<qint64> EntryScreen::recordToDelete(QLineEdit* idBox, const QString& what)
{
    // An empty or non-numeric box gives no id, so the message appears before any confirmation is
    // asked.
    const auto id = parseWholeNumber(idBox->text());
    if (!id) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Null Value"),
                        QStringLiteral("Enter ") + what + QStringLiteral(" Please"));
        idBox->setFocus();
        return std::nullopt;
    }
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the record?")))
        return std::nullopt;
    return id;
}

TabbedEntryScreen::TabbedEntryScreen(ScreenContext& ctx, Section section, QWidget* parent)
    : EntryScreen(ctx, section, parent)
{
    // The tab widget is created without a parent; the derived screen adds the pages and puts it in
    // its layout, which then owns it.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
}

int TabbedEntryScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

void TabbedEntryScreen::showTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

} // namespace school::academics
