// frmExamAss "Exam Assessment": result sheets of one or two exams of a section, the aggregate
// result sheet, the second exam's certificates and the aggregate certificates, as HTML pages.
#pragma once

#include "core/screens/ScreenBase.h"
#include "exams/ExamAssessment.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace school::exams {

class ExamAssScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ExamAssScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~ExamAssScreen() override;

    AssessmentSelection selection() const;

public slots:
    void sessionChosen();
    void resultExam1();
    void resultExam2();
    void resultAggregate();
    void dmcExam2();
    void dmcAggregate();

private:
    bool write(const std::function<HtmlDocument()>& make, const QString& fileName);

    QComboBox* m_session = nullptr;
    QComboBox* m_exam1 = nullptr;
    QComboBox* m_exam2 = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLineEdit* m_roll = nullptr;
    QLineEdit* m_heading = nullptr;
    QSpinBox* m_spacing = nullptr;
    QPushButton* m_result1 = nullptr;
    QPushButton* m_result2 = nullptr;
    QPushButton* m_resultAgg = nullptr;
    QPushButton* m_dmc2 = nullptr;
    QPushButton* m_dmcAgg = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
