/*
 * Maintains transport routes, vehicles and stop timings on three tabs of a TabbedEntryScreen, each
 * with a grid backed by its own GridModel. tabChanged proposes the next route or vehicle id,
 * refills the current tab's grid and moves focus to the tab's first field. Clicking a grid row
 * copies its columns into that tab's fields. Save, Delete, Report and Clear act on the current
 * tab; after a successful save, all fields are cleared and tabChanged runs again, and Delete
 * reruns tabChanged even when it fails. On the timing tab, a vehicle's details are read-only and
 * are loaded from the vehicle id typed or picked there.
 */
#include "academics/screens/TransportScreen.h"
#include "core/screens/Validators.h"

#include "academics/AcademicReports.h"
#include "core/InUse.h"
#include "academics/Transport.h"
#include "core/screens/ScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::academics {

namespace {

// The rights section checked for editing route rows and for reports.
constexpr Section kTransportScreenSection = Section::GeneralSections;

// Read-only fields take focus only by a click, so Tab passes over them.
QLineEdit* readOnly(QLineEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

} // namespace

TransportScreen::TransportScreen(school::ScreenContext& ctx, QWidget* parent)
    : TabbedEntryScreen(ctx, kTransportScreenSection, parent)
{
    setObjectName(QStringLiteral("frmTransport"));
    setWindowTitle(QStringLiteral("Transport Section"));

    m_routeModel = new GridModel(this);
    m_vehicleModel = new GridModel(this);
    m_timingModel = new GridModel(this);

    // Each ui::formPage call sets form to the new page's form layout, so the rows added after a
    // call land on that page.
    QFormLayout* form = nullptr;

    m_routeGrid = ui::gridView("grdRout");
    m_tabs->addTab(ui::formPage(form, m_routeGrid, "fraRout", QStringLiteral("Rout Entry")), QStringLiteral("Rout Information"));
    m_tripId = ui::digitsEdit("txtTripID");
    m_tripName = ui::lineEdit("txtTripName");
    m_tripFee = ui::lineEdit("txtTripFee");
    m_tripFee->setMaximumWidth(140);
    // The fee takes up to 12 digits, then optionally a point and up to two decimals: "1250.5"
    // passes, "1250.505" is refused, and an empty field is allowed.
    m_tripFee->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,2})?")), m_tripFee));
    // A refused keystroke in the fee field explains the two-decimal amount rule instead of failing
    // silently.
    school::ui::explainRefusedInput(m_tripFee, school::ui::refusedAmountMessage(2));
    form->addRow(QStringLiteral("Trip ID:"), m_tripId);
    form->addRow(QStringLiteral("Name:"), m_tripName);
    form->addRow(QStringLiteral("Fee:"), m_tripFee);

    m_vehicleGrid = ui::gridView("grdVehicle");
    m_tabs->addTab(ui::formPage(form, m_vehicleGrid, "fraVehicle", QStringLiteral("Vehical Information")),
                   QStringLiteral("Transport Information"));
    m_vid = ui::digitsEdit("txtVID");
    m_regNo = ui::lineEdit("txtVRegNo");
    m_type = ui::lineEdit("txtVType");
    m_driver = ui::lineEdit("txtDriver");
    m_contact = ui::lineEdit("txtContact");
    m_route = ui::digitsEdit("txtRout");
    m_routeName = new QLabel;
    m_routeName->setObjectName(QStringLiteral("lblRoutName"));
    auto* routeRow = new QHBoxLayout;
    routeRow->addWidget(m_route);
    // The route name label sits beside the route id and takes the spare width.
    routeRow->addWidget(m_routeName, 1);
    form->addRow(QStringLiteral("Vehical  ID:"), m_vid);
    form->addRow(QStringLiteral("Registration:"), m_regNo);
    form->addRow(QStringLiteral("Type:"), m_type);
    form->addRow(QStringLiteral("Driver Name:"), m_driver);
    form->addRow(QStringLiteral("Contact No:"), m_contact);
    form->addRow(QStringLiteral("Rout Name:"), routeRow);

    m_timingGrid = ui::gridView("grdTiming");
    m_tabs->addTab(ui::formPage(form, m_timingGrid, "fraTiming", QStringLiteral("Transport Timing")), QStringLiteral("Timing"));
    m_tVid = ui::digitsEdit("txtTVID");
    // These vehicle fields are only displayed; loadTimingVehicle fills them from the timing tab's
    // vehicle id.
    m_tRegNo = readOnly(ui::lineEdit("txtTRegNo"));
    m_tType = readOnly(ui::lineEdit("txtTType"));
    m_tDriver = readOnly(ui::lineEdit("txtTDriver"));
    m_tContact = readOnly(ui::lineEdit("txtTContact"));
    m_tRoute = readOnly(ui::lineEdit("txtTRout"));
    m_stop = ui::lineEdit("txtStop");
    m_departure = ui::lineEdit("txtDepTime");
    m_arrival = ui::lineEdit("txtArvTime");
    m_departure->setMaximumWidth(140);
    m_arrival->setMaximumWidth(140);
    auto* timingCols = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    left->setLabelAlignment(Qt::AlignRight);
    right->setLabelAlignment(Qt::AlignRight);
    left->addRow(QStringLiteral("Vehical  ID:"), m_tVid);
    left->addRow(QStringLiteral("Registration:"), m_tRegNo);
    left->addRow(QStringLiteral("Type:"), m_tType);
    left->addRow(QStringLiteral("Driver Name:"), m_tDriver);
    left->addRow(QStringLiteral("Contact No:"), m_tContact);
    right->addRow(QStringLiteral("Rout Name:"), m_tRoute);
    right->addRow(QStringLiteral("Stop Name:"), m_stop);
    right->addRow(QStringLiteral("Morning Departure time from Stop:"), m_departure);
    right->addRow(QStringLiteral("Mid day arrival time to final Stop:"), m_arrival);
    timingCols->addLayout(left);
    timingCols->addSpacing(20);
    timingCols->addLayout(right);
    form->addRow(timingCols);

    // The Extra tab is an empty page; tabChanged only hides Delete there, and save and report do
    // nothing for it.
    m_tabs->addTab(new QWidget, QStringLiteral("Extra"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(m_buttons);
    resize(860, 560);

    // Enter moves to the next field; in the vehicle's route it presses Save.
    const auto chain = [](QLineEdit* from, QWidget* to) {
        // Enter in one field moves focus to the next.
        QObject::connect(from, &QLineEdit::returnPressed, to, qOverload<>(&QWidget::setFocus));
    };
    chain(m_tripId, m_tripName);
    chain(m_tripName, m_tripFee);
    connect(m_tripFee, &QLineEdit::returnPressed, this, [this] { m_save->setFocus(); });
    chain(m_vid, m_regNo);
    chain(m_regNo, m_type);
    chain(m_type, m_driver);
    chain(m_driver, m_contact);
    chain(m_contact, m_route);
    // Save takes focus only when it is enabled; otherwise focus stays on the route id.
    connect(m_route, &QLineEdit::returnPressed, this, [this] {
        if (m_save->isEnabled())
            m_save->setFocus();
    });
    // Enter in the timing vehicle id loads that vehicle's details before moving on to the stop
    // name.
    connect(m_tVid, &QLineEdit::returnPressed, this, [this] {
        loadTimingVehicle();
        m_stop->setFocus();
    });
    chain(m_stop, m_departure);
    chain(m_departure, m_arrival);
    connect(m_arrival, &QLineEdit::returnPressed, this, [this] { m_save->setFocus(); });
    // Every change to the route id looks up its name again, including text put there by loadRow or
    // clearFields.
    connect(m_route, &QLineEdit::textChanged, this, &TransportScreen::showRouteName);

    connect(m_tabs, &QTabWidget::currentChanged, this, &TransportScreen::tabChanged);
    connect(m_routeGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadRow(RoutesTab, i.row()); });
    connect(m_vehicleGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadRow(VehiclesTab, i.row()); });
    connect(m_timingGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadRow(TimingTab, i.row()); });

    // The tab signal is connected after the tabs were added, so this direct call loads the first
    // tab.
    clearFields();
    tabChanged(RoutesTab);
}

TransportScreen::~TransportScreen() = default;

void TransportScreen::refreshGrid(int tab)
{
    switch (tab) {
    case RoutesTab:
        fillGrid(this, db(), routeGrid(), *m_routeModel, m_routeGrid);
        // The width of column 2 is set only when the query returned more than two columns;
        // applyGridModel then pushes the model's widths to the view.
        if (m_routeModel->columnCount() > 2) {
            m_routeModel->setColumnWidthTwips(2, 3000);
            applyGridModel(m_routeGrid, m_routeModel);
        }
        break;
    case VehiclesTab:
        fillGrid(this, db(), vehicleGrid(), *m_vehicleModel, m_vehicleGrid);
        if (m_vehicleModel->columnCount() > 2) {
            m_vehicleModel->setColumnWidthTwips(2, 2000);
            applyGridModel(m_vehicleGrid, m_vehicleModel);
        }
        break;
    case TimingTab:
        fillGrid(this, db(), timingGrid(), *m_timingModel, m_timingGrid);
        break;
    default:
        break;
    }
}

void TransportScreen::tabChanged(int tab)
{
    switch (tab) {
    case RoutesTab:
        // If the next-id lookup fails, the field keeps its previous text and the grid is still
        // refreshed.
        attempt([&] { m_tripId->setText(QString::number(nextRouteId(db()))); });
        refreshGrid(tab);
        m_tripId->setFocus();
        break;
    case VehiclesTab:
        attempt([&] { m_vid->setText(QString::number(nextVehicleId(db()))); });
        refreshGrid(tab);
        m_vid->setFocus();
        break;
    case TimingTab:
        refreshGrid(tab);
        m_tVid->setFocus();
        break;
    default:
        break;
    }
    // Delete is shown only on the two tabs that remove can act on.
    m_delete->setVisible(tab == RoutesTab || tab == VehiclesTab);
}

void TransportScreen::showRouteName()
{
    // Text that is empty or not a whole number gives no id, and the label is cleared.
    const auto id = parseWholeNumber(m_route->text());
    QString name;
    if (id)
        attempt([&] { name = routeName(db(), *id); });
    m_routeName->setText(name);
}

// An unknown id, unreadable text or failed lookup clears all four detail fields. m_tRoute is not
// touched here; loadRow fills it from the grid.
void TransportScreen::loadTimingVehicle()
{
    std::optional<VehicleDetails> v;
    if (const auto id = parseWholeNumber(m_tVid->text()))
        attempt([&] { v = loadVehicle(db(), *id); });
    m_tRegNo->setText(v ? v->regNo : QString());
    m_tType->setText(v ? v->type : QString());
    m_tDriver->setText(v ? v->driver : QString());
    m_tContact->setText(v ? v->contact : QString());
}

// Grid columns are read from 1 onward, and column 0 is never copied. Route rows need the Edit
// right; vehicle and timing rows load without that check.
void TransportScreen::loadRow(int tab, int row)
{
    switch (tab) {
    case RoutesTab:
        if (!rights().can(kTransportScreenSection, Right::Edit))
            return;
        m_tripId->setText(m_routeModel->value(row, 1).toString());
        m_tripName->setText(m_routeModel->value(row, 2).toString());
        m_tripFee->setText(m_routeModel->value(row, 3).toString());
        break;
    case VehiclesTab:
        m_vid->setText(m_vehicleModel->value(row, 1).toString());
        m_regNo->setText(m_vehicleModel->value(row, 2).toString());
        m_type->setText(m_vehicleModel->value(row, 3).toString());
        m_driver->setText(m_vehicleModel->value(row, 4).toString());
        m_contact->setText(m_vehicleModel->value(row, 5).toString());
        m_route->setText(m_vehicleModel->value(row, 6).toString());
        break;
    case TimingTab:
        m_tVid->setText(m_timingModel->value(row, 1).toString());
        m_tRoute->setText(m_timingModel->value(row, 4).toString());
        m_stop->setText(m_timingModel->value(row, 5).toString());
        m_departure->setText(m_timingModel->value(row, 6).toString());
        m_arrival->setText(m_timingModel->value(row, 7).toString());
        // The vehicle details come from the vehicle record, not from the timing grid.
        loadTimingVehicle();
        break;
    default:
        break;
    }
}

void TransportScreen::save()
{
    const int tab = currentTab();
    // done tells a finished save apart from a finished attempt: route and vehicle saves count as
    // done when they do not throw, but a timing save can return false.
    bool done = false;
    const bool ok = attempt([&] {
        switch (tab) {
        case RoutesTab:
            saveRoute(db(), rights(), {m_tripId->text(), m_tripName->text(), m_tripFee->text()});
            done = true;
            break;
        case VehiclesTab:
            saveVehicle(db(), rights(), {m_vid->text(), m_regNo->text(), m_type->text(), m_driver->text(),
                                         m_contact->text(), m_route->text()});
            done = true;
            break;
        case TimingTab:
            done = saveTiming(db(), rights(), {m_tVid->text(), m_stop->text(), m_departure->text(), m_arrival->text()});
            break;
        default:
            break;
        }
    });
    // On failure the fields keep what was typed so it can be corrected.
    if (!ok || !done)
        return;
    clearFields();
    tabChanged(tab);
}

void TransportScreen::remove()
{
    const int tab = currentTab();
    if (tab != RoutesTab && tab != VehiclesTab)
        return;
    QLineEdit* idBox = tab == RoutesTab ? m_tripId : m_vid;
    // recordToDelete yields no id when the ID box has nothing to delete, and then nothing is
    // removed.
    const auto id = recordToDelete(idBox, QStringLiteral("ID"));
    if (!id)
        return;
    const bool ok = attempt([&] {
        if (tab == RoutesTab)
            deleteRoute(db(), rights(), *id);
        else
            deleteVehicle(db(), rights(), *id);
    });
    // The fields are cleared only after a successful delete, but the grid and proposed id are
    // refreshed either way.
    if (ok)
        clearFields();
    tabChanged(tab);
}

void TransportScreen::report()
{
    // Reports need the View right in the transport section.
    if (!allowed(kTransportScreenSection, Right::View))
        return;
    ReportJob job;
    switch (currentTab()) {
    case RoutesTab: job = routeReport(); break;
    case VehiclesTab: job = vehicleReport(); break;
    case TimingTab: job = vehicleTimeReport(); break;
    // The Extra tab has no report.
    default: return;
    }
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

void TransportScreen::clear()
{
    clearFields();
    // On the route tab it refreshes directly; from any other tab showTab switches back to it.
    if (currentTab() == RoutesTab)
        tabChanged(RoutesTab);
    else
        showTab(RoutesTab);
}

void TransportScreen::clearFields()
{
    // Every field on every tab is emptied, whichever tab is current.
    for (QLineEdit* e : {m_tripId, m_tripName, m_tripFee, m_vid, m_regNo, m_type, m_driver, m_contact, m_route, m_tVid,
                         m_tRegNo, m_tType, m_tDriver, m_tContact, m_tRoute, m_stop})
        e->clear();
    // The time fields are reset to their default texts instead of being left empty.
    m_departure->setText(QString::fromLatin1(kDefaultDeparture));
    m_arrival->setText(QString::fromLatin1(kDefaultArrival));
    // New route and vehicle ids are proposed at once; if the lookup fails, both id fields stay
    // empty.
    attempt([&] {
        m_tripId->setText(QString::number(nextRouteId(db())));
        m_vid->setText(QString::number(nextVehicleId(db())));
    });
}

} // namespace school::academics
