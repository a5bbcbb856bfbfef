// frmTestMarksEntry "Test Marks Entry": the marks of one section and subject of the active
// test, typed pupil by pupil (digits, or "A" for an absent pupil), and the subject's total.
#pragma once

#include "core/screens/ScreenBase.h"
#include "exams/ClassTests.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school::exams {

class EditableRowsModel;

class TestMarksEntryScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit TestMarksEntryScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~TestMarksEntryScreen() override;

    // The grid's column of the marks typed.
    static constexpr int kMarksColumn = 6;
    EditableRowsModel* model() const { return m_model; }

public slots:
    void classChosen();
    void loadGrid();
    void setTotal();
    void report();

private:
    bool checkSelection();
    TestMarksSelection selection() const;

    EditableRowsModel* m_model = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QComboBox* m_subject = nullptr;
    QLineEdit* m_total = nullptr;
    QPushButton* m_set = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_speak = nullptr;
    QPushButton* m_close = nullptr;
    bool m_opening = true;
};

} // namespace school::exams
