// deleteData, "Data Management": clears groups of tables behind the administrator password.
// The groups appear once the password is given and say what each one takes; the deletion runs
// on a connection of its own on a worker thread, so the window keeps painting meanwhile.
#pragma once

#include "core/screens/ScreenBase.h"
#include "shell/DataClearing.h"

#include <QTimer>
#include <future>
#include <optional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace school::ui {

class DataClearingScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit DataClearingScreen(ScreenContext& ctx);
    ~DataClearingScreen() override;
    bool running() const { return m_job.valid(); }

private:
    void login();
    void deleteSelected();
    void poll();
    QLineEdit* m_password = nullptr;
    QWidget* m_groupsPanel = nullptr;
    std::vector<std::pair<ClearGroup, QCheckBox*>> m_groups;
    QPushButton* m_delete = nullptr;
    QProgressBar* m_progressBar = nullptr;
    std::optional<AdminSession> m_admin;
    std::future<ClearOutcome> m_job;
    QTimer m_timer;
};

} // namespace school::ui
