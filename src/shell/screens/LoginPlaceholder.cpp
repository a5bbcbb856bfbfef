/*
 * A bare login window named frmLogin with a centred notice and no controls, so nothing can log in
 * through it.
 */
#include "shell/screens/LoginPlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace school::ui {

LoginPlaceholder::LoginPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    auto* v = new QVBoxLayout(this);
    auto* l = new QLabel(QStringLiteral("The login screen is not part of this build yet."));
    l->setObjectName(QStringLiteral("lblPlaceholder"));
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
}

} // namespace school::ui
