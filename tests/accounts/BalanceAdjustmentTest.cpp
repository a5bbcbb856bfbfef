/*
 * Tests for correcting one pupil's month of fees. A fixture seeds pupil 7's April row: 3000
 * charged and 2000 received across receipts 11 and 12, so the balance is 1000. Each test loads
 * that row's boxes with loadAdjustmentRow, changes them, and compares netBalancePreview with what
 * saveBalanceAdjustment stores. It then checks the receipt lines, the month and session totals,
 * and the cash statements. Other tests cover rights and refusals, cancelling the month's receipts,
 * and the pupil search query.
 */
#include "AccountsFixture.h"

#include "accounts/BalanceAdjustment.h"
#include "accounts/CashBook.h"

using namespace school;
using namespace school::accounts;
using school::test::kApr;

namespace {



class BalanceAdjustmentTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // When the base set-up skipped the test, nothing is seeded and the test body does not run.
        if (IsSkipped())
            return;
        addClassAndSection();
        // Apr-2015 is the only fee month and it is open; the locking test later closes it and adds
        // a second month.
        db().exec("insert into FeeMonthCrt (SNO, Mont, Clos) values (1, 'Apr-2015', 0)");
        addPupil(7, "Sara Khan");
        // 3000 charged; receipts 11 (1500 on the 5th) and 12 (500 on the 8th).
        addMonthRow(7, kApr, 1, 3000, 2000, QDate(2015, 4, 8));
        addReceipt(7, 1, kApr, QDate(2015, 4, 5), 11, 1500);
        addReceipt(7, 2, kApr, QDate(2015, 4, 8), 12, 500);
        // The month points at its first receipt and lists both receipt numbers; the tests check
        // that a correction leaves FRecpt at 11.
        db().exec("update MonthFee set FRecpt = 11, CRNO = '11,12' where STID = 7");
    }
    // The context date, 20 April, is the date a correction line takes, apart from both receipt
    // dates.
    fees::FeeContext ctx() const { return {QStringLiteral("2015-16"), kApr, QDate(2015, 4, 20)}; }
    // Dereferences the loaded row, so pupil 7 must have an April row.
    AdjustmentBoxes boxes() { return loadAdjustmentRow(db(), 7, kApr)->boxes; }
};

TEST_P(BalanceAdjustmentTest, LoweringReceivedKeepsTheReceiptsAndRecordsTheAdjustmentAsItsOwnLine)
{
    AdjustmentBoxes b = boxes();
    EXPECT_EQ(b.received, 2000);
    b.received = 1500;
    const AdjustmentRow before = *loadAdjustmentRow(db(), 7, kApr);
    // The preview takes 3000 charged minus the 1500 now received, so the balance is 1500 before
    // anything is saved.
    EXPECT_EQ(netBalancePreview(before, b), 1500);
    const AdjustmentResult r = saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, kApr, b);
    EXPECT_EQ(r.difference, -500);
    EXPECT_EQ(r.balance, 1500);   // raised by 500

    const auto rows = db().rows("select RecNo, dat, Rec from RecDetail where STID = 7 order by SNO");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Money::unitsOf(rows[0][0]), 11);
    EXPECT_EQ(toDate(rows[0][1]), QDate(2015, 4, 5));
    EXPECT_EQ(Money::unitsOf(rows[0][2]), 1500);
    EXPECT_EQ(Money::unitsOf(rows[1][0]), 12);
    EXPECT_EQ(toDate(rows[1][1]), QDate(2015, 4, 8));
    // The correction is a third line with receipt number 0, dated on the context day, holding
    // minus 500. Receipts 11 and 12 stay unchanged.
    EXPECT_EQ(Money::unitsOf(rows[2][0]), 0);
    EXPECT_EQ(toDate(rows[2][1]), QDate(2015, 4, 20));
    EXPECT_EQ(Money::unitsOf(rows[2][2]), -500);
    // The receipts still add up to what the month shows received; its first receipt stays 11.
    EXPECT_EQ(count("select sum(Rec) from RecDetail where STID = 7 and Mont = 'Apr-2015'"), 1500);
    EXPECT_EQ(count("select Rec from MonthFee where STID = 7"), 1500);
    EXPECT_EQ(count("select FRecpt from MonthFee where STID = 7"), 11);
    // The session's April received column follows the month's new total too.
    EXPECT_EQ(count("select AprR from SessionFee where STID = 7"), 1500);

    // The cash statements see the correction on its own day, the receipts on theirs.
    EXPECT_EQ(receiptsOfDay(db(), QDate(2015, 4, 5)).wholeUnits(), 1500);
    // Only 20 April is reported, so its single line is the 500 paid out and its closing balance is
    // minus 500.
    const CashReport day = cashTransactions(db(), UserRights::all(), QDate(2015, 4, 20), QDate(2015, 4, 20));
    ASSERT_EQ(day.lines.size(), 1u);
    EXPECT_EQ(day.lines[0].out.wholeUnits(), 500);
    EXPECT_EQ(day.closing().plainText(2), "-500.00");
}

TEST_P(BalanceAdjustmentTest, EveryBoxMovesThePreviewAndTheSavedBalanceAlike)
{
    const AdjustmentRow stored = *loadAdjustmentRow(db(), 7, kApr);
    struct Case {
        const char* name;
        void (*change)(AdjustmentBoxes&);
        qint64 balance;
    };
    // Each balance is the stored 1000 moved by one box: prev, stationery, misc and fine add to it,
    // discount subtracts 300, and received 2600 leaves 3000 minus 2600, which is 400.
    const Case cases[] = {
        {"previous", [](AdjustmentBoxes& b) { b.prev = 250; }, 1250},
        {"stationery", [](AdjustmentBoxes& b) { b.stationery = 120; }, 1120},
        {"miscellaneous", [](AdjustmentBoxes& b) { b.misc = 80; }, 1080},
        {"fine", [](AdjustmentBoxes& b) { b.fine = 40; }, 1040},
        {"discount", [](AdjustmentBoxes& b) { b.discount = 300; }, 700},
        {"received", [](AdjustmentBoxes& b) { b.received = 2600; }, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdjustmentBoxes b = stored.boxes;
        c.change(b);
        EXPECT_EQ(netBalancePreview(stored, b), c.balance);
        const AdjustmentResult r = saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, kApr, b);
        EXPECT_EQ(r.balance, c.balance);
        // Saving the stored boxes again must bring the balance back to 1000 before the next case,
        // so the cases do not add up.
        saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, kApr, stored.boxes);   // back again
        EXPECT_EQ(loadAdjustmentRow(db(), 7, kApr)->balance, 1000);
    }
    // After all six round trips, the receipt lines still sum to the 2000 first received.
    EXPECT_EQ(count("select sum(Rec) from RecDetail where STID = 7"), 2000);
}

TEST_P(BalanceAdjustmentTest, PreviousIsLockedOnceASecondFeeMonthExistsAndRightsAreAsked)
{
    AdjustmentBoxes b = boxes();
    b.prev = 100;
    // Missing only the Edit right of fee collection is enough to refuse the save before anything
    // changes.
    EXPECT_THROW(saveBalanceAdjustment(db(), allBut(Section::FeeCollection, Right::Edit), ctx(), 7, kApr, b), RightsError);
    // Closing April and opening May makes two fee months, which is when previousBalanceEditable
    // turns false.
    db().exec("update FeeMonthCrt set Clos = 1");
    db().exec("insert into FeeMonthCrt (SNO, Mont, Clos) values (2, 'May-2015', 0)");
    EXPECT_FALSE(previousBalanceEditable(db()));
    EXPECT_THROW(saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, kApr, b), Refusal);
    EXPECT_EQ(count("select Prev from MonthFee where STID = 7"), 0);
    // June has no month row for the pupil, so even unchanged boxes are refused.
    EXPECT_THROW(saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, "Jun-2015", boxes()), Refusal);
}

TEST_P(BalanceAdjustmentTest, CancellingTheMonthsReceiptsKeepsTheCharges)
{
    // Cancelling needs the Delete right, not Edit.
    EXPECT_THROW(cancelMonthReceipts(db(), allBut(Section::FeeCollection, Right::Delete), ctx(), 7, kApr), RightsError);
    cancelMonthReceipts(db(), UserRights::all(), ctx(), 7, kApr);
    const AdjustmentRow r = *loadAdjustmentRow(db(), 7, kApr);
    EXPECT_EQ(r.boxes.received, 0);
    // Cancelling removes only receipts: the 3000 charge stays and becomes the whole balance.
    EXPECT_EQ(r.total, 3000);
    EXPECT_EQ(r.balance, 3000);
    EXPECT_EQ(count("select count(*) from RecDetail where STID = 7"), 0);
    EXPECT_EQ(count("select FRecpt from MonthFee where STID = 7"), 0);
}

TEST_P(BalanceAdjustmentTest, ThePupilListFiltersByNameOrId)
{
    // The percent sign in this name lets the test check that the search text is matched literally.
    addPupil(8, "Ali 50%");
    addMonthRow(8, kApr, 1, 1000, 0);
    auto ids = [&](const AdjustmentFilter& f) {
        const Query q = adjustmentPupils(f);
        QList<qint64> out;
        for (const Row& r : db().rows(q.sql, q.binds))
            out << Money::unitsOf(r[0]);
        return out;
    };
    EXPECT_EQ(ids({kApr, 0, 0, PupilSearch::ByName, ""}), (QList<qint64>{7, 8}));
    EXPECT_EQ(ids({kApr, 0, 0, PupilSearch::ByName, "sara"}), (QList<qint64>{7}));
    // Only pupil 8 matches "50%", so the percent sign is not acting as a wildcard that would also
    // match Sara Khan.
    EXPECT_EQ(ids({kApr, 0, 0, PupilSearch::ByName, "50%"}), (QList<qint64>{8}));
    EXPECT_EQ(ids({kApr, 1, 1, PupilSearch::ById, "8"}), (QList<qint64>{8}));
    // An id that is not a number matches nobody rather than failing.
    EXPECT_EQ(ids({kApr, 0, 0, PupilSearch::ById, "x"}), (QList<qint64>{}));
    // May has no month rows, so nobody is listed even with empty search text.
    EXPECT_EQ(ids({"May-2015", 0, 0, PupilSearch::ByName, ""}), (QList<qint64>{}));
}

INSTANTIATE_DB_TEST_SUITE_P(BalanceAdjustmentTest);

} // namespace
