// frmAdd "Addition Section": education levels, classes and sections, each on its own tab with
// its grid, and the buttons Save, Delete, Report, Clear and Close common to the tabs.
#pragma once

#include "academics/screens/EntryScreen.h"

class QComboBox;
class QTableView;

namespace school {
class GridModel;
}

namespace school::academics {

class AdditionScreen : public TabbedEntryScreen {
    Q_OBJECT
public:
    enum Tab { LevelsTab = 0, ClassesTab = 1, SectionsTab = 2 };

    explicit AdditionScreen(school::ScreenContext& ctx, int initialTab = LevelsTab, QWidget* parent = nullptr);
    ~AdditionScreen() override;

public slots:
    void save() override;
    void remove() override;
    void report() override;
    void clear() override;

private:
    void tabChanged(int tab);
    void refreshLists();
    void refreshGrid(int tab);
    void proposeNextIds();
    void loadRow(int tab, int row);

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
};

} // namespace school::academics
