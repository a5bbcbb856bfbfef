// Small pieces shared by the attendance screens.
#pragma once

#include "core/screens/FormRows.h"

#include <QString>

class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QLineEdit;
class QValidator;
class QWidget;

namespace school::attendance {

// A date picker shown dd-MMM-yyyy (English month names), set to today.
ui::DateBox* attendanceDatePicker(const char* name);
// The label that reads "Holiday" on a non-working day (object name lblHoliday).
QLabel* holidayLabel();
// "P : Present", "A : Absent", "L : On Leave", "S : Sick Leave" (object name lblLegend).
QLabel* markLegend();
// The screen's heading line (object name lblHeading).
// Digits only (the "Class No." search).
QValidator* digitsValidator(QLineEdit* owner);
// The name of the chosen entry of an identifier-and-name list (its text after the identifier).
QString listItemName(const QComboBox* box);
// Why marking is switched off for want of rights.
QString rightsWhyNot();

} // namespace school::attendance
