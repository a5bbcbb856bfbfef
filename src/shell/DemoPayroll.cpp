/*
 * Creates the demo staff and three months of salaries through the payroll functions, with full
 * rights. Employees get IDs 1, 2, 3… in the order of the post table, and every personal figure is
 * worked out from the ID by fixed arithmetic rather than drawn at random. The staff is therefore
 * the same on every run. After the staff and their salary structures come two advances and changed
 * structures for three employees. Each month is then generated, its rows are adjusted and paid,
 * and the first two months are closed. The hard-coded IDs depend on the post table's order and
 * counts.
 */
#include "shell/DemoPayroll.h"

#include "core/Money.h"
#include "payroll/PayrollCommon.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"
#include "payroll/Staff.h"
#include "shell/DemoNames.h"

namespace school::demo {

namespace {

struct DemoPost {
    const char* designation;
    int category;     // 1 teaching, 2 administration, 3 support
    int count;
    int bps;
    qint64 pay;
    const char* academic;
    const char* prof;
};

// 40 posts in all.
const DemoPost kDemoPosts[] = {
    {"Principal", 2, 1, 19, 95000, "M.Phil Education", "M.Ed"},
    {"Vice Principal", 2, 1, 18, 72000, "MA English", "M.Ed"},
    {"Senior Teacher", 1, 8, 17, 52000, "MSc", "B.Ed"},
    {"Teacher", 1, 16, 16, 38000, "BSc", "B.Ed"},
    {"Accountant", 2, 1, 14, 40000, "B.Com", "CA Inter"},
    {"Clerk", 2, 2, 11, 26000, "FA", "Computer Course"},
    {"Librarian", 2, 1, 12, 30000, "BA", "Library Science"},
    {"Driver", 3, 4, 5, 24000, "Matric", "Driving Licence"},
    {"Guard", 3, 3, 4, 22000, "Middle", "Security Training"},
    {"Peon", 3, 3, 2, 20000, "Primary", "None"},
};

} // namespace

DemoPayrollCounts makeDemoPayroll(Db& db, const QString& session, const QDate& today, const QString& user)
{
    using namespace school::payroll;
    const UserRights rights = UserRights::all();
    DemoPayrollCounts counts;

    const char* categories[] = {"Teaching Staff", "Administration", "Support Staff"};
    // Category IDs 1 to 3 are saved in the order of the category field's values in the post table.
    for (int c = 0; c < 3; ++c)
        saveCategory(db, rights, QString::number(c + 1), QString::fromLatin1(categories[c]));
    int dgid = 0;
    qint64 eid = 0;
    const QStringList& men = boysNames();
    const QStringList& women = girlsNames();
    const QStringList& families = familyNames();
    for (const DemoPost& post : kDemoPosts) {
        // Designation IDs count up from 1 in table order, and every employee of the post is given
        // that ID.
        saveDesignation(db, rights, QString::number(++dgid), QString::fromLatin1(post.designation), post.category);
        for (int i = 0; i < post.count; ++i) {
            ++eid;
            // Teachers are mostly women; drivers and guards men.
            const bool woman = post.category == 1 ? (eid % 4 != 0) : (post.category == 2 && eid % 2 == 0);
            const QStringList& given = woman ? women : men;
            EmployeeForm f;
            EmployeeRecord& r = f.record;
            r.eid = eid;
            // Names are picked by ID times a factor, modulo the list size. Employee 1, a man, gets
            // boysNames()[7] "Bilal" and familyNames()[3] "Hussain". His father gets
            // boysNames()[11] "Ibrahim" with the same family name.
            r.name = given.at(int(eid * 7 % given.size())) + QLatin1Char(' ') + families.at(int(eid * 3 % families.size()));
            r.fname = men.at(int(eid * 11 % men.size())) + QLatin1Char(' ') + families.at(int(eid * 3 % families.size()));
            r.gender = woman ? QStringLiteral("Female") : QStringLiteral("Male");
            r.maritalStatus = eid % 3 == 0 ? QStringLiteral("Single") : QStringLiteral("Married");
            // Ages of 24 to 53 years by the year alone. Employee 1 is born on 2 February of
            // today's year minus 25; days stop at 27, so every month is valid.
            r.dob = QDate(today.year() - 24 - int(eid % 30), int(eid % 12) + 1, int(eid % 27) + 1);
            // Joined 1 to 12 years before today's year, always on the first of a month.
            r.doa = QDate(today.year() - 1 - int(eid % 12), int((eid * 5) % 12) + 1, 1);
            r.phone = QStringLiteral("0300-%1").arg(5550000 + eid * 137);
            r.nic = QStringLiteral("35202-%1-%2").arg(1000000 + eid * 7919).arg(eid % 10);
            r.address = QStringLiteral("House %1, Street %2").arg(10 + eid).arg(1 + eid % 9);
            r.categoryId = post.category;
            r.designationId = dgid;
            r.bps = post.bps;
            r.academic = QString::fromLatin1(post.academic);
            r.prof = QString::fromLatin1(post.prof);
            r.smsTo = r.fname;
            r.smsRelation = woman && r.maritalStatus == QLatin1String("Married") ? QStringLiteral("Husband")
                                                                                   : QStringLiteral("Father");
            r.smsContact = QStringLiteral("0301%1").arg(4400000 + eid * 53);
            saveEmployee(db, rights, user, f);
            SalaryStructure s;
            // The pay rises by 500 for each step of the ID modulo 5. Employee 3, a senior teacher,
            // gets 52000 + 1500 = 53500.
            s.pay = post.pay + 500 * (eid % 5);
            s.pother = post.category == 3 ? 1500 : 0;   // conveyance
            saveStructure(db, rights, eid, s);
        }
    }
    counts.staff = int(eid);

    // Three salary months ending with today's: the first two paid in full and closed.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-2);
    const SalaryContext ctx{session, user, first};
    // Two advances, recovered month by month; one security deposit.
    giveAdvance(db, rights, user, 5, 30000, first.addDays(2));
    giveAdvance(db, rights, user, 33, 8000, first.addDays(4));
    // These replace the loop's structures for employees 5, 33 and 2. The pay figure repeats the
    // one set above (for 33: 24000 + 500 × 3 = 25500), and 33 keeps the 1500 conveyance of its
    // support post.
    saveStructure(db, rights, 5, SalaryStructure{52000 + 500 * 0, 0, 0, 10000, 0, 0, 0});
    saveStructure(db, rights, 33, SalaryStructure{24000 + 500 * 3, 0, 1500, 3000, 0, 0, 0});
    saveStructure(db, rights, 2, SalaryStructure{72000 + 500 * 2, 0, 0, 0, 0, 0, 2000});
    for (int m = 0; m < 3; ++m) {
        const QDate start = first.addMonths(m);
        const QString mont = SalaryMonth::of(start).text();
        SalaryContext c = ctx;
        // Each month is generated and paid as on its 28th day, the first of the month plus 27
        // days.
        c.today = start.addDays(27);
        generateSalary(db, rights, c, mont);
        ++counts.salaryMonths;
        const bool open = m == 2;
        for (qint64 e = 1; e <= eid; ++e) {
            const auto row = loadSalaryRow(db, rights, e, mont);
            // An employee without a row in the month is skipped and not counted.
            if (!row)
                continue;
            ++counts.salaryRows;
            // The open month: half the staff paid so far; one driver on leave for ten days.
            if (open && e % 2 == 0)
                continue;
            SalaryAdjustment a{e, mont, row->figures.days, row->figures.prevC, row->figures.pother, row->figures.dadv,
                               row->figures.dop, row->figures.dother, row->figures.dsec, 0};
            if (open && e == 35)
                a.days = 20;
            SalaryFigures f = row->figures;
            f.days = a.days;
            f.recompute();
            a.paid = f.total + f.prevT;
            saveSalaryAdjustment(db, rights, user, a, c.today);
        }
        if (!open)
            closeSalaryMonth(db, rights, mont);
    }
    return counts;
}

} // namespace school::demo
