// frmDateSheet "Date SheetStructure": a class's papers with their days and hours for an exam;
// Save only for the active exam, Edit copies a grid row into the fields, Delete, Report.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
namespace ui {
class DateBox;
}
}

namespace school::exams {

class DateSheetScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit DateSheetScreen(ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void sessionChosen();
    void classChosen();
    void loadGrid();
    void save();
    void editRow();
    void deleteRow();
    void report();

private:
    GridModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_exam = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_subject = nullptr;
    ui::DateBox* m_date = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
