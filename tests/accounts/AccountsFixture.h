// A fresh database with every table, and short ways to add the rows the books read: pupils
// and their month rows and receipts, salary rows, advances and security refunds (plain
// inserts, as the fee and payroll screens would have left them).
#pragma once

#include "common/DbFixture.h"
#include "core/Money.h"
#include "core/Rights.h"
#include "store/Schema.h"

#include <QString>

#include <QDate>

namespace school::test {

// The fee month the tests' pupils are charged for.
inline const QString kApr = QStringLiteral("Apr-2015");

// Gives each test a database from DbTest with every table, plus helpers that write rows by plain
// insert, binding values in the order of the placeholders.
class AccountsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // A skipped run returns first, so the schema is only built on a live connection.
        ensureSchema(db());
    }

    // Every right except one, e.g. allBut(Section::OtherAccounts, Right::View) for a refused
    // report.
    static UserRights allBut(Section s, Right r)
    {
        UserRights u = UserRights::all();
        u.set(s, r, false);
        return u;
    }
    // Reads the first value of a query as a 64-bit number; used for counts and sums.
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }

    void addBank(qint64 bsno, const QString& name)
    {
        // Account number and contact are fixed; only the number and name vary.
        db().exec("insert into Bank (BSNO, Name, AccNo, Contact) values (?, ?, '0001', '042')", {bsno, name});
    }
    void addHead(qint64 id, const QString& name)
    {
        db().exec("insert into ExpHead (EHead, HName) values (?, ?)", {id, name});
    }
    void addExpense(qint64 sno, const QDate& d, qint64 head, qint64 amount, const QString& user = QStringLiteral("clerk"))
    {
        // HName is copied from ExpHead by subquery, so the head must be added first or the row
        // gets a null name.
        db().exec("insert into Exp (SNO, Dat, EHead, HName, Details, Amount, USR) "
                  "values (?, ?, ?, (select HName from ExpHead where EHead = ?), 'bill', ?, ?)",
                  {sno, d, head, head, amount, user});
    }
    void addClassAndSection()
    {
        // Class and section both use id 1, the ids addPupil and addMonthRow write.
        db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (1, 'One', 'S', 1)");
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (1, 'A', 1, 'Boys')");
    }
    void addPupil(qint64 stid, const QString& name)
    {
        // SNO repeats the pupil id; the pupil is active, with BusID and GID 0.
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, BusID, GID) "
                  "values (?, ?, ?, 'Father', 1, 1, 1, 0, 0)",
                  {stid, stid, name});
    }
    // A month row charging `tuition`, with `received` of it received (Bal carried).
    void addMonthRow(qint64 stid, const QString& mont, qint64 sno, qint64 tuition, qint64 received, const QDate& recDate = {})
    {
        // The row is for month 4 of session 2015-16 dated 1 Apr 2015, and Bal is the unreceived
        // rest, e.g. tuition 3000 with 1000 received leaves 2000; RecDate is null when no valid
        // date is passed.
        db().exec("insert into MonthFee (STID, SNO, Mont, MonthNo, Dat, SchSession, ClassID, SecID, TutionFT, TutionF, "
                  "Total, Prev, Gtotal, Rec, Bal, FRecpt, RecDate) values (?, ?, ?, 4, ?, '2015-16', 1, 1, ?, ?, ?, 0, ?, ?, ?, 0, ?)",
                  {stid, sno, mont, QDate(2015, 4, 1), tuition, tuition, tuition, tuition, received, tuition - received,
                   recDate.isValid() ? QVariant(recDate) : nullOf(QMetaType::QDate)});
    }
    void addReceipt(qint64 stid, qint64 sno, const QString& mont, const QDate& d, qint64 recNo, qint64 amount)
    {
        // Only Rec carries the amount; Gtotal and Bal are written as 0.
        db().exec("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                  "values (?, ?, ?, ?, ?, 0, ?, 0, '2015-16')",
                  {sno, stid, mont, d, recNo, amount});
    }
    void addEmployee(qint64 eid, const QString& name)
    {
        db().exec("insert into Emp (EID, Name) values (?, ?)", {eid, name});
    }
    void addSalary(qint64 eid, const QString& name, const QString& mont, const QDate& d, qint64 total, qint64 paid)
    {
        // SNO counts per employee: the first salary row of an employee gets 1, the next max + 1;
        // Bal is total minus paid.
        db().exec("insert into MonthSalary (SNO, EID, Name, Mont, Dat, Total, Paid, Bal) values "
                  "((select coalesce(max(SNO), 0) + 1 from MonthSalary where EID = ?), ?, ?, ?, ?, ?, ?, ?)",
                  {eid, eid, name, mont, d, total, paid, total - paid});
    }
    void addAdvance(qint64 eid, qint64 sno, const QString& name, const QDate& d, qint64 credit, qint64 debit)
    {
        // The month is always Apr-2015 and Bal is written as 0.
        db().exec("insert into Advance (SNO, EID, Name, Mont, Dat, Credit, Debit, Bal, USR) values (?, ?, ?, 'Apr-2015', ?, ?, ?, 0, 'x')",
                  {sno, eid, name, d, credit, debit});
    }
    void addSecurityRefund(qint64 eid, const QString& mont, const QDate& d, qint64 paid)
    {
        // Security is 0; Paid carries the refunded amount.
        db().exec("insert into StaffSecurity (EID, Mont, dat, Security, Paid) values (?, ?, ?, 0, ?)", {eid, mont, d, paid});
    }
};

} // namespace school::test
