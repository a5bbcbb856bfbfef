// frmTest "Test Structure": the session's monthly tests, the active one, and "Save New Test",
// which makes the marks rows of every pupil and subject.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

class TestScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit TestScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~TestScreen() override;

public slots:
    void clear();
    void rowClicked(int row);
    void save();
    void closeTest();
    void remove();

private:
    QString session() const;
    bool isCurrentSession() const;
    void reloadGrid();
    void fillMonths();

    GridModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_testId = nullptr;
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_month = nullptr;
    QLabel* m_activeName = nullptr;
    QLabel* m_activeId = nullptr;
    QPushButton* m_closeTest = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
    bool m_editing = false;
};

} // namespace school::exams
