// The program's entry: the main window, maximised, with the login screen as its first child.
//   school [--data-dir FOLDER] [--demo [--pupils N] [FILE]] [--help] [--version]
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
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

struct CommandLine {
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Keep this workstation's settings, data and images below <folder>."),
                               QStringLiteral("folder")};
    QCommandLineOption demo{QStringLiteral("demo"), QStringLiteral("Make a demo school in a new database file and log in to it.")};
    QCommandLineOption pupils{QStringLiteral("pupils"), QStringLiteral("Pupils of the demo school (600)."), QStringLiteral("N"),
                              QStringLiteral("600")};

    void describe(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(QStringLiteral("School office management"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataDir);
        parser.addOption(demo);
        parser.addOption(pupils);
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("With --demo: the new database file."),
                                     QStringLiteral("[file]"));
    }
};

void nameProgram()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KELB"));
    QCoreApplication::setApplicationName(QStringLiteral("School"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SCHOOL_VERSION));
}

// --help and --version print and end without a window, so they work without a display.
bool asksOnlyForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all" || a == "-v" || a == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine options;
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameProgram();
        QCommandLineParser parser;
        options.describe(parser);
        parser.process(app);   // prints the text and ends the program
        return 0;
    }

    QApplication app(argc, argv);
    const school::ProgramConnectionCloser closer;   // goes before `app`, with every early return
    nameProgram();
    QCommandLineParser parser;
    options.describe(parser);
    parser.process(app);
    const QCommandLineOption& dataDir = options.dataDir;
    const QCommandLineOption& demo = options.demo;
    const QCommandLineOption& pupils = options.pupils;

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
