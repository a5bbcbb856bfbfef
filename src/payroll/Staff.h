// The staff register: categories, designations and employees (Emp) with their photographs.
// Employees are never deleted; leaving staff are marked inactive with a date and a remark.
// Rights: the section "Staff Basics". Saving a new employee opens his salary structure
// (a BalSheet row of zeros) in the same transaction.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace school::payroll {

// ---- categories and designations ---------------------------------------------------------

qint64 nextCategoryId(Db& db);
qint64 nextDesignationId(Db& db);

// Adds the category, or renames the one of that number (Save; overwriting also Edit). false,
// and nothing written, while either box is empty.
bool saveCategory(Db& db, const UserRights& rights, const QString& idText, const QString& name);
// Adds or overwrites the designation; false while the number or the name is empty. The category
// must exist.
bool saveDesignation(Db& db, const UserRights& rights, const QString& idText, const QString& name, qint64 categoryId);

// Delete right. A category that staff or designations still use, or a designation that any
// employee (active or not) has, is refused (title "Delete") with a message naming how many.
void deleteCategory(Db& db, const UserRights& rights, qint64 categoryId);
void deleteDesignation(Db& db, const UserRights& rights, qint64 designationId);

// The refusal deleteDesignation would give, checked before the screen asks "Are you sure...?";
// none when no employee has the designation.
std::optional<QString> designationInUse(Db& db, qint64 designationId);

std::vector<ListItem> categoryItems(Db& db);                     // CID, CategName by CID
std::vector<ListItem> designationItems(Db& db, qint64 categoryId);   // of one category, by DgID
std::vector<ListItem> allDesignationItems(Db& db);                // every designation, by DgID

Query categoryGrid();      // CID, Category
Query designationGrid();   // DgID, Category (the designation), CID

// ---- employees ---------------------------------------------------------------------------

QStringList maritalStatuses();   // "Single", "Engaged", "Married", "Divorced", "Widow"

struct EmployeeRecord {
    qint64 eid = 0;
    QString name, fname, gender = QStringLiteral("Male"), nic, phone, address;
    QDate dob, doa;
    qint64 categoryId = 0, designationId = 0;
    int bps = 15;
    QString maritalStatus = QStringLiteral("Single");
    QString academic, prof;
    bool active = true;
    QDate leavingDate;        // used while not active
    QString remark;           // "..." while active or when none was given
    QString smsTo, smsRelation, smsContact;
};

// What Save sends: the record as typed, and the employee the form shows (0: a new one).
struct EmployeeForm {
    EmployeeRecord record;   // record.eid: the number typed (a new employee may leave it as proposed)
    qint64 loadedEid = 0;
};

struct EmployeeSaveOutcome {
    qint64 eid = 0;
    bool isNew = false;
    bool numberChanged = false;   // the proposed number was taken meanwhile: the next free one was used
};

// The checks of Save, in this order: "Employee ID", "Employee Name", "Employee Father Name"
// (blank: "Enter ... Please", title "Null Value"), then "Academic Qalification" and
// "Professional Qalification"; the BPS 1 to 20, the category and a designation of it, the dates
// and the lengths. Empty phone and NIC become "00", an empty address "Non".
// A new employee's number is taken inside the save's transaction: when another workstation took
// the proposed number meanwhile, the next free one is used (never an employee overwritten).
// A new employee also gets his BalSheet row (zeros, ACT 1, USR the user). Rights: Save for a new
// employee, Save and Edit for the one shown; a number typed that belongs to another employee
// than the one shown is refused.
EmployeeSaveOutcome saveEmployee(Db& db, const UserRights& rights, const QString& user, const EmployeeForm& form);

std::optional<EmployeeRecord> loadEmployee(Db& db, qint64 eid);
qint64 nextEmployeeId(Db& db);

// The list of the entry screen: EID, Name, Designation, BPS, DOA (dd-mm-yy), PhNo, Address,
// CategName, ACT; names beginning with `search` (any letter case), only active staff when asked.
Query employeeList(const QString& search, bool activeOnly);

// ---- the photograph (EmpPic) ---------------------------------------------------------------

// Stores the photograph of an existing employee, replacing his old one (Save right). Bytes that
// are no picture the program can read are refused (title "Picture").
void storeEmployeePicture(Db& db, const UserRights& rights, qint64 eid, const QByteArray& bytes);
void storeEmployeePictureFile(Db& db, const UserRights& rights, qint64 eid, const QString& path);
QByteArray loadEmployeePicture(Db& db, qint64 eid);
// Delete right.
void deleteEmployeePicture(Db& db, const UserRights& rights, qint64 eid);
// Writes the photograph to <desktop>/Staff Images/<EID> <name>/(<EID>-<name>).<real extension>,
// the name made safe for a path. Returns the file; "" when the employee has none.
QString exportEmployeePicture(Db& db, qint64 eid, const QString& desktopFolder);

} // namespace school::payroll
