// A school of one class with two sections and numbered pupils, a gateway pointed at the test
// HTTP server, and short ways to read queue rows back.
#pragma once

#include "common/DbFixture.h"
#include "core/Rights.h"
#include "sms/FakeGateway.h"
#include "sms/SmsMessages.h"
#include "sms/SmsQueue.h"
#include "store/Schema.h"
#include "store/Views.h"

#include <QUrlQuery>

namespace school::test {

class SmsTest : public DbTest {
protected:
    // Every test starts with two classes, three sections, fixed session, month, exam, signature
    // and date values, and a provider gateway aimed at the fake server.
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ensureSchema(db());
        createViews(db());
        // Class 1 gets sections 11 and 12, and class 2 gets section 21, so a message to class 1
        // can reach two sections but never class 2.
        db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (1, 'One', 'S', 1)");
        db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (2, 'Two', 'S', 1)");
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (11, 'A', 1, 'Boys')");
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (12, 'B', 1, 'Boys')");
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (21, 'A', 2, 'Boys')");
        ctx.session = "2024-25";
        ctx.feeMonth = "Mar-2025";
        ctx.activeExamId = 1;
        ctx.signature = "CITY SCHOOL";
        ctx.today = QDate(2025, 3, 14);

        ASSERT_TRUE(server.listening());
        // The third value is the pause between requests, here none, so queued sends follow each
        // other at once.
        gateway.setTimeouts(sms::GatewayKind::Provider, {3000, 3000, 0});
        sms::GatewaySettings s;
        s.kind = sms::GatewayKind::Provider;
        s.providerBrand = "City School";
        s.providerSecret = "secret";
        s.providerToken = "token";
        // Provider requests go to the fake server's /send path.
        s.providerUrl = server.baseUrl() + "/send";
        gateway.setSettings(s);
    }

    // The id is padded to five digits after the 030000 prefix, so id 7 gives 03000000007: eleven
    // characters beginning 03, the shape the mobile rule accepts.
    static QString mobileOf(qint64 stid) { return QStringLiteral("030000%1").arg(stid, 5, 10, QLatin1Char('0')); }

    // SNO, sTID and RollNo all take stid. An empty name becomes, for example, "Pupil 07". A null
    // cell gets mobileOf(stid), while an empty but non-null one is stored as given.
    void addPupil(qint64 stid, qint64 classId = 1, qint64 secId = 11, const QString& name = {},
                  const QString& cell = {}, bool active = true)
    {
        db().exec("insert into Student (SNO, sTID, Name, FName, Guardian, ClassID, SecID, ACT, CellNo, DoB, RollNo) "
                  "values (?, ?, ?, ?, 'Guardian', ?, ?, ?, ?, ?, ?)",
                  {stid, stid, name.isEmpty() ? QStringLiteral("Pupil %1").arg(stid, 2, 10, QLatin1Char('0')) : name,
                   QStringLiteral("Father %1").arg(stid), classId, secId, active ? 1 : 0,
                   cell.isNull() ? mobileOf(stid) : cell, QDate(2015, 6, 1), stid});
    }
    void addBalance(qint64 stid, qint64 bal)
    {
        // The balance is booked under the context's fee month, the month the reminders are made
        // for.
        db().exec("insert into MonthFee (STID, SNO, Mont, Bal) values (?, 1, ?, ?)", {stid, ctx.feeMonth, bal});
    }

    // A custom message to every pupil of class 1.
    qint64 saveCustom(const QString& text = QStringLiteral("School closed tomorrow"))
    {
        sms::StudentMessage m;
        m.type = sms::MessageType::Custom;
        m.target.classId = 1;
        m.mainText = text;
        // Saved with every right granted; only the new message's smid is returned.
        return sms::saveStudentMessage(db(), UserRights::all(), ctx, m).smid;
    }

    // The mobile numbers of the messages the server received, in order (a check of the
    // server carries none).
    QStringList requestedMobiles() const
    {
        // Only requests with a "to" item are counted, so checks of the server are skipped and the
        // order of sends is kept.
        QStringList out;
        for (const FakeGateway::Request& r : server.requests())
            if (QUrlQuery(QString::fromUtf8(r.body)).hasQueryItem(QStringLiteral("to")))
                out << QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("to"));
        return out;
    }
    QStringList requestedTexts() const
    {
        QStringList out;
        for (const FakeGateway::Request& r : server.requests())
            if (QUrlQuery(QString::fromUtf8(r.body)).hasQueryItem(QStringLiteral("to")))
                out << QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("message"), QUrl::FullyDecoded);
        return out;
    }

    int state(qint64 smid, qint64 stid)
    {
        return db().scalar("select smsDone from StdSMSDet where SMID = ? and STID = ?", {smid, stid}).toInt();
    }
    QString reason(qint64 smid, qint64 stid)
    {
        return db().scalar("select Reason from StdSMSDet where SMID = ? and STID = ?", {smid, stid}).toString();
    }
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }

    // Runs the event loop until the run has finished (or a few seconds passed).
    bool runToEnd(sms::SmsRun& run, int timeoutMs = 20000)
    {
        // Events are processed while waiting, so the run's replies are handled. The result is
        // false if the run is still going at the timeout.
        return QTest::qWaitFor([&] { return !run.isRunning(); }, timeoutMs);
    }

    sms::SmsContext ctx;
    FakeGateway server;
    sms::SmsGateway gateway;
};

} // namespace school::test
