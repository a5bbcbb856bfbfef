/*
 * Sends SMS through either a smartphone gateway or a provider's HTTP API, one request at a time.
 * sendSms copies the current settings into a Job and queues it; startNext takes the next job only
 * when no other is busy, and startJob posts it, guards it with timeouts and turns the network
 * reply into a SendResult. After a request, the kind's pause runs before the next job starts. Each
 * SmsReply is finished exactly once and deletes itself. Any text taken from the gateway or the
 * network is scrubbed of secrets before it goes into a result.
 */
#include "sms/SmsGateway.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace school::sms {

namespace {

// Set on a reply that the watchdog timer aborted, so resultOf reports it as a timeout and not as a
// cancelled transfer.
const char* const kTimedOutProperty = "smsTimedOut";
// resultOf reads up to four times this many bytes, decodes and trims them, then keeps the first
// 300 characters, so multi-byte characters and leading blanks still leave a full excerpt.
constexpr int kReplyShown = 300;   // characters of the gateway's answer kept in a result

// Percent-encodes a value so that '&', '=' or spaces inside it cannot split or end the query or
// form body.
QByteArray enc(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

// The address as a URL: "https://" is assumed when the user typed only host and port (the
// request carries the gateway's secrets).
QString withScheme(const QString& address)
{
    const QString a = address.trimmed();
    return a.contains(QLatin1String("://")) ? a : QStringLiteral("https://") + a;
}

// Removes the secrets of `s` from `text` (values of four characters or more, raw and encoded),
// then the values of password/secret/token parameters.
QString scrub(const QString& text, const GatewaySettings& s)
{
    QString out = text;
    // Both the raw and the percent-encoded forms are replaced, since a secret with spaces or
    // symbols appears encoded in URLs and bodies echoed back.
    for (const QString& secret : {s.phonePassword, s.providerSecret, s.providerToken}) {
        const QString v = secret.trimmed();
        if (v.size() < 4)
            continue;
        out.replace(v, QStringLiteral("***"));
        out.replace(QString::fromLatin1(enc(v)), QStringLiteral("***"));
    }
    return redactSecrets(out);
}

// These four errors are reported as "Server or Mobile is not connected."; every other error shows
// the scrubbed Qt error text.
bool cannotConnect(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return true;
    default:
        return false;
    }
}

SendResult notConfigured(const SettingsProblem& p)
{
    SendResult r;
    r.status = SendStatus::NotConfigured;
    r.title = p.title;
    r.message = p.message;
    return r;
}

} // namespace

// Only the length and the prefix are checked: " 03001234567 " trims to 11 characters starting "03"
// and passes.
bool isValidMobile(const QString& number)
{
    const QString n = number.trimmed();
    return n.size() == 11 && n.startsWith(QLatin1String("03"));
}

QString redactSecrets(const QString& text)
{
    // Group 1 keeps the parameter name and '='; the value runs up to '&', a blank, '#', a quote or
    // an angle bracket. "api_token=abc&to=03..." becomes "api_token=***&to=03...", because
    // "token=" matches inside the longer name.
    static const QRegularExpression re(QStringLiteral(R"(((?:password|secret|token)=)[^&\s#"'<>]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(re, QStringLiteral("\\1***"));
}

QString redactedUrl(const QUrl& url)
{
    // The user-info part (user:password@) is dropped before the query's secrets are masked.
    return redactSecrets(url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded));
}

void SmsReply::finish(const SendResult& r)
{
    // A second call is ignored, so finished is emitted once; deleteLater lets the slots connected
    // to finished still read result().
    if (m_finished)
        return;
    m_finished = true;
    m_result = r;
    emit finished(m_result);
    deleteLater();
}

SmsGateway::SmsGateway(QObject* parent)
    : QObject(parent), m_net(new QNetworkAccessManager(this)), m_pause(new QTimer(this))
{
    // Needed for SendResult to travel through queued signal connections.
    qRegisterMetaType<school::sms::SendResult>();
    m_pause->setSingleShot(true);
    // The pause after a request ends here: the gateway is free again and the next queued job
    // starts.
    connect(m_pause, &QTimer::timeout, this, [this] {
        m_busy = false;
        startNext();
    });
}

SmsGateway::~SmsGateway()
{
    // Disconnecting before abort keeps the finished handler, which captures this, from running on
    // a gateway being destroyed.
    if (m_current) {
        m_current->disconnect(this);
        m_current->abort();
    }
}

void SmsGateway::setTimeouts(GatewayKind kind, const GatewayTimeouts& t)
{
    if (kind == GatewayKind::Smartphone)
        m_phoneTimeouts = t;
    else if (kind == GatewayKind::Provider)
        m_providerTimeouts = t;
}

GatewayTimeouts SmsGateway::timeouts(GatewayKind kind) const
{
    // Any kind other than Smartphone, None included, gets the provider timeouts.
    return kind == GatewayKind::Smartphone ? m_phoneTimeouts : m_providerTimeouts;
}

QString SmsGateway::smartphoneText(const QString& text) const
{
    // The C locale keeps the AM/PM marker and digits the same whatever the system language is.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return QLocale::c().toString(now, QStringLiteral("MM/dd/yyyy h:mm:ss AP")) + QLatin1Char(' ') + text;
}

int SmsGateway::pendingCount() const
{
    // m_current is cleared as soon as an answer is handled, so a job waiting out the pause is not
    // counted.
    return int(m_queue.size()) + (m_current ? 1 : 0);
}

SmsReply* SmsGateway::sendSms(const QString& text, const QString& mobile)
{
    auto* reply = new SmsReply(this);
    GatewaySettings settings;
    try {
        // The settings are copied now, so later changes to the settings or their source do not
        // touch messages already queued.
        settings = currentSettings();
    } catch (const DbError& e) {
        // The settings could not be read: the message is not sent, and the reason is shown.
        SendResult failed;
        failed.status = SendStatus::NotConfigured;
        failed.message = e.message();
        // The failed job is never queued; its result is delivered from the event loop so the
        // caller has time to connect to the reply.
        QTimer::singleShot(0, reply, [reply, failed] { reply->finish(failed); });
        return reply;
    }
    m_queue.push_back(Job{settings, text, mobile.trimmed(), reply});
    // Started from the event loop, so the caller can connect to the reply first.
    QTimer::singleShot(0, this, &SmsGateway::startNext);
    return reply;
}

void SmsGateway::sendSms(const QString& text, const QString& mobile, QObject* context,
                         std::function<void(const SendResult&)> done)
{
    SmsReply* reply = sendSms(text, mobile);
    // Connected with context (or the gateway) as receiver: if that object is destroyed first, the
    // connection goes with it and done is not called.
    connect(reply, &SmsReply::finished, context ? context : this, [done = std::move(done)](const SendResult& r) {
        if (done)
            done(r);
    });
}

SendResult SmsGateway::sendSmsAndWait(const QString& text, const QString& mobile)
{
    SendResult out;
    QEventLoop loop;
    SmsReply* reply = sendSms(text, mobile);
    // The reply always finishes from the event loop, never inside sendSms, so the connection
    // exists and loop.exec() is running before quit is called.
    connect(reply, &SmsReply::finished, &loop, [&](const SendResult& r) {
        out = r;
        loop.quit();
    });
    loop.exec();
    return out;
}

void SmsGateway::startNext()
{
    // m_busy stays true through the pause after a request, so jobs queued meanwhile wait for the
    // pause timer.
    if (m_busy || m_queue.empty())
        return;
    // The job is moved out of the queue before it starts; startJob works on this local copy.
    Job job = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    startJob(job);
}

void SmsGateway::startJob(Job& job)
{
    const GatewaySettings& s = job.settings;
    auto finishWith = [this, reply = job.reply, kind = s.kind](const SendResult& r, bool requestMade) {
        // Ready for the next message first, so a handler may send again (even blocking).
        const int pause = requestMade ? timeouts(kind).pauseMs : 0;
        m_current = nullptr;
        if (pause > 0) {
            m_pause->start(pause);
        } else {
            m_busy = false;
            QTimer::singleShot(0, this, &SmsGateway::startNext);
        }
        if (reply)
            reply->finish(r);
    };
    if (s.kind == GatewayKind::None) {
        // No gateway chosen: the default result is Off with an empty message, so nothing is sent
        // and shouldShow() is false.
        finishWith(SendResult{}, false);
        return;
    }
    if (auto p = missingForSending(s)) {
        finishWith(notConfigured(*p), false);
        return;
    }
    QNetworkReply* net = post(s, job.text, job.mobile);
    // Kept so the destructor can abort a request still on its way.
    m_current = net;
    watchTimeouts(net, timeouts(s.kind));
    // s is captured by value because the job lives only in startNext's frame and is gone once
    // startJob returns.
    connect(net, &QNetworkReply::finished, this, [this, net, s, finishWith] {
        const SendResult r = resultOf(net, s);
        // deleteLater, not delete, because the reply is still emitting finished.
        net->deleteLater();
        finishWith(r, true);
    });
}

QNetworkReply* SmsGateway::post(const GatewaySettings& s, const QString& text, const QString& mobile)
{
    if (s.kind == GatewayKind::Smartphone) {
        QString base = withScheme(s.phoneAddress);
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QByteArray query = "username=" + enc(s.phoneUser) + "&password=" + enc(s.phonePassword)
                                 + "&phone=" + enc(mobile) + "&message=" + enc(smartphoneText(text));
        // fromEncoded takes the query as already percent-encoded, so the encoded values reach the
        // phone unchanged.
        QNetworkRequest request(QUrl::fromEncoded(base.toUtf8() + "/SendSMS?" + query));
        return m_net->sendCustomRequest(request, "POST", QByteArray());
    }
    QNetworkRequest request(QUrl(withScheme(s.providerUrl)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The provider gets its credentials, text, number and sender name as a form-encoded POST body.
    const QByteArray body = "api_token=" + enc(s.providerToken) + "&api_secret=" + enc(s.providerSecret)
                            + "&message=" + enc(text) + "&to=" + enc(mobile) + "&from=" + enc(s.providerBrand);
    return m_net->post(request, body);
}

void SmsGateway::watchTimeouts(QNetworkReply* reply, const GatewayTimeouts& t)
{
    // Parented to the reply, so the timer is destroyed with it.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    const int receiveMs = t.receiveMs;
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOutProperty, true);
        // Aborting finishes the reply with a cancellation error; the property set first makes
        // resultOf report TimedOut.
        reply->abort();
    });
    // Until the request is out: the connect budget; then the answer gets its own, renewed
    // while data keeps arriving.
    auto receiving = [timer, receiveMs] { timer->start(receiveMs); };
    connect(reply, &QNetworkReply::requestSent, timer, receiving);
    connect(reply, &QNetworkReply::metaDataChanged, timer, receiving);
    connect(reply, &QNetworkReply::downloadProgress, timer, receiving);
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    // With provider timeouts the request first has 60000 ms to go out, then 30000 ms for the
    // answer, renewed on each piece of data.
    timer->start(t.connectMs);
}

SendResult SmsGateway::resultOf(QNetworkReply* reply, const GatewaySettings& s) const
{
    SendResult r;
    // Qt's own transfer timeout is reported the same way as the watchdog's.
    if (reply->property(kTimedOutProperty).toBool() || reply->error() == QNetworkReply::TimeoutError) {
        r.status = SendStatus::TimedOut;
        r.title = QStringLiteral("Server Error");
        r.message = QStringLiteral("The SMS gateway did not answer in time.");
        return r;
    }
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A valid status means the gateway answered at all; 503 "Service Unavailable" gives "The SMS
    // gateway refused the message (HTTP 503 Service Unavailable)." followed by the body's start on
    // the next line.
    if (code.isValid()) {
        r.httpStatus = code.toInt();
        r.reply = scrub(QString::fromUtf8(reply->read(4 * kReplyShown)).trimmed().left(kReplyShown), s);
        if (r.httpStatus >= 200 && r.httpStatus < 300) {
            r.status = SendStatus::Sent;
            return r;
        }
        r.status = SendStatus::Refused;
        r.title = QStringLiteral("SMS Gateway");
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        r.message = QStringLiteral("The SMS gateway refused the message (HTTP %1%2).")
                        .arg(r.httpStatus)
                        .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + scrub(reason, s));
        if (!r.reply.isEmpty())
            r.message += QLatin1Char('\n') + r.reply;
        return r;
    }
    // No HTTP status: the request never got an answer.
    r.status = SendStatus::NetworkError;
    if (cannotConnect(reply->error())) {
        r.title = QStringLiteral("Server Error");
        r.message = QStringLiteral("Server or Mobile is not connected.");
    } else {
        r.title = QStringLiteral("Error");
        r.message = scrub(reply->errorString(), s);
    }
    return r;
}

void SmsGateway::checkSmsServer(QObject* context, std::function<void(bool)> done)
{
    // The answer comes later; a window closed in the meantime gets none.
    QPointer<QObject> receiver = context ? context : this;
    // The answer is always posted to the receiver's event loop, never given inside this call, and
    // is dropped once the receiver is gone.
    auto answer = [receiver, done = std::move(done)](bool ok) {
        if (!receiver)
            return;
        QTimer::singleShot(0, receiver.data(), [done, ok] {
            if (done)
                done(ok);
        });
    };
    GatewaySettings s;
    try {
        s = currentSettings();
    } catch (const DbError&) {
        answer(false);
        return;
    }
    const QString target = s.kind == GatewayKind::Smartphone ? s.phoneAddress
                           : s.kind == GatewayKind::Provider ? s.providerUrl
                                                             : QString();
    // SMS off (no target for kind None) or a target that isSet rejects answers false without any
    // request.
    if (!isSet(target)) {
        answer(false);
        return;
    }
    // A plain GET with the check timeouts, one second each by default.
    QNetworkReply* reply = m_net->get(QNetworkRequest(QUrl(withScheme(target))));
    watchTimeouts(reply, m_checkTimeouts);
    connect(reply, &QNetworkReply::finished, this, [reply, answer] {
        // Any HTTP status, even 404, counts as answered; a watchdog abort or a network error does
        // not.
        const bool answered = !reply->property(kTimedOutProperty).toBool()
                              && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        reply->deleteLater();
        answer(answered);
    });
}

bool SmsGateway::checkSmsServerAndWait()
{
    bool out = false;
    QEventLoop loop;
    // The loop is the receiver, and the answer is always posted, so quit comes only after exec()
    // has started.
    checkSmsServer(&loop, [&](bool ok) {
        out = ok;
        loop.quit();
    });
    loop.exec();
    return out;
}

SmsGateway& programGateway()
{
    // The QPointer becomes null if the application deletes the gateway, and the next call then
    // creates a new one.
    static QPointer<SmsGateway> gateway;
    if (!gateway)
        gateway = new SmsGateway(QCoreApplication::instance());
    return *gateway;
}

SmsReply* SendSms(const QString& text, const QString& mobile)
{
    return programGateway().sendSms(text, mobile);
}

void CheckSmsServer(QObject* context, std::function<void(bool)> done)
{
    programGateway().checkSmsServer(context, std::move(done));
}

} // namespace school::sms
