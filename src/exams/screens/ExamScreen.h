// frmExam "Exam Structure": the session's examinations, the active one, and "Save New Exam",
// which makes (or completes) the marks rows of every pupil with a progress bar.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

class ExamScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ExamScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~ExamScreen() override;

public slots:
    void clear();
    void rowClicked(int row);
    void save();
    void closeExam();
    void remove();

private:
    QString session() const;
    bool isCurrentSession() const;
    void reloadGrid();

    GridModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_exid = nullptr;
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_activeName = nullptr;
    QLabel* m_activeId = nullptr;
    QPushButton* m_closeExam = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
    bool m_editing = false;
};

} // namespace school::exams
