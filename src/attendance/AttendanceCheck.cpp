/*
 * Scans the pupils' and the staff's attendance tables and returns every problem it finds as
 * AttendanceProblem entries, writing nothing. checkAttendance runs one shared pass over
 * StdAttendance and then over StaffAttendance. Each pass reads every sheet to judge its month text
 * and its day cells, then asks the database for sheets whose person is missing from the register
 * and for months held twice by one person. monthStart turns a month text back into its first day
 * by matching it against monthOf, so both use the same month names.
 */
#include "attendance/AttendanceCheck.h"

#include "attendance/AttendanceDays.h"

namespace school::attendance {

QDate monthStart(const QString& mont)
{
    const QString t = mont.trimmed();
    // Only the shape "Mmm-yyyy" passes: eight characters with the dash fourth. For example "
    // Apr-2019 " trims to a match, while "April-2019" is refused.
    if (t.size() != 8 || t.at(3) != QLatin1Char('-'))
        return {};
    bool ok = false;
    const int year = t.right(4).toInt(&ok);
    if (!ok)
        return {};
    // Trying all twelve months through monthOf keeps the month names in one place. The compare
    // ignores case, so "apr-2019" gives 1 April 2019.
    for (int m = 1; m <= 12; ++m)
        if (monthOf(QDate(year, m, 1)).compare(t, Qt::CaseInsensitive) == 0)
            return QDate(year, m, 1);
    return {};
}

namespace {

void checkSheets(Db& db, bool staff, std::vector<AttendanceProblem>& out)
{
    const QString table = staff ? QStringLiteral("StaffAttendance") : QStringLiteral("StdAttendance");
    const QString key = staff ? QStringLiteral("EID") : QStringLiteral("STID");
    const QString person = staff ? QStringLiteral("Emp") : QStringLiteral("Student");
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("D%1").arg(d);
    const QString sql = QStringLiteral("SELECT %1, Mont, %2 FROM %3 ORDER BY %1, Mont").arg(key, days.join(QStringLiteral(", ")), table);
    for (const Row& r : db.rows(sql)) {
        const qint64 id = r.at(0).toLongLong();
        const QString mont = r.at(1).toString();
        const QDate start = monthStart(mont);
        if (!start.isValid()) {
            out.push_back({AttendanceProblem::Kind::Sheet, staff, id, mont, QStringLiteral("\"%1\" is not a month").arg(mont)});
            continue;
        }
        for (int d = 1; d <= 31; ++d) {
            const QString mark = r.at(1 + d).toString().trimmed();
            if (mark.isEmpty())
                continue;
            // A lower-case mark is reported even though normalisedMark accepts it, so the stored
            // cell must hold the upper-case form. The day test runs only for an accepted mark, so
            // a bad mark on day 31 of April gives one problem, not two.
            if (!normalisedMark(mark) || mark != mark.toUpper())
                out.push_back({AttendanceProblem::Kind::Mark, staff, id, mont,
                               QStringLiteral("day %1 holds \"%2\"").arg(d).arg(mark)});
            else if (d > start.daysInMonth())
                out.push_back({AttendanceProblem::Kind::Day, staff, id, mont,
                               QStringLiteral("day %1 is marked but %2 has %3 days").arg(d).arg(mont).arg(start.daysInMonth())});
        }
    }
    // Sheets whose key has no row in Student or Emp, one problem per sheet and month.
    for (const Row& r : db.rows(QStringLiteral("SELECT a.%1, a.Mont FROM %2 a WHERE NOT EXISTS "
                                               "(SELECT 1 FROM %3 p WHERE p.%1 = a.%1) ORDER BY a.%1, a.Mont")
                                    .arg(key, table, person)))
        out.push_back({AttendanceProblem::Kind::Sheet, staff, r.at(0).toLongLong(), r.at(1).toString(),
                       staff ? QStringLiteral("a sheet of an employee who is not in the register")
                             : QStringLiteral("a sheet of a pupil who is not in the register")});
    // A person with more than one sheet for a month; the count goes into the detail, e.g. "2
    // sheets of one month".
    for (const Row& r : db.rows(QStringLiteral("SELECT %1, Mont, COUNT(*) FROM %2 GROUP BY %1, Mont HAVING COUNT(*) > 1 "
                                               "ORDER BY %1, Mont")
                                    .arg(key, table)))
        out.push_back({AttendanceProblem::Kind::Sheet, staff, r.at(0).toLongLong(), r.at(1).toString(),
                       QStringLiteral("%1 sheets of one month").arg(r.at(2).toLongLong())});
}

} // namespace

std::vector<AttendanceProblem> checkAttendance(Db& db)
{
    std::vector<AttendanceProblem> out;
    checkSheets(db, false, out);
    checkSheets(db, true, out);
    return out;
}

} // namespace school::attendance
