// frmAPICon, "API Setting": chooses the SMS gateway, keeps its settings and sends a test message.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"
#include "sms/SmsGateway.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace school::sms {

class ApiSettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTestText = 150;

    // `gateway` is the one whose settings the window keeps current (the program's gateway).
    ApiSettingsScreen(Db& db, const UserRights& rights, SmsGateway& gateway, QWidget* parent = nullptr);
    // On the program's database, rights and gateway.
    explicit ApiSettingsScreen(QWidget* parent = nullptr);
    ~ApiSettingsScreen() override;

    bool serverConnected() const { return m_connected; }

signals:
    // After each "Check" has its answer.
    void checked(bool connected);
    // After "Send SMS for Testing" has its answer.
    void testFinished(const school::sms::SendResult& result);

private:
    void build();
    void load();
    GatewayKind chosenKind() const;
    void setChosenKind(GatewayKind kind);
    void enableFrames(GatewayKind kind);
    GatewaySettings fromFields(GatewayKind kind) const;
    void kindChosen(GatewayKind kind);
    void check();
    void showStatus(bool connected);
    void save();
    void sendTest();
    void limitTestText();

    Db& m_db;
    const UserRights& m_rights;
    SmsGateway& m_gateway;
    GatewayKind m_kind = GatewayKind::None;
    bool m_connected = false;
    bool m_sending = false;   // a test message is on its way (the wait cursor is up)

    QRadioButton* m_optNone;
    QRadioButton* m_optPhone;
    QRadioButton* m_optProvider;
    QGroupBox* m_fraPhone;
    QGroupBox* m_fraProvider;
    QLineEdit* m_phoneUser;
    QLineEdit* m_phonePassword;
    QLineEdit* m_phoneAddress;
    QLineEdit* m_brand;
    QLineEdit* m_secret;
    QLineEdit* m_token;
    QLineEdit* m_url;
    QPlainTextEdit* m_testText;
    QLineEdit* m_testMobile;
    QPushButton* m_cmdSendTest;
    QLabel* m_status;
    QLabel* m_plainHttp = nullptr;
    QPushButton* m_cmdCheck;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdClose;
};

} // namespace school::sms
