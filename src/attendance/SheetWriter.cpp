/*
 * Writes one day's marks into whichever attendance table the SheetScope names; saveStaffDay
 * reaches it with StaffAttendance and EID. Rights and the day are checked first, then every typed
 * mark is checked. Only after that does one transaction update the day's column for the listed
 * ids, optionally followed by turning the scope's still-blank cells into "P".
 */
#include "attendance/SheetWriter.h"

#include "core/DataHelpers.h"
#include "core/Refusal.h"

namespace school::attendance {

SaveResult saveDayMarks(Db& db, const UserRights& rights, const WorkingDays& days, const SheetScope& scope,
                        const QString& session, const QDate& date, const std::map<qint64, QString>& marks,
                        bool unmarkedPresent, const QDate& today)
{
    // These checks run before the transaction opens, so a refusal writes nothing.
    requireRight(rights, kAttendanceSection, Right::Save);
    requireRight(rights, kAttendanceSection, Right::Edit);
    requireMarkableDay(days, session, date, today);
    // Every mark is checked before anything is written.
    std::vector<QVariantList> writes;
    const QString mont = monthOf(date);
    for (const auto& [id, typed] : marks) {
        const std::optional<QString> mark = normalisedMark(typed);
        if (!mark)
            throw Refusal(QStringLiteral("Attendance"),
                          QStringLiteral("\"%1\" is not a mark: use P (present), L (on leave), A (absent) or S (sick leave).")
                              .arg(typed.trimmed()),
                          QStringLiteral("grdDay"));
        // An empty normalised mark is stored as a typed NULL string, not as "". The unmarked fill
        // below treats both NULL and '' as unmarked.
        writes.push_back({id, mark->isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(*mark)});
    }
    // The table and column names come from code and pass through dayColumn and identifier. The
    // screen's filter is joined with AND. For example, scope.where "CID = ?" becomes " AND CID =
    // ?".
    const QString col = dayColumn(date.day());
    const QString table = identifier(scope.table);
    const QString scoped = scope.where.isEmpty() ? QString() : QStringLiteral(" AND ") + scope.where;

    SaveResult res;
    Transaction t(db);
    // The bind order has to match both statements: Mont, then SchSession, then the scope's own
    // binds. For example, {mont, session, cid}.
    QVariantList binds{mont, session};
    binds += scope.binds;
    // Only rows of this day's sheet are written: an id of another class is left alone. The day's
    // marks go in as one list of values (one statement for the sheet, not one a mark).
    res.changed += int(execValueRows(db, QStringLiteral("UPDATE %1 SET %2 = v.column2 FROM (VALUES ").arg(table, col),
                                     QStringLiteral("(cast(? as integer), cast(? as varchar))"),
                                     QStringLiteral(") AS v WHERE %1.%2 = v.column1 AND Mont = ? AND SchSession = ?%3")
                                         .arg(table, identifier(scope.key), scoped),
                                     writes, binds));
    // This runs after the typed marks in the same transaction, so a cell the user just cleared is
    // also made "P". With an empty scope.where it covers every row of the month and session.
    if (unmarkedPresent)
        res.present = db.execAffected(QStringLiteral("UPDATE %1 SET %2 = 'P' WHERE Mont = ? AND SchSession = ?%3 "
                                                     "AND (%2 IS NULL OR %2 = '')")
                                          .arg(table, col, scoped),
                                      binds);
    // Nothing is committed until both updates have run.
    t.commit();
    return res;
}

} // namespace school::attendance
