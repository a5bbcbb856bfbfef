// The schema upgrade run after every login and from the Database menu.
//
// Order of work:
//  1. The version check, before anything is written: a database last upgraded by a newer
//     program is refused and left exactly as it was.
//  2. The numbered steps newer than the step the database has reached (options row 25
//     `Valu`), oldest first, each in its own transaction that also records its number.
//     A step that fails is rolled back, not recorded, reported, and runs again next time;
//     the later steps wait for it. Steps can run again without changing anything ("Update
//     All"): they add only what is missing and fill only what is empty.
//  3. The final work of every run, in one transaction: add what the final step adds, option
//     defaults (written only when one is missing), sibling links of withdrawn pupils, the
//     program version in row 25 `Valu2`, and the views: dropped and recreated when a step ran,
//     when one is missing, when the fingerprint of their definitions recorded in row 25 `Des2`
//     is not the program's, or when the caller asks ("Database Update"); otherwise left alone.
//  4. The fee account's consistency pass, when the caller supplies it.
#pragma once

#include "core/Db.h"
#include "core/ProgramVersion.h"
#include "store/Schema.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace school {

// The oldest numbered step; the newest is kLatestSchemaStep (store/Schema.h), where a
// database created whole by ensureSchema() starts.
constexpr int kFirstSchemaStep = 100;
// The numbered steps, oldest first.
QList<int> schemaSteps();

struct UpgradeOptions {
    ProgramVersion program = ProgramVersion::current();
    // "Update All": run every step again, from the first (after the version check).
    bool rerunAllSteps = false;
    // The active session, for steps that need it; empty: read from Sessions.
    QString currentSession;
    // Recreate the views even when they are up to date ("Database Update", "Update All").
    bool rebuildViews = false;
    // Run last, after the views exist (the fee account's consistency pass).
    std::function<void(Db&)> afterViews;
};

struct UpgradeResult {
    enum class Outcome {
        UpToDate,   // no step was due; views rebuilt if they had changed
        Upgraded,   // one or more steps ran; views rebuilt
        Refused,    // the database belongs to a newer program: nothing was changed
        Failed,     // a step or the final work failed; see message
    };
    Outcome outcome = Outcome::UpToDate;
    int stepBefore = 0;       // step reached when the run started
    int stepAfter = 0;        // step reached when it ended
    QList<int> stepsRun;      // steps completed in this run
    int failedStep = 0;       // the step that failed, 0 when none did
    ProgramVersion databaseVersion;   // the version recorded before the run (0.0.0: none)
    QString title;            // caption of the message box, when there is a message
    QString message;          // what to tell the user; empty when all went well

    bool ok() const { return outcome == Outcome::UpToDate || outcome == Outcome::Upgraded; }
    // The program must not go on with this database.
    bool refused() const { return outcome == Outcome::Refused; }
};

// The text refusing an older program, as the program has always shown it.
QString oldVersionMessage();
QString oldVersionTitle();

// The step reached (row 25 `Valu`; a missing row, NULL or unreadable text count as 0).
int schemaStepReached(Db& db);
// The program version recorded in row 25 `Valu2`, when it can be read.
std::optional<ProgramVersion> recordedProgramVersion(Db& db);
UpgradeResult RunSchemaUpgrade(Db& db);
UpgradeResult RunSchemaUpgrade(Db& db, const UpgradeOptions& options);

// Menu "Database Update".
UpgradeResult DatabaseUpdate(Db& db, UpgradeOptions options = {});
// Menu "Update All": every step again from the first, once the version check has passed.
UpgradeResult UpdateAll(Db& db, UpgradeOptions options = {});

} // namespace school
