// frmRollNoSlip "Roll Number Slip Printing": one pupil (typed or found by name) or a class and
// section; the HTML slips, the designed slips (rptRollNumberSlip) and the blank lines between.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

struct SlipSelection;

class RollNoSlipScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit RollNoSlipScreen(ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void search();
    void countSelected();
    void htmlSlips();
    void designedSlips();

private:
    SlipSelection selection() const;

    GridModel* m_model = nullptr;
    QRadioButton* m_byStudent = nullptr;
    QRadioButton* m_general = nullptr;
    QLineEdit* m_stid = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLabel* m_selected = nullptr;
    QSpinBox* m_lines = nullptr;
    QPushButton* m_html = nullptr;
    QPushButton* m_slips = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
