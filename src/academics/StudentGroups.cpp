/*
 * Keeps named groups of pupils in STGroup and each pupil's group number in Student.GID, and builds
 * the queries that list groups, their members and the pupils who can be added. Every write first
 * checks a right of the admission and withdrawal section, and the writes that read before changing
 * do both inside one Transaction. The member, search and report queries share one join of active
 * pupils to their section and class. They also share the same optional class and section filters,
 * appended with their binds in placeholder order.
 */
#include "academics/StudentGroups.h"

#include "core/Refusal.h"
#include "core/DataHelpers.h"

namespace school::academics {

namespace {

constexpr Section kGroupSection = Section::AdmissionWithdrawal;

// A filter counts as chosen only when it holds non-blank text: an invalid or null QVariant, or one
// holding "  ", means any, while 0 or "0" is chosen and filters on 0.
bool chosen(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
}

// Shared tail of the member queries: only pupils with ACT = 1, and only those whose Sect and
// Classes rows exist since both joins are inner; callers append further conditions as " and ...".
const char* const kMemberJoins =
    " from Student inner join Sect on Student.SecID = Sect.SecID "
    "inner join Classes on Sect.ClassID = Classes.ClassID where Student.ACT = 1";

// Appends each placeholder together with its bind, section first and then class, so the bind list
// stays in the order of the question marks; IDs are bound as numbers, so chosen text that is not a
// number binds as 0.
void addPlaceFilters(QString& sql, QVariantList& binds, const QVariant& classId, const QVariant& sectionId)
{
    if (chosen(sectionId)) {
        sql += QStringLiteral(" and Student.SecID = ?");
        binds << sectionId.toLongLong();
    }
    if (chosen(classId)) {
        sql += QStringLiteral(" and Student.ClassID = ?");
        binds << classId.toLongLong();
    }
}

} // namespace

qint64 nextGroupId(Db& db)
{
    return NextNumber(db, QStringLiteral("STGroup"), QStringLiteral("GID"));
}

qint64 saveGroup(Db& db, const UserRights& rights, qint64 gid, const QString& name)
{
    requireRight(rights, kGroupSection, Right::Save);
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Refusal(QStringLiteral("Group Name"), QStringLiteral("Enter group name please"),
                      QStringLiteral("txtGroupName"));
    Transaction tx(db);
    // Existence is checked inside the transaction: a known GID becomes a rename and also needs
    // Edit, an unknown one is inserted with the given number. The trimmed name is stored and gid
    // is returned unchanged.
    const bool existing = db.lookup(QStringLiteral("select GID from STGroup where GID = ?"), {gid}).found();
    if (existing) {
        requireRight(rights, kGroupSection, Right::Edit);
        db.exec(QStringLiteral("update STGroup set GroupName = ? where GID = ?"), {n, gid});
    } else {
        db.exec(QStringLiteral("insert into STGroup (GID, GroupName) values (?, ?)"), {gid, n});
    }
    tx.commit();
    return gid;
}

void deleteGroup(Db& db, const UserRights& rights, qint64 gid)
{
    requireRight(rights, kGroupSection, Right::Delete);
    // Group 0 is refused before the transaction even when it holds no pupils, since
    // removeFromGroup puts pupils there.
    if (gid == kGeneralGroup)
        throw Refusal(QStringLiteral("Delete"),
                      QStringLiteral("The group \"General\" holds every ungrouped pupil and cannot be deleted."));
    Transaction tx(db);
    // Counts every Student row with this GID whether active or not, so a group still named by
    // withdrawn pupils is kept too; only a count of 0 lets the delete go ahead.
    const qint64 count = db.scalar(QStringLiteral("select count(*) from Student where GID = ?"), {gid}).toLongLong();
    if (count > 0)
        throw Refusal(QStringLiteral("Delete"),
                      QStringLiteral("This group contains %1 records therefore cannot be deleted.").arg(count));
    db.exec(QStringLiteral("delete from STGroup where GID = ?"), {gid});
    tx.commit();
}

bool assignToGroup(Db& db, const UserRights& rights, qint64 stid, qint64 gid)
{
    requireRight(rights, kGroupSection, Right::Save);
    Transaction tx(db);
    // The group must exist before a pupil is moved into it; an unknown GID is refused with the
    // focus hint for the group box.
    if (!db.lookup(QStringLiteral("select GID from STGroup where GID = ?"), {gid}).found())
        throw Refusal(QStringLiteral("Group Name"), QStringLiteral("Choose a group please."),
                      QStringLiteral("cboGroup"));
    // Only an active pupil (ACT = 1) is updated; the affected-row count tells the caller whether
    // such a pupil existed, so an unknown or withdrawn sTID gives false and changes nothing.
    const int n = db.execAffected(QStringLiteral("update Student set GID = ? where sTID = ? and ACT = 1"), {gid, stid});
    tx.commit();
    return n > 0;
}

void removeFromGroup(Db& db, const UserRights& rights, qint64 stid)
{
    requireRight(rights, kGroupSection, Right::Save);
    // Writes kGeneralGroup rather than clearing the column, so the pupil then appears among group
    // 0's members.
    db.exec(QStringLiteral("update Student set GID = ? where sTID = ?"), {kGeneralGroup, stid});
}

std::vector<ListItem> groupItems(Db& db)
{
    return FillListItems(db, QStringLiteral("select GID, GroupName from STGroup order by GID"), {}, true, false);
}

QString groupName(Db& db, qint64 gid)
{
    return db.lookup(QStringLiteral("select GroupName from STGroup where GID = ?"), {gid}).text();
}

Query groupGrid()
{
    return {QStringLiteral("select GID, GroupName from STGroup order by GID"), {}};
}

Query groupMembers(const GroupFilter& f)
{
    Query q;
    q.sql = QStringLiteral("select Student.StID, Student.Name, Classes.Name as ClassName, Sect.NAME as SecName, "
                           "Student.GID") +
            QLatin1String(kMemberJoins) + QStringLiteral(" and Student.GID = ?");
    // The group number is bound first because its placeholder comes before those added by
    // addPlaceFilters.
    q.binds << f.gid;
    addPlaceFilters(q.sql, q.binds, f.classId, f.sectionId);
    // Ordering by name and then sTID keeps pupils with the same name in a fixed order.
    q.sql += QStringLiteral(" order by Student.Name, Student.sTID");
    return q;
}

Query pupilsToAdd(const PupilSearch& s)
{
    Query q;
    q.sql = QStringLiteral("select Student.StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                           "Sect.NAME as SecName, Student.GID") +
            QLatin1String(kMemberJoins);
    // A blank or all-space name adds no condition; otherwise the trimmed text goes through
    // likeContains and is matched against the lower-cased name with '!' as the LIKE escape
    // character.
    if (!s.name.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and lower(Student.Name) like ? escape '!'");
        q.binds << likeContains(s.name.trimmed());
    }
    addPlaceFilters(q.sql, q.binds, s.classId, s.sectionId);
    q.sql += QStringLiteral(" order by Student.Name, Student.sTID");
    return q;
}

Query groupReportQuery(const GroupFilter& f)
{
    Query q;
    q.sql = QStringLiteral("select Student.StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                           "Sect.NAME as SecName") +
            QLatin1String(kMemberJoins) + QStringLiteral(" and Student.GID = ?");
    q.binds << f.gid;
    addPlaceFilters(q.sql, q.binds, f.classId, f.sectionId);
    q.sql += QStringLiteral(" order by Student.Name, Student.sTID");
    return q;
}

QString groupReportCaption(const QString& group, const QString& className, const QString& sectionName)
{
    // Trimmed class and section names are added only when not blank: group "Sports", class " V "
    // and an empty section give "Group Name : Sports,   Class :V"; the group name is used
    // untrimmed.
    QString s = QStringLiteral("Group Name : ") + group;
    if (!className.trimmed().isEmpty())
        s += QStringLiteral(",   Class :") + className.trimmed();
    if (!sectionName.trimmed().isEmpty())
        s += QStringLiteral(",   Section :") + sectionName.trimmed();
    return s;
}

} // namespace school::academics
