// The withdrawal screens: frmWD "Withdrawal Section" (strike a pupil off), frmWDRep
// "Withdrawal Report", frmWDBal "Withdrawal Balance Report" and oldRecord "Prvious Record"
// (find a withdrawn pupil, his fee history and siblings, re-admit him).
#pragma once

#include "core/screens/ScreenBase.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}
namespace school::ui {
class DateBox;
}

namespace school::students {

class WithdrawalScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit WithdrawalScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~WithdrawalScreen() override;
    // Copies the pupil of the grid's row into the labels (a double click).
    void choosePupil(int row);
    qint64 chosenPupil() const { return m_stid; }

public slots:
    void save();
    void refreshPupils();
    void refreshWithdrawals();

private:
    school::ScreenContext& m_ctx;
    qint64 m_stid = 0;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLineEdit* m_search = nullptr;
    QRadioButton* m_byId = nullptr;
    QTableView* m_pupilGrid = nullptr;
    GridModel* m_pupilModel = nullptr;
    QLabel* m_id = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_father = nullptr;
    QLabel* m_className = nullptr;
    QLabel* m_sectionName = nullptr;
    QButtonGroup* m_kind = nullptr;
    QLineEdit* m_reason = nullptr;
    ui::DateBox* m_date = nullptr;
    QLineEdit* m_issuedBy = nullptr;
    QComboBox* m_signedBy = nullptr;
    QLineEdit* m_search2 = nullptr;
    QTableView* m_withdrawGrid = nullptr;
    GridModel* m_withdrawModel = nullptr;
    QPushButton* m_save = nullptr;
};

// frmWDRep (balance = false) and frmWDBal (balance = true).
class WithdrawalReportScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    WithdrawalReportScreen(school::ScreenContext& ctx, bool balance, QWidget* parent = nullptr);
    ~WithdrawalReportScreen() override;

public slots:
    void print();
    void showList();

private:
    struct Choice;
    Choice choice() const;
    bool m_balance = false;
    QComboBox* m_session = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

class PreviousRecordScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit PreviousRecordScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~PreviousRecordScreen() override;
    void chooseRow(int row);
    qint64 shownPupil() const { return m_stid; }

public slots:
    void search();
    void readmit();
    void print();

private:
    school::ScreenContext& m_ctx;
    qint64 m_stid = 0;
    QButtonGroup* m_by = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_session = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QLabel* m_details = nullptr;
    QTableView* m_feeGrid = nullptr;
    GridModel* m_feeModel = nullptr;
    QTableView* m_siblingGrid = nullptr;
    GridModel* m_siblingModel = nullptr;
    QPushButton* m_readmit = nullptr;
};

// Registers frmSession, frmWD, frmWDRep, frmWDBal, oldRecord, frmReport and the register's
// report commands.
void registerSessionAndWithdrawalScreens();

} // namespace school::students
