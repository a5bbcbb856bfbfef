// Sending one SMS through the school's gateway, without freezing the window.
//
//   auto* reply = school::sms::SendSms(text, student.cellNo);          // program's gateway
//   connect(reply, &SmsReply::finished, this, [this](const SendResult& r) {
//       if (r.shouldShow()) showSmsResult(this, r);                     // sms/screens/SmsResultBox.h
//   });
//
// Requests leave one at a time. After a request to the smartphone gateway the next one waits
// five seconds (a timer, not a sleep), so the phone can hand each message on; a caller that
// sends many messages simply sends the next one when `finished` arrives.
#pragma once

#include "sms/SmsGatewaySettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace school::sms {

// A valid mobile number: exactly 11 characters after trimming, beginning "03".
bool isValidMobile(const QString& number);

enum class SendStatus {
    Sent,           // the gateway answered with a 2xx status
    Off,            // SMS switched off ("No SMS"): nothing sent, nothing to show
    NotConfigured,  // a setting is missing: nothing sent
    Refused,        // the gateway answered with an error status; `reply` holds its answer
    TimedOut,       // no answer within the time allowed
    NetworkError,   // the gateway could not be reached, or the transfer broke off
};

struct SendResult {
    SendStatus status = SendStatus::Off;
    QString title;      // message box title
    QString message;    // what to tell the user; empty for Sent and Off. Never holds a secret.
    int httpStatus = 0; // the gateway's HTTP status, when it answered
    QString reply;      // the gateway's answer (start of its body), secrets removed

    bool sent() const { return status == SendStatus::Sent; }
    bool shouldShow() const { return !message.isEmpty(); }
};

// Time allowed for one request. `connectMs` covers resolving, connecting and sending the
// request; `receiveMs` the wait for the answer (restarted while data arrives). `pauseMs` is
// kept between the end of one request and the start of the next.
struct GatewayTimeouts {
    int connectMs = 30000;
    int receiveMs = 60000;
    int pauseMs = 0;

    static GatewayTimeouts smartphone() { return {30000, 60000, 5000}; }
    static GatewayTimeouts provider() { return {60000, 30000, 0}; }
    static GatewayTimeouts check() { return {1000, 1000, 0}; }
};

// Replaces the values of password, secret and token parameters of a URL, query or form body
// with "***" (e.g. "...&password=***&..."). For any text that might be shown.
QString redactSecrets(const QString& text);
// The URL as it may be shown: secret parameter values replaced, user info dropped.
QString redactedUrl(const QUrl& url);

// One message on its way. Emits `finished` exactly once (never before send() has returned)
// and deletes itself afterwards.
class SmsReply : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    const SendResult& result() const { return m_result; }
signals:
    void finished(const school::sms::SendResult& result);
private:
    friend class SmsGateway;
    explicit SmsReply(QObject* parent) : QObject(parent) {}
    void finish(const SendResult& r);
    SendResult m_result;
    bool m_finished = false;
};

class SmsGateway : public QObject {
    Q_OBJECT
public:
    explicit SmsGateway(QObject* parent = nullptr);
    ~SmsGateway() override;

    // The settings used from the next send on (each send takes a copy when it is queued).
    void setSettings(const GatewaySettings& s) { m_settings = s; m_source = {}; }
    const GatewaySettings& settings() const { return m_settings; }
    void reloadSettings(Db& db) { setSettings(GatewaySettings::load(db)); }
    // Where the settings come from when a message is sent: they (and their secrets) are read
    // at that moment and kept only with the message, never held for whoever is logged in.
    void setSettingsSource(std::function<GatewaySettings()> source)
    {
        m_settings = GatewaySettings();
        m_source = std::move(source);
    }

    void setTimeouts(GatewayKind kind, const GatewayTimeouts& t);
    GatewayTimeouts timeouts(GatewayKind kind) const;
    void setCheckTimeouts(const GatewayTimeouts& t) { m_checkTimeouts = t; }
    // The clock of the date-and-time prefix of smartphone messages (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Sends `text` to `mobile` (trimmed): queued behind earlier messages. The reply belongs to
    // the gateway and deletes itself after `finished`.
    SmsReply* sendSms(const QString& text, const QString& mobile);
    // The same, calling `done` (in `context`'s thread, unless `context` is gone) when finished.
    void sendSms(const QString& text, const QString& mobile, QObject* context,
                 std::function<void(const SendResult&)> done);
    // Blocks until the message is finished, running a local event loop. For tests and for code
    // running in a worker thread that owns this gateway; a window uses the asynchronous form.
    SendResult sendSmsAndWait(const QString& text, const QString& mobile);

    // Does the gateway answer? (smartphone: its address; provider: the API URL). Any HTTP
    // answer counts; SMS off, missing settings, no connection or no answer in time give false.
    void checkSmsServer(QObject* context, std::function<void(bool)> done);
    bool checkSmsServerAndWait();

    // Messages queued or on their way.
    int pendingCount() const;

    // The text the smartphone gateway receives: date, time and the message.
    QString smartphoneText(const QString& text) const;

private:
    struct Job {
        GatewaySettings settings;
        QString text;
        QString mobile;
        QPointer<SmsReply> reply;
    };
    void startNext();
    void startJob(Job& job);
    QNetworkReply* post(const GatewaySettings& s, const QString& text, const QString& mobile);
    void watchTimeouts(QNetworkReply* reply, const GatewayTimeouts& t);
    SendResult resultOf(QNetworkReply* reply, const GatewaySettings& s) const;

    QNetworkAccessManager* m_net;
    QTimer* m_pause;
    GatewaySettings m_settings;
    std::function<GatewaySettings()> m_source;
    GatewaySettings currentSettings() const { return m_source ? m_source() : m_settings; }
    GatewayTimeouts m_phoneTimeouts = GatewayTimeouts::smartphone();
    GatewayTimeouts m_providerTimeouts = GatewayTimeouts::provider();
    GatewayTimeouts m_checkTimeouts = GatewayTimeouts::check();
    std::function<QDateTime()> m_clock;
    std::deque<Job> m_queue;
    bool m_busy = false;        // a job is on its way (or waiting for the pause after it)
    QNetworkReply* m_current = nullptr;
};

// The program's gateway (created on first use in the main thread, owned by the application).
// The dashboard loads its settings at login; the "API Setting" window keeps them current.
SmsGateway& programGateway();

// Sends one message through the program's gateway (see SmsGateway::sendSms).
SmsReply* SendSms(const QString& text, const QString& mobile);
// Asks the program's gateway whether it answers (see SmsGateway::checkSmsServer).
void CheckSmsServer(QObject* context, std::function<void(bool)> done);

} // namespace school::sms

Q_DECLARE_METATYPE(school::sms::SendResult)
