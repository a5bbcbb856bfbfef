// Stands in for the login screen frmLogin until the login screen is part of the build.
// It logs nobody in.
#pragma once

#include <QWidget>

namespace school::ui {

class LoginPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit LoginPlaceholder(QWidget* parent = nullptr);
};

} // namespace school::ui
