/*
 * Builds a demo school into a database and reports the result. runDemoOption() checks the command
 * line's pupil count and file, then opens a new SQLite database and hands it to buildDemoSchool().
 * On success it records that database as the Data Server and its user as the last user; otherwise
 * it deletes the file. buildDemoSchool() runs demo::createDemoSchool under a progress window and
 * turns each kind of error into its own message. On success it shows DemoReadyDialog modally
 * before returning the result. The dialog lists what was made and shows the three drawn
 * credentials in selectable labels.
 */
#include "shell/screens/DemoSchoolRun.h"
#include "core/Refusal.h"
#include "core/screens/ScreenKit.h"

#include "reports/screens/ProgressDialog.h"
#include "core/Rights.h"
#include "core/screens/ScreenMessages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::ui {

namespace {

QLabel* secretLabel(const QString& text, const char* name, QWidget* parent)
{
    // Selectable by mouse and keyboard so a credential can be copied, and set in the system
    // fixed-width font, bold, three points larger.
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; border: 1px solid #e0c870; padding: 3px 8px; }"));
    return l;
}

void removeDatabaseFile(const QString& path)
{
    // Removes the SQLite file together with the -wal, -shm and -journal files that may sit beside
    // it.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

} // namespace

bool runDemoOption(QWidget& window, const WorkstationPaths& paths, const QString& pupilsText, const QStringList& files)
{
    const QString title = QStringLiteral("Demo School");
    bool ok = false;
    const int pupils = pupilsText.trimmed().toInt(&ok);
    // "600" passes. "5", "abc", an empty text or "200000" fail with a message and a false return,
    // which ends the program.
    if (!ok || pupils < 10 || pupils > 100000) {
        showMessage(&window, MessageIcon::Error, title,
                    QStringLiteral("--pupils takes a number of pupils from 10 to 100000, not \"%1\".").arg(pupilsText));
        return false;
    }
    if (files.size() > 1) {
        showMessage(&window, MessageIcon::Error, title, QStringLiteral("Name one database file only."));
        return false;
    }
    // Without a file argument, a new path is made in the data folder. A given file is made
    // absolute, so a relative name resolves against the current directory.
    const QString file = files.isEmpty() ? demo::newDemoFilePath(paths.dataFolder) : QFileInfo(files.front()).absoluteFilePath();
    // Refuses any file that already exists, so a demo is never written into an existing database.
    if (QFileInfo::exists(file)) {
        showMessage(&window, MessageIcon::Error, title,
                    QStringLiteral("%1 exists already. A demo school is made only in a new database file.")
                        .arg(QDir::toNativeSeparators(file)));
        return false;
    }
    // Creates the missing parent folders, so a path into a folder that does not exist yet can
    // still be opened.
    QDir().mkpath(QFileInfo(file).absolutePath());
    std::optional<demo::DemoResult> made;
    try {
        ConnectionSettings settings;
        settings.kind = Dialect::SQLite;
        settings.sqlitePath = file;
        // The connection lives only inside this try block, so it is closed before
        // removeDatabaseFile below touches the files.
        auto db = Db::open(settings);
        demo::DemoOptions options;
        options.pupils = pupils;
        options.imageFolder = paths.monoFolder;
        made = buildDemoSchool(&window, *db, options, file);
    } catch (const DbError& e) {
        // Reached when opening fails or a DbError escapes buildDemoSchool. Build errors are shown
        // by buildDemoSchool itself and come back as nullopt.
        showMessage(&window, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    if (!made) {
        removeDatabaseFile(file);   // made by this run alone: nothing of it is kept
        // Returns true even after a failure or a cancel, so the program goes on to the login
        // screen.
        return true;
    }
    writeDataServer(paths, file);
    // Only after a success does the new database become the Data Server and the demo user the last
    // user.
    writeLastUser(paths, made->userName);
    return true;
}

std::optional<demo::DemoResult> buildDemoSchool(QWidget* parent, Db& db, const demo::DemoOptions& options,
                                                const QString& where)
{
    report::ProgressDialog progress(parent, QStringLiteral("Making the demo school..."));
    progress.setWindowTitle(QStringLiteral("Demo School"));
    progress.setShowDelay(0);
    demo::DemoResult result;
    try {
        // Each progress report sets the stage text and passes the return value of
        // progress.step(done, total) back to createDemoSchool.
        result = demo::createDemoSchool(db, options, [&](int done, int total, const QString& stage) {
            progress.setText(stage + QStringLiteral("..."));
            return progress.step(done, total);
        });
    } catch (const Refusal& e) {
        progress.hide();
        ui::showRefusal(parent, e);
        return std::nullopt;
    } catch (const DbError& e) {
        progress.hide();
        showMessage(parent, MessageIcon::Error, QStringLiteral("Error"), e.message());
        return std::nullopt;
    } catch (const RightsError& e) {
        progress.hide();
        showMessage(parent, MessageIcon::Error, QStringLiteral("User Rights"), e.message());
        return std::nullopt;
    } catch (const std::exception& e) {
        // A rule of the program refused a row of the demo: a fault of the demo, said as it is.
        progress.hide();
        showMessage(parent, MessageIcon::Error, QStringLiteral("Demo School"),
                    QStringLiteral("The demo school could not be made: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    progress.hide();
    // A cancelled build returns nullopt with no message, which makes runDemoOption remove the
    // file.
    if (result.cancelled)
        return std::nullopt;
    // Shown modally: the result is returned only after the user closes it.
    DemoReadyDialog ready(result, where, parent);
    ready.exec();
    return result;
}

DemoReadyDialog::DemoReadyDialog(const demo::DemoResult& result, const QString& where, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDemoReady"));
    setWindowTitle(QStringLiteral("Demo School"));
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("The demo school is ready."), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 4);
    hf.setBold(true);
    heading->setFont(hf);

    auto* made = new QLabel(this);
    made->setObjectName(QStringLiteral("lblMade"));
    // describeDemo's lines, one per row, followed by where the database is, written with native
    // separators.
    made->setText(demo::describeDemo(result).join(QLatin1Char('\n')) + QStringLiteral("\n\nData Server: ")
                  + QDir::toNativeSeparators(where));
    made->setWordWrap(true);
    made->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* logins = new QGroupBox(QStringLiteral("Logins of the demo school"), this);
    logins->setObjectName(QStringLiteral("grpLogins"));
    auto* g = new QGridLayout(logins);
    g->addWidget(new QLabel(QStringLiteral("Administrator Password:"), logins), 0, 0);
    g->addWidget(secretLabel(result.adminPassword, "lblAdminPassword", logins), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("User Name:"), logins), 1, 0);
    g->addWidget(secretLabel(result.userName, "lblUserName", logins), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Password:"), logins), 2, 0);
    g->addWidget(secretLabel(result.userPassword, "lblUserPassword", logins), 2, 1);
    g->setColumnStretch(1, 1);

    auto* note = new QLabel(QStringLiteral("These passwords were drawn at random for this school and are shown only "
                                           "now: write them down before you go on. The administrator password opens "
                                           "the Admin screen, where they can be changed."),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #8a4b00;"));

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Go to Login"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addWidget(made);
    v->addWidget(logins);
    v->addWidget(note);
    v->addWidget(buttons);
    setMinimumWidth(520);
}

} // namespace school::ui
