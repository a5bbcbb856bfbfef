/*
 * Keeps the school's levels, classes and sections. It hands out next ids, saves a row by inserting
 * it or overwriting the row of that id, and refuses deletes while other tables still refer to the
 * row. It also supplies pick lists, names, and grid and report queries. Every save and delete
 * first checks a right of the Admission and Withdrawal section, then works inside one transaction.
 * The existence or in-use checks and the write therefore run in that same transaction. A class
 * must point to an existing level and a section to an existing class.
 */
#include "academics/AcademicStructure.h"

#include "core/InUse.h"
#include "core/Refusal.h"

namespace school::academics {

namespace {

// All rights here are checked against this one section.
constexpr Section kStructureSection = Section::AdmissionWithdrawal;

// Save right for a new row; Save and Edit for overwriting one.
bool rowExists(Db& db, const QString& table, const QString& key, qint64 id)
{
    // The table and key column are formatted into the SQL through identifier(); only the id is
    // bound. found() is true when the select returns a row.
    return db.lookup(QStringLiteral("select %1 from %2 where %1 = ?").arg(identifier(key), identifier(table)), {id})
        .found();
}

// Runs the use checks with the given binds and throws a Delete refusal whose message lists what
// was found under head; returns quietly when nothing refers to the row.
void refuseWhenUsed(Db& db, const QString& head, const std::vector<UseCheck>& checks, const QVariantList& binds)
{
    const auto uses = findUses(db, checks, binds);
    if (!uses.empty())
        throw Refusal(QStringLiteral("Delete"), inUseMessage(head, uses));
}

} // namespace

qint64 nextLevelId(Db& db) { return NextNumber(db, QStringLiteral("ELevels"), QStringLiteral("ELID")); }
qint64 nextClassId(Db& db) { return NextNumber(db, QStringLiteral("Classes"), QStringLiteral("ClassID")); }
qint64 nextSectionId(Db& db) { return NextNumber(db, QStringLiteral("Sect"), QStringLiteral("SecID")); }

qint64 saveLevel(Db& db, const UserRights& rights, const LevelInput& in)
{
    // The Save right is checked before any input is read, so a user without it is refused even for
    // a blank form.
    requireRight(rights, kStructureSection, Right::Save);
    const qint64 id = requiredNumber(in.id, QStringLiteral("ELID"), QStringLiteral("txtLevelID"));
    // An id above kMaxLevelId (6 or more) is refused before anything is written.
    if (id > kMaxLevelId)
        throw Refusal(QStringLiteral("Levels"), QStringLiteral("You cannot add more than 5 levels."),
                      QStringLiteral("txtLevelID"));
    const QString name = requiredText(in.name, QStringLiteral("Level Name "), QStringLiteral("txtLevelName"));

    Transaction tx(db);
    // Whether the id is taken decides both insert or update and which rights apply; looking it up
    // inside the transaction keeps that answer valid for the write.
    const bool existing = rowExists(db, QStringLiteral("ELevels"), QStringLiteral("ELID"), id);
    requireSaveRights(rights, kStructureSection, existing);
    if (existing)
        db.exec(QStringLiteral("update ELevels set LevelName = ? where ELID = ?"), {name, id});
    else
        db.exec(QStringLiteral("insert into ELevels (ELID, LevelName) values (?, ?)"), {id, name});
    tx.commit();
    return id;
}

qint64 saveClass(Db& db, const UserRights& rights, const ClassInput& in)
{
    requireRight(rights, kStructureSection, Right::Save);
    const qint64 id = requiredNumber(in.id, QStringLiteral("ID"), QStringLiteral("txtClassID"));
    const QString name = requiredText(in.name, QStringLiteral("Class Name "), QStringLiteral("txtClassName"));
    // The level comes from a combo box's item data; unset, null or blank data all count as no
    // level chosen.
    if (!in.levelId.isValid() || in.levelId.isNull() || in.levelId.toString().trimmed().isEmpty())
        throw blankField(QStringLiteral("Levels "), QStringLiteral("cboLevel"));
    const qint64 level = in.levelId.toLongLong();

    Transaction tx(db);
    // A level id with no row is refused with the same blank-level message as no choice at all.
    if (!rowExists(db, QStringLiteral("ELevels"), QStringLiteral("ELID"), level))
        throw blankField(QStringLiteral("Levels "), QStringLiteral("cboLevel"));
    const bool existing = rowExists(db, QStringLiteral("Classes"), QStringLiteral("ClassID"), id);
    requireSaveRights(rights, kStructureSection, existing);
    if (existing)
        db.exec(QStringLiteral("update Classes set Name = ?, CLevel = 'S', ELID = ? where ClassID = ?"),
                {name, level, id});
    else
        db.exec(QStringLiteral("insert into Classes (ClassID, Name, CLevel, ELID) values (?, ?, 'S', ?)"),
                {id, name, level});
    tx.commit();
    return id;
}

qint64 saveSection(Db& db, const UserRights& rights, const SectionInput& in)
{
    requireRight(rights, kStructureSection, Right::Save);
    if (!in.classId.isValid() || in.classId.isNull() || in.classId.toString().trimmed().isEmpty())
        throw blankField(QStringLiteral("Class"), QStringLiteral("cboClass"));
    const qint64 classId = in.classId.toLongLong();
    const qint64 id = requiredNumber(in.id, QStringLiteral("ID"), QStringLiteral("txtSecID"));
    const QString name = requiredText(in.name, QStringLiteral("Section Name "), QStringLiteral("txtSecName"));
    // A blank gender becomes Boys; any other text must match an entry of sectionGenders() exactly,
    // so "boys" in lower case is refused.
    const QString gender = in.gender.trimmed().isEmpty() ? QStringLiteral("Boys") : in.gender.trimmed();
    if (!sectionGenders().contains(gender))
        throw Refusal(QStringLiteral("Section Gender"), QStringLiteral("Choose Boys, Girls or Mixed."),
                      QStringLiteral("cboGender"));

    Transaction tx(db);
    // A class id with no row is refused with the blank-class message, as when none is chosen.
    if (!rowExists(db, QStringLiteral("Classes"), QStringLiteral("ClassID"), classId))
        throw blankField(QStringLiteral("Class"), QStringLiteral("cboClass"));
    const bool existing = rowExists(db, QStringLiteral("Sect"), QStringLiteral("SecID"), id);
    requireSaveRights(rights, kStructureSection, existing);
    if (existing)
        db.exec(QStringLiteral("update Sect set NAME = ?, ClassID = ?, SecGender = ? where SecID = ?"),
                {name, classId, gender, id});
    else
        db.exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID, SecGender) values (?, ?, ?, ?)"),
                {id, name, classId, gender});
    tx.commit();
    return id;
}

void deleteLevel(Db& db, const UserRights& rights, qint64 levelId)
{
    requireRight(rights, kStructureSection, Right::Delete);
    Transaction tx(db);
    // A level is refused while any class points to it; no other table is checked.
    refuseWhenUsed(db, QStringLiteral("Level is in use. Cannot delete."),
                   {{QStringLiteral("Classes"), QStringLiteral("ELID = ?"), QStringLiteral("classes")}}, {levelId});
    db.exec(QStringLiteral("delete from ELevels where ELID = ?"), {levelId});
    tx.commit();
}

void deleteClass(Db& db, const UserRights& rights, qint64 classId)
{
    requireRight(rights, kStructureSection, Right::Delete);
    Transaction tx(db);
    // A pupil counts when his class or his section belongs to this class.
    const QString inClass = QStringLiteral("ClassID = ? or SecID in (select SecID from Sect where ClassID = ?)");
    refuseWhenUsed(db, QStringLiteral("Class ID is in use. Cannot delete."),
                   {{QStringLiteral("Student"), inClass, QStringLiteral("pupils")},
                    {QStringLiteral("Withdraw"), inClass, QStringLiteral("withdrawn pupils")},
                    {QStringLiteral("Fee"), QStringLiteral("ClassID = ?"), QStringLiteral("fee structures")},
                    {QStringLiteral("MonthFee"), QStringLiteral("ClassID = ?"), QStringLiteral("monthly fee rows")},
                    {QStringLiteral("Subjects"), QStringLiteral("ClassID = ?"), QStringLiteral("subjects")}},
                   {classId, classId});
    // Sections are deleted before the class, inside the same transaction as the in-use checks.
    db.exec(QStringLiteral("delete from Sect where ClassID = ?"), {classId});
    db.exec(QStringLiteral("delete from Classes where ClassID = ?"), {classId});
    tx.commit();
}

void deleteSection(Db& db, const UserRights& rights, qint64 sectionId)
{
    requireRight(rights, kStructureSection, Right::Delete);
    Transaction tx(db);
    // Only pupils, withdrawn pupils and monthly fee rows block deleting a section.
    refuseWhenUsed(db, QStringLiteral("Section ID is in use. Cannot delete."),
                   {{QStringLiteral("Student"), QStringLiteral("SecID = ?"), QStringLiteral("pupils")},
                    {QStringLiteral("Withdraw"), QStringLiteral("SecID = ?"), QStringLiteral("withdrawn pupils")},
                    {QStringLiteral("MonthFee"), QStringLiteral("SecID = ?"), QStringLiteral("monthly fee rows")}},
                   {sectionId});
    db.exec(QStringLiteral("delete from Sect where SecID = ?"), {sectionId});
    tx.commit();
}

QStringList sectionGenders()
{
    return {QStringLiteral("Boys"), QStringLiteral("Girls"), QStringLiteral("Mixed")};
}

std::vector<ListItem> levelItems(Db& db)
{
    return FillListItems(db, QStringLiteral("select ELID, LevelName from ELevels order by ELID"), {}, true, false);
}

std::vector<ListItem> classItems(Db& db)
{
    return FillListItems(db, QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}, true, false);
}

std::vector<ListItem> sectionItems(Db& db, const QVariant& classId)
{
    // An unset or null class lists every section of the school rather than none.
    if (!classId.isValid() || classId.isNull())
        return FillListItems(db, QStringLiteral("select SecID, NAME from Sect order by SecID"), {}, true, false);
    return FillListItems(db, QStringLiteral("select SecID, NAME from Sect where ClassID = ? order by SecID"),
                         {classId.toLongLong()}, true, false);
}

QString className(Db& db, const QVariant& classId)
{
    // No id gives an empty name without running a query.
    if (!classId.isValid() || classId.isNull())
        return {};
    return db.lookup(QStringLiteral("select Name from Classes where ClassID = ?"), {classId.toLongLong()}).text();
}

QString sectionName(Db& db, const QVariant& sectionId)
{
    if (!sectionId.isValid() || sectionId.isNull())
        return {};
    return db.lookup(QStringLiteral("select NAME from Sect where SecID = ?"), {sectionId.toLongLong()}).text();
}

Query levelGrid()
{
    return {QStringLiteral("select ELID, LevelName from ELevels order by ELID"), {}};
}

Query classGrid()
{
    // Inner join: a class whose level row is missing does not appear in the grid.
    return {QStringLiteral("select Classes.ClassID, Classes.Name, ELevels.ELID, ELevels.LevelName from Classes "
                           "inner join ELevels on Classes.ELID = ELevels.ELID order by Classes.ClassID"),
            {}};
}

Query sectionGrid(const QVariant& classId)
{
    // Without a class, -1 is bound, so the grid shows no rows unless a class numbered -1 exists.
    const qint64 id = (classId.isValid() && !classId.isNull()) ? classId.toLongLong() : -1;
    return {QStringLiteral("select Sect.SecID, Sect.NAME, Sect.ClassID, Classes.Name as ClassName, Sect.SecGender "
                           "from Sect inner join Classes on Sect.ClassID = Classes.ClassID "
                           "where Sect.ClassID = ? order by Sect.SecID"),
            {id}};
}

Query classReportQuery()
{
    return {QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}};
}

// The same query as classReportQuery; the section report prints these as the parent rows.
Query sectionReportParents()
{
    return {QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}};
}

Query sectionReportChildren()
{
    // Every section of the school in one result; the report links each to its class through
    // ClassID.
    return {QStringLiteral("select SecID, ClassID, Classes, NAME, SecGender from Sect order by SecID"), {}};
}

} // namespace school::academics
