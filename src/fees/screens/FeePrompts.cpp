/*
 * Builds the prompt set from real modal QMessageBox dialogs. inform shows a box with only OK.
 * askYesNo shows a Yes/No question with No as the default and returns true only when Yes is
 * pressed.
 */
#include "fees/screens/FeePrompts.h"

namespace school::fees {

FeePrompts FeePrompts::standard()
{
    FeePrompts p;
    p.inform = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.exec();
    };
    p.askYesNo = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    return p;
}

} // namespace school::fees
