// frmFeeRem, "Fee Reminder": chooses the pupils of a month and prints their vouchers in one of
// seven layouts, or writes them as HTML pages; also the joint vouchers of sibling groups.
#pragma once

#include "core/screens/ScreenBase.h"
#include "fees/FeeReminders.h"

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace school::ui {
class DateBox;
class RowsTableModel;
}

namespace school::fees {

class FeeRemScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit FeeRemScreen(AppContext& app, QWidget* parent = nullptr);

    ReminderFilter filter() const;
    ReminderSettings settings() const;
    // The page written by the last HTML print (empty before one).
    QString lastPage() const { return m_lastPage; }

public slots:
    void print();
    void printSiblings();
    void search();

private:
    void loadLists();
    void classChosen();
    void countSelected();
    void layoutChosen();
    void saveSettings();
    HtmlVoucherInput htmlInput() const;
    ReminderContext context() const;

    QComboBox* m_month;
    QComboBox* m_class;
    QComboBox* m_section;
    QLabel* m_selected;
    QLineEdit* m_balance;
    QLineEdit* m_search;
    QTableView* m_list;
    ui::RowsTableModel* m_listModel;
    QButtonGroup* m_layouts;
    QSpinBox* m_spacing;
    QGroupBox* m_particulars;
    ui::DateBox* m_issue;
    ui::DateBox* m_due;
    QSpinBox* m_lateFine;
    QLineEdit* m_bankAccount;
    QCheckBox* m_allSiblings;
    QRadioButton* m_groupSiblings;
    QRadioButton* m_singles;
    QCheckBox* m_siblingShort;
    QPushButton* m_print;
    QPushButton* m_printSiblings;
    std::vector<qint64> m_chosen;   // pupils of the student list
    qint64 m_group = 0;             // their sibling group
    QString m_lastPage;
    bool m_loading = false;
};

} // namespace school::fees
