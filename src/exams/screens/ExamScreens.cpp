#include "exams/screens/ExamScreens.h"

#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "exams/screens/ExamScreen.h"
#include "exams/screens/MarksEntryScreen.h"
#include "exams/screens/ResultCompileScreen.h"
#include "exams/screens/SubjectScreen.h"

namespace school::exams {

void registerExamScreens()
{
    // Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmSubject"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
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
}

} // namespace school::exams
