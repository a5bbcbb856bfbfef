// The certificate screens: frmStdSearch "Student Search" (the picker of the five pupil
// certificates), frmSportCert "Sport Certificate", frmToWhom "To Whom it may concern" and
// frmExpCert "Experience Certificate"; and the ID card screens frmIDCards "Student ID Card 1",
// frmStaffIDC "Staff ID Card" and frmIDCard "Student ID Card 2".
#pragma once

#include "core/screens/ScreenBase.h"
#include "students/Certificates.h"
#include "students/IdCards.h"

#include <QPointer>
#include <array>

class QButtonGroup;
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
class GridModel;
}
namespace school::ui {
class DateBox;
}

namespace school::students {

// frmStdSearch: the pupils of a session; the action button prints the certificate of `kind`.
class CertificatePickerScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    CertificatePickerScreen(school::ScreenContext& ctx, CertificateKind kind, QWidget* parent = nullptr);
    ~CertificatePickerScreen() override;
    CertificateKind kind() const { return m_kind; }
    // The preview or editing screen the last action opened (tests).
    QWidget* lastOpened() const { return m_opened; }

public slots:
    void search();
    void act();

private:
    void chooseRow(int row);
    school::ScreenContext& m_ctx;
    CertificateKind m_kind;
    QButtonGroup* m_field = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_session = nullptr;
    QCheckBox* m_firstThree = nullptr;
    QComboBox* m_admission = nullptr;
    QLineEdit* m_roll = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_action = nullptr;
    QPointer<QWidget> m_opened;
};

// frmSportCert: the sports certificate's wording completed before printing.
class SportCertScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    SportCertScreen(school::ScreenContext& ctx, qint64 stid, const SportsWording& start, QWidget* parent = nullptr);
    QWidget* lastOpened() const { return m_opened; }
public slots:
    void print();
private:
    qint64 m_stid;
    QLineEdit* m_name;
    QLineEdit* m_father;
    QLineEdit* m_class;
    QLineEdit* m_section;
    QLineEdit* m_competition;
    QLineEdit* m_player;
    QComboBox* m_session;
    QPointer<QWidget> m_opened;
};

// frmToWhom: the text of "To Whom it may concern", editable before printing.
class ToWhomScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    ToWhomScreen(school::ScreenContext& ctx, qint64 stid, const QString& text, QWidget* parent = nullptr);
    QWidget* lastOpened() const { return m_opened; }
public slots:
    void print();
private:
    qint64 m_stid;
    QPlainTextEdit* m_text;
    QPointer<QWidget> m_opened;
};

// frmExpCert: the staff search on the first tab, the wording on the second.
class ExpCertScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit ExpCertScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~ExpCertScreen() override;
    QWidget* lastOpened() const { return m_opened; }
public slots:
    void search();
    void act();
private:
    void showPhoto(int row);
    void takeRow(int row);
    QButtonGroup* m_activity = nullptr;
    QButtonGroup* m_gender = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QLabel* m_photo = nullptr;
    QLabel* m_photo2 = nullptr;
    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_headings = nullptr;
    QPushButton* m_action = nullptr;
    qint64 m_eid = 0;
    QLineEdit* m_opening = nullptr;
    QLineEdit* m_staffName = nullptr;
    QLineEdit* m_relation = nullptr;
    QLineEdit* m_father = nullptr;
    QLineEdit* m_designation = nullptr;
    QLineEdit* m_period = nullptr;
    QPlainTextEdit* m_remark1 = nullptr;
    QPlainTextEdit* m_remark2 = nullptr;
    QPointer<QWidget> m_opened;
};

// frmIDCards (pupils) and frmStaffIDC (staff): a class or category, or this workstation's picks.
class IdCardsScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    IdCardsScreen(school::ScreenContext& ctx, CardPerson who, QWidget* parent = nullptr);
    ~IdCardsScreen() override;
    // The file the last "Generate ID Cards" wrote, and the card sheet's preview (tests).
    QString lastFile() const { return m_lastFile; }
    QWidget* lastOpened() const { return m_opened; }
    // Double click on a row of the source grid.
    void pickRow(int row);
    // Delete key on a row of the pick grid.
    void removeRow(int row);

public slots:
    void refreshSource();
    void refreshPicks();
    void generate();
    void cardSheetPdf();
    void clearPicks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool selection(CardSelection& s, CardSchool& school);
    school::ScreenContext& m_ctx;
    CardPerson m_who;
    QLineEdit* m_school = nullptr;
    ui::DateBox* m_valid = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QRadioButton* m_byClass = nullptr;
    QRadioButton* m_byPicks = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLabel* m_nameLabel = nullptr;
    QTableView* m_source = nullptr;
    GridModel* m_sourceModel = nullptr;
    QLabel* m_sourceCount = nullptr;
    QTableView* m_picks = nullptr;
    GridModel* m_pickModel = nullptr;
    QLabel* m_pickCount = nullptr;
    QString m_lastFile;
    QPointer<QWidget> m_opened;
};

// frmIDCard "Student ID Card 2": four slots printed on one of three layouts.
class IdCardSlotsScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit IdCardSlotsScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~IdCardSlotsScreen() override;
    QWidget* lastOpened() const { return m_opened; }
    std::array<qint64, 4> slotPupils() const { return m_ids; }
    // Enter in slot n's box (0 to 3).
    void loadSlot(int n);
    // A row chosen in the search grid for the slot being loaded.
    void chooseFound(int row);

public slots:
    void previousLayout();
    void nextLayout();
    void saveLayout();
    void clearSlots();
    void print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillSlot(int n, const CardData* c);
    void showLayoutNumber();
    std::array<qint64, 4> m_ids{};
    std::array<QLineEdit*, 4> m_boxes{};
    std::array<QLabel*, 4> m_texts{};
    std::array<QLabel*, 4> m_photos{};
    int m_searching = -1;
    std::vector<CardData> m_found;
    QTableView* m_search = nullptr;
    GridModel* m_searchModel = nullptr;
    QLabel* m_template = nullptr;
    QLabel* m_layoutNo = nullptr;
    QLabel* m_layoutPicture = nullptr;
    int m_shown = 1;
    QPointer<QWidget> m_opened;
};

// Registers the seven screens (called from registerStudentScreens).
void registerCertificateScreens();

} // namespace school::students
