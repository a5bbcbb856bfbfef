// The database views that screens and reports read. The program owns their text: every
// upgrade drops and recreates all of them in one transaction, so a view that changed in a
// new version (or by hand in the database) is replaced, and other workstations never find
// one missing.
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

// Balances of the fee account are carried by the program's own fee engine, not by a
// procedure stored in the database, so there is no procedure to install. Kept so that the
// upgrade reads as it always did; returns what it did (nothing) for the record.
QString CreatProcedures(Db& db);

} // namespace school
