// A pupil's fee concession (at most one Concession row per pupil) and the sibling discounts.
#pragma once

#include "fees/FeeHeads.h"
#include "fees/FeeStructure.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace school::fees {

// ---- per-pupil concession -------------------------------------------------------------------

// The concession types offered for each head: "Non", "Optional", "Half", "Full".
const QStringList& concessionTypes();
// The amount a type gives: "Non" 0, "Half" the structure amount halved and rounded, "Full" the
// structure amount, "Optional" (or anything else) the amount typed.
double concessionAmountForType(const QString& type, qint64 structureAmount, double typed);

struct ConcessionEntry {
    QString type = QStringLiteral("Non");   // the label written beside the amount
    double amount = 0;
};

struct Concession {
    std::array<ConcessionEntry, kConcessionHeadCount> heads;   // in kConcessionHeads order
    QString reason;

    ConcessionEntry& head(ConcessionHead h) { return heads[std::size_t(h)]; }
    const ConcessionEntry& head(ConcessionHead h) const { return heads[std::size_t(h)]; }
};

// True when the two give the same amounts, types (a blank type is "Non") and reason.
bool sameConcession(const Concession& a, const Concession& b);

// The one place a pupil's concession is written, whichever screen asks (the admission screen's
// save and its Concession tab included): a concession is money off, so it needs the rights of
// "Fee Concession", never those of the screen it is typed on.
class Concessions {
public:
    static std::optional<Concession> load(Db& db, qint64 stid);
    // Creates or replaces the pupil's concession and marks the pupil as having one. Needs the
    // Save right of "Fee Concession" (and Edit to change an existing one). An empty reason is
    // refused: "Enter reason for concession please." (title "Concession"). A blank type is
    // stored as "Non".
    static void save(Db& db, const UserRights& rights, qint64 stid, const Concession& c);
    // Removes the pupil's concession and clears his mark (Delete right of "Fee Concession").
    static void remove(Db& db, const UserRights& rights, qint64 stid);
    // The concession the pupil should have (none: no concession): saved or removed when it
    // differs from the stored one, with the rights that takes; nothing is written (and no right
    // is needed) when it is the same. True when something was written.
    static bool put(Db& db, const UserRights& rights, qint64 stid, const std::optional<Concession>& c);
};

// ---- sibling discounts ------------------------------------------------------------------------

constexpr int kSiblingPositions = 10;
using SiblingRatios = std::array<int, kSiblingPositions>;

// "20 %" for 20; and back (the number before the first space; 0 for anything else).
QString siblingRatioText(int percent);
int siblingRatioValue(const QString& text);
// "1st Sibling student of highest class", "2nd Sibling", ... "10th Sibling".
QString siblingPositionCaption(int position);

struct SiblingApplyResult {
    int updated = 0;             // pupils whose tuition concession was written
    int withoutConcession = 0;   // pupils in positions 1 to 10 who have no Concession row
    int beyondTen = 0;           // pupils in position 11 or later (left unchanged)
};

class SiblingDiscounts {
public:
    // The stored percentage of positions 1 to 10 (0 for a missing row).
    static SiblingRatios load(Db& db);
    // Stores the ten percentages (Edit right of "Fee Concession": the rows exist).
    static void save(Db& db, const UserRights& rights, const SiblingRatios& ratios);
    // Writes the tuition concession of every active pupil of a sibling group in the session:
    // within a group the pupil of the highest class is position 1 (then the later date of birth,
    // then the higher section); position p gets tuition x p / 100 and the list's text as label.
    // `listTexts` are the ten lists as shown ("20 %"). Pupils without a Concession row are left
    // without one. Needs the Edit right of "Fee Concession".
    static SiblingApplyResult apply(Db& db, const UserRights& rights, const QString& session,
                                    const std::array<QString, kSiblingPositions>& listTexts);
};

} // namespace school::fees
