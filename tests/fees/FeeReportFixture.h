// A small school whose fee figures are worked out by hand, for the fee reports and reminders.
//
//   class One (section A, boys), class Two (section B, girls); session 2015-16
//   Mar-2015 (closed)   pupil 1: total 1000, received 1000, balance 0
//                       pupil 2: total  300, received    0, balance 300
//                       pupil 3: total  300, received  300, balance 0
//   Apr-2015 (open)     pupil 1: total 1000, received  400, balance 600
//                       pupil 2: total  300, received    0, balance 600 (300 brought forward)
//                       pupil 3: total  300, received  300, balance 0
//                       pupil 4: total  100, received    0, balance 100 (left the school)
//                       pupil 5: total  599, received    0, balance 599
//   Jan-2016            pupil 1: total   50, received    0, balance 50
//   receipts            05-Apr-2015: pupil 1 No. 1 250, pupil 3 No. 3 300, pupil 2 No. 4 0
//                       06-Apr-2015: pupil 1 No. 2 150
#pragma once

#include "FeeFixture.h"

#include "store/Views.h"

namespace school::test {

class FeeReportDbTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        addClass(1, QStringLiteral("One"));
        addClass(2, QStringLiteral("Two"));
        addSection(1, 1, QStringLiteral("A"));
        addSection(2, 2, QStringLiteral("B"));
        db().exec("update Sect set SecGender = 'Boys' where SecID = 1");
        db().exec("update Sect set SecGender = 'Girls' where SecID = 2");
        for (qint64 id : {1, 2, 3, 4, 5}) {
            PupilSpec p;
            p.stid = id;
            p.classId = id == 2 ? 2 : 1;
            p.secId = p.classId;
            p.active = id != 4;
            addPupil(p);
            db().exec("update Student set FName = ?, CellNo = ?, Gender = ? where sTID = ?",
                      {QStringLiteral("Father %1").arg(id), QStringLiteral("0300%1").arg(id),
                       id == 2 ? QStringLiteral("Female") : QStringLiteral("Male"), id});
        }
        openMonth(QStringLiteral("Mar-2015"), fees::HeadSwitches{}, 1);
        db().exec("update FeeMonthCrt set Clos = 1 where SNO = 1");
        openMonth(QStringLiteral("Apr-2015"), fees::HeadSwitches{}, 2);
        const QString mar = QStringLiteral("Mar-2015"), apr = QStringLiteral("Apr-2015");
        row(1, 1, mar, 1000, 1000, 0);
        row(2, 1, mar, 300, 0, 300);
        row(3, 1, mar, 300, 300, 0);
        row(1, 2, apr, 1000, 400, 600);
        row(2, 2, apr, 300, 0, 600, 300);
        row(3, 2, apr, 300, 300, 0);
        row(4, 2, apr, 100, 0, 100);
        row(5, 2, apr, 599, 0, 599);
        row(1, 3, QStringLiteral("Jan-2016"), 50, 0, 50);
        addReceipt(1, 1, apr, QDate(2015, 4, 5), 1, 250);
        addReceipt(1, 2, apr, QDate(2015, 4, 6), 2, 150);
        addReceipt(3, 1, apr, QDate(2015, 4, 5), 3, 300);
        addReceipt(2, 1, apr, QDate(2015, 4, 5), 4, 0);
        createViews(db());
    }

    void row(qint64 stid, qint64 sno, const QString& mont, qint64 total, qint64 rec, qint64 bal, qint64 prev = 0)
    {
        RawMonthRow r;
        r.sno = sno;
        r.mont = mont;
        r.tuition = total;
        r.prev = prev;
        r.total = total;
        r.gtotal = total + prev;
        r.rec = rec;
        r.bal = bal;
        addMonthRow(stid, r);
    }

    // The first column of a query's rows, as numbers.
    std::vector<qint64> ids(const QString& sql, const QVariantList& binds)
    {
        std::vector<qint64> out;
        for (const QVariant& v : db().column(sql, binds))
            out.push_back(v.toLongLong());
        return out;
    }
};

} // namespace school::test
