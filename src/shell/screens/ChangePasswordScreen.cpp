/*
 * Shows the logged-in user's name above three masked fields (previous, new and confirmation) and
 * passes them to changeOwnPassword when Save is clicked or Enter is pressed in the confirmation
 * field. In the first two fields, Enter moves on like Tab. Each outcome of the change gets its
 * message and its own focus. A user deleted in the meantime is reported and turned into the
 * userRemoved signal, while database and other errors are only shown.
 */
#include "shell/screens/ChangePasswordScreen.h"
#include "core/screens/ScreenKit.h"

#include "shell/Users.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::ui {

ChangePasswordScreen::ChangePasswordScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmChangePW"));
    setWindowTitle(QStringLiteral("Change Password"));

    m_user = new QLabel(m_ctx.currentUser, this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    QFont f = m_user->font();
    f.setBold(true);
    m_user->setFont(f);
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(220);
        return e;
    };
    m_previous = box("txtPrevPW");
    m_new = box("txtNewPW");
    m_confirm = box("txtConfirmPW");
    EnterAsTab::install(m_previous);
    EnterAsTab::install(m_new);
    connect(m_confirm, &QLineEdit::returnPressed, this, &ChangePasswordScreen::save);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User:"), m_user);
    form->addRow(QStringLiteral("Enter Previous Password"), m_previous);
    form->addRow(QStringLiteral("Enter New Password"), m_new);
    form->addRow(QStringLiteral("Confirm New Password"), m_confirm);

    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(save, &QPushButton::clicked, this, &ChangePasswordScreen::save);
    // Close calls QWidget::close directly rather than going through the screen base.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addStretch();
    m_previous->setFocus();
}

void ChangePasswordScreen::save()
{
    const QString title = QStringLiteral("Password");
    // A missing database, no login, or a user id of zero or below stops here, before any query, so
    // changeOwnPassword is only reached with a real user id.
    if (!m_ctx.db || !m_ctx.loggedIn() || m_ctx.currentUserId <= 0) {
        showMessage(this, MessageIcon::Error, title, QStringLiteral("No user is logged in."));
        return;
    }
    try {
        const PasswordChange r =
            changeOwnPassword(db(), m_ctx.currentUserId, m_previous->text(), m_new->text(), m_confirm->text());
        // Only success clears the fields. A wrong previous password selects that field for
        // retyping, an empty new password puts focus on the new field, and a mismatch selects the
        // confirmation text; in each failing case the typed text stays in place.
        switch (r) {
        case PasswordChange::Changed:
            m_previous->clear();
            m_new->clear();
            m_confirm->clear();
            showMessage(this, MessageIcon::Information, title, passwordChangeMessage(r));
            return;
        case PasswordChange::PreviousInvalid:
            showMessage(this, MessageIcon::Error, title, passwordChangeMessage(r));
            m_previous->setFocus();
            m_previous->selectAll();
            return;
        case PasswordChange::Empty:
            showMessage(this, MessageIcon::Error, title, passwordChangeMessage(r));
            m_new->setFocus();
            return;
        case PasswordChange::ConfirmMismatch:
            showMessage(this, MessageIcon::Error, title, passwordChangeMessage(r));
            m_confirm->setFocus();
            m_confirm->selectAll();
            return;
        }
    } catch (const UserRemovedError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Login"), e.message());
        // Emitted after the message, so the main window can log off the vanished user. The fields
        // are left as they were.
        emit userRemoved();
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    } catch (const std::exception& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    }
}

} // namespace school::ui
