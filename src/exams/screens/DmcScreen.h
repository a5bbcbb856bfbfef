// frmDMC "Detailed Marks Certificate": the result cards of a section, class, school or one
// pupil as the designed report (rptDMC), as the HTML page with pictures, the session's progress
// report (rptProgressRep) and "Update" through the one result compile. The entry "DMC" hides
// "Progress Report" and "Update"; "Progress" hides "Show DMC" and the exam list.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

struct CardSelection;

class DmcScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    DmcScreen(ScreenContext& ctx, const QString& variant, QWidget* parent = nullptr);

public slots:
    void sessionChosen();
    void classChosen();
    void loadGrid();
    void showDmc();
    void dmcWithPicture();
    void progressReport();
    void update();

private:
    CardSelection selection() const;

    GridModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_exam = nullptr;
    QLabel* m_examLabel = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLineEdit* m_rollNo = nullptr;
    QLineEdit* m_stid = nullptr;
    QLabel* m_name = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_records = nullptr;
    QSpinBox* m_spacing = nullptr;
    QPushButton* m_picture = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_progress = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::exams
