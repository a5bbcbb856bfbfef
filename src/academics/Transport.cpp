/*
 * Saves, deletes and lists transport routes (TripFee), vehicles (Transport) and each vehicle's
 * single timing row (TranspTime), all under the rights of the general sections. Route fees typed
 * as text are parsed into whole units by parseFee, and every insert, fee change or delete of a
 * route writes an audit trail entry in the same transaction. Saving a vehicle also creates its
 * timing row when missing, which saveTiming later changes and deleteVehicle removes with it.
 * Deletes first look for rows still using the route or vehicle and refuse with a message naming
 * them.
 */
#include "academics/Transport.h"

#include "core/AuditTrail.h"
#include "core/InUse.h"
#include "core/Refusal.h"
#include "core/DataHelpers.h"

#include <QRegularExpression>

namespace school::academics {

namespace {

constexpr Section kTransportSection = Section::GeneralSections;

// Runs a one-parameter lookup and reports only whether a row came back.
bool exists(Db& db, const QString& sql, qint64 id)
{
    return db.lookup(sql, {id}).found();
}

} // namespace

qint64 nextRouteId(Db& db) { return NextNumber(db, QStringLiteral("TripFee"), QStringLiteral("ID")); }
qint64 nextVehicleId(Db& db) { return NextNumber(db, QStringLiteral("Transport"), QStringLiteral("VID")); }

std::optional<qint64> parseFee(const QString& text)
{
    // Accepts 1 to 12 digits with an optional point and up to 6 decimals, or a point followed by 1
    // to 6 digits: "1500", "1500." and ".5" pass, while "-5", "1,500" and "" do not, so signs and
    // separators never reach Money::parse.
    static const QRegularExpression re(QStringLiteral("^\\d{1,12}(\\.\\d{0,6})?$|^\\.\\d{1,6}$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    const auto m = Money::parse(t);
    if (!m)
        return std::nullopt;
    // The fee is kept as whole units from Money, not as the typed decimal text.
    return m->wholeUnits();
}

namespace {

// A route's fee is what its pupils are charged for transport: the trail keeps each change.
void auditRoute(Db& db, const char* action, qint64 id, const Lookup& before, std::optional<qint64> after)
{
    // The entry shape follows what is known: an existing row plus a new fee logs old and new fee,
    // a new fee alone (insert) logs the value, and no new fee (delete) logs the fee that was
    // there, read with Money::unitsOf.
    audit::Entry line = audit::Entry::about(audit::kind::FeeStructure, action, QStringLiteral("TripFee"),
                                            QStringLiteral("Route %1").arg(id));
    if (before.found() && after)
        line.change(QStringLiteral("Fee"), Money::unitsOf(before.value), *after);
    else if (after)
        line.value(QStringLiteral("Fee"), *after);
    else
        line.was(QStringLiteral("Fee"), Money::unitsOf(before.value));
    audit::record(db, line);
}

} // namespace

qint64 saveRoute(Db& db, const UserRights& rights, const RouteInput& in)
{
    requireRight(rights, kTransportSection, Right::Save);
    // Fields are checked in screen order, each refusal naming the box to focus; ID and name are
    // read before the fee.
    const qint64 id = requiredNumber(in.id, QStringLiteral("ID"), QStringLiteral("txtTripID"));
    const QString name = requiredText(in.name, QStringLiteral("Rout Name "), QStringLiteral("txtTripName"));
    // A blank fee gets the blank-field refusal, separate from the not-an-amount message below,
    // which quotes the trimmed text.
    if (in.fee.trimmed().isEmpty())
        throw blankField(QStringLiteral("Trip Fee"), QStringLiteral("txtTripFee"));
    const auto fee = parseFee(in.fee);
    if (!fee)
        throw Refusal(QStringLiteral("Trip Fee"),
                      QStringLiteral("The fee \"%1\" is not an amount. Enter the fee in figures, for example 1500.")
                          .arg(in.fee.trimmed()),
                      QStringLiteral("txtTripFee"));
    // checkTypedAmount receives the parsed whole-unit amount, only after the format check has
    // passed.
    checkTypedAmount(*fee, QStringLiteral("The trip fee"), QStringLiteral("txtTripFee"));

    Transaction tx(db);
    // The old fee is read inside the transaction; whether it was found chooses update or insert
    // and is passed to requireSaveRights so the right check can depend on it.
    const Lookup before = db.lookup(QStringLiteral("select Fee from TripFee where ID = ?"), {id});
    const bool existing = before.found();
    requireSaveRights(rights, kTransportSection, existing);
    if (existing)
        db.exec(QStringLiteral("update TripFee set Name = ?, Fee = ? where ID = ?"), {name, *fee, id});
    else
        db.exec(QStringLiteral("insert into TripFee (ID, Name, Fee) values (?, ?, ?)"), {id, name, *fee});
    // A trail line is written for each insert, and for an update only when the fee changed:
    // renaming a 1500 route that stays at 1500 logs nothing, while changing it to 1800 logs 1500
    // to 1800.
    if (!existing || Money::unitsOf(before.value) != *fee)
        auditRoute(db, existing ? "Update" : "Insert", id, before, *fee);
    tx.commit();
    return id;
}

qint64 saveVehicle(Db& db, const UserRights& rights, const VehicleInput& in)
{
    requireRight(rights, kTransportSection, Right::Save);
    const qint64 id = requiredNumber(in.id, QStringLiteral("ID"), QStringLiteral("txtVID"));
    const QString reg = requiredText(in.regNo, QStringLiteral("Registartion "), QStringLiteral("txtVRegNo"));
    const QString type = requiredText(in.type, QStringLiteral("Type"), QStringLiteral("txtVType"));
    const QString driver = requiredText(in.driver, QStringLiteral("Driver Name"), QStringLiteral("txtDriver"));
    // A blank contact is stored as "00"; a blank route falls back to route 1, while a non-blank
    // route must be a number.
    const QString contact = in.contact.trimmed().isEmpty() ? QStringLiteral("00") : in.contact.trimmed();
    const qint64 route = in.route.trimmed().isEmpty()
                             ? 1
                             : requiredNumber(in.route, QStringLiteral("Rout Name "), QStringLiteral("txtRout"));

    Transaction tx(db);
    const bool existing = exists(db, QStringLiteral("select VID from Transport where VID = ?"), id);
    requireSaveRights(rights, kTransportSection, existing);
    if (existing)
        db.exec(QStringLiteral("update Transport set VRegNo = ?, VType = ?, DriverName = ?, Contact = ?, Rout = ? "
                               "where VID = ?"),
                {reg, type, driver, contact, route, id});
    else
        db.exec(QStringLiteral("insert into Transport (VID, VRegNo, VType, DriverName, Contact, Rout) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {id, reg, type, driver, contact, route});
    // The timing row is added only when the vehicle has none, so saving an existing vehicle keeps
    // its edited stop and times; a new one gets the kDefault values.
    if (!exists(db, QStringLiteral("select VID from TranspTime where VID = ?"), id))
        db.exec(QStringLiteral("insert into TranspTime (VID, StopName, DepTime, ArvTime) values (?, ?, ?, ?)"),
                {id, QString::fromLatin1(kDefaultStop), QString::fromLatin1(kDefaultDeparture),
                 QString::fromLatin1(kDefaultArrival)});
    tx.commit();
    return id;
}

bool saveTiming(Db& db, const UserRights& rights, const TimingInput& in)
{
    // A vehicle's timing row is made with the vehicle; this changes it: the Edit right.
    requireRight(rights, kTransportSection, Right::Edit);
    // A vehicle number that does not parse returns false before the transaction starts.
    const auto id = parseWholeNumber(in.vehicleId);
    if (!id)
        return false;
    Transaction tx(db);
    // A missing timing row returns false before the texts are checked, so blank texts on an
    // unknown vehicle give false rather than a refusal.
    if (!exists(db, QStringLiteral("select VID from TranspTime where VID = ?"), *id))
        return false;
    const QString stop = in.stop.trimmed();
    const QString dep = in.departure.trimmed();
    const QString arv = in.arrival.trimmed();
    if (stop.isEmpty())
        throw Refusal(QStringLiteral("Stop Name"), QStringLiteral("Enter a stop Name please"),
                      QStringLiteral("txtStop"));
    if (dep.isEmpty())
        throw Refusal(QStringLiteral("Departure"), QStringLiteral("Enter Departure Time please"),
                      QStringLiteral("txtDepTime"));
    if (arv.isEmpty())
        throw Refusal(QStringLiteral("Arival"), QStringLiteral("Enter Arival Time please"),
                      QStringLiteral("txtArvTime"));
    db.exec(QStringLiteral("update TranspTime set StopName = ?, DepTime = ?, ArvTime = ? where VID = ?"),
            {stop, dep, arv, *id});
    tx.commit();
    return true;
}

void deleteRoute(Db& db, const UserRights& rights, qint64 routeId)
{
    requireRight(rights, kTransportSection, Right::Delete);
    Transaction tx(db);
    // Vehicles whose Rout is this route are looked up inside the transaction, so the check and the
    // delete see the same data; any use stops the delete with a message built by inUseMessage.
    const auto uses = findUses(db, {{QStringLiteral("Transport"), QStringLiteral("Rout = ?"), QStringLiteral("vehicles")}},
                               {routeId});
    if (!uses.empty())
        throw Refusal(QStringLiteral("Delete"), inUseMessage(QStringLiteral("Rout is in use. Cannot delete."), uses));
    // The old fee is read before the delete so the trail can record what was removed; a route that
    // does not exist writes no trail line.
    const Lookup before = db.lookup(QStringLiteral("select Fee from TripFee where ID = ?"), {routeId});
    db.exec(QStringLiteral("delete from TripFee where ID = ?"), {routeId});
    if (before.found())
        auditRoute(db, "Delete", routeId, before, std::nullopt);
    tx.commit();
}

void deleteVehicle(Db& db, const UserRights& rights, qint64 vehicleId)
{
    requireRight(rights, kTransportSection, Right::Delete);
    Transaction tx(db);
    // Active and withdrawn pupils are checked as two labelled uses so the message can tell them
    // apart; withdrawn includes a null ACT. Either one stops the delete.
    const auto uses = findUses(
        db,
        {{QStringLiteral("Student"), QStringLiteral("BusID = ? and ACT = 1"), QStringLiteral("pupils")},
         {QStringLiteral("Student"), QStringLiteral("BusID = ? and (ACT is null or ACT <> 1)"),
          QStringLiteral("withdrawn pupils")}},
        {vehicleId});
    if (!uses.empty())
        throw Refusal(QStringLiteral("Delete"),
                      inUseMessage(QStringLiteral("Vehicle is in use. Cannot delete."), uses));
    // The vehicle row and its timing row are deleted in the same transaction.
    db.exec(QStringLiteral("delete from Transport where VID = ?"), {vehicleId});
    db.exec(QStringLiteral("delete from TranspTime where VID = ?"), {vehicleId});
    tx.commit();
}

QString routeName(Db& db, qint64 routeId)
{
    return db.lookup(QStringLiteral("select Name from TripFee where ID = ?"), {routeId}).text();
}

std::optional<VehicleDetails> loadVehicle(Db& db, qint64 vehicleId)
{
    const auto rows = db.rows(
        QStringLiteral("select VID, VRegNo, VType, DriverName, Contact, Rout from Transport where VID = ?"), {vehicleId});
    // Anything other than exactly one row, including none, gives nullopt; fields are read by
    // position in the select's column order.
    if (rows.size() != 1)
        return std::nullopt;
    const Row& r = rows.front();
    return VehicleDetails{r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                          r[5].toLongLong()};
}

Query routeGrid()
{
    return {QStringLiteral("select ID, Name, Fee from TripFee order by ID"), {}};
}

Query vehicleGrid()
{
    return {QStringLiteral("select VID, VRegNo, VType, DriverName, Contact, Rout from Transport order by VID"), {}};
}

Query timingGrid()
{
    // The inner joins list only vehicles that have a timing row and whose Rout matches an existing
    // route.
    return {QStringLiteral("select Transport.VID, Transport.VType, Transport.DriverName, TripFee.Name as RoutName, "
                           "TranspTime.StopName, TranspTime.DepTime, TranspTime.ArvTime from Transport "
                           "inner join TranspTime on Transport.VID = TranspTime.VID "
                           "inner join TripFee on Transport.Rout = TripFee.ID order by Transport.VID"),
            {}};
}

Query routeReportQuery()
{
    return {QStringLiteral("select ID, Name, Fee from TripFee order by ID"), {}};
}

Query vehicleReportQuery()
{
    // Only vehicles that carry active pupils, with their count.
    return {QStringLiteral("select Transport.VID, Transport.VRegNo, Transport.VType, Transport.DriverName, "
                           "Transport.Contact, TripFee.Name, count(Student.sTID) as StCnt from Transport "
                           "inner join TripFee on Transport.Rout = TripFee.ID "
                           "inner join Student on Transport.VID = Student.BusID where Student.ACT = 1 "
                           "group by Transport.VID, Transport.VRegNo, Transport.VType, Transport.DriverName, "
                           "Transport.Contact, TripFee.Name, TripFee.ID order by TripFee.ID, Transport.VID"),
            {}};
}

Query vehicleTimeReportQuery()
{
    // Ordered by route number and then vehicle, like the vehicle report; vehicles without a timing
    // row or a known route are left out by the inner joins.
    return {QStringLiteral("select Transport.VID, Transport.VRegNo, Transport.VType, Transport.DriverName, "
                           "TripFee.Name, TranspTime.StopName, TranspTime.DepTime, TranspTime.ArvTime from Transport "
                           "inner join TripFee on Transport.Rout = TripFee.ID "
                           "inner join TranspTime on Transport.VID = TranspTime.VID order by TripFee.ID, Transport.VID"),
            {}};
}

} // namespace school::academics
