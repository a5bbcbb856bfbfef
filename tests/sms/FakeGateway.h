// A small HTTP server on 127.0.0.1 for the SMS tests: records each raw request and answers
// as scripted (a status and body, no answer at all, or a dropped connection).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <deque>

namespace school::test {

// The server listens from construction on. Tests read baseUrl(), script the answers, send, and
// then inspect requests() and the answer times, which are measured on the same clock.
class FakeGateway : public QObject {
public:
    struct Answer {
        // Reply writes a full HTTP answer and then closes; Silent reads the request and never
        // answers; Drop aborts the connection right after reading.
        enum class Kind { Reply, Silent, Drop };
        Kind kind = Kind::Reply;
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body = "OK";

        static Answer reply(int status, QByteArray reason, QByteArray body)
        {
            return {Kind::Reply, status, std::move(reason), std::move(body)};
        }
        static Answer silent() { return {Kind::Silent, 0, {}, {}}; }
        static Answer drop() { return {Kind::Drop, 0, {}, {}}; }
    };

    struct Request {
        QByteArray raw;
        QByteArray requestLine;
        QList<QByteArray> headerLines;
        QByteArray body;
        qint64 receivedAtMs = 0;   // since the server started

        // The value of a header (name compared without case), or a null array.
        QByteArray header(const QByteArray& name) const
        {
            // The first matching header wins. A line without a colon, or one that starts with a
            // colon, never matches.
            for (const QByteArray& h : headerLines) {
                const int colon = h.indexOf(':');
                if (colon > 0 && h.left(colon).trimmed().toLower() == name.toLower())
                    return h.mid(colon + 1).trimmed();
            }
            return {};
        }
    };

    FakeGateway()
    {
        m_clock.start();
        // Each accepted socket is parented to the gateway, so it lives as long as the gateway
        // does. Its data is parsed as it arrives.
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
            }
        });
        // Port 0 lets the system choose a free port; baseUrl() reads that port back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Answers for the next requests, in order; afterwards `fallback` (200 "OK").
    void script(std::initializer_list<Answer> answers) { m_script.insert(m_script.end(), answers); }
    void setFallback(Answer a) { m_fallback = std::move(a); }

    const QList<Request>& requests() const { return m_requests; }
    // Runs the event loop until `n` requests have arrived (or a few seconds passed).
    bool waitForRequests(int n, int timeoutMs = 5000)
    {
        // qWaitFor processes events while it waits, so the sockets are read during the wait. It
        // returns false on timeout.
        return QTest::qWaitFor([&] { return m_requests.size() >= n; }, timeoutMs);
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    QList<qint64> answeredAtMs() const { return m_answeredAt; }

private:
    void readFrom(QTcpSocket* s)
    {
        // Data can arrive in several pieces, so each socket's bytes build up here until a whole
        // request is present.
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        // Nothing is parsed until the blank line that ends the headers has arrived.
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        // Lines are split on '\n' and trimmed, which also removes the '\r' before each '\n'.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        r.requestLine = lines.value(0).trimmed();
        for (int i = 1; i < lines.size(); ++i)
            r.headerLines << lines[i].trimmed();
        // A missing Content-Length reads as 0, so a bodyless request is complete at the blank
        // line. With end at 100 and a length of 12, the request is complete only once 116 bytes
        // are buffered.
        const int length = r.header("Content-Length").toInt();
        if (buf.size() < end + 4 + length)
            return;
        r.body = buf.mid(end + 4, length);
        r.raw = buf.left(end + 4 + length);
        r.receivedAtMs = m_clock.elapsed();
        m_buffers.remove(s);
        m_requests << r;

        // Scripted answers are used first, one per request and in order; after that every request
        // gets the fallback.
        Answer a = m_fallback;
        if (!m_script.empty()) {
            a = m_script.front();
            m_script.pop_front();
        }
        switch (a.kind) {
        case Answer::Kind::Silent:
            return;
        case Answer::Kind::Drop:
            s->abort();
            return;
        case Answer::Kind::Reply:
            s->write("HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\nContent-Type: text/plain\r\n"
                     "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
            s->disconnectFromHost();
            // The answer time is recorded when the reply is written, so a test can measure the gap
            // before the next request arrives.
            m_answeredAt << m_clock.elapsed();
            return;
        }
    }

    QTcpServer m_server;
    QElapsedTimer m_clock;
    std::deque<Answer> m_script;
    Answer m_fallback;
    QList<Request> m_requests;
    QList<qint64> m_answeredAt;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort()
{
    // A free port is bound and then released right away, so nothing listens on the returned port.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace school::test
