// frmResultCompile "Result Compiling": the passing formula, "Compile Results" with a truthful
// progress bar and Cancel, the section's results (Result toggled by a double click, Remarks
// typed) and the result report.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school::exams {

class EditableRowsModel;

class ResultCompileScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ResultCompileScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~ResultCompileScreen() override;

    static constexpr int kResultColumn = 11;
    static constexpr int kRemarksColumn = 12;

public slots:
    void sessionChosen();
    void classChosen();
    void loadGrid();
    void compile();
    void cancel();
    void report();
    void storePassing();
    void toggleResult(int row);

private:
    void updateButtons();

    EditableRowsModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_exam = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_records = nullptr;
    QRadioButton* m_passAll = nullptr;
    QRadioButton* m_byPercent = nullptr;
    QLineEdit* m_passing = nullptr;
    QPushButton* m_compile = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
    bool m_cancelled = false;
    bool m_running = false;
};

} // namespace school::exams
