// frmExam "Exam Structure": the session's examinations, the active one, and "Save New Exam",
// which makes (or completes) the marks rows of every pupil with a progress bar.
#pragma once

#include "exams/screens/StructureScreen.h"

class QProgressBar;

namespace school::exams {

class ExamScreen : public StructureScreen {
    Q_OBJECT
public:
    explicit ExamScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~ExamScreen() override;

public slots:
    void clear() override;
    void rowClicked(int row) override;
    void save() override;
    void closeActive() override;
    void remove() override;

private:
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
};

} // namespace school::exams
