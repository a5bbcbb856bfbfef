/*
 * Works out session names of the form YYYY-YY and keeps the Sessions table with one active row.
 * Text is parsed by sessionFirstYear and built by sessionStartingIn. openNextSession and
 * ensureFirstSession read the table and derive the new name, then add it through insertActive
 * inside their transaction. insertActive clears the old active flag before the insert.
 */
#include "academics/Sessions.h"

#include "core/Refusal.h"
#include "core/DataHelpers.h"

#include <QRegularExpression>

namespace school::academics {

std::optional<int> sessionFirstYear(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int first = m.captured(1).toInt();
    const int second = m.captured(2).toInt();
    // The second part must be the next year's last two digits: 2015-16 passes since 2016 % 100 is
    // 16, 2099-00 passes since 2100 % 100 is 0, and 2015-17 fails.
    if ((first + 1) % 100 != second)
        return std::nullopt;
    return first;
}

SessionName sessionStartingIn(int firstYear)
{
    SessionName s;
    s.firstYear = firstYear;
    s.snYr = firstYear % 100;
    // The first year is padded to four digits and the second to two, so 2009 gives "2009-10" and
    // 2099 gives "2099-00".
    s.text = QStringLiteral("%1-%2").arg(firstYear, 4, 10, QLatin1Char('0')).arg((firstYear + 1) % 100, 2, 10,
                                                                                   QLatin1Char('0'));
    return s;
}

SessionName nextSession(const QString& active)
{
    const auto first = sessionFirstYear(active);
    if (!first)
        throw Refusal(QStringLiteral("Session"),
                      QStringLiteral("The session \"%1\" is not of the form YYYY-YY (for example 2015-16).").arg(active));
    return sessionStartingIn(*first + 1);
}

SessionName firstSession(const QDate& today)
{
    return sessionStartingIn(today.year());
}

QString activeSession(Db& db)
{
    return db.lookup(QStringLiteral("select SchSession from Sessions where Act = 1 order by SNID desc")).text();
}

QStringList sessionTexts(Db& db, bool newestFirst)
{
    const QString sql = newestFirst ? QStringLiteral("select SchSession from Sessions order by SNID desc")
                                    : QStringLiteral("select SchSession from Sessions order by SNID");
    QStringList out;
    for (const QVariant& v : db.column(sql))
        out << v.toString();
    return out;
}

namespace {

void insertActive(Db& db, const SessionName& s)
{
    // The new SNID is taken before the insert, so the new session is the newest by SNID.
    const qint64 snid = NextNumber(db, QStringLiteral("Sessions"), QStringLiteral("SNID"));
    // Clearing every active flag first leaves the new row as the only active session.
    db.exec(QStringLiteral("update Sessions set Act = 0 where Act <> 0"));
    db.exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (?, ?, ?, 1)"),
            {snid, s.snYr, s.text});
}

} // namespace

SessionName openNextSession(Db& db)
{
    Transaction tx(db);
    const QString active = activeSession(db);
    if (active.isEmpty())
        throw Refusal(QStringLiteral("Session"), QStringLiteral("There is no active session."));
    const SessionName next = nextSession(active);
    // A name that is already present, active or not, is refused rather than added twice.
    if (db.lookup(QStringLiteral("select SNID from Sessions where SchSession = ?"), {next.text}).found())
        throw Refusal(QStringLiteral("Session"), QStringLiteral("The session %1 exists already.").arg(next.text));
    insertActive(db, next);
    tx.commit();
    return next;
}

bool ensureFirstSession(Db& db, const QDate& today)
{
    Transaction tx(db);
    // Any existing row, active or not, means nothing is written and false is returned.
    if (db.scalar(QStringLiteral("select count(*) from Sessions")).toLongLong() > 0)
        return false;
    insertActive(db, firstSession(today));
    tx.commit();
    return true;
}

} // namespace school::academics
