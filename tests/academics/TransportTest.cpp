/*
 * Tests transport data: routes with their trip fees, vehicles with their single timing row, and
 * pupils who use a vehicle. parseFee turns fee text into whole units. Each change of a route fee
 * must add one audit line. Deleting a route or vehicle is refused while vehicles or pupils still
 * use it. The vehicle report counts only active pupils.
 */
#include "core/AuditTrail.h"
#include "core/Refusal.h"
#include "academics/Transport.h"
#include "AcademicsFixture.h"

#include <functional>

using namespace school;
using namespace school::academics;

namespace {

class TransportDb : public test::AcademicsTest {
protected:
    // Route input is three text fields: id, name and fee.
    void addRoute(qint64 id, const QString& name = QStringLiteral("North"), const QString& fee = QStringLiteral("1500"))
    {
        saveRoute(db(), allRights(), {QString::number(id), name, fee});
    }
    void addVehicle(qint64 id, qint64 route = 1)
    {
        // Vehicle fields are id, registration, type, driver, contact and route, with the contact
        // left blank.
        saveVehicle(db(), allRights(), {QString::number(id), "LEB-123", "Coaster", "Aslam", "", QString::number(route)});
    }
};

TEST(FeeText, OnlyAmountsAreAccepted)
{
    // Surrounding spaces are trimmed and halves round away from zero: "1500.5" gives 1501 and
    // "1500.49" gives 1500. Commas, signs, units, exponents and a lone dot give no value.
    EXPECT_EQ(parseFee("1500"), 1500);
    EXPECT_EQ(parseFee(" 1500 "), 1500);
    EXPECT_EQ(parseFee("1500.5"), 1501);   // half away from zero
    EXPECT_EQ(parseFee("1500.49"), 1500);
    EXPECT_EQ(parseFee("0"), 0);
    for (const char* bad : {"", "abc", "15OO", "1,500", "-5", "1500 Rs", "1e3", "."})
        EXPECT_FALSE(parseFee(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST_P(TransportDb, TextInTheFeeBoxIsRefusedNotSavedAsZero)
{
    try {
        saveRoute(db(), allRights(), {"1", "North", "fifteen hundred"});
        FAIL() << "not refused";
    } catch (const Refusal& r) {
        // The refusal names the fee box and quotes the text, and no route row is written.
        EXPECT_EQ(r.field(), "txtTripFee");
        EXPECT_TRUE(r.message().contains("fifteen hundred"));
    }
    EXPECT_EQ(count("select count(*) from TripFee"), 0);
}

TEST_P(TransportDb, BlankRouteFieldsAreRefusedInOrder)
{
    // The fields are checked in the order id, name, fee. Each case fills the earlier fields so
    // that the next check is the one that fails. A name of one space counts as blank.
    const struct {
        RouteInput in;
        const char* message;
    } cases[] = {{{"", "", ""}, "Enter ID Please"},
                 {{"1", " ", ""}, "Enter Rout Name  Please"},
                 {{"1", "North", ""}, "Enter Trip Fee Please"}};
    for (const auto& c : cases) {
        try {
            saveRoute(db(), allRights(), c.in);
            ADD_FAILURE() << c.message;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), "Null Value");
            EXPECT_EQ(r.message(), c.message);
        }
    }
}

TEST_P(TransportDb, RouteUnderAnExistingNumberIsOverwritten)
{
    addRoute(1, "North", "1500");
    addRoute(1, "North-East", "1750");
    addRoute(2, "South", "900");
    // Saving id 1 again replaces the row rather than adding one.
    EXPECT_EQ(count("select count(*) from TripFee"), 2);
    EXPECT_EQ(db().scalar("select Name from TripFee where ID = 1").toString(), "North-East");
    EXPECT_EQ(Money::unitsOf(db().scalar("select Fee from TripFee where ID = 1")), 1750);
    // Changing the existing id 1 needs Edit, while adding the new id 3 needs Save.
    EXPECT_THROW(saveRoute(db(), allBut(Section::GeneralSections, Right::Edit), {"1", "X", "1"}), RightsError);
    EXPECT_THROW(saveRoute(db(), allBut(Section::GeneralSections, Right::Save), {"3", "X", "1"}), RightsError);
    // The next route number is one past the highest, 2.
    EXPECT_EQ(nextRouteId(db()), 3);
}

// A route's fee is what its pupils pay: each change is a line of the audit trail; a rename, a
// refused change and a refused delete write none.
TEST_P(TransportDb, RouteFeesChangedLeaveTheirTrailLines)
{
    // Reads every audit line of the fee-structure kind.
    const auto trail = [&] { return audit::read(db(), {.kind = QString::fromLatin1(audit::kind::FeeStructure)}); };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* action;   // null: no line
        const char* before;
        const char* after;
    };
    const Step steps[] = {
        {"route added", [&] { addRoute(1, "North", "1500"); }, "Insert", "", "Fee=1500"},
        {"fee raised", [&] { addRoute(1, "North", "1750"); }, "Update", "Fee=1500", "Fee=1750"},
        {"renamed only", [&] { addRoute(1, "North-East", "1750"); }, nullptr, nullptr, nullptr},
        {"change refused", [&] { EXPECT_THROW(saveRoute(db(), allBut(Section::GeneralSections, Right::Edit), {"1", "X", "9"}), RightsError); },
         nullptr, nullptr, nullptr},
        {"delete refused", [&] { addVehicle(1, 1); EXPECT_THROW(deleteRoute(db(), allRights(), 1), Refusal); }, nullptr, nullptr, nullptr},
        {"second route", [&] { addRoute(2, "South", "900"); }, "Insert", "", "Fee=900"},
        {"second route deleted", [&] { deleteRoute(db(), allRights(), 2); }, "Delete", "Fee=900", ""},
    };
    // All steps share one database, so their order matters: "fee raised" changes the route that
    // "route added" made, and "delete refused" leaves vehicle 1 on route 1. Each step compares the
    // trail before and after. A step without an action must add nothing; any other must add
    // exactly one matching line.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t had = trail().size();
        s.act();
        const auto got = trail();
        if (!s.action) {
            EXPECT_EQ(got.size(), had);
            continue;
        }
        ASSERT_EQ(got.size(), had + 1);
        EXPECT_EQ(got.back().action, QString::fromLatin1(s.action));
        EXPECT_EQ(got.back().table, "TripFee");
        EXPECT_EQ(got.back().before, QString::fromLatin1(s.before));
        EXPECT_EQ(got.back().after, QString::fromLatin1(s.after));
    }
}

TEST_P(TransportDb, NewVehicleGetsItsTimingRowOnceAndDefaults)
{
    addRoute(1);
    // The route and contact are left blank. Loading the vehicle shows route 1 and contact "00",
    // and a timing row with fixed defaults is created.
    saveVehicle(db(), allRights(), {"1", "LEB-123", "Coaster", "Aslam", "", ""});
    const auto v = loadVehicle(db(), 1);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->contact, "00");
    EXPECT_EQ(v->route, 1);
    EXPECT_EQ(db().rows("select StopName, DepTime, ArvTime from TranspTime where VID = 1").at(0),
              (Row{"ABC", "6.30 AM", "2.00 PM"}));

    ASSERT_TRUE(saveTiming(db(), allRights(), {"1", "Model Town", "7.00 AM", "1.30 PM"}));
    // Saving the vehicle again keeps the edited timing and adds no second row.
    saveVehicle(db(), allRights(), {"1", "LEB-124", "Coaster", "Aslam", "0300", "1"});
    EXPECT_EQ(db().rows("select StopName, DepTime, ArvTime from TranspTime where VID = 1").at(0),
              (Row{"Model Town", "7.00 AM", "1.30 PM"}));
    EXPECT_EQ(count("select count(*) from TranspTime"), 1);
    EXPECT_EQ(loadVehicle(db(), 1)->regNo, "LEB-124");
}

TEST_P(TransportDb, VehicleRouteMustBeANumber)
{
    // The route text "North" is not a number, so neither a vehicle nor a timing row is written.
    EXPECT_THROW(saveVehicle(db(), allRights(), {"1", "LEB", "Van", "Ali", "", "North"}), Refusal);
    EXPECT_EQ(count("select count(*) from Transport"), 0);
    EXPECT_EQ(count("select count(*) from TranspTime"), 0);
}

TEST_P(TransportDb, TimingsOfAMissingVehicleDoNothing)
{
    // An empty or unknown vehicle id returns false rather than throwing.
    EXPECT_FALSE(saveTiming(db(), allRights(), {"", "Stop", "7", "2"}));
    EXPECT_FALSE(saveTiming(db(), allRights(), {"9", "Stop", "7", "2"}));
    addRoute(1);
    addVehicle(1);
    const struct {
        TimingInput in;
        const char* title;
        const char* message;
    } cases[] = {{{"1", "", "7", "2"}, "Stop Name", "Enter a stop Name please"},
                 {{"1", "S", " ", "2"}, "Departure", "Enter Departure Time please"},
                 {{"1", "S", "7", ""}, "Arival", "Enter Arival Time please"}};
    for (const auto& c : cases) {
        try {
            saveTiming(db(), allRights(), c.in);
            ADD_FAILURE() << c.message;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), c.title);
            EXPECT_EQ(r.message(), c.message);
        }
    }
    // None of the refused saves replaced the default stop.
    EXPECT_EQ(db().scalar("select StopName from TranspTime where VID = 1").toString(), "ABC");
}

TEST_P(TransportDb, RouteWithVehiclesIsNotDeleted)
{
    addRoute(1);
    addRoute(2);
    addVehicle(1, 1);
    addVehicle(2, 1);
    try {
        deleteRoute(db(), allRights(), 1);
        FAIL() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Delete");
        // The message counts the vehicles on the route. Route 2 has none, so it is deleted.
        EXPECT_TRUE(r.message().contains("vehicles (2)")) << r.message().toStdString();
    }
    deleteRoute(db(), allRights(), 2);
    EXPECT_EQ(count("select count(*) from TripFee"), 1);
}

TEST_P(TransportDb, VehicleThatCarriesPupilsIsNotDeleted)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    addRoute(1);
    addVehicle(1);
    addVehicle(2);
    addPupil(1, 1, 1, true, 1);
    addPupil(2, 1, 1, false, 1);
    try {
        deleteVehicle(db(), allRights(), 1);
        FAIL() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_TRUE(r.message().startsWith("Vehicle is in use. Cannot delete."));
        // Active and withdrawn pupils are counted separately, and either kind keeps the vehicle.
        // Its timing row stays too.
        EXPECT_TRUE(r.message().contains("pupils (1)"));
        EXPECT_TRUE(r.message().contains("withdrawn pupils (1)"));
    }
    EXPECT_EQ(count("select count(*) from TranspTime where VID = 1"), 1);
    EXPECT_THROW(deleteVehicle(db(), allBut(Section::GeneralSections, Right::Delete), 2), RightsError);
    // Vehicle 2 carries no pupils, so it goes together with its timing row, leaving one of each.
    deleteVehicle(db(), allRights(), 2);
    EXPECT_EQ(count("select count(*) from Transport"), 1);
    EXPECT_EQ(count("select count(*) from TranspTime"), 1);
}

TEST_P(TransportDb, VehicleReportCountsActivePupilsOnly)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    addRoute(1, "North");
    addVehicle(1);
    addVehicle(2);
    addVehicle(3);
    addPupil(1, 1, 1, true, 1);
    addPupil(2, 1, 1, true, 1);
    addPupil(3, 1, 1, false, 1);
    addPupil(4, 1, 1, false, 2);
    const Query q = vehicleReportQuery();
    const auto rows = db().rows(q.sql, q.binds);
    // Vehicle 1 carries two active pupils. Vehicle 2 carries only a withdrawn pupil, and vehicle 3
    // carries none.
    ASSERT_EQ(rows.size(), 1u);   // vehicles without active pupils do not appear
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][5].toString(), "North");
    // Column 5 is the route name and column 6 the count of active pupils.
    EXPECT_EQ(rows[0][6].toInt(), 2);
}

INSTANTIATE_DB_TEST_SUITE_P(TransportDb);

} // namespace
