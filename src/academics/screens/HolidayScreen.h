// frmManageHoliday "Holidays Management": the calendar holidays of a session and the weekly
// off day.
#pragma once

#include "core/screens/ScreenBase.h"

#include "core/screens/ScreenHost.h"

#include <QWidget>

class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::academics {

class HolidayScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit HolidayScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~HolidayScreen() override;

    // The holiday being changed; 0 while a new one is entered.
    qint64 holidayNumber() const { return m_sno; }

public slots:
    void save();
    void remove();
    void report();
    void clear();

private:
    QString session() const;
    void sessionChanged();
    void startNew();
    void refreshGrid();
    void loadRow(int row);
    void weekdayChosen(int index);
    void showWeekday();

    school::ScreenContext& m_ctx;
    qint64 m_sno = 0;
    QComboBox* m_session = nullptr;
    QLabel* m_snoLabel = nullptr;
    QLineEdit* m_name = nullptr;
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
    QRadioButton* m_days[7] = {};
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::academics
