// The database views that screens and reports read. The program owns their text: an upgrade
// that finds them changed (a new version, a step that took them away) drops and recreates all
// of them in one transaction, and "Database Update" always does, so a view changed by hand in
// the database is replaced too; other workstations never find one missing.
#pragma once

#include "core/Db.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace school {

struct ViewDef {
    QString name;
    QString select;        // the SELECT the view stands for; portable SQL
    QStringList uses;      // other views it reads (they come earlier in viewDefinitions())
};

// Every view, in creation order: a view comes after every view it reads.
const std::vector<ViewDef>& viewDefinitions();
QStringList viewNames();

// Drops and recreates every view inside one transaction (a savepoint when the caller already
// holds one). Throws DbError naming the view that could not be made; nothing changes then.
void CreateViews(Db& db);
// The same two halves, for a caller that runs them inside its own transaction.
void dropViews(Db& db);
void createViews(Db& db);

// A fingerprint of every view's name and text, in creation order. The upgrade records it in
// the database beside the views it made (options row 25 `Des2`) and rebuilds the views at a
// login only when the program's definitions differ from it or a view is missing.
QString viewDefinitionsFingerprint();
// True when every view of viewDefinitions() is in the database (one catalog query).
bool allViewsExist(Db& db);

// Balances of the fee account are carried by the program's own fee engine, not by a
// procedure stored in the database, so there is no procedure to install. Kept so that the
// upgrade reads as it always did; returns what it did (nothing) for the record.
QString CreatProcedures(Db& db);

} // namespace school
