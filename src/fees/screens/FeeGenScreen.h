// frmFeeGen, "Fee Generation": opens a fee month, builds every pupil's month row for it, and
// closes the month.
//
// The run works on a thread of its own with a connection of its own, in one transaction: the
// window stays responsive, shows progress, and Cancel rolls back everything the run wrote.
#pragma once

#include "core/screens/ScreenBase.h"

#include "fees/FeeGeneration.h"
#include "core/AppContext.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
namespace school::ui { class DateBox; }
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QThread;
class QTimer;

namespace school::ui {
class RowsTableModel;
}

namespace school::fees {


class FeeGenScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // `openCommand` runs an entry of the main window's command table (the fee structure
    // screen is opened through "mnuFeeStr" when classes lack a structure); may be empty.
    explicit FeeGenScreen(AppContext& ctx, std::function<void(const QString&)> openCommand = {},
                          QWidget* parent = nullptr);
    ~FeeGenScreen() override;

    // The date the month proposal starts from (today unless a test sets it); reloads.
    void setToday(const QDate& today);
    bool running() const { return m_thread != nullptr; }

signals:
    // A run ended (committed, cancelled, refused or failed).
    void generationFinished(bool generated);

public slots:
    void reload();
    void generate();
    void cancelGeneration();
    void closeMonth();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct RunState;

    bool mayGenerate() const;
    // Not while a run goes on; and only with both rights, the rights message shown when one is missing.
    bool mayStartMonthWork();
    void monthChosen();
    void showSettings(const MonthSettings& s, int fullDays);
    void classChosen();
    void updateEnabling();
    void refreshMonths();
    void saveThreshold();
    void runFinished();
    void showProgress();
    GenerationRequest request() const;
    void setRunning(bool on);

    AppContext& m_ctx;
    std::function<void(const QString&)> m_openCommand;
    QDate m_today;
    int m_fullDays = 30;
    QString m_openMonth;

    QComboBox* m_month = nullptr;
    QLabel* m_activeMonth = nullptr;
    QTableView* m_grid = nullptr;
    ui::RowsTableModel* m_model = nullptr;
    QGroupBox* m_options = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_classRun = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QCheckBox* m_tuition = nullptr;
    QCheckBox* m_adm = nullptr;
    QCheckBox* m_prom = nullptr;
    QCheckBox* m_exam = nullptr;
    QCheckBox* m_sport = nullptr;
    QCheckBox* m_event = nullptr;
    QCheckBox* m_transport = nullptr;
    QCheckBox* m_misc = nullptr;
    QCheckBox* m_hostelFee = nullptr;
    QCheckBox* m_hostelAdm = nullptr;
    QCheckBox* m_hostelProm = nullptr;
    QCheckBox* m_bise = nullptr;
    QCheckBox* m_stat = nullptr;
    QCheckBox* m_security = nullptr;
    QSpinBox* m_days = nullptr;
    QCheckBox* m_fine = nullptr;
    QDoubleSpinBox* m_percent = nullptr;
    QLineEdit* m_threshold = nullptr;
    QCheckBox* m_updateFine = nullptr;
    ui::DateBox* m_due = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_closeMonth = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_closeScreen = nullptr;
    QProgressBar* m_progress = nullptr;

    QThread* m_thread = nullptr;
    QTimer* m_poll = nullptr;
    std::shared_ptr<RunState> m_run;
};

} // namespace school::fees
