// frmTransport "Transport Section": routes, vehicles and their timings on tabs, each with its
// grid, and Save, Delete, Report, Clear and Close.
#pragma once

#include "academics/screens/EntryScreen.h"

class QLabel;
class QTableView;

namespace school {
class GridModel;
}

namespace school::academics {

// The field groups below are the entry forms of the route, vehicle and timing tabs. Save, Delete,
// Report and Clear act on whichever tab is current.
class TransportScreen : public TabbedEntryScreen {
    Q_OBJECT
public:
    // Values follow the order in which the constructor adds the tabs; ExtraTab has no grid, no
    // save and no report.
    enum Tab { RoutesTab = 0, VehiclesTab = 1, TimingTab = 2, ExtraTab = 3 };

    explicit TransportScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~TransportScreen() override;

public slots:
    void save() override;
    void remove() override;
    void report() override;
    void clear() override;

private:
    void tabChanged(int tab);
    void refreshGrid(int tab);
    void showRouteName();
    void loadTimingVehicle();
    void loadRow(int tab, int row);
    void clearFields();

    // Routes.
    QLineEdit* m_tripId = nullptr;
    QLineEdit* m_tripName = nullptr;
    QLineEdit* m_tripFee = nullptr;
    // Vehicles.
    QLineEdit* m_vid = nullptr;
    QLineEdit* m_regNo = nullptr;
    QLineEdit* m_type = nullptr;
    QLineEdit* m_driver = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_route = nullptr;
    // Shows the name of the route whose id is in m_route, or nothing if there is no such route.
    QLabel* m_routeName = nullptr;
    // Timing.
    QLineEdit* m_tVid = nullptr;
    // Read-only copies of the chosen vehicle's details.
    QLineEdit* m_tRegNo = nullptr;
    QLineEdit* m_tType = nullptr;
    QLineEdit* m_tDriver = nullptr;
    QLineEdit* m_tContact = nullptr;
    QLineEdit* m_tRoute = nullptr;
    QLineEdit* m_stop = nullptr;
    // Reset to their default times by clearFields, not emptied.
    QLineEdit* m_departure = nullptr;
    QLineEdit* m_arrival = nullptr;

    QTableView* m_routeGrid = nullptr;
    QTableView* m_vehicleGrid = nullptr;
    QTableView* m_timingGrid = nullptr;
    // Owned by the screen and refilled each time their tab is shown or saved.
    GridModel* m_routeModel = nullptr;
    GridModel* m_vehicleModel = nullptr;
    GridModel* m_timingModel = nullptr;
};

} // namespace school::academics
