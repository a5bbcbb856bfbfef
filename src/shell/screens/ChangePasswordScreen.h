// frmChangePW, caption "Change Password": the logged-in user changes his own password.
#pragma once

#include "core/screens/ScreenBase.h"

#include "core/AppContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace school::ui {

class ChangePasswordScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void save();

signals:
    // The user no longer exists (the administrator deleted him): the main window logs off.
    void userRemoved();

private:
    AppContext& m_ctx;
    QLabel* m_user;
    QLineEdit* m_previous;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
};

} // namespace school::ui
