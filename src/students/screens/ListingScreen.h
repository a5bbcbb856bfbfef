// frmReport "Report Section": the pupil listings in four tabs (Enrolled Students, Transport,
// All Students, Special Repots), their grids, printed lists and spreadsheet exports; a double
// click opens the pupil in the admission screen.
#pragma once

#include "core/screens/ScreenBase.h"
#include "students/StudentListings.h"

// The header's own description lists four tabs; the Tab enumerators below fix them at indexes 0 to
// 3.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace school {
class GridModel;
}

namespace school::students {

// The screen builds one page per Tab value. Each tab that shows a list keeps its own QTableView,
// GridModel and, except Transport, a count label and an export button. Many combos sit beside a
// checkbox named with an On suffix.
class ListingScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // showTab takes a plain int, so these enumerators are the values callers pass. A tab outside 0
    // to 3 has no enumerator here.
    enum Tab { EnrolledTab = 0, TransportTab = 1, AllTab = 2, SpecialTab = 3 };
    explicit ListingScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~ListingScreen() override;
    void showTab(int tab);

    // The three getters are const, so reading a filter never changes the screen. Only the
    // Enrolled, All Students and Special tabs have a filter type; Transport has none.
    EnrolledFilter enrolledFilter() const;
    AllStudentsFilter allFilter() const;
    SpecialFilter specialFilter() const;

public slots:
    void showEnrolled();
    void printEnrolled(int list);   // an EnrolledList
    void showAll();
    void printAll();
    void showSpecial();
    void printSpecial();

private:
    void buildEnrolled(QWidget* page);
    void buildTransport(QWidget* page);
    void buildAll(QWidget* page);
    void buildSpecial(QWidget* page);
    void openPupil(qint64 stid);
    // This helper is const and returns text built for the Enrolled tab. The caller's withSlc flag
    // is the only input besides the screen's own state.
    QString enrolledCriteria(bool withSlc) const;

    // This is held by reference, so the ScreenContext given to the constructor must outlive the
    // screen.
    school::ScreenContext& m_ctx;
    // Every widget and model pointer below is initialised to nullptr in-class. Each stays null
    // until its page's build method has run.
    QTabWidget* m_tabs = nullptr;
    // Enrolled Students
    QCheckBox* m_eClassOn = nullptr;
    QComboBox* m_eClass = nullptr;
    QCheckBox* m_eSectionOn = nullptr;
    QComboBox* m_eSection = nullptr;
    QCheckBox* m_eGenderOn = nullptr;
    QComboBox* m_eGender = nullptr;
    QCheckBox* m_eSlcOn = nullptr;
    QComboBox* m_eSlc = nullptr;
    QCheckBox* m_eSchol = nullptr;
    QCheckBox* m_eOrphan = nullptr;
    QCheckBox* m_eTeacher = nullptr;
    QRadioButton* m_eAdmitted = nullptr;
    QRadioButton* m_eNotAdmitted = nullptr;
    QSpinBox* m_topMargin = nullptr;
    QSpinBox* m_bottomMargin = nullptr;
    QTableView* m_eGrid = nullptr;
    // Each list tab has its own model, so filling one grid never disturbs the rows of another.
    GridModel* m_eModel = nullptr;
    QLabel* m_eCount = nullptr;
    QPushButton* m_eExport = nullptr;
    // Transport
    QComboBox* m_vehicle = nullptr;
    QTableView* m_tGrid = nullptr;
    GridModel* m_tModel = nullptr;
    // All Students
    QComboBox* m_aSession = nullptr;
    QCheckBox* m_aClassOn = nullptr;
    QComboBox* m_aClass = nullptr;
    QCheckBox* m_aSectionOn = nullptr;
    QComboBox* m_aSection = nullptr;
    QCheckBox* m_aGenderOn = nullptr;
    QComboBox* m_aGender = nullptr;
    QCheckBox* m_aAdmClassOn = nullptr;
    QComboBox* m_aAdmClass = nullptr;
    QCheckBox* m_aYearOn = nullptr;
    QComboBox* m_aYear = nullptr;
    QCheckBox* m_aAddressOn = nullptr;
    QLineEdit* m_aAddress = nullptr;
    QRadioButton* m_aActive = nullptr;
    QRadioButton* m_aInactive = nullptr;
    QRadioButton* m_aSms = nullptr;
    QRadioButton* m_aGuardian = nullptr;
    QTableView* m_aGrid = nullptr;
    GridModel* m_aModel = nullptr;
    QLabel* m_aCount = nullptr;
    QPushButton* m_aExport = nullptr;
    // Special Repots
    QComboBox* m_sYear = nullptr;
    QCheckBox* m_sClassOn = nullptr;
    QComboBox* m_sClass = nullptr;
    QCheckBox* m_sSectionOn = nullptr;
    QComboBox* m_sSection = nullptr;
    QCheckBox* m_sGenderOn = nullptr;
    QComboBox* m_sGender = nullptr;
    QRadioButton* m_sActive = nullptr;
    QRadioButton* m_sInactive = nullptr;
    QTableView* m_sGrid = nullptr;
    GridModel* m_sModel = nullptr;
    QLabel* m_sCount = nullptr;
    QPushButton* m_sExport = nullptr;
};

} // namespace school::students
