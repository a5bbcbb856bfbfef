// The month-by-month syllabus of each subject of a class (April to March), one row per
// session, class and subject. Rows appear the first time a class of the current session is
// shown and are never deleted here.
#pragma once

#include "academics/AcademicStructure.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <QStringList>

namespace school::academics {

// "April" .. "March": the school year's months, which are also the column names.
QStringList syllabusMonths();

// Adds the missing rows of the class's subjects for `session`, in one transaction, when
// `session` is the current session and the user has the Save right of "Examination Basics"
// (without it nothing is written). Returns false (nothing done) for any other session.
bool prepareSyllabus(Db& db, const UserRights& rights, const QString& session, qint64 classId,
                     const QString& currentSession);

// Writes one month's text of one subject. `month` must be one of syllabusMonths(). The Save
// right of "Examination Basics", and Edit as well when the month held text.
void setSyllabusMonth(Db& db, const UserRights& rights, const QString& session, qint64 classId, qint64 sbid,
                      const QString& month, const QString& text);

// ClassID, SchSession, SBID, Subject, April .. March.
Query syllabusGrid(const QString& session, qint64 classId);
// SBID, Subject, April .. March (the spreadsheet export).
Query syllabusExport(const QString& session, qint64 classId);

} // namespace school::academics
