// frmStdAtt "Student Attendance": the month's rows of a section, one day at a time. Marks are
// typed in the day column and written by "Save" (unmarked pupils become present); the day's
// absentees can then be messaged.
#pragma once

#include "attendance/screens/DayAttendanceScreen.h"

#include <optional>

class QLineEdit;
class QRadioButton;

namespace school::attendance {

class StudentAttendanceScreen : public DayAttendanceScreen {
    Q_OBJECT
public:
    explicit StudentAttendanceScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void showDay() override;
    void createMonth();
    void saveDay();
    void reportMonth();
    void reportAbsent();
    void sendSms();

private:
    std::optional<ClassDay> chosenDay() const;
    void saveShownDay() override;
    void updateButtons() override;

    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byNumber = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_absent = nullptr;
    ClassDay m_shown;   // the day the grid holds
};

} // namespace school::attendance
