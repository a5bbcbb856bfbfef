// frmStdAtt "Student Attendance": the month's rows of a section, one day at a time. Marks are
// typed in the day column and written by "Save" (unmarked pupils become present); the day's
// absentees can then be messaged.
#pragma once

#include "attendance/AbsenceSms.h"
#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenHost.h"

class QCheckBox;
class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school::attendance {

class DayMarksModel;

class StudentAttendanceScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit StudentAttendanceScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~StudentAttendanceScreen() override;

    DayMarksModel* model() const { return m_model; }
    // The gateway the messages leave through (the program's unless a test gives its own).
    void setGateway(sms::SmsGateway* gateway);
    AbsenceSender* sender() const { return m_sender; }
    // "today" of the screen (tests fix it).
    void setToday(const QDate& today) { m_today = today; }

public slots:
    void showDay();
    void createMonth();
    void saveDay();
    void reportMonth();
    void reportAbsent();
    void sendSms();

private:
    std::optional<ClassDay> chosenDay() const;
    bool keepOrDropTyped();
    void updateButtons();

    school::ScreenContext& m_ctx;
    QComboBox* m_session = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    ui::DateBox* m_date = nullptr;
    QLabel* m_weekday = nullptr;
    QLabel* m_holiday = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byNumber = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_total = nullptr;
    QTableView* m_grid = nullptr;
    DayMarksModel* m_model = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_absent = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_smsAbsent = nullptr;
    QCheckBox* m_smsLeave = nullptr;
    QCheckBox* m_smsSick = nullptr;
    QCheckBox* m_smsPresent = nullptr;
    QPushButton* m_sendSms = nullptr;
    QLabel* m_smsStatus = nullptr;
    sms::SmsGateway* m_gateway = nullptr;
    AbsenceSender* m_sender = nullptr;
    QDate m_today;
    ClassDay m_shown;   // the day the grid holds
};

} // namespace school::attendance
