/*
 * Fills the current month of attendance for the demo school up to today. It may first add a
 * holiday. It then creates the pupil month, and the staff month when any employee exists, and
 * saves every working day section by section. Marks come from a hash of person and day rather than
 * a random generator, so reruns give the same sheet. The counts written back are the session's
 * attendance rows and the number of days marked.
 */
#include "shell/DemoAttendance.h"

#include "academics/Holidays.h"
#include "attendance/PupilAttendance.h"
#include "attendance/StaffAttendance.h"
#include "shell/DemoSchool.h"

namespace school::demo {

namespace {

// A mark for a person and a day, the same at every run: mostly present, now and then absent,
// on leave or sick.
QString demoMark(qint64 id, int day)
{
    // Mixes id and day into a value from 0 to 99: under 5 is absent, 5 and 6 leave, 7 sick, and
    // the rest present, roughly 5, 2 and 1 days in a hundred.
    const quint32 h = quint32(id) * 2654435761u ^ quint32(day) * 40503u;
    const int n = int((h >> 7) % 100);
    if (n < 5)
        return QStringLiteral("A");
    if (n < 7)
        return QStringLiteral("L");
    if (n < 8)
        return QStringLiteral("S");
    return QString();   // present, by the day's save
}

} // namespace

void makeDemoAttendance(Db& db, const UserRights& rights, const QString& session, const QDate& today, DemoCounts& counts)
{
    using namespace attendance;
    const QDate first(today.year(), today.month(), 1);
    // A school day off in the month so far (a sports day), unless a holiday already falls in it.
    WorkingDays days = WorkingDays::load(db, session);
    bool holiday = false;
    std::vector<QDate> working;
    for (QDate d = first; d <= today; d = d.addDays(1)) {
        if (days.isWorkingDay(session, d))
            working.push_back(d);
        else if (d.dayOfWeek() != 7)
            holiday = true;
    }
    // The sports day is the middle working day: with nine working days it is the fifth (index 4);
    // the days are reloaded so the marking loop skips it.
    if (!holiday && working.size() >= 3) {
        const QDate sportsDay = working[working.size() / 2];
        academics::saveHoliday(db, rights, {session, 0, QStringLiteral("Sports Day"), sportsDay, sportsDay});
        days = WorkingDays::load(db, session);
    }

    createPupilMonth(db, rights, session, today);
    const bool staff = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Emp")).toLongLong() > 0;
    if (staff)
        createStaffMonth(db, rights, session, today);

    // Sections are read back from the rows the pupil month just created, so only sections holding
    // rows get a sheet.
    const auto sections = db.rows(QStringLiteral("SELECT DISTINCT ClassID, SecID FROM StdAttendance "
                                                 "WHERE SchSession = ? AND Mont = ? ORDER BY ClassID, SecID"),
                                  {session, monthOf(today)});
    int marked = 0;
    for (QDate d = first; d <= today; d = d.addDays(1)) {
        if (!days.isWorkingDay(session, d))
            continue;
        ++marked;
        for (const Row& s : sections) {
            const ClassDay day{session, s.at(0).toLongLong(), s.at(1).toLongLong(), d};
            std::map<qint64, QString> marks;
            for (const DayRow& r : pupilDay(db, day))
                if (const QString m = demoMark(r.id, d.day()); !m.isEmpty())
                    marks[r.id] = m;
            // Only absences, leave and sickness are passed; everyone else is left to the save.
            savePupilDay(db, rights, days, day, marks, true, today);
        }
        if (staff) {
            const StaffDay day{session, std::nullopt, d};
            std::map<qint64, QString> marks;
            for (const DayRow& r : staffDay(db, day))
                if (const QString m = demoMark(r.id + 100000, d.day()); !m.isEmpty())
                    marks[r.id] = m;
            saveStaffDay(db, rights, days, day, marks, true, today);
        }
    }
    counts.attendanceRows = int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM StdAttendance WHERE SchSession = ?"), {session}).toLongLong());
    counts.staffAttendanceRows = int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM StaffAttendance WHERE SchSession = ?"), {session}).toLongLong());
    counts.attendanceDays = marked;
}

} // namespace school::demo
