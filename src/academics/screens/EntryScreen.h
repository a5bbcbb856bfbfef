// The base of the academic entry screens (frmAdd, frmTransport, frmManageHoliday): the row of
// Save, Delete, Report, Clear and Close, each button wired to its slot and enabled by the
// user's rights in the screen's section. TabbedEntryScreen adds the tab widget SSTab1 that
// holds one entry page a tab, which the main window switches through showTab().
#pragma once

#include "core/screens/ScreenBase.h"

#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace school::academics {

class EntryScreen : public ui::ScreenBase {
    Q_OBJECT
public slots:
    virtual void save() = 0;
    virtual void remove() = 0;
    virtual void report() = 0;
    virtual void clear() = 0;

protected:
    EntryScreen(ScreenContext& ctx, Section section, QWidget* parent = nullptr);

    // The number typed in `idBox` of the record to delete, once the user has said yes to "Are
    // you sure to delete the record?". Without a number "Enter <what> Please" (title "Null
    // Value") is shown and the cursor put in the box. Empty when there is nothing to delete.
    std::optional<qint64> recordToDelete(QLineEdit* idBox, const QString& what);

    const Section m_section;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
    QHBoxLayout* m_buttons = nullptr;   // the derived screen places the row
};

class TabbedEntryScreen : public EntryScreen {
    Q_OBJECT
public:
    int currentTab() const;

public slots:
    // The main window switches tabs through this slot (0-based).
    void showTab(int tab);

protected:
    TabbedEntryScreen(ScreenContext& ctx, Section section, QWidget* parent = nullptr);

    QTabWidget* m_tabs = nullptr;
};

} // namespace school::academics
