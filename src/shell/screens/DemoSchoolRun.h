// Making a demo school from a screen: the progress window while it is built (with Cancel),
// then frmDemoReady, which shows what was made and the logins drawn for it. The passwords are
// shown there once and nowhere else: the program has none built in.
#pragma once

#include "core/Db.h"
#include "core/Workstation.h"
#include "shell/DemoSchool.h"

#include <QDialog>
#include <optional>

namespace school::ui {

// Builds the school in `db`. Cancelled: nothing is kept and nothing more is said. Refused or
// failed: the message is shown. Made: frmDemoReady is shown (modal) and the result returned.
// `where` names the database for the window (a file or a server).
std::optional<demo::DemoResult> buildDemoSchool(QWidget* parent, Db& db, const demo::DemoOptions& options,
                                                const QString& where);

// The command line's --demo [--pupils N] [FILE]: the school in a new SQLite file (FILE, or a
// new "Demo School.sqlite" in the data folder), which then becomes the Data Server, its user
// the last user. False when the program should end: a wrong argument or a file that exists
// (said in a message). A cancelled or failed build removes the file and returns true: the
// login screen comes as usual.
bool runDemoOption(QWidget& window, const WorkstationPaths& paths, const QString& pupilsText, const QStringList& files);

// frmDemoReady "Demo School": the school made, and its logins in plain view (selectable, so
// they can be copied), with a reminder to write them down.
class DemoReadyDialog : public QDialog {
    Q_OBJECT
public:
    DemoReadyDialog(const demo::DemoResult& result, const QString& where, QWidget* parent = nullptr);
};

} // namespace school::ui
