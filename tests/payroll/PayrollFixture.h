// A fresh database with every table and short ways to add staff, structures and advances.
#pragma once

#include "common/DbFixture.h"
#include "core/Money.h"
#include "core/Rights.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"
#include "payroll/Staff.h"
#include "store/Schema.h"

#include <QDate>

namespace school::test {

// Consecutive month texts shared by the suites, so a month can be closed before the next is
// generated.
inline const QString kMar = QStringLiteral("Mar-2024");
inline const QString kApr = QStringLiteral("Apr-2024");
inline const QString kMay = QStringLiteral("May-2024");

class PayrollTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped test returns before touching the database.
        if (IsSkipped())
            return;
        ensureSchema(db());
        // employee() always inserts CID 1 and Dgid 1, so every fixture employee is a Teacher in
        // the Teaching category.
        db().exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
        db().exec("insert into StaffCateg (CID, CategName) values (2, 'Support')");
        db().exec("insert into Designations (DgID, Designation, CID) values (1, 'Teacher', 1)");
        db().exec("insert into Designations (DgID, Designation, CID) values (2, 'Clerk', 2)");
    }

    // Gives every right except the one named, for the tests that expect RightsError.
    static UserRights allBut(Section s, Right r)
    {
        UserRights u = UserRights::all();
        u.set(s, r, false);
        return u;
    }

    // The default date, 5 Mar 2024, falls in the 2023-24 session used for every generation.
    static payroll::SalaryContext context(const QDate& today = QDate(2024, 3, 5))
    {
        return payroll::SalaryContext{QStringLiteral("2023-24"), QStringLiteral("clerk"), today};
    }

    // An employee with his structure, by plain inserts.
    void employee(qint64 eid, qint64 pay, qint64 dadv = 0, qint64 dsec = 0, bool active = true,
                  const QString& name = QStringLiteral("Staff"))
    {
        // The Emp row's ACT follows active, while the BalSheet row always has ACT 1. The name is
        // the given name plus the id, e.g. Staff1.
        db().exec("insert into Emp (EID, Name, FName, Gender, ACT, CID, Dgid, BPS) values (?, ?, 'Father', 'Male', ?, 1, 1, 15)",
                  {eid, name + QString::number(eid), active ? 1 : 0});
        // Only Pay, DAdv and DSec come from the arguments; every other structure figure is 0.
        db().exec("insert into BalSheet (EID, Name, Pay, PrevC, Pother, DAdv, DOP, Dother, DSec, ACT, USR) "
                  "values (?, ?, ?, 0, 0, ?, 0, 0, ?, 1, 'test')",
                  {eid, name + QString::number(eid), pay, dadv, dsec});
    }
    void advance(qint64 eid, qint64 amount, const QDate& on = QDate(2024, 2, 1))
    {
        // The row number giveAdvance returns is dropped.
        payroll::giveAdvance(db(), UserRights::all(), QStringLiteral("clerk"), eid, amount, on);
    }
    payroll::SalaryRunResult generate(const QString& mont)
    {
        // Generates with all rights and the default context.
        return payroll::generateSalary(db(), UserRights::all(), context(), mont);
    }
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
    qint64 money(const QString& sql, const QVariantList& binds = {}) { return Money::unitsOf(db().scalar(sql, binds)); }
    // A column of the employee's month row.
    qint64 salary(qint64 eid, const QString& mont, const char* column)
    {
        // The column name is spliced into the text, not bound, so callers pass only literal column
        // names.
        return money(QStringLiteral("select %1 from MonthSalary where EID = ? and Mont = ?").arg(QLatin1String(column)),
                     {eid, mont});
    }
};

} // namespace school::test
