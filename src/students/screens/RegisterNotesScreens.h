// frmParInst "Parental Instructions", frmComplaints "Complaints" and frmPerson "Customer /
// Purchasers" (the general contact list).
#pragma once

#include "core/screens/ScreenBase.h"

#include <optional>

// Forward declarations are enough for these Qt widgets because this header only holds pointers to
// them; the full Qt headers are needed only where the members are used.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace school {
// GridModel and DateBox are also only held through pointers here, so their declarations are
// enough.
class GridModel;
}
namespace school::ui {
class DateBox;
}

namespace school::students {

// Holds a pupil grid and an instruction grid, each backed by its own GridModel, with class,
// section and search filters and the fields of one instruction; the pupil id and the shown number
// are read back through the two getters.
class ParInstScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ParInstScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    // Both getters return 0 until a pupil or a number has been set, because the members start at
    // 0.
    qint64 chosenPupil() const { return m_stid; }
    qint64 shownNumber() const { return m_sno; }

public slots:
    void refreshPupils();
    void choosePupil(int row);
    void loadInstruction(int row);
    void save();
    void clear();
    void remove();
    void report();

private:
    void classChanged();
    void refreshInstructions();
    void proposeNumber();

    qint64 m_stid = 0;
    qint64 m_sno = 0;
    // Starts at 0, like the two ids above it.
    qint64 m_chosenInstruction = 0;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_pupilGrid = nullptr;
    GridModel* m_pupils = nullptr;
    QLabel* m_snoLabel = nullptr;
    QLabel* m_stidLabel = nullptr;
    ui::DateBox* m_date = nullptr;
    QLineEdit* m_person = nullptr;
    QLineEdit* m_relation = nullptr;
    QLineEdit* m_detail = nullptr;
    QTableView* m_instGrid = nullptr;
    GridModel* m_instructions = nullptr;
    // These two radio buttons share a parent only if they are laid out together, and Qt keeps
    // radio buttons exclusive only within one parent.
    QRadioButton* m_selected = nullptr;
    QRadioButton* m_wholeSection = nullptr;
};

// Keeps a pupil id and a complaint number, both 0 by default, and exposes them through shownPupil
// and shownNumber; a separate search grid and model hold candidate pupils apart from the
// complaints grid.
class ComplaintScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ComplaintScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    qint64 shownPupil() const { return m_stid; }
    qint64 shownNumber() const { return m_cpid; }

public slots:
    void findPupil();
    void takeSearchRow(int row);
    void editRow(int row);
    void save();
    void clear();
    void print();
    void remove();

private:
    // Takes the pupil id plus four display strings, one for each of the labels m_name, m_father,
    // m_class and m_section.
    void showPupil(qint64 stid, const QString& name, const QString& father, const QString& cls, const QString& sec);
    void clearFields();
    void refreshComplaints();

    qint64 m_stid = 0;
    qint64 m_cpid = 0;
    QLineEdit* m_stidBox = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_father = nullptr;
    QLabel* m_class = nullptr;
    QLabel* m_section = nullptr;
    QLabel* m_cpidLabel = nullptr;
    ui::DateBox* m_date = nullptr;
    QLineEdit* m_lodgedBy = nullptr;
    QLineEdit* m_details = nullptr;
    QLineEdit* m_referTo = nullptr;
    QLineEdit* m_action = nullptr;
    QLineEdit* m_resolved = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_complaints = nullptr;
    QTableView* m_searchGrid = nullptr;
    GridModel* m_searchRows = nullptr;
};

// Builds its pages through makeGroupsPage and makePersonsPage and holds them in m_tabs; the group
// fields, the person fields and the search list each have their own members.
class PersonScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // The constructor takes tab as a plain int, so any of these enumerators converts to it
    // implicitly; its default is GroupsTab, which is 0.
    enum Tab { GroupsTab = 0, PersonsTab = 1, SmsTab = 2 };
    explicit PersonScreen(ScreenContext& ctx, int tab = GroupsTab, QWidget* parent = nullptr);

public slots:
    void saveGroup();
    void clearGroup();
    void deleteGroup();
    void loadGroup(int row);
    void proposeCode();
    void loadPerson();
    void savePerson();
    void clearPerson();
    void deletePerson();
    void refreshList();
    void report();

private:
    QWidget* makeGroupsPage();
    QWidget* makePersonsPage();
    void refreshGroups();

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_gid = nullptr;
    QLineEdit* m_groupName = nullptr;
    QTableView* m_groupGrid = nullptr;
    GridModel* m_groups = nullptr;
    QLineEdit* m_pid = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QComboBox* m_group = nullptr;
    QLineEdit* m_cell = nullptr;
    QCheckBox* m_active = nullptr;
    // Three search-field choices and two sort-order choices; each set needs its own parent widget
    // to stay mutually exclusive.
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byAddress = nullptr;
    QRadioButton* m_byContact = nullptr;
    QRadioButton* m_orderName = nullptr;
    QRadioButton* m_orderSerial = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_list = nullptr;
    GridModel* m_persons = nullptr;
};

// frmParInst, frmComplaints and frmPerson.
void registerRegisterNotesScreens();

} // namespace school::students
