// Named groups of active pupils, one group each; group 0 "General" holds every ungrouped
// pupil. Rights: the section "Admission and Withdrawal".
#pragma once

#include "academics/AcademicStructure.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <QVariant>

namespace school::academics {

inline constexpr qint64 kGeneralGroup = 0;

qint64 nextGroupId(Db& db);

// Adds the group, or renames the group of that number (Save; renaming also Edit). A blank
// name is refused with "Enter group name please".
qint64 saveGroup(Db& db, const UserRights& rights, qint64 gid, const QString& name);

// Delete right. Group 0 is never deleted; a group that still has pupils is refused with
// "This group contains N records therefore cannot be deleted."; the count and the delete run
// in one transaction. Pupils are never deleted.
void deleteGroup(Db& db, const UserRights& rights, qint64 gid);

// Moves an active pupil into a group (Save right); false when there is no such active pupil.
bool assignToGroup(Db& db, const UserRights& rights, qint64 stid, qint64 gid);
// Puts the pupil back into group 0 (Save right).
void removeFromGroup(Db& db, const UserRights& rights, qint64 stid);

std::vector<ListItem> groupItems(Db& db);
QString groupName(Db& db, qint64 gid);

// Optional filters: an invalid class or section means any.
struct GroupFilter {
    qint64 gid = 0;
    QVariant classId;
    QVariant sectionId;
};
Query groupGrid();                                  // GID, GroupName
Query groupMembers(const GroupFilter& f);           // StID, Name, ClassName, SecName, GID
struct PupilSearch {
    QVariant classId;
    QVariant sectionId;
    QString name;       // part of the name, any case; % and _ match themselves
};
Query pupilsToAdd(const PupilSearch& s);            // StID, Name, FName, ClassName, SecName, GID

// rptStudGroup: StID, Name, FName, ClassName, SecName of the members.
Query groupReportQuery(const GroupFilter& f);
// Label10 of the report: "Group Name : " + group, then ",   Class :" + class and
// ",   Section :" + section when chosen.
QString groupReportCaption(const QString& group, const QString& className, const QString& sectionName);

} // namespace school::academics
