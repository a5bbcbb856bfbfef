// frmTestResult "Test Results": the marks of every subject of one test for a section, and the
// result sheet rptTestResults.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace school::exams {

class EditableRowsModel;

class TestResultScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit TestResultScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~TestResultScreen() override;
    EditableRowsModel* model() const { return m_model; }

public slots:
    void sessionChosen();
    void classChosen();
    void loadGrid();
    void report();

private:
    EditableRowsModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_test = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
    QStringList m_subjects;
};

} // namespace school::exams
