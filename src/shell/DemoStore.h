// The demo school's small registers and its store: parental instructions and complaints for a
// few pupils, a contact list in groups, suppliers, stock categories and items, and purchase
// cards that build the suppliers' accounts, all entered through their own logic functions.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>

namespace school::demo {

struct DemoCounts;

// Fills counts.instructions, complaints, contacts, suppliers, stockItems and purchaseCards.
void makeDemoStore(Db& db, const UserRights& rights, const QDate& today, DemoCounts& counts);

} // namespace school::demo
