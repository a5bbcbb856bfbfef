// What the pupils' and the staff's attendance screens share: a session and a date with its
// weekday, the day's grid of marks with its total, the month buttons, and the SMS box that
// messages the day's absentees. Marks typed and not saved are never lost without asking.
#pragma once

#include "attendance/AbsenceSms.h"
#include "attendance/AttendanceDays.h"
#include "attendance/PupilAttendance.h"
#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenHost.h"

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
namespace school::ui { class DateBox; }

namespace school::attendance {

class DayMarksModel;

class DayAttendanceScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    ~DayAttendanceScreen() override;

    DayMarksModel* model() const { return m_model; }
    // The gateway the messages leave through (the program's unless a test gives its own).
    void setGateway(sms::SmsGateway* gateway);
    AbsenceSender* sender() const { return m_sender; }
    // "today" of the screen (tests fix it).
    void setToday(const QDate& today) { m_today = today; }

public slots:
    virtual void showDay() = 0;

protected:
    struct SmsCheck {
        const char* name;
        QString caption;
    };
    // `columns`: the grid's columns (the last one the mark); `checks`: the SMS box's choices.
    DayAttendanceScreen(school::ScreenContext& ctx, QWidget* parent, const QStringList& columns,
                        const std::vector<SmsCheck>& checks);

    // Heading; the form beside the legend and the holiday line; the grid and its total beside
    // the SMS box; the buttons. Then the program's gateway.
    void layOut(const QString& heading, QFormLayout* form, std::initializer_list<QPushButton*> buttons);
    // The date picker with the weekday beside it.
    QHBoxLayout* dateRow();
    // Fills the sessions (the newest chosen). False when they could not be read.
    void fillSessions();
    // Puts the day's rows in the grid, marking allowed only on a working day up to today with
    // the rights; `widths` in twips. Sets the weekday and holiday lines.
    void showRows(std::vector<DayRow> rows, const QString& session, const std::array<int, 6>& widths);
    // Asks to save marks typed and not saved for the day on show; true when the screen may move on.
    bool keepOrDropTyped();
    // Saves the typed marks of the day on show (called by keepOrDropTyped inside attempt()).
    virtual void saveShownDay() = 0;
    // Create, Save, Report and Send SMS as the rights, the day and the ticks allow.
    void updateCommonButtons();
    virtual void updateButtons() { updateCommonButtons(); }
    // "Create This Month" / "Update": runs `create`, then tells the office.
    bool runCreate(const std::function<void()>& create);
    // Saves the day through `save`, then shows it again.
    void runSave(const std::function<SaveResult()>& save);
    // The SMS ticks, in the order given to the constructor.
    bool ticked(std::size_t i) const;
    // Starts sending `messages` unless typed marks wait or nothing is to be sent.
    void startSending(const std::function<std::vector<AbsenceMessage>()>& compose, const QString& nobody);
    bool canMark() const;

    school::ScreenContext& m_ctx;
    QComboBox* m_session = nullptr;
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
    std::vector<QCheckBox*> m_smsChecks;
    QPushButton* m_sendSms = nullptr;
    QLabel* m_smsStatus = nullptr;
    sms::SmsGateway* m_gateway = nullptr;
    AbsenceSender* m_sender = nullptr;
    QDate m_today;
    QDate m_shownDate;   // the day the grid holds

private:
    QGroupBox* m_smsBox = nullptr;
};

} // namespace school::attendance
