/*
 * Keeps the general contact list: groups in PersonGroup and persons in Persons, both keyed by
 * numbers the caller supplies. Both save functions check the Save right first and the Edit right
 * only once the key is found, so adding needs Save and changing needs both. Input is trimmed and
 * checked before the transaction opens. A person must belong to a group that exists, group 0 when
 * none is chosen. `personList` and `personsReport` share one ordering helper.
 */
#include "students/Persons.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"
#include "store/ColumnLimits.h"

namespace school::students {

namespace {

// Groups and persons are guarded by the Admission and Withdrawal section.
constexpr Section kContactSection = Section::AdmissionWithdrawal;

// One refusal text for every invalid box; only the field name differs, so the screen can focus
// that box.
Refusal invalidEntry(const char* field)
{
    return Refusal(QStringLiteral("Invalid"), QStringLiteral("Entry is Invalid"), QString::fromLatin1(field));
}

QString personOrderBy(PersonOrder order)
{
    // Name order adds PID so persons with the same name keep a fixed order.
    return order == PersonOrder::Name ? QStringLiteral(" order by PName, PID") : QStringLiteral(" order by PID");
}

} // namespace

qint64 nextPersonGroupNumber(Db& db)
{
    // The seed group is 0: the first group added after it is 1.
    return NextNumber(db, QStringLiteral("PersonGroup"), QStringLiteral("GID"));
}

void savePersonGroup(Db& db, const UserRights& rights, qint64 gid, const QString& name)
{
    requireRight(rights, kContactSection, Right::Save);
    // A name of spaces only is blank.
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Refusal(QStringLiteral("Group Name"), QStringLiteral("Enter group name please"), QStringLiteral("txtGroupName"));
    checkTextLengths(QStringLiteral("PersonGroup"), {{"GroupName", n, QStringLiteral("Group Name"), QStringLiteral("txtGroupName")}});
    // Group 0 is accepted, so the seed group can be renamed; negatives and numbers above
    // `kMaxNumber` are refused.
    if (gid < 0 || gid > kMaxNumber)
        throw Refusal(QStringLiteral("Group ID"), QStringLiteral("The group number is out of range."), QStringLiteral("txtGID"));
    Transaction tx(db);
    // The Edit right is asked only when the group already exists, that is, when this save renames
    // it.
    if (db.lookup(QStringLiteral("select GID from PersonGroup where GID = ?"), {gid}).found()) {
        requireRight(rights, kContactSection, Right::Edit);
        db.exec(QStringLiteral("update PersonGroup set GroupName = ? where GID = ?"), {n, gid});
    } else {
        db.exec(QStringLiteral("insert into PersonGroup (GID, GroupName) values (?, ?)"), {gid, n});
    }
    tx.commit();
}

void deletePersonGroup(Db& db, const UserRights& rights, qint64 gid)
{
    requireRight(rights, kContactSection, Right::Delete);
    // Persons go before their group, both in one transaction, so neither delete is committed
    // without the other.
    Transaction tx(db);
    // The foreign key takes the persons along; said here too for databases whose old table
    // never got the link.
    db.exec(QStringLiteral("delete from Persons where GID = ?"), {gid});
    db.exec(QStringLiteral("delete from PersonGroup where GID = ?"), {gid});
    tx.commit();
}

Query personGroupGrid()
{
    return {QStringLiteral("select GID, GroupName from PersonGroup order by GID"), {}};
}

std::vector<ListItem> personGroupList(Db& db)
{
    return FillListItems(db, QStringLiteral("select GID, GroupName from PersonGroup order by GID"), {}, true, false);
}

qint64 nextPersonNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("Persons"), QStringLiteral("PID"));
}

std::optional<Person> loadPerson(Db& db, qint64 pid)
{
    // No row for the PID gives `std::nullopt`, not a default person.
    const auto r = db.rows(QStringLiteral("select PID, GID, PName, Address, CellNo, Act from Persons where PID = ?"), {pid});
    if (r.empty())
        return std::nullopt;
    const Row& row = r.front();
    Person p;
    p.pid = row.at(0).toLongLong();
    p.gid = row.at(1).toLongLong();
    p.name = row.at(2).toString();
    p.address = row.at(3).toString();
    p.cellNo = row.at(4).toString();
    // A NULL Act counts as active; only a stored 0 makes the person inactive.
    p.active = row.at(5).isNull() || row.at(5).toInt() != 0;
    return p;
}

qint64 savePerson(Db& db, const UserRights& rights, const PersonInput& in)
{
    requireRight(rights, kContactSection, Right::Save);
    const QString code = in.codeText.trimmed();
    bool isNumber = false;
    // The whole trimmed code must parse as an integer: "12a" and "" fail, and "0" or "-3" are
    // refused by the `pid <= 0` test.
    const qint64 pid = code.toLongLong(&isNumber);
    if (code.isEmpty() || !isNumber || pid <= 0)
        throw invalidEntry("txtPID");
    // After the sign check, `checkNumber` applies its own limits to the code.
    checkNumber(pid, QStringLiteral("Code"), QStringLiteral("txtPID"));
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        throw invalidEntry("txtName");
    const QString address = in.address.trimmed();
    if (address.isEmpty())
        throw invalidEntry("txtAddress");
    // A blank contact number is stored as "0", so the length check and the row always have a
    // value.
    const QString cell = in.cellNo.trimmed().isEmpty() ? QStringLiteral("0") : in.cellNo.trimmed();
    checkTextLengths(QStringLiteral("Persons"), {{"PName", name, QStringLiteral("Name"), QStringLiteral("txtName")},
                                                 {"Address", address, QStringLiteral("Address"), QStringLiteral("txtAddress")},
                                                 {"CellNo", cell, QStringLiteral("Contact Number 1"), QStringLiteral("txtCell")}});
    // No group chosen means group 0, which must still exist as a PersonGroup row.
    const qint64 gid = in.gid.value_or(0);

    Transaction tx(db);
    // The group check runs inside the transaction, before any write.
    if (!db.lookup(QStringLiteral("select GID from PersonGroup where GID = ?"), {gid}).found())
        throw Refusal(QStringLiteral("Group Name"), QStringLiteral("Choose a group from the list please."),
                      QStringLiteral("cboGroup"));
    // An existing PID is changed only with the Edit right too; the update also moves the person to
    // the new group and sets Act.
    if (db.lookup(QStringLiteral("select PID from Persons where PID = ?"), {pid}).found()) {
        requireRight(rights, kContactSection, Right::Edit);
        db.exec(QStringLiteral("update Persons set PName = ?, Address = ?, CellNo = ?, GID = ?, Act = ? where PID = ?"),
                {name, address, cell, gid, in.active ? 1 : 0, pid});
    } else {
        db.exec(QStringLiteral("insert into Persons (PID, GID, PName, Address, CellNo, Act) values (?, ?, ?, ?, ?, ?)"),
                {pid, gid, name, address, cell, in.active ? 1 : 0});
    }
    tx.commit();
    return pid;
}

void deletePerson(Db& db, const UserRights& rights, qint64 pid)
{
    requireRight(rights, kContactSection, Right::Delete);
    // The PID is not looked up first: deleting one that is gone changes nothing.
    db.exec(QStringLiteral("delete from Persons where PID = ?"), {pid});
}

Query personList(PersonSearch by, const QString& text, PersonOrder order)
{
    QString sql = QStringLiteral("select PID, PName as Name, Address, CellNo as Contact from Persons");
    QVariantList binds;
    if (!text.trimmed().isEmpty()) {
        // The column name comes from fixed literals, never from the typed text; any value other
        // than Name or Address searches CellNo.
        const char* column = by == PersonSearch::Name ? "PName" : by == PersonSearch::Address ? "Address" : "CellNo";
        // Case is ignored on the stored side by lower(); '!' escapes wildcards in the pattern.
        sql += QStringLiteral(" where lower(%1) like ? escape '!'").arg(QString::fromLatin1(column));
        binds << likeContains(text.trimmed());
    }
    // Blank text adds no filter, so every person is listed.
    return {sql + personOrderBy(order), binds};
}

StudentReport personsReport(PersonOrder order)
{
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptPersons"), QStringLiteral("General Contact List"));
    r.columns({{QStringLiteral("Code"), 800, report::FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 2800},
               {QStringLiteral("Address"), 4300},
               {QStringLiteral("Contact Number"), 2000}});
    // Every field column is set to grow; the labels are not.
    for (auto& item : r.detail.items)
        if (item.kind == report::ItemKind::Field)
            item.grow();
    // The report reads every person, with no group or active filter.
    return {r, QStringLiteral("select PID, PName, Address, CellNo from Persons") + personOrderBy(order), {}};
}

} // namespace school::students
