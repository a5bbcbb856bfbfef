// School sessions: the session text "YYYY-YY", the one active session, the next session's
// name and the first session of an empty table.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace school::academics {

struct SessionName {
    QString text;     // "2016-17"
    int snYr = 0;     // the last two digits of the first year: 16
    int firstYear = 0;
};

// The first year of a well-formed session text ("2015-16" gives 2015): four digits, a
// hyphen, and the two last digits of the following year. Empty otherwise.
std::optional<int> sessionFirstYear(const QString& text);
// The session that starts in `firstYear`: 2015 gives "2015-16", 2099 gives "2099-00".
SessionName sessionStartingIn(int firstYear);
// The session after `active`: 2015-16 gives 2016-17, 2099-00 gives 2100-01. A malformed
// text raises Refusal.
SessionName nextSession(const QString& active);
// The session of an empty table: this calendar year and the next.
SessionName firstSession(const QDate& today);

// The active session's text; empty when no session is active. Should several rows be
// marked active, the newest (largest SNID) wins.
QString activeSession(Db& db);
// Every session's text by SNID, newest first when asked.
QStringList sessionTexts(Db& db, bool newestFirst);

// Adds the session after the active one and makes it the only active session, in one
// transaction. Returns the new session. Refusal when there is no active session or the new
// name exists already.
SessionName openNextSession(Db& db);
// Adds the first session when the table is empty (the only active one). True when added.
bool ensureFirstSession(Db& db, const QDate& today = QDate::currentDate());

} // namespace school::academics
