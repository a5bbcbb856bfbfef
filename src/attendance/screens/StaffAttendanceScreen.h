// frmStaffAtt "Staff Attendance": the month's rows of the staff, one day and one category at a
// time; marks typed in the day column are written by "Save" (unmarked employees become
// present); rptStaffAtt prints the month; absences are messaged.
#pragma once

#include "attendance/StaffAttendance.h"
#include "attendance/screens/DayAttendanceScreen.h"

namespace school::attendance {

class StaffAttendanceScreen : public DayAttendanceScreen {
    Q_OBJECT
public:
    explicit StaffAttendanceScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void showDay() override;
    void createMonth();
    void saveDay();
    void report();
    void sendSms();

private:
    StaffDay chosenDay() const;
    void saveShownDay() override;

    QComboBox* m_category = nullptr;
    StaffDay m_shown;
};

} // namespace school::attendance
