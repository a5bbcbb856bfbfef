// frmAwardList "Award List Printing": the blank marks list of a section's pupils for a subject.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace school::exams {

class AwardListScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit AwardListScreen(ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void classChosen();
    void countSelected();
    void print();

private:
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QComboBox* m_subject = nullptr;
    QLabel* m_selected = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
