/*
 * Tests the SMS gateway in three layers. Pure rules come first: the mobile number format, the
 * masking of secret parameters, and which missing setting stops saving or sending. Next, settings
 * kept in numbered option rows are loaded and saved under the SmsManagement Save right. Last, a
 * FakeGateway on the local host receives real requests. These tests check the encoded request line
 * or form body, refusals, timeouts, dropped connections, the pause between messages, server
 * checks, and answers for windows that close before the reply arrives.
 */
#include "common/DbFixture.h"
#include "sms/FakeGateway.h"
#include "sms/SmsGateway.h"
#include "core/Refusal.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace school;
using namespace school::sms;
using school::test::DbTest;
using school::test::FakeGateway;

namespace {

// ---------------------------------------------------------------- rules without a database

struct MobileCase {
    const char* number;
    bool valid;
};

TEST(SmsMobileRule, ElevenCharactersBeginning03)
{
    // Spaces around the number are tolerated, but a dash, a plus prefix, a wrong length or a
    // leading 04 makes it invalid.
    const MobileCase cases[] = {
        {"03001234567", true},    {"  03001234567 ", true}, {"0300123456", false},  {"030012345678", false},
        {"04001234567", false},   {"", false},              {"   ", false},         {"3001234567", false},
        {"+923001234567", false}, {"0300-1234567", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidMobile(QString::fromUtf8(c.number)), c.valid) << c.number;
}

TEST(SmsRedaction, SecretParametersAreMasked)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h:1/SendSMS?username=u&password=p%26x&phone=0300", "http://h:1/SendSMS?username=u&password=***&phone=0300"},
        {"api_token=abc&api_secret=s3cr3t&message=hi&to=03&from=SCH", "api_token=***&api_secret=***&message=hi&to=03&from=SCH"},
        {"error: PASSWORD=Hunter2 rejected", "error: PASSWORD=*** rejected"},
        {"token= ", "token=*** "},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The user and password in the URL's authority are removed, not masked, while the query value
    // is masked.
    EXPECT_EQ(redactedUrl(QUrl("http://me:pw@h:8/SendSMS?password=x")), "http://h:8/SendSMS?password=***");
}

TEST(SmsSettingsChecks, MissingValuesStopSendingWithTheirMessage)
{
    GatewaySettings phone;
    phone.kind = GatewayKind::Smartphone;
    phone.phoneUser = "u";
    phone.phonePassword = "p";
    phone.phoneAddress = "http://10.0.0.5:8090";
    GatewaySettings provider;
    provider.kind = GatewayKind::Provider;
    provider.providerBrand = "SCHOOL";
    provider.providerSecret = "s";
    provider.providerToken = "t";
    provider.providerUrl = "https://api.example.test/send";
    EXPECT_FALSE(missingForSending(phone));
    EXPECT_FALSE(missingForSending(provider));
    // A default GatewaySettings has no mode and so has nothing missing for sending.
    EXPECT_FALSE(missingForSending(GatewaySettings{}));

    const struct {
        GatewaySettings base;
        // A pointer to member lets each case blank a different field on its own copy of the base
        // settings.
        QString GatewaySettings::*field;
        const char* message;
        const char* title;
    } cases[] = {
        {phone, &GatewaySettings::phoneUser, "User Name is not specified.", "User Name"},
        {phone, &GatewaySettings::phonePassword, "User password is not specified.", "User Password"},
        {phone, &GatewaySettings::phoneAddress, "Enter API/Port.", "API/Port"},
        {provider, &GatewaySettings::providerBrand, "User Name is not specified.", "User Name"},
        {provider, &GatewaySettings::providerSecret, "User password is not specified.", "User Password"},
        {provider, &GatewaySettings::providerToken, "Enter API/Port.", "API/Port"},
        {provider, &GatewaySettings::providerUrl, "Enter API URL.", "API URL"},
    };
    for (const auto& c : cases) {
        // Empty text, "0" and "0" padded with spaces all count as not set, so each case runs three
        // times.
        for (const char* unset : {"", "0", "  0 "}) {
            GatewaySettings s = c.base;
            s.*(c.field) = QString::fromUtf8(unset);
            const auto p = missingForSending(s);
            ASSERT_TRUE(p) << c.message << " / '" << unset << "'";
            EXPECT_EQ(p->message, c.message);
            EXPECT_EQ(p->title, c.title);
        }
    }
}

TEST(SmsSettingsChecks, SavingNeedsTheModesFields)
{
    const struct {
        GatewayKind kind;
        const char* user;
        const char* password;
        const char* address;
        const char* message;
        const char* title;
    } cases[] = {
        {GatewayKind::Smartphone, "", "p", "a", "Enter User Name please.", "User Name"},
        {GatewayKind::Smartphone, "u", " ", "a", "Enter User Password please.", "User Password"},
        {GatewayKind::Smartphone, "u", "p", "", "Enter Mobile API/Port please.", "API/ Port"},
        {GatewayKind::Provider, "", "p", "t", "Enter Brand Name please.", "Brand Name"},
        {GatewayKind::Provider, "b", "", "t", "Enter User Password please.", "User Password"},
        {GatewayKind::Provider, "b", "p", "", "Enter Mobile API text please.", "API Text"},
    };
    for (const auto& c : cases) {
        GatewaySettings s;
        s.kind = c.kind;
        if (c.kind == GatewayKind::Smartphone) {
            s.phoneUser = c.user;
            s.phonePassword = c.password;
            s.phoneAddress = c.address;
        } else {
            s.providerBrand = c.user;
            s.providerSecret = c.password;
            s.providerToken = c.address;
        }
        const auto p = missingForSaving(s);
        ASSERT_TRUE(p) << c.message;
        EXPECT_EQ(p->message, c.message);
        EXPECT_EQ(p->title, c.title);
    }
    // The provider's URL is not required to save; sending asks for it.
    GatewaySettings s;
    s.kind = GatewayKind::Provider;
    s.providerBrand = "b";
    s.providerSecret = "p";
    s.providerToken = "t";
    EXPECT_FALSE(missingForSaving(s));
    EXPECT_FALSE(missingForSaving(GatewaySettings{}));
}

// ---------------------------------------------------------------- settings in SysOP

class SmsSettingsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ensureSchema(db());
    }
    // Reads the Valu2 column of option row sno as text.
    QString row(int sno) { return Options::text(db(), sno, Options::Column::Valu2); }
};

TEST_P(SmsSettingsTest, PlaceholderZerosReadAsNotSet)
{
    // A new database holds "0" in rows 12 to 18 and no mode.
    for (int sno = 12; sno <= 18; ++sno)
        EXPECT_EQ(row(sno), "0") << sno;
    GatewaySettings s = GatewaySettings::load(db());
    // A fresh database's "0" rows load as equal to a default GatewaySettings.
    EXPECT_EQ(s, GatewaySettings{});

    // The mode is kept in the Valu column of row 22; "1" loads as Smartphone.
    Options::write(db(), 22, Options::Column::Valu, "1");
    s = GatewaySettings::load(db());
    EXPECT_EQ(s.kind, GatewayKind::Smartphone);
    // The "0" placeholder in the address row loads as an empty address.
    EXPECT_TRUE(s.phoneAddress.isEmpty());
    const auto p = missingForSending(s);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message, "User Name is not specified.");

    // Any value other than a known mode loads as None.
    for (const char* odd : {"7", "abc", "-1"}) {
        Options::write(db(), 22, Options::Column::Valu, odd);
        EXPECT_EQ(GatewaySettings::loadKind(db()), GatewayKind::None) << odd;
    }
}

TEST_P(SmsSettingsTest, SaveNeedsTheSmsManagementSaveRight)
{
    GatewaySettings s;
    s.kind = GatewayKind::Smartphone;
    s.phoneUser = " admin ";
    s.phonePassword = " pa'ss ";
    s.phoneAddress = " http://192.168.1.20:8090 ";

    UserRights noSave = UserRights::all();
    noSave.set(Section::SmsManagement, Right::Save, false);
    // Each refused save throws RightsError. The rows read afterwards show that nothing was
    // written.
    EXPECT_THROW(saveGatewaySettings(db(), noSave, s), RightsError);
    EXPECT_THROW(saveGatewayKind(db(), noSave, GatewayKind::Provider), RightsError);
    EXPECT_THROW(saveGatewaySettings(db(), UserRights{}, s), RightsError);
    EXPECT_EQ(row(12), "0");
    EXPECT_EQ(GatewaySettings::loadKind(db()), GatewayKind::None);

    // The right of another section does not help; the right of this one does.
    UserRights smsOnly;
    smsOnly.set(Section::SmsManagement, Right::Save, true);
    // Values are trimmed before they are stored: " admin " becomes "admin", and the quote inside
    // the password is kept.
    const GatewaySettings saved = saveGatewaySettings(db(), smsOnly, s);
    EXPECT_EQ(saved.kind, GatewayKind::Smartphone);
    EXPECT_EQ(row(12), "admin");
    EXPECT_EQ(row(13), "pa'ss");
    EXPECT_EQ(row(14), "http://192.168.1.20:8090");
    EXPECT_EQ(Options::text(db(), 22, Options::Column::Valu), "1");
    // The returned settings equal what a fresh load reads back.
    EXPECT_EQ(saved, GatewaySettings::load(db()));
}

TEST_P(SmsSettingsTest, EachModeWritesItsOwnRows)
{
    const UserRights all = UserRights::all();
    GatewaySettings p;
    p.kind = GatewayKind::Provider;
    p.providerBrand = "SCHOOL";
    p.providerSecret = "sec";
    p.providerToken = "tok";
    p.providerUrl = " ";
    p.phoneUser = "not written";
    saveGatewaySettings(db(), all, p);
    // Row 12 belongs to the smartphone mode, so a provider save leaves it at "0" even though
    // phoneUser was set.
    EXPECT_EQ(row(12), "0");
    EXPECT_EQ(row(15), "SCHOOL");
    EXPECT_EQ(row(16), "sec");
    EXPECT_EQ(row(17), "tok");
    EXPECT_EQ(row(18), "0");   // an empty URL stays "not set"
    EXPECT_EQ(Options::text(db(), 22, Options::Column::Valu), "2");
    // Row 18's Valu is the SMS signature, not touched by the gateway settings.
    EXPECT_EQ(Options::text(db(), 18, Options::Column::Valu), "VEMA");

    // A missing value writes nothing at all.
    GatewaySettings bad = p;
    bad.providerToken.clear();
    bad.providerBrand = "OTHER";
    // The token is missing, so the save throws a Refusal. The brand row still holds its earlier
    // value, which shows the check runs before anything is written.
    EXPECT_THROW(saveGatewaySettings(db(), all, bad), school::Refusal);
    EXPECT_EQ(row(15), "SCHOOL");

    GatewaySettings off;
    off.kind = GatewayKind::None;
    // Saving with no mode puts every provider row and the mode back to "0".
    saveGatewaySettings(db(), all, off);
    for (int sno = 15; sno <= 18; ++sno)
        EXPECT_EQ(row(sno), "0") << sno;
    EXPECT_EQ(Options::text(db(), 22, Options::Column::Valu), "0");
    EXPECT_EQ(Options::text(db(), 18, Options::Column::Valu), "VEMA");
}

INSTANTIATE_DB_TEST_SUITE_P(SmsSettingsTest);

// ---------------------------------------------------------------- talking to a gateway

const QDateTime kNow(QDate(2019, 4, 5), QTime(14, 3, 9));
// "04/05/2019 2:03:09 PM ", encoded.
const QByteArray kNowEncoded = "04%2F05%2F2019%202%3A03%3A09%20PM%20";

// Every character that could end a value, add a parameter, cut the URL or the request line.
const QString kAwkwardText = QString::fromUtf8("Fee & dues = 100% paid? #1 +tax آپ");
// The percent-encoded form of kAwkwardText, with spaces as %20 rather than '+'.
const QByteArray kAwkwardEncoded = "Fee%20%26%20dues%20%3D%20100%25%20paid%3F%20%231%20%2Btax%20%D8%A2%D9%BE";

// Reuses the settings fixture's schema setup and adds a fake server and a gateway with short
// timeouts.
class SmsGatewayTest : public SmsSettingsTest {
protected:
    void SetUp() override
    {
        SmsSettingsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(server.listening());
        // The clock is fixed, so every smartphone message starts with the same date prefix,
        // kNowEncoded.
        gateway.setClock([] { return kNow; });
        gateway.setTimeouts(GatewayKind::Smartphone, {2000, 2000, 0});
        gateway.setTimeouts(GatewayKind::Provider, {2000, 2000, 0});
    }

    // Stores the settings through the program's own save and loads them into the gateway.
    void useSmartphone(const QString& address, const QString& user = "school admin",
                       const QString& password = "p&ss=w#rd")
    {
        GatewaySettings s;
        s.kind = GatewayKind::Smartphone;
        s.phoneUser = user;
        s.phonePassword = password;
        s.phoneAddress = address;
        // Saving through saveGatewaySettings and then reloadSettings makes the gateway see exactly
        // what the settings screen would store.
        saveGatewaySettings(db(), UserRights::all(), s);
        gateway.reloadSettings(db());
    }
    void useProvider(const QString& url, const QString& secret = "s3cret&x", const QString& token = "tok?en=1")
    {
        GatewaySettings s;
        s.kind = GatewayKind::Provider;
        s.providerBrand = "City School";
        s.providerSecret = secret;
        s.providerToken = token;
        s.providerUrl = url;
        saveGatewaySettings(db(), UserRights::all(), s);
        gateway.reloadSettings(db());
    }

    FakeGateway server;
    SmsGateway gateway;
};

TEST_P(SmsGatewayTest, SmartphoneRequestCarriesEachValueEncoded)
{
    useSmartphone(server.baseUrl() + "/");
    // The spaces around the number are trimmed before it is placed in the phone parameter.
    const SendResult r = gateway.sendSmsAndWait(kAwkwardText, " 03001234567 ");
    EXPECT_EQ(r.status, SendStatus::Sent);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.httpStatus, 200);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& q = server.requests().first();
    // The smartphone mode puts everything in the query of a POST to /SendSMS: the encoded user and
    // password, the phone, and the message made of the date prefix followed by the text.
    EXPECT_EQ(q.requestLine, "POST /SendSMS?username=school%20admin&password=p%26ss%3Dw%23rd&phone=03001234567&message="
                                 + kNowEncoded + kAwkwardEncoded + " HTTP/1.1");
    EXPECT_TRUE(q.body.isEmpty());
    // The POST has an empty body but still sends Content-Length 0.
    EXPECT_EQ(q.header("Content-Length"), "0") << q.raw.constData();
    EXPECT_EQ(q.header("Host"), server.baseUrl().mid(7).toUtf8());
}

// The request carries the gateway's password: an address typed without a scheme is sent as
// https, never in clear; the settings screen warns about an address typed with http://.
TEST_P(SmsGatewayTest, AddressWithoutSchemeMeansHttps)
{
    useSmartphone(server.baseUrl().mid(7));   // "127.0.0.1:port", as typed under "IP Address:"
    gateway.setTimeouts(GatewayKind::Smartphone, GatewayTimeouts{2000, 2000});
    // The plain server cannot complete a TLS handshake, so the send fails, and no request line the
    // server recorded contains a password.
    EXPECT_NE(gateway.sendSmsAndWait("hi", "03001234567").status, SendStatus::Sent);   // the test server has no TLS
    for (const auto& q : server.requests())
        EXPECT_FALSE(q.requestLine.contains("password")) << q.requestLine.toStdString();
    // sentInClear is true for an http scheme written in any case, even after leading spaces, and
    // false with no scheme or with https.
    EXPECT_TRUE(sentInClear(" http://10.0.0.5:8090"));
    EXPECT_TRUE(sentInClear("HTTP://10.0.0.5:8090"));
    EXPECT_FALSE(sentInClear("10.0.0.5:8090"));
    EXPECT_FALSE(sentInClear("https://api.example.test/send"));
}

// The secrets are read when a message is sent, not held for whoever is logged in.
TEST_P(SmsGatewayTest, SettingsAreReadWhenAMessageIsSent)
{
    useSmartphone(server.baseUrl() + "/");
    int reads = 0;
    Db* d = &db();
    gateway.setSettingsSource([&reads, d] {
        ++reads;
        return GatewaySettings::load(*d);
    });
    // Until a send happens, the gateway's settings hold no password.
    EXPECT_TRUE(gateway.settings().phonePassword.isEmpty());
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(gateway.sendSmsAndWait("hi", "03001234567").status, SendStatus::Sent);
    // One send reads the settings exactly once.
    EXPECT_EQ(reads, 1);
    // Reading the settings for the settings screen needs the SmsManagement View right; with that
    // right the password is returned.
    EXPECT_THROW(GatewaySettings::loadForSettings(db(), UserRights()), RightsError);
    UserRights sms;
    sms.set(Section::SmsManagement, Right::View, true);
    EXPECT_FALSE(GatewaySettings::loadForSettings(db(), sms).phonePassword.isEmpty());
}

TEST_P(SmsGatewayTest, LineBreaksCannotAddHeaders)
{
    useSmartphone(server.baseUrl());
    const SendResult r = gateway.sendSmsAndWait("a HTTP/1.1\r\nX-Injected: 1\r\n\r\nb", "03001234567");
    EXPECT_EQ(r.status, SendStatus::Sent);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& q = server.requests().first();
    // The CR LF pairs are sent as %0D%0A inside the query, so the server sees no extra header.
    EXPECT_TRUE(q.header("X-Injected").isNull());
    EXPECT_TRUE(q.requestLine.endsWith(kNowEncoded + "a%20HTTP%2F1.1%0D%0AX-Injected%3A%201%0D%0A%0D%0Ab HTTP/1.1"))
        << q.requestLine.constData();
}

TEST_P(SmsGatewayTest, ProviderRequestIsAFormPost)
{
    // The URL's own query, ?key=1, stays on the request line unchanged.
    useProvider(server.baseUrl() + "/api/v2/send?key=1");
    const SendResult r = gateway.sendSmsAndWait(kAwkwardText, "03001234567");
    EXPECT_EQ(r.status, SendStatus::Sent);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& q = server.requests().first();
    EXPECT_EQ(q.requestLine, "POST /api/v2/send?key=1 HTTP/1.1");
    EXPECT_EQ(q.header("Content-Type"), "application/x-www-form-urlencoded");
    // No date prefix for the provider; the brand goes in "from".
    EXPECT_EQ(q.body, "api_token=tok%3Fen%3D1&api_secret=s3cret%26x&message=" + kAwkwardEncoded
                          + "&to=03001234567&from=City%20School");
    EXPECT_EQ(q.header("Content-Length").toInt(), q.body.size());
}

TEST_P(SmsGatewayTest, RefusalsCarryTheGatewaysAnswerWithoutSecrets)
{
    useProvider(server.baseUrl() + "/send", "topsecret99", "tokentoken");
    // The three answers are used one per send, in order. The secrets appear in a body and in a
    // reason phrase.
    server.script({FakeGateway::Answer::reply(403, "Forbidden", "bad api_secret=topsecret99; token tokentoken unknown"),
                   FakeGateway::Answer::reply(500, "Internal Server Error", "queue full"),
                   FakeGateway::Answer::reply(401, "password=topsecret99", "")});
    const struct {
        int status;
        const char* inMessage;
    } expected[] = {{403, "HTTP 403 Forbidden"}, {500, "HTTP 500 Internal Server Error"}, {401, "HTTP 401"}};
    for (const auto& e : expected) {
        const SendResult r = gateway.sendSmsAndWait("hello", "03001234567");
        EXPECT_EQ(r.status, SendStatus::Refused) << e.status;
        EXPECT_FALSE(r.sent());
        EXPECT_EQ(r.httpStatus, e.status);
        EXPECT_EQ(r.title, "SMS Gateway");
        EXPECT_TRUE(r.message.contains(e.inMessage)) << r.message.toStdString();
        // Neither the message shown nor the stored reply may contain the secret or the token.
        for (const QString& text : {r.message, r.reply}) {
            EXPECT_FALSE(text.contains("topsecret99")) << text.toStdString();
            EXPECT_FALSE(text.contains("tokentoken")) << text.toStdString();
        }
    }
    EXPECT_TRUE(server.requests().size() == 3);
}

TEST_P(SmsGatewayTest, RefusalShowsTheAnswer)
{
    useSmartphone(server.baseUrl());
    server.script({FakeGateway::Answer::reply(400, "Bad Request", "Invalid phone number")});
    const SendResult r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.status, SendStatus::Refused);
    EXPECT_EQ(r.reply, "Invalid phone number");
    // The message puts the status line first and the gateway's reply on the next line.
    EXPECT_EQ(r.message, "The SMS gateway refused the message (HTTP 400 Bad Request).\nInvalid phone number");
    EXPECT_FALSE(r.message.contains("p&ss=w#rd"));
}

TEST_P(SmsGatewayTest, NoAnswerTimesOut)
{
    useSmartphone(server.baseUrl());
    // 200 ms timeouts keep the test short; the silent server never answers.
    gateway.setTimeouts(GatewayKind::Smartphone, {200, 200, 0});
    server.setFallback(FakeGateway::Answer::silent());
    const SendResult r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.status, SendStatus::TimedOut);
    EXPECT_EQ(r.title, "Server Error");
    EXPECT_FALSE(r.message.isEmpty());
    // Exactly one request reached the server, so the timeout was not followed by a retry.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_P(SmsGatewayTest, NoServerMeansNotConnected)
{
    // closedPort() gives a port where nothing listens, so the connection is refused.
    useSmartphone(QStringLiteral("http://127.0.0.1:%1").arg(school::test::closedPort()));
    SendResult r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.status, SendStatus::NetworkError);
    EXPECT_EQ(r.title, "Server Error");
    EXPECT_EQ(r.message, "Server or Mobile is not connected.");

    // A connection dropped without an answer is a network error too, described without secrets.
    useSmartphone(server.baseUrl(), "u", "droppedsecret");
    server.setFallback(FakeGateway::Answer::drop());
    r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.status, SendStatus::NetworkError);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_FALSE(r.message.contains("droppedsecret"));
}

TEST_P(SmsGatewayTest, OffAndUnconfiguredSendNothing)
{
    // "No SMS": nothing sent and nothing to show.
    gateway.reloadSettings(db());
    // With no mode saved, the status is Off and shouldShow() is false, so the caller has nothing
    // to display.
    SendResult r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.status, SendStatus::Off);
    EXPECT_FALSE(r.shouldShow());

    // Mode 1 on a new database: rows 12-14 hold "0", so nothing goes to "0/SendSMS".
    Options::write(db(), 22, Options::Column::Valu, "1");
    gateway.reloadSettings(db());
    r = gateway.sendSmsAndWait("hello", "03001234567");
    // The result is NotConfigured, carrying the message and title of the first missing field.
    EXPECT_EQ(r.status, SendStatus::NotConfigured);
    EXPECT_EQ(r.message, "User Name is not specified.");
    EXPECT_EQ(r.title, "User Name");

    // Mode 1 with an empty address.
    Options::write(db(), 12, Options::Column::Valu2, "u");
    Options::write(db(), 13, Options::Column::Valu2, "p");
    Options::write(db(), 14, Options::Column::Valu2, "");
    gateway.reloadSettings(db());
    r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.status, SendStatus::NotConfigured);
    EXPECT_EQ(r.message, "Enter API/Port.");

    // Mode 2 without a URL.
    useProvider(" ");
    r = gateway.sendSmsAndWait("hello", "03001234567");
    EXPECT_EQ(r.message, "Enter API URL.");
    // None of the unconfigured attempts reached the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_P(SmsGatewayTest, SendingReturnsAtOnceAndTheLoopKeepsRunning)
{
    useSmartphone(server.baseUrl());
    gateway.setTimeouts(GatewayKind::Smartphone, {300, 300, 0});
    server.setFallback(FakeGateway::Answer::silent());
    // sendSms returns an SmsReply at once, before any answer, and the gateway counts it as
    // pending.
    SmsReply* reply = gateway.sendSms("hello", "03001234567");
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(gateway.pendingCount(), 1);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A 20 ms ticker shows the event loop keeps running during the send; with a 300 ms timeout
    // about 15 ticks are expected.
    ticker.start(20);
    SendResult got;
    bool done = false;
    QObject::connect(reply, &SmsReply::finished, [&](const SendResult& r) {
        got = r;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(got.status, SendStatus::TimedOut);
    EXPECT_GT(ticks, 3);   // the window's timers ran while the gateway was silent
    // Once finished has been emitted, the reply is no longer counted as pending.
    EXPECT_EQ(gateway.pendingCount(), 0);
}

TEST_P(SmsGatewayTest, SmartphoneRequestsArePacedByAPause)
{
    useSmartphone(server.baseUrl());
    const int pause = 300;
    gateway.setTimeouts(GatewayKind::Smartphone, {2000, 2000, pause});
    QList<SendResult> results;
    for (const char* text : {"first", "second"})
        gateway.sendSms(text, "03001234567", nullptr, [&](const SendResult& r) { results << r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 5000));
    EXPECT_TRUE(results[0].sent());
    EXPECT_TRUE(results[1].sent());
    ASSERT_EQ(server.requests().size(), 2);
    ASSERT_EQ(server.answeredAtMs().size(), 2);
    EXPECT_TRUE(server.requests()[0].requestLine.contains("first"));
    // The second request must arrive at least the pause after the first answer was written, with
    // 20 ms of slack: at 300 ms it must come no sooner than 280 ms.
    EXPECT_GE(server.requests()[1].receivedAtMs - server.answeredAtMs()[0], pause - 20);

    // A failed request is followed by the pause as well; a settings problem is not.
    server.script({FakeGateway::Answer::reply(500, "Internal Server Error", "")});
    results.clear();
    gateway.sendSms("third", "03001234567", nullptr, [&](const SendResult& r) { results << r; });
    gateway.sendSms("fourth", "03001234567", nullptr, [&](const SendResult& r) { results << r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 5000));
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(results[0].status, SendStatus::Refused);
    // Answers 0 and 1 belong to the first pair, so answeredAtMs()[2] is the time of the 500
    // answer.
    EXPECT_GE(server.requests()[3].receivedAtMs - server.answeredAtMs()[2], pause - 20);
}

TEST_P(SmsGatewayTest, CheckAsksTheGatewaysAddress)
{
    // Smartphone: any answer counts, even "not found".
    useSmartphone(server.baseUrl() + "/");
    server.script({FakeGateway::Answer::reply(404, "Not Found", "")});
    // checkSmsServerAndWait returns true even for a 404 answer.
    EXPECT_TRUE(gateway.checkSmsServerAndWait());
    ASSERT_EQ(server.requests().size(), 1);
    // The check is a GET to the address's own path.
    EXPECT_EQ(server.requests()[0].requestLine, "GET / HTTP/1.1");

    // Provider: the API's URL is asked, never the token.
    useProvider(server.baseUrl() + "/api/send", "sec", "tokvalue");
    EXPECT_TRUE(gateway.checkSmsServerAndWait());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].requestLine, "GET /api/send HTTP/1.1");
    EXPECT_FALSE(server.requests()[1].raw.contains("tokvalue"));

    // Silent, closed or unconfigured gateways are not connected.
    gateway.setCheckTimeouts({200, 200, 0});
    server.setFallback(FakeGateway::Answer::silent());
    EXPECT_FALSE(gateway.checkSmsServerAndWait());
    useSmartphone(QStringLiteral("http://127.0.0.1:%1").arg(school::test::closedPort()));
    EXPECT_FALSE(gateway.checkSmsServerAndWait());
    useProvider(" ");
    EXPECT_FALSE(gateway.checkSmsServerAndWait());
    // A default GatewaySettings means no mode at all, so the check fails.
    gateway.setSettings(GatewaySettings{});
    EXPECT_FALSE(gateway.checkSmsServerAndWait());
}

TEST_P(SmsGatewayTest, AnswersForAClosedWindowAreDropped)
{
    useSmartphone(server.baseUrl());
    gateway.setTimeouts(GatewayKind::Smartphone, {200, 200, 0});
    gateway.setCheckTimeouts({200, 200, 0});
    server.setFallback(FakeGateway::Answer::silent());
    bool called = false;
    {
        // The window lives only inside this block, and both the check and the send are tied to it.
        QObject window;
        gateway.checkSmsServer(&window, [&](bool) { called = true; });
        gateway.sendSms("hello", "03001234567", &window, [&](const SendResult&) { called = true; });
        // The code waits until at least one request has reached the server; the window is then
        // destroyed at the end of the block.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    // 600 ms covers both 200 ms timeouts. Neither callback runs because its window is gone, and
    // nothing is left pending.
    QTest::qWait(600);
    EXPECT_FALSE(called);
    EXPECT_EQ(gateway.pendingCount(), 0);
    // The gateway goes on with the next message.
    server.setFallback(FakeGateway::Answer::reply(200, "OK", "OK"));
    // After the dropped answers, the gateway still sends the next message.
    EXPECT_TRUE(gateway.sendSmsAndWait("next", "03001234567").sent());
}

INSTANTIATE_DB_TEST_SUITE_P(SmsGatewayTest);

} // namespace
