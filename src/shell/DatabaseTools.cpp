/*
 * Carries out the Database menu's administrator tools: the schema update or view creation, one
 * typed statement, a copy of rows between two catalogue tables, and the removal of one-member
 * sibling groups. The first three report through a DatabaseToolResult with a title and message
 * rather than letting DbError escape; removeSingleSiblingGroups catches nothing. Each tool that
 * gets past its checks writes one audit trail line through auditToolRun. For the statement,
 * transfer and sibling tools that line shares the change's transaction, so both commit together.
 * The update tools write theirs afterwards, in a transaction of its own.
 */
#include "shell/DatabaseTools.h"
#include "core/DataHelpers.h"

#include "core/AuditTrail.h"
#include "shell/Commands.h"
#include "store/Schema.h"
#include "store/SchemaUpgrade.h"
#include "store/Views.h"

namespace school {

namespace {

// The trail's line of a tool's run, inside the caller's transaction.
void auditToolRun(Db& db, const QString& tool, const QString& table, const QString& what)
{
    // The tool's name goes in the key and the outcome text in after; the table stays empty for
    // tools that touch no single table.
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::DatabaseTool);
    line.action = QStringLiteral("Run");
    line.table = table;
    line.key = tool;
    line.after = what;
    audit::record(db, line);
}

} // namespace

DatabaseToolResult runDatabaseTool(Db& db, DatabaseTool tool, bool administrator)
{
    DatabaseToolResult r;
    // Both update tools share the caption "Database Update"; an upgrade that supplies its own
    // title replaces it below.
    r.title = tool == DatabaseTool::CreateViews ? QStringLiteral("Views") : QStringLiteral("Database Update");
    // A non-administrator gets the rights message and returns before any trail line is written.
    if (!administrator) {
        r.title = rightsTitle();
        r.message = administratorOnlyMessage();
        return r;
    }
    try {
        if (tool == DatabaseTool::CreateViews) {
            CreateViews(db);
            r.ok = true;
            r.message = QStringLiteral("Views created.");
        } else {
            // Update selects DatabaseUpdate and UpdateAll selects UpdateAll; their ok and refused
            // flags are copied, and an empty upgrade message falls back to "Database updated.".
            const UpgradeResult u = tool == DatabaseTool::UpdateAll ? UpdateAll(db) : DatabaseUpdate(db);
            r.ok = u.ok();
            r.refused = u.refused();
            if (!u.title.isEmpty())
                r.title = u.title;
            r.message = !u.message.isEmpty() ? u.message : QStringLiteral("Database updated.");
        }
    } catch (const DbError& e) {
        r.title = QStringLiteral("Error");
        r.message = e.message();
    }
    // The update runs step by step in transactions of its own: its line follows, with how it went.
    if (!r.refused) {
        try {
            Transaction t(db);
            // Indexed by the enum's value, so this order must match DatabaseTool: Update,
            // UpdateAll, CreateViews.
            const char* names[] = {"Database Update", "Update All", "Create Views in Database"};
            auditToolRun(db, QString::fromLatin1(names[int(tool)]), {},
                         QStringLiteral("Outcome=%1; Message=%2").arg(r.ok ? QStringLiteral("done") : QStringLiteral("failed"), r.message));
            t.commit();
        } catch (const DbError&) {
            // The trail's table may be what the update could not make.
        }
    }
    return r;
}

namespace {

const TableDef* catalogueTable(const QString& name)
{
    // Compares the trimmed name with each catalogue name, ignoring case, and returns the first
    // match or null; later statements use the catalogue's own spelling.
    for (const TableDef& t : schemaTables())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace

DatabaseToolResult runStatement(Db& db, const QString& adminPassword, const QString& statement)
{
    DatabaseToolResult r;
    const QString sql = statement.trimmed();
    // An empty box runs nothing, checks no password and writes no trail line.
    if (sql.isEmpty())
        return r;
    if (!enterAdmin(db, adminPassword)) {
        r.title = QStringLiteral("Login");
        r.message = QStringLiteral("Password Invalid. Can not login");
        return r;
    }
    try {
        Transaction t(db);
        // The statement and its trail line share one transaction: if either throws, commit is
        // never reached and the database's own text is returned.
        db.exec(sql);
        auditToolRun(db, QStringLiteral("Command"), {}, QStringLiteral("Statement=%1").arg(sql));
        t.commit();
        r.ok = true;
        r.title = QStringLiteral("KELB");
        r.message = QStringLiteral("Updated");
    } catch (const DbError& e) {
        r.title = QStringLiteral("Error");
        r.message = e.databaseText();
    }
    return r;
}

DatabaseToolResult transferTableRecords(Db& db, const AdminSession&, const QString& from, const QString& to,
                                        BackupProgress* progress)
{
    DatabaseToolResult r;
    r.title = QStringLiteral("Table?");
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty()) {
        r.message = QStringLiteral("Enter table name please");
        return r;
    }
    const TableDef* source = catalogueTable(from);
    const TableDef* target = catalogueTable(to);
    if (!source || !target) {
        // Names the first unknown table: the source when it is missing, otherwise the target.
        r.message = QStringLiteral("%1 is not a table of this program.").arg(source ? to.trimmed() : from.trimmed());
        return r;
    }
    // The trail takes its lines from the program's own changes only.
    if (target->name == QLatin1String("AuditTrail")) {
        r.message = QStringLiteral("Rows cannot be added to the audit trail.");
        return r;
    }
    // Keeps the columns whose names appear in both tables, ignoring case, in the target's order
    // and spelling: source (STID, Name, Mont) and target (stid, mont, Bal) give stid, mont.
    QStringList shared;
    for (const ColumnDef& c : target->columns)
        for (const ColumnDef& s : source->columns)
            if (s.name.compare(c.name, Qt::CaseInsensitive) == 0)
                shared << identifier(c.name);
    try {
        // Rows are counted before the shared-column test, so an empty source reports "No record
        // found" even when no column matches; the count is also the progress denominator.
        const qint64 total = db.scalar(QStringLiteral("select count(*) from %1").arg(identifier(source->name))).toLongLong();
        if (total == 0) {
            r.title = QStringLiteral("Record");
            r.message = QStringLiteral("No record found in source table.");
            return r;
        }
        if (shared.isEmpty()) {
            r.message = QStringLiteral("%1 and %2 have no column of the same name.").arg(source->name, target->name);
            return r;
        }
        const QString cols = shared.join(QStringLiteral(", "));
        Transaction t(db);
        // All source rows are read first, then inserted one by one through a single prepared
        // statement with one placeholder per shared column.
        const std::vector<Row> rows = db.rows(QStringLiteral("select %1 from %2").arg(cols, identifier(source->name)));
        PreparedStatement insert(db, QStringLiteral("insert into %1 (%2) values (%3)")
                                         .arg(identifier(target->name), cols, placeholders(shared.size())));
        qint64 n = 0;
        for (const Row& row : rows) {
            // Cancelling returns before t.commit(), leaving the transaction uncommitted, which is
            // what the message relies on.
            if (progress && progress->cancel.load()) {
                r.title = QStringLiteral("Transfer");
                r.message = QStringLiteral("The transfer was cancelled; nothing was added.");
                return r;
            }
            try {
                insert.exec(row);
            } catch (const DbError& e) {
                r.title = QStringLiteral("Error");
                // n + 1 is the one-based position of the refused row in the order the rows were
                // read.
                r.message = QStringLiteral("Row %1 of %2 was refused, so nothing was added: %3").arg(n + 1).arg(source->name, e.message());
                return r;
            }
            ++n;
            // Progress is in thousandths of the count: 100 rows done of 400 stores 250.
            if (progress)
                progress->permille.store(int(n * 1000 / total));
        }
        // The trail line is written only after every row went in, inside the same transaction.
        auditToolRun(db, QStringLiteral("Transfer Table records"), target->name,
                     QStringLiteral("From=%1; To=%2; Rows=%3").arg(source->name, target->name).arg(n));
        t.commit();
        r.ok = true;
        r.title = QStringLiteral("Transfer");
        r.message = QStringLiteral("%1 rows copied.").arg(n);
    } catch (const DbError& e) {
        r.title = QStringLiteral("Error");
        r.message = e.message();
    }
    return r;
}

int removeSingleSiblingGroups(Db& db, const AdminSession&)
{
    Transaction t(db);
    // Groups are counted by STID; a group with exactly one member loses its single row, so the
    // affected-row count equals the groups removed.
    const int n = db.execAffected(QStringLiteral(
        "delete from Sibling where SBGID in (select SBGID from Sibling group by SBGID having count(STID) = 1)"));
    auditToolRun(db, QStringLiteral("Remove single sibling groups"), QStringLiteral("Sibling"), QStringLiteral("Rows=%1").arg(n));
    t.commit();
    return n;
}

} // namespace school
