/*
 * Wraps the SysOP options table, whose rows are keyed by SNO and each hold the text columns Des,
 * Valu, Des2 and Valu2, an integer CHK, and a Picture. kRows is the single list of defaults:
 * seedRows inserts missing rows from it, applyDefaults fills NULL columns from it, and
 * defaultValue and value read it. Column names reach SQL only through columnName's fixed set, so
 * only values are bound. renameLegacyTable copies older-named tables into SysOP. GeneralScratch
 * tags rows of the shared General table with a random run number and deletes them on destruction.
 */
#include "core/Options.h"

#include "core/DataHelpers.h"

#include <QRandomGenerator>

#include <cmath>

namespace school {

namespace {

struct RowDefaults {
    int sno;
    const char* des;
    const char* valu;
    const char* des2;
    const char* valu2;
};

// Descriptions and defaults of the option rows; nullptr means none.
const RowDefaults kRows[] = {
    {1, nullptr, nullptr, "Top Margin", "600"},
    {2, nullptr, nullptr, "Bottom Margin", "600"},
    {3, nullptr, nullptr, "SMS of Fee Receipt", "0"},
    {4, nullptr, nullptr, "SMS of Fee Attendance", "0"},
    {5, nullptr, nullptr, "ADP", nullptr},
    {6, nullptr, nullptr, "HTML Space for Fee Rem", "0"},
    {7, nullptr, nullptr, "Attendance From", "01-Apr-2018"},
    {8, nullptr, nullptr, "Attendance To", "01-Sep-2018"},
    {9, nullptr, nullptr, "Bank Acc #", "00000-00000000-00"},
    {10, nullptr, nullptr, "Late Fee Fine", "0"},
    {11, nullptr, nullptr, "HTML Spacing for DMC", "3"},
    {12, nullptr, nullptr, nullptr, "0"},
    {13, nullptr, nullptr, nullptr, "0"},
    {14, nullptr, nullptr, nullptr, "0"},
    {15, nullptr, nullptr, nullptr, "0"},
    {16, nullptr, nullptr, nullptr, "0"},
    {17, nullptr, "2", nullptr, "0"},
    {18, nullptr, "VEMA", nullptr, "0"},
    {19, nullptr, nullptr, "HTML Space for DMC", "0"},
    {20, nullptr, "D:\\", "Report Heading", "Final Term Exam"},
    {21, nullptr, nullptr, "HTML Space for Datesheet", "4"},
    {22, nullptr, nullptr, nullptr, "0"},
    {23, nullptr, nullptr, nullptr, nullptr},
    {24, "Passing Perc", "33", nullptr, "0"},
    {25, "Update V", nullptr, nullptr, nullptr},
    {26, "Data File 1", "D:\\KELB\\Database\\KELB_SYS.MDF", nullptr, "0"},
    {27, "Data File 2", "D:\\KELB\\Database\\KELB_SYS.LDF", nullptr, ".."},
};

// A linear search; an SNO not in kRows gives nullptr.
const RowDefaults* rowOf(int sno)
{
    for (const auto& r : kRows)
        if (r.sno == sno)
            return &r;
    return nullptr;
}

QVariant textOrNull(const char* s)
{
    // A null pointer becomes a typed NULL string, so the bind still carries a type.
    return s ? QVariant(QString::fromUtf8(s)) : nullOf(QMetaType::QString);
}

} // namespace

QString Options::columnName(Column c)
{
    switch (c) {
    case Column::Des: return QStringLiteral("Des");
    case Column::Valu: return QStringLiteral("Valu");
    case Column::Des2: return QStringLiteral("Des2");
    case Column::Valu2: return QStringLiteral("Valu2");
    case Column::CHK: return QStringLiteral("CHK");
    }
    // Reached only for a value outside the enum, which falls back to Valu.
    return QStringLiteral("Valu");
}

Lookup Options::read(Db& db, int sno, Column column)
{
    return db.lookup(QStringLiteral("select %1 from SysOP where SNO = ?").arg(columnName(column)), {sno});
}

QString Options::text(Db& db, int sno, Column column, const QString& fallback)
{
    return read(db, sno, column).text(fallback);
}

qint64 Options::number(Db& db, int sno, Column column, qint64 fallback)
{
    const Lookup l = read(db, sno, column);
    // A missing row or a NULL column gives the fallback.
    if (!l.hasValue())
        return fallback;
    bool ok = false;
    // The value is parsed as text, so "33", "33.6" and numeric types all work; "33.6" rounds to
    // 34. Text that does not parse, or a value past 9e18, gives the fallback instead of letting
    // roundHalfAway throw.
    const double d = l.value.toString().trimmed().toDouble(&ok);
    return ok && std::fabs(d) < 9.0e18 ? Money::roundHalfAway(d) : fallback;
}

QString Options::defaultValue(int sno, Column column)
{
    // An SNO without an entry has no default and gives an empty string.
    const RowDefaults* r = rowOf(sno);
    if (!r)
        return {};
    const char* s = nullptr;
    switch (column) {
    case Column::Des: s = r->des; break;
    case Column::Valu: s = r->valu; break;
    case Column::Des2: s = r->des2; break;
    case Column::Valu2: s = r->valu2; break;
    case Column::CHK: s = nullptr; break;
    }
    return s ? QString::fromUtf8(s) : QString();
}

QString Options::value(Db& db, int sno, Column column)
{
    const Lookup l = read(db, sno, column);
    if (l.hasValue())
        return l.value.toString();
    return defaultValue(sno, column);
}

bool Options::write(Db& db, int sno, Column column, const QVariant& value)
{
    QVariant v = value;
    // Text columns get the value as a string, so a number is stored as text; CHK keeps its type,
    // and NULL passes through unchanged.
    if (column != Column::CHK && v.isValid() && !v.isNull())
        v = v.toString();
    // Only an existing row is updated; false means no row had that SNO.
    return db.execAffected(QStringLiteral("update SysOP set %1 = ? where SNO = ?").arg(columnName(column)), {v, sno}) > 0;
}

void Options::setDefaultIfNull(Db& db, int sno, Column column, const QString& value)
{
    const QString c = columnName(column);
    // The "is null" test leaves any stored value alone, even empty text. For CHK the value is
    // converted to int, and text that is not a number becomes 0.
    db.exec(QStringLiteral("update SysOP set %1 = ? where SNO = ? and %1 is null").arg(c),
            {column == Column::CHK ? QVariant(value.toInt()) : QVariant(value), sno});
}

QByteArray Options::picture(Db& db, int sno)
{
    const Lookup l = db.lookup(QStringLiteral("select Picture from SysOP where SNO = ?"), {sno});
    // A missing row or a NULL picture gives an empty array.
    return l.hasValue() ? l.value.toByteArray() : QByteArray();
}

bool Options::setPicture(Db& db, int sno, const QByteArray& bytes)
{
    // Empty bytes set Picture to NULL and FileLength to 0.
    return db.execAffected(QStringLiteral("update SysOP set Picture = ?, FileLength = ? where SNO = ?"),
                           {bytes.isEmpty() ? nullOf(QMetaType::QByteArray) : QVariant(bytes),
                            qint64(bytes.size()), sno}) > 0;
}

void Options::seedRows(Db& db)
{
    Transaction tx(db);
    for (const auto& r : kRows) {
        // Existing rows are skipped even when their columns differ from the defaults.
        if (db.lookup(QStringLiteral("select SNO from SysOP where SNO = ?"), {r.sno}).found())
            continue;
        db.exec(QStringLiteral("insert into SysOP (SNO, Des, Valu, Des2, Valu2, CHK) values (?, ?, ?, ?, ?, ?)"),
                {r.sno, textOrNull(r.des), textOrNull(r.valu), textOrNull(r.des2), textOrNull(r.valu2),
                 r.sno == 6 ? QVariant(0) : nullOf(QMetaType::Int)});
    }
    tx.commit();
}

void Options::applyDefaults(Db& db)
{
    // One read finds what is missing; then one statement per column that misses something:
    // "set X = case SNO when ? then ? ... end where X is null and SNO in (...)". A database
    // that has every default (every login but the first) is only read.
    struct Missing {
        bool des = false, valu = false, des2 = false, valu2 = false;
    } missing;
    {
        QStringList rows;
        QVariantList binds;
        for (const auto& r : kRows) {
            rows << QStringLiteral("?");
            binds << r.sno;
        }
        // The query has one placeholder per kRows entry, matching the binds built above.
        for (const Row& r : db.rows(QStringLiteral("select SNO, Des, Valu, Des2, Valu2 from SysOP where SNO in (%1)")
                                        .arg(rows.join(QStringLiteral(", "))),
                                    binds)) {
            // SNO is read through unitsOf, so it works whether the driver returns an integer, a
            // double or text.
            const int sno = int(Money::unitsOf(r[0]));
            for (const auto& d : kRows) {
                if (d.sno != sno)
                    continue;
                // A flag is set only when kRows has a default for that column and the stored value
                // is NULL; a row missing entirely sets no flag.
                missing.des = missing.des || (d.des && r[1].isNull());
                missing.valu = missing.valu || (d.valu && r[2].isNull());
                missing.des2 = missing.des2 || (d.des2 && r[3].isNull());
                missing.valu2 = missing.valu2 || (d.valu2 && r[4].isNull());
            }
        }
    }
    // With nothing missing, no transaction is opened and nothing is written.
    if (!missing.des && !missing.valu && !missing.des2 && !missing.valu2)
        return;
    // member points to one RowDefaults field, so one lambda serves all four columns.
    auto fill = [&db](Column column, const char* RowDefaults::*member) {
        QStringList cases;
        QStringList rows;
        QVariantList caseBinds;
        QVariantList rowBinds;
        for (const auto& r : kRows) {
            if (!(r.*member))
                continue;
            // For Des2, rows 1 and 2 give "when ? then ? when ? then ?", bound to 1, "Top Margin",
            // 2, "Bottom Margin".
            cases << QStringLiteral("when ? then ?");
            caseBinds << r.sno << QString::fromUtf8(r.*member);
            rows << QStringLiteral("?");
            rowBinds << r.sno;
        }
        if (rows.isEmpty())
            return;
        const QString c = columnName(column);
        // The CASE placeholders come before the IN list, so caseBinds + rowBinds follows their
        // order. The IN list holds only rows that have a default, so the CASE always matches.
        db.exec(QStringLiteral("update SysOP set %1 = case SNO %2 end where %1 is null and SNO in (%3)")
                    .arg(c, cases.join(QLatin1Char(' ')), rows.join(QStringLiteral(", "))),
                caseBinds + rowBinds);
    };
    // The column updates commit together or not at all.
    Transaction tx(db);
    if (missing.des)
        fill(Column::Des, &RowDefaults::des);
    if (missing.valu)
        fill(Column::Valu, &RowDefaults::valu);
    if (missing.des2)
        fill(Column::Des2, &RowDefaults::des2);
    if (missing.valu2)
        fill(Column::Valu2, &RowDefaults::valu2);
    tx.commit();
}

bool Options::renameLegacyTable(Db& db, const std::function<bool()>& confirmInfo, QString* message)
{
    // Creates SysOP empty with the old table's columns if it is missing, copies every row, then
    // drops the old table, all in one transaction.
    auto moveFrom = [&db](const QString& old) {
        Transaction tx(db);
        if (!db.tableExists(QStringLiteral("SysOP"))) {
            if (db.isSqlite())
                db.exec(QStringLiteral("CREATE TABLE SysOP AS SELECT * FROM %1 WHERE 1=0").arg(identifier(old)));
            else
                db.exec(QStringLiteral("CREATE TABLE SysOP (LIKE %1)").arg(identifier(old)));
        }
        // SELECT * inserts by position, so when SysOP already exists its columns must line up with
        // those of the old table.
        db.exec(QStringLiteral("INSERT INTO SysOP SELECT * FROM %1").arg(identifier(old)));
        db.exec(QStringLiteral("DROP TABLE %1").arg(identifier(old)));
        tx.commit();
    };
    // Sysinfo is moved even when SysOP exists, which adds its rows to SysOP.
    if (db.tableExists(QStringLiteral("Sysinfo")))
        moveFrom(QStringLiteral("Sysinfo"));
    // Info is consulted only when SysOP still does not exist after that.
    if (db.tableExists(QStringLiteral("SysOP")))
        return true;
    if (!db.tableExists(QStringLiteral("Info"))) {
        if (message)
            *message = QStringLiteral("Table 'Info' does not exist in the database.");
        return false;
    }
    // An empty confirmInfo goes ahead without asking.
    if (confirmInfo && !confirmInfo()) {
        if (message)
            *message = QStringLiteral("The options table was not converted.");
        return false;
    }
    moveFrom(QStringLiteral("Info"));
    return true;
}

GeneralScratch::GeneralScratch(Db& db) : m_db(db)
{
    // A random 62-bit run number: two workstations never share one.
    m_runId = qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
}

GeneralScratch::~GeneralScratch()
{
    // Errors are swallowed because an exception leaving a destructor during unwinding would end
    // the program.
    try {
        clear();
    } catch (...) {
    }
}

void GeneralScratch::clear()
{
    // Only this run's rows go; calling it early lets the same run number be reused.
    m_db.exec(QStringLiteral("delete from General where RunID = ?"), {m_runId});
}

} // namespace school
