// frmStaffCateg "Staff Category" (heading "Staff Categories") and frmDesignation (heading "Staff
// Designations"): a number, a name (and for designations the category), a grid, and Save,
// Delete, Clear and Close. Rights: "Staff Basics".
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

class StaffCategScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // designations: the frmDesignation form of the screen.
    StaffCategScreen(ScreenContext& ctx, bool designations, QWidget* parent = nullptr);

    void save();
    void remove();
    void clear();

private:
    void loadRow(int row);

    bool m_designations;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_category = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

} // namespace school::payroll
