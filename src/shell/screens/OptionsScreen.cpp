/*
 * Builds the Options screen as four tabs: school images with the SMS tag, signature switches, SMS,
 * reminder and school code, and the program's printer. load() fills every widget from the database
 * and the program printer settings while m_loading is true, so that the slots which write edits
 * back return early during filling; applyRights then enables each control by the user's rights.
 * After that, each edit is written at once: a switch when toggled, the school code and note when
 * the field is left, and the tag on Save. A failed switch write shows a message and puts the box
 * back. Printer choices change programPrinter() and are kept in QSettings by their buttons.
 */
#include "shell/screens/OptionsScreen.h"

#include "core/AppContext.h"
#include "core/SchoolImages.h"
#include "core/Workstation.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/ScreenWindow.h"
#include "core/Options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace school::ui {

// The small page drawn beside the orientation choice.
class PagePreview : public QWidget {
public:
    explicit PagePreview(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("picPreview"));
        // A fixed 110 x 110 area holds either page shape: lying it is 86 x 46 pixels, upright 56 x
        // 80, after the integer division by 15.
        setFixedSize(110, 110);
    }
    void setLandscape(bool landscape)
    {
        m_landscape = landscape;
        update();
    }
    bool landscape() const { return m_landscape; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        // 850 x 1200 twips upright, 1300 x 700 lying (15 twips to the pixel).
        const QSize page = m_landscape ? QSize(1300 / 15, 700 / 15) : QSize(850 / 15, 1200 / 15);
        QRect r(QPoint(0, 0), page);
        // Centres the page in the widget, e.g. 86 x 46 inside 110 x 110 leaves 12 pixels left and
        // right and 32 above and below.
        r.moveCenter(rect().center());
        // The shadow is the same rectangle moved 3 pixels right and down in translucent black,
        // drawn before the white page so the page covers all of it except the offset edge.
        p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
        p.fillRect(r, Qt::white);
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QColor(0xaa, 0xaa, 0xaa));
        // Grey "text" lines are drawn 6 pixels apart, starting 8 below the top edge and stopping 6
        // above the bottom edge, and are inset 6 pixels from each side.
        for (int y = r.top() + 8; y < r.bottom() - 6; y += 6)
            p.drawLine(r.left() + 6, y, r.right() - 6, y);
    }

private:
    bool m_landscape = false;
};

namespace {

const char* const kRightsTitle = "User Rights";

// New line edits have no parent; the layout they are added to gives them one. maxLength caps what
// the user can type.
QLineEdit* lineEdit(const char* name, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QCheckBox* checkBox(const char* name, const char* caption)
{
    auto* c = new QCheckBox(QString::fromLatin1(caption));
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// The tabs are added in a fixed order, and saveTag relies on it because it acts only while index 0
// (Images) is the current tab.
OptionsScreen::OptionsScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    auto* v = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildImagesTab(), QStringLiteral("Images"));
    m_tabs->addTab(buildSignaturesTab(), QStringLiteral("Signatures"));
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("SMS and School"));
    m_tabs->addTab(buildPrinterTab(), QStringLiteral("Printer"));
    v->addWidget(m_tabs);

    // The button frame.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("cmdClose"));
    // The Close button hides the window, as closeEvent does, so the screen and its state survive
    // for reopen().
    connect(close, &QPushButton::clicked, this, [this] { hideScreenWindow(this); });
    buttons->addWidget(close);
    v->addLayout(buttons);

    // load() runs last because it touches every widget pointer that the build functions set.
    load();
}


// Makes one framed picture and Browse button for each entry of schoolImages(), three to a grid
// row: the fifth image (i = 4) goes to row 1, column 1. Widget names and the two maps use
// image.row, not the grid position.
QWidget* OptionsScreen::buildImagesTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int i = 0;
    for (const SchoolImage& image : schoolImages()) {
        auto* box = new QGroupBox(image.caption);
        box->setObjectName(QStringLiteral("fraImage%1").arg(image.row));
        auto* bv = new QVBoxLayout(box);
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("Image%1").arg(image.row));
        picture->setFixedSize(200, 90);
        picture->setAlignment(Qt::AlignCenter);
        picture->setFrameShape(QFrame::StyledPanel);
        picture->setStyleSheet(QStringLiteral("background: white;"));
        auto* browseButton = new QPushButton(QStringLiteral("Browse..."));
        browseButton->setObjectName(QStringLiteral("cmdBrowse%1").arg(image.row));
        // The image row is copied into a plain int so that the lambda captures a value and not a
        // reference to the loop variable.
        const int row = image.row;
        connect(browseButton, &QPushButton::clicked, this, [this, row] { browse(row); });
        bv->addWidget(picture, 0, Qt::AlignHCenter);
        bv->addWidget(browseButton, 0, Qt::AlignHCenter);
        // showImage and applyRights find the picture and button through these maps, keyed by the
        // image row.
        m_images.insert(row, picture);
        m_browse.insert(row, browseButton);
        grid->addWidget(box, i / 3, i % 3);
        ++i;
    }
    v->addLayout(grid);

    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(new QLabel(QStringLiteral("Registrartion Tag")));
    m_tag = lineEdit("txtTag", 250);
    m_tag->setMaximumWidth(260);
    tagRow->addWidget(m_tag);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("cmdSave"));
    connect(m_save, &QPushButton::clicked, this, &OptionsScreen::saveTag);
    tagRow->addWidget(m_save);
    tagRow->addStretch();
    m_saveImages = new QPushButton(QStringLiteral("Save Images From Database"));
    m_saveImages->setObjectName(QStringLiteral("cmdSaveImages"));
    connect(m_saveImages, &QPushButton::clicked, this, &OptionsScreen::saveImagesFromDatabase);
    tagRow->addWidget(m_saveImages);
    v->addLayout(tagRow);
    return page;
}

// Each signature check box is registered in m_switches under its OptionSwitch value, so load and
// applyRights handle every switch in one loop. The toggled lambda also passes the box, so that a
// write that fails can put it back.
QWidget* OptionsScreen::buildSignaturesTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Signatures printed on documents"));
    auto* bv = new QVBoxLayout(box);
    const std::pair<OptionSwitch, QCheckBox*> boxes[] = {
        {OptionSwitch::PrincipalSign, checkBox("chkPrincipal", "Use Principal Sign on Reports")},
        {OptionSwitch::AdmissionSign, checkBox("chkAdmission", "Use Admission Incharge Sign on documents")},
        {OptionSwitch::AccountantSign, checkBox("chkAccountant", "Use Accountant Sign on Reports")},
        {OptionSwitch::ExamSign, checkBox("chkExam", "Use Controller of Exam Sign on Reports")},
    };
    for (const auto& [s, c] : boxes) {
        bv->addWidget(c);
        m_switches.insert(int(s), c);
        // The structured bindings are copied into ordinary locals, which the lambda can then
        // capture by value.
        const OptionSwitch sw = s;
        QCheckBox* cb = c;
        connect(c, &QCheckBox::toggled, this, [this, sw, cb](bool on) { switchToggled(sw, cb, on); });
    }
    v->addWidget(box);
    v->addStretch();
    return page;
}

// The reminder check box is also a switch in m_switches, and it controls whether the note field
// can be edited. The school code field accepts digits only.
QWidget* OptionsScreen::buildGeneralTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* sms = new QGroupBox(QStringLiteral("SMS"));
    auto* sv = new QVBoxLayout(sms);
    const std::pair<OptionSwitch, QCheckBox*> smsBoxes[] = {
        {OptionSwitch::SmsOnFee, checkBox("chkSmsFee", "Send SMS on receiving of Fee")},
        {OptionSwitch::SmsOnAttendance, checkBox("chkSmsAttendance", "Send SMS on attendance (Absent, Leave)")},
    };
    for (const auto& [s, c] : smsBoxes) {
        sv->addWidget(c);
        m_switches.insert(int(s), c);
        const OptionSwitch sw = s;
        QCheckBox* cb = c;
        connect(c, &QCheckBox::toggled, this, [this, sw, cb](bool on) { switchToggled(sw, cb, on); });
    }
    v->addWidget(sms);

    auto* note = new QGroupBox(QStringLiteral("Fee Reminder"));
    auto* nv = new QVBoxLayout(note);
    QCheckBox* useNote = checkBox("chkNote", "Use Fee Reminder note.");
    m_switches.insert(int(OptionSwitch::ReminderNote), useNote);
    connect(useNote, &QCheckBox::toggled, this,
            [this, useNote](bool on) { switchToggled(OptionSwitch::ReminderNote, useNote, on); });
    m_note = lineEdit("txtNote", 200);
    // editingFinished fires on Return or when focus leaves the field, so the note is stored at
    // that moment and not on every keystroke.
    connect(m_note, &QLineEdit::editingFinished, this, &OptionsScreen::noteLeft);
    nv->addWidget(useNote);
    nv->addWidget(m_note);
    v->addWidget(note);

    auto* school = new QGroupBox(QStringLiteral("School"));
    auto* form = new QFormLayout(school);
    m_schoolCode = lineEdit("txtSchoolCode", 6);
    // The validator allows 0 to 999999, which matches the 6-character limit. QLineEdit does not
    // emit editingFinished for input the validator does not accept, such as an empty field, so
    // such a value is never sent to schoolCodeLeft.
    m_schoolCode->setValidator(new QIntValidator(0, 999999, m_schoolCode));
    m_schoolCode->setMaximumWidth(100);
    connect(m_schoolCode, &QLineEdit::editingFinished, this, &OptionsScreen::schoolCodeLeft);
    form->addRow(QStringLiteral("School Code"), m_schoolCode);
    v->addWidget(school);
    v->addStretch();
    return page;
}

// The left side lists the installed printers with a button that makes one the program's printer.
// The right side holds the paper size and the orientation radios, with a live preview and a save
// button.
QWidget* OptionsScreen::buildPrinterTab()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Installed Printers:")));
    m_printers = new QListWidget;
    m_printers->setObjectName(QStringLiteral("lstPrinters"));
    left->addWidget(m_printers);
    m_currentPrinter = new QLabel;
    m_currentPrinter->setObjectName(QStringLiteral("lblPrinter"));
    m_currentPrinter->setWordWrap(true);
    left->addWidget(m_currentPrinter);
    m_setDefault = new QPushButton(QStringLiteral("Set as Default Printer"));
    m_setDefault->setObjectName(QStringLiteral("cmdSetDefault"));
    m_setDefault->setToolTip(QStringLiteral("The printer this program prints on; the system's settings are not changed."));
    connect(m_setDefault, &QPushButton::clicked, this, &OptionsScreen::setDefaultPrinter);
    left->addWidget(m_setDefault);
    h->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(new QLabel(QStringLiteral("Page Size")));
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cboPaperSize"));
    m_paper->setEditable(false);
    m_paper->addItems(paperSizeChoices());
    paperRow->addWidget(m_paper);
    m_paperNow = new QLabel;
    m_paperNow->setObjectName(QStringLiteral("lblPaperSize"));
    paperRow->addWidget(m_paperNow);
    paperRow->addStretch();
    right->addLayout(paperRow);

    auto* orientation = new QGroupBox(QStringLiteral("Page Orientation"));
    orientation->setObjectName(QStringLiteral("fraOrientation"));
    auto* ov = new QGridLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("Portrait"));
    m_portrait->setObjectName(QStringLiteral("optPortrait"));
    m_landscape = new QRadioButton(QStringLiteral("Landscape"));
    m_landscape->setObjectName(QStringLiteral("optLandscape"));
    // The group makes the two radios exclusive, so exactly one of them stays checked.
    auto* group = new QButtonGroup(this);
    group->addButton(m_portrait);
    group->addButton(m_landscape);
    // Only Portrait is connected: in the exclusive group, checking either button toggles Portrait,
    // so this one connection catches both choices.
    connect(m_portrait, &QRadioButton::toggled, this, &OptionsScreen::orientationChosen);
    m_preview = new PagePreview;
    m_saveSetting = new QPushButton(QStringLiteral("Save Setting"));
    m_saveSetting->setObjectName(QStringLiteral("cmdSaveSetting"));
    connect(m_saveSetting, &QPushButton::clicked, this, &OptionsScreen::savePaperAndOrientation);
    ov->addWidget(m_portrait, 0, 0);
    ov->addWidget(m_landscape, 1, 0);
    // The preview spans the three grid rows beside the radios and the save button.
    ov->addWidget(m_preview, 0, 1, 3, 1);
    ov->addWidget(m_saveSetting, 2, 0);
    right->addWidget(orientation);
    right->addStretch();
    h->addLayout(right, 1);
    return page;
}

void OptionsScreen::showTab(int index)
{
    // Indexes outside the tab range are ignored, so the current tab stays as it is.
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void OptionsScreen::reopen()
{
    load();
}

void OptionsScreen::closeEvent(QCloseEvent* event)
{
    // Closing only hides the screen.
    event->ignore();
    hideScreenWindow(this);
}

void OptionsScreen::load()
{
    // While this is true, switchToggled, schoolCodeLeft, noteLeft and orientationChosen do not
    // write, so filling the widgets does not store anything back.
    m_loading = true;
    fillPrinters();
    showPrinterSettings();
    // Each load starts on the Images tab.
    m_tabs->setCurrentIndex(0);
    for (const SchoolImage& image : schoolImages())
        showImage(image.row);
    // Without a database only the printer settings and images are shown, and the switches and text
    // fields keep their previous values.
    if (hasDb()) {
        try {
            // The option rows are prepared before the state is read from them.
            prepareOptionsRows(db());
            const OptionsState s = loadOptionsState(db());
            for (auto it = m_switches.begin(); it != m_switches.end(); ++it)
                it.value()->setChecked(s.get(OptionSwitch(it.key())));
            m_tag->setText(s.smsSignature);
            m_schoolCode->setText(QString::number(s.schoolCode));
            m_note->setText(s.reminderText);
        } catch (const DbError& e) {
            // A database error is reported, but loading continues so that rights are still applied
            // and m_loading is cleared.
            showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
        }
    }
    // Rights are applied after the switches are set, because the note field's enabled state
    // depends on the reminder box being checked.
    applyRights();
    m_loading = false;
}

// The general-options right governs the browse buttons, the tag with its Save button and the
// school code. Each switch is checked separately with canChangeSwitch. The note needs both the
// general right and a checked reminder box.
void OptionsScreen::applyRights()
{
    const UserRights& r = rights();
    const bool general = canChangeGeneralOptions(r);
    for (QPushButton* b : std::as_const(m_browse))
        b->setEnabled(general);
    m_save->setEnabled(general);
    m_tag->setEnabled(general);
    m_schoolCode->setEnabled(general);
    for (auto it = m_switches.begin(); it != m_switches.end(); ++it)
        it.value()->setEnabled(canChangeSwitch(r, OptionSwitch(it.key())));
    // The ReminderNote box always exists here, since buildGeneralTab inserts it.
    m_note->setEnabled(general && m_switches.value(int(OptionSwitch::ReminderNote))->isChecked());
}

void OptionsScreen::showImage(int row)
{
    // Rows that have no picture label are ignored.
    QLabel* label = m_images.value(row);
    if (!label)
        return;
    QPixmap p;
    const QString path = findImageFile(m_ctx.app.paths.monoFolder, row);
    // A missing file and an unreadable file both show "(none)" in place of a picture.
    if (path.isEmpty() || !p.load(path)) {
        label->clear();
        label->setText(QStringLiteral("(none)"));
        return;
    }
    // Fits the picture into the label less a 4-pixel margin while keeping its proportions: a 400 x
    // 100 picture in the 200 x 90 label becomes 196 x 49.
    label->setPixmap(p.scaled(label->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void OptionsScreen::browse(int row)
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select picture"), QString(),
                                                      QStringLiteral("Graphics Files (*.jpg *.jpeg *.png *.gif *.bmp)"));
    // Cancelling the dialog gives an empty path.
    if (path.isEmpty())
        return;   // cancelled: nothing changes
    chooseImage(row, path);
}

bool OptionsScreen::chooseImage(int row, const QString& path)
{
    // Returns false without a database or when storing fails. The picture is shown again only
    // after it has been stored.
    if (!hasDb())
        return false;
    if (!attempt([&] { storeSchoolImage(db(), rights(), row, path, m_ctx.app.paths.monoFolder); }))
        return false;
    showImage(row);
    return true;
}

// Writes the database's images to the image folder, then the title lines. The name comes from the
// Valu of Options row 2, and the second line joins rows 6 and 19 with ", City : ". No title lines
// are written when the name is empty.
void OptionsScreen::saveImagesFromDatabase()
{
    if (!hasDb())
        return;
    attempt([&] {
        writeImagesFromDatabase(db(), m_ctx.app.paths.monoFolder);
        Db& d = db();
        using C = Options::Column;
        const QString name = Options::text(d, 2, C::Valu).trimmed();
        if (!name.isEmpty())
            writeTitleLines(m_ctx.app.paths, name,
                                 Options::text(d, 6, C::Valu).trimmed() + QStringLiteral(", City : ") +
                                     Options::text(d, 19, C::Valu).trimmed());
    });
    // All pictures are shown again, whether or not the write succeeded.
    for (const SchoolImage& image : schoolImages())
        showImage(image.row);
}

// Stores one switch as soon as it is toggled. The note field follows the reminder box even during
// load, so it is enabled only when the box is checked and the user has the general right.
void OptionsScreen::switchToggled(OptionSwitch s, QCheckBox* box, bool on)
{
    if (s == OptionSwitch::ReminderNote)
        m_note->setEnabled(on && canChangeGeneralOptions(rights()));
    // No write happens during load or without a database.
    if (m_loading || !hasDb())
        return;
    try {
        setOptionSwitch(db(), rights(), s, on);
        // On success the box already shows what is stored.
        return;
    } catch (const RightsError& e) {
        showMessage(this, MessageIcon::Error, QString::fromLatin1(kRightsTitle), e.message());
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    // Not written: the box shows what is stored.
    m_loading = true;
    box->setChecked(!on);
    m_loading = false;
}

// The trimmed text must parse as an integer, or nothing happens.
void OptionsScreen::schoolCodeLeft()
{
    if (m_loading || !hasDb())
        return;
    bool ok = false;
    const int code = m_schoolCode->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    try {
        setSchoolCode(db(), rights(), code);
        // The program's institution code changes only after the database accepted the new code.
        m_ctx.app.institutionCode = code;
    } catch (const RightsError& e) {
        showMessage(this, MessageIcon::Error, QString::fromLatin1(kRightsTitle), e.message());
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
}

void OptionsScreen::noteLeft()
{
    if (m_loading || !hasDb())
        return;
    try {
        setReminderText(db(), rights(), m_note->text());
    } catch (const RightsError& e) {
        showMessage(this, MessageIcon::Error, QString::fromLatin1(kRightsTitle), e.message());
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
}

void OptionsScreen::saveTag()
{
    // Acts only while the Images tab, which holds the tag field, is the current tab.
    if (!hasDb() || m_tabs->currentIndex() != 0)
        return;
    try {
        // The running program's SMS signature is updated, trimmed, only when setSmsSignature
        // returns true.
        if (setSmsSignature(db(), rights(), m_tag->text()))
            m_ctx.app.smsSignature = m_tag->text().trimmed();
    } catch (const RightsError& e) {
        showMessage(this, MessageIcon::Error, QString::fromLatin1(kRightsTitle), e.message());
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
}

void OptionsScreen::fillPrinters()
{
    m_printers->clear();
    // The program's own printer is highlighted, or the system default when the program has none
    // set.
    const QString chosen = programPrinter().printerName.isEmpty() ? QPrinterInfo::defaultPrinterName()
                                                                  : programPrinter().printerName;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        auto* item = new QListWidgetItem(name, m_printers);
        if (name == chosen)
            m_printers->setCurrentItem(item);
    }
    // With no printers installed, a placeholder row is added. It has no flags, so it cannot be
    // selected, and setDefaultPrinter refuses it.
    if (m_printers->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("(no printer installed)"), m_printers);
        item->setFlags(Qt::NoItemFlags);
    }
}

void OptionsScreen::showPrinterSettings()
{
    const PrinterSettings& p = programPrinter();
    m_currentPrinter->setText(QStringLiteral("This program prints on: ") +
                              (p.printerName.isEmpty() ? QStringLiteral("the system's default printer") : p.printerName));
    // The flag is saved and restored, because this runs both inside load (flag already true) and
    // after the button actions (flag false).
    const bool was = m_loading;
    m_loading = true;
    // A negative choice means the stored paper code has no entry in the list, and the combo keeps
    // its current selection.
    const int choice = paperChoiceForCode(p.paperSize);
    if (choice >= 0)
        m_paper->setCurrentIndex(choice);
    m_paperNow->setText(QStringLiteral("now: ") + paperSizeText(p.paperSize));
    (p.orientation == kLandscape ? m_landscape : m_portrait)->setChecked(true);
    // The preview is also set directly, because setChecked on a radio that is already checked
    // emits nothing.
    m_preview->setLandscape(p.orientation == kLandscape);
    m_loading = was;
}

void OptionsScreen::setDefaultPrinter()
{
    QListWidgetItem* item = m_printers->currentItem();
    // Returns when no row is selected or the row is the disabled placeholder.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    // Only the program's printer changes. It is kept in the application's QSettings.
    programPrinter().printerName = item->text();
    QSettings settings;
    programPrinter().save(settings);
    showMessage(this, MessageIcon::Information, QStringLiteral("Default Printer"), item->text() + QStringLiteral(" : is now set as default printer."));
    showPrinterSettings();
}

// The preview follows the radios at all times, but the orientation is written only outside load.
void OptionsScreen::orientationChosen()
{
    const bool landscape = m_landscape->isChecked();
    m_preview->setLandscape(landscape);
    if (m_loading)
        return;
    // Takes effect at once for this run; "Save Setting" keeps it.
    programPrinter().orientation = landscape ? kLandscape : kPortrait;
}

// The paper code comes from the combo's index through paperCodeForChoice. Both settings are kept
// in QSettings and shown again.
void OptionsScreen::savePaperAndOrientation()
{
    PrinterSettings& p = programPrinter();
    p.paperSize = paperCodeForChoice(m_paper->currentIndex());
    p.orientation = m_landscape->isChecked() ? kLandscape : kPortrait;
    QSettings settings;
    p.save(settings);
    showPrinterSettings();
    showMessage(this, MessageIcon::Information, QStringLiteral("Setting"), QStringLiteral("Setting saved succesfully."));
}

} // namespace school::ui
