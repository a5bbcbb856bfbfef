/*
 * Stores calendar holidays numbered per session, and the weekly off day kept in an options row.
 * saveHoliday validates the input, then in one transaction either updates the (session, number)
 * row or inserts a new one. A new holiday with no number given takes the next number of its
 * session. The weekly day is read and written through Options and must be one of weekDayNames().
 * Grid and report queries list one session's holidays by number.
 */
#include "academics/Holidays.h"

#include "core/Refusal.h"
#include "core/DataHelpers.h"
#include "core/Options.h"

namespace school::academics {

namespace {
// Every holiday right is checked against this section.
constexpr Section kHolidaySection = Section::AttendanceComplaints;
}

qint64 nextHolidayNumber(Db& db, const QString& session)
{
    // Numbers count within one session only, so 2015-16 and 2016-17 can each have a holiday 1.
    return NextNumberWhere(db, QStringLiteral("Holidays"), QStringLiteral("SNO"), QStringLiteral("SchSession = ?"),
                           {session});
}

qint64 saveHoliday(Db& db, const UserRights& rights, const HolidayInput& in)
{
    requireRight(rights, kHolidaySection, Right::Save);
    // The name is stored trimmed; a name of only spaces is refused.
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        throw Refusal(QStringLiteral("Name"), QStringLiteral("Enter a valid Name for this holiday please."),
                      QStringLiteral("txtName"));
    if (in.session.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Session"), QStringLiteral("Choose the session of this holiday please."),
                      QStringLiteral("cboSession"));
    if (!in.from.isValid() || !in.to.isValid())
        throw Refusal(QStringLiteral("Date"), QStringLiteral("Enter valid dates for this holiday please."),
                      QStringLiteral("dtpFrom"));
    // Equal dates pass, so a one-day holiday has the same from and to date.
    if (in.to < in.from)
        throw Refusal(QStringLiteral("Date"), QStringLiteral("The holiday cannot end before it starts."),
                      QStringLiteral("dtpTo"));

    Transaction tx(db);
    qint64 sno = in.sno;
    // Only a positive number is looked up; 0 or less always means a new holiday.
    const bool existing =
        sno > 0 && db.lookup(QStringLiteral("select SNO from Holidays where SchSession = ? and SNO = ?"),
                             {in.session, sno})
                       .found();
    if (existing) {
        // Edit is needed on top of Save only when the row already exists.
        requireRight(rights, kHolidaySection, Right::Edit);
        db.exec(QStringLiteral("update Holidays set HolidayName = ?, DatF = ?, DatT = ? where SchSession = ? and SNO = ?"),
                {name, in.from, in.to, in.session, sno});
    } else {
        // A positive number with no matching row is inserted under that number rather than the
        // next one.
        if (sno <= 0)
            sno = nextHolidayNumber(db, in.session);
        db.exec(QStringLiteral("insert into Holidays (SNO, HolidayName, DatF, DatT, SchSession) values (?, ?, ?, ?, ?)"),
                {sno, name, in.from, in.to, in.session});
    }
    tx.commit();
    return sno;
}

void deleteHoliday(Db& db, const UserRights& rights, const QString& session, qint64 sno)
{
    requireRight(rights, kHolidaySection, Right::Delete);
    // No transaction and no in-use check; a session and number with no row delete nothing.
    db.exec(QStringLiteral("delete from Holidays where SchSession = ? and SNO = ?"), {session, sno});
}

QStringList weekDayNames()
{
    return {QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
            QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")};
}

QString weeklyHoliday(Db& db)
{
    const QString v = Options::text(db, kWeeklyHolidayOption, Options::Column::Valu).trimmed();
    // A stored value that names no day, such as a blank, reads as empty.
    return weekDayNames().contains(v) ? v : QString();
}

void setWeeklyHoliday(Db& db, const UserRights& rights, const QString& day)
{
    // The day is one options value that always exists: changing it is an edit.
    requireRight(rights, kHolidaySection, Right::Edit);
    // The comparison is case-sensitive, so "sunday" is refused.
    if (!weekDayNames().contains(day))
        throw Refusal(QStringLiteral("Week Holiday"), QStringLiteral("\"%1\" is not a day of the week.").arg(day));
    // write returns false when the options row is absent; this function does not create the row.
    if (!Options::write(db, kWeeklyHolidayOption, Options::Column::Valu, day))
        throw Refusal(QStringLiteral("Week Holiday"),
                      QStringLiteral("The options row of the weekly holiday is missing; the day was not stored."));
}

Query holidayGrid(const QString& session)
{
    return {QStringLiteral("select SNO, HolidayName as Name, DatF as DateFrom, DatT as DateTo, SchSession "
                           "from Holidays where SchSession = ? order by SNO"),
            {session}};
}

Query holidayReportQuery(const QString& session)
{
    return {QStringLiteral("select SNO, HolidayName, DatF, DatT, SchSession from Holidays where SchSession = ? "
                           "order by SNO"),
            {session}};
}

QString holidayReportCaption(const QString& session)
{
    return QStringLiteral("Session : ") + session;
}

} // namespace school::academics
