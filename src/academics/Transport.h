// Routes (TripFee), vehicles (Transport) and each vehicle's timing row (TranspTime): saving,
// the in-use checks that guard deleting, and the grids and report queries of the "Transport
// Section" screen. Rights: the section "General Sections".
#pragma once

#include "academics/AcademicStructure.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <optional>

namespace school::academics {

inline constexpr const char* kDefaultStop = "ABC";
inline constexpr const char* kDefaultDeparture = "6.30 AM";
inline constexpr const char* kDefaultArrival = "2.00 PM";

qint64 nextRouteId(Db& db);
qint64 nextVehicleId(Db& db);

// The fee typed into a box: whole units (decimals round half away from zero). Empty when
// the text is not a number of at least 0.
std::optional<qint64> parseFee(const QString& text);

struct RouteInput {
    QString id;
    QString name;
    QString fee;
};
struct VehicleInput {
    QString id;
    QString regNo;
    QString type;
    QString driver;
    QString contact;   // "00" when blank
    QString route;     // route number; 1 when blank
};
struct TimingInput {
    QString vehicleId;
    QString stop;
    QString departure;
    QString arrival;
};

// Adds the route, or overwrites the route of that number (Save; overwriting also Edit).
// A blank field, or text in the fee box, is refused. Returns the number.
qint64 saveRoute(Db& db, const UserRights& rights, const RouteInput& in);
// Adds or overwrites the vehicle, and gives a new vehicle its timing row (stop "ABC",
// "6.30 AM", "2.00 PM"), in one transaction. An existing timing row is kept.
qint64 saveVehicle(Db& db, const UserRights& rights, const VehicleInput& in);
// Writes the vehicle's stop and times. false (and nothing written, no message) when the
// vehicle number is blank or the vehicle has no timing row; blank texts are refused. The Edit right of "General Sections" (the row exists).
bool saveTiming(Db& db, const UserRights& rights, const TimingInput& in);

// Delete right. A route that vehicles still run on, or a vehicle that pupils still use, is
// refused (Refusal, title "Delete") with a message naming them. A vehicle goes with its timing
// row in one transaction.
void deleteRoute(Db& db, const UserRights& rights, qint64 routeId);
void deleteVehicle(Db& db, const UserRights& rights, qint64 vehicleId);

// The route's name; empty when there is no such route.
QString routeName(Db& db, qint64 routeId);

struct VehicleDetails {
    qint64 id = 0;
    QString regNo, type, driver, contact;
    qint64 route = 0;
};
std::optional<VehicleDetails> loadVehicle(Db& db, qint64 vehicleId);

// Grids.
Query routeGrid();      // ID, Name, Fee
Query vehicleGrid();    // VID, VRegNo, VType, DriverName, Contact, Rout
Query timingGrid();     // VID, VType, DriverName, RoutName, StopName, DepTime, ArvTime

// Reports, columns in the order the layouts print them.
Query routeReportQuery();         // rptRout: ID, Name, Fee
Query vehicleReportQuery();       // rptVeh: VID, VRegNo, VType, DriverName, Contact, Name, StCnt
Query vehicleTimeReportQuery();   // rptVehTime: VID, VRegNo, VType, DriverName, Name, StopName, DepTime, ArvTime

} // namespace school::academics
