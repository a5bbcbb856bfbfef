/*
 * Settings window for the SMS gateway: pick no SMS, the smartphone or the provider, edit each
 * one's credentials, check the server, save, and send a test message. The constructor builds the
 * widgets, then load fills the fields and hands the stored settings to the shared gateway.
 * Clicking an option saves only the kind at once and re-checks the previous option when that is
 * refused; Save writes every field after missingForSaving finds nothing missing. Each accepted
 * change goes to m_gateway.setSettings, so check and sendTest use what the window shows.
 * Asynchronous calls disable their button until the callback runs, and m_sending tracks the wait
 * cursor.
 */
#include "sms/screens/ApiSettingsScreen.h"

#include "core/AppContext.h"
#include "sms/screens/SmsResultBox.h"
#include "core/screens/Messages.h"
#include "core/screens/ScreenKit.h"
#include "core/Refusal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace school::sms {

namespace {

// Throws when no database is open, so the default constructor fails before any widget exists.
Db& programDb()
{
    if (!app().db)
        throw DbError(QStringLiteral("The database is not open."));
    return *app().db;
}

// A setting as the field shows it: the placeholder "0" stays out of sight.
QString shown(const QString& value)
{
    return isSet(value) ? value : QString();
}

// Masked fields use password echo; the length limit defaults to 200 characters.
QLineEdit* lineEdit(const char* name, bool masked = false, int maxLength = 200)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setMinimumWidth(180);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// Delegates to the full constructor with the program-wide database, rights and gateway.
ApiSettingsScreen::ApiSettingsScreen(QWidget* parent)
    : ApiSettingsScreen(programDb(), app().rights, programGateway(), parent)
{
}

ApiSettingsScreen::ApiSettingsScreen(Db& db, const UserRights& rights, SmsGateway& gateway, QWidget* parent)
    : QWidget(parent), m_db(db), m_rights(rights), m_gateway(gateway)
{
    setObjectName(QStringLiteral("frmAPICon"));
    setWindowTitle(QStringLiteral("API Setting"));
    build();
    load();
}

// Undoes the setOverrideCursor from sendTest when the window goes while m_sending is still set,
// i.e. before the answer's callback has run.
ApiSettingsScreen::~ApiSettingsScreen()
{
    if (m_sending)
        QApplication::restoreOverrideCursor();
}

void ApiSettingsScreen::build()
{
    auto* root = new QVBoxLayout(this);

    // The three options.
    auto* options = new QHBoxLayout;
    m_optNone = new QRadioButton(QStringLiteral("No SMS"));
    m_optNone->setObjectName(QStringLiteral("optNoSms"));
    m_optPhone = new QRadioButton(QStringLiteral("SMART Phone"));
    m_optPhone->setObjectName(QStringLiteral("optSmartPhone"));
    m_optProvider = new QRadioButton(QStringLiteral("Network Provider API"));
    m_optProvider->setObjectName(QStringLiteral("optProvider"));
    // The button ids are GatewayKind values, so idClicked can turn the id back into a kind.
    auto* group = new QButtonGroup(this);
    group->addButton(m_optNone, int(GatewayKind::None));
    group->addButton(m_optPhone, int(GatewayKind::Smartphone));
    group->addButton(m_optProvider, int(GatewayKind::Provider));
    options->addWidget(m_optNone);
    options->addWidget(m_optPhone);
    options->addWidget(m_optProvider);
    options->addStretch();
    root->addLayout(options);

    // The two gateways' settings, side by side.
    auto* frames = new QHBoxLayout;
    m_fraPhone = new QGroupBox(QStringLiteral("SMART Phone"));
    m_fraPhone->setObjectName(QStringLiteral("fraSmartPhone"));
    auto* phoneForm = new QFormLayout(m_fraPhone);
    m_phoneUser = lineEdit("txtUserName");
    m_phonePassword = lineEdit("txtPassword", true);
    m_phoneAddress = lineEdit("txtIPAddress");
    m_phoneAddress->setPlaceholderText(QStringLiteral("http://192.168.1.20:8090"));
    phoneForm->addRow(QStringLiteral("User Name:"), m_phoneUser);
    phoneForm->addRow(QStringLiteral("Password:"), m_phonePassword);
    phoneForm->addRow(QStringLiteral("IP Address:"), m_phoneAddress);
    frames->addWidget(m_fraPhone, 1);

    m_fraProvider = new QGroupBox(QStringLiteral("Network Provider API"));
    m_fraProvider->setObjectName(QStringLiteral("fraProvider"));
    auto* providerForm = new QFormLayout(m_fraProvider);
    m_brand = lineEdit("txtBrandName");
    m_secret = lineEdit("txtApiPassword", true);
    m_token = lineEdit("txtApiText", true);
    m_url = lineEdit("txtApiUrl");
    m_url->setPlaceholderText(QStringLiteral("https://"));
    providerForm->addRow(QStringLiteral("Brand Name:"), m_brand);
    providerForm->addRow(QStringLiteral("Password:"), m_secret);
    providerForm->addRow(QStringLiteral("API Text:"), m_token);
    providerForm->addRow(QStringLiteral("API URL:"), m_url);
    frames->addWidget(m_fraProvider, 1);
    root->addLayout(frames);

    // The test message.
    auto* test = new QGroupBox;
    test->setObjectName(QStringLiteral("fraTest"));
    auto* testForm = new QFormLayout(test);
    m_testText = new QPlainTextEdit;
    m_testText->setObjectName(QStringLiteral("txtSendText"));
    m_testText->setTabChangesFocus(true);
    m_testText->setPlainText(QStringLiteral("This is a test message\nfor GSM port testing"));
    m_testText->setFixedHeight(m_testText->fontMetrics().lineSpacing() * 4 + 12);
    m_testMobile = lineEdit("txtMobile", false, 11);
    m_testMobile->setPlaceholderText(QStringLiteral("03xxxxxxxxx"));
    m_cmdSendTest = new QPushButton(QStringLiteral("Send SMS for Testing"));
    m_cmdSendTest->setObjectName(QStringLiteral("cmdSendTest"));
    auto* mobileRow = new QHBoxLayout;
    mobileRow->addWidget(m_testMobile);
    mobileRow->addWidget(m_cmdSendTest);
    testForm->addRow(QStringLiteral("Send Text "), m_testText);
    testForm->addRow(QStringLiteral("To mobile #"), mobileRow);
    root->addWidget(test);

    // The gateway's secrets travel in the request: warn while the address is plain http.
    m_plainHttp = new QLabel(QStringLiteral("This address starts with http://: the user name, password and token "
                                            "travel unencrypted. Use https:// when the gateway offers it."));
    m_plainHttp->setObjectName(QStringLiteral("lblPlainHttp"));
    m_plainHttp->setWordWrap(true);
    m_plainHttp->setStyleSheet(QStringLiteral("QLabel { color: #b00020; }"));
    m_plainHttp->hide();
    root->addWidget(m_plainHttp);
    // The warning is recomputed on every edit of either address. Because setText emits
    // textChanged, it also appears for addresses filled in by load.
    auto warnHttp = [this] {
        m_plainHttp->setVisible(sentInClear(m_phoneAddress->text()) || sentInClear(m_url->text()));
    };
    connect(m_phoneAddress, &QLineEdit::textChanged, this, warnHttp);
    connect(m_url, &QLineEdit::textChanged, this, warnHttp);

    // Status and actions.
    auto* bottom = new QHBoxLayout;
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumWidth(180);
    m_status->setMargin(4);
    m_cmdCheck = new QPushButton(QStringLiteral("Check"));
    m_cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    m_cmdSave = new QPushButton(QStringLiteral("Save"));
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdClose = new QPushButton(QStringLiteral("Close"));
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    bottom->addWidget(m_status);
    bottom->addStretch();
    bottom->addWidget(m_cmdCheck);
    bottom->addWidget(m_cmdSave);
    bottom->addWidget(m_cmdClose);
    root->addLayout(bottom);

    // Enter moves on to the next field.
    for (QLineEdit* e : {m_phoneUser, m_phonePassword, m_phoneAddress, m_brand, m_secret, m_token, m_url, m_testMobile})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    connect(group, &QButtonGroup::idClicked, this, [this](int id) { kindChosen(GatewayKind(id)); });
    connect(m_cmdCheck, &QPushButton::clicked, this, &ApiSettingsScreen::check);
    connect(m_cmdSave, &QPushButton::clicked, this, &ApiSettingsScreen::save);
    connect(m_cmdSendTest, &QPushButton::clicked, this, &ApiSettingsScreen::sendTest);
    connect(m_cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_testText, &QPlainTextEdit::textChanged, this, &ApiSettingsScreen::limitTestText);

    // The status reads "not connected" until a check answers.
    showStatus(false);
}

// On a rights or database error a warning is shown and loading continues with a
// default-constructed GatewaySettings.
void ApiSettingsScreen::load()
{
    GatewaySettings s;
    try {
        s = GatewaySettings::loadForSettings(m_db, m_rights);
    } catch (const RightsError& e) {
        ui::warn(this, rightsTitle(), e.message());
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
    m_phoneUser->setText(shown(s.phoneUser));
    m_phonePassword->setText(shown(s.phonePassword));
    m_phoneAddress->setText(shown(s.phoneAddress));
    m_brand->setText(shown(s.providerBrand));
    m_secret->setText(shown(s.providerSecret));
    m_token->setText(shown(s.providerToken));
    m_url->setText(shown(s.providerUrl));
    // m_kind remembers the stored kind, so kindChosen can ignore a repeated click and restore the
    // option after a refusal.
    m_kind = s.kind;
    setChosenKind(s.kind);
    enableFrames(s.kind);
    m_gateway.setSettings(s);
    if (s.kind != GatewayKind::None)
        check();
}

GatewayKind ApiSettingsScreen::chosenKind() const
{
    if (m_optPhone->isChecked())
        return GatewayKind::Smartphone;
    if (m_optProvider->isChecked())
        return GatewayKind::Provider;
    return GatewayKind::None;
}

// The button's signals are blocked while it is checked in code.
void ApiSettingsScreen::setChosenKind(GatewayKind kind)
{
    QRadioButton* b = kind == GatewayKind::Smartphone ? m_optPhone
                      : kind == GatewayKind::Provider ? m_optProvider
                                                      : m_optNone;
    const QSignalBlocker block(b);
    b->setChecked(true);
}

void ApiSettingsScreen::enableFrames(GatewayKind kind)
{
    m_fraPhone->setEnabled(kind == GatewayKind::Smartphone);
    m_fraProvider->setEnabled(kind == GatewayKind::Provider);
}

// For None only the kind is set and every field is left empty; otherwise the fields of both
// gateways are taken, each trimmed.
GatewaySettings ApiSettingsScreen::fromFields(GatewayKind kind) const
{
    GatewaySettings s;
    s.kind = kind;
    if (kind == GatewayKind::None)
        return s;
    s.phoneUser = m_phoneUser->text().trimmed();
    s.phonePassword = m_phonePassword->text().trimmed();
    s.phoneAddress = m_phoneAddress->text().trimmed();
    s.providerBrand = m_brand->text().trimmed();
    s.providerSecret = m_secret->text().trimmed();
    s.providerToken = m_token->text().trimmed();
    s.providerUrl = m_url->text().trimmed();
    return s;
}

// Only the kind is stored at this point. On success the gateway gets the current field values,
// which may differ from the saved ones until Save is pressed.
void ApiSettingsScreen::kindChosen(GatewayKind kind)
{
    if (kind == m_kind)
        return;
    if (!ui::attempt(this, [&] { saveGatewayKind(m_db, m_rights, kind); })) {
        setChosenKind(m_kind);
        return;
    }
    m_kind = kind;
    enableFrames(kind);
    m_gateway.setSettings(fromFields(kind));
}

// With no gateway chosen nothing is asked, and the status shows not connected. Otherwise Check
// stays disabled until the server check's callback runs.
void ApiSettingsScreen::check()
{
    if (chosenKind() == GatewayKind::None) {
        showStatus(false);
        emit checked(false);
        return;
    }
    m_cmdCheck->setEnabled(false);
    m_gateway.checkSmsServer(this, [this](bool ok) {
        m_cmdCheck->setEnabled(true);
        showStatus(ok);
        emit checked(ok);
    });
}

void ApiSettingsScreen::showStatus(bool connected)
{
    m_connected = connected;
    m_status->setText(connected ? QStringLiteral("Server Connected") : QStringLiteral("Server Not Connected"));
    m_status->setStyleSheet(connected ? QStringLiteral("QLabel { background-color: #2e9d46; color: white; }")
                                      : QStringLiteral("QLabel { background-color: #f39c2c; color: black; }"));
}

// A refusal points at the first missing field through settingsFieldName. After saving, m_kind and
// the gateway take what saveGatewaySettings returned rather than the fields as they were.
void ApiSettingsScreen::save()
{
    const GatewaySettings wanted = fromFields(chosenKind());
    if (auto p = missingForSaving(wanted)) {
        ui::showRefusal(this, Refusal(p->title, p->message, settingsFieldName(p->field), Refusal::Severity::Warning));
        return;
    }
    GatewaySettings saved;
    if (!ui::attempt(this, [&] { saved = saveGatewaySettings(m_db, m_rights, wanted); }))
        return;
    m_kind = saved.kind;
    m_gateway.setSettings(saved);
    // Only the provider fields are cleared here; the smartphone fields keep their text.
    if (saved.kind == GatewayKind::None) {
        m_brand->clear();
        m_secret->clear();
        m_token->clear();
        m_url->clear();
    }
    check();
    ui::inform(this, QStringLiteral("Saved"), QStringLiteral("API information Saved"));
}

// Emptiness is checked on the trimmed text, but the text is sent as typed; the number must pass
// isValidMobile.
void ApiSettingsScreen::sendTest()
{
    const QString text = m_testText->toPlainText();
    if (text.trimmed().isEmpty()) {
        ui::warn(this, QStringLiteral("Message"), QStringLiteral("Enter messgae to send."));
        m_testText->setFocus();
        return;
    }
    const QString mobile = m_testMobile->text();
    if (!isValidMobile(mobile)) {
        ui::warn(this, QStringLiteral("Mobile No"), QStringLiteral("Enter Mobile Number in it proper format."));
        m_testMobile->setFocus();
        return;
    }
    // The button is disabled and m_sending set before the request leaves, so the callback and the
    // destructor agree on who restores the cursor.
    m_cmdSendTest->setEnabled(false);
    m_sending = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_gateway.sendSms(text, mobile, this, [this](const SendResult& r) {
        m_sending = false;
        QApplication::restoreOverrideCursor();
        m_cmdSendTest->setEnabled(true);
        emit testFinished(r);
        showSmsResult(this, r);
    });
}

// Longer text is cut to kMaxTestText with the widget's signals blocked, so setPlainText does not
// trigger this slot again; the cursor goes to the end.
void ApiSettingsScreen::limitTestText()
{
    const QString t = m_testText->toPlainText();
    if (t.size() <= kMaxTestText)
        return;
    const QSignalBlocker block(m_testText);
    m_testText->setPlainText(t.left(kMaxTestText));
    m_testText->moveCursor(QTextCursor::End);
}

} // namespace school::sms
