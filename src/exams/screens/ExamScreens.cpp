/*
 * Maps each of sixteen examination form names to a factory that builds its screen from the screen
 * context. Every factory first checks that the application holds a database and returns no widget
 * otherwise, so no examination screen is built while none is open. Only frmDMC reads the open
 * request and passes its variant on to the screen. The others ignore the request and use the
 * constructor's default parent.
 */
#include "exams/screens/ExamScreens.h"

#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "exams/screens/AwardListScreen.h"
#include "exams/screens/DateSheetScreen.h"
#include "exams/screens/DmcScreen.h"
#include "exams/screens/ExamAssScreen.h"
#include "exams/screens/ExamCardScreen.h"
#include "exams/screens/ExamReportScreen.h"
#include "exams/screens/ExamScreen.h"
#include "exams/screens/MarksEntryScreen.h"
#include "exams/screens/ProgReportScreen.h"
#include "exams/screens/ResultCompileScreen.h"
#include "exams/screens/RollNoScreen.h"
#include "exams/screens/RollNoSlipScreen.h"
#include "exams/screens/SubjectScreen.h"
#include "exams/screens/TestMarksEntryScreen.h"
#include "exams/screens/TestResultScreen.h"
#include "exams/screens/TestScreen.h"

namespace school::exams {

// A name has no factory until its add call has run, so this must run before any of these screens
// is asked for.
void registerExamScreens()
{
    // Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmSubject"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        // A null result means nothing is built for this request; the screen gets the shared
        // context the registry passes in.
        return c.app.db ? new SubjectScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmExam"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ExamScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmMarksEntry"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new MarksEntryScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmResultCompile"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ResultCompileScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmDateSheet"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new DateSheetScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmDMC"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        // The variant from the request is handed to DmcScreen unchanged.
        return c.app.db ? new DmcScreen(c, r.variant) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmRollNo"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new RollNoScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmRollNoSlip"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new RollNoSlipScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmExamCard"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ExamCardScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmAwardList"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new AwardListScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmExamreport"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ExamReportScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmTest"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new TestScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmTestMarksEntry"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new TestMarksEntryScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmTestResult"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new TestResultScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmProgReport"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ProgReportScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmExamAss"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ExamAssScreen(c) : nullptr;
    });
}

} // namespace school::exams
