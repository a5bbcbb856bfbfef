/*
 * Tests the export of data groups into an SQLite exchange file and their import back into a
 * school. The fixture adds subject, bank, holiday and person rows to the exchange school, opens an
 * AdminSession and names the file in a temporary folder. Each test exports first, sometimes edits
 * the file directly through openFile, then imports and compares the rows of each group table by
 * table with groupRows. The cases covered are a whole round trip into an empty school, an import
 * refused part-way that must change nothing, rows of other groups that must survive, and users
 * that come in only when asked for and confirmed.
 */
#include "ExchangeSchool.h"
#include "common/DbFixture.h"
#include "shell/ImportExport.h"
#include "shell/Users.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace school::test {
namespace {

// Returns the SHA-256 of the whole file, or an empty array if it cannot be opened, so a missing
// file never matches a real hash.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens the exchange file directly as SQLite, so a test can inspect or edit it outside importData.
std::unique_ptr<Db> openFile(const QString& path)
{
    ConnectionSettings s;
    s.kind = Dialect::SQLite;
    s.sqlitePath = path;
    return Db::open(s);
}

// Collects every group that exchangeGroups marks as exported, in the order it lists them.
QList<ExchangeGroup> exportedGroups()
{
    QList<ExchangeGroup> g;
    for (const ExchangeGroupInfo& i : exchangeGroups())
        if (i.exported)
            g << i.group;
    return g;
}

class ImportExportTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        makeExchangeSchool(db());
        // These rows give the subject, bank, holiday and person tables something to carry through
        // an export.
        db().exec(QStringLiteral("insert into Subjects (SchSession, ClassID, SBID, Subject) values ('2026-27', 1, 1, 'English')"));
        db().exec(QStringLiteral("insert into Bank (BSNO, Name) values (1, 'City Bank')"));
        db().exec(QStringLiteral("insert into Holidays (SNO, HolidayName, DatF, DatT, SchSession) values (1, 'Founders day', ?, ?, '2026-27')"),
                  {QDate(2026, 5, 1), QDate(2026, 5, 1)});
        db().exec(QStringLiteral("insert into Persons (PID, GID, PName) values (1, 0, 'Plumber')"));
        admin.emplace(setFirstAdminPassword(db(), QStringLiteral("secret")));
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("school.sdb"));
    }
    // An empty school of the same kind, as a new installation has it.
    std::unique_ptr<Db> emptySchool()
    {
        // The scratch database is kept in the fixture so it lives for the whole test, beside the
        // returned connection. GetParam picks the same database kind that db() uses.
        target = std::make_unique<ScratchDatabase>(GetParam());
        auto t = target->connect();
        ensureSchema(*t);
        return t;
    }
    std::map<QString, QStringList> groupRows(Db& d, ExchangeGroup g)
    {
        std::map<QString, QStringList> s;
        for (const QString& t : exchangeGroup(g).tables)
            if (d.tableExists(t))
                s[t] = tableRows(d, t);
        return s;
    }
    std::optional<AdminSession> admin;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<ScratchDatabase> target;
};

TEST_P(ImportExportTest, EachGroupComesBackWholeIntoAnEmptySchool)
{
    const ExchangeOutcome e = exportData(db(), *admin, file, exportedGroups());
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(e.message, QStringLiteral("Task Completed."));
    // Per-table counts come back with the outcome: five pupil pictures and one staff picture.
    EXPECT_EQ(e.rows.at(QStringLiteral("StdPic")), 5);
    EXPECT_EQ(e.rows.at(QStringLiteral("EmpPic")), 1);

    auto fresh = emptySchool();
    for (ExchangeGroup g : exportedGroups()) {
        SCOPED_TRACE(exchangeGroup(g).caption.toStdString());
        // One group per call, so a failure points at the group named in the trace. The last
        // argument is the users confirmation, which is not needed here.
        const ExchangeOutcome i = importData(*fresh, *admin, file, {g}, false);
        ASSERT_TRUE(i.ok) << i.message.toStdString();
        EXPECT_EQ(i.message, QStringLiteral("Task Completed."));
    }
    for (ExchangeGroup g : exportedGroups())
        EXPECT_EQ(groupRows(*fresh, g), groupRows(db(), g)) << exchangeGroup(g).caption.toStdString();
    const QString sums = QStringLiteral("select count(*), sum(TutionF) from MonthFee");
    // The row count (5 pupils times 2 months, so 10) and the fee sum must match.
    EXPECT_EQ(fresh->rows(sums), db().rows(sums));
    // The long message came across whole.
    EXPECT_EQ(fresh->scalar(QStringLiteral("select TxtMain from StdSMS")).toString().size(), 1203);
}

TEST_P(ImportExportTest, ExportOfOneGroupWritesOnlyThatGroupAndNeverTheUsers)
{
    db().exec(QStringLiteral("insert into USR (USRID, Name, PW) values (1, 'clerk', ?)"), {hashPassword(QStringLiteral("pw"))});
    // Users is requested, yet the file holds only the four SMS tables, so export never writes the
    // user tables.
    const ExchangeOutcome e = exportData(db(), *admin, file, {ExchangeGroup::Sms, ExchangeGroup::Users});
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    auto x = openFile(file);
    QStringList tables;
    for (const QVariant& v : x->column(QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        tables << v.toString();
    EXPECT_EQ(tables, (QStringList{QStringLiteral("EmpSMS"), QStringLiteral("EmpSMSDet"), QStringLiteral("StdSMS"),
                                   QStringLiteral("StdSMSDet")}));
}

TEST_P(ImportExportTest, AnImportThatFailsOnItsLastTableChangesNothingAndLeavesTheFileAlone)
{
    ASSERT_TRUE(exportData(db(), *admin, file, {ExchangeGroup::Students}).ok);
    {
        auto x = openFile(file);   // a withdrawal of a pupil the file does not have: refused by the school
        x->exec(QStringLiteral("delete from Student where sTID = 5"));
        x->exec(QStringLiteral("delete from StdPic where STID = 5"));
        x->exec(QStringLiteral("insert into Withdraw (SNO, STID, Name) values (1, 999, 'Nobody')"));
        // Leaving WAL mode writes the edits into the single file, so the hash taken below covers
        // everything that import will read.
        x->exec(QStringLiteral("pragma journal_mode=delete"));
    }
    // This local edit comes after the export, so it only survives if the failed import replaced
    // nothing.
    db().exec(QStringLiteral("update Student set Name = 'Edited since' where sTID = 1"));
    const auto before = groupRows(db(), ExchangeGroup::Students);
    const QByteArray hash = fileHash(file);

    const ExchangeOutcome i = importData(db(), *admin, file, {ExchangeGroup::Students}, false);
    EXPECT_FALSE(i.ok);
    EXPECT_NE(i.message, QStringLiteral("Task Completed."));
    // The message names both the group's caption and the refused table.
    EXPECT_TRUE(i.message.contains(exchangeGroup(ExchangeGroup::Students).caption)) << i.message.toStdString();
    EXPECT_TRUE(i.message.contains(QStringLiteral("Withdraw"))) << i.message.toStdString();
    EXPECT_EQ(groupRows(db(), ExchangeGroup::Students), before);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RecDetail")).toInt(), 5);
    // The import only reads the file; its hash stays the same.
    EXPECT_EQ(fileHash(file), hash);
}

TEST_P(ImportExportTest, RefillingThePupilsKeepsTheRowsOfOtherGroupsOrRefusesWhenAPupilIsMissing)
{
    // A pupil's session fee goes with the pupil when he is deleted: refilling the pupils must
    // not take the fee group's rows along.
    for (int id = 1; id <= 5; ++id)
        db().exec(QStringLiteral("insert into SessionFee (STID, SchSession) values (?, '2026-27')"), {id});
    // Each pupil has a SessionFee row, which goes with the pupil if the pupil is deleted.
    ASSERT_TRUE(exportData(db(), *admin, file, {ExchangeGroup::Students}).ok);
    const auto receipts = tableRows(db(), QStringLiteral("RecDetail"));
    const auto sessionFees = tableRows(db(), QStringLiteral("SessionFee"));
    // Refilling the pupils with the same data must leave receipts and session fees exactly as they
    // were.
    ExchangeOutcome i = importData(db(), *admin, file, {ExchangeGroup::Students}, false);
    ASSERT_TRUE(i.ok) << i.message.toStdString();
    EXPECT_EQ(tableRows(db(), QStringLiteral("RecDetail")), receipts);
    EXPECT_EQ(tableRows(db(), QStringLiteral("SessionFee")), sessionFees);

    {
        auto x = openFile(file);
        // With pupil 2 gone from the file, the local SessionFee row of pupil 2 would lose its
        // pupil. The import is refused, naming SessionFee, and all five pupils stay.
        x->exec(QStringLiteral("delete from Student where sTID = 2"));
        x->exec(QStringLiteral("delete from StdPic where STID = 2"));
        x->exec(QStringLiteral("pragma journal_mode=delete"));
    }
    i = importData(db(), *admin, file, {ExchangeGroup::Students}, false);
    EXPECT_FALSE(i.ok);
    EXPECT_TRUE(i.message.contains(QStringLiteral("SessionFee"))) << i.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Student")).toInt(), 5);
    EXPECT_EQ(tableRows(db(), QStringLiteral("SessionFee")), sessionFees);
}

TEST_P(ImportExportTest, UsersComeInOnlyWhenTickedAndConfirmedAndTheirPasswordsAsHashes)
{
    ASSERT_TRUE(exportData(db(), *admin, file, {ExchangeGroup::General}).ok);
    {
        // A file of another school that carries its users (passwords as text).
        auto x = openFile(file);
        // This is another school's user table, with its passwords stored as text.
        x->exec(QStringLiteral("create table USR (USRID integer, Name text, Address text, PhNo text, PW text)"));
        x->exec(QStringLiteral("create table UsrRight (UsrID integer, Sect integer, SaV integer, Edt integer, DLT integer, Rpt integer)"));
        x->exec(QStringLiteral("insert into USR values (7, 'visitor', '', '', 'open sesame')"));
        x->exec(QStringLiteral("insert into UsrRight values (7, 1, 1, 1, 1, 1)"));
        x->exec(QStringLiteral("pragma journal_mode=delete"));
    }
    db().exec(QStringLiteral("insert into USR (USRID, Name, PW) values (1, 'clerk', ?)"), {hashPassword(QStringLiteral("pw"))});
    const auto users = tableRows(db(), QStringLiteral("USR"));

    // General on its own leaves USR untouched, even though the file carries users.
    ExchangeOutcome i = importData(db(), *admin, file, {ExchangeGroup::General}, false);
    ASSERT_TRUE(i.ok) << i.message.toStdString();
    EXPECT_EQ(tableRows(db(), QStringLiteral("USR")), users);

    // Users ticked without the confirmation fails and keeps the local clerk row.
    i = importData(db(), *admin, file, {ExchangeGroup::General, ExchangeGroup::Users}, false);
    EXPECT_FALSE(i.ok);
    EXPECT_EQ(tableRows(db(), QStringLiteral("USR")), users);

    // With the confirmation, the file's users replace the local ones: only visitor remains. Its
    // text password is stored as a hash that still verifies against that text.
    i = importData(db(), *admin, file, {ExchangeGroup::Users}, true);
    ASSERT_TRUE(i.ok) << i.message.toStdString();
    const auto rows = db().rows(QStringLiteral("select USRID, Name, PW from USR"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("visitor"));
    EXPECT_TRUE(isPasswordHash(rows[0][2].toString()));
    EXPECT_TRUE(verifyPassword(rows[0][2].toString(), QStringLiteral("open sesame")));
}

TEST_P(ImportExportTest, NothingChosenOrNoFileSaysSo)
{
    // Nothing chosen gives a prompt message for export and for import alike.
    ExchangeOutcome e = exportData(db(), *admin, file, {});
    EXPECT_EQ(e.message, QStringLiteral("Select record to export."));
    ExchangeOutcome i = importData(db(), *admin, file, {}, false);
    EXPECT_EQ(i.message, QStringLiteral("Select record to Import."));
    // A missing file fails, and the attempt to open it does not create one.
    i = importData(db(), *admin, dir.filePath(QStringLiteral("missing.sdb")), {ExchangeGroup::Sms}, false);
    EXPECT_FALSE(i.ok);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.sdb"))));
}

INSTANTIATE_DB_TEST_SUITE_P(ImportExportTest);

} // namespace
} // namespace school::test
