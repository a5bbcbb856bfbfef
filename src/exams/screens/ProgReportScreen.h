// frmProgReport "Progress Report" (Joint Report): the exams and tests of a session ticked,
// "Update Data" builds the joint report rows of this window's run, and "Joint Report" writes
// the document of a class or section. The rows go when the window closes.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace school::exams {

class ProgReportScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ProgReportScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~ProgReportScreen() override;
    qint64 runId() const { return m_runId; }

public slots:
    void sessionChosen();
    void updateData();
    void printJointReport();

private:
    std::vector<qint64> ticked(const QListWidget* list, QStringList* names) const;

    QComboBox* m_session = nullptr;
    QListWidget* m_exams = nullptr;
    QListWidget* m_tests = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
    qint64 m_runId = 0;
    QStringList m_examNames, m_testNames;   // of the last update
};

} // namespace school::exams
