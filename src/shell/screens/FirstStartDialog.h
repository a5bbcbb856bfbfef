// frmFirstStart: asked once on a new database, which has no administrator password and no
// user yet. It takes the administrator password and the first user; with `adminOnly` (a
// database that has users but no administrator password) only the administrator password.
// A new database can instead become a demo school ("Create a demo school"): the dialog then
// closes with DemoRequested and the caller makes it (its logins are drawn at random).
#pragma once

#include "shell/Users.h"

#include <QDialog>

class QLineEdit;
class QGroupBox;
class QSpinBox;
class QLabel;

namespace school::ui {

class FirstStartDialog : public QDialog {
    Q_OBJECT
public:
    // The result when "Create a demo school" was pressed.
    static constexpr int DemoRequested = 2;

    explicit FirstStartDialog(bool adminOnly, QWidget* parent = nullptr);
    FirstStartInput input() const;
    bool adminOnly() const { return m_adminOnly; }
    // The number of pupils the demo school is to have.
    int demoPupils() const;
    // Names the database that is about to be filled (shown above everything else).
    void setDataServer(const QString& description);

public slots:
    // Checks the boxes; a problem is shown and the dialog stays open.
    void accept() override;
    // "Create a demo school".
    void requestDemo();

private:
    bool m_adminOnly;
    QLabel* m_dataServer;
    QLineEdit* m_adminPw;
    QLineEdit* m_adminConfirm;
    QGroupBox* m_userBox;
    QLineEdit* m_userName;
    QLineEdit* m_userPw;
    QLineEdit* m_userConfirm;
    QGroupBox* m_demoBox;
    QSpinBox* m_demoPupils;
};

} // namespace school::ui
