/*
 * Drives the API settings window against a fake HTTP gateway and a real schema. The fixture stores
 * Smartphone settings straight into Options rows 12 to 14 and row 22, opens the window on the
 * shared SmsGateway, and reads the rows back to see what the window saved. MessageBoxes records
 * every message the window shows, so a test reads the last one instead of clicking it away. The
 * tests cover opening with stored or empty settings, the Save right on the option buttons, the
 * field checks on Save, and the test message with its length limits, URL encoding and error text.
 */
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "sms/FakeGateway.h"
#include "sms/screens/ApiSettingsScreen.h"
#include "core/screens/Messages.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

using namespace school;
using namespace school::sms;
using school::test::DbTest;
using school::test::FakeGateway;

namespace {

// Answers every message the screen shows and remembers its title and text.
class MessageBoxes {
public:
    // With no message shown yet, value() on an out-of-range index returns an empty string.
    QString last() const { return seen().value(seen().size() - 1); }
    QStringList seen() const
    {
        QStringList out;
        for (const auto& m : m_sink.shown)
            out << (m.title + " | " + m.text);
        return out;
    }
private:
    ui::RecordingSink m_sink;
};

class ApiSettingsScreenTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped dialect has no database, so nothing below may run.
        if (IsSkipped())
            return;
        ensureSchema(db());
        rights = UserRights::all();
        // The timeouts are set on the gateway before any window exists, since open() hands this
        // same gateway to the window.
        gateway.setTimeouts(GatewayKind::Smartphone, {2000, 2000, 0});
        gateway.setCheckTimeouts({300, 300, 0});
    }

    void storeSmartphone(const QString& address)
    {
        // Rows 12, 13 and 14 hold user name, password and address in Valu2; row 22 holds the mode
        // in Valu, where "1" is Smartphone, as the tests below read it back.
        Options::write(db(), 12, Options::Column::Valu2, "admin");
        Options::write(db(), 13, Options::Column::Valu2, "phonepass");
        Options::write(db(), 14, Options::Column::Valu2, address);
        Options::write(db(), 22, Options::Column::Valu, "1");
    }
    QString row(int sno) { return Options::text(db(), sno, Options::Column::Valu2); }
    // Empty until something writes row 22; later "0", "1" or "2" for no SMS, Smartphone and
    // Provider.
    QString mode() { return Options::text(db(), 22, Options::Column::Valu); }

    std::unique_ptr<ApiSettingsScreen> open()
    {
        // Opening with Smartphone stored makes the window check the server at once, which is the
        // first request the fake gateway sees.
        auto w = std::make_unique<ApiSettingsScreen>(db(), rights, gateway);
        w->show();
        return w;
    }
    template <class T>
    static T* child(QWidget* w, const char* name) { return school::test::child<T>(w, name); }

    UserRights rights;
    SmsGateway gateway;
    FakeGateway server;
    MessageBoxes boxes;
};

TEST_P(ApiSettingsScreenTest, OpensWithTheStoredGatewayAndChecksIt)
{
    // The fake gateway's own address is stored, so the check on opening reaches it.
    storeSmartphone(server.baseUrl());
    auto w = open();
    EXPECT_EQ(w->objectName(), "frmAPICon");
    EXPECT_EQ(w->windowTitle(), "API Setting");
    EXPECT_TRUE(child<QRadioButton>(w.get(), "optSmartPhone")->isChecked());
    EXPECT_TRUE(child<QGroupBox>(w.get(), "fraSmartPhone")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(w.get(), "fraProvider")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtUserName")->text(), "admin");
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtIPAddress")->text(), server.baseUrl());
    // The placeholders "0" of the provider's rows are not shown as values.
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtBrandName")->text(), "");
    // Secrets are masked.
    for (const char* name : {"txtPassword", "txtApiPassword", "txtApiText"})
        EXPECT_EQ(child<QLineEdit>(w.get(), name)->echoMode(), QLineEdit::Password) << name;
    EXPECT_EQ(child<QPlainTextEdit>(w.get(), "txtSendText")->toPlainText(), "This is a test message\nfor GSM port testing");
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtMobile")->maxLength(), 11);
    // The program's settings are those of the window.
    EXPECT_EQ(gateway.settings(), GatewaySettings::load(db()));

    auto* status = child<QLabel>(w.get(), "lblStatus");
    // The check runs without blocking, so the label is polled until it changes or 3 s pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == "Server Connected"; }, 3000));
    EXPECT_TRUE(w->serverConnected());
    ASSERT_GE(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].requestLine, "GET / HTTP/1.1");
    EXPECT_TRUE(boxes.seen().isEmpty());

    // SCHOOL_SCREENSHOT_DIR=docs/screenshots keeps a picture of the window.
    const QString shots = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
    // The picture is taken only on SQLite, so one run of the suite writes one file.
    if (!shots.isEmpty() && db().isSqlite()) {
        child<QLineEdit>(w.get(), "txtMobile")->setText("03001234567");
        w->adjustSize();
        EXPECT_TRUE(w->grab().save(QDir(shots).filePath("frmAPICon.png")));
    }

    // Nobody listening: "Check" reports it.
    storeSmartphone(QStringLiteral("http://127.0.0.1:%1").arg(school::test::closedPort()));
    // The window stays open, so the gateway must reload the new closed-port address itself; the
    // spy is made before the click so the checked signal cannot be missed.
    gateway.reloadSettings(db());
    QSignalSpy spy(w.get(), &ApiSettingsScreen::checked);
    child<QPushButton>(w.get(), "cmdCheck")->click();
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(status->text(), "Server Not Connected");
}

TEST_P(ApiSettingsScreenTest, OpeningWithNoSmsLeavesItOff)
{
    auto w = open();
    EXPECT_TRUE(child<QRadioButton>(w.get(), "optNoSms")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(w.get(), "fraSmartPhone")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(w.get(), "fraProvider")->isEnabled());
    EXPECT_EQ(child<QLabel>(w.get(), "lblStatus")->text(), "Server Not Connected");
    // Reading settings must not write a default mode; row 22 stays unset.
    EXPECT_EQ(mode(), "");   // opening the window wrote nothing
    EXPECT_EQ(gateway.settings().kind, GatewayKind::None);
}

TEST_P(ApiSettingsScreenTest, ChoosingAnOptionNeedsTheSaveRight)
{
    storeSmartphone(server.baseUrl());
    rights.set(Section::SmsManagement, Right::Save, false);
    auto w = open();
    // Without the Save right the click is refused: the mode stays "1" and the button goes back to
    // Smartphone.
    child<QRadioButton>(w.get(), "optProvider")->click();
    EXPECT_EQ(boxes.last(), "User Rights | You do not have the rights to Save in this Section.");
    EXPECT_EQ(mode(), "1");
    EXPECT_TRUE(child<QRadioButton>(w.get(), "optSmartPhone")->isChecked());
    EXPECT_EQ(gateway.settings().kind, GatewayKind::Smartphone);

    rights.set(Section::SmsManagement, Right::Save, true);
    child<QRadioButton>(w.get(), "optNoSms")->click();
    // Each accepted choice is written at once and the gateway switches with it.
    EXPECT_EQ(mode(), "0");
    EXPECT_EQ(gateway.settings().kind, GatewayKind::None);
    EXPECT_FALSE(child<QGroupBox>(w.get(), "fraSmartPhone")->isEnabled());
    child<QRadioButton>(w.get(), "optProvider")->click();
    EXPECT_EQ(mode(), "2");
    EXPECT_TRUE(child<QGroupBox>(w.get(), "fraProvider")->isEnabled());
}

TEST_P(ApiSettingsScreenTest, SaveChecksFieldsAndRights)
{
    auto w = open();
    child<QRadioButton>(w.get(), "optSmartPhone")->click();
    auto* user = child<QLineEdit>(w.get(), "txtUserName");
    auto* password = child<QLineEdit>(w.get(), "txtPassword");
    auto* address = child<QLineEdit>(w.get(), "txtIPAddress");
    auto* save = child<QPushButton>(w.get(), "cmdSave");

    // Fields are checked in order user name, password, address; each refusal puts the focus on the
    // empty field.
    save->click();
    EXPECT_EQ(boxes.last(), "User Name | Enter User Name please.");
    EXPECT_EQ(w->focusWidget(), user);
    // The spaces around the name are dropped on save; row 12 reads "school" below.
    QTest::keyClicks(user, " school ");
    save->click();
    EXPECT_EQ(boxes.last(), "User Password | Enter User Password please.");
    EXPECT_EQ(w->focusWidget(), password);
    QTest::keyClicks(password, "it's me");
    save->click();
    EXPECT_EQ(boxes.last(), "API/ Port | Enter Mobile API/Port please.");
    EXPECT_EQ(w->focusWidget(), address);
    // Nothing is written while a field is missing; row 12 keeps its placeholder "0".
    EXPECT_EQ(row(12), "0");

    address->setText(server.baseUrl());
    rights.set(Section::SmsManagement, Right::Save, false);
    // The right is checked only after all fields pass, so this is the first time its message can
    // show.
    save->click();
    EXPECT_EQ(boxes.last(), "User Rights | You do not have the rights to Save in this Section.");
    EXPECT_EQ(row(12), "0");

    rights.set(Section::SmsManagement, Right::Save, true);
    save->click();
    EXPECT_EQ(boxes.last(), "Saved | API information Saved");
    EXPECT_EQ(row(12), "school");
    // The apostrophe is stored as typed.
    EXPECT_EQ(row(13), "it's me");
    EXPECT_EQ(row(14), server.baseUrl());
    EXPECT_EQ(gateway.settings(), GatewaySettings::load(db()));
    // Saving reloads the gateway and checks the server again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->serverConnected(); }, 3000));
    // No message ever shows a secret.
    for (const QString& m : boxes.seen())
        EXPECT_FALSE(m.contains("it's me")) << m.toStdString();
}

TEST_P(ApiSettingsScreenTest, TestMessageChecksTextAndNumberThenSends)
{
    storeSmartphone(server.baseUrl());
    auto w = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->serverConnected(); }, 3000));
    // Requests made so far are counted so the sends can be told apart from the check.
    const int checks = server.requests().size();
    auto* text = child<QPlainTextEdit>(w.get(), "txtSendText");
    auto* mobile = child<QLineEdit>(w.get(), "txtMobile");
    auto* send = child<QPushButton>(w.get(), "cmdSendTest");

    // Text of only spaces counts as empty.
    text->setPlainText("  ");
    mobile->setText("03001234567");
    send->click();
    EXPECT_EQ(boxes.last(), "Message | Enter messgae to send.");

    text->setPlainText("Fee & fine = 100%");
    // An empty number, ten digits and a number starting "04" are each refused.
    for (const char* bad : {"", "0300123456", "04001234567"}) {
        mobile->setText(bad);
        send->click();
        EXPECT_EQ(boxes.last(), "Mobile No | Enter Mobile Number in it proper format.") << bad;
    }
    // Refused input never reaches the gateway.
    EXPECT_EQ(server.requests().size(), checks);

    // At most 150 characters of text, at most 11 of number.
    text->setPlainText(QString(200, 'x'));
    // setPlainText is cut to the limit as well, not only typing.
    EXPECT_EQ(text->toPlainText().size(), ApiSettingsScreen::kMaxTestText);
    mobile->clear();
    QTest::keyClicks(mobile, "030012345678");
    // The twelfth key is dropped by the field's maxLength of 11.
    EXPECT_EQ(mobile->text(), "03001234567");

    text->setPlainText("Fee & fine = 100%");
    QSignalSpy finished(w.get(), &ApiSettingsScreen::testFinished);
    send->click();
    // The send runs in the background: the button is off until testFinished and back on after it.
    EXPECT_FALSE(send->isEnabled());   // on its way; the window stays responsive
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(finished.first().first().value<SendResult>().status, SendStatus::Sent);
    ASSERT_EQ(server.requests().size(), checks + 1);
    EXPECT_TRUE(server.requests().last().requestLine.contains("&message=") );
    // The text goes in the query string percent-encoded: space %20, & %26, = %3D, % %25.
    EXPECT_TRUE(server.requests().last().requestLine.contains("Fee%20%26%20fine%20%3D%20100%25 HTTP/1.1"));
    // The wait cursor set during the send is taken down again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A refusal is shown with the gateway's answer.
    server.script({FakeGateway::Answer::reply(500, "Internal Server Error", "modem offline")});
    send->click();
    ASSERT_TRUE(finished.wait(3000));
    // The error message can appear after testFinished, so it is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.last().startsWith("SMS Gateway | "); }, 2000));
    EXPECT_TRUE(boxes.last().contains("modem offline"));
    // The answer's body is shown, but the stored password never is.
    EXPECT_FALSE(boxes.last().contains("phonepass"));
}

INSTANTIATE_DB_TEST_SUITE_P(ApiSettingsScreenTest);

} // namespace
