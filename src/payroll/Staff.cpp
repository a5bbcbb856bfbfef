/*
 * Keeps the staff register: staff categories, designations under them, employees in Emp and their
 * photographs in EmpPic. Each write checks the "Staff Basics" right, validates the typed values,
 * and then writes inside a Transaction that is committed only after every check in it has passed.
 * A refusal thrown before commit leaves nothing written. saveEmployee decides insert or update
 * from the number typed, the employee the form had loaded, and whether that number is already
 * taken. When it saves, it also makes sure the employee has a BalSheet row. Deletes of categories
 * and designations are refused while findUses reports rows still using them.
 */
#include "payroll/Staff.h"

#include "core/InUse.h"
#include "core/InputLimits.h"
#include "core/PersonPicture.h"
#include "core/Refusal.h"
#include "payroll/PayrollCommon.h"
#include "store/ColumnLimits.h"

#include <QFile>

namespace school::payroll {

namespace {

// The caller passes a query with one placeholder; the result is true when the lookup finds a row
// for `id`.
bool staffRowExists(Db& db, const QString& sql, qint64 id)
{
    return db.lookup(sql, {id}).found();
}

// Trims the text and gives `whenEmpty` for blank input. For example, a phone of "   " becomes
// "00", while " 0300 " becomes "0300".
QString placeholder(const QString& text, const QString& whenEmpty)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? whenEmpty : t;
}

} // namespace

// ---- categories and designations ---------------------------------------------------------

qint64 nextCategoryId(Db& db) { return NextNumber(db, QStringLiteral("StaffCateg"), QStringLiteral("CID")); }
qint64 nextDesignationId(Db& db) { return NextNumber(db, QStringLiteral("Designations"), QStringLiteral("DgID")); }

// The Save right is checked before anything is parsed. An ID that is not a whole number, or a
// blank name, returns false without touching the database. A bad number or an over-long name
// instead throws a refusal that names the field and its control.
bool saveCategory(Db& db, const UserRights& rights, const QString& idText, const QString& name)
{
    requireRight(rights, kStaffBasics, Right::Save);
    const auto id = parseWholeNumber(idText);
    if (!id || name.trimmed().isEmpty())
        return false;
    checkNumber(*id, QStringLiteral("Category ID"), QStringLiteral("txtCID"));
    checkTextLengths(QStringLiteral("StaffCateg"),
                     {{"CategName", name.trimmed(), QStringLiteral("Category Name"), QStringLiteral("txtCategName")}});
    // Whether the category exists is read inside the transaction, so the choice between update and
    // insert, and the rights it needs, rest on the data as it is at write time.
    Transaction tx(db);
    const bool existing = staffRowExists(db, QStringLiteral("select CID from StaffCateg where CID = ?"), *id);
    // An existing category is an overwrite, so requireSaveRights is told so and can ask for more
    // than the Save right already checked.
    requireSaveRights(rights, kStaffBasics, existing);
    if (existing)
        db.exec(QStringLiteral("update StaffCateg set CategName = ? where CID = ?"), {name.trimmed(), *id});
    else
        db.exec(QStringLiteral("insert into StaffCateg (CID, CategName) values (?, ?)"), {*id, name.trimmed()});
    tx.commit();
    return true;
}

// Follows the same steps as saveCategory, with one more: the category given must exist before the
// designation is looked at.
bool saveDesignation(Db& db, const UserRights& rights, const QString& idText, const QString& name, qint64 categoryId)
{
    requireRight(rights, kStaffBasics, Right::Save);
    const auto id = parseWholeNumber(idText);
    if (!id || name.trimmed().isEmpty())
        return false;
    checkNumber(*id, QStringLiteral("Desig. ID"), QStringLiteral("txtDgID"));
    checkTextLengths(QStringLiteral("Designations"),
                     {{"Designation", name.trimmed(), QStringLiteral("Designation"), QStringLiteral("txtDesignation")}});
    Transaction tx(db);
    // The category is checked before the designation's own existence, so a designation is never
    // written under a missing CID.
    if (!staffRowExists(db, QStringLiteral("select CID from StaffCateg where CID = ?"), categoryId))
        throw Refusal(QStringLiteral("Staff Category"), QStringLiteral("Choose the staff category of the designation."),
                      QStringLiteral("cboCateg"));
    const bool existing = staffRowExists(db, QStringLiteral("select DgID from Designations where DgID = ?"), *id);
    requireSaveRights(rights, kStaffBasics, existing);
    if (existing)
        db.exec(QStringLiteral("update Designations set Designation = ?, CID = ? where DgID = ?"),
                {name.trimmed(), categoryId, *id});
    else
        db.exec(QStringLiteral("insert into Designations (DgID, Designation, CID) values (?, ?, ?)"),
                {*id, name.trimmed(), categoryId});
    tx.commit();
    return true;
}

// Only the Delete right is needed. The check for uses and the delete run in one transaction, so
// both see the same data.
void deleteCategory(Db& db, const UserRights& rights, qint64 categoryId)
{
    requireRight(rights, kStaffBasics, Right::Delete);
    Transaction tx(db);
    // Counts rows with this CID in Emp (staff) and in Designations (designations). inUseMessage
    // builds the refusal text from those counts.
    const auto uses = findUses(db,
                               {{QStringLiteral("Emp"), QStringLiteral("CID = ?"), QStringLiteral("staff")},
                                {QStringLiteral("Designations"), QStringLiteral("CID = ?"), QStringLiteral("designations")}},
                               {categoryId});
    if (!uses.empty())
        throw Refusal(QStringLiteral("Delete"), inUseMessage(QStringLiteral("This Category is in use. Cannot delete."), uses));
    // Reached only when no row in either table uses the category.
    db.exec(QStringLiteral("delete from StaffCateg where CID = ?"), {categoryId});
    tx.commit();
}

// Opens no transaction of its own. The screen can call it before asking for confirmation, and
// deleteDesignation calls it again inside its transaction. Every Emp row counts, active or not.
std::optional<QString> designationInUse(Db& db, qint64 designationId)
{
    const auto uses = findUses(db, {{QStringLiteral("Emp"), QStringLiteral("Dgid = ?"), QStringLiteral("staff")}},
                               {designationId});
    if (uses.empty())
        return std::nullopt;
    return inUseMessage(QStringLiteral("This Designation is in use. Cannot delete."), uses);
}

void deleteDesignation(Db& db, const UserRights& rights, qint64 designationId)
{
    requireRight(rights, kStaffBasics, Right::Delete);
    Transaction tx(db);
    // The same message the screen may already have shown is thrown here as the refusal, titled
    // "Delete".
    if (const auto inUse = designationInUse(db, designationId))
        throw Refusal(QStringLiteral("Delete"), *inUse);
    db.exec(QStringLiteral("delete from Designations where DgID = ?"), {designationId});
    tx.commit();
}

std::vector<ListItem> categoryItems(Db& db)
{
    return FillListItems(db, QStringLiteral("select CID, CategName from StaffCateg order by CID"), {}, true, false);
}

std::vector<ListItem> designationItems(Db& db, qint64 categoryId)
{
    // Lists only the designations whose CID is the category given, so the designation box follows
    // the chosen category.
    return FillListItems(db, QStringLiteral("select DgID, Designation from Designations where CID = ? order by DgID"),
                         {categoryId}, true, false);
}

std::vector<ListItem> allDesignationItems(Db& db)
{
    return FillListItems(db, QStringLiteral("select DgID, Designation from Designations order by DgID"), {}, true, false);
}

// CategName is aliased to Category. designationGrid also shows its Designation under the heading
// Category.
Query categoryGrid() { return {QStringLiteral("select CID, CategName as Category from StaffCateg order by CID"), {}}; }
Query designationGrid()
{
    return {QStringLiteral("select DgID, Designation as Category, CID from Designations order by DgID"), {}};
}

// ---- employees ---------------------------------------------------------------------------

QStringList maritalStatuses()
{
    return {QStringLiteral("Single"), QStringLiteral("Engaged"), QStringLiteral("Married"), QStringLiteral("Divorced"),
            QStringLiteral("Widow")};
}

qint64 nextEmployeeId(Db& db) { return NextNumber(db, QStringLiteral("Emp"), QStringLiteral("EID")); }

// The checks run in the order the header lists and throw at the first failure. The optional phone,
// NIC and address are replaced by their placeholders before the length check, so the value
// measured is the one stored.
EmployeeSaveOutcome saveEmployee(Db& db, const UserRights& rights, const QString& user, const EmployeeForm& form)
{
    const EmployeeRecord& r = form.record;
    requireRight(rights, kStaffBasics, Right::Save);
    if (r.eid <= 0)
        throw blankField(QStringLiteral("Employee ID"), QStringLiteral("txtEID"));
    checkNumber(r.eid, QStringLiteral("Employee ID"), QStringLiteral("txtEID"));
    if (r.name.trimmed().isEmpty())
        throw blankField(QStringLiteral("Employee Name"), QStringLiteral("txtName"));
    if (r.fname.trimmed().isEmpty())
        throw blankField(QStringLiteral("Employee Father Name"), QStringLiteral("txtFName"));
    const QString phone = placeholder(r.phone, QStringLiteral("00"));
    const QString nic = placeholder(r.nic, QStringLiteral("00"));
    const QString address = placeholder(r.address, QStringLiteral("Non"));
    if (r.academic.trimmed().isEmpty())
        throw blankField(QStringLiteral("Academic Qalification"), QStringLiteral("txtAcademic"));
    if (r.prof.trimmed().isEmpty())
        throw blankField(QStringLiteral("Professional Qalification"), QStringLiteral("txtProf"));
    // The BPS must fall in 1 to 20. A loaded record with a null BPS comes back as 0 and is refused
    // here until it is corrected.
    if (r.bps < 1 || r.bps > 20)
        throw Refusal(QStringLiteral("BPS"), QStringLiteral("The BPS is a grade from 1 to 20."), QStringLiteral("txtBPS"));
    if (r.gender != QLatin1String("Male") && r.gender != QLatin1String("Female"))
        throw Refusal(QStringLiteral("Gender"), QStringLiteral("Choose Male or Female."), QStringLiteral("cboGender"));
    if (!maritalStatuses().contains(r.maritalStatus))
        throw Refusal(QStringLiteral("Marital Status"), QStringLiteral("Choose the marital status from the list."),
                      QStringLiteral("cboMStatus"));
    checkDate(r.dob, QStringLiteral("Date of Birth"), QStringLiteral("dtpDOB"));
    checkDate(r.doa, QStringLiteral("Date of Appointment"), QStringLiteral("dtpDOA"));
    // A leaving date is validated only for an inactive employee. For an active employee, a null
    // date is stored in DORet.
    if (!r.active)
        checkDate(r.leavingDate, QStringLiteral("Leaving Date"), QStringLiteral("dtpLeave"));
    // An active employee's remark is always stored as "...". An inactive one keeps the typed
    // remark, or "..." when it is blank.
    const QString remark = r.active ? QStringLiteral("...") : placeholder(r.remark, QStringLiteral("..."));
    const QString smsContact = r.smsContact.trimmed();
    // Any character in the trimmed SMS number that QChar::isDigit rejects, such as "+" or a space,
    // refuses the save.
    for (QChar c : smsContact)
        if (!c.isDigit())
            throw Refusal(QStringLiteral("SMS"), QStringLiteral("The mobile number takes digits only."),
                          QStringLiteral("txtSMSContact"));
    checkTextLengths(QStringLiteral("Emp"),
                     {{"Name", r.name.trimmed(), QStringLiteral("Name"), QStringLiteral("txtName")},
                      {"FName", r.fname.trimmed(), QStringLiteral("Father/ Husband Name"), QStringLiteral("txtFName")},
                      {"PhNo", phone, QStringLiteral("Phone No"), QStringLiteral("txtPhNo")},
                      {"NIC", nic, QStringLiteral("NIC No"), QStringLiteral("txtNIC")},
                      {"Address", address, QStringLiteral("Home Address"), QStringLiteral("txtAddress")},
                      {"Academic", r.academic.trimmed(), QStringLiteral("Accademic"), QStringLiteral("txtAcademic")},
                      {"Prof", r.prof.trimmed(), QStringLiteral("Professional"), QStringLiteral("txtProf")},
                      {"RetRem", remark, QStringLiteral("Remarks"), QStringLiteral("txtRetRem")},
                      {"SMSTo", r.smsTo.trimmed(), QStringLiteral("SMS to: (Name)"), QStringLiteral("txtSMSTo")},
                      {"SMSRel", r.smsRelation.trimmed(), QStringLiteral("Relation with Staff member"),
                       QStringLiteral("txtSMSRel")},
                      {"SMSContact", smsContact, QStringLiteral("SMS to:Mobile Number"), QStringLiteral("txtSMSContact")}});

    Transaction tx(db);
    // Called first inside the transaction, before any Emp lookup, so the taken-number check and
    // nextEmployeeId below both come after it.
    lockStaffNumbers(db);
    // Reads the category the chosen designation belongs to. The check below refuses a pair that
    // does not match, for example designation 7 filed under CID 2 while CID 3 is chosen.
    const auto cat = db.lookup(QStringLiteral("select CID from Designations where DgID = ?"), {r.designationId});
    if (!staffRowExists(db, QStringLiteral("select CID from StaffCateg where CID = ?"), r.categoryId))
        throw Refusal(QStringLiteral("Staff Category"), QStringLiteral("Choose the staff category."), QStringLiteral("cboCateg"));
    if (!cat.hasValue() || cat.value.toLongLong() != r.categoryId)
        throw Refusal(QStringLiteral("Designation"), QStringLiteral("Choose a designation of the staff category."),
                      QStringLiteral("cboDesig"));

    EmployeeSaveOutcome out;
    out.eid = r.eid;
    const bool taken = staffRowExists(db, QStringLiteral("select EID from Emp where EID = ?"), r.eid);
    // A cleared form (loadedEid 0) always inserts. If the proposed number, say 41, was saved
    // meanwhile, the number nextEmployeeId gives now is used instead, and numberChanged tells the
    // screen.
    if (form.loadedEid == 0) {
        out.isNew = true;
        if (taken) {
            // The number proposed when the form was cleared went to another workstation's save.
            out.eid = nextEmployeeId(db);
            out.numberChanged = true;
        }
    } else if (r.eid != form.loadedEid) {
        if (taken)
            throw Refusal(QStringLiteral("Employee ID"),
                          QStringLiteral("Employee ID %1 belongs to another employee. Load him to change his record.")
                              .arg(r.eid),
                          QStringLiteral("txtEID"));
        out.isNew = true;
    } else if (!taken) {
        out.isNew = true;
    }
    // An update is an overwrite, so it needs more than the Save right checked at the start.
    requireSaveRights(rights, kStaffBasics, !out.isNew);

    const QVariant dateNull = nullOf(QMetaType::QDate);
    const QVariantList values{r.name.trimmed(), r.fname.trimmed(), r.dob, r.doa, phone, address, r.gender, nic,
                              r.academic.trimmed(), r.prof.trimmed(), r.active ? 1 : 0, r.categoryId, r.designationId,
                              r.bps, r.maritalStatus, r.smsTo.trimmed(), r.smsRelation.trimmed(), smsContact,
                              r.active ? dateNull : QVariant(r.leavingDate), remark};
    // EID is appended last because both statements bind it as their final placeholder: the last
    // column in the insert, and the where clause in the update.
    QVariantList binds = values;
    binds << out.eid;
    if (out.isNew)
        db.exec(QStringLiteral("insert into Emp (Name, FName, DoB, DOA, PhNo, Address, Gender, NIC, Academic, Prof, ACT, "
                               "CID, Dgid, BPS, Mstatus, SMSTo, SMSRel, SMSContact, DORet, RetRem, EID) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                binds);
    else
        db.exec(QStringLiteral("update Emp set Name = ?, FName = ?, DoB = ?, DOA = ?, PhNo = ?, Address = ?, Gender = ?, "
                               "NIC = ?, Academic = ?, Prof = ?, ACT = ?, CID = ?, Dgid = ?, BPS = ?, Mstatus = ?, "
                               "SMSTo = ?, SMSRel = ?, SMSContact = ?, DORet = ?, RetRem = ? where EID = ?"),
                binds);
    // The BalSheet row is inserted only when it is missing. Re-saving an existing employee
    // therefore never resets his salary figures.
    if (!staffRowExists(db, QStringLiteral("select EID from BalSheet where EID = ?"), out.eid))
        db.exec(QStringLiteral("insert into BalSheet (EID, Name, Pay, DAdv, DOP, Dother, PrevC, Pother, DSec, ACT, USR) "
                               "values (?, ?, 0, 0, 0, 0, 0, 0, 0, 1, ?)"),
                {out.eid, r.name.trimmed(), user});
    tx.commit();
    return out;
}

// Fills gaps in old rows with defaults: empty gender becomes "Male", empty marital status becomes
// "Single", and empty remark becomes "...". A null ACT counts as active, and a null BPS gives 0.
std::optional<EmployeeRecord> loadEmployee(Db& db, qint64 eid)
{
    const auto rows = db.rows(
        QStringLiteral("select EID, Name, FName, Gender, NIC, PhNo, Address, DoB, DOA, CID, Dgid, BPS, Mstatus, Academic, "
                       "Prof, ACT, DORet, RetRem, SMSTo, SMSRel, SMSContact from Emp where EID = ?"),
        {eid});
    if (rows.empty())
        return std::nullopt;
    const Row& x = rows.front();
    EmployeeRecord r;
    r.eid = x[0].toLongLong();
    r.name = x[1].toString();
    r.fname = x[2].toString();
    r.gender = x[3].toString().isEmpty() ? QStringLiteral("Male") : x[3].toString();
    r.nic = x[4].toString();
    r.phone = x[5].toString();
    r.address = x[6].toString();
    r.dob = toDate(x[7]);
    r.doa = toDate(x[8]);
    r.categoryId = x[9].toLongLong();
    r.designationId = x[10].toLongLong();
    r.bps = x[11].isNull() ? 0 : x[11].toInt();
    r.maritalStatus = x[12].toString().isEmpty() ? QStringLiteral("Single") : x[12].toString();
    r.academic = x[13].toString();
    r.prof = x[14].toString();
    // Only a stored 0 makes the employee inactive. Null or any other number reads as active.
    r.active = x[15].isNull() || x[15].toInt() != 0;
    r.leavingDate = toDate(x[16]);
    r.remark = x[17].toString().isEmpty() ? QStringLiteral("...") : x[17].toString();
    r.smsTo = x[18].toString();
    r.smsRelation = x[19].toString();
    r.smsContact = x[20].toString();
    return r;
}

// The inner joins drop any employee whose Designations or StaffCateg row is missing, so such a
// person never appears in this list.
Query employeeList(const QString& search, bool activeOnly)
{
    QString sql = QStringLiteral(
        "select Emp.EID, Emp.Name, Designations.Designation, Emp.BPS, Emp.DOA, Emp.PhNo, Emp.Address, "
        "StaffCateg.CategName, Emp.ACT from Emp inner join Designations on Designations.DgID = Emp.Dgid "
        "inner join StaffCateg on StaffCateg.CID = Emp.CID where lower(Emp.Name) like ? escape '!'");
    // "Active" here means ACT is not 0, which matches how loadEmployee reads the flag.
    if (activeOnly)
        sql += QStringLiteral(" and Emp.ACT <> 0");
    sql += QStringLiteral(" order by Emp.EID");
    QString pattern = likeContains(search.trimmed());
    // Assuming likeContains gives "%abc%" for "abc", this leaves "abc%", so only names that start
    // with the text match.
    pattern.remove(0, 1);   // begins with the text: drop the leading %
    return {sql, {pattern}};
}

// ---- the photograph ----------------------------------------------------------------------

void storeEmployeePicture(Db& db, const UserRights& rights, qint64 eid, const QByteArray& bytes)
{
    // The bytes are judged before any database work. An empty array, or one whose kind
    // pictureExtension cannot name, is refused.
    requireRight(rights, kStaffBasics, Right::Save);
    if (bytes.isEmpty() || pictureExtension(bytes).isEmpty())
        throw Refusal(QStringLiteral("Picture"), QStringLiteral("The file is not a picture the program can read."));
    Transaction tx(db);
    // The employee must already be saved. A photograph for a number still only proposed on the
    // form is refused.
    if (!staffRowExists(db, QStringLiteral("select EID from Emp where EID = ?"), eid))
        throw Refusal(QStringLiteral("Picture"), QStringLiteral("Save the employee before choosing his photograph."),
                      QStringLiteral("txtEID"));
    // The old photograph is deleted and the new one inserted in one transaction, so this function
    // leaves at most one EmpPic row for the employee.
    db.exec(QStringLiteral("delete from EmpPic where EID = ?"), {eid});
    db.exec(QStringLiteral("insert into EmpPic (EID, Picture, FileLength) values (?, ?, ?)"),
            {eid, bytes, qint64(bytes.size())});
    tx.commit();
}

void storeEmployeePictureFile(Db& db, const UserRights& rights, qint64 eid, const QString& path)
{
    QFile f(path);
    // A file that cannot be opened for reading becomes a refusal naming the path. Otherwise its
    // whole content goes through the same checks as storeEmployeePicture.
    if (!f.open(QIODevice::ReadOnly))
        throw Refusal(QStringLiteral("Picture"), QStringLiteral("The file %1 cannot be read.").arg(path));
    storeEmployeePicture(db, rights, eid, f.readAll());
}

QByteArray loadEmployeePicture(Db& db, qint64 eid)
{
    const Lookup l = db.lookup(QStringLiteral("select Picture from EmpPic where EID = ?"), {eid});
    // An employee without a photograph gives an empty byte array, which exportEmployeePicture
    // treats as "nothing to export".
    return l.hasValue() ? l.value.toByteArray() : QByteArray();
}

void deleteEmployeePicture(Db& db, const UserRights& rights, qint64 eid)
{
    requireRight(rights, kStaffBasics, Right::Delete);
    // A single delete, without a transaction. Deleting for an employee with no photograph affects
    // no row.
    db.exec(QStringLiteral("delete from EmpPic where EID = ?"), {eid});
}

QString exportEmployeePicture(Db& db, qint64 eid, const QString& desktopFolder)
{
    const QByteArray bytes = loadEmployeePicture(db, eid);
    if (bytes.isEmpty())
        return {};
    // The name is read only for building the folder and file name. The export itself, and making
    // the name usable in a path, are done by exportPersonPicture.
    const QString name = db.lookup(QStringLiteral("select Name from Emp where EID = ?"), {eid}).text();
    return exportPersonPicture(bytes, desktopFolder, QStringLiteral("Staff Images"), eid, name, QStringLiteral("Picture"));
}

} // namespace school::payroll
