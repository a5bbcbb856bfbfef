// frmStaffAtt "Staff Attendance": the month's rows of the staff, one day and one category at a
// time; marks typed in the day column are written by "Save" (unmarked employees become
// present); rptStaffAtt prints the month; absences are messaged.
#pragma once

#include "attendance/AbsenceSms.h"
#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenHost.h"

class QCheckBox;
class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QPushButton;
class QTableView;

namespace school::attendance {

class DayMarksModel;

class StaffAttendanceScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit StaffAttendanceScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~StaffAttendanceScreen() override;

    DayMarksModel* model() const { return m_model; }
    void setGateway(sms::SmsGateway* gateway);
    AbsenceSender* sender() const { return m_sender; }
    void setToday(const QDate& today) { m_today = today; }

public slots:
    void showDay();
    void createMonth();
    void saveDay();
    void report();
    void sendSms();

private:
    StaffDay chosenDay() const;
    bool keepOrDropTyped();
    void updateButtons();

    school::ScreenContext& m_ctx;
    QComboBox* m_session = nullptr;
    QComboBox* m_category = nullptr;
    ui::DateBox* m_date = nullptr;
    QLabel* m_weekday = nullptr;
    QLabel* m_holiday = nullptr;
    QLabel* m_total = nullptr;
    QTableView* m_grid = nullptr;
    DayMarksModel* m_model = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_smsAbsent = nullptr;
    QCheckBox* m_smsLeave = nullptr;
    QCheckBox* m_smsSick = nullptr;
    QPushButton* m_sendSms = nullptr;
    QLabel* m_smsStatus = nullptr;
    sms::SmsGateway* m_gateway = nullptr;
    AbsenceSender* m_sender = nullptr;
    QDate m_today;
    StaffDay m_shown;
};

} // namespace school::attendance
