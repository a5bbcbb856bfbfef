// frmStudent "Student Information": admission and everything about one pupil afterwards, with
// the tabs Transport, Concession, Month Fees and Siblings, the photograph, the search box and
// the printed profile and forms. The main window's Record Navigation menu calls saveRecord,
// previousRecord, nextRecord and clearRecord.
#pragma once

#include "core/screens/ScreenBase.h"

#include "core/screens/ScreenHost.h"
#include "students/Admission.h"

#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

// Forward declarations, so the pointer members below can be declared without including the Qt
// widget headers here.
class QButtonGroup;
class QCheckBox;
class QComboBox;
namespace school::ui { class DateBox; }
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace school {
// GridModel lives in namespace school, so the members of school::students below can use its name
// without qualification.
class GridModel;
}

namespace school::students {

// Every widget pointer starts as nullptr and m_loadedStid starts as 0, so until loadStudent
// succeeds isEditing reports false and the form counts as a new pupil.
class StudentScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // The values are plain ints from 0 to 3, so a Tab can be passed straight to showTab(int).
    enum Tab { TransportTab = 0, ConcessionTab = 1, MonthFeesTab = 2, SiblingsTab = 3 };

    explicit StudentScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~StudentScreen() override;

    // The pupil shown (0 for a new one) and whether he was loaded from the register.
    qint64 loadedStid() const { return m_loadedStid; }
    // This follows from m_loadedStid alone: any non-zero ID counts as editing, so no separate
    // editing flag has to be kept in step with it.
    bool isEditing() const { return m_loadedStid != 0; }
    // The pupil a new pupil will be linked with on Save (0: none).
    qint64 pendingSibling() const { return m_pendingSibling; }

    // Loads the active pupil with that ID; false (and a cleared form) when there is none.
    bool loadStudent(qint64 stid);

    // Replaces the file dialog of "Add Image" and the desktop folder of the picture export
    // (tests, and workstations without a desktop).
    void setFileChooser(std::function<QString(QWidget*)> chooser) { m_chooseFile = std::move(chooser); }
    // Both setters only store their argument and overwrite any earlier value; setFileChooser moves
    // the function in, which leaves the caller's object moved-from.
    void setDesktopFolder(const QString& folder) { m_desktop = folder; }

public slots:
    void saveRecord();
    void previousRecord();
    void nextRecord();
    void clearRecord();
    // showTab takes an int rather than a Tab, so a Tab value or a plain index can be passed to it,
    // and it can be connected to signals that carry an int.
    void showTab(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AdmissionContext admissionContext() const;
    bool can(Right r) const;

    QWidget* buildTop();
    QWidget* buildMainArea();
    QWidget* buildPhoto();
    QWidget* buildTransportTab();
    QWidget* buildConcessionTab();
    QWidget* buildMonthFeesTab();
    QWidget* buildSiblingsTab();
    QWidget* buildButtons();
    void wireKeyboard();

    void clearFields();
    void proposeNumbers();
    void idEntered();
    void showPupil(const PupilFile& f);
    AdmissionForm gatherForm() const;
    qint64 typedId() const;
    void applySaveRight();

    void classChosen();
    // keep defaults to an invalid QVariant, so a call that gives only classId passes no value to
    // keep.
    void fillSections(qint64 classId, const QVariant& keep = {});
    void enableAdmissionLevels(int level);
    void showAge();
    void colourCellNo();

    // Transport tab.
    void fillRoutes();
    void routeChosen();
    void vehicleChosen();
    void showVehicle();
    void transportToggled();
    void hostelToggled(bool byUser);
    // Concession tab.
    void concessionToggled();
    void concessionTypeChanged(int head);
    void setConcession(const std::optional<fees::Concession>& c);
    fees::Concession gatherConcession() const;
    qint64 routeFeeShown() const;
    // Month fees tab.
    void fillMonths();
    void setMonthSwitches();
    MonthFeeChoice gatherMonthChoice() const;
    void updateStructureButton();
    // Siblings tab.
    void siblingIdEntered();
    void clearSiblingEntry();
    void addSibling();
    void removeSiblingRow();
    void siblingReportPressed();
    void refreshSiblingGrid();

    void tabChanged(int index);
    void saveStructure();
    void deleteRecord();
    void navigate(bool forward);

    // Photograph.
    void showPicture();
    void addImage();
    void deleteImage();
    void downloadImage();

    // Search.
    void searchChanged();
    void placeSearchGrid();
    void hideSearch();
    void searchRowChosen(int row);

    // Reports.
    void printProfile();
    void printAdmissionForm(int layoutNo);
    void printBlankForm();
    void printFeeStatement();

    // This is a reference, so the ScreenContext given to the constructor must outlive the screen.
    school::ScreenContext& m_ctx;
    // 0 stands for a new pupil. loadedStid returns this value and isEditing tests it.
    qint64 m_loadedStid = 0;
    qint64 m_siblingGroup = 0;
    // 0 means no link is made on Save. Any other value is the pupil that pendingSibling reports.
    qint64 m_pendingSibling = 0;
    bool m_loading = false;
    // setFileChooser fills this and setDesktopFolder fills m_desktop, and each setter replaces the
    // earlier value.
    std::function<QString(QWidget*)> m_chooseFile;
    QString m_desktop;
    QSet<QObject*> m_enterMovesOn;   // fields where Enter goes to the next field

    // Top.
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_stid = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QLineEdit* m_search = nullptr;
    QRadioButton* m_searchName = nullptr;
    QRadioButton* m_searchFather = nullptr;
    QTableView* m_searchGrid = nullptr;
    GridModel* m_searchModel = nullptr;

    // Main area.
    QLineEdit* m_name = nullptr;
    QLineEdit* m_fname = nullptr;
    QLineEdit* m_mname = nullptr;
    ui::DateBox* m_dob = nullptr;
    QLabel* m_age = nullptr;
    ui::DateBox* m_doa = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    QComboBox* m_religion = nullptr;
    QComboBox* m_nationality = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_cellNo = nullptr;
    QLineEdit* m_cnic = nullptr;
    QLineEdit* m_formB = nullptr;
    QLineEdit* m_guardian = nullptr;
    QLineEdit* m_grdContact = nullptr;
    QLineEdit* m_fOccupation = nullptr;
    QLineEdit* m_fQual = nullptr;
    QLineEdit* m_lastSchool = nullptr;
    QLineEdit* m_lastClass = nullptr;
    QComboBox* m_admClass = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QLineEdit* m_regNo = nullptr;
    QLineEdit* m_remarks = nullptr;
    QRadioButton* m_newAdmission = nullptr;
    QRadioButton* m_continuing = nullptr;
    QCheckBox* m_schoolLevel = nullptr;
    QCheckBox* m_slcRec = nullptr;
    QCheckBox* m_schol = nullptr;
    QCheckBox* m_orph = nullptr;
    QCheckBox* m_tson = nullptr;
    // Five admission-number fields. The {} initialiser sets all five pointers to null, like the
    // single widget members.
    std::array<QLineEdit*, 5> m_adNo{};

    // Photograph.
    QLabel* m_picture = nullptr;
    QPushButton* m_addImage = nullptr;
    QPushButton* m_deleteImage = nullptr;
    QPushButton* m_downloadImage = nullptr;

    // Tabs.
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_structure = nullptr;
    // Transport.
    QCheckBox* m_availTransport = nullptr;
    QCheckBox* m_availHostel = nullptr;
    QLineEdit* m_vid = nullptr;
    QComboBox* m_route = nullptr;
    QComboBox* m_vehicle = nullptr;
    QCheckBox* m_showAll = nullptr;
    QLabel* m_driver = nullptr;
    QLabel* m_vtype = nullptr;
    QLabel* m_routeName = nullptr;
    QLabel* m_routeFee = nullptr;
    // Concession.
    QCheckBox* m_availConcession = nullptr;
    QLineEdit* m_reason = nullptr;
    // m_concType and m_concAmount are parallel arrays with fees::kConcessionHeadCount slots each,
    // one type box and one amount field per concession head.
    std::array<QComboBox*, fees::kConcessionHeadCount> m_concType{};
    std::array<QLineEdit*, fees::kConcessionHeadCount> m_concAmount{};
    // Month fees.
    QComboBox* m_month = nullptr;
    QLineEdit* m_runBal = nullptr;
    QLineEdit* m_stationery = nullptr;
    QCheckBox* m_security = nullptr;
    QCheckBox* m_applyTuition = nullptr;
    QCheckBox* m_applyAdm = nullptr;
    QCheckBox* m_applyProm = nullptr;
    QCheckBox* m_applyExam = nullptr;
    QCheckBox* m_applySport = nullptr;
    QCheckBox* m_applyEvent = nullptr;
    QCheckBox* m_applyTransport = nullptr;
    QCheckBox* m_applyMisc = nullptr;
    QCheckBox* m_hostelFee = nullptr;
    QCheckBox* m_hostelAdm = nullptr;
    QCheckBox* m_hostelProm = nullptr;
    QCheckBox* m_bise = nullptr;
    // Siblings.
    QLineEdit* m_sibId = nullptr;
    QLabel* m_sibName = nullptr;
    QLabel* m_sibFName = nullptr;
    QLabel* m_sibCnic = nullptr;
    QLabel* m_sibClass = nullptr;
    QLabel* m_sibGender = nullptr;
    QLabel* m_sibDob = nullptr;
    QLabel* m_sibNote = nullptr;
    QPushButton* m_sibAdd = nullptr;
    QPushButton* m_sibClear = nullptr;
    QPushButton* m_sibRemove = nullptr;
    QPushButton* m_sibReport = nullptr;
    QTableView* m_sibGrid = nullptr;
    GridModel* m_sibModel = nullptr;

    // Buttons.
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_feeRec = nullptr;
    QPushButton* m_profile = nullptr;
    QPushButton* m_admForm1 = nullptr;
    QPushButton* m_admForm2 = nullptr;
    QPushButton* m_blankForm = nullptr;
    QPushButton* m_close = nullptr;
};

// Registers frmStudent with the main window's screen list.
void registerStudentScreens();

} // namespace school::students
