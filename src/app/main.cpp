// The program's entry: the main window, maximised, with the login screen as its first child.
//   school [--data-dir FOLDER] [--demo [--pupils N] [FILE]]
// --data-dir keeps every file of this workstation (settings, data, images) below FOLDER.
// --demo first makes a demo school in a new database file (FILE, or "Demo School.sqlite" in the
// data folder) with N pupils (600), shows its logins, and makes it the Data Server.
#include "core/AppContext.h"
#include "core/PrinterSettings.h"
#include "core/Workstation.h"
#include "shell/screens/DemoSchoolRun.h"
#include "shell/screens/MainWindow.h"
#include "core/screens/ScreenMessages.h"
#include "shell/screens/ScreenRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const school::ProgramConnectionCloser closer;   // goes before `app`, with every early return
    QApplication::setOrganizationName(QStringLiteral("KELB"));
    QApplication::setApplicationName(QStringLiteral("School"));
    QApplication::setApplicationVersion(QStringLiteral(SCHOOL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("School office management"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep this workstation's settings, data and images below <folder>."),
                                     QStringLiteral("folder"));
    parser.addOption(dataDir);
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Make a demo school in a new database file and log in to it."));
    parser.addOption(demo);
    const QCommandLineOption pupils(QStringLiteral("pupils"), QStringLiteral("Pupils of the demo school (600)."),
                                    QStringLiteral("N"), QStringLiteral("600"));
    parser.addOption(pupils);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("With --demo: the new database file."),
                                 QStringLiteral("[file]"));
    parser.process(app);

    school::AppContext& ctx = school::app();
    ctx.paths = parser.isSet(dataDir) ? school::WorkstationPaths::under(QDir(parser.value(dataDir)).absolutePath())
                                      : school::WorkstationPaths::standard();

    // The main window's start: its folders must be there and writable.
    QString failed;
    if (!school::prepareMainWindowStart(ctx.paths, &failed)) {
        school::ui::showMessage(nullptr, school::ui::MessageIcon::Error, school::adminMessageTitle(),
                                school::adminMessage() + QStringLiteral("\n\n") + QDir::toNativeSeparators(failed));
        return 1;
    }

    QSettings settings;
    school::loadProgramPrinter(settings);
    school::ui::registerScreens();

    school::ui::MainWindow window(ctx);
    window.showMaximized();
    if (parser.isSet(demo) && !school::ui::runDemoOption(window, ctx.paths, parser.value(pupils), parser.positionalArguments()))
        return 1;
    window.openScreen(school::OpenRequest{QStringLiteral("frmLogin"), 0, {}});
    return app.exec();
}
