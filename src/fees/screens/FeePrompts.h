// The message boxes of the fee screens, behind one seam so that tests can answer them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace school::fees {

struct FeePrompts {
    // Shows a message with a title and an icon.
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> inform;
    // Asks a Yes/No question whose default is No; true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> askYesNo;

    // Real message boxes.
    static FeePrompts standard();
};

} // namespace school::fees
