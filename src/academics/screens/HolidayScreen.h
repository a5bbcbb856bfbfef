// frmManageHoliday "Holidays Management": the calendar holidays of a session and the weekly
// off day.
#pragma once

#include "academics/screens/EntryScreen.h"

class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::academics {

class HolidayScreen : public EntryScreen {
    Q_OBJECT
public:
    explicit HolidayScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~HolidayScreen() override;

    // The holiday being changed; 0 while a new one is entered.
    qint64 holidayNumber() const { return m_sno; }

public slots:
    void save() override;
    void remove() override;
    void report() override;
    void clear() override;

private:
    QString session() const;
    void sessionChanged();
    void startNew();
    void refreshGrid();
    void loadRow(int row);
    void weekdayChosen(int index);
    void showWeekday();

    qint64 m_sno = 0;
    QComboBox* m_session = nullptr;
    QLabel* m_snoLabel = nullptr;
    QLineEdit* m_name = nullptr;
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
    QRadioButton* m_days[7] = {};
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

} // namespace school::academics
