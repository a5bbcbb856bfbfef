/*
 * Checks the transport screen's three tabs, routes, vehicles and timings, against the TripFee,
 * Transport and TranspTime tables. Each test seeds its own rows through saveRoute and saveVehicle,
 * then works the screen's controls, sometimes narrowing rights before building it. Saving a
 * vehicle also writes its timing row, which the timing tab then loads and edits; deletes are
 * refused while pupils or vehicles still use a row.
 */
#include "academics/Transport.h"
#include "academics/screens/TransportScreen.h"
#include "reports/screens/ReportPreview.h"
#include "ScreenFixture.h"

#include <QLabel>

using namespace school;
using namespace school::academics;
using school::academics::TransportScreen;

namespace {

// The fixture adds nothing; each test seeds the routes and vehicles it needs.
class TransportScreenTest : public test::ScreenTest {};

TEST_P(TransportScreenTest, SavesARouteAndRefusesTextAsFee)
{
    TransportScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Transport Section");
    // On an empty TripFee table the ID box offers 1.
    EXPECT_EQ(child<QLineEdit>(&s, "txtTripID")->text(), "1");
    type(&s, "txtTripName", "Model Town");
    type(&s, "txtTripFee", "abc");   // the box takes no letters
    EXPECT_EQ(child<QLineEdit>(&s, "txtTripFee")->text(), "");
    child<QLineEdit>(&s, "txtTripFee")->setText("15OO");   // pasted past the box's filter
    // The fee with letter O's is refused under the title Trip Fee: no row is written and the typed
    // name stays in its box.
    click(&s, "cmdSave");
    EXPECT_EQ(lastTitle(), "Trip Fee");
    EXPECT_EQ(count("select count(*) from TripFee"), 0);
    EXPECT_EQ(child<QLineEdit>(&s, "txtTripName")->text(), "Model Town");   // nothing lost

    type(&s, "txtTripFee", "1500");
    click(&s, "cmdSave");
    // The saved fee reads back as 1500 whole units.
    EXPECT_EQ(Money::unitsOf(db().scalar("select Fee from TripFee where ID = 1")), 1500);
    EXPECT_EQ(column(&s, "grdRout", 2), (QStringList{"Model Town"}));
    // After the save the ID box moves on to 2.
    EXPECT_EQ(child<QLineEdit>(&s, "txtTripID")->text(), "2");
}

TEST_P(TransportScreenTest, VehicleShowsItsRouteNameAndGetsItsTiming)
{
    saveRoute(db(), UserRights::all(), {"1", "Model Town", "1500"});
    saveRoute(db(), UserRights::all(), {"2", "Cantt", "2000"});
    TransportScreen s(*m_ctx);
    s.showTab(TransportScreen::VehiclesTab);
    EXPECT_EQ(child<QLineEdit>(&s, "txtVID")->text(), "1");
    type(&s, "txtVRegNo", "LEB-123");
    type(&s, "txtVType", "Coaster");
    type(&s, "txtDriver", "Aslam");
    type(&s, "txtRout", "2");
    // Typing a route id looks up the route, so 2 shows Cantt.
    EXPECT_EQ(child<QLabel>(&s, "lblRoutName")->text(), "Cantt");
    click(&s, "cmdSave");
    EXPECT_EQ(m_sink->shown.size(), 0u) << lastMessage().toStdString();
    EXPECT_EQ(db().scalar("select Rout from Transport where VID = 1").toInt(), 2);
    // No contact was typed, and the saved row holds "00".
    EXPECT_EQ(db().scalar("select Contact from Transport where VID = 1").toString(), "00");
    // Saving the vehicle also writes exactly one timing row for it.
    EXPECT_EQ(count("select count(*) from TranspTime where VID = 1"), 1);

    s.showTab(TransportScreen::TimingTab);
    // Column 1 of the timing grid holds the vehicle id.
    ASSERT_TRUE(clickRow(&s, "grdTiming", 1, "1"));
    EXPECT_EQ(child<QLineEdit>(&s, "txtTRegNo")->text(), "LEB-123");
    EXPECT_EQ(child<QLineEdit>(&s, "txtTRout")->text(), "Cantt");
    // The timing row written with the vehicle carries the stop name "ABC" until it is edited.
    EXPECT_EQ(child<QLineEdit>(&s, "txtStop")->text(), "ABC");
    type(&s, "txtStop", "Gulberg");
    click(&s, "cmdSave");
    EXPECT_EQ(db().scalar("select StopName from TranspTime where VID = 1").toString(), "Gulberg");
    EXPECT_FALSE(child<QPushButton>(&s, "cmdDelete")->isVisible() && s.isVisible());
    s.resize(860, 560);
    test::ScreenTest::screenshot(&s, "frmTransport");
}

TEST_P(TransportScreenTest, VehicleWithPupilsIsNotDeleted)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    saveRoute(db(), UserRights::all(), {"1", "North", "100"});
    saveVehicle(db(), UserRights::all(), {"1", "LEB", "Van", "Ali", "", "1"});
    // The pupil's fifth argument is 1, and the delete message counts one pupil on vehicle 1.
    addPupil(1, 1, 1, true, 1);
    TransportScreen s(*m_ctx);
    s.showTab(TransportScreen::VehiclesTab);
    ASSERT_TRUE(clickRow(&s, "grdVehicle", 1, "1"));
    click(&s, "cmdDelete");
    EXPECT_EQ(lastTitle(), "Delete");
    // The refusal names how many pupils use the vehicle, and the Transport row stays.
    EXPECT_TRUE(lastMessage().contains("pupils (1)"));
    EXPECT_EQ(count("select count(*) from Transport"), 1);

    s.showTab(TransportScreen::RoutesTab);
    ASSERT_TRUE(clickRow(&s, "grdRout", 1, "1"));
    click(&s, "cmdDelete");
    // Route 1 is still used by the vehicle, so its delete is refused the same way.
    EXPECT_TRUE(lastMessage().contains("vehicles (1)"));
    EXPECT_EQ(count("select count(*) from TripFee"), 1);
}

TEST_P(TransportScreenTest, RouteRowsNeedTheEditRightVehicleRowsDoNot)
{
    saveRoute(db(), UserRights::all(), {"1", "North", "100"});
    saveVehicle(db(), UserRights::all(), {"1", "LEB", "Van", "Ali", "", "1"});
    // Only Edit on GeneralSections is removed, before the screen is built.
    m_app->rights.set(Section::GeneralSections, Right::Edit, false);
    TransportScreen s(*m_ctx);
    // The return value is not checked; the boxes below show whether the row loaded.
    clickRow(&s, "grdRout", 1, "1");
    // Without the Edit right the route row does not load into its boxes.
    EXPECT_EQ(child<QLineEdit>(&s, "txtTripName")->text(), "");
    s.showTab(TransportScreen::VehiclesTab);
    clickRow(&s, "grdVehicle", 1, "1");
    // Vehicle rows still load with the same rights.
    EXPECT_EQ(child<QLineEdit>(&s, "txtVRegNo")->text(), "LEB");
}

TEST_P(TransportScreenTest, VehicleReportOpens)
{
    TransportScreen s(*m_ctx);
    s.showTab(TransportScreen::VehiclesTab);
    click(&s, "cmdReport");
    auto* preview = s.findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().name, "rptVeh");
}

INSTANTIATE_DB_TEST_SUITE_P(TransportScreenTest);

} // namespace
