// The date sheet of an exam (frmDateSheet): which subject a class writes on which day and hours.
// The grid shows the class's stored rows and, for the active exam, a row with the default hours
// and no date for every subject not yet given one; nothing is written until a row is saved.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "exams/ExamReports.h"

#include <QDate>
#include <QString>

namespace school::exams {

inline const QString kDefaultFromTime = QStringLiteral("9.00 AM");
inline const QString kDefaultToTime = QStringLiteral("12.00 PM");

// The full English weekday name of a date ("Monday"); "" for none.
QString weekdayName(const QDate& date);

// Dated, Dy, SBID, Subject, FromTime, ToTime, ClassID, ExID: the stored rows and, when the exam
// is the active one, the class's subjects without a row (default hours, no date); ordered by
// date (undated last) and SBID.
Query dateSheetGrid(Db& db, const QString& session, qint64 exid, qint64 classId);

struct DateSheetInput {
    QString session;
    qint64 exid = 0;
    qint64 classId = 0;
    qint64 sbid = 0;
    QDate date;
    QString fromTime;
    QString toTime;
};

// Save: only for the active exam of `currentSession`; both times ("Enter starting time please.",
// "Enter ending time please.", title "Time"), a date, a subject of the class. Updates or adds the
// row with the subject's name and the weekday. Save right of "Examination Basics", and Edit as
// well when the row exists.
void saveDateSheetRow(Db& db, const UserRights& rights, const DateSheetInput& in, const QString& currentSession);

// Delete: the row of the class, subject, exam and session. Delete right of "Examination Basics".
void deleteDateSheetRow(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 classId,
                        qint64 sbid);

// rptDateSheet: Label2 "Session : " + session + ",   Examination : " + exam + ",   Class : " + class;
// rows Dated, Dy, Subject, FromTime, ToTime of the stored rows.
ExamReportJob dateSheetReport(const QString& session, qint64 exid, qint64 classId, const QString& examName,
                              const QString& className);

} // namespace school::exams
