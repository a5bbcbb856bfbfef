// frmImportExport, "Import /Export Database": groups of tables moved between the school's
// database and an exchange file. The run goes on a worker thread with a connection of its own;
// the window shows its progress and can cancel it (a cancelled group is rolled back whole).
#pragma once

#include "core/screens/ScreenBase.h"
#include "shell/ImportExport.h"

#include <QTimer>
#include <future>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace school::ui {

class ImportExportScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit ImportExportScreen(ScreenContext& ctx);
    ~ImportExportScreen() override;
    bool running() const { return m_job.valid(); }

private:
    void chooseSource();
    void chooseDestination();
    void start(bool importing);
    void poll();
    void setSides();
    QLineEdit* m_password = nullptr;
    QRadioButton* m_import = nullptr;
    QRadioButton* m_export = nullptr;
    QGroupBox* m_sourceSide = nullptr;
    QGroupBox* m_destinationSide = nullptr;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
    std::vector<std::pair<ExchangeGroup, QCheckBox*>> m_importGroups;
    std::vector<std::pair<ExchangeGroup, QCheckBox*>> m_exportGroups;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancel = nullptr;
    std::shared_ptr<BackupProgress> m_progress;
    std::future<ExchangeOutcome> m_job;
    QTimer m_timer;
};

} // namespace school::ui
