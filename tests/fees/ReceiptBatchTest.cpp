// Many receipts booked at once (postReceipts) against the same receipts booked one by one
// (postPayment, postSiblingPayment): every column of the receipts, the month rows, the session
// pivot and the audit lines, the results, and the refusals, which leave nothing written.
#include "ReceiptFixture.h"

#include "core/AuditTrail.h"
#include "core/Refusal.h"
#include "core/Rights.h"

#include <functional>

using namespace school;
using namespace school::fees;

namespace {

using test::kApr;
using test::kToday;

// A table as text, every column with its type, in key order.
std::vector<std::string> tableText(Db& db, const QString& sql)
{
    // Each cell is written as its type name and value, or NULL, so a column stored with a
    // different type shows as a difference even when the value prints the same. The rows keep the
    // order of the SQL's order by, so the query must give a fixed order for two texts to compare.
    std::vector<std::string> out;
    for (const Row& r : db.rows(sql)) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
        out.push_back(cells.join(QLatin1Char('|')).toStdString());
    }
    return out;
}

// What one booking left behind: the text of the four tables, one line per result, and the refusal,
// which stays empty when nothing was refused.
struct Booked {
    std::vector<std::string> receipts, months, pivot, audit, results;
    std::string refusal;   // title and message of the refusal, if any
};

// Puts every field of a PaymentResult on one line, so results from the two paths compare as plain
// strings; a payment of 400 by pupil 7 on receipt 12 begins "7 Apr-2015 400 no=12".
std::string resultText(const PaymentResult& p)
{
    return QStringLiteral("%1 %2 %3 no=%4 sno=%5 %6->%7 [%8] replaced=%9 elsewhere=%10 %11")
        .arg(p.stid)
        .arg(p.mont)
        .arg(p.amount)
        .arg(p.receiptNo)
        .arg(p.receiptSno)
        .arg(p.balanceBefore)
        .arg(p.balanceAfter)
        .arg(p.receiptNumbers)
        .arg(p.receiptNoReplaced)
        .arg(p.changedElsewhere)
        .arg(p.changes)
        .toStdString();
}

class ReceiptBatchTest : public test::ReceiptDbTest {
protected:
    // The pupils and receipts made here form the shared starting state for every case; each
    // booking in the tests below is rolled back to it.
    void SetUp() override
    {
        ReceiptDbTest::SetUp();
        if (IsSkipped())
            return;
        pupil(7, 1);    // owes 1000
        pupil(8, 2);    // owes 300
        pupil(9, 3);    // owes 100
        pupil(10, 1);   // the sibling group 5: 1000 and 300
        pupil(11, 2);
        // Pupils 10 and 11 form sibling group 5, which every family() item pays for.
        for (qint64 s : {10, 11})
            db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {s});
        // A receipt already there (number 11), and one without a date.
        postPayment(db(), rights, ctx(), payment(9, 30, 11));
        addReceipt(8, 1, kApr, QDate(), 3, 50);
        // A pupil with four months: January lies before the carry's window.
        test::PupilSpec p;
        p.stid = 14;
        addPupil(p);
        const char* months[] = {"Jan-2015", "Feb-2015", "Mar-2015", "Apr-2015"};
        for (int i = 0; i < 4; ++i)
            addMonthRow(14, {i + 1, QString::fromLatin1(months[i]), 500, 0, 0, 0, i * 500, 0, 500, 500 * (i + 1), 500 * (i + 1)});
    }

    Booked snapshot()
    {
        Booked b;
        b.receipts = tableText(db(), "select * from RecDetail order by STID, SNO");
        b.months = tableText(db(), "select * from MonthFee order by STID, SNO");
        b.pivot = tableText(db(), "select * from SessionFee order by STID, SchSession");
        // The audit columns are listed by name and ordered by SNO, but SNO itself is not selected,
        // so only the order of the lines is compared, not their numbers.
        b.audit = tableText(db(), "select USR, CompN, Kind, Act, TabName, RowKey, STID, EID, Mont, DocNo, DocDate, Amount, "
                                  "OldVal, NewVal, Reason from AuditTrail order by SNO");
        return b;
    }

    // Books the items and rolls them back: what the tables held, and what was answered.
    Booked book(const std::vector<ReceiptBatchItem>& items, bool asBatch)
    {
        // outer is never committed here; the snapshot below is read while it is still open, so it
        // sees what this booking wrote.
        Transaction outer(db());
        Booked b;
        std::vector<std::string> results;
        // Only Refusal and RightsError are caught and turned into text; any other exception leaves
        // the test. Results gathered before a refusal are kept, so the one-by-one path still
        // reports the items it booked first.
        try {
            if (asBatch) {
                // Each outcome carries a single payment, a sibling result, or both, and they are
                // flattened in the same order as the one-by-one branch so the result lists can be
                // compared line by line.
                for (const ReceiptBatchOutcome& o : postReceipts(db(), rights, items)) {
                    if (o.payment)
                        results.push_back(resultText(*o.payment));
                    if (o.sibling) {
                        for (const PaymentResult& p : o.sibling->payments)
                            results.push_back(resultText(p));
                        results.push_back("remaining " + std::to_string(o.sibling->remainingBalance));
                    }
                }
            } else {
                // One by one, each item is posted on its own call and the loop stops at the first
                // refusal, leaving the earlier receipts in place.
                for (const ReceiptBatchItem& item : items) {
                    if (item.payment)
                        results.push_back(resultText(postPayment(db(), rights, item.ctx, *item.payment)));
                    if (item.sibling) {
                        const SiblingPaymentResult s = postSiblingPayment(db(), rights, item.ctx, *item.sibling);
                        for (const PaymentResult& p : s.payments)
                            results.push_back(resultText(p));
                        results.push_back("remaining " + std::to_string(s.remainingBalance));
                    }
                }
            }
        } catch (const Refusal& r) {
            b.refusal = (r.title() + QStringLiteral(": ") + r.message()).toStdString();
        } catch (const RightsError& r) {
            b.refusal = r.what();
        }
        // snapshot() returns a fresh Booked with an empty refusal, so the refusal is saved first
        // and put back after.
        const std::string refusal = b.refusal;
        b = snapshot();
        b.refusal = refusal;
        b.results = results;
        return b;
    }

    // day moves the receipt date away from kToday (-1 gives 9 April), while the context keeps kApr
    // and kToday whatever the date.
    static ReceiptBatchItem paid(qint64 stid, qint64 amount, qint64 receiptNo, int day = 0, bool proposed = false)
    {
        PaymentInput in = payment(stid, amount, receiptNo);
        in.date = kToday.addDays(day);
        in.receiptNoProposed = proposed;
        return {FeeContext{QString::fromLatin1(kSession), kApr, kToday}, in, std::nullopt};
    }
    // Group 5 is pupils 10 and 11, who owe 1000 and 300 for April.
    static ReceiptBatchItem family(qint64 amount, qint64 receiptNo, bool proposed = false)
    {
        SiblingPaymentInput in;
        in.group = 5;
        in.mont = kApr;
        in.amount = amount;
        in.receiptNo = receiptNo;
        in.date = kToday;
        in.receiptNoProposed = proposed;
        return {FeeContext{QString::fromLatin1(kSession), kApr, kToday}, std::nullopt, in};
    }
};

// EXPECT rather than ASSERT, so every table that differs is reported, not just the first.
void expectSame(const Booked& one, const Booked& batch)
{
    EXPECT_EQ(batch.refusal, one.refusal);
    EXPECT_EQ(batch.results, one.results);
    EXPECT_EQ(batch.receipts, one.receipts);
    EXPECT_EQ(batch.months, one.months);
    EXPECT_EQ(batch.pivot, one.pivot);
    EXPECT_EQ(batch.audit, one.audit);
}

TEST_P(ReceiptBatchTest, ABatchBooksWhatOneByOneBooks)
{
    struct Case {
        const char* name;
        std::function<std::vector<ReceiptBatchItem>()> items;
    };
    const std::vector<Case> cases = {
        {"a partial payment, a family, a pupil paying twice, dated before and after",
         [] {
             // Pupil 7 pays 400 and then 700, 1100 in total against the 1000 he owes, and pupils 8
             // and 10 each appear both alone and in the family payment.
             return std::vector<ReceiptBatchItem>{paid(7, 400, 12), family(900, 13), paid(8, 300, 14, 2),
                                                  paid(7, 700, 15, -1) /* more than he owes */, paid(10, 100, 16),
                                                  paid(8, 20, 17, -3)};
         }},
        {"a proposed number taken meanwhile gives way to the next",
         [] { return std::vector<ReceiptBatchItem>{paid(7, 100, 11, 0, true), paid(8, 100, 20), paid(9, 10, 20, 0, true),
                                                   family(50, 20, true)}; }},
        {"a month before the carry's window and a month that is not open",
         [] {
             // Pupil 14's payments name January rather than the April that paid() sets.
             ReceiptBatchItem jan = paid(14, 200, 40);
             jan.payment->mont = QStringLiteral("Jan-2015");
             ReceiptBatchItem again = paid(14, 50, 41, 1);
             again.payment->mont = QStringLiteral("Jan-2015");
             return std::vector<ReceiptBatchItem>{jan, paid(14, 100, 42), again};
         }},
        {"a payment that changes a box takes the single path for all",
         [] {
             // The discount and the admission-fee flag are what make these payments change a box;
             // the other two items are plain.
             ReceiptBatchItem disc = paid(8, 100, 51);
             disc.payment->discount = 50;
             disc.payment->discountReason = QStringLiteral("Hardship");
             ReceiptBatchItem admission = paid(9, 60, 52);
             admission.payment->asAdmissionFee = true;
             return std::vector<ReceiptBatchItem>{paid(7, 100, 50), disc, family(200, 53), admission};
         }},
        // Refusals: the first one refused refuses the batch.
        {"a receipt number already issued", [] { return std::vector<ReceiptBatchItem>{paid(7, 100, 30), paid(8, 100, 11)}; }},
        {"a receipt number used earlier in the batch",
         [] { return std::vector<ReceiptBatchItem>{paid(7, 100, 31), family(100, 31)}; }},
        {"no fee for the month",
         [] {
             ReceiptBatchItem may = paid(8, 100, 33);
             may.payment->mont = test::kMay;
             return std::vector<ReceiptBatchItem>{paid(7, 100, 32), may};
         }},
        {"a pupil not on the register", [] { return std::vector<ReceiptBatchItem>{paid(7, 100, 34), paid(99, 100, 35)}; }},
        {"no amount", [] { return std::vector<ReceiptBatchItem>{paid(7, 100, 36), paid(8, 0, 37)}; }},
        {"no receipt number", [] { return std::vector<ReceiptBatchItem>{family(100, 0), paid(8, 10, 38)}; }},
        {"a group without members",
         [] {
             ReceiptBatchItem none = family(100, 39);
             none.sibling->group = 77;
             return std::vector<ReceiptBatchItem>{paid(7, 100, 38), none};
         }},
    };
    // Taken once; because book() rolls each booking back, every case starts from this same state.
    const Booked before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // items() is called once per path, so each path gets its own fresh items.
        const Booked one = book(c.items(), false);
        const Booked batch = book(c.items(), true);
        // A case that is not refused must have booked something, or the comparison below would
        // prove nothing.
        if (one.refusal.empty()) {
            EXPECT_FALSE(one.results.empty());
            EXPECT_NE(one.receipts, before.receipts);
            expectSame(one, batch);
            continue;
        }
        // The same refusal; the batch wrote nothing at all (one by one, the receipts before the
        // refused one stay).
        EXPECT_EQ(batch.refusal, one.refusal);
        // The batch is checked against the state before the case, not against the one-by-one
        // tables, because one by one the items before the refusal are written.
        EXPECT_EQ(batch.receipts, before.receipts);
        EXPECT_EQ(batch.months, before.months);
        EXPECT_EQ(batch.pivot, before.pivot);
        EXPECT_EQ(batch.audit, before.audit);
    }
    // After all cases the receipts are back where they began, which shows that each booking was
    // rolled back.
    EXPECT_EQ(snapshot().receipts, before.receipts);
}

TEST_P(ReceiptBatchTest, ARefusedBatchLeavesNothing)
{
    const Booked before = snapshot();
    // Called directly, outside any outer transaction: the third item reuses receipt 11 from SetUp,
    // and the two items before it must not stay written either.
    EXPECT_THROW(postReceipts(db(), rights, {paid(7, 100, 60), family(900, 61), paid(8, 100, 11)}), Refusal);
    const Booked after = snapshot();
    EXPECT_EQ(after.receipts, before.receipts);
    EXPECT_EQ(after.months, before.months);
    EXPECT_EQ(after.pivot, before.pivot);
    EXPECT_EQ(after.audit, before.audit);
}

TEST_P(ReceiptBatchTest, RightsAreAskedAsForEachReceipt)
{
    // Save alone: a receipt dated today is booked, one dated otherwise needs Edit.
    db().exec("insert into USR (USRID, Name, PW) values (5, 'cashier', 'x')");
    // User 5 may save and report in fee collection but may not edit or delete.
    db().exec("insert into UsrRight (UsrID, Sect, SaV, Edt, DLT, Rpt) values (5, ?, 1, 0, 0, 1)", {int(Section::FeeCollection)});
    rights = UserRights::live(db(), 5);
    // The second receipt is dated the day before kToday, so it needs Edit and is refused.
    const Booked one = book({paid(7, 100, 70), paid(8, 100, 71, -1)}, false);
    const Booked batch = book({paid(7, 100, 70), paid(8, 100, 71, -1)}, true);
    EXPECT_FALSE(one.refusal.empty());
    EXPECT_EQ(batch.refusal, one.refusal);
    // After book() has rolled back, the current snapshot is the state before, so the refused batch
    // wrote nothing.
    EXPECT_EQ(batch.receipts, snapshot().receipts);
    // Both receipts are dated today, so Save alone suffices and the batch is not refused.
    EXPECT_EQ(book({paid(7, 100, 70), paid(9, 10, 72)}, true).refusal, "");
}

INSTANTIATE_DB_TEST_SUITE_P(ReceiptBatchTest);

} // namespace
