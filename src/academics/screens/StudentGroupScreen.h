// frmStdGroup "Student Grouping": named groups of pupils (tab "Manage Group") and the pupils
// of each group, added by double-clicking them in a searchable list (tab " Student Grouping").
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace school {
class GridModel;
}

namespace school::academics {

class StudentGroupScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    enum Tab { ManageTab = 0, GroupingTab = 1 };

    explicit StudentGroupScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~StudentGroupScreen() override;

public slots:
    // The main window switches tabs through this slot (0-based).
    void showTab(int tab);
    void saveGroup();
    void clearGroup();
    void deleteGroup();
    void removeMember();
    void report();
    void refreshMembers();
    void refreshPupils();

private:
    void refreshGroups();
    void fillClassLists();
    void fillSections(QComboBox* classes, QComboBox* sections);
    void loadGroup(int row);
    void addPupil(int row);

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_groupId = nullptr;
    QLineEdit* m_groupName = nullptr;
    QPushButton* m_saveGroup = nullptr;
    QPushButton* m_clearGroup = nullptr;
    QPushButton* m_deleteGroup = nullptr;
    QTableView* m_groupGrid = nullptr;
    GridModel* m_groupModel = nullptr;

    QComboBox* m_group = nullptr;
    QComboBox* m_memberClass = nullptr;
    QComboBox* m_memberSection = nullptr;
    QTableView* m_memberGrid = nullptr;
    GridModel* m_memberModel = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_report = nullptr;

    QComboBox* m_pupilClass = nullptr;
    QComboBox* m_pupilSection = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_pupilGrid = nullptr;
    GridModel* m_pupilModel = nullptr;
};

} // namespace school::academics
