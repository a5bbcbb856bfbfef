// The program ends cleanly after a login, on either database: it once crashed on the way out
// because its connection outlived the SQL drivers. Runs a copy of the program's start in a
// process of its own, since the fault only shows as the process ends.
#include "common/DbFixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

using school::Dialect;
using school::test::DbTest;

class ProgramExitTest : public DbTest {};

TEST_P(ProgramExitTest, LoginThenExitEndsCleanly)
{
    m_db.reset();   // the child process makes the tables
    const school::ConnectionSettings s = m_scratch->settings();
    QTemporaryDir folder;
    QStringList args{folder.path()};
    if (s.kind == Dialect::SQLite)
        args << "sqlite" << s.sqlitePath;
    else
        args << "postgres" << s.host << QString::number(s.port) << s.database << s.user << s.schema;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(SCHOOL_EXIT_CHECK), args);
    ASSERT_TRUE(child.waitForFinished(60000)) << "the program did not end";
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains("logged in: Clerk")) << out.toStdString()
                                                  << QString::fromLocal8Bit(child.readAllStandardError()).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the program crashed as it ended";
    EXPECT_EQ(child.exitCode(), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(ProgramExitTest);

} // namespace
