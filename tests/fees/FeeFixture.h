// A small school for the fee tests: the program's schema, one session, classes, pupils, fee
// structures, concessions, routes and raw month rows, made through short helpers.
#pragma once

#include "common/DbFixture.h"
#include "fees/FeeEngine.h"
#include "fees/FeeHeads.h"

#include <QDate>
#include <QString>
#include <map>
#include <utility>

namespace school::test {

// Creates the program's tables and seed rows.
void createFeeTables(Db& db);

struct PupilSpec {
    qint64 stid = 0;
    qint64 classId = 1;
    qint64 secId = 1;
    bool active = true;
    bool hostel = false;
    QVariant busId = 0;          // 0 or NULL: no transport
    QDate dob = QDate(2010, 1, 1);
    QString session = QStringLiteral("2015-16");
};

// Amount (as QVariant so fractions and NULLs can be given) and label of one concession head.
using ConcessionSpec = std::map<fees::ConcessionHead, std::pair<QVariant, QString>>;

// Net, fine, discount and balance columns of a raw month row.
struct RawMonthRow {
    qint64 sno = 0;
    QString mont;
    qint64 tuition = 0;          // TutionF (the only net head set)
    qint64 fine = 0;
    qint64 disc = 0;
    double ltFine = 0;
    QVariant prev = 0;
    qint64 rec = 0;
    qint64 total = 0, gtotal = 0, bal = 0;   // as stored (possibly stale)
};

class FeeDbTest : public DbTest {
protected:
    void SetUp() override;

    static constexpr const char* kSession = "2015-16";

    void addSession(const QString& session, bool active, int snid);
    void addClass(qint64 classId, const QString& name);
    void addSection(qint64 secId, qint64 classId, const QString& name);
    void addPupil(const PupilSpec& p);
    // A fee structure with the given head amounts (others 0).
    void setFee(qint64 classId, const std::map<fees::FeeColumn, qint64>& amounts,
                const QString& session = QString::fromLatin1(kSession), qint64 id = 0);
    void addConcession(qint64 stid, const ConcessionSpec& heads);
    // A route with its fee and a vehicle on it.
    void addVehicle(qint64 vid, qint64 routeId, qint64 routeFee);
    void addMonthRow(qint64 stid, const RawMonthRow& r);
    void addReceipt(qint64 stid, qint64 sno, const QString& mont, const QDate& dat, qint64 recNo, qint64 rec,
                    const QString& session = QString::fromLatin1(kSession));
    void openMonth(const QString& mont, const fees::HeadSwitches& s, qint64 sno = 1);

    fees::FeeEngine engine(const QString& feeMonth = QStringLiteral("Apr-2015"));

    // One column of a month row / receipt / pivot, read back.
    QVariant monthValue(qint64 stid, const QString& mont, const QString& column);
    qint64 monthMoney(qint64 stid, const QString& mont, const QString& column);
    QVariant rowValue(qint64 stid, qint64 sno, const QString& column);
    qint64 rowMoney(qint64 stid, qint64 sno, const QString& column);
};

} // namespace school::test
