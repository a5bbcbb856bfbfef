// frmGenerate "Salary Generations": the created months, "Generate Salary for the Month:", and
// "Generate Salary", "Close Active Month", "Print Salary Report", "Close". The run shows its
// progress with Cancel. Rights: "Staff Accounts" (Save and Edit to generate and close; view to print).
#pragma once

#include "core/screens/ScreenBase.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

class GenerateScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit GenerateScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void generate();
    void closeMonth();
    void printMonth();
    void reload();
    // Answers the progress of a run instead of the progress window (tests): false cancels.
    void setProgressHook(std::function<bool(int, int)> hook) { m_hook = std::move(hook); }

private:
    QLineEdit* m_month = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    std::function<bool(int, int)> m_hook;
};

} // namespace school::payroll
