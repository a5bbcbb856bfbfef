/*
 * Builds the four-tab data settings window and runs its administrator actions. Every action that
 * touches the database, other than the Command tab, first calls admin(), which checks the password
 * box with enterAdmin. The Command tab instead passes the typed password to runStatement. Backup
 * and restore go through startJob(), which launches a std::async job on its own connection with a
 * shared BackupProgress. A 100 ms timer drives poll(), which copies the progress into the bar and,
 * once the job is ready, re-enables the buttons and reports the outcome. Cancel and the destructor
 * act on a running job only by setting the shared cancel flag.
 */
#include "shell/screens/DataSettingScreen.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "shell/DatabaseTools.h"
#include "shell/Users.h"
#include "shell/screens/DataClearingScreen.h"
#include "shell/screens/ImportExportScreen.h"
#include "shell/screens/PupilImportScreen.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace school::ui {

DataSettingScreen::DataSettingScreen(ScreenContext& ctx, int tab, bool backupVisible) : ScreenBase(ctx)
{
    setObjectName(QStringLiteral("frmDataSetting"));
    setWindowTitle(QStringLiteral("Data Settings and Backup"));
    auto* top = new QVBoxLayout(this);
    auto* pw = new QFormLayout;
    m_password = lineEdit("txtAdminPassword");
    m_password->setEchoMode(QLineEdit::Password);
    pw->addRow(QStringLiteral("Administrator Password:"), m_password);
    top->addLayout(pw);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabData"));
    top->addWidget(m_tabs);

    // Each tab gets its own Close button with its own object name (cmdClose1 to cmdClose4), and
    // every one of them closes the screen.
    auto closeButton = [this](const char* name) {
        QPushButton* b = button(name, QStringLiteral("Close"));
        connect(b, &QPushButton::clicked, this, [this] { closeScreen(); });
        return b;
    };

    // Data Location and Backup
    auto* first = new QWidget;
    auto* f = new QFormLayout(first);
    // Shows the stored backup folder, or a single space when there is no database or no folder is
    // set. Its trimmed text is read back as the folder for the dialogs, the backup and the
    // restore.
    m_location = new QLabel(hasDb() && !backupFolder(db()).isEmpty() ? backupFolder(db()) : QStringLiteral(" "));
    m_location->setObjectName(QStringLiteral("lblLocation"));
    f->addRow(QStringLiteral("Present Location:"), m_location);
    QPushButton* change = button("cmdChangeLocation", QStringLiteral("Change Location"));
    m_backup = button("cmdBackup", QStringLiteral("Backup database"));
    // Hidden for the "copy" variant in registerDataScreens. poll() also checks whether it is
    // visible before opening the folder.
    m_backup->setVisible(backupVisible);
    m_openFolder = new QCheckBox(QStringLiteral("Open Backup Location"));
    m_openFolder->setObjectName(QStringLiteral("chkOpenLocation"));
    m_openFolder->setChecked(true);
    f->addRow(buttonRow({change, m_backup}, true));
    f->addRow(m_openFolder);
    m_restoreFile = lineEdit("txtRestoreFile");
    QPushButton* browse = button("cmdBrowseRestore", QStringLiteral("..."));
    m_restore = button("cmdRestore", QStringLiteral("Restore"));
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(m_restoreFile);
    restoreRow->addWidget(browse);
    restoreRow->addWidget(m_restore);
    f->addRow(QStringLiteral("Backup to restore:"), restoreRow);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("prgBackup"));
    // Counts in permille: poll() copies BackupProgress::permille straight into it, so 500 shows
    // half done.
    m_progressBar->setRange(0, 1000);
    m_cancel = button("cmdCancel", QStringLiteral("Cancel"));
    // Enabled only while a job runs: startJob() turns it on and poll() turns it off again.
    m_cancel->setEnabled(false);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressBar);
    progressRow->addWidget(m_cancel);
    f->addRow(progressRow);
    f->addRow(buttonRow({closeButton("cmdClose1")}));
    m_tabs->addTab(first, QStringLiteral("Data Location and Backup"));
    connect(change, &QPushButton::clicked, this, [this] { changeLocation(); });
    connect(m_backup, &QPushButton::clicked, this, [this] { startJob(false); });
    connect(m_restore, &QPushButton::clicked, this, [this] { startJob(true); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Backup"), m_location->text().trimmed(),
                                                          QStringLiteral("Backups (*.bak);;All Files (*)"));
        if (!file.isEmpty())
            m_restoreFile->setText(file);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Only raises the shared flag. The job sees it through its BackupProgress pointer, and the
        // outcome still arrives through poll().
        if (m_progress)
            m_progress->cancel = true;
    });

    // Extra
    auto* extra = new QWidget;
    auto* e = new QVBoxLayout(extra);
    e->addWidget(new QLabel(QStringLiteral("Remove sibling groups that have one member only.")));
    QPushButton* update = button("cmdUpdate", QStringLiteral("Update"));
    e->addLayout(buttonRow({update, closeButton("cmdClose2")}));
    e->addStretch();
    m_tabs->addTab(extra, QStringLiteral("Extra"));
    connect(update, &QPushButton::clicked, this, [this] {
        if (auto a = admin())
            attempt([&] {
                // The count returned goes straight into the message, e.g. 3 gives "3 sibling
                // records removed.".
                const int n = removeSingleSiblingGroups(db(), *a);
                showMessage(this, MessageIcon::Information, QStringLiteral("KELB"), QStringLiteral("%1 sibling records removed.").arg(n));
            });
    });

    // Command
    auto* command = new QWidget;
    auto* c = new QFormLayout(command);
    m_statement = lineEdit("txtStatement");
    c->addRow(QStringLiteral("Statement"), m_statement);
    QPushButton* execute = button("cmdExecute", QStringLiteral("Execute"));
    c->addRow(buttonRow({execute, closeButton("cmdClose3")}));
    m_tabs->addTab(command, QStringLiteral("Command"));
    connect(execute, &QPushButton::clicked, this, [this] {
        // A blank statement does nothing, not even a password check. Otherwise the raw password
        // text is sent along, and runStatement's result decides which message is shown.
        if (m_statement->text().trimmed().isEmpty())
            return;
        const DatabaseToolResult r = runStatement(db(), m_password->text(), m_statement->text());
        showMessage(this, r.ok ? MessageIcon::Information : MessageIcon::Error, r.title, r.message);
    });

    // Transfer Table records
    auto* transfer = new QWidget;
    auto* t = new QFormLayout(transfer);
    m_from = lineEdit("txtFrom");
    m_to = lineEdit("txtTo");
    t->addRow(QStringLiteral("From Table:"), m_from);
    t->addRow(QStringLiteral("To Table:"), m_to);
    QPushButton* copy = button("cmdTransfer", QStringLiteral("Execute"));
    t->addRow(buttonRow({copy, closeButton("cmdClose4")}));
    m_tabs->addTab(transfer, QStringLiteral("Transfer Table records"));
    connect(copy, &QPushButton::clicked, this, [this] {
        // Both names are needed before the password is checked. Focus goes to the first empty box,
        // From before To.
        if (m_from->text().trimmed().isEmpty() || m_to->text().trimmed().isEmpty()) {
            showMessage(this, MessageIcon::Information, QStringLiteral("Table?"), QStringLiteral("Enter table name please"));
            (m_from->text().trimmed().isEmpty() ? m_from : m_to)->setFocus();
            return;
        }
        if (auto a = admin()) {
            const DatabaseToolResult r = transferTableRecords(db(), *a, m_from->text(), m_to->text());
            showMessage(this, r.ok ? MessageIcon::Information : MessageIcon::Error, r.title, r.message);
        }
    });

    // tab counts from 1. With four tabs, 1 opens the first tab, 0 or less also opens the first,
    // and 9 is held at the last.
    m_tabs->setCurrentIndex(qBound(0, tab - 1, m_tabs->count() - 1));
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

DataSettingScreen::~DataSettingScreen()
{
    if (m_job.valid()) {
        // Asks the running job to stop and then waits for it, so the screen is not destroyed while
        // a backup or restore is still working.
        m_progress->cancel = true;
        m_job.wait();
    }
}

std::optional<AdminSession> DataSettingScreen::admin()
{
    // Checked afresh for each action; no session is kept between actions.
    std::optional<AdminSession> a = hasDb() ? enterAdmin(db(), m_password->text()) : std::nullopt;
    if (!a) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Login"), QStringLiteral("Password Invalid. Can not login"));
        m_password->setFocus();
    }
    return a;
}

void DataSettingScreen::changeLocation()
{
    const QString start = m_location->text().trimmed();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Backup folder"), start);
    if (folder.isEmpty())
        return;
    // The password is asked for only after a folder is chosen, so cancelling the folder dialog
    // changes nothing. The label is set after setBackupFolder in the same lambda, so a throw from
    // it leaves the label as it was.
    if (auto a = admin())
        attempt([&] {
            setBackupFolder(db(), *a, folder);
            m_location->setText(folder);
        });
}

void DataSettingScreen::startJob(bool restore)
{
    if (m_job.valid())
        return;
    // Folder and file are read here and captured by value into the worker, so later edits to the
    // boxes do not reach a running job.
    const QString folder = m_location->text().trimmed();
    const QString file = m_restoreFile->text().trimmed();
    auto a = admin();
    if (!a)
        return;
    if (restore) {
        if (!askYesNo(this, QStringLiteral("Restore"),
                      QStringLiteral("The database will be replaced by the backup. A copy of it as it stands is kept in the "
                                     "backup folder first. Do you want to restore the backup?")))
            return;
    } else if (!askYesNo(this, QStringLiteral("Backup"), QStringLiteral("Do you want to backup database?"))) {
        return;
    }
    // A fresh BackupProgress is made for each job. The worker captures its own copy of the
    // shared_ptr, so the object lives as long as either side holds it.
    m_progress = std::make_shared<BackupProgress>();
    const ConnectionSettings settings = db().settings();
    const QString tag = app().serverVersionTag;
    auto progress = m_progress;
    const AdminSession session = *a;
    // Captures everything by value, restore included, so the lambda touches nothing of the screen
    // once it starts.
    m_job = std::async(std::launch::async, [=] {
        return restore ? restoreDatabase(settings, session, file, folder, tag, progress.get())
                       : backupDatabase(settings, session, folder, tag, progress.get());
    });
    m_backup->setEnabled(false);
    m_restore->setEnabled(false);
    m_cancel->setEnabled(true);
    m_progressBar->setValue(0);
    m_timer.start();
}

void DataSettingScreen::poll()
{
    // Updates the bar on every tick, the last one included, so the final permille shows before the
    // outcome message.
    m_progressBar->setValue(m_progress->permille.load());
    if (m_job.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        return;
    m_timer.stop();
    const BackupOutcome o = m_job.get();
    m_backup->setEnabled(true);
    m_restore->setEnabled(true);
    m_cancel->setEnabled(false);
    showMessage(this, o.ok ? MessageIcon::Information : MessageIcon::Error, o.title, o.message);
    // Opens the backup folder only after a success (restore included), and only when the Backup
    // button is shown, the box is ticked and the platform is not offscreen.
    if (o.ok && m_backup->isVisible() && m_openFolder->isChecked() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_location->text().trimmed()));
}

void registerDataScreens()
{
    // Each factory returns nullptr when there is no database connection. frmDataSetting passes on
    // the request's tab and hides Backup for the "copy" variant.
    ScreenRegistry::add(QStringLiteral("frmDataSetting"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        return c.app.db ? new DataSettingScreen(c, r.tab, r.variant != QLatin1String("copy")) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("deleteData"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new DataClearingScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmImportExport"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ImportExportScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmImportPupils"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new PupilImportScreen(c) : nullptr;
    });
}

} // namespace school::ui
