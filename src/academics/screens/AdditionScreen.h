// frmAdd "Addition Section": education levels, classes and sections, each on its own tab with
// its grid, and the buttons Save, Delete, Report, Clear and Close common to the tabs.
#pragma once

#include "core/screens/ScreenBase.h"

#include "core/screens/ScreenHost.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace school {
class GridModel;
}

namespace school::academics {

class AdditionScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    enum Tab { LevelsTab = 0, ClassesTab = 1, SectionsTab = 2 };

    explicit AdditionScreen(school::ScreenContext& ctx, int initialTab = LevelsTab, QWidget* parent = nullptr);
    ~AdditionScreen() override;

    int currentTab() const;

public slots:
    // The main window switches tabs through this slot (0-based).
    void showTab(int tab);
    void save();
    void remove();
    void report();
    void clear();

private:
    void tabChanged(int tab);
    void refreshLists();
    void refreshGrid(int tab);
    void proposeNextIds();
    void loadRow(int tab, int row);

    school::ScreenContext& m_ctx;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_levelId = nullptr;
    QLineEdit* m_levelName = nullptr;
    QLineEdit* m_classId = nullptr;
    QLineEdit* m_className = nullptr;
    QComboBox* m_level = nullptr;
    QComboBox* m_class = nullptr;
    QLineEdit* m_secId = nullptr;
    QLineEdit* m_secName = nullptr;
    QComboBox* m_gender = nullptr;
    QTableView* m_levelGrid = nullptr;
    QTableView* m_classGrid = nullptr;
    QTableView* m_sectionGrid = nullptr;
    GridModel* m_levelModel = nullptr;
    GridModel* m_classModel = nullptr;
    GridModel* m_sectionModel = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::academics
