// The main window's commands: every menu, menu item, toolbar button and dashboard button in
// one table. Each entry names its object name, caption, shortcut, what it opens and the rights
// it needs. The window builds its menus from this table and asks decide() before it runs an
// entry, so the rights are checked in one place.
//
// Screens are added through the screen registry below: an entry that opens a screen stays
// hidden until a factory for its screen is registered (src/shell/screens/ScreenRegistry.cpp,
// through the registry of core/screens/ScreenHost.h).
#pragma once

#include "core/Db.h"
#include "core/Rights.h"
#include "core/screens/ScreenHost.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace school {

struct AppContext;

enum class CommandKind {
    TopMenu,      // a menu of the menu bar
    SubMenu,      // a menu inside a menu
    MenuItem,
    ToolButton,   // a button of the toolbar TbMain
    DashButton,   // a button of the dashboard frmDashB
};

enum class CommandAction {
    None,                     // menus
    OpenScreen,               // opens `screen` (on `tab`, with `variant`)
    RecordSave,               // the active child's saveRecord()
    RecordPrevious,           // previousRecord()
    RecordNext,               // nextRecord()
    RecordClear,              // clearRecord()
    LogOff,                   // back to the login screen
    Exit,                     // ends the program
    Calculator,               // starts the desktop's calculator
    DownloadStudentImages,
    DownloadStaffImages,
    UploadImages,
    DatabaseUpdate,           // the schema upgrade
    UpdateAll,                // the schema upgrade from its first step
    CreateViews,              // rebuilds the database views
};

// Where the school-structure check (a class and a section must exist) runs, if at all.
enum class StructureCheck { None, BeforeRights, AfterRights };

enum class Visibility {
    WhenAvailable,     // shown when it can run (a screen entry: when its screen is registered)
    JointReport,       // as WhenAvailable, and only when the institution code is 23
    RecordNavigation,  // shown while the student screen is the active child
    Never,             // kept in the table, never shown
};

struct RightNeed {
    Section section;
    Right right;
};

struct CommandEntry {
    QString name;          // object name: mnuFeeRecpt, M11, Command3 ...
    QString parent;        // object name of the menu it sits in; "TbMain"; "frmDashB"; "" for a top menu
    CommandKind kind = CommandKind::MenuItem;
    QString caption;
    QString shortcut;      // QKeySequence text, e.g. "Ctrl+S"
    CommandAction action = CommandAction::None;
    QString screen;        // OpenScreen: the screen's name (frmInfo, frmFeeRep ...)
    int tab = 0;           // 1-based tab to show; 0 = the screen's own first choice
    QString variant;       // passed to the screen's factory (certificate kind, report kind ...)
    std::vector<RightNeed> needs;   // all of them are required
    bool administratorOnly = false;
    QString deniedMessage;          // empty: "You do not have the rights to view this Section."
    StructureCheck structure = StructureCheck::None;
    Visibility visibility = Visibility::WhenAvailable;
    // Why the rights differ from the documented menu table (empty when they follow it).
    QString rightsNote;
};

// The whole table, in menu order.
const std::vector<CommandEntry>& commandTable();
// An entry by object name; null when there is none.
const CommandEntry* findCommand(const QString& name);
// The entries whose parent is `parent`, in table order.
std::vector<const CommandEntry*> commandChildren(const QString& parent);

// ---- Rights and the school-structure check ----------------------------------------------

// Who is asking: the right flags and whether this is the administrator entry.
struct AccessSubject {
    UserRights rights;
    bool administrator = false;
};
// `administrator` is never true for a login; the main window grants it for one command after
// the administrator password was given.
AccessSubject accessSubject(const AppContext& ctx);

// The message an entry shows when the user lacks one of its rights; empty when allowed.
std::optional<QString> accessDenied(const CommandEntry& entry, const AccessSubject& who);
QString administratorOnlyMessage();

enum class SchoolStructure { Complete, NoClass, NoSection };
// No class, or classes without any section. A missing table counts as empty.
SchoolStructure schoolStructure(Db& db);

// What pressing an entry does.
struct Decision {
    enum class Kind { Run, Denied, FixStructure };
    Kind kind = Kind::Run;
    QString title;          // Denied / FixStructure: the message box's title
    QString message;        //   and its text (error icon)
    OpenRequest open;       // FixStructure: the classes screen on the right tab
};
// `structure` is asked only when the entry has a structure check and its turn comes.
Decision decide(const CommandEntry& entry, const AccessSubject& who,
                const std::function<SchoolStructure()>& structure);

// ---- Visibility and enabling ------------------------------------------------------------

// True when the entry can run in this build: built-in actions always; screens when registered.
bool commandAvailable(const CommandEntry& entry);
// True when the entry should be shown (menus: when at least one child is shown).
bool commandVisible(const CommandEntry& entry, int institutionCode);

// The ten top menus that login enables and log off disables.
QStringList lockedTopMenus();
// Which top menus (and which Main items) login leaves enabled.
struct MenuEnabling {
    QStringList enabledTopMenus;
    QStringList disabledItems;     // items inside an enabled menu that stay disabled
    bool toolbarEnabled = false;
};
MenuEnabling menuEnablingAfterLogin(bool classesDefined);

} // namespace school
