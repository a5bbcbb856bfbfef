/*
 * Builds a small school in the test database and reads its fee rows back. SetUp runs the base
 * fixture, then creates the schema and one active session. Each add or set helper writes its rows
 * straight into the tables with one or a few SQL statements. engine() wraps the same database in a
 * FeeEngine for the fixed session. The read-back helpers fetch single MonthFee cells by month or
 * by row number.
 */
#include "FeeFixture.h"

#include "store/Schema.h"

namespace school::test {

using namespace school::fees;

void createFeeTables(Db& db)
{
    ensureSchema(db);
}

void FeeDbTest::SetUp()
{
    DbTest::SetUp();
    // When the base fixture skipped the test, there is no database to write to, so setup stops
    // here.
    if (IsSkipped())
        return;
    createFeeTables(db());
    addSession(QString::fromLatin1(kSession), true, 1);
}

void FeeDbTest::addSession(const QString& session, bool active, int snid)
{
    // SNYr is the first four characters of the session as a number, e.g. "2015-16" gives 2015.
    db().exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (?, ?, ?, ?)"),
              {snid, session.left(4).toInt(), session, active ? 1 : 0});
}

void FeeDbTest::addClass(qint64 classId, const QString& name)
{
    db().exec(QStringLiteral("insert into Classes (ClassID, Name) values (?, ?)"), {classId, name});
}

void FeeDbTest::addSection(qint64 secId, qint64 classId, const QString& name)
{
    db().exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (?, ?, ?)"), {secId, name, classId});
}

void FeeDbTest::addPupil(const PupilSpec& p)
{
    // SNO and sTID both take p.stid, and Conc starts at 0; pupil 7 is named "Pupil 7".
    db().exec(QStringLiteral("insert into Student (SNO, sTID, Name, ClassID, SecID, SchSession, ACT, Hostel, BusID, DoB, Conc) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
              {p.stid, p.stid, QStringLiteral("Pupil %1").arg(p.stid), p.classId, p.secId, p.session, p.active ? 1 : 0,
               p.hostel ? 1 : 0, p.busId, p.dob});
}

void FeeDbTest::setFee(qint64 classId, const std::map<FeeColumn, qint64>& amounts, const QString& session, qint64 id)
{
    // An id of 0 asks for the next free one: max(ID) + 1, which is 1 on an empty Fee table.
    if (id == 0)
        id = Money::unitsOf(db().scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from Fee")));
    // The Classes column copies the class's name, with "Class N" passed to text() as the fallback.
    const QString name = db().lookup(QStringLiteral("select Name from Classes where ClassID = ?"), {classId})
                             .text(QStringLiteral("Class %1").arg(classId));
    QVariantList binds{id, classId, name, session};
    // Binds follow kFeeColumns order, so they line up with feeColumnList() and the repeated ", ?"
    // placeholders; heads missing from the map are bound as 0.
    for (FeeColumn c : kFeeColumns) {
        const auto it = amounts.find(c);
        binds << (it == amounts.end() ? qint64(0) : it->second);
    }
    db().exec(QStringLiteral("insert into Fee (ID, ClassID, Classes, SchSession, %1) values (?, ?, ?, ?%2)")
                  .arg(feeColumnList(), QStringLiteral(", ?").repeated(kFeeColumnCount)),
              binds);
}

void FeeDbTest::addConcession(qint64 stid, const ConcessionSpec& heads)
{
    // The pupil's row is inserted once, and each head then updates its own amount and label
    // columns; with no heads, the row keeps only its reason.
    db().exec(QStringLiteral("insert into Concession (STID, reason) values (?, 'Not Specified')"), {stid});
    for (const auto& [h, v] : heads) {
        const auto& n = concessionHeadNames(h);
        db().exec(QStringLiteral("update Concession set %1 = ?, %2 = ? where STID = ?")
                      .arg(QString::fromLatin1(n.amountColumn), QString::fromLatin1(n.labelColumn)),
                  {v.first, v.second, stid});
    }
}

void FeeDbTest::addVehicle(qint64 vid, qint64 routeId, qint64 routeFee)
{
    // The route's TripFee ID is the value stored in the vehicle's Rout column.
    db().exec(QStringLiteral("insert into TripFee (ID, Name, Fee) values (?, ?, ?)"), {routeId, QStringLiteral("Route %1").arg(routeId), routeFee});
    db().exec(QStringLiteral("insert into Transport (VID, VType, DriverName, Rout) values (?, 'Van', 'Driver', ?)"), {vid, routeId});
}

void FeeDbTest::addMonthRow(qint64 stid, const RawMonthRow& r)
{
    // MonthNo is derived from mont, while the date is fixed at 2015-04-01 and the session is
    // always kSession.
    db().exec(QStringLiteral("insert into MonthFee (STID, SNO, Mont, MonthNo, Dat, SchSession, TutionF, Fine, Disc, LtFine, "
                             "Prev, Total, Gtotal, Rec, Bal) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {stid, r.sno, r.mont, monthNumberOf(r.mont), QDate(2015, 4, 1), QString::fromLatin1(kSession), r.tuition, r.fine,
               r.disc, r.ltFine, r.prev, r.total, r.gtotal, r.rec, r.bal});
}

void FeeDbTest::addReceipt(qint64 stid, qint64 sno, const QString& mont, const QDate& dat, qint64 recNo, qint64 rec,
                           const QString& session)
{
    // Only the received amount is given; Gtotal and Bal are stored as 0.
    db().exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                             "values (?, ?, ?, ?, ?, 0, ?, 0, ?)"),
              {sno, stid, mont, dat, recNo, rec, session});
}

void FeeDbTest::openMonth(const QString& mont, const HeadSwitches& s, qint64 sno)
{
    // The month is opened with Clos 0 and TrDays 30, and each head switch is stored as 0 or 1.
    db().exec(QStringLiteral("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, Adm, Prom, Exam, Sport, Event, Misc, Transp, "
                             "HFee, HAdm, HProm, BISE, Stat, Security, TrDays) values (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, 30)"),
              {sno, yearOf(mont), mont, monthNumberOf(mont), int(s.admission), int(s.promotion), int(s.exam), int(s.sports),
               int(s.event), int(s.misc), int(s.transport), int(s.hostelFee), int(s.hostelAdm), int(s.hostelProm), int(s.bise),
               int(s.stationery), int(s.security)});
}

FeeEngine FeeDbTest::engine(const QString& feeMonth)
{
    // Every engine uses kSession with a fixed date of 2 April 2015.
    return FeeEngine(db(), FeeContext{QString::fromLatin1(kSession), feeMonth, QDate(2015, 4, 2)});
}

QVariant FeeDbTest::monthValue(qint64 stid, const QString& mont, const QString& column)
{
    // A column name cannot be bound as a parameter, so it goes through identifier() before being
    // spliced into the SQL.
    return db().scalar(QStringLiteral("select %1 from MonthFee where STID = ? and Mont = ?").arg(identifier(column)), {stid, mont});
}

qint64 FeeDbTest::monthMoney(qint64 stid, const QString& mont, const QString& column)
{
    return Money::unitsOf(monthValue(stid, mont, column));
}

QVariant FeeDbTest::rowValue(qint64 stid, qint64 sno, const QString& column)
{
    return db().scalar(QStringLiteral("select %1 from MonthFee where STID = ? and SNO = ?").arg(identifier(column)), {stid, sno});
}

qint64 FeeDbTest::rowMoney(qint64 stid, qint64 sno, const QString& column)
{
    return Money::unitsOf(rowValue(stid, sno, column));
}

} // namespace school::test
