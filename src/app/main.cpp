// The program's entry: the main window, maximised, with the login screen as its first child.
//   school [--data-dir FOLDER]
#include "shell/AppContext.h"
#include "shell/PrinterSettings.h"
#include "shell/ProgramFolders.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/ScreenRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KELB"));
    QApplication::setApplicationName(QStringLiteral("School"));
    QApplication::setApplicationVersion(QStringLiteral(SCHOOL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("School office management"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the workstation's data and images in <folder>."),
                                     QStringLiteral("folder"));
    parser.addOption(dataDir);
    parser.process(app);

    const QString data = school::programDataFolder(parser.value(dataDir));
    const QString images = school::schoolImageFolder(data);
    QDir().mkpath(data);
    QDir().mkpath(images);

    QSettings settings;
    school::loadProgramPrinter(settings);
    school::ui::registerScreens();

    school::ui::MainWindow window(school::app(), data, images);
    window.showMaximized();
    window.openScreen(school::OpenRequest{QStringLiteral("frmLogin"), 0, {}});
    return app.exec();
}
