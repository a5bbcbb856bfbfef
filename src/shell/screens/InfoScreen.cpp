/*
 * Shows and edits the school's own record: nine text fields and a logo. The constructor builds the
 * form around a centred frame and ends with load(). load() enables Save and Browse according to
 * the user's rights, makes sure the rows exist, fills the fields and shows picture 1 from Options.
 * save() checks and writes the fields, then copies the name, address and phone into the
 * program-wide context and rewrites the login screen's title file. A logo is stored as soon as it
 * is chosen, apart from Save.
 */
#include "shell/screens/InfoScreen.h"

#include "core/AppContext.h"
#include "core/SchoolImages.h"
#include "core/Workstation.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/ScreenWindow.h"
#include "core/Options.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// Every field is limited to 250 characters and is at least 360 pixels wide.
QLineEdit* box(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(250);
    e->setMinimumWidth(360);
    return e;
}

// Plain push button named for lookup by object name.
QPushButton* button(const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

InfoScreen::InfoScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Institution Iformation"));

    auto* outer = new QVBoxLayout(this);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("Frame1"));
    outer->addStretch(1);
    outer->addWidget(frame, 0, Qt::AlignHCenter);
    outer->addStretch(2);   // the frame sits a little above the middle

    auto* fv = new QVBoxLayout(frame);
    auto* h = new QHBoxLayout;
    fv->addLayout(h);
    auto* form = new QFormLayout;
    m_name = box("txtName");
    m_head = box("txtHead");
    m_contact = box("txtContact");
    m_headContact = box("txtHeadContact");
    m_address = box("txtAddress");
    m_type = box("txtType");
    m_website = box("txtWebsite");
    m_email = box("txtEmail");
    m_city = box("txtCity");
    m_city->setPlaceholderText(QStringLiteral("City"));
    form->addRow(QStringLiteral("Institution Name:"), m_name);
    form->addRow(QStringLiteral("Institution Head:"), m_head);
    form->addRow(QStringLiteral("Institution Contact Number:"), m_contact);
    form->addRow(QStringLiteral("Contact Number of the Head:"), m_headContact);
    form->addRow(QStringLiteral("Institution Address:"), m_address);
    form->addRow(QStringLiteral("Institution Type:"), m_type);
    form->addRow(QStringLiteral("Web Site:"), m_website);
    form->addRow(QStringLiteral("Email Address:"), m_email);
    form->addRow(QStringLiteral("City:"), m_city);
    h->addLayout(form);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Institution Logo:")));
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setFixedSize(160, 160);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    m_logo->setStyleSheet(QStringLiteral("background: white;"));
    right->addWidget(m_logo);
    m_browse = button("cmdBrowse", "Browse for logo...");
    connect(m_browse, &QPushButton::clicked, this, &InfoScreen::browseLogo);
    right->addWidget(m_browse);
    right->addStretch();
    h->addSpacing(16);
    h->addLayout(right);

    auto* buttons = new QHBoxLayout;
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    buttons->addWidget(m_status);
    buttons->addStretch();
    m_save = button("cmdSave", "Save");
    QPushButton* clearButton = button("cmdClear", "Clear");
    QPushButton* close = button("cmdClose", "Close");
    connect(m_save, &QPushButton::clicked, this, &InfoScreen::save);
    connect(clearButton, &QPushButton::clicked, this, &InfoScreen::clear);
    // Close goes through closeScreenWindow rather than closing this widget directly.
    connect(close, &QPushButton::clicked, this, [this] { closeScreenWindow(this); });
    buttons->addWidget(m_save);
    buttons->addWidget(clearButton);
    buttons->addWidget(close);
    fv->addSpacing(8);
    fv->addLayout(buttons);

    // Called last, because load() fills widgets created above.
    load();
}


// Values are taken as typed; trimming happens only in save() for the program-wide copies.
InstitutionFields InfoScreen::fields() const
{
    InstitutionFields f;
    f.name = m_name->text();
    f.head = m_head->text();
    f.contact = m_contact->text();
    f.headContact = m_headContact->text();
    f.address = m_address->text();
    f.type = m_type->text();
    f.website = m_website->text();
    f.email = m_email->text();
    f.city = m_city->text();
    return f;
}

void InfoScreen::setFields(const InstitutionFields& f)
{
    m_name->setText(f.name);
    m_head->setText(f.head);
    m_contact->setText(f.contact);
    m_headContact->setText(f.headContact);
    m_address->setText(f.address);
    m_type->setText(f.type);
    m_website->setText(f.website);
    m_email->setText(f.email);
    m_city->setText(f.city);
}

// Reopening the screen reloads everything from the database, discarding unsaved edits.
void InfoScreen::reopen()
{
    load();
}

void InfoScreen::load()
{
    m_status->clear();
    // Rights are applied even without a database; Clear stays enabled either way.
    const bool editable = canEditInstitution(rights());
    m_save->setEnabled(editable);
    m_browse->setEnabled(editable);
    if (!hasDb())
        return;
    try {
        // Missing rows are created before reading, so loadInstitution finds them.
        ensureInstitutionRows(db());
        setFields(loadInstitution(db()));
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    // The logo is refreshed even when loading the fields failed.
    showLogo();
}

void InfoScreen::showLogo()
{
    QPixmap p;
    QByteArray bytes;
    try {
        // Picture slot 1 holds the logo; a database error counts as no logo.
        if (hasDb())
            bytes = Options::picture(db(), 1);
    } catch (const DbError&) {
        bytes.clear();
    }
    if (!bytes.isEmpty() && p.loadFromData(bytes))
        m_logo->setPixmap(p.scaled(m_logo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_logo->clear();
}

void InfoScreen::save()
{
    m_status->clear();
    const InstitutionFields f = fields();
    // Whatever field the problem is about, the focus goes to the name.
    if (auto problem = institutionProblem(f)) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Information"), *problem);
        m_name->setFocus();
        return;
    }
    // Checking happens even without a database; only the write needs one.
    if (!hasDb())
        return;
    try {
        saveInstitution(db(), rights(), f);
    } catch (const RightsError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("User Rights"), e.message());
        return;
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
        return;
    }
    // The program-wide values read from these rows follow at once.
    m_ctx.app.schoolName = f.name.trimmed();
    // Address and city joined by one space, for example "12 Main Road" and "Springfield" give "12
    // Main Road Springfield"; an empty city leaves a trailing space.
    m_ctx.app.schoolAddress = f.address.trimmed() + QLatin1Char(' ') + f.city.trimmed();
    m_ctx.app.schoolPhone = f.contact.trimmed();
    // A failure to write the title file does not undo the save; it only changes the status text.
    if (!writeTitleLines(m_ctx.app.paths, f.name.trimmed(), f.address.trimmed() + QLatin1Char(' ') + f.city.trimmed()))
        m_status->setText(QStringLiteral("Saved. The title file of the login screen could not be written."));
    else
        m_status->setText(QStringLiteral("Saved."));
}

// Only the screen is emptied; the stored fields and the stored logo stay until the next save or
// logo choice.
void InfoScreen::clear()
{
    setFields(InstitutionFields());
    m_logo->clear();
    m_status->clear();
    m_name->setFocus();
}

void InfoScreen::browseLogo()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select logo"), QString(),
                                                      QStringLiteral("Graphics Files (*.bmp *.ico *.jpg *.jpeg *.gif *.png)"));
    if (path.isEmpty())
        return;
    // The logo is stored at once, not on Save.
    chooseLogo(path);
}

bool InfoScreen::chooseLogo(const QString& path)
{
    if (!hasDb())
        return false;
    // Stores the file as picture 1 under the user's rights; on failure the shown logo is left as
    // it was.
    if (!attempt([&] { storeSchoolImage(db(), rights(), 1, path, m_ctx.app.paths.monoFolder); }))
        return false;
    showLogo();
    return true;
}

} // namespace school::ui
