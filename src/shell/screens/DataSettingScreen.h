// frmDataSetting, "Data Settings and Backup": the backup folder, backup and restore (run on a
// worker thread with a progress bar and a Cancel button), and the database tools. Every action
// asks for the administrator password in the screen's password box.
#pragma once

#include "core/screens/ScreenBase.h"
#include "shell/Backup.h"

#include <QTimer>
#include <future>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace school::ui {

class DataSettingScreen : public ScreenBase {
    Q_OBJECT
public:
    DataSettingScreen(ScreenContext& ctx, int tab, bool backupVisible);
    ~DataSettingScreen() override;
    bool running() const { return m_job.valid(); }

private:
    std::optional<AdminSession> admin();
    void changeLocation();
    void startJob(bool restore);
    void poll();
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_location = nullptr;
    QLineEdit* m_restoreFile = nullptr;
    QCheckBox* m_openFolder = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_backup = nullptr;
    QPushButton* m_restore = nullptr;
    QLineEdit* m_statement = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    std::shared_ptr<BackupProgress> m_progress;
    std::future<BackupOutcome> m_job;
    QTimer m_timer;
};

// Registers frmDataSetting ("Data Location and Backup", "Copy Database", "Data Settings"),
// deleteData, frmImportExport and frmImportPupils.
void registerDataScreens();

} // namespace school::ui
