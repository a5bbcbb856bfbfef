// The fee structure: one row of Fee per class and session with the amount of every head.
// Structures of past sessions are read-only; a class has at most one structure per session.
#pragma once

#include "fees/FeeHeads.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace school::fees {

using FeeAmounts = std::array<qint64, kFeeColumnCount>;

struct FeeStructure {
    qint64 id = 0;
    qint64 classId = 0;
    QString className;
    QString session;
    FeeAmounts amounts{};

    qint64 amount(FeeColumn c) const { return amounts[std::size_t(c)]; }
    void setAmount(FeeColumn c, qint64 v) { amounts[std::size_t(c)] = v; }
};

// What the structure screen sends to be saved: the boxes' text as typed.
struct FeeStructureForm {
    std::optional<qint64> editingId;   // the structure loaded for editing; none for a new one
    qint64 classId = 0;                // 0 when no class is chosen
    QString session;
    std::array<QString, kFeeColumnCount> text;

    QString& box(FeeColumn c) { return text[std::size_t(c)]; }
};

// The object name of a head's box on the structure screen ("txtTutionF"), the field a
// refused amount names.
QString feeBoxName(FeeColumn c);

// The amounts of the boxes: digits only; empty boxes are 0 except promotion, admission,
// computer, event ("Enter Fee Please") and hostel fee ("Enter Hostel Fee Please"), which must
// be filled. Throws a Refusal naming the first box refused.
FeeAmounts parseFeeAmounts(const std::array<QString, kFeeColumnCount>& text);

class FeeStructures {
public:
    // The ID the next new structure will take (largest + 1, 1 for none).
    static qint64 nextId(Db& db);
    static std::optional<FeeStructure> byId(Db& db, qint64 id);
    // The class's structure for a session (the first by ID).
    static std::optional<FeeStructure> forClass(Db& db, qint64 classId, const QString& session);
    static std::vector<FeeStructure> forSession(Db& db, const QString& session);

    // Saves the form. Needs the Save right of "Fee Defining" (and the Edit right to change an
    // existing structure); only the current session can be changed; a class already having a
    // structure for the session is refused. A new structure takes the next ID inside the
    // transaction. Returns the row as stored.
    static FeeStructure save(Db& db, const UserRights& rights, const QString& currentSession, const FeeStructureForm& form);
    // Deletes a structure of the current session (Delete right of "Fee Defining").
    static void remove(Db& db, const UserRights& rights, const QString& currentSession, qint64 id);

    // Copies every structure of one session into another under new IDs (session change);
    // classes that already have a structure in the new session keep theirs. Returns the count.
    static int copyToSession(Db& db, const QString& fromSession, const QString& toSession);

    // The grid of the structure screen and its column titles.
    static std::vector<Row> gridRows(Db& db, const QString& session);
    static QStringList gridHeaders();
    // The rows of the printed structure and their column titles.
    static std::vector<Row> reportRows(Db& db, const QString& session);
    static QStringList reportHeaders();

    // The sessions, newest first.
    static QStringList sessions(Db& db);
};

} // namespace school::fees
