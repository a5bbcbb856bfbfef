// frmEmp "Employee ID:" (heading "Staff Entry"): the staff register. Tab "Staff Entry" holds the
// record with the photograph; tab "List of Employees" the search, "Show Active only" and the
// grid. Rights: "Staff Basics"; "Salary Section" needs the Save and view rights of "Staff Accounts".
#pragma once

#include "core/screens/ScreenBase.h"

#include <QByteArray>
#include <functional>

class QCheckBox;
class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

class EmpScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    enum Tab { EntryTab = 0, ListTab = 1 };
    explicit EmpScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void save();
    void clear();
    void loadEmployee(qint64 eid);
    void reloadList();
    void choosePicture();
    void deletePicture();
    void exportPicture();
    // Replaces the file dialog of "choose photograph" (tests).
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    void setDesktopFolder(const QString& folder) { m_desktop = folder; }

private:
    void fillDesignations();
    void showActiveMarker();
    void showSmsColour();

    ScreenContext& m_ctx;
    qint64 m_loaded = 0;
    QTabWidget* m_tabs = nullptr;
    QLineEdit *m_eid, *m_name, *m_fname, *m_nic, *m_phone, *m_bps, *m_academic, *m_prof, *m_address, *m_remark;
    QLineEdit *m_smsTo, *m_smsRel, *m_smsContact, *m_search;
    QComboBox *m_gender, *m_category, *m_designation, *m_marital;
    ui::DateBox *m_dob, *m_doa, *m_leaving;
    QCheckBox *m_active, *m_activeOnly;
    QLabel *m_marker, *m_photo;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QPushButton* m_save = nullptr;
    std::function<QString()> m_chooser;
    QString m_desktop;
};

} // namespace school::payroll
