// The options table SysOP: numbered rows, two text slots, a flag and a picture each.
#pragma once

#include "core/Db.h"

#include <QByteArray>
#include <functional>

namespace school {

class Options {
public:
    enum class Column { Des, Valu, Des2, Valu2, CHK };

    // Reads one column of a row: no row, NULL or a value.
    static Lookup read(Db& db, int sno, Column column);
    // The value, or `fallback` when the row is missing or the column NULL.
    static QString text(Db& db, int sno, Column column, const QString& fallback = {});
    static qint64 number(Db& db, int sno, Column column, qint64 fallback = 0);
    // The documented default of a row's column when it is NULL (empty when there is none).
    static QString defaultValue(int sno, Column column);
    // The value with its documented default applied.
    static QString value(Db& db, int sno, Column column);

    // Writes one column of an existing row; a missing row changes nothing (returns false).
    static bool write(Db& db, int sno, Column column, const QVariant& value);
    // Sets the column to its default only where it is NULL.
    static void setDefaultIfNull(Db& db, int sno, Column column, const QString& value);

    static QByteArray picture(Db& db, int sno);
    static bool setPicture(Db& db, int sno, const QByteArray& bytes);

    // Adds rows 1 to 27 that are missing, with their documented defaults.
    static void seedRows(Db& db);
    // Fills NULL columns of rows 1 to 27 with their documented defaults. Reads first and writes
    // only when a default is missing.
    static void applyDefaults(Db& db);

    // Moves an options table of an older name (Sysinfo, then Info) to SysOP. `confirmInfo`
    // is asked before the older `Info` table is taken. Returns false when nothing could be
    // found to migrate and the program should stop (the message is in `message`).
    static bool renameLegacyTable(Db& db, const std::function<bool()>& confirmInfo, QString* message);

    static QString columnName(Column c);
};

// Rows of the shared scratch table General that belong to one report run: other
// workstations' runs never see or delete them. The rows go when the object does.
class GeneralScratch {
public:
    explicit GeneralScratch(Db& db);
    ~GeneralScratch();
    GeneralScratch(const GeneralScratch&) = delete;
    GeneralScratch& operator=(const GeneralScratch&) = delete;
    qint64 runId() const { return m_runId; }
    void clear();
private:
    Db& m_db;
    qint64 m_runId;
};

} // namespace school
