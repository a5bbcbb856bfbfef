// The school's identity kept in the options table: name, head, contact numbers, address, type,
// web site, e-mail and city (options rows 2 to 9 and 19, column Valu).
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <optional>

namespace school {

struct InstitutionFields {
    QString name;          // row 2
    QString head;          // row 3
    QString contact;       // row 4
    QString headContact;   // row 5
    QString address;       // row 6
    QString type;          // row 7
    QString website;       // row 8
    QString email;         // row 9
    QString city;          // row 19
};

// Adds every missing options row from 1 to 20 with its description (1 "Logo", 2 "Name", ...,
// 10 to 20 a single space). Rows that exist are left alone, whatever their numbers.
void ensureInstitutionRows(Db& db);
// The boxes' contents; a NULL value reads as empty.
InstitutionFields loadInstitution(Db& db);
// "Enter institution Name Please" when the name is blank; nothing otherwise.
std::optional<QString> institutionProblem(const InstitutionFields& f);
bool canEditInstitution(const UserRights& rights);
// Writes the trimmed texts into rows 2 to 9 and 19 in one transaction (missing rows are
// added). Needs the save and edit rights of General Sections; throws RightsError, DbError, or
// std::invalid_argument with the message above when the name is blank.
void saveInstitution(Db& db, const UserRights& rights, const InstitutionFields& f);

// The school name printed on exam cards and ID cards: options row 22 Valu2 when it holds a
// name, else the school's name (row 2). A NULL, blank or "0" in row 22 counts as unset ("0" is
// the default the dashboard writes into empty rows).
QString cardSchoolName(Db& db);

// Title line of the dashboard: name + two spaces + city.
QString institutionTitle(const InstitutionFields& f);

} // namespace school
