/*
 * Builds and drives the student admission form: a header with serial number, student ID,
 * previous/next navigation and a name search; frames for the pupil, the family and the admission;
 * a photograph panel; four tabs for transport, concession, month fees and siblings; and a bar of
 * action buttons. The constructor calls the build methods, then wireKeyboard, then clearRecord.
 * Records come from the database through loadStudent and showPupil into the widgets, and go back
 * through gatherForm into saveAdmission. Two members hold the shared state: m_loading stops signal
 * handlers from reacting while fields are filled by code, and m_loadedStid (0 for a pupil not yet
 * saved) decides whether actions write to the database at once or wait for Save.
 * registerStudentScreens adds the screen's factory to the registry.
 */
#include "students/screens/StudentScreen.h"
#include "students/screens/CertificateScreens.h"
#include "students/screens/RegisterNotesScreens.h"
#include "students/screens/WithdrawalScreens.h"

#include "core/Refusal.h"
#include "core/screens/ScreenKit.h"
#include "core/Money.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "core/AppContext.h"
#include "core/DataHelpers.h"
#include "core/screens/Messages.h"
#include "core/screens/ScreenWindow.h"
#include "core/screens/Validators.h"
#include "students/AdmissionPicture.h"
#include "students/StudentReports.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include "fees/FeeStructure.h"
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QDir>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace school::students {

namespace {

using school::Refusal;
using ui::chooseId;
using ui::chosenId;
using ui::fillPickList;
using fees::ConcessionHead;

// Section that can() checks rights against; the fee-statement button and printFeeStatement check
// FeeCollection instead.
constexpr Section kStudentScreenSection = Section::AdmissionWithdrawal;

// Built once, on the first call. The first entry is what clearFields selects by index 0. The list
// is editable, so other text can be typed in.
const QStringList& religions()
{
    static const QStringList r = {QStringLiteral("ISLAM"), QStringLiteral("Hindu"), QStringLiteral("Sikh"),
                                  QStringLiteral("Christian"), QStringLiteral("Jues"), QStringLiteral("Other")};
    return r;
}

// Built once, on the first call; index 0 is the default that clearFields selects.
const QStringList& nationalities()
{
    static const QStringList n = {QStringLiteral("PAKISTANI"), QStringLiteral("AFGHANI")};
    return n;
}

// The concession heads in the order of the tab, with their labels.
struct ConcessionRow {
    // The head this row edits; its integer value indexes m_concType and m_concAmount, whatever
    // position the row has in the array.
    ConcessionHead head;
    // Caption shown to the left of the row's type list.
    const char* label;
};
// The row order decides the grid position in buildConcessionTab: four rows to a column, so entries
// 0–3 fill the first group, 4–7 the second and 8–10 the third.
constexpr std::array<ConcessionRow, fees::kConcessionHeadCount> kConcessionRows = {{
    {ConcessionHead::Admission, "Admission Fee:"},
    {ConcessionHead::Promotion, "Promotion Fee:"},
    {ConcessionHead::Tuition, "Tution Fee:"},
    {ConcessionHead::Transport, "Transport Fee:"},
    {ConcessionHead::Exam, "Exam Fee:"},
    {ConcessionHead::Computer, "Comp. Fee:"},
    {ConcessionHead::Event, "Event Fee:"},
    {ConcessionHead::HostelAdm, "Hostel Admission"},
    {ConcessionHead::HostelFee, "Hostel Fee:"},
    {ConcessionHead::Misc, "Misc. Fee:"},
    {ConcessionHead::HostelProm, "Hostel Promotion:"},
}};

// A person's name: letters of any script, spaces, and the apostrophe, hyphen and dot that
// names carry (O'Brien, Abdul-Rahman, M. Ali).
class NameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Checks every character. A single character outside the allowed set makes the whole input
    // Invalid, so Qt refuses the keystroke; Intermediate is never returned. Empty input is
    // Acceptable.
    State validate(QString& input, int&) const override
    {
        // isMark lets combining marks through, so names written with diacritics pass.
        // QChar(0x2019) is the right single quotation mark, accepted as an apostrophe.
        for (QChar c : input)
            if (!(c.isLetter() || c.isMark() || c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QChar(0x2019)
                  || c == QLatin1Char('-') || c == QLatin1Char('.')))
                return Invalid;
        return Acceptable;
    }
};

// Every field gets an object name, so it can be found by name later. limitLength applies
// maxLength. A width of 0 leaves the field free to grow in its layout.
QLineEdit* edit(const char* name, int maxLength, int width = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    school::ui::limitLength(e, maxLength);
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

// The validator is parented to the edit, so it is destroyed with it.
QLineEdit* nameEdit(const char* name, int maxLength)
{
    QLineEdit* e = edit(name, maxLength);
    e->setValidator(new NameValidator(e));
    return e;
}

// The key filter lets only digits be typed. The width caps how wide the field can grow.
QLineEdit* digitsEdit(const char* name, int maxLength, int width)
{
    QLineEdit* e = edit(name, maxLength, width);
    school::ui::setKeyFilter(e, school::ui::KeyFilter::Kind::Digits);
    return e;
}

// The pattern allows up to nine whole digits and an optional dot with up to two decimals. For
// example, "123456789.50" passes, "1.234" is refused, and an empty field matches. Twelve
// characters is enough for 9 + 1 + 2.
QLineEdit* amountEdit(const char* name)
{
    auto* e = edit(name, 12, 90);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,2})?")), e));
    // When a keystroke is refused, a message built for two decimals is shown instead of a silent
    // refusal.
    school::ui::explainRefusedInput(e, school::ui::refusedAmountMessage(2));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A minimum of 14 characters keeps short lists from shrinking. Only religion and nationality are
// made editable.
QComboBox* list(const char* name, bool editable = false)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->setMinimumContentsLength(14);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QCheckBox* check(const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QRadioButton* option(const char* name, const QString& caption)
{
    auto* r = new QRadioButton(caption);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// A read-only display of looked-up values (vehicle details, sibling details), drawn in bold blue
// so it stands apart from input fields.
QLabel* valueLabel(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(120);
    l->setStyleSheet(QStringLiteral("QLabel { color: #1d3f8a; font-weight: bold; }"));
    return l;
}

QPushButton* button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    // Enter on a focused button presses it.
    b->setAutoDefault(true);
    return b;
}

// Every date field goes through ui::dateBox, so they are all built the same way.
ui::DateBox* dateEdit(const char* name)
{
    return ui::dateBox(name);
}

QGroupBox* frame(const char* name, const QString& title)
{
    auto* g = new QGroupBox(title);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Installs the form layout on w and returns it, so callers only add rows.
QFormLayout* formIn(QWidget* w)
{
    auto* f = new QFormLayout(w);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    f->setHorizontalSpacing(8);
    f->setVerticalSpacing(4);
    return f;
}

// Whitespace-only text also counts as empty. When the text is not empty it comes back untrimmed;
// for example, "  " gives the fallback and " 0300 " comes back unchanged.
QString textOr(const QString& text, const char* fallback)
{
    return text.trimmed().isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Trims the text and parses a 64-bit integer. Anything that does not parse becomes 0: "", "abc"
// and "12.5" all give 0. Callers therefore treat 0 as "no ID".
qint64 wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace

// ---- construction ---------------------------------------------------------------------------------

StudentScreen::StudentScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    // The object name matches the registry key "frmStudent" used in registerStudentScreens.
    setObjectName(QStringLiteral("frmStudent"));
    setWindowTitle(QStringLiteral("Student Information"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->setSpacing(6);
    // The widgets stack from top to bottom: header, the form frames with the photograph beside
    // them, the tabs, then the button bar.
    outer->addWidget(buildTop());
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildMainArea(), 1);
    middle->addWidget(buildPhoto());
    outer->addLayout(middle);

    // Tabs are added in the order TransportTab, ConcessionTab, MonthFeesTab, SiblingsTab. The code
    // compares currentIndex with these names and casts it to AdmissionTab, so the order must stay
    // in step with them.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildTransportTab(), QStringLiteral("Transport"));
    m_tabs->addTab(buildConcessionTab(), QStringLiteral("Concession"));
    m_tabs->addTab(buildMonthFeesTab(), QStringLiteral("Month Fees"));
    m_tabs->addTab(buildSiblingsTab(), QStringLiteral("Siblings"));
    // Created here, before buildButtons runs, because buildButtons connects its clicked signal.
    m_structure = button("cmdStructure", QStringLiteral("Save this str&ucture"));
    m_structure->setToolTip(QStringLiteral("Saves what the open tab shows for this pupil"));
    m_tabs->setCornerWidget(m_structure, Qt::TopRightCorner);
    outer->addWidget(m_tabs, 1);
    m_tabs->setMinimumHeight(230);
    outer->addWidget(buildButtons());

    // The search results lie over the form, under the search box.
    m_searchModel = new GridModel(this);
    // The grid is a child of the screen but is not placed in any layout, so it floats above the
    // form; placeSearchGrid sets its geometry by hand.
    m_searchGrid = ui::gridView("grdSearch", this);
    m_searchGrid->hide();
    // Lets eventFilter handle Enter and Escape pressed inside the results.
    m_searchGrid->installEventFilter(this);
    connect(m_searchGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { searchRowChosen(i.row()); });

    // Must come after every build method, because the tab chain and the Enter set reference
    // widgets from all of them.
    wireKeyboard();

    resize(1280, 700);

    // Opening: lists, flags, an empty form with the next numbers.
    attempt([&] {
        fillPickList(m_class, classList(db()));
        m_admClass->addItems(classNames(db()));
        fillRoutes();
        fillMonths();
    });
    // Rights that do not depend on the record are applied once here. Save and sibling-add follow
    // applySaveRight, which clearRecord calls.
    m_searchName->setEnabled(can(Right::View));
    m_search->setEnabled(can(Right::View));
    m_searchFather->setEnabled(can(Right::View));
    m_delete->setEnabled(can(Right::Delete));
    m_profile->setEnabled(can(Right::View));
    m_admForm1->setEnabled(can(Right::View));
    m_admForm2->setEnabled(can(Right::View));
    m_feeRec->setEnabled(rights().can(Section::FeeCollection, Right::View));
    // Select the Transport tab before clearRecord, so applySaveRight and updateStructureButton
    // read the right tab.
    m_tabs->setCurrentIndex(TransportTab);
    // Starts with an empty form and the proposed serial number and ID.
    clearRecord();
}

StudentScreen::~StudentScreen() = default;

QWidget* StudentScreen::buildTop()
{
    auto* top = new QWidget;
    auto* h = new QHBoxLayout(top);
    h->setContentsMargins(0, 0, 0, 0);
    // The serial number is read-only and never takes focus; only proposeNumbers or a loaded record
    // set it.
    m_sno = edit("txtSNo", 9, 70);
    m_sno->setReadOnly(true);
    m_sno->setFocusPolicy(Qt::NoFocus);
    m_sno->setStyleSheet(QStringLiteral("QLineEdit { background: #eef1f5; }"));
    // Takes either an ID or part of a name; idEntered resolves it when Enter is pressed.
    m_stid = edit("txtStID", 40, 110);
    m_stid->setToolTip(QStringLiteral("Type an ID (or part of a name) and press Enter"));
    auto* idLabel = new QLabel(QStringLiteral("Student ID:"));
    idLabel->setBuddy(m_stid);
    QFont bold = idLabel->font();
    bold.setBold(true);
    idLabel->setFont(bold);
    h->addWidget(new QLabel(QStringLiteral("S.No:")));
    h->addWidget(m_sno);
    h->addSpacing(12);
    h->addWidget(idLabel);
    h->addWidget(m_stid);
    h->addSpacing(12);
    m_prev = button("cmdPrevious", QStringLiteral("<"));
    m_next = button("cmdNext", QStringLiteral(">"));
    m_prev->setToolTip(QStringLiteral("Previous pupil (Ctrl+M)"));
    m_next->setToolTip(QStringLiteral("Next pupil (Ctrl+N)"));
    m_prev->setFixedWidth(34);
    m_next->setFixedWidth(34);
    auto* navCaption = new QLabel(QStringLiteral("Previous         Next"));
    navCaption->setObjectName(QStringLiteral("lblNavigation"));
    h->addWidget(m_prev);
    h->addWidget(navCaption);
    h->addWidget(m_next);
    h->addStretch(1);
    h->addWidget(new QLabel(QStringLiteral("Search:")));
    m_search = edit("txtSearch", 50, 240);
    m_search->setPlaceholderText(QStringLiteral("name, then Enter"));
    m_search->setClearButtonEnabled(true);
    // Lets Enter or Down move into the results and Escape hide them (see eventFilter).
    m_search->installEventFilter(this);
    h->addWidget(m_search);
    m_searchName = option("optSearchName", QStringLiteral("Student Name"));
    m_searchFather = option("optSearchFName", QStringLiteral("Father Name"));
    // The group is parented to top and makes the two options exclusive.
    auto* group = new QButtonGroup(top);
    group->addButton(m_searchName);
    group->addButton(m_searchFather);
    // This emits toggled, so searchChanged runs here, before the search grid exists; hideSearch
    // checks for that.
    m_searchName->setChecked(true);
    h->addWidget(m_searchName);
    h->addWidget(m_searchFather);

    connect(m_prev, &QPushButton::clicked, this, &StudentScreen::previousRecord);
    connect(m_next, &QPushButton::clicked, this, &StudentScreen::nextRecord);
    connect(m_stid, &QLineEdit::returnPressed, this, &StudentScreen::idEntered);
    connect(m_search, &QLineEdit::textChanged, this, &StudentScreen::searchChanged);
    // The name option emits toggled both when it becomes checked and when it becomes unchecked, so
    // this one connection reruns the search for either choice.
    connect(m_searchName, &QRadioButton::toggled, this, &StudentScreen::searchChanged);
    return top;
}

QWidget* StudentScreen::buildMainArea()
{
    auto* area = new QWidget;
    auto* h = new QHBoxLayout(area);
    h->setContentsMargins(0, 0, 0, 0);

    // The pupil.
    auto* pupil = frame("fraStudent", QStringLiteral("Student"));
    QFormLayout* f = formIn(pupil);
    m_name = nameEdit("txtName", 100);
    m_fname = nameEdit("txtFName", 100);
    m_mname = nameEdit("txtMName", 50);
    m_dob = dateEdit("dtpDoB");
    m_age = new QLabel;
    m_age->setObjectName(QStringLiteral("lblAge"));
    m_doa = dateEdit("dtpDOA");
    m_male = option("optMale", QStringLiteral("Male"));
    m_female = option("optFemale", QStringLiteral("Female"));
    // Makes Male and Female exclusive. clearFields checks Male by default.
    auto* genders = new QButtonGroup(pupil);
    genders->addButton(m_male);
    genders->addButton(m_female);
    m_religion = list("cboReligion", true);
    m_religion->addItems(religions());
    // An editable list has its own line edit, so the length limit is set on that edit.
    m_religion->lineEdit()->setMaxLength(50);
    m_nationality = list("cboNationality", true);
    m_nationality->addItems(nationalities());
    m_nationality->lineEdit()->setMaxLength(100);
    m_regNo = edit("txtRegNo", 50);
    m_remarks = edit("txtRemarks", 250);
    auto* genderRow = new QHBoxLayout;
    genderRow->addWidget(m_male);
    genderRow->addWidget(m_female);
    genderRow->addStretch(1);
    f->addRow(QStringLiteral("Student Name:"), m_name);
    f->addRow(QStringLiteral("Father Name:"), m_fname);
    f->addRow(QStringLiteral("Mother Name"), m_mname);
    f->addRow(QStringLiteral("Date of Birth:"), m_dob);
    f->addRow(QString(), m_age);
    f->addRow(QStringLiteral("Date of Admission:"), m_doa);
    f->addRow(QStringLiteral("Gendre:"), genderRow);
    f->addRow(QStringLiteral("Religion:"), m_religion);
    f->addRow(QStringLiteral("Nationality:"), m_nationality);
    f->addRow(QStringLiteral("Registration No:"), m_regNo);
    f->addRow(QStringLiteral("Remarks:"), m_remarks);
    // The stretch factors 10, 12 and 11 share the width among the pupil, family and admission
    // frames.
    h->addWidget(pupil, 10);

    // Family and contact.
    auto* family = frame("fraFamily", QStringLiteral("Contact and Family"));
    f = formIn(family);
    m_address = edit("txtAddress", 255);
    m_contact = edit("txtContact", 50);
    // Eleven digits, matching the placeholder form 03xxxxxxxxx; colourCellNo recolours the field
    // on each change.
    m_cellNo = edit("txtCellNo", 11);
    school::ui::setKeyFilter(m_cellNo, school::ui::KeyFilter::Kind::Digits);
    m_cellNo->setPlaceholderText(QStringLiteral("03xxxxxxxxx"));
    m_cnic = edit("txtCNIC", 50);
    m_formB = edit("txtFormB", 20);
    m_cnic->setPlaceholderText(QStringLiteral("CNIC"));
    m_formB->setPlaceholderText(QStringLiteral("Form-B"));
    m_guardian = nameEdit("txtGuardian", 100);
    m_grdContact = edit("txtGRDContact", 200);
    m_fOccupation = edit("txtFOccupation", 150);
    m_fQual = edit("txtFQual", 150);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_cnic, 3);
    idRow->addWidget(m_formB, 2);
    f->addRow(QStringLiteral("Resid: Address:"), m_address);
    f->addRow(QStringLiteral("Contact Number:"), m_contact);
    f->addRow(QStringLiteral("Mobile Number for SMS"), m_cellNo);
    f->addRow(QStringLiteral("Father CNIC/Form-B#"), idRow);
    f->addRow(QStringLiteral("Guardian Name:"), m_guardian);
    f->addRow(QStringLiteral("Guardian Contact #:"), m_grdContact);
    f->addRow(QStringLiteral("Father Occupation:"), m_fOccupation);
    f->addRow(QStringLiteral("Father Qualification:"), m_fQual);
    h->addWidget(family, 12);

    // Admission.
    auto* adm = frame("fraAdmission", QStringLiteral("Admission"));
    auto* av = new QVBoxLayout(adm);
    auto* admForm = new QWidget;
    f = formIn(admForm);
    f->setContentsMargins(0, 0, 0, 0);
    m_lastSchool = edit("txtLastSchool", 150);
    m_lastClass = edit("txtLastClass", 50);
    m_admClass = list("cboAdmClass");
    m_class = list("cboClass");
    m_section = list("cboSection");
    f->addRow(QStringLiteral("School Name:"), m_lastSchool);
    f->addRow(QStringLiteral("Was reading in  Class:"), m_lastClass);
    f->addRow(QStringLiteral("Admitted to Class:"), m_admClass);
    f->addRow(QStringLiteral("Present Class:"), m_class);
    f->addRow(QStringLiteral("Section:"), m_section);
    av->addWidget(admForm);
    m_newAdmission = option("optNew", QStringLiteral("New Admission"));
    m_continuing = option("optContinuing", QStringLiteral("Continuing Stdnt"));
    auto* kinds = new QButtonGroup(adm);
    kinds->addButton(m_newAdmission);
    kinds->addButton(m_continuing);
    m_schoolLevel = check("chkSchoolLevel", QStringLiteral("School Level"));
    // Display only: it ignores the mouse and takes no focus. classChosen and showPupil tick it
    // when the class level is "S".
    m_schoolLevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_schoolLevel->setFocusPolicy(Qt::NoFocus);
    m_slcRec = check("chkSLCRec", QStringLiteral("is SLC Received? (No)"));
    m_schol = check("chkSchol", QStringLiteral("Scholarship Student"));
    m_orph = check("chkOrph", QStringLiteral("Orphan"));
    m_tson = check("chkTSon", QStringLiteral("Teacher Son"));
    auto* flags = new QGridLayout;
    flags->setVerticalSpacing(2);
    flags->addWidget(m_newAdmission, 0, 0);
    flags->addWidget(m_continuing, 0, 1);
    flags->addWidget(m_slcRec, 1, 0);
    flags->addWidget(m_schoolLevel, 1, 1);
    flags->addWidget(m_schol, 2, 0);
    flags->addWidget(m_orph, 2, 1);
    flags->addWidget(m_tson, 3, 0);
    av->addLayout(flags);
    auto* numbers = frame("fraAdmNo", QStringLiteral("Admission Numbers"));
    auto* ng = new QGridLayout(numbers);
    ng->setContentsMargins(6, 2, 6, 4);
    // Creates five fields named txtADNo1 to txtADNo5 under "Level 1" to "Level 5";
    // enableAdmissionLevels enables the first N of them.
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "txtADNo" + QByteArray::number(i + 1);
        m_adNo[std::size_t(i)] = edit(name.constData(), 50);
        ng->addWidget(new QLabel(QStringLiteral("Level %1").arg(i + 1)), 0, i);
        ng->addWidget(m_adNo[std::size_t(i)], 1, i);
    }
    av->addWidget(numbers);
    av->addStretch(1);
    h->addWidget(adm, 11);

    connect(m_dob, &ui::DateBox::dateChanged, this, &StudentScreen::showAge);
    connect(m_cellNo, &QLineEdit::textChanged, this, &StudentScreen::colourCellNo);
    // A change of present class refills the sections and updates the school-level box and the
    // admission levels (see classChosen).
    connect(m_class, qOverload<int>(&QComboBox::currentIndexChanged), this, &StudentScreen::classChosen);
    connect(m_slcRec, &QCheckBox::toggled, this, [this](bool on) {
        m_slcRec->setText(on ? QStringLiteral("is SLC Received? (Yes)") : QStringLiteral("is SLC Received? (No)"));
    });
    // Choosing New Admission again re-runs classChosen, so the admitted class follows the present
    // class. This is skipped while a record is being shown.
    connect(m_newAdmission, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_loading)
            classChosen();
    });
    return area;
}

QWidget* StudentScreen::buildPhoto()
{
    auto* box = frame("fraPicture", QStringLiteral("Photograph"));
    auto* v = new QVBoxLayout(box);
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("picStudent"));
    // The size is fixed; showPicture scales images to it less 6 pixels.
    m_picture->setFixedSize(150, 170);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setStyleSheet(QStringLiteral("QLabel#picStudent { background: #f7f7f7; color: #888; }"));
    v->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_addImage = button("cmdAddImage", QStringLiteral("Add Image"));
    m_deleteImage = button("cmdDeleteImage", QStringLiteral("Delete Image"));
    m_downloadImage = button("cmdDownloadImage", QStringLiteral("Download image on desktop"));
    // The three image buttons are enabled later: clearFields disables all of them, and showPupil
    // and showPicture turn them on.
    for (QPushButton* b : {m_addImage, m_deleteImage, m_downloadImage})
        v->addWidget(b);
    v->addStretch(1);
    connect(m_addImage, &QPushButton::clicked, this, &StudentScreen::addImage);
    connect(m_deleteImage, &QPushButton::clicked, this, &StudentScreen::deleteImage);
    connect(m_downloadImage, &QPushButton::clicked, this, &StudentScreen::downloadImage);
    return box;
}

QWidget* StudentScreen::buildTransportTab()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QWidget;
    auto* f = formIn(left);
    m_availTransport = check("chkTransport", QStringLiteral("Avail Transport"));
    m_availHostel = check("chkHostel", QStringLiteral("Avail Hostel"));
    // Digits only; pressing Enter calls showVehicle to look the number up.
    m_vid = digitsEdit("txtVID", 9, 90);
    m_route = list("cboRoute");
    m_vehicle = list("cboVehicle");
    m_route->setMaximumWidth(340);
    m_vehicle->setMaximumWidth(340);
    m_showAll = check("chkShowAll", QStringLiteral("Show All"));
    auto* avail = new QHBoxLayout;
    avail->addWidget(m_availTransport);
    avail->addSpacing(20);
    avail->addWidget(m_availHostel);
    avail->addStretch(1);
    f->addRow(avail);
    auto* vidRow = new QHBoxLayout;
    vidRow->addWidget(m_vid);
    vidRow->addWidget(new QLabel(QStringLiteral("Enter shows the vehicle")));
    vidRow->addStretch(1);
    f->addRow(QStringLiteral("Vehicle No:"), vidRow);
    auto* routeRow = new QHBoxLayout;
    routeRow->addWidget(m_route, 1);
    routeRow->addWidget(m_showAll);
    routeRow->addStretch(0);
    f->addRow(QStringLiteral("Rout Name:"), routeRow);
    f->addRow(QStringLiteral("Vehicle :"), m_vehicle);
    h->addWidget(left, 3);

    auto* details = frame("fraVehicle", QStringLiteral("Vehicle"));
    auto* df = formIn(details);
    m_driver = valueLabel("lblDriver");
    m_vtype = valueLabel("lblVType");
    m_routeName = valueLabel("lblRoutName");
    m_routeFee = valueLabel("lblFee");
    df->addRow(QStringLiteral("Driver Name:"), m_driver);
    df->addRow(QStringLiteral("Transport Type:"), m_vtype);
    df->addRow(QStringLiteral("Rout Name:"), m_routeName);
    df->addRow(QStringLiteral("Fee:"), m_routeFee);
    h->addWidget(details, 2);

    connect(m_availTransport, &QCheckBox::toggled, this, &StudentScreen::transportToggled);
    // Connected to clicked, not toggled, so only a user's click reaches hostelToggled(true) and
    // its immediate database write; the setChecked calls in clearFields and showPupil do not.
    connect(m_availHostel, &QCheckBox::clicked, this, [this] { hostelToggled(true); });
    // activated fires only on a user's choice, not when fillPickList changes the current item.
    connect(m_route, qOverload<int>(&QComboBox::activated), this, &StudentScreen::routeChosen);
    connect(m_vehicle, qOverload<int>(&QComboBox::activated), this, &StudentScreen::vehicleChosen);
    connect(m_vid, &QLineEdit::returnPressed, this, &StudentScreen::showVehicle);
    // Ticking the box reloads every route. Unticking it reloads the loaded pupil, to bring back
    // that pupil's own route and vehicle; for an unsaved pupil, unticking changes nothing.
    connect(m_showAll, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            attempt([&] { fillRoutes(); });
        else if (m_loadedStid != 0)
            loadStudent(m_loadedStid);
    });
    return page;
}

QWidget* StudentScreen::buildConcessionTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    m_availConcession = check("chkConcession", QStringLiteral("Avail Concession"));
    m_reason = edit("txtReason", 200);
    top->addWidget(m_availConcession);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Reason for Fee concession:")));
    top->addWidget(m_reason, 1);
    v->addLayout(top);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    const int perColumn = 4;
    for (int i = 0; i < fees::kConcessionHeadCount; ++i) {
        const ConcessionRow& row = kConcessionRows[std::size_t(i)];
        const auto& names = fees::concessionHeadNames(row.head);
        // Widget names come from the head's column names, "cbo" or "txt" followed by the column
        // name.
        const QByteArray typeName = "cbo" + QByteArray(names.labelColumn);
        const QByteArray amountName = "txt" + QByteArray(names.amountColumn);
        QComboBox* type = list(typeName.constData());
        type->setMinimumContentsLength(8);
        type->addItems(fees::concessionTypes());
        QLineEdit* amount = amountEdit(amountName.constData());
        // Widgets are stored by head value, not by the loop index i, so lookups by ConcessionHead
        // find the right pair.
        const std::size_t k = std::size_t(row.head);
        m_concType[k] = type;
        m_concAmount[k] = amount;
        // Worked example: i = 5 gives r = 5 % 4 = 1 and c = (5 / 4) * 3 = 3, so the label goes in
        // column 3, the type in column 4 and the amount in column 5 of row 1.
        const int r = i % perColumn;
        const int c = (i / perColumn) * 3;
        auto* label = new QLabel(QString::fromLatin1(row.label));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, r, c);
        grid->addWidget(type, r, c + 1);
        grid->addWidget(amount, r, c + 2);
        // Changing the type recomputes the amount for head k from the fee base (see
        // concessionTypeChanged).
        connect(type, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, k] { concessionTypeChanged(int(k)); });
        // An amount left empty becomes "0", so gatherConcession and concessionTypeChanged always
        // read a number. The context object is the amount field, so the connection ends when that
        // field is destroyed.
        connect(amount, &QLineEdit::editingFinished, amount, [amount] {
            if (amount->text().trimmed().isEmpty())
                amount->setText(QStringLiteral("0"));
        });
    }
    // Columns 3 and 6 hold the labels of the second and third groups; a minimum width of 20 keeps
    // the groups visibly apart.
    for (int c : {3, 6})
        grid->setColumnMinimumWidth(c, 20);
    v->addLayout(grid);
    v->addStretch(1);
    connect(m_availConcession, &QCheckBox::toggled, this, &StudentScreen::concessionToggled);
    return page;
}

QWidget* StudentScreen::buildMonthFeesTab()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QWidget;
    auto* f = formIn(left);
    m_month = list("cboMonth");
    m_runBal = digitsEdit("txtRunBal", 9, 110);
    m_stationery = digitsEdit("txtStationery", 9, 110);
    m_security = check("chkSecurity", QStringLiteral("Security"));
    f->addRow(QStringLiteral("Fee Month:"), m_month);
    f->addRow(QStringLiteral("Running Balance:"), m_runBal);
    f->addRow(QStringLiteral("Stationary / Books"), m_stationery);
    f->addRow(QString(), m_security);
    h->addWidget(left, 2);

    auto* heads = frame("fraHeads", QStringLiteral("Heads charged"));
    auto* g = new QGridLayout(heads);
    g->setVerticalSpacing(2);
    // Tuition stays ticked and cannot be changed; gatherMonthChoice never reads this box.
    m_applyTuition = check("chkTution", QStringLiteral("Apply Tution Fee"));
    m_applyTuition->setChecked(true);
    m_applyTuition->setEnabled(false);
    m_applyTuition->setToolTip(QStringLiteral("Tuition is charged every month"));
    m_applyAdm = check("chkAdm", QStringLiteral("Apply Admission Fee"));
    m_applyProm = check("chkProm", QStringLiteral("Apply Promotion  Fee"));
    m_applyExam = check("chkExam", QStringLiteral("Apply Examination Fee"));
    m_applySport = check("chkSport", QStringLiteral("Apply Sports Fee"));
    m_applyEvent = check("chkEvent", QStringLiteral("Apply Event Fee"));
    m_applyTransport = check("chkTransp", QStringLiteral("Apply Transport Fee"));
    m_applyMisc = check("chkMisc", QStringLiteral("Apply Miscellaneous Fee"));
    m_hostelFee = check("chkHFee", QStringLiteral("Hostel Fee"));
    m_hostelAdm = check("chkHAdm", QStringLiteral("Hostel Admission"));
    m_hostelProm = check("chkHProm", QStringLiteral("Hostel Promotion"));
    m_bise = check("chkBISE", QStringLiteral("BISE Registration Fee"));
    const QList<QCheckBox*> boxes = {m_applyTuition, m_applyAdm,  m_applyProm, m_applyExam, m_applySport, m_applyEvent,
                                     m_applyTransport, m_applyMisc, m_hostelFee, m_hostelAdm, m_hostelProm, m_bise};
    // With 12 boxes, i % 4 gives the row and i / 4 the column, making four rows by three columns;
    // m_bise, at i = 11, lands in row 3, column 2.
    for (int i = 0; i < boxes.size(); ++i)
        g->addWidget(boxes[i], i % 4, i / 4);
    // The empty row 4 and column 3 take the spare space, keeping the boxes packed at the top left.
    g->setRowStretch(4, 1);
    g->setColumnStretch(3, 1);
    h->addWidget(heads, 5, Qt::AlignTop);
    // A month the user picks loads that month's head switches.
    connect(m_month, qOverload<int>(&QComboBox::activated), this, [this] { setMonthSwitches(); });
    return page;
}

QWidget* StudentScreen::buildSiblingsTab()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QWidget;
    auto* v = new QVBoxLayout(left);
    v->setContentsMargins(0, 0, 0, 0);
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignRight);
    f->setVerticalSpacing(2);
    m_sibGender = valueLabel("lblSibGender");
    m_sibDob = valueLabel("lblSibDOB");
    m_sibId = ui::formRow(f, QStringLiteral("St. Id:"), digitsEdit("txtSibID", 9, 100));
    m_sibName = ui::formRow(f, QStringLiteral("Name:"), valueLabel("lblSibName"));
    m_sibFName = ui::formRow(f, QStringLiteral("F.Name:"), valueLabel("lblSibFName"));
    m_sibCnic = ui::formRow(f, QStringLiteral("Father CNIC:"), valueLabel("lblSibCNIC"));
    m_sibClass = ui::formRow(f, QStringLiteral("Class:"), valueLabel("lblSibClass"));
    auto* gd = new QHBoxLayout;
    gd->addWidget(m_sibGender);
    gd->addWidget(new QLabel(QStringLiteral("D.O.B:")));
    gd->addWidget(m_sibDob);
    f->addRow(QStringLiteral("Gender:"), gd);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    m_sibAdd = button("cmdSibAdd", QStringLiteral("Add"));
    m_sibClear = button("cmdSibClear", QStringLiteral("Clear"));
    m_sibRemove = button("cmdSibRemove", QStringLiteral("Remove"));
    m_sibReport = button("cmdSibReport", QStringLiteral("Report"));
    for (QPushButton* p : {m_sibAdd, m_sibClear, m_sibRemove, m_sibReport})
        b->addWidget(p);
    v->addLayout(b);
    h->addWidget(left, 2);
    auto* right = new QVBoxLayout;
    m_sibNote = new QLabel;
    m_sibNote->setObjectName(QStringLiteral("lblSibNote"));
    m_sibNote->setStyleSheet(QStringLiteral("QLabel { color: #8a4b00; }"));
    // The model belongs to the screen; refreshSiblingGrid fills it and applyGridModel shows it in
    // m_sibGrid.
    m_sibModel = new GridModel(this);
    m_sibGrid = ui::gridView("grdSibling");
    right->addWidget(m_sibNote);
    right->addWidget(m_sibGrid, 1);
    h->addLayout(right, 3);

    connect(m_sibId, &QLineEdit::returnPressed, this, &StudentScreen::siblingIdEntered);
    connect(m_sibAdd, &QPushButton::clicked, this, &StudentScreen::addSibling);
    connect(m_sibClear, &QPushButton::clicked, this, &StudentScreen::clearSiblingEntry);
    connect(m_sibRemove, &QPushButton::clicked, this, &StudentScreen::removeSiblingRow);
    connect(m_sibReport, &QPushButton::clicked, this, &StudentScreen::siblingReportPressed);
    return page;
}

QWidget* StudentScreen::buildButtons()
{
    auto* bar = new QWidget;
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    m_save = button("cmdSave", QStringLiteral("Save"));
    m_clear = button("cmdClear", QStringLiteral("Clear"));
    m_delete = button("cmdDelete", QStringLiteral("Delete"));
    m_feeRec = button("cmdFeeRec", QStringLiteral("Fee Rec"));
    m_profile = button("cmdProfile", QStringLiteral("Student Profile"));
    m_admForm1 = button("cmdAdmForm", QStringLiteral("Print Admission Form"));
    m_admForm2 = button("cmdAdmForm2", QStringLiteral("Print Admission Form (2)"));
    m_blankForm = button("cmdBlankForm", QStringLiteral("Print Blank Adnission Form"));
    m_close = button("cmdClose", QStringLiteral("Close"));
    // The tooltips name the keys Ctrl+S and Ctrl+X.
    m_save->setToolTip(QStringLiteral("Ctrl+S"));
    m_clear->setToolTip(QStringLiteral("Ctrl+X"));
    QFont f = m_save->font();
    f.setBold(true);
    m_save->setFont(f);
    for (QPushButton* b : {m_save, m_clear, m_delete, m_feeRec})
        h->addWidget(b);
    h->addStretch(1);
    for (QPushButton* b : {m_profile, m_admForm1, m_admForm2, m_blankForm})
        h->addWidget(b);
    h->addSpacing(12);
    h->addWidget(m_close);
    // Only the left-hand buttons and Close get a minimum width; the report buttons keep the width
    // of their captions.
    for (QPushButton* b : {m_save, m_clear, m_delete, m_feeRec, m_close})
        b->setMinimumWidth(80);

    connect(m_save, &QPushButton::clicked, this, &StudentScreen::saveRecord);
    connect(m_clear, &QPushButton::clicked, this, &StudentScreen::clearRecord);
    connect(m_delete, &QPushButton::clicked, this, &StudentScreen::deleteRecord);
    connect(m_feeRec, &QPushButton::clicked, this, &StudentScreen::printFeeStatement);
    connect(m_profile, &QPushButton::clicked, this, &StudentScreen::printProfile);
    connect(m_admForm1, &QPushButton::clicked, this, [this] { printAdmissionForm(1); });
    connect(m_admForm2, &QPushButton::clicked, this, [this] { printAdmissionForm(2); });
    connect(m_blankForm, &QPushButton::clicked, this, &StudentScreen::printBlankForm);
    // The screen is closed through closeScreenWindow rather than by closing the widget directly.
    connect(m_close, &QPushButton::clicked, this, [this] { school::ui::closeScreenWindow(this); });
    connect(m_structure, &QPushButton::clicked, this, &StudentScreen::saveStructure);
    // Connected here, once m_tabs and m_structure both exist; tabChanged updates the month and the
    // structure button.
    connect(m_tabs, &QTabWidget::currentChanged, this, &StudentScreen::tabChanged);
    return bar;
}

void StudentScreen::wireKeyboard()
{
    // The order a clerk fills an admission in; Enter moves on like Tab.
    const QList<QWidget*> order = {m_stid,       m_name,       m_fname,     m_mname,    m_dob,      m_doa,
                                   m_male,       m_female,     m_religion,  m_nationality, m_regNo, m_remarks,
                                   m_address,    m_contact,    m_cellNo,    m_cnic,     m_formB,    m_guardian,
                                   m_grdContact, m_fOccupation, m_fQual,    m_lastSchool, m_lastClass, m_admClass,
                                   m_class,      m_section,    m_newAdmission, m_continuing, m_slcRec, m_schol,
                                   m_orph,       m_tson,       m_adNo[0],   m_adNo[1],  m_adNo[2],  m_adNo[3],
                                   m_adNo[4],    m_save};
    // Links each widget to the next in the list, so Tab follows the list order.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // m_stid is left out because its Enter runs idEntered. m_save is left out because Enter
    // presses it (autoDefault). The concession and month fields are added, so Enter moves on from
    // them as well.
    QList<QWidget*> moving = order;
    moving.removeAll(m_stid);
    moving.removeAll(m_save);
    moving << m_reason << m_runBal << m_stationery;
    for (QLineEdit* a : m_concAmount)
        moving << a;
    for (QComboBox* c : m_concType)
        moving << c;
    // eventFilter acts only on widgets in m_enterMovesOn, so every widget here needs both the
    // filter and the set entry.
    for (QWidget* w : moving) {
        w->installEventFilter(this);
        m_enterMovesOn.insert(w);
    }
}

// ---- small accessors ---------------------------------------------------------------------------------

bool StudentScreen::can(Right r) const
{
    // Rights are checked against this screen's section only.
    return rights().can(kStudentScreenSection, r);
}

// The session comes from the application. The open fee month comes from the database, and if that
// read throws DbError the application's current fee month is used instead; exceptions of other
// types pass through.
AdmissionContext StudentScreen::admissionContext() const
{
    AdmissionContext c;
    c.session = m_ctx.app.currentSession;
    try {
        c.feeMonth = openFeeMonth(db());
    } catch (const DbError&) {
        c.feeMonth = m_ctx.app.currentFeeMonth;
    }
    c.today = QDate::currentDate();
    return c;
}

// ---- clearing and loading ---------------------------------------------------------------------------

void StudentScreen::clearFields()
{
    // m_loading stops classChosen, concessionTypeChanged and the New Admission handler from
    // reacting to each reset below.
    m_loading = true;
    for (QLineEdit* e : {m_name, m_fname, m_mname, m_address, m_contact, m_cellNo, m_cnic, m_formB, m_guardian,
                         m_grdContact, m_fOccupation, m_fQual, m_lastSchool, m_lastClass, m_regNo, m_remarks, m_reason,
                         m_runBal, m_stationery, m_sibId})
        e->clear();
    // All five admission numbers are re-enabled here; classChosen at the end disables the levels
    // the class does not use.
    for (QLineEdit* e : m_adNo) {
        e->clear();
        e->setEnabled(true);
    }
    m_searchName->setChecked(true);
    hideSearch();
    m_sibModel->clear();
    // The sibling grid is given the emptied model straight away.
    applyGridModel(m_sibGrid, m_sibModel);
    clearSiblingEntry();
    m_sibNote->clear();
    m_picture->clear();
    m_picture->setText(QStringLiteral("No picture"));
    m_addImage->setEnabled(false);
    m_deleteImage->setEnabled(false);
    m_downloadImage->setEnabled(false);
    m_availHostel->setChecked(false);
    m_availConcession->setChecked(false);
    m_availTransport->setChecked(false);
    m_showAll->setChecked(false);
    // The default date of birth is four years before today.
    m_dob->setDate(QDate::currentDate().addMonths(-48));
    m_doa->setDate(QDate::currentDate());
    m_male->setChecked(true);
    m_newAdmission->setChecked(true);
    m_slcRec->setChecked(false);
    m_schol->setChecked(false);
    m_orph->setChecked(false);
    m_tson->setChecked(false);
    // An empty class list has no index 0 to select.
    if (m_class->count() > 0)
        m_class->setCurrentIndex(0);
    m_religion->setCurrentIndex(0);
    m_nationality->setCurrentIndex(0);
    for (QComboBox* t : m_concType)
        t->setCurrentIndex(0);
    for (QLineEdit* a : m_concAmount)
        a->setText(QStringLiteral("0"));
    m_vid->setText(QStringLiteral("0"));
    m_driver->clear();
    m_vtype->clear();
    m_routeName->clear();
    m_routeFee->clear();
    m_class->setEnabled(true);
    // Zeroing m_loadedStid marks the form as a new pupil; the sibling group and any pending
    // sibling link are dropped with it.
    m_loadedStid = 0;
    m_siblingGroup = 0;
    m_pendingSibling = 0;
    // m_loading is cleared before the refresh calls below, so each of them acts on the reset
    // values.
    m_loading = false;
    classChosen();
    transportToggled();
    // false: resetting the form must not write a hostel flag to the database.
    hostelToggled(false);
    concessionToggled();
    showAge();
    colourCellNo();
    applySaveRight();
    updateStructureButton();
}

// Both numbers are proposed in one attempt; if the serial fails, the ID keeps its old text.
void StudentScreen::proposeNumbers()
{
    attempt([&] {
        m_sno->setText(QString::number(proposedSerial(db())));
        m_stid->setText(QString::number(proposedStudentId(db())));
    });
}

// fillMonths and setMonthSwitches read the database, so they run inside attempt; the month and
// switches are reset here but not in clearFields.
void StudentScreen::clearRecord()
{
    clearFields();
    proposeNumbers();
    attempt([&] {
        fillMonths();
        setMonthSwitches();
    });
    // The proposed ID is selected, so typing replaces it.
    m_stid->setFocus();
    m_stid->selectAll();
}

void StudentScreen::applySaveRight()
{
    // admissionActions decides from the rights, whether a pupil is loaded and the open tab; the
    // row count is always 0 here.
    const AdmissionActions a = admissionActions(rights(), m_loadedStid != 0, AdmissionTab(m_tabs->currentIndex()), 0);
    m_save->setEnabled(a.save);
    m_sibAdd->setEnabled(a.addSibling);
    updateStructureButton();
}

qint64 StudentScreen::typedId() const
{
    return wholeNumber(m_stid->text());
}

void StudentScreen::idEntered()
{
    // The text is trimmed once and kept, because some branches below clear the field and then put
    // it back.
    const QString typed = m_stid->text().trimmed();
    IdLookup found;
    if (!attempt([&] { found = lookupTypedId(db(), typed); }))
        return;
    switch (found.kind) {
    case IdLookup::Kind::Active:
    case IdLookup::Kind::ByName:
        loadStudent(found.stid);
        m_name->setFocus();
        return;
    // A withdrawn ID gives a warning followed by a fresh form with a newly proposed ID.
    case IdLookup::Kind::Withdrawn:
        // Never an empty form over a withdrawn pupil's ID: say so and offer a new ID.
        school::ui::warn(this, QStringLiteral("Withdrawn"), found.message);
        clearRecord();
        return;
    // clearFields and proposeNumbers overwrite m_stid, so the free ID is written back afterwards;
    // the serial number stays the proposed one.
    case IdLookup::Kind::Free:
        clearFields();
        proposeNumbers();
        m_stid->setText(typed);
        m_name->setFocus();
        return;
    // Writing the text into the search box fires searchChanged, which lists the matching pupils.
    case IdLookup::Kind::ManyByName:
        clearRecord();
        m_search->setText(typed);
        m_search->setFocus();
        return;
    case IdLookup::Kind::Invalid:
        clearRecord();
        return;
    }
}

bool StudentScreen::loadStudent(qint64 stid)
{
    // f stays empty if the lookup throws, and then the form is cleared.
    std::optional<PupilFile> f;
    attempt([&] {
        f = loadPupil(db(), stid);
    });
    // Returns false for a missing pupil, an inactive one, or a failed lookup.
    if (!f || !f->active) {
        if (f)
            attempt([&] {
                // The refusal is thrown inside attempt, so it is reported by the same handler as
                // any other refusal.
                throw Refusal(QStringLiteral("Withdrawn"),
                              withdrawnMessage(stid, f->pupil.name, QDate()));
            });
        clearRecord();
        return false;
    }
    showPupil(*f);
    return true;
}

void StudentScreen::showPupil(const PupilFile& f)
{
    // Starts from a cleared form. m_loading is then set, so the class choice, radio buttons and
    // concession values below do not set off classChosen or concessionTypeChanged, which would
    // overwrite the admission class, the admission-fee switch and the amounts.
    clearFields();
    m_loading = true;
    const StudentRecord& r = f.pupil;
    m_loadedStid = r.stid;
    m_sno->setText(QString::number(r.sno));
    m_stid->setText(QString::number(r.stid));
    m_name->setText(r.name);
    m_fname->setText(r.fatherName);
    m_mname->setText(r.motherName.trimmed());
    // An invalid stored date keeps the default set by clearFields.
    if (r.birth.isValid())
        m_dob->setDate(r.birth);
    if (r.admission.isValid())
        m_doa->setDate(r.admission);
    (r.gender.trimmed().compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0 ? m_female : m_male)->setChecked(true);
    m_religion->setCurrentText(r.religion);
    m_nationality->setCurrentText(r.nationality);
    m_address->setText(r.address);
    // An empty contact, cell number or remarks field shows a placeholder text rather than being
    // left blank.
    m_contact->setText(textOr(r.contact, kNoContact));
    m_cellNo->setText(textOr(r.cellNo, kNoCell));
    m_cnic->setText(r.cnic);
    m_formB->setText(r.formB);
    m_guardian->setText(r.guardian);
    m_grdContact->setText(r.guardianContact.trimmed());
    m_fOccupation->setText(r.fatherOccupation.trimmed());
    m_fQual->setText(r.fatherQualification.trimmed());
    m_lastSchool->setText(r.lastSchool);
    m_lastClass->setText(r.lastClass);
    m_regNo->setText(r.regNo);
    m_remarks->setText(textOr(r.remarks, kNone));
    (r.newAdmission ? m_newAdmission : m_continuing)->setChecked(true);
    m_slcRec->setChecked(f.slcReceived);
    m_schol->setChecked(r.scholarship);
    m_orph->setChecked(r.orphan);
    m_tson->setChecked(r.teachersChild);
    chooseId(m_class, r.classId);
    // classChosen is suppressed while loading, so the sections are filled here, keeping the stored
    // section.
    fillSections(r.classId, r.sectionId);
    // The admission class is matched by its text; if it is not in the list, the current item
    // stays.
    const int adm = m_admClass->findText(r.admissionClass);
    if (adm >= 0)
        m_admClass->setCurrentIndex(adm);
    m_schoolLevel->setChecked(f.classLevel.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
    // An empty admission number shows as "0".
    for (int i = 0; i < 5; ++i)
        m_adNo[std::size_t(i)]->setText(textOr(r.admissionNo[i], "0"));
    enableAdmissionLevels(f.educationLevel);
    showAge();

    // Transport and hostel.
    m_availHostel->setChecked(r.hostel);
    // A bus ID of 0 means no transport. Otherwise showVehicle fills in the details and selects the
    // route and vehicle.
    if (r.busId != 0) {
        m_availTransport->setChecked(true);
        m_vid->setText(QString::number(r.busId));
        showVehicle();
    }
    // Concession.
    if (f.hasConcessionMark && f.concession) {
        m_availConcession->setChecked(true);
        setConcession(f.concession);
    }
    m_siblingGroup = f.siblingGroup;
    // m_loading is cleared before the toggles and refreshes, which set enabled states from the
    // loaded values.
    m_loading = false;

    transportToggled();
    hostelToggled(false);
    concessionToggled();
    colourCellNo();
    refreshSiblingGrid();
    showPicture();
    // The picture right is asked with a loaded pupil, the Transport tab and 0 rows, so it does not
    // depend on the open tab.
    m_addImage->setEnabled(admissionActions(rights(), true, AdmissionTab::Transport, 0).picture);
    applySaveRight();
    updateStructureButton();
}

// Only reads widgets; no checks are made here, since saveAdmission judges the form.
AdmissionForm StudentScreen::gatherForm() const
{
    AdmissionForm form;
    form.idText = m_stid->text();
    form.loadedStid = m_loadedStid;
    StudentRecord& r = form.pupil;
    r.sno = wholeNumber(m_sno->text());
    r.name = m_name->text();
    r.fatherName = m_fname->text();
    r.motherName = m_mname->text();
    r.guardian = m_guardian->text();
    r.guardianContact = m_grdContact->text();
    r.birth = m_dob->date();
    r.admission = m_doa->date();
    r.gender = m_female->isChecked() ? QStringLiteral("Female") : QStringLiteral("Male");
    r.religion = m_religion->currentText();
    r.nationality = m_nationality->currentText();
    r.address = m_address->text();
    r.contact = m_contact->text();
    r.cellNo = m_cellNo->text();
    r.cnic = m_cnic->text();
    r.formB = m_formB->text();
    r.fatherOccupation = m_fOccupation->text();
    r.fatherQualification = m_fQual->text();
    r.lastSchool = m_lastSchool->text();
    r.lastClass = m_lastClass->text();
    r.admissionClass = m_admClass->currentText();
    // With no class or section chosen, chosenId gives an invalid value, and toLongLong turns it
    // into 0.
    r.classId = chosenId(m_class).toLongLong();
    r.sectionId = chosenId(m_section).toLongLong();
    r.newAdmission = m_newAdmission->isChecked();
    r.regNo = m_regNo->text();
    for (int i = 0; i < 5; ++i)
        r.admissionNo[i] = m_adNo[std::size_t(i)]->text();
    r.hostel = m_availHostel->isChecked();
    r.remarks = m_remarks->text();
    r.scholarship = m_schol->isChecked();
    r.orphan = m_orph->isChecked();
    r.teachersChild = m_tson->isChecked();
    form.slcReceived = m_slcRec->isChecked();
    form.availTransport = m_availTransport->isChecked();
    form.vehicle = wholeNumber(m_vid->text());
    form.availConcession = m_availConcession->isChecked();
    form.concession = gatherConcession();
    // Non-zero only when addSibling was used on an unsaved pupil; Save then makes the link.
    form.siblingOf = m_pendingSibling;
    form.month = gatherMonthChoice();
    return form;
}

// ---- save, delete, browse -----------------------------------------------------------------------------

void StudentScreen::saveRecord()
{
    hideSearch();
    const AdmissionForm form = gatherForm();
    SaveOutcome out;
    // If saving fails, the form stays as typed, so nothing is lost.
    if (!attempt([&] { out = saveAdmission(db(), rights(), admissionContext(), form); }))
        return;
    // The name is taken from the form before loadStudent replaces the fields.
    const QString name = form.pupil.name.trimmed();
    // Reloading shows the stored values and, for a new pupil, sets m_loadedStid.
    loadStudent(out.stid);
    if (!out.mobileWarning.isEmpty())
        school::ui::warn(this, QStringLiteral("Mobile Number"), out.mobileWarning);
    if (!out.feeMessage.isEmpty())
        school::ui::error(this, out.feeTitle, out.feeMessage);
    // Messages, case by case: if a month row was built, the fee message is shown. Otherwise
    // "Saved" appears for an existing pupil, or for a new one with no fee message. A new pupil
    // whose fee step failed gets only the error shown above.
    if (out.monthRowBuilt)
        school::ui::inform(this, QStringLiteral("Fee"), QStringLiteral("Fee for the Student :") + name + QStringLiteral(" generated"));
    else if (!out.isNew || out.feeMessage.isEmpty())
        school::ui::inform(this, QStringLiteral("Save"), QStringLiteral("Student Record Saved"));
}

void StudentScreen::deleteRecord()
{
    // Uses the ID typed in the field, not m_loadedStid. A value of 0 or below skips the database
    // check.
    const qint64 stid = typedId();
    bool exists = false;
    if (!attempt([&] { exists = stid > 0 && pupilOnFile(db(), stid); }))
        return;
    if (!exists) {
        school::ui::inform(this, QStringLiteral("Record"), QStringLiteral("Record does not exists"));
        return;
    }
    if (!school::ui::ask(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the selected student?")))
        return;
    // The form is cleared only after a successful delete.
    if (attempt([&] { deleteAdmission(db(), rights(), stid); }))
        clearRecord();
}

void StudentScreen::previousRecord()
{
    navigate(false);
}

void StudentScreen::nextRecord()
{
    navigate(true);
}

void StudentScreen::navigate(bool forward)
{
    // The pressed button is disabled during the lookup, which blocks repeated clicks, and it is
    // re-enabled even if the lookup fails.
    QPushButton* b = forward ? m_next : m_prev;
    b->setEnabled(false);
    std::optional<qint64> target;
    // Moves by serial number to the next or previous active pupil. With no pupil in that
    // direction, the form is left as it is.
    const qint64 sno = wholeNumber(m_sno->text());
    attempt([&] { target = forward ? nextActive(db(), sno) : previousActive(db(), sno); });
    if (target)
        loadStudent(*target);
    b->setEnabled(true);
}

void StudentScreen::showTab(int index)
{
    // An index outside the tabs is ignored.
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

// ---- class, age, mobile -------------------------------------------------------------------------------

void StudentScreen::classChosen()
{
    // Ignored while the form is being reset or loaded.
    if (m_loading)
        return;
    const qint64 classId = chosenId(m_class).toLongLong();
    ClassInfo info;
    // If classInfo fails, info keeps its default values.
    attempt([&] {
        fillSections(classId);
        info = classInfo(db(), classId);
    });
    m_schoolLevel->setChecked(info.level.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
    // Only a new admission has its admitted class set to match the present class; a continuing
    // pupil keeps the admitted class it has.
    if (m_newAdmission->isChecked()) {
        const int i = m_admClass->findText(info.name);
        if (i >= 0)
            m_admClass->setCurrentIndex(i);
    }
    enableAdmissionLevels(info.educationLevel);
    // A new admission is offered the admission fee of its class's structure, where it has one.
    if (m_loadedStid == 0) {
        attempt([&] {
            const auto structure = fees::FeeStructures::forClass(db(), classId, m_ctx.app.currentSession);
            m_applyAdm->setChecked(structure && structure->amount(fees::FeeColumn::Admission) > 0);
        });
    }
}

void StudentScreen::fillSections(qint64 classId, const QVariant& keep)
{
    // keep re-selects that section if the new list contains it.
    attempt([&] { fillPickList(m_section, sectionList(db(), classId), keep); });
}

void StudentScreen::enableAdmissionLevels(int level)
{
    // Example: upTo = 3 enables Level 1 to Level 3 and disables Level 4 and Level 5. Disabled
    // fields keep their text.
    const int upTo = enabledAdmissionLevels(level);
    for (int i = 0; i < 5; ++i)
        m_adNo[std::size_t(i)]->setEnabled(i < upTo);
}

void StudentScreen::showAge()
{
    m_age->setText(QStringLiteral("Age : ") + AgeText(m_dob->date()));
}

void StudentScreen::colourCellNo()
{
    QString colour;
    // The Plain case leaves the colour empty, which clears the style sheet.
    switch (cellNoColour(m_cellNo->text())) {
    case CellColour::Plain: break;
    case CellColour::White: colour = QStringLiteral("#ffffff"); break;
    case CellColour::LightRed: colour = QStringLiteral("#ffc8c8"); break;
    case CellColour::LightGreen: colour = QStringLiteral("#c8f5c8"); break;
    }
    m_cellNo->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: %1; }").arg(colour));
    // The colour is also stored as a dynamic property, so it can be read without parsing the style
    // sheet.
    m_cellNo->setProperty("cellColour", int(cellNoColour(m_cellNo->text())));
}

// ---- transport --------------------------------------------------------------------------------------------

void StudentScreen::fillRoutes()
{
    // The current route is kept if it is still listed. There is no attempt inside, so callers wrap
    // this method; routeChosen then refills the vehicles.
    fillPickList(m_route, routeList(db()), chosenId(m_route));
    routeChosen();
    // Without routes there is no transport to avail.
    m_availTransport->setEnabled(m_route->count() > 0);
}

void StudentScreen::routeChosen()
{
    const QVariant route = chosenId(m_route);
    // Without a chosen route, the vehicle list is emptied.
    attempt([&] { fillPickList(m_vehicle, route.isValid() ? vehicleList(db(), route.toLongLong()) : std::vector<ListItem>{}); });
}

void StudentScreen::vehicleChosen()
{
    const QVariant vid = chosenId(m_vehicle);
    // A vehicle list with nothing chosen is ignored.
    if (!vid.isValid())
        return;
    m_vid->setText(vid.toString());
    showVehicle();
}

void StudentScreen::showVehicle()
{
    std::optional<VehicleInfo> v;
    // A number of 0 or one not found leaves v empty, and every detail label is cleared.
    if (const qint64 vid = wholeNumber(m_vid->text()); vid > 0)
        attempt([&] { v = vehicleInfo(db(), vid); });
    m_driver->setText(v ? v->driver : QString());
    m_vtype->setText(v ? v->type : QString());
    m_routeName->setText(v ? v->routeName : QString());
    m_routeFee->setText(v ? QString::number(v->fee) : QString());
    if (v) {
        // When the vehicle's route gets selected, the vehicle list is refilled for that route
        // before the vehicle is chosen.
        if (chooseId(m_route, v->routeId))
            routeChosen();
        chooseId(m_vehicle, v->vid);
    }
    // The route fee has changed, so the transport concession is recomputed.
    concessionTypeChanged(int(ConcessionHead::Transport));
}

void StudentScreen::transportToggled()
{
    const bool on = m_availTransport->isChecked();
    // The route, vehicle and Show All controls work only when routes exist.
    const bool any = m_route->count() > 0;
    m_vid->setEnabled(on);
    m_route->setEnabled(on && any);
    m_vehicle->setEnabled(on && any);
    m_showAll->setEnabled(on && any);
    // Unticking resets the vehicle number to 0 and clears the details; while loading, the values
    // are kept.
    if (!on && !m_loading) {
        m_vid->setText(QStringLiteral("0"));
        m_driver->clear();
        m_vtype->clear();
        m_routeName->clear();
        m_routeFee->clear();
    }
    concessionToggled();
}

void StudentScreen::hostelToggled(bool byUser)
{
    const bool on = m_availHostel->isChecked();
    // "Avail Hostel" of a pupil on file takes effect at once.
    if (byUser && m_loadedStid != 0)
        attempt([&] { setHostel(db(), rights(), m_loadedStid, on); });
    for (QCheckBox* c : {m_hostelFee, m_hostelAdm, m_hostelProm})
        c->setEnabled(on);
    concessionToggled();
}

// ---- concession ---------------------------------------------------------------------------------------------

void StudentScreen::concessionToggled()
{
    const bool on = m_availConcession->isChecked();
    m_reason->setEnabled(on);
    for (const ConcessionRow& row : kConcessionRows) {
        // concessionHeadApplies decides, for each head, from the concession, transport and hostel
        // boxes, so transport and hostel heads can stay off while the concession is on.
        const bool enabled =
            concessionHeadApplies(row.head, on, m_availTransport->isChecked(), m_availHostel->isChecked());
        m_concType[std::size_t(row.head)]->setEnabled(enabled);
        m_concAmount[std::size_t(row.head)]->setEnabled(enabled);
    }
}

qint64 StudentScreen::routeFeeShown() const
{
    // Reads the fee label shown by showVehicle; an empty label gives 0.
    return wholeNumber(m_routeFee->text());
}

void StudentScreen::concessionTypeChanged(int head)
{
    // Ignored while loading, so stored amounts are not recalculated.
    if (m_loading)
        return;
    QComboBox* type = m_concType[std::size_t(head)];
    QLineEdit* amount = m_concAmount[std::size_t(head)];
    ConcessionBase base;
    // The base amounts come from the class structure for the current session and from the route
    // fee on screen; if that read fails, base keeps its defaults.
    attempt([&] { base = concessionBase(db(), chosenId(m_class).toLongLong(), m_ctx.app.currentSession, routeFeeShown()); });
    const double typed = amount->text().toDouble();
    const double value = fees::concessionAmountForType(type->currentText(), base.amount[std::size_t(head)], typed);
    // Whole values are shown without decimals and others with two, so 250 shows as "250" and 250.5
    // as "250.50".
    amount->setText(QString::number(value, 'f', value == std::floor(value) ? 0 : 2));
    // Only the "Optional" type can be edited; every other type shows a computed amount.
    amount->setReadOnly(type->currentText() != QLatin1String("Optional"));
}

void StudentScreen::setConcession(const std::optional<fees::Concession>& c)
{
    // The old flag is saved and restored, so this method can run inside showPupil without clearing
    // its m_loading.
    const bool was = m_loading;
    m_loading = true;
    for (int i = 0; i < fees::kConcessionHeadCount; ++i) {
        // With no concession, each head gets a default entry. The loop index is used as the head
        // index, the same indexing as in buildConcessionTab.
        const fees::ConcessionEntry e = c ? c->heads[std::size_t(i)] : fees::ConcessionEntry{};
        QComboBox* type = m_concType[std::size_t(i)];
        int idx = type->findText(e.type);
        if (idx < 0) {
            // A label written elsewhere (a sibling discount "20 %") is kept as it is.
            type->addItem(e.type);
            idx = type->count() - 1;
        }
        type->setCurrentIndex(idx);
        m_concAmount[std::size_t(i)]->setText(QString::number(e.amount, 'f', e.amount == std::floor(e.amount) ? 0 : 2));
        m_concAmount[std::size_t(i)]->setReadOnly(e.type != QLatin1String("Optional"));
    }
    m_reason->setText(c ? c->reason : QString());
    m_loading = was;
}

fees::Concession StudentScreen::gatherConcession() const
{
    fees::Concession c;
    for (int i = 0; i < fees::kConcessionHeadCount; ++i) {
        c.heads[std::size_t(i)].type = m_concType[std::size_t(i)]->currentText();
        // Text that is not a number counts as 0.
        c.heads[std::size_t(i)].amount = m_concAmount[std::size_t(i)]->text().trimmed().toDouble();
    }
    c.reason = m_reason->text();
    return c;
}

// ---- month fees ----------------------------------------------------------------------------------------------

void StudentScreen::fillMonths()
{
    // No attempt here: a database error reaches the caller. If the open month is not in the list,
    // the last month is selected; an empty list selects nothing.
    const QString open = openFeeMonth(db());
    m_month->clear();
    m_month->addItems(feeMonths(db()));
    const int i = m_month->findText(open);
    m_month->setCurrentIndex(i >= 0 ? i : m_month->count() - 1);
}

void StudentScreen::setMonthSwitches()
{
    fees::HeadSwitches s;
    // If the read fails, the switches keep their current state; tuition is never touched.
    if (!attempt([&] { s = monthHeadSwitches(db(), m_month->currentText()); }))
        return;
    m_applyAdm->setChecked(s.admission);
    m_applyProm->setChecked(s.promotion);
    m_applyExam->setChecked(s.exam);
    m_applySport->setChecked(s.sports);
    m_applyEvent->setChecked(s.event);
    m_applyTransport->setChecked(s.transport);
    m_applyMisc->setChecked(s.misc);
    m_hostelFee->setChecked(s.hostelFee);
    m_hostelAdm->setChecked(s.hostelAdm);
    m_hostelProm->setChecked(s.hostelProm);
    m_bise->setChecked(s.bise);
    m_security->setChecked(s.security);
}

MonthFeeChoice StudentScreen::gatherMonthChoice() const
{
    MonthFeeChoice c;
    c.mont = m_month->currentText();
    c.heads.admission = m_applyAdm->isChecked();
    c.heads.promotion = m_applyProm->isChecked();
    c.heads.exam = m_applyExam->isChecked();
    c.heads.sports = m_applySport->isChecked();
    c.heads.event = m_applyEvent->isChecked();
    c.heads.transport = m_applyTransport->isChecked();
    c.heads.misc = m_applyMisc->isChecked();
    c.heads.hostelFee = m_hostelFee->isChecked();
    c.heads.hostelAdm = m_hostelAdm->isChecked();
    c.heads.hostelProm = m_hostelProm->isChecked();
    c.heads.bise = m_bise->isChecked();
    c.heads.security = m_security->isChecked();
    // Balance and stationery are read as whole numbers, so anything else counts as 0.
    c.runningBalance = wholeNumber(m_runBal->text());
    c.stationery = wholeNumber(m_stationery->text());
    return c;
}

void StudentScreen::updateStructureButton()
{
    const int tab = m_tabs->currentIndex();
    // The button is hidden on the Siblings tab.
    m_structure->setVisible(tab != SiblingsTab);
    int rows = 0;
    // The month-row count is asked only on the Month Fees tab, for a pupil on file;
    // admissionActions uses it to decide whether the tab may be saved.
    if (tab == MonthFeesTab && m_loadedStid != 0)
        attempt([&] { rows = monthRowCount(db(), m_loadedStid); });
    m_structure->setEnabled(admissionActions(rights(), m_loadedStid != 0, AdmissionTab(tab), rows).tabSave);
}

void StudentScreen::tabChanged(int)
{
    // Every tab change re-selects the open fee month, discarding a month picked earlier, and
    // reloads its switches.
    attempt([&] {
        const QString open = openFeeMonth(db());
        const int i = m_month->findText(open);
        if (i >= 0)
            m_month->setCurrentIndex(i);
    });
    setMonthSwitches();
    updateStructureButton();
}

void StudentScreen::saveStructure()
{
    // Saves for the loaded pupil, or else for the typed ID; every tab uses the same context.
    const qint64 stid = m_loadedStid != 0 ? m_loadedStid : typedId();
    const AdmissionContext ctx = admissionContext();
    switch (m_tabs->currentIndex()) {
    case TransportTab:
        if (attempt([&] {
                saveTransport(db(), rights(), ctx, stid, m_availTransport->isChecked(), wholeNumber(m_vid->text()),
                              m_availHostel->isChecked());
            }))
            school::ui::inform(this, QStringLiteral("Transport"), QStringLiteral("Transport and hostel saved."));
        break;
    case ConcessionTab:
        if (attempt([&] {
                saveConcession(db(), rights(), ctx, stid, m_availConcession->isChecked(), gatherConcession());
            }))
            school::ui::inform(this, QStringLiteral("Concession"), QStringLiteral("Concession saved."));
        break;
    case MonthFeesTab: {
        QString message;
        if (attempt([&] {
                message = generateMonthFee(db(), rights(), ctx, stid, m_availHostel->isChecked(), gatherMonthChoice());
            }))
            school::ui::inform(this, QStringLiteral("Fee"), message);
        // A new month row changes the row count, so the button's state is re-checked.
        updateStructureButton();
        break;
    }
    // The Siblings tab has nothing to save here; links are made by Add and Remove.
    default:
        break;
    }
}

// ---- siblings ------------------------------------------------------------------------------------------------

void StudentScreen::clearSiblingEntry()
{
    m_sibId->clear();
    for (QLabel* l : {m_sibName, m_sibFName, m_sibCnic, m_sibClass, m_sibGender, m_sibDob})
        l->clear();
}

void StudentScreen::siblingIdEntered()
{
    std::optional<SiblingInfo> s;
    // An ID of 0 or an unknown ID clears every label.
    const qint64 id = wholeNumber(m_sibId->text());
    if (id > 0)
        attempt([&] { s = siblingInfo(db(), id); });
    m_sibName->setText(s ? s->name : QString());
    m_sibFName->setText(s ? s->fatherName : QString());
    m_sibCnic->setText(s ? s->cnic : QString());
    m_sibClass->setText(s ? s->classText : QString());
    m_sibGender->setText(s ? s->gender : QString());
    // The C locale gives English month names whatever the system locale, for example
    // "05-Mar-2015".
    m_sibDob->setText(s && s->birth.isValid() ? QLocale::c().toString(s->birth, QStringLiteral("dd-MMM-yyyy")) : QString());
    // Focus moves to Add, so a second Enter adds the sibling.
    if (s)
        m_sibAdd->setFocus();
}

void StudentScreen::addSibling()
{
    const qint64 other = wholeNumber(m_sibId->text());
    if (m_loadedStid == 0) {
        // A pupil not saved yet: the link is made by Save, in the same transaction.
        PendingSibling s;
        // Checks the other pupil against the father name typed on this form.
        if (!attempt([&] { s = checkPendingSibling(db(), other, m_fname->text()); }))
            return;
        if (s.fathersDiffer
            && !school::ui::ask(this, QStringLiteral("Unmatched"),
                                QStringLiteral("Father Name is not matching. Do you want to add it anyway?")))
            return;
        m_pendingSibling = other;
        m_sibNote->setText(QStringLiteral("Joins the group of ") + s.other.name + QStringLiteral(" when the student is saved."));
        refreshSiblingGrid();
        return;
    }
    // The first call passes false. If the fathers' names differ, the user is asked, and a second
    // call with true makes the link anyway.
    SiblingLink link = SiblingLink::Linked;
    if (!attempt([&] { link = linkSiblings(db(), rights(), m_loadedStid, other, false); }))
        return;
    if (link == SiblingLink::FathersDiffer) {
        if (!school::ui::ask(this, QStringLiteral("Unmatched"),
                             QStringLiteral("Father Name is not matching. Do you want to add it anyway?")))
            return;
        if (!attempt([&] { linkSiblings(db(), rights(), m_loadedStid, other, true); }))
            return;
    }
    // The group ID is read again, because linking may create the group or change it.
    attempt([&] { m_siblingGroup = siblingGroupOf(db(), m_loadedStid); });
    refreshSiblingGrid();
}

void StudentScreen::removeSiblingRow()
{
    const QModelIndex i = m_sibGrid->currentIndex();
    if (!i.isValid() || m_sibModel->rowCount() == 0)
        return;
    // Column 1 holds the pupil ID; refreshSiblingGrid hides it.
    const qint64 stid = m_sibModel->value(i.row(), 1).toLongLong();
    // For an unsaved pupil, only the pending link can be in the grid, so clearing it needs no
    // database work.
    if (m_loadedStid == 0) {
        m_pendingSibling = 0;
        m_sibNote->clear();
        refreshSiblingGrid();
        return;
    }
    if (!school::ui::ask(this, QStringLiteral("delete"), QStringLiteral("Are you sure to delete this record?")))
        return;
    attempt([&] {
        removeSibling(db(), rights(), stid);
        m_siblingGroup = siblingGroupOf(db(), m_loadedStid);
    });
    refreshSiblingGrid();
}

void StudentScreen::siblingReportPressed()
{
    const qint64 group = m_siblingGroup;
    // A pupil with no group has no report.
    if (group == 0)
        return;
    const StudentReport r = siblingReport(group);
    report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

void StudentScreen::refreshSiblingGrid()
{
    SearchQuery q;
    bool any = false;
    // Two cases: a saved pupil shows its own group, and an unsaved pupil with a pending link shows
    // the group it will join; otherwise the grid is emptied.
    if (m_loadedStid != 0 && m_siblingGroup != 0) {
        q = siblingGridQuery(m_siblingGroup);
        any = true;
    } else if (m_loadedStid == 0 && m_pendingSibling != 0) {
        attempt([&] { q = siblingGridQueryFor(db(), m_pendingSibling); });
        any = true;
    }
    if (any) {
        try {
            FillGrid(db(), q.sql, q.binds, *m_sibModel);
            // Widths are in twips (1440 to the inch): columns 1 and 2 are hidden, 3 and 4 are
            // wide, and 5 is narrow.
            m_sibModel->setColumnWidthTwips(1, 0);
            m_sibModel->setColumnWidthTwips(2, 0);
            m_sibModel->setColumnWidthTwips(3, 2200);
            m_sibModel->setColumnWidthTwips(4, 2200);
            m_sibModel->setColumnWidthTwips(5, 500);
        } catch (const DbError& e) {
            m_sibModel->clear();
            school::ui::error(this, QStringLiteral("Error"), e.message());
        }
    } else {
        m_sibModel->clear();
    }
    applyGridModel(m_sibGrid, m_sibModel);
    const bool rows = m_sibModel->rowCount() > 0;
    m_sibRemove->setEnabled(rows);
    // Remove needs rows. Report also needs a saved pupil, since it uses m_siblingGroup.
    m_sibReport->setEnabled(rows && m_loadedStid != 0);
}

// ---- photograph ----------------------------------------------------------------------------------------------

void StudentScreen::showPicture()
{
    QByteArray bytes;
    // An unsaved pupil, a failed read or bytes that do not decode all show "No picture".
    if (m_loadedStid != 0)
        attempt([&] { bytes = loadPicture(db(), m_loadedStid); });
    QPixmap pix;
    if (!bytes.isEmpty())
        pix.loadFromData(bytes);
    if (pix.isNull()) {
        m_picture->clear();
        m_picture->setText(QStringLiteral("No picture"));
    } else {
        // Scaled to 144 by 164 pixels, inside the label's frame, keeping the aspect ratio.
        m_picture->setPixmap(pix.scaled(m_picture->size() - QSize(6, 6), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const bool has = !pix.isNull();
    // Deleting also needs the delete right; downloading needs only a picture.
    m_deleteImage->setEnabled(has && can(Right::Delete));
    m_downloadImage->setEnabled(has);
}

void StudentScreen::addImage()
{
    if (m_loadedStid == 0)
        return;
    QString path;
    // When m_chooseFile is set, it picks the file in place of the file dialog. A cancelled choice
    // gives an empty path and nothing is stored.
    if (m_chooseFile)
        path = m_chooseFile(this);
    else
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Add Image"), QString(),
                                            QStringLiteral("Graphics Files (*.bmp *.ico *.jpg *.jpeg *.gif *.png)"));
    if (path.isEmpty())
        return;
    if (attempt([&] { storePictureFile(db(), rights(), m_loadedStid, path); }))
        showPicture();
}

void StudentScreen::deleteImage()
{
    if (m_loadedStid == 0)
        return;
    if (!school::ui::ask(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete this picture?")))
        return;
    if (attempt([&] { deletePicture(db(), rights(), m_loadedStid); }))
        showPicture();
}

void StudentScreen::downloadImage()
{
    if (m_loadedStid == 0)
        return;
    // m_desktop, when set, replaces the system desktop folder.
    const QString desktop = m_desktop.isEmpty() ? DesktopFolder() : m_desktop;
    if (desktop.isEmpty()) {
        school::ui::error(this, QStringLiteral("Image"), QStringLiteral("This computer has no desktop folder to write to."));
        return;
    }
    QString path;
    // A failed export or an empty path shows no message.
    if (!attempt([&] { path = exportPictureToFolder(db(), m_loadedStid, desktop); }) || path.isEmpty())
        return;
    school::ui::inform(this, QStringLiteral("Download"), QStringLiteral("Downloaded to : ") + QDir::toNativeSeparators(path));
}

// ---- search --------------------------------------------------------------------------------------------------

void StudentScreen::searchChanged()
{
    const QString text = m_search->text();
    // Blank text hides the results instead of running a query.
    if (text.trimmed().isEmpty()) {
        hideSearch();
        return;
    }
    // The Father Name option searches by father name; otherwise the search is by student name.
    const SearchQuery q = searchQuery(text, m_searchFather->isChecked());
    try {
        FillGrid(db(), q.sql, q.binds, *m_searchModel);
        m_searchModel->setColumnWidthTwips(2, 2600);
        m_searchModel->setColumnWidthTwips(3, 2600);
    } catch (const DbError& e) {
        // After an error the grid is still shown, empty.
        m_searchModel->clear();
        school::ui::error(this, QStringLiteral("Error"), e.message());
    }
    applyGridModel(m_searchGrid, m_searchModel);
    placeSearchGrid();
    m_searchGrid->show();
    m_searchGrid->raise();
}

void StudentScreen::placeSearchGrid()
{
    const QPoint below = m_search->mapTo(this, QPoint(0, m_search->height() + 2));
    const int width = 640;
    // Example: a search box at x = 900 and 240 wide in a window 1280 wide gives 900 + 240 − 640 =
    // 500, which is below the limit 1280 − 640 − 8 = 632, so x = 500; the result is never less
    // than 8.
    const int x = std::max(8, std::min(below.x() + m_search->width() - width, this->width() - width - 8));
    // As tall as its rows, up to a dozen.
    const int rows = std::min(12, std::max(1, m_searchModel->rowCount()));
    const int header = m_searchGrid->horizontalHeader()->sizeHint().height();
    m_searchGrid->setGeometry(x, below.y(), width, header + rows * 22 + 4);
}

void StudentScreen::hideSearch()
{
    // Guards against calls made before the grid exists, such as the toggled signal from setChecked
    // in buildTop.
    if (m_searchGrid)
        m_searchGrid->hide();
}

void StudentScreen::searchRowChosen(int row)
{
    if (row < 0 || row >= m_searchModel->rowCount())
        return;
    // Column 1 holds the pupil ID. The grid is hidden before the load, so a failed load does not
    // leave it open.
    const qint64 stid = m_searchModel->value(row, 1).toLongLong();
    hideSearch();
    if (loadStudent(stid)) {
        m_stid->setFocus();
        m_stid->selectAll();
    }
}

void StudentScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid is positioned by hand, so it is moved again to stay under the search box.
    if (m_searchGrid && m_searchGrid->isVisible())
        placeSearchGrid();
}

bool StudentScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter moves to the next field of the form (a date box would only step to its next part
        // on Tab, and an editable list would take the Enter for itself).
        if (enter && !(key->modifiers() & ~Qt::KeypadModifier) && m_enterMovesOn.contains(watched)) {
            // Focus is set on the watched widget first, so focusNextChild steps on from it in the
            // tab chain. Only the keypad modifier is allowed with Enter.
            if (auto* w = qobject_cast<QWidget*>(watched))
                w->setFocus();
            focusNextChild();
            return true;
        }
        if (watched == m_search) {
            // Enter or Down moves into the results with the first row current, but only when
            // results are shown.
            if ((enter || key->key() == Qt::Key_Down) && m_searchGrid->isVisible() && m_searchModel->rowCount() > 0) {
                m_searchGrid->setFocus();
                m_searchGrid->setCurrentIndex(m_searchModel->index(0, 1));
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                hideSearch();
                return true;
            }
        } else if (watched == m_searchGrid) {
            // Enter on the results loads the current row. Escape hides them and returns to the
            // search box.
            if (enter) {
                searchRowChosen(m_searchGrid->currentIndex().row());
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                hideSearch();
                m_search->setFocus();
                return true;
            }
        }
    }
    // Any other key goes on to normal handling.
    return QWidget::eventFilter(watched, event);
}

// ---- reports -------------------------------------------------------------------------------------------------

void StudentScreen::printProfile()
{
    // Every record report needs a pupil on file; the blank form does not.
    if (m_loadedStid == 0)
        return;
    StudentReport r;
    if (attempt([&] { r = profileReport(db(), m_loadedStid); }))
        report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

void StudentScreen::printAdmissionForm(int layoutNo)
{
    if (m_loadedStid == 0)
        return;
    StudentReport r;
    // The layout number picks one of the two admission-form layouts. The mono folder path is
    // passed to the report builder.
    if (attempt([&] { r = admissionFormReport(db(), m_loadedStid, layoutNo, m_ctx.app.paths.monoFolder); }))
        report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

void StudentScreen::printBlankForm()
{
    StudentReport r;
    if (attempt([&] { r = blankAdmissionFormReport(db(), m_ctx.app.paths.monoFolder); }))
        report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

void StudentScreen::printFeeStatement()
{
    if (m_loadedStid == 0)
        return;
    // The right is checked again here, as well as by the button's enabled state set in the
    // constructor.
    if (!rights().can(Section::FeeCollection, Right::View)) {
        school::ui::error(this, QStringLiteral("User Rights"), rightsMessage(Right::View));
        return;
    }
    StudentReport r;
    if (attempt([&] { r = feeStatementReport(db(), m_loadedStid); }))
        report::ShowReport(this, db(), r.layout, r.sql, r.binds);
}

// ---- registration --------------------------------------------------------------------------------------------

void registerStudentScreens()
{
    ScreenRegistry::add(QStringLiteral("frmStudent"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        // Returns nullptr when the application has no database, so no screen is built.
        return c.app.db ? new StudentScreen(c) : nullptr;
    });
    // The related withdrawal, certificate and register-notes screens are registered along with
    // this one.
    registerSessionAndWithdrawalScreens();
    registerCertificateScreens();
    registerRegisterNotesScreens();
}

} // namespace school::students
