// The subjects of every class and session (frmSubject): the next free subject number, saving
// with the checks in their order, deleting a subject no marks use, copying the subjects of the
// class below, and bringing the marks rows of a session in line with their subjects.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>

namespace school::exams {

inline constexpr int kMaxSubjects = 15;
inline constexpr int kShortNameLength = 10;

// What the subject form holds; numbers as typed (digits only), blank allowed.
struct SubjectInput {
    QString session;
    qint64 classId = 0;
    QString sbid;
    QString name;
    QString shortName;
    QString total;
    QString passing;
    bool practical = false;
    QString practicalTotal;
    QString practicalPassing;
    bool editing = false;   // edit mode: the duplicate checks skip the subject itself
};

// The first free subject number of the class in the session: the first n whose n-th subject
// (in SBID order) is not n; the count + 1 without a gap; 1 for none.
qint64 nextSubjectId(Db& db, const QString& session, qint64 classId);
qint64 subjectCount(Db& db, const QString& session, qint64 classId);

// True when the short name can serve as a column heading: a letter or "_" first, then letters,
// digits or "_", at most 10 characters.
bool isValidShortName(const QString& shortName);

// Checks the form in its order (the first failure is refused with its message and title),
// then adds or updates the subject and carries its name, short name, totals, passing marks and
// practical columns into the subject's existing marks rows. Only in `currentSession`. Save right
// of "Examination Basics", and Edit as well when the subject exists. Returns the subject number.
qint64 saveSubject(Db& db, const UserRights& rights, const SubjectInput& in, const QString& currentSession);

// Deletes the subject. A subject with marks rows is refused ("The subject is in use. Cannot
// delete.", title "delete"): its marks are never deleted here. Delete right.
void deleteSubject(Db& db, const UserRights& rights, const QString& session, qint64 classId, qint64 sbid,
                   const QString& currentSession);

// The class below `classId` (the largest ClassID under it), 0 when none.
qint64 classBelow(Db& db, qint64 classId);
// Copies every subject of the class below into the class (which must have none), in one
// transaction; the number copied. Save right; only in `currentSession`.
int copySubjectsFromClassBelow(Db& db, const UserRights& rights, const QString& session, qint64 classId,
                               const QString& currentSession);

// Brings the practical columns and grand totals of the session's marks rows in line with their
// subjects: PrExist, PMTotal, PMPass from the subject; a missing or "-" practical mark becomes
// "0" where the subject has a practical and "-" where it has none; GMTotal and GMObt recomputed
// ("A" stays "A"). Only the session's rows, in one transaction. Edit right. Rows changed.
int synchronizeSubjects(Db& db, const UserRights& rights, const QString& session);

// SBID, Subject, ShortName, MTotal, MPass, PrExist ("Yes"/"No"), PMTotal, PMPass.
Query subjectGrid(const QString& session, qint64 classId);
// The same for the report, the practical flag as Prc.
Query subjectReportQuery(const QString& session, qint64 classId);

} // namespace school::exams
