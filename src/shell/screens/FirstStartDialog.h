// frmFirstStart: asked once on a new database, which has no administrator password and no
// user yet. It takes the administrator password and the first user; with `adminOnly` (a
// database that has users but no administrator password) only the administrator password.
#pragma once

#include "shell/Users.h"

#include <QDialog>

class QLineEdit;
class QGroupBox;

namespace school::ui {

class FirstStartDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstStartDialog(bool adminOnly, QWidget* parent = nullptr);
    FirstStartInput input() const;
    bool adminOnly() const { return m_adminOnly; }

public slots:
    // Checks the boxes; a problem is shown and the dialog stays open.
    void accept() override;

private:
    bool m_adminOnly;
    QLineEdit* m_adminPw;
    QLineEdit* m_adminConfirm;
    QGroupBox* m_userBox;
    QLineEdit* m_userName;
    QLineEdit* m_userPw;
    QLineEdit* m_userConfirm;
};

} // namespace school::ui
