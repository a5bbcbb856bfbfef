/*
 * Builds the certificate and ID-card screens. A pupil picker produces one of five certificates,
 * two of them through editable wording screens. A staff picker and editor produce experience
 * certificates. Two screens gather pupils or staff into a per-computer pick list for card
 * printing, and a four-slot screen prints single cards. Each list screen fills a GridModel through
 * fillGrid and reads the person's id from column 1. Data calls run inside attempt, whose false
 * result tells a caller the call failed. The last preview or screen a screen opens is kept in its
 * m_opened. The registration function adds each screen under its form name.
 */
#include "students/screens/CertificateScreens.h"

#include "academics/AcademicStructure.h"
#include "core/DataHelpers.h"
#include "core/screens/DateBox.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/HtmlDocument.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "students/AdmissionPicture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::students {

namespace {

// Adds the radio button to the group under `id`, so the group's checkedId gives back the enum
// value the caller passed. The button is returned so one of them can be checked at the start.
QRadioButton* certRadio(const char* name, const QString& caption, QButtonGroup* group, int id, QLayout* into)
{
    auto* r = new QRadioButton(caption);
    r->setObjectName(QString::fromLatin1(name));
    group->addButton(r, id);
    into->addWidget(r);
    return r;
}

// Empty or undecodable bytes clear the label instead of leaving the previous person's picture. The
// image is scaled to 4 pixels less than the label in each direction, keeping its aspect. For the
// 110 by 130 photo labels that is 106 by 126, so it fits inside the box frame.
void certShowPicture(QLabel* label, const QByteArray& bytes)
{
    QPixmap pix;
    if (!bytes.isEmpty() && pix.loadFromData(bytes))
        label->setPixmap(pix.scaled(label->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->clear();
}

// A fixed size keeps the target size that certShowPicture scales to the same for every picture.
QLabel* certPhotoLabel(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(110, 130);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Opens a screen beside this one: in the main window when there is one.
void certOpenBeside(ui::ScreenBase* from, QWidget* screen)
{
    // Without a host window the screen becomes a top-level window that deletes itself on close,
    // because callers make these screens without a parent.
    if (from->host()) {
        from->host()->showChild(screen);
        return;
    }
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
}

// Renders the certificate's layout with its rows and returns the preview widget, which callers
// keep in m_opened.
QWidget* certPreview(QWidget* parent, Db& db, const Certificate& c)
{
    return report::ShowLayout(parent, db, c.layout, c.rows);
}

} // namespace

// ---- frmStdSearch --------------------------------------------------------------------------

CertificatePickerScreen::CertificatePickerScreen(school::ScreenContext& ctx, CertificateKind kind, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_kind(kind)
{
    // Layout: a heading, the search-field options with the search box, a row with session,
    // first-three-letters, admission number and roll number, the grid, then the count and the
    // buttons.
    setObjectName(QStringLiteral("frmStdSearch"));
    setWindowTitle(QStringLiteral("Student Search"));
    m_model = new GridModel(this);

    auto* heading = new QLabel(QStringLiteral("Certificate"));
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 5);
    hf.setBold(true);
    heading->setFont(hf);

    auto* options = new QHBoxLayout;
    m_field = new QButtonGroup(this);
    // Name is checked at the start, so search has a field before the user picks one.
    certRadio("optName", QStringLiteral("Name"), m_field, int(CertificateSearchField::Name), options)->setChecked(true);
    certRadio("optFName", QStringLiteral("Father Name"), m_field, int(CertificateSearchField::FatherName), options);
    certRadio("optClass", QStringLiteral("Class"), m_field, int(CertificateSearchField::ClassName), options);
    certRadio("optAddress", QStringLiteral("Address"), m_field, int(CertificateSearchField::Address), options);
    m_search = ui::lineEdit("txtSearch");
    options->addWidget(m_search, 1);

    auto* row2 = new QHBoxLayout;
    m_session = ui::pickList("cboSession");
    m_firstThree = new QCheckBox(QStringLiteral("Use first 3 letters"));
    m_firstThree->setObjectName(QStringLiteral("chkFirst3"));
    m_admission = ui::pickList("cboAdmNo");
    // The admission choice is passed by its index to the certificate functions in act, and index 1
    // is the starting choice.
    m_admission->addItems(admissionNumberChoices());
    m_admission->setCurrentIndex(1);
    m_roll = ui::digitsEdit("txtRollNo");
    m_roll->setMaximumWidth(90);
    auto* rollLabel = new QLabel(QStringLiteral("Roll #:"));
    rollLabel->setObjectName(QStringLiteral("lblRollNo"));
    row2->addWidget(new QLabel(QStringLiteral("Session:")));
    row2->addWidget(m_session);
    row2->addWidget(m_firstThree);
    row2->addSpacing(20);
    row2->addWidget(new QLabel(QStringLiteral("Admission #:")));
    row2->addWidget(m_admission);
    row2->addWidget(rollLabel);
    row2->addWidget(m_roll);
    row2->addStretch(1);
    // The roll number is shown only for character certificates, the one kind whose certificate
    // call takes it. chooseRow still fills it for every kind.
    const bool character = kind == CertificateKind::Character;
    rollLabel->setVisible(character);
    m_roll->setVisible(character);

    m_grid = ui::gridView("grdStudents");
    m_count = new QLabel(QStringLiteral("Records : 0"));
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_action = ui::button("cmdAction", certificateCaption(kind));
    auto* close = ui::button("cmdClose", QStringLiteral("Cl&ose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(options);
    layout->addLayout(row2);
    layout->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count);
    bottom->addStretch(1);
    bottom->addWidget(m_action);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(1000, 560);

    // The action button follows the View right of "Admission and Withdrawal". act checks the same
    // right again before making anything.
    ScreenBase::enableFor(m_action, Section::AdmissionWithdrawal, Right::View);
    // The stored first-three-letters setting and the session list are loaded before the signals
    // are connected, so filling them starts no search. The last session is chosen, and one search
    // runs at the end of the constructor.
    if (hasDb()) {
        attempt([&] {
            m_firstThree->setChecked(useFirstThreeLetters(db()));
            m_session->addItems(certificateSessions(db()));
            m_session->setCurrentIndex(m_session->count() - 1);
        });
    }
    connect(m_search, &QLineEdit::textChanged, this, &CertificatePickerScreen::search);
    connect(m_session, &QComboBox::currentIndexChanged, this, &CertificatePickerScreen::search);
    connect(m_field, &QButtonGroup::idClicked, this, &CertificatePickerScreen::search);
    // A click stores the setting at once. If storing fails, the box goes back to its old state
    // with its signals blocked, so the revert is not treated as another change. The grid is
    // searched again in both cases.
    connect(m_firstThree, &QCheckBox::clicked, this, [this](bool on) {
        if (!attempt([&] { setUseFirstThreeLetters(db(), rights(), on); })) {
            const QSignalBlocker block(m_firstThree);
            m_firstThree->setChecked(!on);
        }
        search();
    });
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { chooseRow(i.row()); });
    connect(m_action, &QPushButton::clicked, this, &CertificatePickerScreen::act);
    connect(close, &QPushButton::clicked, this, &CertificatePickerScreen::closeScreen);
    search();
}

CertificatePickerScreen::~CertificatePickerScreen() = default;

// Builds the search from the current widgets, fills the grid and sets the column widths and the
// record count.
void CertificatePickerScreen::search()
{
    if (!hasDb())
        return;
    CertificateSearch s;
    s.kind = m_kind;
    // A group with no checked button reports -1, which is raised to 0 before the cast.
    s.field = CertificateSearchField(std::max(0, m_field->checkedId()));
    s.text = m_search->text();
    s.session = m_session->currentText();
    s.firstThreeLetters = m_firstThree->isChecked();
    const auto q = certificateSearchQuery(s);
    // An empty query from certificateSearchQuery leaves the grid empty rather than running
    // anything.
    if (!q)
        m_model->clear();
    else
        fillGrid(this, db(), *q, *m_model, m_grid);
    // Widths: the ids and admission numbers narrow, the roll number hidden.
    const int widths[] = {700, 800, 800, 800, 800, 800, 900, 1900, 1600, 700, 1200, 1200, 2400, 1150, 400, 750, 570, 960, 0};
    // widths[c] goes to column c+1, so column 0 keeps its default width. The loop stops at
    // whichever runs out first: a model with 10 columns gets the first 9 widths on columns 1 to 9.
    // With the full 20 columns, the final 0 lands on column 19, the roll number that chooseRow
    // reads.
    for (int c = 0; c < int(std::size(widths)) && c + 1 < m_model->columnCount(); ++c)
        m_model->setColumnWidthTwips(c + 1, widths[c]);
    // Applied after the widths are set, so the view picks them up.
    applyGridModel(m_grid, m_model);
    m_count->setText(QStringLiteral("Records : ") + QString::number(m_model->rowCount()));
}

// Copies column 19 of the clicked row into the roll-number box. A row outside the model is
// ignored.
void CertificatePickerScreen::chooseRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        m_roll->setText(m_model->value(row, 19).toString());
}

// Uses the current grid row, or the only row when none is current and the grid holds exactly one.
// Nothing happens without a row or when its column-1 id is empty.
void CertificatePickerScreen::act()
{
    const QModelIndex current = m_grid->currentIndex();
    const int row = current.isValid() ? current.row() : (m_model->rowCount() == 1 ? 0 : -1);
    if (row < 0 || m_model->value(row, 1).toString().isEmpty())
        return;
    if (!allowed(Section::AdmissionWithdrawal, Right::View))
        return;
    const qint64 stid = m_model->value(row, 1).toLongLong();
    // The index of the admission-number choice, handed to the three printed certificates.
    const int admission = m_admission->currentIndex();
    attempt([&] {
        // A pupil who no longer exists ends the action with no certificate.
        if (!certificatePupilExists(db(), stid))
            return;
        switch (m_kind) {
        // The three printed kinds go straight to a preview. Sports and To-Whom instead open a
        // screen whose wording can be edited before printing.
        case CertificateKind::SchoolLeaving:
            m_opened = certPreview(this, db(),
                                   schoolLeavingCertificate(db(), stid, admission, app().institutionCode, QDate::currentDate()));
            break;
        case CertificateKind::Character:
            m_opened = certPreview(this, db(), characterCertificate(db(), stid, admission, m_roll->text()));
            break;
        case CertificateKind::Birth:
            m_opened = certPreview(this, db(), birthCertificate(db(), stid, admission));
            break;
        case CertificateKind::Sports: {
            // Name, father's name, class and section are taken from columns 8, 9, 16 and 17 of the
            // chosen row as the starting wording.
            SportsWording w;
            w.name = m_model->value(row, 8).toString();
            w.fatherName = m_model->value(row, 9).toString();
            w.className = m_model->value(row, 16).toString();
            w.section = m_model->value(row, 17).toString();
            auto* s = new SportCertScreen(m_ctx, stid, w);
            certOpenBeside(this, s);
            m_opened = s;
            break;
        }
        case CertificateKind::ToWhom: {
            // The text is built from columns 8, 10, 9 and 16 in that order, plus the school name,
            // and can be edited on the screen before printing.
            const QString text = toWhomText(m_model->value(row, 8).toString(), m_model->value(row, 10).toString(),
                                            m_model->value(row, 9).toString(), m_model->value(row, 16).toString(),
                                            app().schoolName);
            auto* s = new ToWhomScreen(m_ctx, stid, text);
            certOpenBeside(this, s);
            m_opened = s;
            break;
        }
        }
    });
}

// ---- frmSportCert --------------------------------------------------------------------------

SportCertScreen::SportCertScreen(school::ScreenContext& ctx, qint64 stid, const SportsWording& start, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_stid(stid)
{
    // Takes the pupil's id and the starting wording from the picker. Competition, player and
    // session are typed or picked here.
    setObjectName(QStringLiteral("frmSportCert"));
    setWindowTitle(QStringLiteral("Sport Certificate"));
    m_name = ui::lineEdit("txtName");
    m_father = ui::lineEdit("txtFName");
    m_class = ui::lineEdit("txtClass");
    m_section = ui::lineEdit("txtSection");
    m_competition = ui::lineEdit("txtCompetition");
    m_player = ui::lineEdit("txtPlayer");
    m_session = ui::pickList("cboSession");
    m_name->setText(start.name);
    m_father->setText(start.fatherName);
    m_class->setText(start.className);
    m_section->setText(start.section);
    // The sessions are reversed, so the one the picker chose by default (its last) is first here
    // and becomes the current item when the list is filled.
    if (hasDb())
        attempt([&] {
            QStringList sessions = certificateSessions(db());
            std::reverse(sessions.begin(), sessions.end());
            m_session->addItems(sessions);
        });

    auto* grid = new QGridLayout;
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("This is to Certify that Mr. /Miss")), r, 0);
    grid->addWidget(m_name, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Son/Daughter of")), r, 0);
    grid->addWidget(m_father, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Class:")), r, 0);
    grid->addWidget(m_class, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("Section :")), r, 2);
    grid->addWidget(m_section, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("He / She has actively participated in the")), r, 0);
    grid->addWidget(m_competition, r, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("compitition.")), r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("In Recognition of the best and meritorious rendered by him / her as a member / Player")),
                    r++, 0, 1, 4);
    grid->addWidget(m_player, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("During the Session:")), r, 0);
    grid->addWidget(m_session, r++, 1);
    auto* print = ui::button("cmdCertificate", QStringLiteral("Certificate"));
    auto* close = ui::button("cmdClose", QStringLiteral("Cl&ose"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::buttonRow({print, close}));
    connect(print, &QPushButton::clicked, this, &SportCertScreen::print);
    connect(close, &QPushButton::clicked, this, &SportCertScreen::closeScreen);
    resize(760, 330);
}

// The braces fill SportsWording in its member order, so the seven values must stay in this order.
// The typed texts are trimmed and the session is used as it is.
void SportCertScreen::print()
{
    SportsWording w{m_name->text().trimmed(), m_father->text().trimmed(), m_class->text().trimmed(),
                    m_section->text().trimmed(), m_competition->text().trimmed(), m_player->text().trimmed(),
                    m_session->currentText()};
    attempt([&] { m_opened = certPreview(this, db(), sportsCertificate(db(), m_stid, w)); });
}

// ---- frmToWhom -----------------------------------------------------------------------------

ToWhomScreen::ToWhomScreen(school::ScreenContext& ctx, qint64 stid, const QString& text, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_stid(stid)
{
    // Shows the text built by the picker in an editable box with a larger font. print uses
    // whatever the box holds then.
    setObjectName(QStringLiteral("frmToWhom"));
    setWindowTitle(QStringLiteral("To Whom it may concern"));
    m_text = new QPlainTextEdit(text);
    m_text->setObjectName(QStringLiteral("txtText"));
    QFont f = m_text->font();
    f.setPointSize(f.pointSize() + 3);
    m_text->setFont(f);
    auto* print = ui::button("cmdCertificate", QStringLiteral("Certificate"));
    auto* close = ui::button("cmdClose", QStringLiteral("Cl&ose"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(ui::buttonRow({print, close}));
    connect(print, &QPushButton::clicked, this, &ToWhomScreen::print);
    connect(close, &QPushButton::clicked, this, &ToWhomScreen::closeScreen);
    resize(640, 320);
}

void ToWhomScreen::print()
{
    // Prints the trimmed box text for this pupil, dated today.
    attempt([&] {
        m_opened = certPreview(this, db(), toWhomCertificate(db(), m_stid, m_text->toPlainText().trimmed(), QDate::currentDate()));
    });
}

// ---- frmExpCert ----------------------------------------------------------------------------

ExpCertScreen::ExpCertScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    // Two tabs share the one action button. On the Staff tab it takes the current staff row into
    // the Certificate tab. On the Certificate tab, relabelled Print, it prints the edited wording
    // for the staff member taken.
    setObjectName(QStringLiteral("frmExpCert"));
    setWindowTitle(QStringLiteral("Experience Certificate"));
    m_model = new GridModel(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabCert"));

    auto* first = new QWidget;
    auto* options = new QHBoxLayout;
    m_activity = new QButtonGroup(this);
    // Neither group has a checked button at the start, so search leaves those filters at
    // StaffSearch's defaults until one is clicked.
    certRadio("optActive", QStringLiteral("Active"), m_activity, int(StaffActivity::Active), options);
    certRadio("optNonActive", QStringLiteral("Non Active"), m_activity, int(StaffActivity::NonActive), options);
    certRadio("optAllStaff", QStringLiteral("All"), m_activity, int(StaffActivity::All), options);
    options->addSpacing(30);
    m_gender = new QButtonGroup(this);
    certRadio("optAllGender", QStringLiteral("All"), m_gender, int(StaffGender::All), options);
    certRadio("optMale", QStringLiteral("Male"), m_gender, int(StaffGender::Male), options);
    certRadio("optFemale", QStringLiteral("Female"), m_gender, int(StaffGender::Female), options);
    options->addStretch(1);
    m_name = ui::lineEdit("txtName");
    m_address = ui::lineEdit("txtAddress");
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Name:")));
    boxes->addWidget(m_name, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Address:")));
    boxes->addWidget(m_address, 1);
    m_grid = ui::gridView("grdStaff");
    // The grid starts empty. The constructor runs no search, so rows appear only after a filter is
    // clicked or typed into.
    applyGridModel(m_grid, m_model);
    m_photo = certPhotoLabel("imgPhoto");
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(m_grid, 1);
    gridRow->addWidget(m_photo, 0, Qt::AlignTop);
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->addLayout(options);
    firstLayout->addLayout(boxes);
    firstLayout->addLayout(gridRow, 1);
    m_tabs->addTab(first, QStringLiteral("Staff"));

    auto* second = new QWidget;
    auto* form = new QFormLayout;
    m_opening = ui::lineEdit("txtLb1");
    m_staffName = ui::lineEdit("txtStaffName");
    m_relation = ui::lineEdit("txtLb5");
    m_father = ui::lineEdit("txtFName");
    m_designation = ui::lineEdit("txtDesignation");
    m_period = ui::lineEdit("txtPeriod");
    m_remark1 = new QPlainTextEdit;
    m_remark1->setObjectName(QStringLiteral("txtRemarks1"));
    m_remark2 = new QPlainTextEdit;
    m_remark2->setObjectName(QStringLiteral("txtRemarks2"));
    m_remark1->setMaximumHeight(70);
    m_remark2->setMaximumHeight(70);
    form->addRow(m_opening, m_staffName);
    form->addRow(m_relation, m_father);
    form->addRow(QStringLiteral("has been working as a "), m_designation);
    form->addRow(QStringLiteral(" in this institution since"), m_period);
    form->addRow(m_remark1);
    form->addRow(m_remark2);
    m_photo2 = certPhotoLabel("imgPhoto2");
    auto* secondLayout = new QHBoxLayout(second);
    secondLayout->addLayout(form, 1);
    secondLayout->addWidget(m_photo2, 0, Qt::AlignTop);
    m_tabs->addTab(second, QStringLiteral("Certificate"));

    m_headings = new QCheckBox(QStringLiteral("Print School headings/Titles"));
    m_headings->setObjectName(QStringLiteral("chkHeadings"));
    m_headings->setChecked(true);
    m_action = ui::button("cmdAction", QStringLiteral("Certificate"));
    auto* close = ui::button("cmdClose", QStringLiteral("Cl&ose"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_headings);
    bottom->addStretch(1);
    bottom->addWidget(m_action);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);
    resize(980, 520);
    // The action follows the View right of the staff section rather than the pupils' section.
    ScreenBase::enableFor(m_action, Section::StaffAccounts, Right::View);

    connect(m_activity, &QButtonGroup::idClicked, this, &ExpCertScreen::search);
    connect(m_gender, &QButtonGroup::idClicked, this, &ExpCertScreen::search);
    // textEdited fires only on typing, so text set in code starts no search.
    connect(m_name, &QLineEdit::textEdited, this, &ExpCertScreen::search);
    connect(m_address, &QLineEdit::textEdited, this, &ExpCertScreen::search);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { showPhoto(i.row()); });
    // Tab 1 is the Certificate tab. takeRow switches to it, and this relabels the button to Print.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        m_action->setText(tab == 1 ? QStringLiteral("Print") : QStringLiteral("Certificate"));
    });
    connect(m_action, &QPushButton::clicked, this, &ExpCertScreen::act);
    connect(close, &QPushButton::clicked, this, &ExpCertScreen::closeScreen);
}

ExpCertScreen::~ExpCertScreen() = default;

// Activity and gender are set only when a button of that group is checked. The 11 widths go to
// columns 1 to 11, the same way as in the pupil picker.
void ExpCertScreen::search()
{
    if (!hasDb())
        return;
    StaffSearch s;
    if (m_activity->checkedId() >= 0)
        s.activity = StaffActivity(m_activity->checkedId());
    if (m_gender->checkedId() >= 0)
        s.gender = StaffGender(m_gender->checkedId());
    s.name = m_name->text();
    s.address = m_address->text();
    fillGrid(this, db(), staffSearchQuery(s), *m_model, m_grid);
    const int widths[] = {360, 1365, 1410, 588, 915, 1500, 405, 945, 915, 1100, 1100};
    for (int c = 0; c < int(std::size(widths)) && c + 1 < m_model->columnCount(); ++c)
        m_model->setColumnWidthTwips(c + 1, widths[c]);
    applyGridModel(m_grid, m_model);
}

// Shows the photograph of the staff member whose id is in column 1 of the clicked row.
void ExpCertScreen::showPhoto(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    attempt([&] { certShowPicture(m_photo, staffPhotograph(db(), m_model->value(row, 1).toLongLong())); });
}

// Builds the starting wording from columns 4, 2, 3 and 9 and the dates in columns 10 and 11 of the
// row. It stores the staff id in m_eid for act, fills the Certificate tab with its picture, and
// switches to that tab. Callers pass a valid row.
void ExpCertScreen::takeRow(int row)
{
    const qint64 eid = m_model->value(row, 1).toLongLong();
    const ExperienceWording w = experienceWording(m_model->value(row, 4).toString(), m_model->value(row, 2).toString(),
                                                  m_model->value(row, 3).toString(), m_model->value(row, 9).toString(),
                                                  toDate(m_model->value(row, 10)), toDate(m_model->value(row, 11)));
    m_eid = eid;
    m_opening->setText(w.opening);
    m_staffName->setText(w.name);
    m_relation->setText(w.relation);
    m_father->setText(w.fatherName);
    m_designation->setText(w.designation);
    m_period->setText(w.period);
    m_remark1->setPlainText(w.remark1);
    m_remark2->setPlainText(w.remark2);
    attempt([&] { certShowPicture(m_photo2, staffPhotograph(db(), eid)); });
    m_tabs->setCurrentIndex(1);
}

void ExpCertScreen::act()
{
    if (m_tabs->currentIndex() == 0) {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            takeRow(current.row());
        return;
    }
    // A zero m_eid means no staff row has been taken yet, so there is nothing to print.
    if (m_eid <= 0)
        return;
    // The wording is read back from the boxes, so any edits made after takeRow are printed. The
    // headings box decides whether school titles appear.
    ExperienceWording w;
    w.opening = m_opening->text();
    w.relation = m_relation->text();
    w.name = m_staffName->text();
    w.fatherName = m_father->text();
    w.designation = m_designation->text();
    w.period = m_period->text();
    w.remark1 = m_remark1->toPlainText();
    w.remark2 = m_remark2->toPlainText();
    attempt([&] {
        m_opened = certPreview(this, db(), experienceCertificate(db(), rights(), m_eid, w, m_headings->isChecked()));
    });
}

// ---- frmIDCards / frmStaffIDC --------------------------------------------------------------

IdCardsScreen::IdCardsScreen(school::ScreenContext& ctx, CardPerson who, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_who(who)
{
    // One class serves both cards. For staff, m_class holds the categories and no section or
    // validity box is made. The code tests m_section and m_valid for null to tell the two forms
    // apart.
    const bool pupil = who == CardPerson::Pupil;
    setObjectName(pupil ? QStringLiteral("frmIDCards") : QStringLiteral("frmStaffIDC"));
    setWindowTitle(pupil ? QStringLiteral("ID Cards") : QStringLiteral("Staff ID Card"));
    m_sourceModel = new GridModel(this);
    m_pickModel = new GridModel(this);

    m_school = ui::lineEdit("txtSchool");
    m_school->setMaxLength(32);
    // Upper-cases the school line while typing and puts the cursor back where it was. textEdited
    // fires only on user edits, so setText here does not call this again.
    connect(m_school, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = m_school->cursorPosition();
        m_school->setText(t.toUpper());
        m_school->setCursorPosition(pos);
    });
    auto* refresh = ui::button("cmdRefresh", QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("School Name:")), 0, 0);
    top->addWidget(m_school, 0, 1, 1, 2);
    top->addWidget(refresh, 0, 3);
    if (pupil) {
        m_valid = ui::dateBox("dtValid");
        top->addWidget(new QLabel(QStringLiteral("Card Valid up to:")), 0, 4);
        top->addWidget(m_valid, 0, 5);
        m_class = ui::pickList("cboClass");
        m_section = ui::pickList("cboSection");
        top->addWidget(new QLabel(QStringLiteral("Class:")), 1, 0);
        top->addWidget(m_class, 1, 1);
        top->addWidget(new QLabel(QStringLiteral("Section:")), 1, 2);
        top->addWidget(m_section, 1, 3);
    } else {
        m_class = ui::pickList("cboCategory");
        top->addWidget(new QLabel(QStringLiteral("Category:")), 1, 0);
        top->addWidget(m_class, 1, 1);
    }
    m_byClass = new QRadioButton(pupil ? QStringLiteral("Class /Section wise") : QStringLiteral("Category wise"));
    m_byClass->setObjectName(QStringLiteral("optClassWise"));
    m_byClass->setChecked(true);
    m_byPicks = new QRadioButton(QStringLiteral("By Selection"));
    m_byPicks->setObjectName(QStringLiteral("optSelection"));
    top->addWidget(m_byClass, 2, 0, 1, 2);
    top->addWidget(m_byPicks, 2, 2, 1, 2);
    m_nameLabel = new QLabel(pupil ? QStringLiteral("Student Name:") : QStringLiteral("Name:"));
    m_nameBox = ui::lineEdit("txtName");
    top->addWidget(m_nameLabel, 3, 0);
    top->addWidget(m_nameBox, 3, 1, 1, 3);
    m_nameLabel->setVisible(false);
    m_nameBox->setVisible(false);

    m_source = ui::gridView("grdSource");
    m_picks = ui::gridView("grdPicks");
    m_picks->installEventFilter(this);
    m_sourceCount = new QLabel(QStringLiteral("Count : 0"));
    m_sourceCount->setObjectName(QStringLiteral("lblSourceCount"));
    m_pickCount = new QLabel(QStringLiteral("Count : 0"));
    m_pickCount->setObjectName(QStringLiteral("lblPickCount"));
    auto* grids = new QGridLayout;
    grids->addWidget(m_source, 0, 0);
    grids->addWidget(m_picks, 0, 1);
    grids->addWidget(m_sourceCount, 1, 0);
    grids->addWidget(m_pickCount, 1, 1);

    auto* generate = ui::button("cmdGenerate", QStringLiteral("Generate ID Cards"));
    auto* sheet = ui::button("cmdCardSheet", QStringLiteral("Card Sheet (PDF)"));
    sheet->setToolTip(QStringLiteral("The cards ten to an A4 page with cut marks, fronts and backs, to print or save as PDF"));
    auto* clear = ui::button("cmdClear", QStringLiteral("Clear List"));
    clear->setToolTip(QStringLiteral("Clear the above list"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addLayout(ui::buttonRow({clear, generate, sheet, close}));
    resize(1000, 600);

    // The school line and card validity come from stored settings. The pupil class list gets a
    // blank first item, selected at the start.
    if (hasDb()) {
        attempt([&] {
            m_school->setText(cardSchoolLine(db(), app().schoolName));
            if (pupil) {
                m_valid->setDate(cardValidity(db(), app().currentSession));
                ui::fillPickList(m_class, academics::classItems(db()));
                m_class->insertItem(0, QStringLiteral(" "));
                m_class->setCurrentIndex(0);
            } else {
                ui::fillPickList(m_class, FillListItems(db(), QStringLiteral("select CID, CategName from StaffCateg order by CID"),
                                                        {}, true, true));
            }
        });
    }
    // Stores the school name from the application as the card line. The box shows it, trimmed,
    // only when storing succeeded.
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (attempt([&] { setCardSchoolLine(db(), rights(), app().schoolName); }))
            m_school->setText(app().schoolName.trimmed());
    });
    // A blank school line is not stored. selection refuses to make cards without one.
    connect(m_school, &QLineEdit::editingFinished, this, [this] {
        if (!m_school->text().trimmed().isEmpty())
            attempt([&] { setCardSchoolLine(db(), rights(), m_school->text()); });
    });
    if (m_valid)
        connect(m_valid, &ui::DateBox::dateChanged, this, [this](const QDate& d) {
            attempt([&] {
                const QDate stored = setCardValidity(db(), rights(), d, app().currentSession);
                if (stored != d) {
                    const QSignalBlocker block(m_valid);
                    m_valid->setDate(stored);
                }
            });
        });
    // For pupils the section list is refilled for the new class, with a blank first item. Its
    // signals are blocked meanwhile, so the source grid is refreshed once, at the end.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        if (m_section) {
            const QSignalBlocker block(m_section);
            m_section->clear();
            const QVariant classId = ui::chosenId(m_class);
            if (classId.isValid() && hasDb())
                attempt([&] {
                    ui::fillPickList(m_section, academics::sectionItems(db(), classId));
                    m_section->insertItem(0, QStringLiteral(" "));
                    m_section->setCurrentIndex(0);
                });
        }
        refreshSource();
    });
    if (m_section)
        connect(m_section, &QComboBox::currentIndexChanged, this, &IdCardsScreen::refreshSource);
    // The name box is shown only in By Selection mode. refreshSource also ignores its text in the
    // other mode.
    connect(m_byPicks, &QRadioButton::toggled, this, [this](bool on) {
        m_nameLabel->setVisible(on);
        m_nameBox->setVisible(on);
    });
    connect(m_nameBox, &QLineEdit::textChanged, this, &IdCardsScreen::refreshSource);
    connect(m_source, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { pickRow(i.row()); });
    connect(generate, &QPushButton::clicked, this, &IdCardsScreen::generate);
    connect(sheet, &QPushButton::clicked, this, &IdCardsScreen::cardSheetPdf);
    connect(clear, &QPushButton::clicked, this, &IdCardsScreen::clearPicks);
    connect(close, &QPushButton::clicked, this, &IdCardsScreen::closeScreen);
    // Both grids are loaded once at the start. The pick list is kept per computer, so it can
    // already hold entries.
    refreshSource();
    refreshPicks();
}

IdCardsScreen::~IdCardsScreen() = default;

// Fills the source grid from class, section and name for pupils, or category and name for staff. A
// missing section box gives 0.
void IdCardsScreen::refreshSource()
{
    if (!hasDb())
        return;
    const qint64 first = ui::chosenId(m_class).toLongLong();
    const qint64 second = m_section ? ui::chosenId(m_section).toLongLong() : 0;
    const QString name = m_byPicks->isChecked() ? m_nameBox->text() : QString();
    const Query q = m_who == CardPerson::Pupil ? cardPupilSource(first, second, name) : cardStaffSource(first, name);
    fillGrid(this, db(), q, *m_sourceModel, m_source);
    m_sourceCount->setText(QStringLiteral("Count : ") + QString::number(m_sourceModel->rowCount()));
}

// The pick list is read for this kind of person and this computer's name. Each computer keeps its
// own list.
void IdCardsScreen::refreshPicks()
{
    if (!hasDb())
        return;
    fillGrid(this, db(), cardPickList(m_who, app().computerName), *m_pickModel, m_picks);
    m_pickCount->setText(QStringLiteral("Count : ") + QString::number(m_pickModel->rowCount()));
}

// Double-clicking a source row adds it to the pick list only in By Selection mode. The list is
// reloaded only when the add succeeded.
void IdCardsScreen::pickRow(int row)
{
    if (!m_byPicks->isChecked() || row < 0 || row >= m_sourceModel->rowCount())
        return;
    const qint64 id = m_sourceModel->value(row, 1).toLongLong();
    if (attempt([&] { addCardPick(db(), m_who, app().computerName, id); }))
        refreshPicks();
}

// Asks first. The pick list is reloaded after the removal even if it failed, so the grid shows
// what is stored.
void IdCardsScreen::removeRow(int row)
{
    if (row < 0 || row >= m_pickModel->rowCount())
        return;
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do you want to remove the selected record?")))
        return;
    const qint64 id = m_pickModel->value(row, 1).toLongLong();
    attempt([&] { removeCardPick(db(), m_who, app().computerName, id); });
    refreshPicks();
}

// Asks first, then empties this computer's pick list for this kind of person and reloads it.
void IdCardsScreen::clearPicks()
{
    if (!ui::askYesNo(this, QStringLiteral("Clear?"), QStringLiteral("Do you want to clear the above list?")))
        return;
    attempt([&] { clearCardPicks(db(), m_who, app().computerName); });
    refreshPicks();
}

// The Delete key on the pick grid removes its current row, and the key is consumed.
bool IdCardsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picks && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeRow(m_picks->currentIndex().row());
        return true;
    }
    return ui::ScreenBase::eventFilter(watched, event);
}

// Refuses, with a message and focus on the box, when the school line is blank. Otherwise it fills
// the selection from the mode, computer, class/section or category. The school details get the
// validity date for pupils and an invalid date for staff.
bool IdCardsScreen::selection(CardSelection& s, CardSchool& school)
{
    if (m_school->text().trimmed().isEmpty()) {
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("School Name"),
                        QStringLiteral("Enter school Name, Please."));
        m_school->setFocus();
        return false;
    }
    s.byPicks = m_byPicks->isChecked();
    s.computer = app().computerName;
    if (m_who == CardPerson::Pupil) {
        s.classId = ui::chosenId(m_class).toLongLong();
        s.sectionId = m_section ? ui::chosenId(m_section).toLongLong() : 0;
    } else {
        s.categoryId = ui::chosenId(m_class).toLongLong();
    }
    school = cardSchool(db(), m_school->text(), app().currentSession, m_valid ? m_valid->date() : QDate());
    return true;
}

// Writes the cards as an HTML file into the pupils' or the staff images folder and opens it. An
// empty path from saveInAndOpen means the file failed, and its error is shown.
void IdCardsScreen::generate()
{
    attempt([&] {
        CardSelection s;
        CardSchool school;
        if (!selection(s, school))
            return;
        HtmlDocument html = cardsHtml(m_who, cardPeople(db(), m_who, s), school);
        const bool pupil = m_who == CardPerson::Pupil;
        m_lastFile = html.saveInAndOpen(pupil ? DocumentFolder::StudentImages : DocumentFolder::StaffImages,
                                        pupil ? QStringLiteral("StIDCard.htm") : QStringLiteral("EIDCard.htm"));
        if (m_lastFile.isEmpty())
            ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("ID Cards"), html.errorString());
    });
}

// Uses the same selection as generate, but shows a printable card-sheet document instead of
// writing a file.
void IdCardsScreen::cardSheetPdf()
{
    attempt([&] {
        CardSelection s;
        CardSchool school;
        if (!selection(s, school))
            return;
        m_opened = report::ShowDocument(this, cardSheet(m_who, cardPeople(db(), m_who, s), school));
    });
}

// ---- frmIDCard -----------------------------------------------------------------------------

IdCardSlotsScreen::IdCardSlotsScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    // Four slots each hold a box for an ID or name, a text label and a photo. They are laid out
    // two by two: slot n goes to row n/2, column n%2, so slot 3 is row 1, column 1. m_ids holds
    // the pupil in each slot, and print uses it.
    setObjectName(QStringLiteral("frmIDCard"));
    setWindowTitle(QStringLiteral("Student ID Card"));
    m_searchModel = new GridModel(this);
    auto* slotsGrid = new QGridLayout;
    for (int n = 0; n < 4; ++n) {
        auto* frame = new QGroupBox(QStringLiteral("Card %1").arg(n + 1));
        frame->setObjectName(QStringLiteral("fraCard%1").arg(n + 1));
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtCard%1").arg(n + 1));
        box->setPlaceholderText(QStringLiteral("ID or name, then Enter"));
        // The slot boxes and the search grid route their key presses through eventFilter.
        box->installEventFilter(this);
        auto* text = new QLabel;
        text->setObjectName(QStringLiteral("lblCard%1").arg(n + 1));
        text->setMinimumWidth(220);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // certPhotoLabel copies the name with fromLatin1 before this temporary byte array ends.
        auto* photo = certPhotoLabel(QStringLiteral("imgCard%1").arg(n + 1).toLatin1().constData());
        auto* l = new QGridLayout(frame);
        l->addWidget(box, 0, 0, 1, 2);
        l->addWidget(text, 1, 0);
        l->addWidget(photo, 1, 1);
        m_boxes[std::size_t(n)] = box;
        m_texts[std::size_t(n)] = text;
        m_photos[std::size_t(n)] = photo;
        slotsGrid->addWidget(frame, n / 2, n % 2);
    }
    m_search = ui::gridView("grdSearch");
    m_search->setVisible(false);
    m_search->installEventFilter(this);
    connect(m_search, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { chooseFound(i.row()); });

    auto* prev = ui::button("cmdPrevious", QStringLiteral("<"));
    auto* next = ui::button("cmdNext", QStringLiteral(">"));
    m_layoutNo = new QLabel;
    m_layoutNo->setObjectName(QStringLiteral("lblLayoutNo"));
    m_layoutPicture = new QLabel;
    m_layoutPicture->setObjectName(QStringLiteral("imgLayout"));
    m_layoutPicture->setFixedSize(220, 70);
    m_layoutPicture->setFrameShape(QFrame::Box);
    m_layoutPicture->setAlignment(Qt::AlignCenter);
    m_template = new QLabel;
    m_template->setObjectName(QStringLiteral("lblTemplate"));
    auto* save = ui::button("cmdSaveLayout", QStringLiteral("Save Layout"));
    auto* clear = ui::button("cmdClear", QStringLiteral("Clear"));
    auto* print = ui::button("cmdPrint", QStringLiteral("Print"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* carousel = new QHBoxLayout;
    carousel->addWidget(prev);
    carousel->addWidget(m_layoutPicture);
    carousel->addWidget(next);
    carousel->addWidget(m_layoutNo);
    carousel->addWidget(save);
    carousel->addStretch(1);
    carousel->addWidget(m_template);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(slotsGrid);
    layout->addWidget(m_search);
    layout->addLayout(carousel);
    layout->addLayout(ui::buttonRow({clear, print, close}));
    resize(900, 560);

    // The stored template starts the carousel, kept within 1 to 3. A stored 0 shows layout 1.
    if (hasDb())
        attempt([&] { m_shown = std::clamp(cardTemplate(db()), 1, 3); });
    showLayoutNumber();
    connect(prev, &QPushButton::clicked, this, &IdCardSlotsScreen::previousLayout);
    connect(next, &QPushButton::clicked, this, &IdCardSlotsScreen::nextLayout);
    connect(save, &QPushButton::clicked, this, &IdCardSlotsScreen::saveLayout);
    connect(clear, &QPushButton::clicked, this, &IdCardSlotsScreen::clearSlots);
    connect(print, &QPushButton::clicked, this, &IdCardSlotsScreen::print);
    connect(close, &QPushButton::clicked, this, &IdCardSlotsScreen::closeScreen);
}

IdCardSlotsScreen::~IdCardSlotsScreen() = default;

// Shows the carousel's layout and re-reads the stored template each time. Until Save, the two
// numbers can differ.
void IdCardSlotsScreen::showLayoutNumber()
{
    m_layoutNo->setText(QString::number(m_shown));
    m_layoutPicture->setText(QStringLiteral("Layout %1\n%2").arg(m_shown).arg(
        m_shown == 3 ? QStringLiteral("front and back, school contact") : m_shown == 2 ? QStringLiteral("front and back, address and phone")
                                                                              : QStringLiteral("front and back, address")));
    int saved = 0;
    if (hasDb())
        attempt([&] { saved = cardTemplate(db()); });
    m_template->setText(QStringLiteral("Selected Templete No: ") + QString::number(saved));
}

// The carousel stops at layout 1 rather than wrapping.
void IdCardSlotsScreen::previousLayout()
{
    m_shown = std::max(1, m_shown - 1);
    showLayoutNumber();
}

// The carousel stops at layout 3.
void IdCardSlotsScreen::nextLayout()
{
    m_shown = std::min(3, m_shown + 1);
    showLayoutNumber();
}

// Stores the layout shown as the card template, then refreshes the labels and confirms.
void IdCardSlotsScreen::saveLayout()
{
    if (attempt([&] { setCardTemplate(db(), rights(), m_shown); })) {
        showLayoutNumber();
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("ID Card"), QStringLiteral("Saved"));
    }
}

// A null pupil empties the slot's id, text and photo but leaves its box text. A pupil writes his
// id back into the box and shows name, father's name, English-formatted birth date, class
// (section) and address. Focus then moves to the next slot, except after slot 3.
void IdCardSlotsScreen::fillSlot(int n, const CardData* c)
{
    const std::size_t i = std::size_t(n);
    m_ids[i] = c ? c->id : 0;
    if (!c) {
        m_texts[i]->clear();
        m_photos[i]->clear();
        return;
    }
    m_boxes[i]->setText(QString::number(c->id));
    m_texts[i]->setText(c->name + QLatin1Char('\n') + c->fatherName + QLatin1Char('\n') +
                        QLocale(QLocale::English).toString(c->birth, QStringLiteral("dd-MMM-yyyy")) + QLatin1Char('\n') +
                        c->className + QStringLiteral(" (") + c->section + QStringLiteral(")\n") + c->address);
    attempt([&] { certShowPicture(m_photos[i], loadPicture(db(), c->id)); });
    if (n < 3)
        m_boxes[i + 1]->setFocus();
}

// An empty box or "0" empties the slot. One match fills it at once. Several matches are listed in
// the search grid, remembered for chooseFound together with the slot they belong to.
void IdCardSlotsScreen::loadSlot(int n)
{
    const QString t = m_boxes[std::size_t(n)]->text().trimmed();
    if (t.isEmpty() || t == QLatin1String("0")) {
        fillSlot(n, nullptr);
        return;
    }
    attempt([&] {
        std::vector<CardData> found = findSlotPupils(db(), t);
        if (found.empty()) {
            fillSlot(n, nullptr);
            return;
        }
        if (found.size() == 1) {
            // When checkSlotFree refuses the pupil for this slot, attempt stops here and the slot
            // keeps its earlier contents.
            checkSlotFree(m_ids, n, found.front().id);
            fillSlot(n, &found.front());
            return;
        }
        m_searching = n;
        m_found = std::move(found);
        std::vector<Row> rows;
        for (const CardData& c : m_found)
            rows.push_back({c.id, c.name, c.fatherName, c.className, c.section});
        m_searchModel->setRows({QStringLiteral("StID"), QStringLiteral("Name"), QStringLiteral("FName"),
                                QStringLiteral("ClassName"), QStringLiteral("SecName")},
                               std::move(rows));
        applyGridModel(m_search, m_searchModel);
        m_search->setVisible(true);
        m_search->setFocus();
    });
}

// Fills the remembered slot with the chosen match. The list stays open when checkSlotFree refuses,
// so another row can be chosen.
void IdCardSlotsScreen::chooseFound(int row)
{
    if (m_searching < 0 || row < 0 || row >= int(m_found.size()))
        return;
    const int n = m_searching;
    const CardData c = m_found[std::size_t(row)];
    if (attempt([&] { checkSlotFree(m_ids, n, c.id); })) {
        fillSlot(n, &c);
        m_search->setVisible(false);
        m_searching = -1;
    }
}

// Also empties the boxes, which fillSlot(n, nullptr) leaves as they are.
void IdCardSlotsScreen::clearSlots()
{
    for (int n = 0; n < 4; ++n) {
        fillSlot(n, nullptr);
        m_boxes[std::size_t(n)]->clear();
    }
}

// Prints with the stored template, not the one shown in the carousel. A stored value outside 1 to
// 3 prints nothing, unless the institution code is 10.
void IdCardSlotsScreen::print()
{
    attempt([&] {
        const int t = cardTemplate(db());
        if (app().institutionCode != 10 && (t < 1 || t > 3))
            return;
        const report::ReportLayout layout = slotCardLayout(db(), m_ids, t, app().institutionCode);
        m_opened = report::ShowDocument(this, runSlotCards(db(), layout));
    });
}

// Enter in a slot box loads that slot. In the search grid, Escape closes the list without choosing
// and Enter chooses the current row. These keys are consumed, and all others go to the base
// filter.
bool IdCardSlotsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (int n = 0; n < 4; ++n)
            if (watched == m_boxes[std::size_t(n)] && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                loadSlot(n);
                return true;
            }
        if (watched == m_search) {
            if (key == Qt::Key_Escape) {
                m_search->setVisible(false);
                m_searching = -1;
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                chooseFound(m_search->currentIndex().row());
                return true;
            }
        }
    }
    return ui::ScreenBase::eventFilter(watched, event);
}

// ---- registration --------------------------------------------------------------------------

void registerCertificateScreens()
{
    // Wraps each factory so that no screen is made when the application has no database.
    const auto withDb = [](auto make) {
        return [make](ScreenContext& c, const OpenRequest& r) -> QWidget* { return c.app.db ? make(c, r) : nullptr; };
    };
    ScreenRegistry::add(QStringLiteral("frmStdSearch"), withDb([](ScreenContext& c, const OpenRequest& r) -> QWidget* {
                            // The request's variant picks the certificate kind the picker makes.
                            return new CertificatePickerScreen(c, certificateKindOf(r.variant.toInt()));
                        }));
    ScreenRegistry::add(QStringLiteral("frmExpCert"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new ExpCertScreen(c);
                        }));
    ScreenRegistry::add(QStringLiteral("frmIDCards"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new IdCardsScreen(c, CardPerson::Pupil);
                        }));
    ScreenRegistry::add(QStringLiteral("frmStaffIDC"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new IdCardsScreen(c, CardPerson::Staff);
                        }));
    ScreenRegistry::add(QStringLiteral("frmIDCard"), withDb([](ScreenContext& c, const OpenRequest&) -> QWidget* {
                            return new IdCardSlotsScreen(c);
                        }));
}

} // namespace school::students
