/*
 * Holds the calendar helpers shared by the attendance code: month texts, day column names, mark
 * checks and wording, and the working-day rule. WorkingDays::load reads the current session's
 * holidays and the weekly off day once; after that, isHoliday and isWorkingDay answer for each
 * date from memory. requireMarkableDay and holidayCaption build on isWorkingDay, so the screens
 * and the checks agree on which days count.
 */
#include "attendance/AttendanceDays.h"

#include "academics/Holidays.h"
#include "core/Options.h"
#include "core/Refusal.h"

namespace school::attendance {

QString monthOf(const QDate& date)
{
    // A fixed table rather than the locale, so the month texts stored in the sheets read the same
    // on every machine. Once the date is valid, month() is 1 to 12, so the index stays in range.
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid())
        return {};
    return QString::fromLatin1(names[date.month() - 1]) + QLatin1Char('-') + QString::number(date.year());
}

QString dayColumn(int day)
{
    if (day < 1 || day > 31)
        throw Refusal(QStringLiteral("Attendance"), QStringLiteral("There is no day %1 in a month.").arg(day));
    return QStringLiteral("D%1").arg(day);
}

std::optional<QString> normalisedMark(const QString& typed)
{
    const QString t = typed.trimmed().toUpper();
    // A blank entry is accepted as an empty string, meaning "clear the cell". This is distinct
    // from nullopt, which means the text is refused.
    if (t.isEmpty())
        return QString();
    if (t.size() == 1 && QByteArray(kMarks).contains(t.at(0).toLatin1()))
        return t;
    return std::nullopt;
}

QString markStatus(const QString& mark)
{
    if (mark == QLatin1String("A"))
        return QStringLiteral("ABSENT");
    if (mark == QLatin1String("L"))
        return QStringLiteral("ON LEAVE");
    if (mark == QLatin1String("S"))
        return QStringLiteral("ON SICK LEAVE");
    // Any other text, an empty one included, reads as present.
    return QStringLiteral("PRESENT");
}

WorkingDays::WorkingDays(QString currentSession, QString offDay, std::vector<std::pair<QDate, QDate>> holidays)
    : m_current(std::move(currentSession)), m_offDay(offDay.trimmed()), m_holidays(std::move(holidays))
{
}

WorkingDays WorkingDays::load(Db& db, const QString& currentSession)
{
    std::vector<std::pair<QDate, QDate>> holidays;
    // Only the current session's holiday ranges are loaded. The off day comes from the options and
    // holds for every session.
    for (const Row& r : db.rows(QStringLiteral("SELECT DatF, DatT FROM Holidays WHERE SchSession = ?"), {currentSession}))
        holidays.emplace_back(r.at(0).toDate(), r.at(1).toDate());
    return WorkingDays(currentSession,
                       Options::text(db, academics::kWeeklyHolidayOption, Options::Column::Valu), std::move(holidays));
}

bool WorkingDays::isHoliday(const QDate& date) const
{
    // An invalid date counts as a holiday, so it is never a working day.
    if (!date.isValid())
        return true;
    const QStringList names = academics::weekDayNames();   // "Sunday" .. "Saturday"
    // dayOfWeek gives 1 for Monday up to 7 for Sunday, and modulo 7 maps Sunday to 0 to fit the
    // list that starts with Sunday. For example, Wednesday (3) reads names[3].
    const QString weekday = names.value(date.dayOfWeek() % 7);
    if (!m_offDay.isEmpty() && weekday.compare(m_offDay, Qt::CaseInsensitive) == 0)
        return true;
    for (const auto& [from, to] : m_holidays)
        if (from.isValid() && to.isValid() && from <= date && date <= to)
            return true;
    return false;
}

bool WorkingDays::isWorkingDay(const QString& session, const QDate& date) const
{
    // With no current session, no day is a working day.
    return !m_current.isEmpty() && session == m_current && !isHoliday(date);
}

bool isWorkingDay(Db& db, const QString& currentSession, const QString& session, const QDate& date)
{
    // Reads the holidays and the option anew on every call. Code that asks about many days should
    // load one WorkingDays and reuse it.
    return WorkingDays::load(db, currentSession).isWorkingDay(session, date);
}

void requireMarkableDay(const WorkingDays& days, const QString& session, const QDate& date, const QDate& today)
{
    // The checks run in this order. So a future date in an old session is refused as being in the
    // future, and the holiday test comes last.
    const QString title = QStringLiteral("Attendance");
    if (!date.isValid())
        throw Refusal(title, QStringLiteral("Choose a valid date."), QStringLiteral("dtpDate"));
    if (date > today)
        throw Refusal(title, QStringLiteral("Attendance cannot be marked for a day after today."), QStringLiteral("dtpDate"));
    if (session != days.currentSession())
        throw Refusal(title, QStringLiteral("Only the current session's attendance can be marked."), QStringLiteral("cboSession"));
    if (!days.isWorkingDay(session, date))
        throw Refusal(title, QStringLiteral("%1 is a holiday: no attendance is marked on it.")
                                 .arg(date.toString(QStringLiteral("dd-MMM-yyyy"))),
                      QStringLiteral("dtpDate"));
}

QString holidayCaption(const WorkingDays& days, const QString& session, const QDate& date)
{
    // A day of another session gets no caption, even though isWorkingDay is false for it.
    return session == days.currentSession() && !days.isWorkingDay(session, date) ? QStringLiteral("Holiday") : QString();
}

} // namespace school::attendance
