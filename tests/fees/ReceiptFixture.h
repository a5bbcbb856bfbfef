// The fee tests' school with receipts: three classes (tuition 1000, 300 and 100), April 2015
// open, the program's views, and pupils whose month rows the fee engine builds.
#pragma once

#include "FeeFixture.h"

#include "fees/Receipts.h"
#include "store/Views.h"

namespace school::test {

using namespace school::fees;

// Every context and payment in these tests is dated 10 April 2015, inside April, the only month
// opened.
inline const QDate kToday(2015, 4, 10);
inline const QString kApr = QStringLiteral("Apr-2015");
inline const QString kMay = QStringLiteral("May-2015");

class ReceiptDbTest : public FeeDbTest {
protected:
    // Sections 1 to 3 belong to classes 1 to 3 with the same ids, which pupil() depends on when it
    // sets secId to classId.
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        addClass(1, QStringLiteral("One"));
        addClass(2, QStringLiteral("Two"));
        addClass(3, QStringLiteral("Three"));
        addSection(1, 1, QStringLiteral("A"));
        addSection(2, 2, QStringLiteral("B"));
        addSection(3, 3, QStringLiteral("C"));
        setFee(1, {{FeeColumn::Tuition, 1000}});
        setFee(2, {{FeeColumn::Tuition, 300}});
        setFee(3, {{FeeColumn::Tuition, 100}});
        // Only April is opened, so a payment for May finds no fee.
        openMonth(kApr, HeadSwitches{});
        createViews(db());
        // All rights by default, so nothing is refused for rights unless a test replaces this.
        rights = UserRights::all();
    }

    FeeContext ctx(const QString& month = QStringLiteral("Apr-2015")) const
    {
        return FeeContext{QString::fromLatin1(kSession), month, kToday};
    }

    // A pupil of a class with his month row built by the engine.
    void pupil(qint64 stid, qint64 classId = 1, const QString& cell = QStringLiteral("03001234567"), bool active = true)
    {
        PupilSpec p;
        p.stid = stid;
        p.classId = classId;
        p.secId = classId;
        addPupil(p);
        db().exec("update Student set FName = ?, CellNo = ? where sTID = ?",
                  {QStringLiteral("Father %1").arg(stid), cell, stid});
        FeeEngine e(db(), ctx());
        // ASSERT_TRUE in a void helper only returns from pupil(); the calling test goes on.
        ASSERT_TRUE(e.buildOpenMonthRow(stid).built());
        // The pupil is made inactive only after his month row exists, so an inactive pupil still
        // has an April row.
        if (!active)
            db().exec("update Student set ACT = 0 where sTID = ?", {stid});
    }

    static PaymentInput payment(qint64 stid, qint64 amount, qint64 receiptNo)
    {
        PaymentInput in;
        in.stid = stid;
        in.mont = kApr;
        in.amount = amount;
        in.receiptNo = receiptNo;
        in.date = kToday;
        return in;
    }

    qint64 receipts(qint64 stid) { return db().scalar("select count(*) from RecDetail where STID = ?", {stid}).toLongLong(); }
    qint64 pivot(qint64 stid, const char* column)
    {
        // The column name is placed into the SQL text, so only a known column name may be passed.
        return Money::unitsOf(db().scalar(QStringLiteral("select %1 from SessionFee where STID = ? and SchSession = ?").arg(column),
                                   {stid, QString::fromLatin1(kSession)}));
    }
    std::vector<Row> receiptRows(qint64 stid)
    {
        return db().rows("select SNO, RecNo, Gtotal, Rec, Bal, Mont, SchSession from RecDetail where STID = ? order by SNO", {stid});
    }

    // Set again to all rights in every SetUp; a test may swap in a user's live rights.
    UserRights rights;
};

} // namespace school::test
