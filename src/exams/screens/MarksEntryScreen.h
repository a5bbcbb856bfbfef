// frmMarksEntry "Marks Entry": the marks of one section and subject of the active exam, typed
// into the grid pupil by pupil (digits, or "A" for an absent pupil), theory or practical.
#pragma once

#include "core/screens/ScreenBase.h"
#include "exams/Marks.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school::exams {

class EditableRowsModel;

class MarksEntryScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit MarksEntryScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~MarksEntryScreen() override;

    // The grid's column of the marks typed.
    static constexpr int kMarksColumn = 6;

    EditableRowsModel* model() const { return m_model; }

public slots:
    void classChosen();
    void sectionChosen();
    void subjectChosen();
    void loadGrid();
    void refreshRows();
    void report();
    void compile();
    void exportToSpreadsheet();

private:
    // Shows the first missing choice's message; true when class, section and subject are chosen.
    bool checkSelection();
    MarksSelection selection() const;
    Paper paper() const;

    EditableRowsModel* m_model = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QComboBox* m_subject = nullptr;
    QRadioButton* m_theory = nullptr;
    QRadioButton* m_practical = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_records = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_compile = nullptr;
    QPushButton* m_speak = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_close = nullptr;
    bool m_opening = true;   // no messages for the lists as they are first filled
};

} // namespace school::exams
