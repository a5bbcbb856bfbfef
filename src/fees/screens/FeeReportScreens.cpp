/*
 * Registers the fee report windows and three menu reports with the screen registry. Each factory
 * returns nullptr when no database is open. The menu reports open straight into a report preview
 * of a job built at the moment of opening.
 */
#include "fees/screens/FeeReportScreens.h"

#include "fees/FeeReports.h"
#include "fees/screens/ChartsScreen.h"
#include "fees/screens/CustomRepScreen.h"
#include "fees/screens/FeeRemScreen.h"
#include "fees/screens/FeeRepScreen.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "reports/screens/ReportPreview.h"

#include <functional>

namespace school::fees {

namespace {

// Registers a factory under the given name. When the screen is opened, the factory builds the job
// from the application context, runs it and wraps the pages in a ReportPreview. If that fails,
// attempt shows the error and the factory returns nullptr.
void addMenuReport(const char* name, std::function<FeeReportJob(AppContext&)> make)
{
    ScreenRegistry::add(QString::fromLatin1(name), [make](ScreenContext& c, const OpenRequest&) -> QWidget* {
        if (!c.app.db)
            return nullptr;
        QWidget* preview = nullptr;
        ui::attempt(nullptr, [&] {
            preview = new report::ReportPreview(runFeeReport(*c.app.db, c.app.rights, make(c.app)));
        });
        return preview;
    });
}

} // namespace

void registerFeeReportScreens()
{
    ScreenRegistry::add(QStringLiteral("frmFeeRem"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new FeeRemScreen(c.app) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmFeeRep"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        // The request's tab is passed on, and FeeRepScreen treats it as counted from 1.
        return c.app.db ? new FeeRepScreen(c.app, r.tab) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmCustomRep"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new CustomRepScreen(c.app) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmCharts"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ChartsScreen(c.app) : nullptr;
    });
    addMenuReport("rptMonthWise", [](AppContext&) { return monthWiseReport(); });
    // Uses the application's current fee month as it stands when the report is opened.
    addMenuReport("rptSibFee", [](AppContext& a) { return siblingFeeReport(a.currentFeeMonth); });
    addMenuReport("rptSiblingGrp", [](AppContext&) { return siblingGroupReport(); });
}

} // namespace school::fees
