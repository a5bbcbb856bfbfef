/*
 * Copies groups of the school's tables between the live database and an SQLite exchange file.
 * exportData counts the rows, then drops, recreates and refills each chosen table in one
 * transaction on the file. importData opens the file through ReadOnlyFile and hands each group to
 * importGroup, which empties and refills that group in its own transaction and commits the group's
 * audit line with it. Both runs share a Meter that feeds the caller's BackupProgress and turns a
 * set cancel flag into ExchangeCancelled. Every failure, whether ExchangeCancelled,
 * ExchangeFailure or DbError, is caught in exportData or importData and comes back as the title
 * and message of an ExchangeOutcome.
 */
#include "shell/ImportExport.h"
#include "core/DataHelpers.h"

#include "core/AuditTrail.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace school {

namespace {

// Builds the table lists of exchangeGroups from plain literals, each read as Latin-1.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Matches without regard to case and returns a pointer into the list from schemaTables(), or
// nullptr for a name the schema does not know; callers skip such names.
const TableDef* findTableDef(const QString& name)
{
    for (const TableDef& t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Stops a run that the window cancelled; caught where the transaction is rolled back.
struct ExchangeCancelled {};

// A failure of one table, in words for the office.
struct ExchangeFailure {
    QString message;
};

// The exchange file opened read-only through a connection of its own; never written.
class ReadOnlyFile {
public:
    // The connection name carries a fresh UUID, so several files, or the same file twice, never
    // share a Qt connection.
    explicit ReadOnlyFile(const QString& path)
        : m_name(QStringLiteral("exchange-%1").arg(QUuid::createUuid().toString(QUuid::Id128)))
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        h.setDatabaseName(path);
        h.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A missing path is caught before open() so the office reads a plain sentence instead of
        // the driver's text; the connection is still registered and the destructor removes it.
        if (!QFileInfo(path).isFile())
            m_error = QStringLiteral("The file %1 does not exist.").arg(path);
        else if (!h.open())
            m_error = h.lastError().text();
        else {
            QSqlQuery q(h);
            if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
                m_error = QStringLiteral("The file is not an exchange file of this program: %1").arg(q.lastError().text());
            // Names are stored lowercased so that hasTable matches without regard to case; a
            // failed listing leaves m_tables empty.
            while (m_error.isEmpty() && q.next())
                m_tables << q.value(0).toString().toLower();
        }
    }
    ~ReadOnlyFile()
    {
        {
            QSqlDatabase h = QSqlDatabase::database(m_name, false);
            h.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QString error() const { return m_error; }
    bool hasTable(const QString& t) const { return m_tables.contains(t.toLower()); }
    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }
    // The file's columns of `table` that the school's table also has, in the school's spelling.
    std::vector<const ColumnDef*> sharedColumns(const TableDef& def) const
    {
        // The second value of each table_info row is the column name; lowercasing it makes the
        // match ignore the file's spelling.
        QStringList fileCols;
        QSqlQuery q(handle());
        q.exec(QStringLiteral("pragma table_info(%1)").arg(identifier(def.name)));
        while (q.next())
            fileCols << q.value(1).toString().toLower();
        std::vector<const ColumnDef*> out;
        // The result follows the school's column order, and school columns absent from the file
        // are left out, so the insert gives them the table's defaults.
        for (const ColumnDef& c : def.columns)
            if (fileCols.contains(c.name.toLower()))
                out.push_back(&c);
        return out;
    }
private:
    QString m_name;
    QString m_error;
    QStringList m_tables;
};

// Gives the typed null for a column, so a NULL is bound with the column's type rather than as an
// untyped value; the three integer kinds all become LongLong.
QMetaType::Type nullType(ColType t)
{
    switch (t) {
    case ColType::Int:
    case ColType::BigInt:
    case ColType::SmallInt: return QMetaType::LongLong;
    case ColType::Real: return QMetaType::Double;
    case ColType::Date: return QMetaType::QDate;
    case ColType::DateTime: return QMetaType::QDateTime;
    case ColType::Blob: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

// A value of the file in the type of the school's column; a value that does not fit is refused.
QVariant toColumn(const QVariant& v, const ColumnDef& c, const QString& table)
{
    // A null passes through as a typed null and is never refused.
    if (v.isNull())
        return nullOf(nullType(c.type));
    bool ok = true;
    QVariant out;
    switch (c.type) {
    case ColType::Int:
    case ColType::BigInt:
    // For example, the text "abc" in an Int column makes toLongLong report failure, and the throw
    // below names the table, column and value.
    case ColType::SmallInt: out = v.toLongLong(&ok); break;
    case ColType::Real: out = v.toDouble(&ok); break;
    case ColType::Date: {
        const QDate d = toDate(v);
        ok = d.isValid();
        out = d;
        break;
    }
    case ColType::DateTime: {
        // A native date-time is taken as it is; any other value must be ISO text, and text that
        // does not parse is refused.
        QDateTime d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime() : QDateTime::fromString(v.toString(), Qt::ISODate);
        ok = d.isValid();
        out = d;
        break;
    }
    // Blob and text columns accept any value, so ok stays true for them.
    case ColType::Blob: out = v.toByteArray(); break;
    default: out = v.toString(); break;
    }
    if (!ok)
        throw ExchangeFailure{QStringLiteral("%1.%2: \"%3\" is not a value this column can hold.").arg(table, c.name, v.toString())};
    return out;
}

QString columnList(const std::vector<const ColumnDef*>& cols)
{
    QStringList n;
    for (const ColumnDef* c : cols)
        n << identifier(c->name);
    return n.join(QStringLiteral(", "));
}

QString insertSql(const QString& table, const std::vector<const ColumnDef*>& cols)
{
    // Gives, for example, "insert into T (A, B) values (?, ?)" for two columns, with the names
    // quoted by identifier.
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(identifier(table), columnList(cols), placeholders(qsizetype(cols.size())));
}

// Counts rows for the progress bar and checks the run has not been cancelled.
struct Meter {
    BackupProgress* progress = nullptr;
    // Starting at 1 keeps the divisor above zero even when every table is empty; the row counts
    // are added on top.
    qint64 total = 1;
    qint64 done = 0;
    void step()
    {
        ++done;
        // Cancel and progress are looked at only when done is a multiple of 256. For example, with
        // a total of 10001 and done at 512, permille becomes 512*1000/10001 = 51. It is capped at
        // 999; only a finished run stores 1000.
        if ((done & 255) == 0) {
            if (progress && progress->cancel.load())
                throw ExchangeCancelled{};
            if (progress)
                progress->permille.store(int(qMin<qint64>(999, done * 1000 / qMax<qint64>(1, total))));
        }
    }
};

// The result follows the order of exchangeGroups, not the order of the caller's list; for an
// export, groups marked import-only are dropped.
std::vector<const ExchangeGroupInfo*> chosen(const QList<ExchangeGroup>& groups, bool exporting)
{
    std::vector<const ExchangeGroupInfo*> out;
    for (const ExchangeGroupInfo& g : exchangeGroups())
        if (groups.contains(g.group) && (!exporting || g.exported))
            out.push_back(&g);
    return out;
}

QString captions(const QList<ExchangeGroup>& groups)
{
    QStringList c;
    for (ExchangeGroup g : groups)
        c << QStringLiteral("\"%1\"").arg(exchangeGroup(g).caption);
    return c.join(QStringLiteral(", "));
}

// The file's rows of one table into the school's table (emptied before).
qint64 copyIn(Db& db, const ReadOnlyFile& file, const TableDef& def, Meter& meter)
{
    // Only columns that both sides have are read and written; a file table that shares none of
    // them fails the group.
    const std::vector<const ColumnDef*> cols = file.sharedColumns(def);
    if (cols.empty())
        throw ExchangeFailure{QStringLiteral("The file's table %1 has none of the school's columns.").arg(def.name)};
    QSqlQuery read(file.handle());
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("select %1 from %2").arg(columnList(cols), identifier(def.name))))
        throw ExchangeFailure{QStringLiteral("The file's table %1 cannot be read: %2").arg(def.name, read.lastError().text())};
    PreparedStatement insert(db, insertSql(def.name, cols));
    // The user table is recognised by name so that its passwords can be hashed on the way in.
    const bool users = def.name.compare(QLatin1String("USR"), Qt::CaseInsensitive) == 0;
    qint64 n = 0;
    while (read.next()) {
        QVariantList values;
        values.reserve(int(cols.size()));
        for (std::size_t i = 0; i < cols.size(); ++i) {
            QVariant v = toColumn(read.value(int(i)), *cols[i], def.name);
            // A password that came as text is kept only as its hash.
            if (users && cols[i]->name.compare(QLatin1String("PW"), Qt::CaseInsensitive) == 0 && !v.isNull()
                && !isPasswordHash(v.toString()))
                v = hashPassword(v.toString());
            values << v;
        }
        insert.exec(values);
        ++n;
        meter.step();
    }
    // Checked after the loop because next() also returns false when reading stops on an error,
    // which would otherwise look like the end of the table.
    if (read.lastError().isValid())
        throw ExchangeFailure{QStringLiteral("The file's table %1 cannot be read: %2").arg(def.name, read.lastError().text())};
    return n;
}

// Rows of a table outside the group that belong to a row of the group (a receipt to its pupil):
// kept aside while the group is emptied and refilled, then put back.
struct KeptRows {
    const TableDef* def = nullptr;
    std::vector<const ColumnDef*> cols;
    std::vector<Row> rows;
};

// Picks each table outside the group that has a foreign key into one of the group's tables and
// exists in this database, and copies all of its rows with every column.
std::vector<KeptRows> keepDependents(Db& db, const ExchangeGroupInfo& g)
{
    std::vector<KeptRows> kept;
    for (const TableDef& t : schemaTables()) {
        if (g.tables.contains(t.name, Qt::CaseInsensitive))
            continue;
        bool depends = false;
        for (const ForeignKeyDef& fk : t.foreignKeys)
            depends = depends || g.tables.contains(fk.refTable, Qt::CaseInsensitive);
        if (!depends || !db.tableExists(t.name))
            continue;
        KeptRows k;
        k.def = &t;
        for (const ColumnDef& c : t.columns)
            k.cols.push_back(&c);
        k.rows = db.rows(QStringLiteral("select %1 from %2").arg(columnList(k.cols), identifier(t.name)));
        kept.push_back(std::move(k));
    }
    return kept;
}

void importGroup(Db& db, const ReadOnlyFile& file, const ExchangeGroupInfo& g, Meter& meter, ExchangeOutcome& out)
{
    std::vector<const TableDef*> defs;
    // Names the schema does not know are skipped. Every known table must be in the file, and this
    // is checked before the transaction starts, so a short file changes nothing.
    for (const QString& name : g.tables) {
        const TableDef* def = findTableDef(name);
        if (!def)
            continue;
        if (!file.hasTable(def->name))
            throw ExchangeFailure{QStringLiteral("The file has no table %1.").arg(def->name)};
        defs.push_back(def);
    }
    Transaction t(db);
    std::vector<KeptRows> kept = keepDependents(db, g);
    // The dependants are emptied before the group's tables, and the group's tables children first
    // (reverse list order), so no delete meets a row that still points at it.
    for (const KeptRows& k : kept)
        db.exec(QStringLiteral("delete from %1").arg(identifier(k.def->name)));
    for (auto it = defs.rbegin(); it != defs.rend(); ++it)
        db.exec(QStringLiteral("delete from %1").arg(identifier((*it)->name)));
    std::map<QString, qint64> rows;
    for (const TableDef* def : defs) {
        try {
            rows[def->name] = copyIn(db, file, *def, meter);
        } catch (const DbError& e) {
            throw ExchangeFailure{QStringLiteral("Table %1: %2").arg(def->name, e.message())};
        }
        // After STGroup is refilled, a row with GID 0 named General is added when the file did not
        // bring one.
        if (def->name == QLatin1String("STGroup")
            && !db.lookup(QStringLiteral("select GID from STGroup where GID = 0")).found())
            db.exec(QStringLiteral("insert into STGroup (GID, GroupName) values (0, 'General')"));
    }
    // The kept rows go back in only after the whole group is refilled. A row whose parent the file
    // lacks makes its insert fail, and that fails the whole group.
    for (const KeptRows& k : kept) {
        PreparedStatement insert(db, insertSql(k.def->name, k.cols));
        for (const Row& r : k.rows) {
            try {
                insert.exec(r);
            } catch (const DbError& e) {
                throw ExchangeFailure{QStringLiteral("The rows of %1 belong to records the file does not have, so \"%2\" "
                                                     "was not imported. Import the groups together, or remove those rows first: %3")
                                          .arg(k.def->name, g.caption, e.message())};
            }
        }
    }
    // The audit line is written inside the same transaction, so it is committed together with the
    // refilled rows.
    audit::Entry line = audit::Entry::about(audit::kind::Import, "Run", QString(), QStringLiteral("Exchange file: %1").arg(g.caption));
    line.value(QStringLiteral("File"), QFileInfo(file.handle().databaseName()).fileName());
    for (const auto& [name, n] : rows)
        line.value(name, n);
    audit::record(db, line);
    t.commit();
    // Row counts reach the outcome only after the commit, so a failed group adds nothing to
    // out.rows.
    for (const auto& [name, n] : rows)
        out.rows[name] = n;
}

} // namespace

const std::vector<ExchangeGroupInfo>& exchangeGroups()
{
    // Each list puts parent tables before their children; the last group is marked import-only by
    // its false flag.
    static const std::vector<ExchangeGroupInfo> groups = {
        {ExchangeGroup::General, QStringLiteral("Sessions, Contacts and Promotions"),
         names({"Sessions", "PersonGroup", "Persons", "Promotion"})},
        {ExchangeGroup::Students, QStringLiteral("Students (Classes, Sections, Sibling, Groups, Sessions, Withdawal)"),
         names({"ELevels", "Classes", "Sect", "STGroup", "Student", "StdPic", "StdAdmission", "ParentalInst", "Complaints",
                "Sibling", "Withdraw"})},
        {ExchangeGroup::Fees, QStringLiteral("Fee Structure (Monthly Fee, Consessions,Transport)"),
         names({"Concession", "Fee", "FeeMonthCrt", "MonthFee", "RecDetail", "SessionFee", "Transport", "TranspTime", "TripFee"})},
        {ExchangeGroup::Employees, QStringLiteral("Employee (Employee Main, Designations, Salary Record)"),
         names({"StaffCateg", "Designations", "Emp", "EmpPic", "MonthCrt", "MonthSalary", "BalSheet", "Advance", "StaffSecurity"})},
        {ExchangeGroup::Exams, QStringLiteral("Examination (Subjects, Datesheets, Roll Numbers, Marks obtained, Results)"),
         names({"Subjects", "Exams", "DateSheet", "StdExam", "CrossSubject", "StdExamAll", "StdExamSummary", "Syllabus", "Tests",
                "StdTest", "StdTestMarks"})},
        {ExchangeGroup::Sms, QStringLiteral("SMS Record (SMS Schedules and Record)"),
         names({"StdSMS", "StdSMSDet", "EmpSMS", "EmpSMSDet"})},
        {ExchangeGroup::Attendance, QStringLiteral("Attendance (Student Attendance, Staff Attendance)"),
         names({"StdAttendance", "StaffAttendance", "Holidays"})},
        {ExchangeGroup::Accounts, QStringLiteral("Other Accounts (Expenses, Bank)"),
         names({"Bank", "BStat", "CashBook", "CashinHand", "ExpHead", "Exp", "FixAss"})},
        {ExchangeGroup::Users, QStringLiteral("Users and their rights (import only)"), names({"USR", "UsrRight"}), false},
    };
    return groups;
}

const ExchangeGroupInfo& exchangeGroup(ExchangeGroup g)
{
    for (const ExchangeGroupInfo& i : exchangeGroups())
        if (i.group == g)
            return i;
    // A value with no entry falls back to the first group.
    return exchangeGroups().front();
}

ExchangeOutcome exportData(Db& db, const AdminSession&, const QString& file, const QList<ExchangeGroup>& groups,
                           BackupProgress* progress)
{
    ExchangeOutcome out;
    out.title = QStringLiteral("Export");
    const auto list = chosen(groups, true);
    if (list.empty()) {
        out.title = QStringLiteral("Record");
        out.message = QStringLiteral("Select record to export.");
        return out;
    }
    if (file.trimmed().isEmpty()) {
        out.title = QStringLiteral("File Name");
        out.message = QStringLiteral("Write Database Name Please.");
        return out;
    }
    try {
        Meter meter{progress};
        std::vector<const TableDef*> defs;
        // Tables missing from this database are left out; the row count of each table that is kept
        // is added to the meter.
        for (const ExchangeGroupInfo* g : list)
            for (const QString& name : g->tables)
                if (const TableDef* def = findTableDef(name); def && db.tableExists(def->name)) {
                    defs.push_back(def);
                    meter.total += db.scalar(QStringLiteral("select count(*) from %1").arg(identifier(def->name))).toLongLong();
                }
        ConnectionSettings s;
        s.kind = Dialect::SQLite;
        s.sqlitePath = file;
        std::unique_ptr<Db> x = Db::open(s);
        {
            Transaction t(*x);
            for (const TableDef* def : defs) {
                // Each table is dropped and recreated in the file from the school's definition, so
                // the file's older copy of the table and its rows are replaced.
                TableDef plain = *def;   // the file keeps the keys but not the links between tables
                plain.foreignKeys.clear();
                plain.partialIndexes.clear();
                x->exec(QStringLiteral("drop table if exists %1").arg(identifier(def->name)));
                x->exec(createTableSql(plain, Dialect::SQLite));
                std::vector<const ColumnDef*> cols;
                for (const ColumnDef& c : def->columns)
                    cols.push_back(&c);
                QSqlQuery read = db.exec(QStringLiteral("select %1 from %2").arg(columnList(cols), identifier(def->name)));
                PreparedStatement insert(*x, insertSql(def->name, cols));
                qint64 n = 0;
                while (read.next()) {
                    QVariantList values;
                    values.reserve(int(cols.size()));
                    for (std::size_t i = 0; i < cols.size(); ++i)
                        values << toColumn(read.value(int(i)), *cols[i], def->name);
                    insert.exec(values);
                    ++n;
                    meter.step();
                }
                out.rows[def->name] = n;
            }
            t.commit();
        }
        // Runs after the commit; resetting x right after closes the file before its permissions
        // are narrowed.
        x->exec(QStringLiteral("pragma journal_mode=delete"));   // one file to carry, without -wal beside it
        x.reset();
        restrictToOwner(file);
    } catch (const ExchangeCancelled&) {
        out.message = QStringLiteral("The export was cancelled; the file was left as it was.");
        return out;
    } catch (const ExchangeFailure& f) {
        out.message = f.message;
        return out;
    } catch (const DbError& e) {
        out.title = QStringLiteral("Error");
        out.message = e.message();
        return out;
    }
    for (const ExchangeGroupInfo* g : list)
        out.done << g->group;
    if (progress)
        progress->permille.store(1000);
    out.ok = true;
    out.message = QStringLiteral("Task Completed.");
    return out;
}

ExchangeOutcome importData(Db& db, const AdminSession&, const QString& file, const QList<ExchangeGroup>& groups,
                           bool usersConfirmed, BackupProgress* progress)
{
    ExchangeOutcome out;
    out.title = QStringLiteral("Import");
    auto list = chosen(groups, false);
    if (list.empty()) {
        out.title = QStringLiteral("Record");
        out.message = QStringLiteral("Select record to Import.");
        return out;
    }
    // Checks the caller's own list, so ticking users without confirming stops the whole import
    // before the file is even opened.
    if (groups.contains(ExchangeGroup::Users) && !usersConfirmed) {
        out.message = QStringLiteral("Importing users replaces every user, password and right of this database: "
                                     "confirm it first. Nothing was imported.");
        return out;
    }
    const ReadOnlyFile f(file);
    if (!f.error().isEmpty()) {
        out.message = f.error();
        return out;
    }
    Meter meter{progress};
    // Only tables the file has are counted; a failed count adds nothing and only makes the
    // progress bar less exact.
    for (const ExchangeGroupInfo* g : list)
        for (const QString& name : g->tables)
            if (f.hasTable(name)) {
                QSqlQuery q(f.handle());
                if (q.exec(QStringLiteral("select count(*) from %1").arg(identifier(name))) && q.next())
                    meter.total += q.value(0).toLongLong();
            }
    // Groups run one after another in the order of exchangeGroups. The first failure stops the
    // run; groups already committed stay in, and the message names them.
    for (const ExchangeGroupInfo* g : list) {
        QString failure;
        try {
            importGroup(db, f, *g, meter, out);
            out.done << g->group;
            continue;
        } catch (const ExchangeCancelled&) {
            failure = QStringLiteral("The import was cancelled.");
        } catch (const ExchangeFailure& e) {
            failure = e.message;
        } catch (const DbError& e) {
            failure = e.message();
        }
        out.message = QStringLiteral("The import of \"%1\" failed and that group was left as it was.\n%2").arg(g->caption, failure);
        if (!out.done.isEmpty())
            out.message += QStringLiteral("\nImported before it: %1.").arg(captions(out.done));
        return out;
    }
    if (progress)
        progress->permille.store(1000);
    out.ok = true;
    out.message = QStringLiteral("Task Completed.");
    return out;
}

} // namespace school
