// frmExamreport: the result sheet (cross table of a section's subjects), the position holders
// (with the quick "Refresh") and the section-wise passing percentages, as a list and a report.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

class ExamReportScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ExamReportScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    enum Tab { ResultSheetTab = 0, PositionTab = 1, PercentageTab = 2 };

public slots:
    void sessionChosen();
    void classChosen();
    void tabChosen();
    void list();
    void report();
    void refresh();

private:
    bool choicesMade();
    void updateRefresh();
    QTableView* currentGrid() const;

    QComboBox* m_session = nullptr;
    QComboBox* m_exam = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLabel* m_classLabel = nullptr;
    QLabel* m_sectionLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_sheetGrid = nullptr;
    QTableView* m_positionGrid = nullptr;
    QTableView* m_percentGrid = nullptr;
    GridModel* m_sheetModel = nullptr;
    GridModel* m_positionModel = nullptr;
    GridModel* m_percentModel = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_list = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
