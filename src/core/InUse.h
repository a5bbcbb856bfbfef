// Checks that a row is not referred to elsewhere before it is deleted, and the message that
// names what still uses it. Counts run on the caller's transaction, so the check and the
// delete see the same data.
#pragma once

#include "core/Db.h"

#include <QString>
#include <optional>
#include <vector>

namespace school {

// One place that may refer to the row: a table, a condition with `?` placeholders (all bound
// to the same values) and what the rows are called in the message ("pupils").
struct UseCheck {
    QString table;
    QString condition;
    QString what;
};

struct Use {
    QString what;
    qint64 count = 0;
};

// The checks that find rows, with their counts. Errors are raised (a failed check never
// reads as "not in use").
std::vector<Use> findUses(Db& db, const std::vector<UseCheck>& checks, const QVariantList& binds);

// `head` followed by a line naming the users: "Used by: pupils (3), subjects (5)."
QString inUseMessage(const QString& head, const std::vector<Use>& uses);

// A whole number typed into a digits-only box; empty when blank or not a number.
std::optional<qint64> parseWholeNumber(const QString& text);

} // namespace school
