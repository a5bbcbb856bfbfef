// frmExamCard "Exam Cards": a class and section, or this workstation's own pick list (filled by
// double-clicking pupils found by name), the school name on the cards, and the HTML cards.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

class ExamCardScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ExamCardScreen(ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void search();
    void loadList();
    void addChosen(int row);
    void removeChosen();
    void clearList();
    void storeSchool();
    void print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridModel* m_searchModel = nullptr;
    GridModel* m_listModel = nullptr;
    QRadioButton* m_bySection = nullptr;
    QRadioButton* m_byList = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_searchGrid = nullptr;
    QTableView* m_listGrid = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_school = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
