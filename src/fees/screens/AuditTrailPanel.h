// The audit trail read on a screen: a filter (dates, user, workstation, pupil, employee, kind)
// above the lines, with Show, Print (through the report layer) and Export (.xlsx). The Database
// menu's "Audit Trail" holds one with every filter; the receipt screen's tab holds one fixed on
// the pupil loaded.
#pragma once

#include "core/AppContext.h"
#include "core/AuditTrail.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QLabel;

namespace school {
class GridModel;
}

namespace school::ui {
class DateBox;
}

namespace school::fees {

class AuditTrailPanel : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Everything, OnePupil };
    AuditTrailPanel(AppContext& app, Mode mode, QWidget* parent = nullptr);

    // The pupil whose lines a OnePupil panel shows (0: none); shows them at once.
    void setPupil(qint64 stid);
    // What the boxes ask for.
    audit::Filter filter() const;
    const GridModel& model() const { return *m_model; }

public slots:
    void showLines();   // fills the grid
    void print();     // the list report of the lines shown
    void exportRows();

private:
    void fillLists();

    AppContext& m_app;
    Mode m_mode;
    qint64 m_stid = 0;
    school::ui::DateBox* m_from = nullptr;
    school::ui::DateBox* m_to = nullptr;
    QComboBox* m_user = nullptr;
    QComboBox* m_workstation = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_pupil = nullptr;
    QLineEdit* m_employee = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_count = nullptr;
    GridModel* m_model = nullptr;
};

} // namespace school::fees
