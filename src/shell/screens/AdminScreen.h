// frmAdmin, caption "Administrator": behind the administrator password, the users, the
// administrator password and each user's rights in the sixteen sections.
#pragma once

#include "core/Db.h"
#include "shell/Users.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace school::ui {

class AdminScreen : public QWidget {
    Q_OBJECT
public:
    // Opened by the login screen's Admin button on a connection of its own.
    explicit AdminScreen(std::unique_ptr<Db> connection, QWidget* parent = nullptr);
    // Opened from the menu on the program's connection, which must outlive the screen.
    explicit AdminScreen(Db& db, QWidget* parent = nullptr);
    ~AdminScreen() override;

    bool unlocked() const { return m_session.has_value(); }

public slots:
    // The login button beside "Enter Password:".
    void enter();
    // Tab "Users".
    void saveUser();
    void deleteUser();
    void clearUser();
    void loadUserFromRow(int row);
    // Tab "Administrator Login".
    void saveAdminPassword();
    void clearAdminPassword();
    // Tab "User Rights".
    void fillUserList();
    void showUserRights(int comboIndex);
    void saveRights();

private:
    void build();
    void refillGrid();
    void clearRightBoxes();
    void setColumn(int block, int column, bool checked);
    void showError(const QString& text);

    std::unique_ptr<Db> m_owned;
    Db& m_db;
    std::optional<AdminSession> m_session;

    QLineEdit* m_enterPw = nullptr;
    QPushButton* m_enterButton = nullptr;
    QTabWidget* m_tabs = nullptr;
    // Users
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_showChars = nullptr;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    // Administrator Login
    QLineEdit* m_oldPw = nullptr;
    QLineEdit* m_newPw = nullptr;
    QLineEdit* m_confirmPw = nullptr;
    // User Rights: [section - 1][Save, Edit, Delete, View]
    QComboBox* m_userList = nullptr;
    QLabel* m_userNo = nullptr;
    std::array<std::array<QCheckBox*, 4>, kSectionCount> m_rights{};
    std::array<std::array<QCheckBox*, 4>, 2> m_allDown{};
};

} // namespace school::ui
