// frmSession "School Sessions": the promotion map of the active session, the two promotion
// options, the run that closes the session and opens the next, and the sessions grid.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::students {

class SessionScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SessionScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~SessionScreen() override;

    // The session shown in the large label: the one the map and the run work on.
    QString shownSession() const { return m_session; }

public slots:
    void saveRow();
    void refresh();
    void runPromotion();

private:
    void load();
    void presentClassChosen();
    void targetClassChosen();
    void presentSectionChosen();
    void mapRowChosen(int row);

    QString m_session;
    QLabel* m_label = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QComboBox* m_targetClass = nullptr;
    QComboBox* m_targetSection = nullptr;
    QPushButton* m_save = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_passed = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_refresh = nullptr;
    QTableView* m_mapGrid = nullptr;
    QTableView* m_sessionGrid = nullptr;
    GridModel* m_mapModel = nullptr;
    GridModel* m_sessionModel = nullptr;
    bool m_promoted = false;
};

} // namespace school::students
