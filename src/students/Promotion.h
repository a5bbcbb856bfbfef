// The yearly session change: the promotion map of a session (one row per class and section,
// saying where its pupils go), and the run that closes the session and opens the next one.
// The run is one transaction: pupils promoted, final-class pupils withdrawn ("Course
// Completed"), the fee structure and subjects copied, the new session opened; all of it or
// nothing. A session is promoted once. Rights: the section "Admission and Withdrawal".
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace school::students {

// The target names of a map row whose pupils leave the school.
inline constexpr const char* kWithdrawTarget = "Withdraw";
// The reason written for pupils of the final class.
inline constexpr const char* kCourseCompleted = "Course Completed";

struct PromotionMapRow {
    qint64 sno = 0;
    qint64 classId = 0;
    QString className;
    qint64 sectionId = 0;
    QString sectionName;
    qint64 targetClassId = 0;     // 0: the pupils are withdrawn
    QString targetClassName;      // empty until the row is saved (the run refuses such a map)
    qint64 targetSectionId = 0;
    QString targetSectionName;
    bool saved() const { return !targetClassName.isEmpty(); }
};

// A class or section chosen as a target: its number and its name.
struct PromotionTarget {
    qint64 id = 0;
    QString name;
};

// The class the pupils of `classId` move into: the next existing class in class order, or
// {0, "Withdraw"} for the last class. Gaps in the numbers (1, 2, 4) are stepped over.
PromotionTarget nextClassOf(Db& db, qint64 classId);
// The section a section's pupils go into in `targetClassId`: the one at the same position in
// that class's sections when it has as many, else its first; {0, "Withdraw"} for target 0;
// {0, ""} when the target class has no section.
PromotionTarget proposedSectionIn(Db& db, qint64 classId, qint64 sectionId, qint64 targetClassId);

// Adds the rows missing from the session's map (only when the school has two classes or more):
// the target class is the next existing class (0 for the last), the target section the
// proposed one, the names left empty until the office saves the row. Renumbers the session's
// rows 1, 2, 3... in class and section order. Returns the number of rows added.
int completeDefaultMap(Db& db, const QString& session);

// The session's map in class and section order.
std::vector<PromotionMapRow> promotionMap(Db& db, const QString& session);

// Saves the target of one map row (Save right of "Admission and Withdrawal"). The target class
// must exist and the target section belong to it; target class 0 withdraws (section 0). The
// names are written from the class and section tables. False (and nothing written) when the
// session has no such row.
bool saveMapRow(Db& db, const UserRights& rights, const QString& session, qint64 classId, qint64 sectionId,
                qint64 targetClassId, qint64 targetSectionId);

// Saves every row of the session's map not yet saved with its proposed target (the office's
// "accept the default"), in one transaction. Returns the number of rows saved.
int saveProposedMap(Db& db, const UserRights& rights, const QString& session);

// Deletes the session's map and builds the default again (Save right), in one transaction.
// Other sessions' maps are left alone.
void refreshMap(Db& db, const UserRights& rights, const QString& session);

// True when the active exam of `session` has a pupil with the result "Pass" (the only-passed
// option needs one).
bool passedResultsExist(Db& db, const QString& session, qint64 examId);
// The active exam of the session (Exams.Act = 1), 0 when none.
qint64 activeExamOf(Db& db, const QString& session);

struct PromotionRequest {
    QString session;              // the session shown on the screen: must be the active one
    bool onlyPassed = false;      // promote only pupils who passed the active exam
    qint64 examId = 0;            // the exam of the only-passed option
    QString issuedBy;             // the logged-in user, written on the withdrawal rows
    QDate today = QDate::currentDate();
};

struct PromotionResult {
    QString oldSession;
    QString newSession;
    int promoted = 0;             // pupils moved into their target class
    int keptInClass = 0;          // active pupils not promoted (only-passed option)
    int withdrawn = 0;            // pupils of withdrawing rows, with reason "Course Completed"
    int feeRowsCopied = 0;
    int subjectsCopied = 0;
};

// The steps of the run, for the progress window.
enum class PromotionStep { CloseExams, MovePupils, NewSession, CopyFees, CopySubjects, Done };
inline constexpr int kPromotionSteps = 6;
// Told before each step (and with Done at the end, before the commit). Returning false
// cancels the run: nothing is changed. An exception thrown here undoes the run as well.
using PromotionProgress = std::function<bool(PromotionStep step, int done, int total)>;

// Closes the session and opens the next, in one transaction. Needs the Save and the Edit
// right of "Admission and Withdrawal". Refuses: a session that is not the active one or whose
// next session exists already ("promoted already"), an incomplete map ("Incomplete Map"), a
// map row whose target class or section does not exist, the only-passed option without an
// exam. The rows of the map are worked from the highest class down; a pupil moves at most once.
PromotionResult runPromotion(Db& db, const UserRights& rights, const PromotionRequest& request,
                             const PromotionProgress& progress = {});

} // namespace school::students
