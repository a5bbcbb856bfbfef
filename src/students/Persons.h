// The general contact list: persons outside the register, in groups (PersonGroup, Persons).
// Deleting a group deletes its persons. Rights: saving and deleting follow the section
// "Admission and Withdrawal".
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "students/StudentReports.h"

#include <QString>
#include <optional>
#include <vector>

namespace school::students {

// ---- groups ---------------------------------------------------------------------------------

qint64 nextPersonGroupNumber(Db& db);
// A blank name is refused ("Enter group name please", title "Group Name"). A new number adds
// the group (Save), an existing one renames it (Save and Edit).
void savePersonGroup(Db& db, const UserRights& rights, qint64 gid, const QString& name);
// Deletes the group and every person in it (Delete right).
void deletePersonGroup(Db& db, const UserRights& rights, qint64 gid);
Query personGroupGrid();                       // GID, GroupName by number
std::vector<ListItem> personGroupList(Db& db);  // "id + six spaces + name"

// ---- persons --------------------------------------------------------------------------------

struct Person {
    qint64 pid = 0;
    qint64 gid = 0;
    QString name;
    QString address;
    QString cellNo;
    bool active = true;
};

qint64 nextPersonNumber(Db& db);
std::optional<Person> loadPerson(Db& db, qint64 pid);

struct PersonInput {
    QString codeText;       // "Code" as typed (digits)
    QString name;
    QString address;
    QString cellNo;         // blank: "0"
    std::optional<qint64> gid;   // none chosen: group 0 "General"
    bool active = true;
};
// "Entry is Invalid" (title "Invalid") for a blank or non-numeric code, a blank name or a
// blank address, on that box. A new code adds the person (Save); an existing one is changed
// (Save and Edit): name, address, contact number, group and active flag. Returns the code.
qint64 savePerson(Db& db, const UserRights& rights, const PersonInput& in);
void deletePerson(Db& db, const UserRights& rights, qint64 pid);

enum class PersonSearch { Name, Address, ContactNumber };
enum class PersonOrder { Name, SerialNo };
// PID, PName, Address, CellNo; narrowed to the persons whose chosen column contains `text`.
Query personList(PersonSearch by, const QString& text, PersonOrder order);

// rptPersons: code, name, address and contact number of every person.
StudentReport personsReport(PersonOrder order);

} // namespace school::students
