// Starts the program as main() does, logs in through the login screen to the database named on
// the command line, presses Exit and ends. Used by the shell tests to see that the program ends
// cleanly after a login on each database.
//   school_exit_check <folder> sqlite <file>
//   school_exit_check <folder> postgres <host> <port> <database> <user> <schema>
#include "core/AppContext.h"
#include "core/Workstation.h"
#include "shell/Users.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/ScreenRegistry.h"
#include "store/Schema.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace school;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Lives for the whole of main and, being declared before the window, is destroyed only after
    // the window is.
    const ProgramConnectionCloser closer;
    const QStringList args = QCoreApplication::arguments();
    // Exit code 2 means too few arguments, 3 means the start preparation failed and 4 means the
    // login screen did not open; the PostgreSQL form needs eight entries, which is checked below.
    if (args.size() < 4)
        return 2;

    AppContext& ctx = app();
    ctx.paths = WorkstationPaths::under(args[1]);
    QString failed;
    if (!prepareMainWindowStart(ctx.paths, &failed))
        return 3;

    ConnectionSettings settings;
    QString server;
    // Any kind word other than sqlite takes the PostgreSQL form, where the program name, folder,
    // kind, host, port, database, user and schema make eight arguments.
    if (args[2] == QLatin1String("sqlite")) {
        settings.kind = Dialect::SQLite;
        settings.sqlitePath = args[3];
        server = args[3];
    } else {
        if (args.size() < 8)
            return 2;
        settings.kind = Dialect::PostgreSQL;
        settings.host = args[3];
        settings.port = args[4].toInt();
        settings.database = args[5];
        settings.user = args[6];
        settings.schema = args[7];
        // Only the port, database, user and schema go into the workstation settings; the host
        // reaches the login screen instead, typed in as the server.
        WorkstationSettings ws;
        ws.port = settings.port;
        ws.database = settings.database;
        ws.user = settings.user;
        ws.schema = settings.schema;
        ws.save(ctx.paths);
        server = settings.host;
    }
    {
        // Opened in its own block so this connection is closed before the window logs in with a
        // connection of its own.
        auto db = Db::open(settings);
        ensureSchema(*db);
        db->exec(QStringLiteral("insert into Classes (ClassID, Name) values (1, 'One')"), {});
        db->exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (1, 'A', 1)"), {});
        // The user Clerk with password s3cret made here is the one the login below types in.
        createFirstStart(*db, FirstStartInput{QStringLiteral("Adm1n"), QStringLiteral("Adm1n"), QStringLiteral("Clerk"),
                                              QStringLiteral("s3cret"), QStringLiteral("s3cret")});
    }

    ui::registerScreens();
    ui::MainWindow window(ctx);
    window.show();
    QWidget* login = window.openScreen(OpenRequest{QStringLiteral("frmLogin"), 0, {}});
    if (!login)
        return 4;
    // A zero timer runs once exec below has started the event loop; the reference captures stay
    // valid because exec does not return until the program ends.
    QTimer::singleShot(0, &window, [&] {
        login->findChild<QLineEdit*>(QStringLiteral("txtServer"))->setText(server);
        login->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("Clerk"));
        login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("s3cret"));
        login->findChild<QPushButton*>(QStringLiteral("cmdLogin"))->click();
        std::printf("logged in: %s\n", qPrintable(ctx.currentUser));
        std::fflush(stdout);
        // Exit is queued as a further timer, so it runs only after the work started by the login
        // click has gone back to the loop.
        QTimer::singleShot(0, &window, [&] { window.runCommand(QStringLiteral("mnuexit")); });
    });
    return application.exec();
}
