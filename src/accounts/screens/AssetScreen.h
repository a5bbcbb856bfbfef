// frmFAss "Fixed Assets": the register of the school's fixed assets.
#pragma once

#include "accounts/Expenses.h"
#include "core/screens/ScreenBase.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::accounts {

// Form-and-grid editor for fixed assets; the record being edited is tracked by m_sno alone.
class AssetScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit AssetScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    // Serial of the asset open in the form, or 0 while the form holds a new one.
    qint64 editingAsset() const { return m_sno; }

public slots:
    void save();
    void remove();
    void report();
    void clear();

private:
    void refreshGrid();
    void loadRow(int row);
    void recomputeTotal();

    // 0 marks a new asset, while a positive value makes save and remove target that record.
    qint64 m_sno = 0;
    QLabel* m_snoLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_details = nullptr;
    QLineEdit* m_qty = nullptr;
    QLineEdit* m_cost = nullptr;
    QLineEdit* m_total = nullptr;
    QTableView* m_grid = nullptr;
    ui::RowsTableModel* m_model = nullptr;
};

} // namespace school::accounts
