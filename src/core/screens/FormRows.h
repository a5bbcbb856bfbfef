// Small pieces that the forms of many screens share: a row made and placed in one line, a label
// that shows a value, and a screen's heading.
#pragma once

#include <QFormLayout>
#include <QString>

class QLabel;

namespace school::ui {

// Adds the control under its caption to the form and gives it back, so a control is made and
// placed in one line: m_total = formRow(form, "Total:", shownBox("txtTotal")).
template <class Control>
Control* formRow(QFormLayout* form, const QString& caption, Control* control)
{
    form->addRow(caption, control);
    return control;
}

// A label that shows a value (never typed into), named, at least `minWidth` pixels wide; framed
// like a box when asked.
QLabel* valueLabel(const char* name, int minWidth, bool framed = false);

// The heading at the top of a screen: bold, 1.4 times the font, centred.
QLabel* heading(const QString& text, const char* name = "lblHeading");

} // namespace school::ui
