// Small helpers for screens shown as child windows of the main window.
#pragma once

class QWidget;

namespace school::ui {

// Closes the child window that holds `screen` (or the screen itself when it stands alone).
void closeScreenWindow(QWidget* screen);
// Hides it instead, so that it keeps its state and opens again at once.
void hideScreenWindow(QWidget* screen);

} // namespace school::ui
