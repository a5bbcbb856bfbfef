// frmRollNo "Roll Numbers Alotment": the four ways of allotting roll numbers to the active exam,
// the section's roll numbers as the exam holds them, a grid in which a pupil's roll number is
// typed, "Refresh" and the roll-number list.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

class EditableRowsModel;

class RollNoScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit RollNoScreen(ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void classChosen();
    void loadGrids();
    void saveRollNumbers();
    void refresh();
    void report();

private:
    bool formatMode() const;

    GridModel* m_checkModel = nullptr;
    EditableRowsModel* m_editModel = nullptr;
    QRadioButton* m_format = nullptr;
    QRadioButton* m_studentId = nullptr;
    QRadioButton* m_serial = nullptr;
    QRadioButton* m_manual = nullptr;
    QGroupBox* m_orderBox = nullptr;
    QRadioButton* m_boysFirst = nullptr;
    QRadioButton* m_mixed = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QTableView* m_checkGrid = nullptr;
    QTableView* m_editGrid = nullptr;
    QLabel* m_records = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
