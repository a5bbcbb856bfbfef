// frmAdminAdj "Balance Adjustment": a pupil's month row corrected directly, or the month's
// receipts cancelled, through the fee engine.
#pragma once

#include "accounts/BalanceAdjustment.h"
#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::accounts {

// Screen holding one selected pupil at a time in m_row; the search, save and cancelReceipts slots
// are wired to its controls and may also be called directly.
class AdminAdjScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit AdminAdjScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    // Returns the month resolved at construction, which all loads and saves use.
    QString month() const { return m_mont; }

public slots:
    void search();
    void save();
    void cancelReceipts();
    // Loads the pupil's row of the month into the boxes.
    void loadPupil(qint64 stid);

private:
    AdjustmentBoxes typed() const;
    void updateNet();
    fees::FeeContext feeContext() const;

    // Month text resolved once by the constructor.
    QString m_mont;
    // Row of the loaded pupil, empty until loadPupil finds one; save and cancelReceipts do nothing
    // while it is empty.
    std::optional<AdjustmentRow> m_row;
    QLabel* m_month = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byId = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_grid = nullptr;
    ui::RowsTableModel* m_model = nullptr;
    QLabel* m_records = nullptr;
    QLabel* m_stid = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_classSection = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_concession = nullptr;
    QLineEdit* m_prev = nullptr;
    QLineEdit* m_stat = nullptr;
    QLineEdit* m_misc = nullptr;
    QLineEdit* m_fine = nullptr;
    QLineEdit* m_disc = nullptr;
    QLineEdit* m_rec = nullptr;
    QLabel* m_net = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace school::accounts
