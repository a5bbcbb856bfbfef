#include "store/SchemaUpgrade.h"

#include "core/Options.h"
#include "store/Schema.h"
#include "store/SchemaTables.h"
#include "store/Views.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <functional>
#include <map>

namespace school {

namespace {

using Column = Options::Column;

// ---- The design the steps lead to ------------------------------------------------------------
// Every table and column a step adds is taken from the present table descriptions, so that an
// upgraded database and a new one have the same types.

const TableDef* designOf(const QString& table)
{
    for (const TableDef& t : schemaTables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef& requireDesign(const QString& table)
{
    const TableDef* t = designOf(table);
    if (!t)
        throw DbError(QStringLiteral("The table %1 is not part of this program's database.").arg(table));
    return *t;
}

const ColumnDef& requireColumn(const QString& table, const QString& column)
{
    for (const ColumnDef& c : requireDesign(table).columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    throw DbError(QStringLiteral("The column %1.%2 is not part of this program's database.").arg(table, column));
}

// Creates the table in its present form when it is missing. True when it was created.
bool ensureTable(Db& db, const QString& table)
{
    if (db.tableExists(table))
        return false;
    createTableIfMissing(db, requireDesign(table));
    return true;
}

QString addColumnSql(const QString& table, const ColumnDef& c, Dialect d)
{
    QString s = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(identifier(table), identifier(c.name),
                                                                      columnTypeSql(c, d));
    // NOT NULL only where a default fills the rows that are already there.
    if (!c.defaultSql.isEmpty()) {
        s += QStringLiteral(" DEFAULT ") + c.defaultSql;
        if (c.notNull)
            s += QStringLiteral(" NOT NULL");
    }
    return s;
}

// Adds the column (creating the whole table when it is missing). True when the column is new,
// so that a conversion tied to its arrival runs exactly once.
bool ensureColumn(Db& db, const QString& table, const QString& column)
{
    if (ensureTable(db, table))
        return true;
    if (db.columnExists(table, column))
        return false;
    db.exec(addColumnSql(table, requireColumn(table, column), db.dialect()));
    return true;
}

// Adds the column and gives the rows without a value `value`.
void ensureFilled(Db& db, const QString& table, const QString& column, const QVariant& value)
{
    ensureColumn(db, table, column);
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL").arg(identifier(table), identifier(column)),
            {value});
}

// True when PostgreSQL's type of a column (as information_schema names it, with the text length
// or 0) is not the present one: a wider type is wanted, never a narrower text.
bool columnTypeDiffers(const ColumnDef& c, const QString& type, int length)
{
    switch (c.type) {
    case ColType::VarChar:
        return type == QLatin1String("character varying") ? length > 0 && length < c.size
                                                           : type != QLatin1String("text");
    case ColType::Text: return type != QLatin1String("text");
    case ColType::Real: return type != QLatin1String("double precision");
    case ColType::Int: return type != QLatin1String("integer");
    case ColType::BigInt: return type != QLatin1String("bigint");
    case ColType::SmallInt: return type != QLatin1String("smallint");
    case ColType::Date: return type != QLatin1String("date");
    case ColType::DateTime: return !type.startsWith(QLatin1String("timestamp"));
    case ColType::Blob: return type != QLatin1String("bytea");
    }
    return false;
}

// Brings a column to its present type. SQLite keeps a declared type as advice only (text
// lengths are not enforced and any column holds any number), so only PostgreSQL needs it.
// Widens and converts; never narrows a text that is already longer.
void ensureColumnType(Db& db, const QString& table, const QString& column)
{
    if (ensureColumn(db, table, column) || !db.isPostgres())
        return;
    const ColumnDef& c = requireColumn(table, column);
    const auto r = db.rows(QStringLiteral("SELECT data_type, character_maximum_length FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND table_name = lower(?) "
                                          "AND column_name = lower(?)"),
                           {table, column});
    if (r.empty())
        return;
    const QString type = r.front().at(0).toString();
    const int length = r.front().at(1).isNull() ? 0 : r.front().at(1).toInt();
    const QString target = columnTypeSql(c, Dialect::PostgreSQL);
    const bool change = columnTypeDiffers(c, type, length);
    if (!change)
        return;
    dropViews(db);   // PostgreSQL will not change the type of a column that a view reads
    db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%2 AS %3)")
                    .arg(identifier(table), identifier(column), target));
}

void dropColumnIfExists(Db& db, const QString& table, const QString& column)
{
    if (!db.tableExists(table) || !db.columnExists(table, column))
        return;
    dropViews(db);   // neither database drops a column that a view reads
    db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(identifier(table), identifier(column)));
}

// Links a table that already holds rows to the table its design refers to. PostgreSQL adds the
// foreign key without checking the old rows (they were never checked either); new and changed
// rows are checked from then on. SQLite cannot add a constraint to an existing table: there
// the link is left to the program, as it always was.
void ensureLink(Db& db, const QString& table, const QString& refTable)
{
    if (!db.isPostgres() || !db.tableExists(table) || !db.tableExists(refTable))
        return;
    for (const ForeignKeyDef& fk : requireDesign(table).foreignKeys) {
        if (fk.refTable.compare(refTable, Qt::CaseInsensitive) != 0)
            continue;
        const int existing = db.scalar(QStringLiteral(
            "SELECT count(*) FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
            "JOIN pg_class r ON r.oid = c.confrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
            "WHERE c.contype = 'f' AND n.nspname = current_schema() AND t.relname = lower(?) AND r.relname = lower(?)"),
            {table, refTable}).toInt();
        if (existing > 0)
            return;
        QString sql = QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%5)")
                          .arg(identifier(table), identifier(QStringLiteral("fk_%1_%2").arg(table, refTable).toLower()),
                               fk.columns.join(QStringLiteral(", ")), identifier(fk.refTable),
                               fk.refColumns.join(QStringLiteral(", ")));
        if (!fk.onDelete.isEmpty())
            sql += QStringLiteral(" ON DELETE ") + fk.onDelete;
        if (!fk.onUpdate.isEmpty())
            sql += QStringLiteral(" ON UPDATE ") + fk.onUpdate;
        db.exec(sql + QStringLiteral(" NOT VALID"));
        return;
    }
}

// Gives a table that has none the key of its design. Rows that break the key make the step
// fail with the database's own message, so that nobody loses a row without being told.
void ensurePrimaryKey(Db& db, const QString& table)
{
    const TableDef& t = requireDesign(table);
    if (ensureTable(db, table) || t.primaryKey.isEmpty())
        return;
    if (db.isPostgres()) {
        const int keys = db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.table_constraints "
                                                  "WHERE table_schema = current_schema() AND table_name = lower(?) "
                                                  "AND constraint_type = 'PRIMARY KEY'"),
                                   {table}).toInt();
        if (keys == 0)
            db.exec(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)")
                        .arg(identifier(table), t.primaryKey.join(QStringLiteral(", "))));
        return;
    }
    const int keyed = db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0"), {table}).toInt();
    if (keyed == 0)
        db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(identifier(QStringLiteral("pk_") + table), identifier(table),
                         t.primaryKey.join(QStringLiteral(", "))));
}

// Every table and column of the present design, whatever the steps above named.
void completeDesign(Db& db)
{
    QSet<QString> have;
    const auto existing = db.isSqlite()
        ? db.rows(QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                 "WHERE m.type = 'table'"))
        : db.rows(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                 "WHERE table_schema = current_schema()"));
    for (const Row& r : existing)
        have.insert(r.at(0).toString().toLower() + QLatin1Char('.') + r.at(1).toString().toLower());
    for (const TableDef& t : schemaTables()) {
        if (ensureTable(db, t.name))
            continue;
        for (const ColumnDef& c : t.columns)
            if (!have.contains(t.name.toLower() + QLatin1Char('.') + c.name.toLower()))
                db.exec(addColumnSql(t.name, c, db.dialect()));
    }
}

bool insertLabelIfMissing(Db& db, const QString& table, const QString& keyColumn, const QString& textColumn, int key,
                          const QString& text)
{
    ensureTable(db, table);
    if (db.lookup(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(identifier(keyColumn), identifier(table)), {key})
            .found())
        return false;
    db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                .arg(identifier(table), identifier(keyColumn), identifier(textColumn)),
            {key, text});
    return true;
}

void optionDefault(Db& db, int sno, Column column, const QString& value)
{
    Options::setDefaultIfNull(db, sno, column, value);
}

// ---- Month texts ----------------------------------------------------------------------------

QString monthAbbrev(int month)
{
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

// "Apr-2019" gives April 2019; false for any other text.
bool parseMonthText(const QString& mont, int* month, int* year)
{
    const QString m = mont.trimmed();
    if (m.size() < 8)
        return false;
    bool ok = false;
    const int y = m.right(4).toInt(&ok);
    if (!ok)
        return false;
    for (int i = 1; i <= 12; ++i) {
        if (m.left(3).compare(monthAbbrev(i), Qt::CaseInsensitive) == 0) {
            *month = i;
            *year = y;
            return true;
        }
    }
    return false;
}

// ---- Pieces of the steps ---------------------------------------------------------------------

struct StepContext {
    QString currentSession;
    QDate today;
};

// Short names become column names of cross-tab reports: no spaces, no points.
void cleanSubjectShortNames(Db& db)
{
    for (const char* table : {"Subjects", "StdExam"}) {
        const QString t = QString::fromLatin1(table);
        if (!db.tableExists(t) || !db.columnExists(t, QStringLiteral("ShortName")))
            continue;
        db.exec(QStringLiteral("UPDATE %1 SET ShortName = REPLACE(REPLACE(ShortName, ' ', '_'), '.', '') "
                               "WHERE ShortName LIKE '% %' OR ShortName LIKE '%.%'").arg(t));
    }
}

// The session pivot of each pupil's month rows: F = Gtotal, R = Rec, B = Bal of the month;
// of two rows of the same month the later (larger SNO) counts.
void fillSessionFee(Db& db)
{
    ensureTable(db, QStringLiteral("SessionFee"));
    if (!db.tableExists(QStringLiteral("MonthFee")))
        return;
    db.exec(QStringLiteral("UPDATE MonthFee SET SchSession = '2015-16' WHERE SchSession IS NULL"));
    db.exec(QStringLiteral(
        "INSERT INTO SessionFee (STID, SchSession) "
        "SELECT DISTINCT MonthFee.STID, MonthFee.SchSession FROM MonthFee "
        "INNER JOIN Student ON Student.STID = MonthFee.STID "
        "WHERE NOT EXISTS (SELECT 1 FROM SessionFee F WHERE F.STID = MonthFee.STID AND F.SchSession = MonthFee.SchSession)"));
    for (int m = 1; m <= 12; ++m) {
        const QString mon = monthAbbrev(m);
        const QString pick = QStringLiteral(
            "(SELECT M.%1 FROM MonthFee M WHERE M.STID = SessionFee.STID AND M.SchSession = SessionFee.SchSession "
            "AND SUBSTR(M.Mont, 1, 3) = ? ORDER BY M.SNO DESC LIMIT 1)");
        db.exec(QStringLiteral("UPDATE SessionFee SET %1F = %2, %1R = %3, %1B = %4 "
                               "WHERE EXISTS (SELECT 1 FROM MonthFee M WHERE M.STID = SessionFee.STID "
                               "AND M.SchSession = SessionFee.SchSession AND SUBSTR(M.Mont, 1, 3) = ?)")
                    .arg(identifier(mon), pick.arg(QStringLiteral("Gtotal")), pick.arg(QStringLiteral("Rec")),
                         pick.arg(QStringLiteral("Bal"))),
                {mon, mon, mon, mon});
    }
}

// Security deducted from salaries, one StaffSecurity row per employee and month. Rows that
// record security paid back (Paid) are kept whatever the month's deduction is.
void fillStaffSecurity(Db& db, bool everyMonth)
{
    ensureTable(db, QStringLiteral("StaffSecurity"));
    if (!db.tableExists(QStringLiteral("MonthSalary")))
        return;
    const auto rows = db.rows(QStringLiteral(
        "SELECT MonthSalary.EID, MonthSalary.Mont, MonthSalary.Dat, COALESCE(MonthSalary.DSec, 0) FROM MonthSalary "
        "INNER JOIN Emp ON Emp.EID = MonthSalary.EID %1 ORDER BY MonthSalary.SNO, MonthSalary.EID")
        .arg(everyMonth ? QString() : QStringLiteral("WHERE MonthSalary.DSec > 0")));
    for (const Row& r : rows) {
        const QVariant eid = r.at(0), mont = r.at(1), dat = r.at(2);
        const qint64 dsec = Money::unitsOf(r.at(3));
        const Lookup paid = db.lookup(QStringLiteral("SELECT COALESCE(Paid, 0) FROM StaffSecurity WHERE EID = ? AND Mont = ?"),
                                      {eid, mont});
        if (dsec > 0) {
            if (paid.found())
                db.exec(QStringLiteral("UPDATE StaffSecurity SET Security = ? WHERE EID = ? AND Mont = ?"), {dsec, eid, mont});
            else
                db.exec(QStringLiteral("INSERT INTO StaffSecurity (EID, Mont, dat, Security, Paid) VALUES (?, ?, ?, ?, 0)"),
                        {eid, mont, dat, dsec});
        } else if (paid.found()) {
            if (Money::unitsOf(paid.value) == 0)
                db.exec(QStringLiteral("DELETE FROM StaffSecurity WHERE EID = ? AND Mont = ?"), {eid, mont});
            else
                db.exec(QStringLiteral("UPDATE StaffSecurity SET Security = 0 WHERE EID = ? AND Mont = ?"), {eid, mont});
        }
    }
}

// Due date of each fee month that has none: the 10th of the month.
void fillFeeDueDates(Db& db)
{
    ensureColumn(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("DDate"));
    const auto rows = db.rows(QStringLiteral("SELECT SNO, Mont FROM FeeMonthCrt WHERE DDate IS NULL"));
    for (const Row& r : rows) {
        int month = 0, year = 0;
        if (parseMonthText(r.at(1).toString(), &month, &year))
            db.exec(QStringLiteral("UPDATE FeeMonthCrt SET DDate = ? WHERE SNO = ?"), {QDate(year, month, 10), r.at(0)});
    }
}

// Old sibling pairs (STID with sibling SBID) become groups: every pupil reachable through
// pairs is in one group, groups numbered in the order of their smallest pupil ID.
void convertSiblingPairs(Db& db)
{
    const auto pairs = db.rows(QStringLiteral("SELECT STID, SBID FROM Sibling WHERE STID IS NOT NULL ORDER BY STID"));
    std::map<qint64, qint64> parent;
    auto find = [&parent](qint64 x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    auto add = [&parent](qint64 x) {
        if (!parent.count(x))
            parent[x] = x;
    };
    for (const Row& r : pairs) {
        const qint64 a = r.at(0).toLongLong();
        add(a);
        if (r.at(1).isNull())
            continue;
        const qint64 b = r.at(1).toLongLong();
        add(b);
        const qint64 ra = find(a), rb = find(b);
        if (ra != rb)
            parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    QSet<qint64> pupils;
    for (const QVariant& v : db.column(QStringLiteral("SELECT STID FROM Student")))
        pupils.insert(v.toLongLong());
    std::map<qint64, qint64> groupOfRoot;
    std::vector<QVariantList> members;
    for (auto& [id, p] : parent) {   // ascending pupil ID
        if (!pupils.contains(id))
            continue;
        const qint64 root = find(id);
        auto it = groupOfRoot.find(root);
        if (it == groupOfRoot.end())
            it = groupOfRoot.emplace(root, qint64(groupOfRoot.size() + 1)).first;
        members.push_back({id, it->second});
    }
    db.exec(QStringLiteral("DELETE FROM Sibling"));
    dropColumnIfExists(db, QStringLiteral("Sibling"), QStringLiteral("SBID"));
    db.execMany(QStringLiteral("INSERT INTO Sibling (STID, SBGID) VALUES (?, ?)"), members);
}

// The receipt numbers of a month row, in receipt order, joined with commas.
void fillReceiptNumbers(Db& db, const QString& mont)
{
    ensureColumn(db, QStringLiteral("MonthFee"), QStringLiteral("CRNO"));
    ensureTable(db, QStringLiteral("RecDetail"));
    const auto rows = db.rows(QStringLiteral("SELECT STID, SchSession FROM MonthFee WHERE Mont = ? AND Rec > 0 "
                                             "AND (CRNO IS NULL OR CRNO = '')"),
                              {mont});
    for (const Row& r : rows) {
        QStringList numbers;
        for (const QVariant& n : db.column(QStringLiteral("SELECT RecNo FROM RecDetail WHERE STID = ? AND Mont = ? "
                                                          "AND SchSession = ? ORDER BY dat, SNO"),
                                           {r.at(0), mont, r.at(1)}))
            numbers << QString::number(n.toLongLong());
        if (!numbers.isEmpty())
            db.exec(QStringLiteral("UPDATE MonthFee SET CRNO = ? WHERE STID = ? AND Mont = ?"),
                    {numbers.join(QLatin1Char(',')), r.at(0), mont});
    }
}

QString activeSession(Db& db, const StepContext& c)
{
    if (!c.currentSession.trimmed().isEmpty())
        return c.currentSession.trimmed();
    if (!db.tableExists(QStringLiteral("Sessions")))
        return {};
    const QVariantList active = db.column(QStringLiteral("SELECT SchSession FROM Sessions WHERE Act = 1"));
    if (active.size() != 1)
        return {};   // none or several: no session to give
    return active.front().toString().trimmed();
}

// ---- The steps -------------------------------------------------------------------------------

const QString kStudent = QStringLiteral("Student");
const QString kEmp = QStringLiteral("Emp");

void step100(Db& db, const StepContext&)
{
    ensureColumnType(db, QStringLiteral("SysOP"), QStringLiteral("Valu"));
    cleanSubjectShortNames(db);
    ensureTable(db, QStringLiteral("Promotion"));
    insertLabelIfMissing(db, QStringLiteral("PersonGroup"), QStringLiteral("GID"), QStringLiteral("GroupName"), 0,
                         QStringLiteral("General"));
    ensureTable(db, QStringLiteral("Persons"));
    insertLabelIfMissing(db, QStringLiteral("STGroup"), QStringLiteral("GID"), QStringLiteral("GroupName"), 0,
                         QStringLiteral("General"));
    ensureFilled(db, kStudent, QStringLiteral("GID"), 0);
    ensureLink(db, kStudent, QStringLiteral("STGroup"));
    for (const char* c : {"FOccupation", "FQual", "MQual"})
        ensureFilled(db, kStudent, QString::fromLatin1(c), QStringLiteral(" "));
    ensureFilled(db, kStudent, QStringLiteral("SLCRec"), 1);
    ensureFilled(db, kStudent, QStringLiteral("SMStmp"), 0);
    ensureFilled(db, kStudent, QStringLiteral("MName"), QStringLiteral(" "));
    ensureFilled(db, kEmp, QStringLiteral("SMStmp"), 0);
    ensureColumn(db, kEmp, QStringLiteral("SMS"));
    fillSessionFee(db);
    ensureLink(db, QStringLiteral("ParentalInst"), kStudent);

    ensureColumn(db, QStringLiteral("StdSMS"), QStringLiteral("done"));
    ensureColumn(db, QStringLiteral("EmpSMS"), QStringLiteral("Done"));
    for (const char* c : {"Valu", "Dat", "Classid", "SecID", "Name"})
        ensureColumn(db, QStringLiteral("StdSMSDet"), QString::fromLatin1(c));
    db.exec(QStringLiteral("UPDATE StdSMSDet SET Dat = (SELECT StdSMS.Dat FROM StdSMS WHERE StdSMS.SMID = StdSMSDet.SMID) "
                           "WHERE Dat IS NULL"));
    for (const auto& [det, student] : {std::pair{"Classid", "ClassID"}, std::pair{"SecID", "SecID"},
                                       std::pair{"Name", "Name"}})
        db.exec(QStringLiteral("UPDATE StdSMSDet SET %1 = (SELECT Student.%2 FROM Student WHERE Student.STID = StdSMSDet.STID) "
                               "WHERE %1 IS NULL").arg(QLatin1String(det), QLatin1String(student)));
    ensureColumn(db, QStringLiteral("EmpSMSDet"), QStringLiteral("Name"));
    db.exec(QStringLiteral("UPDATE EmpSMSDet SET Name = (SELECT Emp.Name FROM Emp WHERE Emp.EID = EmpSMSDet.EID) "
                           "WHERE Name IS NULL"));

    // Salary rows from before the running balance: converted once, when PrevT arrives. (Run
    // on every "Update All", the old statements flipped every balance back and forth.)
    if (ensureColumn(db, QStringLiteral("MonthSalary"), QStringLiteral("PrevT")))
        db.exec(QStringLiteral("UPDATE MonthSalary SET Paid = Total, Bal = Total - Bal, PrevT = 0"));

    ensureTable(db, QStringLiteral("TranspTime"));
    if (db.tableExists(QStringLiteral("Transport")))
        db.exec(QStringLiteral("INSERT INTO TranspTime (VID, StopName, DepTime, ArvTime) "
                               "SELECT VID, 'ABC', '6.30 AM', '2.00 PM' FROM Transport "
                               "WHERE NOT EXISTS (SELECT 1 FROM TranspTime T WHERE T.VID = Transport.VID)"));
}

void step101(Db& db, const StepContext&)
{
    ensureTable(db, QStringLiteral("ParentalInst"));
    ensureLink(db, QStringLiteral("ParentalInst"), kStudent);
    ensureTable(db, QStringLiteral("StdPic"));
    ensureLink(db, QStringLiteral("StdPic"), kStudent);
    optionDefault(db, 20, Column::Valu, QStringLiteral("D:\\"));
    optionDefault(db, 1, Column::Valu2, QStringLiteral("600"));
    optionDefault(db, 2, Column::Valu2, QStringLiteral("600"));
    optionDefault(db, 3, Column::Valu2, QStringLiteral("0"));
    optionDefault(db, 4, Column::Valu2, QStringLiteral("0"));
    ensureTable(db, QStringLiteral("StdAccounts"));
    ensureFilled(db, kStudent, QStringLiteral("Remarks"), QStringLiteral("Nill"));
    ensureColumn(db, kStudent, QStringLiteral("CNO"));
    db.exec(QStringLiteral("UPDATE Student SET CNO = STID WHERE CNO IS NULL"));
    for (int i = 1; i <= 5; ++i)
        ensureColumn(db, kStudent, QStringLiteral("ADNo%1").arg(i));
    db.exec(QStringLiteral("UPDATE Student SET ADNo1 = CAST(STID AS TEXT) WHERE ADNo1 IS NULL"));
    ensureColumn(db, kStudent, QStringLiteral("RegNo"));
    db.exec(QStringLiteral("UPDATE Student SET RegNo = CAST(STID AS TEXT) WHERE RegNo IS NULL"));
    insertLabelIfMissing(db, QStringLiteral("ELevels"), QStringLiteral("ELID"), QStringLiteral("LevelName"), 1,
                         QStringLiteral("Primary Level"));
    ensureFilled(db, QStringLiteral("Classes"), QStringLiteral("ELID"), 1);
    ensureLink(db, QStringLiteral("Classes"), QStringLiteral("ELevels"));
}

void step102(Db& db, const StepContext& c)
{
    ensureFilled(db, kEmp, QStringLiteral("Mstatus"), QStringLiteral("Unknown"));
    ensureTable(db, QStringLiteral("StdExamAll"));
    ensureFilled(db, QStringLiteral("Fee"), QStringLiteral("StatF"), 0);
    ensureFilled(db, QStringLiteral("MonthFee"), QStringLiteral("DiscRem"), QStringLiteral(".."));
    if (!db.lookup(QStringLiteral("SELECT SNO FROM SysOP WHERE SNO = 25")).found())
        db.exec(QStringLiteral("INSERT INTO SysOP (SNO, Des, Valu) VALUES (25, 'Update V', '0')"));
    // Pupils on roll belong to the active session. Without exactly one active session there
    // is nothing to give them, and their session is left as it is (never made empty).
    const QString session = activeSession(db, c);
    if (!session.isEmpty())
        db.exec(QStringLiteral("UPDATE Student SET SchSession = ? WHERE ACT = 1 AND (SchSession IS NULL OR SchSession <> ?)"),
                {session, session});
    ensureColumnType(db, kStudent, QStringLiteral("Address"));
}

void step103(Db& db, const StepContext&)
{
    for (const char* t : {"Supplier", "SuppAcc", "Category", "Stock", "PurchM", "Purchase", "InvM", "Invoice"})
        ensureTable(db, QString::fromLatin1(t));
}

void step104(Db& db, const StepContext&)
{
    // Row 5 keeps the administrator's password hash: no built-in password is written here.
    optionDefault(db, 5, Column::Des2, QStringLiteral("ADP"));
    ensureColumnType(db, QStringLiteral("SysOP"), QStringLiteral("Valu2"));
    const QString subjects = QStringLiteral("Subjects");
    for (const char* col : {"PrExist", "PMTotal", "PMPass"})
        ensureColumn(db, subjects, QString::fromLatin1(col));
    db.exec(QStringLiteral("UPDATE Subjects SET PrExist = 0, PMTotal = 0, PMPass = 0 WHERE PrExist IS NULL"));
    for (const char* col : {"PMTotal", "PMObt", "PMPass", "GMTotal", "GMObt", "PrExist"})
        ensureColumn(db, QStringLiteral("StdExam"), QString::fromLatin1(col));
    for (const char* col : {"PMTotal", "PMObt", "GMTotal", "GMObt"})
        ensureColumn(db, QStringLiteral("StdExamSummary"), QString::fromLatin1(col));
    for (const char* col : {"PMTotal", "PMObt", "GMTotal", "GMObt"})
        ensureColumn(db, QStringLiteral("StdExamAll"), QString::fromLatin1(col));
    for (int i = 1; i <= 10; ++i)
        ensureColumn(db, QStringLiteral("StdExamAll"), QStringLiteral("M%1").arg(i));
    ensureFilled(db, kEmp, QStringLiteral("SMSTo"), QStringLiteral("..."));
    ensureFilled(db, kEmp, QStringLiteral("SMSRel"), QStringLiteral("..."));
    ensureFilled(db, kEmp, QStringLiteral("SMSContact"), QStringLiteral("000"));
}

void step105(Db& db, const StepContext&)
{
    optionDefault(db, 5, Column::Des2, QStringLiteral("ADP"));
    optionDefault(db, 6, Column::Valu2, QStringLiteral("0"));
    for (const char* flag : {"Adm", "Prom", "Exam", "Sport", "Event", "Misc", "Transp", "HFee", "HAdm", "HProm", "BISE", "Stat"})
        ensureFilled(db, QStringLiteral("FeeMonthCrt"), QString::fromLatin1(flag), 0);
    ensureColumn(db, QStringLiteral("Temp"), QStringLiteral("USRID"));
    const QString sibling = QStringLiteral("Sibling");
    if (!ensureTable(db, sibling)) {
        ensureColumn(db, sibling, QStringLiteral("SBGID"));
        if (db.columnExists(sibling, QStringLiteral("SBID")))
            convertSiblingPairs(db);
    }
    fillFeeDueDates(db);
    ensureTable(db, QStringLiteral("Complaints"));
}

void step106(Db& db, const StepContext& c)
{
    ensureColumn(db, kEmp, QStringLiteral("DORet"));
    ensureColumn(db, kEmp, QStringLiteral("RetRem"));
    db.exec(QStringLiteral("UPDATE Emp SET DORet = ? WHERE ACT = 0 AND DORet IS NULL"), {c.today});
    db.exec(QStringLiteral("UPDATE Emp SET RetRem = 'Left for personal reason' WHERE ACT = 0 AND RetRem IS NULL"));
    optionDefault(db, 7, Column::Des2, QStringLiteral("Attendance From"));
    optionDefault(db, 7, Column::Valu2, QStringLiteral("01-Apr-2018"));
    optionDefault(db, 8, Column::Des2, QStringLiteral("Attendance To"));
    optionDefault(db, 8, Column::Valu2, QStringLiteral("01-Sep-2018"));
    ensurePrimaryKey(db, QStringLiteral("StdAttendance"));
    ensureLink(db, QStringLiteral("StdAttendance"), QStringLiteral("Sessions"));
    fillFeeDueDates(db);
    fillStaffSecurity(db, false);
}

void step107(Db& db, const StepContext&)
{
    for (const char* col : {"MObt", "GMObt", "PinSec", "PinClass", "PinSch"})
        ensureColumnType(db, QStringLiteral("StdExamSummary"), QString::fromLatin1(col));
    for (const char* col : {"GMTotal", "GMObt", "Percentage"})
        ensureColumnType(db, QStringLiteral("StdExamAll"), QString::fromLatin1(col));
    ensureFilled(db, QStringLiteral("StdExam"), QStringLiteral("Remarks"), QStringLiteral("."));
}

void step108(Db& db, const StepContext&)
{
    optionDefault(db, 5, Column::Des2, QStringLiteral("ADP"));
    optionDefault(db, 9, Column::Des2, QStringLiteral("Bank Acc #"));
    optionDefault(db, 9, Column::Valu2, QStringLiteral("00000-00000000-00"));
    optionDefault(db, 10, Column::Des2, QStringLiteral("Late Fee Fine"));
    optionDefault(db, 10, Column::Valu2, QStringLiteral("0"));
    fillStaffSecurity(db, true);
}

void step109(Db& db, const StepContext&)
{
    optionDefault(db, 11, Column::Des2, QStringLiteral("HTML Spacing for DMC"));
    optionDefault(db, 11, Column::Valu2, QStringLiteral("3"));
    // A new column arrives filled with its default (0): every old month gets its days then.
    const bool added = ensureColumn(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("TrDays"));
    for (const Row& r : db.rows(QStringLiteral("SELECT SNO, Mont, MonthNo FROM FeeMonthCrt %1")
                                    .arg(added ? QString() : QStringLiteral("WHERE TrDays IS NULL")))) {
        int month = r.at(2).toInt(), year = 0;
        int parsedMonth = 0;
        if (!parseMonthText(r.at(1).toString(), &parsedMonth, &year))
            continue;
        if (month < 1 || month > 12)
            month = parsedMonth;
        db.exec(QStringLiteral("UPDATE FeeMonthCrt SET TrDays = ? WHERE SNO = ?"),
                {QDate(year, month, 1).daysInMonth(), r.at(0)});
    }
    ensureFilled(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("Security"), 0);
    ensureColumn(db, QStringLiteral("StdExamSummary"), QStringLiteral("AgrPr"));
    ensureColumn(db, QStringLiteral("StdExamSummary"), QStringLiteral("AgrPos"));
}

void step110(Db& db, const StepContext&)
{
    dropColumnIfExists(db, QStringLiteral("Sibling"), QStringLiteral("SBID"));
    if (db.tableExists(QStringLiteral("MonthFee")))
        for (const char* mont : {"Apr-2019", "May-2019"})
            fillReceiptNumbers(db, QString::fromLatin1(mont));
}

void step111(Db& db, const StepContext&)
{
    ensureFilled(db, kStudent, QStringLiteral("FormB"), QStringLiteral("000"));
    ensureFilled(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("Fn"), 0);
    ensureFilled(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("LtFine"), 0);
    ensureFilled(db, QStringLiteral("MonthFee"), QStringLiteral("LtFine"), 0);
    // The pupil's class and section when the month row was built (old rows: the present ones).
    for (const char* c : {"ClassID", "SecID"}) {
        if (ensureColumn(db, QStringLiteral("MonthFee"), QString::fromLatin1(c)))
            db.exec(QStringLiteral("UPDATE MonthFee SET %1 = (SELECT Student.%1 FROM Student WHERE Student.STID = MonthFee.STID) "
                                   "WHERE %1 IS NULL").arg(QLatin1String(c)));
    }
    for (int sno = 12; sno <= 18; ++sno)
        optionDefault(db, sno, Column::Valu2, QStringLiteral("0"));
    ensureColumnType(db, QStringLiteral("StdSMS"), QStringLiteral("TxtMain"));
    ensureColumnType(db, QStringLiteral("StdSMS"), QStringLiteral("txtSup"));
    ensureColumnType(db, QStringLiteral("StdSMSDet"), QStringLiteral("TxtMain"));
    for (const char* flag : {"isSchol", "isOrph", "IsTSon"})
        ensureFilled(db, kStudent, QString::fromLatin1(flag), 0);
    ensureColumn(db, kStudent, QStringLiteral("StAge"));
    dropColumnIfExists(db, kStudent, QStringLiteral("Admitted"));
    ensureTable(db, QStringLiteral("StdAdmission"));
}

void step112(Db& db, const StepContext&)
{
    for (const char* t : {"Sibling", "StdAttendance", "Withdraw"})
        ensureTable(db, QString::fromLatin1(t));
    db.exec(QStringLiteral("DELETE FROM Sibling WHERE SBGID IN "
                           "(SELECT SBGID FROM Sibling GROUP BY SBGID HAVING COUNT(*) = 1)"));
    // "April-2019" becomes "Apr-2019".
    db.exec(QStringLiteral("UPDATE StdAttendance SET Mont = SUBSTR(Mont, 1, 3) || SUBSTR(Mont, LENGTH(Mont) - 4, 5) "
                           "WHERE LENGTH(Mont) > 8"));
    for (const char* t : {"TempStIDCard", "TempEmpIDCard", "TempExamCard"})
        ensureTable(db, QString::fromLatin1(t));
    ensureColumnType(db, kEmp, QStringLiteral("Address"));
    ensureFilled(db, kStudent, QStringLiteral("Nationality"), QStringLiteral("Pakistani"));
    ensureTable(db, QStringLiteral("SiblingDisc"));
    for (int sno = 1; sno <= 10; ++sno)
        if (!db.lookup(QStringLiteral("SELECT SNO FROM SiblingDisc WHERE SNO = ?"), {sno}).found())
            db.exec(QStringLiteral("INSERT INTO SiblingDisc (SNO, DRatio) VALUES (?, ?)"),
                    {sno, (sno >= 2 && sno <= 5) ? 20.0 : 0.0});
    db.exec(QStringLiteral("DELETE FROM Withdraw WHERE NOT EXISTS (SELECT 1 FROM Student WHERE Student.STID = Withdraw.STID)"));
    ensureLink(db, QStringLiteral("Withdraw"), kStudent);
    optionDefault(db, 26, Column::Valu2, QStringLiteral("0"));
    optionDefault(db, 27, Column::Valu2, QStringLiteral(".."));
    ensureFilled(db, QStringLiteral("Sect"), QStringLiteral("SecGender"), QStringLiteral("Boys"));
    // Whatever the database still lacks of the present design.
    completeDesign(db);
}

// Staff attendance: one row per employee and month. Rows that break the key make the step
// fail with the database's own message, so that nobody loses a month's marks unseen.
// Who took each payment (RecDetail.USR), for the receipt; older receipts name nobody.
void step113(Db& db, const StepContext&)
{
    ensureTable(db, QStringLiteral("StaffAttendance"));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_staffattendance_eid_mont ON StaffAttendance (EID, Mont)"));
    completeDesign(db);
}

// SMS queue rows keep their own state and the gateway's reason for a failure; message numbers
// are handed out from a counter, so a deleted message's number is not used again.
void step114(Db& db, const StepContext&)
{
    ensureTable(db, QStringLiteral("SMSNumber"));
    ensureColumn(db, QStringLiteral("StdSMSDet"), QStringLiteral("Reason"));
    ensureColumn(db, QStringLiteral("EmpSMSDet"), QStringLiteral("Dat"));
    ensureColumn(db, QStringLiteral("EmpSMSDet"), QStringLiteral("Reason"));
}

// The supplier account in whole units, one entry per purchase card.
void step115(Db& db, const StepContext&)
{
    ensureTable(db, QStringLiteral("SuppAcc"));
    for (const char* col : {"BillTot", "Credit", "Debit", "Balance"})
        ensureColumnType(db, QStringLiteral("SuppAcc"), QString::fromLatin1(col));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_suppacc_refno ON SuppAcc (RefNo)"));
}

// Class test marks as rows (one per pupil and subject), and the joint report's work rows
// owned by the run that made them.
void step116(Db& db, const StepContext&)
{
    ensureTable(db, QStringLiteral("StdTestMarks"));
    ensureColumn(db, QStringLiteral("StdExamAll"), QStringLiteral("RunID"));
}

// The audit trail of money and rights, with what keeps it append-only.
void step117(Db& db, const StepContext&)
{
    ensureTable(db, QStringLiteral("AuditTrail"));
    ensureAuditGuards(db);
}

using StepFn = void (*)(Db&, const StepContext&);
struct Step {
    int number;
    StepFn run;
};

const Step kSteps[] = {
    {100, step100}, {101, step101}, {102, step102}, {103, step103}, {104, step104}, {105, step105}, {106, step106},
    {107, step107}, {108, step108}, {109, step109}, {110, step110}, {111, step111}, {112, step112}, {113, step113}, {114, step114}, {115, step115},
    {116, step116}, {117, step117},
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == kLatestSchemaStep - kFirstSchemaStep + 1);

// What the database holds, read once per run instead of one catalogue query per table or
// column: its base tables and their columns (with the type and text length PostgreSQL gives
// them) and its index names, all in lower case. SQLite answers a single question about its
// own catalogue faster than it lists every column of every table: there only the index names
// are read, and tables and columns are asked for as they are needed.
struct Catalogue {
    Db* ask = nullptr;
    QSet<QString> tables;
    QHash<QString, std::pair<QString, int>> columns;   // "table.column" -> (type, length or 0)
    QSet<QString> indexes;

    bool hasTable(const QString& t) const { return ask ? ask->tableExists(t) : tables.contains(t.toLower()); }
    bool hasColumn(const QString& t, const QString& c) const
    {
        return ask ? ask->columnExists(t, c) : columns.contains(t.toLower() + QLatin1Char('.') + c.toLower());
    }
};

Catalogue readCatalogue(Db& db)
{
    Catalogue out;
    if (db.isSqlite())
        out.ask = &db;
    const auto rows = db.isSqlite()
        ? db.rows(QStringLiteral("SELECT 'i', '', lower(name), '', 0 FROM sqlite_master WHERE type = 'index'"))
        : db.rows(QStringLiteral("SELECT 'c', lower(c.relname), lower(a.attname), format_type(a.atttypid, NULL), "
                                 "CASE WHEN t.typname = 'varchar' AND a.atttypmod > 4 THEN a.atttypmod - 4 ELSE 0 END "
                                 "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                                 "JOIN pg_type t ON t.oid = a.atttypid "
                                 "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                                 "UNION ALL SELECT 'i', '', lower(indexname), '', 0 FROM pg_indexes "
                                 "WHERE schemaname = current_schema()"));
    for (const Row& r : rows) {
        if (r.at(0).toString() == QLatin1String("i")) {
            out.indexes.insert(r.at(2).toString());
            continue;
        }
        const QString table = r.at(1).toString();
        out.tables.insert(table);
        out.columns.insert(table + QLatin1Char('.') + r.at(2).toString(), {r.at(3).toString(), r.at(4).toInt()});
    }
    return out;
}

// The partial indexes of the design that the database lacks. An older program could
// leave more than one fee month open; only the latest of them can be seen and closed on the
// generation screen, so the older ones are closed (see finalWork) before the index that allows
// one open month is made.
void ensurePartialIndexes(Db& db, const Catalogue& catalogue)
{
    for (const TableDef& t : schemaTables()) {
        if (t.partialIndexes.empty() || !catalogue.hasTable(t.name))
            continue;
        const QStringList sql = createPartialIndexSql(t);
        for (size_t i = 0; i < t.partialIndexes.size() && i < size_t(sql.size()); ++i)
            if (!catalogue.indexes.contains(t.partialIndexes[i].name.toLower()))
                db.exec(sql.at(qsizetype(i)));
    }
}

// Work that a run does only when the database needs it: `probe` is a condition ("EXISTS (...)")
// that is true when `fix` has something to change. All probes of a run are asked in one query,
// so that an up-to-date database is only read.
struct NeededFix {
    QString probe;
    std::function<void()> fix;
};

void runNeededFixes(Db& db, const std::vector<NeededFix>& fixes)
{
    if (fixes.empty())
        return;
    QStringList probes;
    for (const NeededFix& f : fixes)
        probes << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(f.probe);
    const auto rows = db.rows(QStringLiteral("SELECT ") + probes.join(QStringLiteral(", ")));
    if (rows.empty())
        return;
    for (size_t i = 0; i < fixes.size(); ++i)
        if (rows.front().at(qsizetype(i)).toInt() != 0)
            fixes[i].fix();
}

// What older programs left empty on the fee month rows: the session, the hostel fee and
// stationery, the discount reason, what was received and the balance. Filled here once, so
// that the receipt window only ever reads. `session` is asked only when a session is missing.
void fillMonthRowBlanks(Db& db, const Catalogue& catalogue, std::vector<NeededFix>& fixes,
                        const std::function<QString()>& session)
{
    const QString table = QStringLiteral("MonthFee");
    if (!catalogue.hasTable(table))
        return;
    // A step that failed may have left a column out; its fill waits for the next run.
    auto fill = [&](const char* column, const QString& value) {
        const QString c = QString::fromLatin1(column);
        if (!catalogue.hasColumn(table, c))
            return;
        fixes.push_back({QStringLiteral("EXISTS (SELECT 1 FROM MonthFee WHERE %1 IS NULL)").arg(identifier(c)),
                         [&db, c, value] {
                             db.exec(QStringLiteral("UPDATE MonthFee SET %1 = %2 WHERE %1 IS NULL").arg(identifier(c), value));
                         }});
    };
    if (catalogue.hasColumn(table, QStringLiteral("SchSession")))
        fixes.push_back({QStringLiteral("EXISTS (SELECT 1 FROM MonthFee WHERE SchSession IS NULL)"), [&db, session] {
                             const QString s = session();
                             if (!s.isEmpty())
                                 db.exec(QStringLiteral("UPDATE MonthFee SET SchSession = ? WHERE SchSession IS NULL"), {s});
                         }});
    fill("HostelFee", QStringLiteral("0"));
    fill("DiscRem", QStringLiteral("'..'"));
    fill("StatF", QStringLiteral("0"));
    fill("Rec", QStringLiteral("0"));
    if (catalogue.hasColumn(table, QStringLiteral("Gtotal")))
        fill("Bal", QStringLiteral("COALESCE(Gtotal, 0) - COALESCE(Rec, 0)"));
}

// What every run does after the steps, in the transaction that rebuilds the views. On an
// up-to-date database it reads the catalogue once and asks one query whether anything needs
// filling, closing or removing; it writes only what does.
void finalWork(Db& db, const StepContext& context)
{
    Catalogue catalogue = readCatalogue(db);
    bool added = false;
    auto needColumn = [&](const QString& table, const QString& column) {
        if (!catalogue.hasColumn(table, column))
            added = ensureColumn(db, table, column) || added;
    };
    auto needTable = [&](const QString& table) {
        if (!catalogue.hasTable(table))
            added = ensureTable(db, table) || added;
    };
    if (catalogue.hasTable(QStringLiteral("MonthSalary")))
        needColumn(QStringLiteral("MonthSalary"), QStringLiteral("Edited"));
    for (const char* t : {"Student", "StdExam", "StdExamSummary"})
        needColumn(QString::fromLatin1(t), QStringLiteral("RNs"));
    needTable(QStringLiteral("STGroup"));
    needColumn(kStudent, QStringLiteral("GRDContact"));
    needTable(QStringLiteral("Sibling"));   // withdrawn pupils leave their sibling groups below
    if (added)
        catalogue = readCatalogue(db);
    if (db.isPostgres()) {
        const auto type = catalogue.columns.value(QStringLiteral("student.grdcontact"));
        if (columnTypeDiffers(requireColumn(kStudent, QStringLiteral("GRDContact")), type.first, type.second))
            ensureColumnType(db, kStudent, QStringLiteral("GRDContact"));
    }

    std::vector<NeededFix> fixes;
    for (const char* t : {"FeeMonthCrt", "MonthCrt"}) {
        const QString table = QString::fromLatin1(t);
        if (!catalogue.hasTable(table))
            continue;
        const QString name = identifier(table);
        const QString older = QStringLiteral("Clos = 0 AND SNO < (SELECT MAX(SNO) FROM %1 WHERE Clos = 0)").arg(name);
        fixes.push_back({QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(name, older), [&db, name, older] {
                             db.exec(QStringLiteral("UPDATE %1 SET Clos = 1 WHERE %2").arg(name, older));
                         }});
    }
    fixes.push_back({QStringLiteral("NOT EXISTS (SELECT 1 FROM STGroup)"), [&db] {
                         db.exec(QStringLiteral("INSERT INTO STGroup (GID, GroupName) VALUES (0, 'General')"));
                     }});
    // Empty hostel and vehicle values of the register read as 0: made 0 here, once per run,
    // so that opening the admission screen or a pupil writes nothing.
    fixes.push_back({QStringLiteral("EXISTS (SELECT 1 FROM Student WHERE Hostel IS NULL)"),
                     [&db] { db.exec(QStringLiteral("UPDATE Student SET Hostel = 0 WHERE Hostel IS NULL")); }});
    fixes.push_back({QStringLiteral("EXISTS (SELECT 1 FROM Student WHERE BusID IS NULL)"),
                     [&db] { db.exec(QStringLiteral("UPDATE Student SET BusID = 0 WHERE BusID IS NULL")); }});
    // Withdrawn pupils leave their sibling groups; driven by the sibling links (few), not by
    // every pupil on the roll.
    const QString withdrawnSiblings = QStringLiteral(
        "Sibling WHERE EXISTS (SELECT 1 FROM Student WHERE Student.STID = Sibling.STID AND Student.ACT = 0)");
    fixes.push_back({QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(withdrawnSiblings),
                     [&db, withdrawnSiblings] { db.exec(QStringLiteral("DELETE FROM ") + withdrawnSiblings); }});
    fillMonthRowBlanks(db, catalogue, fixes, [&db, &context] { return activeSession(db, context); });

    // The older open months are closed before the index that allows one is made.
    runNeededFixes(db, fixes);
    ensurePartialIndexes(db, catalogue);
    Options::applyDefaults(db);
}

// Inside a transaction: makes a second workstation that upgrades at the same moment wait until
// this one commits (SQLite's write transaction already does). Readers are not held up.
void holdUpgradeLock(Db& db)
{
    if (db.isPostgres() && db.tableExists(QStringLiteral("SysOP")))
        db.exec(QStringLiteral("LOCK TABLE SysOP IN SHARE ROW EXCLUSIVE MODE"));
}

void recordStep(Db& db, int step)
{
    const QString value = QString::number(step);
    if (db.execAffected(QStringLiteral("UPDATE SysOP SET Valu = ? WHERE SNO = 25"), {value}) == 0)
        db.exec(QStringLiteral("INSERT INTO SysOP (SNO, Des, Valu) VALUES (25, 'Update V', ?)"), {value});
}

QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QList<int> schemaSteps()
{
    QList<int> out;
    for (const Step& s : kSteps)
        out << s.number;
    return out;
}

QString oldVersionMessage()
{
    return QStringLiteral("Software Old Version is not compatible with this datavase.");
}

QString oldVersionTitle()
{
    return QStringLiteral("Old Version");
}

int schemaStepReached(Db& db)
{
    if (!db.tableExists(QStringLiteral("SysOP")))
        return 0;
    bool ok = false;
    const int step = Options::text(db, 25, Column::Valu).trimmed().toInt(&ok);
    return ok ? step : 0;
}

std::optional<ProgramVersion> recordedProgramVersion(Db& db)
{
    if (!db.tableExists(QStringLiteral("SysOP")))
        return std::nullopt;
    const Lookup l = Options::read(db, 25, Column::Valu2);
    if (!l.hasValue())
        return std::nullopt;
    return ProgramVersion::parse(l.value.toString());
}

UpgradeResult RunSchemaUpgrade(Db& db)
{
    return RunSchemaUpgrade(db, UpgradeOptions{});
}

UpgradeResult RunSchemaUpgrade(Db& db, const UpgradeOptions& options)
{
    UpgradeResult result;
    auto fail = [&result](int step, const QString& text) {
        result.outcome = UpgradeResult::Outcome::Failed;
        if (result.message.isEmpty()) {
            result.failedStep = step;
            result.title = QStringLiteral("Database Update");
            result.message = text;
        } else {
            result.message += QStringLiteral("\n") + text;
        }
    };

    // 1. The version check comes before anything is written.
    std::optional<ProgramVersion> recorded;
    try {
        recorded = recordedProgramVersion(db);
        result.stepBefore = result.stepAfter = schemaStepReached(db);
    } catch (const std::exception& e) {
        fail(0, QStringLiteral("The database could not be read: %1").arg(errorText(e)));
        return result;
    }
    if (recorded)
        result.databaseVersion = *recorded;
    if (recorded && *recorded > options.program) {
        result.outcome = UpgradeResult::Outcome::Refused;
        result.title = oldVersionTitle();
        result.message = oldVersionMessage() + QStringLiteral("\n\nThe database was last updated by version %1; "
                                                              "this program is version %2.")
                                                   .arg(recorded->toString(), options.program.toString());
        return result;
    }

    StepContext context{options.currentSession, QDate::currentDate()};
    int reached = result.stepBefore;
    if (options.rerunAllSteps) {
        try {
            Transaction tx(db);
            holdUpgradeLock(db);
            recordStep(db, 0);
            tx.commit();
            reached = result.stepAfter = 0;
        } catch (const std::exception& e) {
            fail(0, QStringLiteral("The database could not be prepared for the update: %1").arg(errorText(e)));
            return result;
        }
    }

    // 2. The steps not yet done, each in its own transaction with its record.
    for (const Step& step : kSteps) {
        if (step.number <= reached)
            continue;
        try {
            Transaction tx(db);
            holdUpgradeLock(db);
            // Another workstation may have done it meanwhile.
            if (schemaStepReached(db) >= step.number) {
                tx.commit();
                reached = result.stepAfter = step.number;
                continue;
            }
            // A step that changes a column's type or drops a column takes the views away first
            // (in its own transaction); they all come back in the final work below.
            step.run(db, context);
            recordStep(db, step.number);
            tx.commit();
            reached = result.stepAfter = step.number;
            result.stepsRun << step.number;
        } catch (const std::exception& e) {
            fail(step.number, QStringLiteral("The database update stopped at step %1 and will try it again next time: %2")
                                  .arg(step.number)
                                  .arg(errorText(e)));
            break;
        }
    }

    // 3. Every run: views, the final step's additions, defaults and the version.
    try {
        Transaction tx(db);
        holdUpgradeLock(db);
        finalWork(db, context);
        CreatProcedures(db);
        // Drop all, create all, inside this transaction; only when they may differ from the
        // program's (a login on an up-to-date database leaves them alone).
        const QString fingerprint = viewDefinitionsFingerprint();
        if (options.rebuildViews || options.rerunAllSteps || !result.stepsRun.isEmpty() ||
            result.outcome == UpgradeResult::Outcome::Failed ||
            Options::read(db, 25, Column::Des2).text() != fingerprint || !allViewsExist(db)) {
            CreateViews(db);
            db.exec(QStringLiteral("UPDATE SysOP SET Des2 = ? WHERE SNO = 25"), {fingerprint});
        }
        if (result.outcome != UpgradeResult::Outcome::Failed && (!recorded || *recorded < options.program))
            db.exec(QStringLiteral("UPDATE SysOP SET Valu2 = ? WHERE SNO = 25"), {options.program.toString()});
        tx.commit();
    } catch (const std::exception& e) {
        fail(0, QStringLiteral("The views of the database could not be rebuilt: %1").arg(errorText(e)));
    }

    // 4. The caller's pass over the fee accounts.
    if (options.afterViews && result.outcome != UpgradeResult::Outcome::Failed) {
        try {
            options.afterViews(db);
        } catch (const std::exception& e) {
            fail(0, QStringLiteral("The fee accounts could not be checked: %1").arg(errorText(e)));
        }
    }

    if (result.outcome != UpgradeResult::Outcome::Failed)
        result.outcome = result.stepsRun.isEmpty() ? UpgradeResult::Outcome::UpToDate : UpgradeResult::Outcome::Upgraded;
    return result;
}

UpgradeResult DatabaseUpdate(Db& db, UpgradeOptions options)
{
    options.rerunAllSteps = false;
    options.rebuildViews = true;
    return RunSchemaUpgrade(db, options);
}

UpgradeResult UpdateAll(Db& db, UpgradeOptions options)
{
    options.rerunAllSteps = true;
    options.rebuildViews = true;
    return RunSchemaUpgrade(db, options);
}

} // namespace school
