// The store: suppliers, categories, items, purchase cards and supplier accounts, on both
// databases, including two workstations saving cards at the same moment.
#include "AccountsFixture.h"

#include "accounts/Store.h"
#include "core/AuditTrail.h"
#include "core/Refusal.h"

#include <barrier>
#include <functional>
#include <future>
#include <thread>

namespace school::test {
namespace {

using namespace school::accounts;

class StoreTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        // Supplier 1 is saved with no contact; a later test finds it stored as "000".
        saveSupplier(db(), all(), {QStringLiteral("1"), QStringLiteral("Paper House"), QStringLiteral("Mall Road"), {}});
        saveSupplier(db(), all(), {QStringLiteral("2"), QStringLiteral("Pen Point"), QStringLiteral("Anarkali"), "042"});
        saveStockCategory(db(), all(), QStringLiteral("1"), QStringLiteral("Stationery"));
        // Items P1, P2 and P3 cost 50, 10 and 100 and sell at 60, 15 and 150, all in category 1.
        saveItem(db(), all(), {{}, QStringLiteral("P1"), QStringLiteral("Register"), "50", "60", 1});
        saveItem(db(), all(), {{}, QStringLiteral("P2"), QStringLiteral("Pencil"), "10", "15", 1});
        saveItem(db(), all(), {{}, QStringLiteral("P3"), QStringLiteral("Pencil box"), "100", "150", 1});
    }
    static UserRights all() { return UserRights::all(); }
    static void addLine(PurchaseCard& card, const char* code, const char* cost, const char* sale, const char* qty)
    {
        card.addLine({QString::fromLatin1(code), QString::fromLatin1(cost), QString::fromLatin1(sale), QString::fromLatin1(qty)});
    }
    // Fails the test if f returns normally, and otherwise checks both the refusal's title and its
    // message.
    static void expectRefusal(const std::function<void()>& f, const char* title, const char* message)
    {
        try {
            f();
            ADD_FAILURE() << "not refused: " << message;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), QString::fromLatin1(title));
            EXPECT_EQ(r.message(), QString::fromLatin1(message));
        }
    }
};

TEST_P(StoreTest, TwoCardsOf500And300GiveBalances500And800)
{
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    // 10 × 50 = 500 on the first card and 30 × 10 = 300 on the second, both for supplier 1.
    addLine(card, "P1", "50", "60", "10");
    const qint64 first = card.save(all(), QStringLiteral("1"), 7, QDate(2020, 1, 5));
    card.refresh();
    addLine(card, "P2", "10", "15", "30");
    const qint64 second = card.save(all(), QStringLiteral("1"), 7, QDate(2020, 1, 6));
    // With no cards yet, the first number given is 122.
    EXPECT_EQ(first, 122);
    EXPECT_EQ(second, 123);
    const auto acc = supplierAccount(1);
    const auto rows = db().rows(acc.sql, acc.binds);
    ASSERT_EQ(rows.size(), 2u);
    // Column 4 holds each card's amount and column 6 the running balance, 500 then 500 + 300 =
    // 800.
    EXPECT_EQ(Money::unitsOf(rows.at(0).at(4)), 500);
    EXPECT_EQ(Money::unitsOf(rows.at(0).at(6)), 500);
    EXPECT_EQ(Money::unitsOf(rows.at(1).at(6)), 800);
    EXPECT_EQ(rows.at(1).at(3).toString(), "Purchase Card # 123");
    EXPECT_EQ(loadSupplier(db(), 1)->balance, 800);
    EXPECT_EQ(loadSupplier(db(), 2)->balance, 0);
    // Recomputing changes nothing.
    EXPECT_EQ(recalcSupplierBalance(db(), 1), 800);
    EXPECT_TRUE(checkStore(db()).empty());
    // The check names a balance or a card's entry that does not add up.
    db().exec("update Supplier set Balance = 750 where SID = 1");
    db().exec("update SuppAcc set Credit = 301 where RefNo = 123");
    const auto problems = checkStore(db());
    // The check reports the balance problem first and the card second.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(problems.at(0).startsWith("Supplier 1 (Paper House): the balance is 750"));
    EXPECT_TRUE(problems.at(1).startsWith("Purchase card 123"));
}

TEST_P(StoreTest, CardGoesFromFreshToUnsavedToSaved)
{
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    EXPECT_EQ(card.state(), PurchaseCard::State::Fresh);
    EXPECT_EQ(card.proposedNumber(), 122);
    // Saving a card with no lines returns 0 and writes nothing.
    EXPECT_EQ(card.save(all(), QStringLiteral("1"), 7, {}), 0);   // a fresh card: nothing happens
    EXPECT_EQ(count("select count(*) from PurchM"), 0);
    EXPECT_EQ(card.nextLine(), 1);
    addLine(card, "P1", "52", "65", "2");
    addLine(card, "P3", "105", "160", "1");
    EXPECT_EQ(card.state(), PurchaseCard::State::Unsaved);
    EXPECT_EQ(card.nextLine(), 3);
    // 52 × 2 + 105 = 209.
    EXPECT_EQ(card.total(), 52 * 2 + 105);
    EXPECT_EQ(card.save(all(), QStringLiteral("2"), 7, QDate(2020, 2, 1)), 122);
    EXPECT_EQ(card.state(), PurchaseCard::State::Saved);
    // Once saved, the card refuses both another save and a new line, with the same title and
    // message.
    expectRefusal([&] { card.save(all(), QStringLiteral("2"), 7, {}); }, "Already Saved", "Purchase Card is already saved.");
    expectRefusal([&] { addLine(card, "P2", "10", "15", "1"); }, "Already Saved", "Purchase Card is already saved.");
    EXPECT_EQ(count("select count(*) from PurchM"), 1);
    EXPECT_EQ(count("select count(*) from Purchase where Crd = 122"), 2);
    // The items take the card's prices and keep their quantities.
    const auto p1 = loadItem(db(), QStringLiteral("P1"));
    EXPECT_EQ(p1->cost, 52);
    EXPECT_EQ(p1->sale, 65);
    // Stock quantity stays 0 after the purchase; only the prices move to the card's 52 and 65.
    EXPECT_EQ(p1->qty, 0);
    // Refreshing starts a new card with the next number, 123, and leaves no rows in TempStock.
    card.refresh();
    EXPECT_EQ(card.state(), PurchaseCard::State::Fresh);
    EXPECT_EQ(card.proposedNumber(), 123);
    EXPECT_EQ(count("select count(*) from TempStock"), 0);
}

TEST_P(StoreTest, PurchaseLineAndCardRefusals)
{
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    const struct {
        const char *code, *cost, *sale, *qty, *title, *message;
    } cases[] = {
        {"X9", "1", "2", "1", "Item", "Item with code : X9 does not exist."},
        {"P1", "", "60", "1", "Cost", "Enter cost price please."},
        {"P1", "50", "", "1", "Sale", "Enter Sale price please."},
        {"P1", "0", "60", "1", "Cost", "Cost price should be greater than zero."},
        {"P1", "50", "0", "1", "Sale", "Sale Price should be greater than zero."},
        {"P1", "60", "60", "1", "Cost", "Cost price should not be greater than Sale."},
        {"P1", "50", "60", "0", "Quantity", "Enter Quantity  please."},
        {"P1", "50.5", "60", "1", "Invalid Amount", "Enter Cost P in whole numbers, please."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        expectRefusal([&] { addLine(card, c.code, c.cost, c.sale, c.qty); }, c.title, c.message);
    }
    // Every refused line left the card Fresh.
    EXPECT_EQ(card.state(), PurchaseCard::State::Fresh);
    addLine(card, "P1", "50", "60", "1");
    // A blank supplier ID and an unknown one are refused before any write, as is a save without
    // the OtherAccounts save right.
    expectRefusal([&] { card.save(all(), QStringLiteral(" "), 1, {}); }, "Supplier", "Enter a supplier Name Please.");
    expectRefusal([&] { card.save(all(), QStringLiteral("9"), 1, {}); }, "Supplier", "Supplier with ID : 9 does not exist.");
    EXPECT_THROW(card.save(allBut(Section::OtherAccounts, Right::Save), QStringLiteral("1"), 1, {}), RightsError);
    EXPECT_EQ(count("select count(*) from PurchM"), 0);
    EXPECT_EQ(count("select count(*) from SuppAcc"), 0);
}

TEST_P(StoreTest, TwoWorkstationsSavingCardsAtOnceWriteTwoCards)
{
    // The thread opens its own connection from these settings, and observer is kept to watch the
    // thread's session.
    const auto settings = db().settings();
    auto observer = secondConnection();
    PurchaseCard mine(db(), QStringLiteral("OFFICE-1"));
    mine.refresh();
    addLine(mine, "P1", "50", "60", "10");

    // The other workstation enters its card on its own thread and connection. The barrier's
    // first phase: both cards are entered and show the same proposed number; its second: both
    // press Save at the same moment.
    std::barrier step(2);
    // The promise passes the thread's Postgres backend id to this thread, or 0 on other databases.
    std::promise<qint64> pidPromise;
    std::future<qint64> pid = pidPromise.get_future();
    std::string failure;
    qint64 theirProposal = 0, theirCard = 0;
    std::thread other([&] {
        bool arrived = false;
        try {
            auto b = Db::open(settings);
            pidPromise.set_value(b->isPostgres() ? Money::unitsOf(b->scalar("select pg_backend_pid()")) : 0);
            PurchaseCard theirs(*b, QStringLiteral("OFFICE-2"));
            theirs.refresh();
            addLine(theirs, "P2", "10", "15", "30");
            addLine(theirs, "P3", "100", "150", "2");
            theirProposal = theirs.proposedNumber();
            arrived = true;
            step.arrive_and_wait();
            step.arrive_and_wait();
            theirCard = theirs.save(UserRights::all(), QStringLiteral("1"), 2, QDate(2020, 3, 1));
        } catch (const std::exception& e) {
            failure = e.what();
            // A thread that fails before the barrier drops out of it, so this thread's waits don't
            // block forever.
            if (!arrived) {
                step.arrive_and_drop();
            }
        }
    });
    const qint64 otherPid = pid.get();
    step.arrive_and_wait();
    // Both cards propose the same number before either saves.
    EXPECT_EQ(theirProposal, mine.proposedNumber());
    // This workstation's save is under way (its transaction still open) when the other's starts.
    Transaction holding(db());
    const qint64 myCard = mine.save(all(), QStringLiteral("1"), 1, QDate(2020, 3, 1));
    step.arrive_and_wait();
    if (db().isPostgres()) {
        // On Postgres the other session must be shown waiting on a lock until this transaction
        // commits.
        EXPECT_TRUE(waitsForALock(*observer, otherPid)) << "the second workstation did not wait for the store book";
    }
    // Committing lets the other save go on, and the join waits for it to finish.
    holding.commit();
    other.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(myCard, 122);
    // The waiting save takes the next number rather than reusing the shared proposal.
    EXPECT_EQ(theirCard, 123);
    // Each card holds its own lines only.
    EXPECT_EQ(count("select count(*) from Purchase where Crd = ?", {myCard}), 1);
    EXPECT_EQ(count("select count(*) from Purchase where Crd = ? and Code = 'P1'", {myCard}), 1);
    EXPECT_EQ(count("select count(*) from Purchase where Crd = ?", {theirCard}), 2);
    EXPECT_EQ(count("select count(*) from Purchase where Crd = ? and Code = 'P1'", {theirCard}), 0);
    EXPECT_EQ(count("select count(*) from SuppAcc where SID = 1"), 2);
    EXPECT_EQ(count("select count(distinct SNO) from SuppAcc where SID = 1"), 2);
    // 10 × 50 on one card and 30 × 10 + 2 × 100 on the other: 500 + 300 + 200 = 1000.
    EXPECT_EQ(loadSupplier(db(), 1)->balance, 500 + 300 + 200);
}

TEST_P(StoreTest, ItemsCategoriesAndSuppliersInUseAreNotDeleted)
{
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    addLine(card, "P1", "50", "60", "1");
    card.save(all(), QStringLiteral("1"), 1, {});
    // The code is given with spaces and is still found in use. The category and supplier used by
    // the saved card are refused too.
    expectRefusal([&] { deleteItem(db(), all(), QStringLiteral(" P1 ")); }, "Delete", "Item is in use. Cannot delete.");
    expectRefusal([&] { deleteStockCategory(db(), all(), 1); }, "Delete", "Category is in use. Cannot delete.");
    expectRefusal([&] { deleteSupplier(db(), all(), 1); }, "Delete", "Supplier is in use. Cannot delete.");
    // An item on a sales invoice is in use too.
    db().exec("insert into InvM (InvNo, Dat, CID, USRID) values (609, ?, 1, 1)", {QDate(2020, 1, 1)});
    db().exec("insert into Invoice (SNO, Invno, Code, Name, SaleP, Qty, CostP, Disc, NET, Profit) "
              "values (1, 609, 'P2', 'Pencil', 15, 1, 10, 0, 15, 5)");
    expectRefusal([&] { deleteItem(db(), all(), QStringLiteral("P2")); }, "Delete", "Item is in use. Cannot delete.");
    EXPECT_EQ(count("select count(*) from Stock"), 3);
    // P3 and supplier 2 are unused, so both go.
    deleteItem(db(), all(), QStringLiteral("P3"));
    deleteSupplier(db(), all(), 2);
    EXPECT_EQ(count("select count(*) from Stock"), 2);
    EXPECT_EQ(count("select count(*) from Supplier"), 1);
    EXPECT_THROW(deleteItem(db(), allBut(Section::OtherAccounts, Right::Delete), QStringLiteral("P2")), RightsError);
}

// What the school owes its suppliers is money: a card billed and an account removed each leave
// one line of the audit trail; a card refused leaves none.
TEST_P(StoreTest, ACardBilledAndAnAccountRemovedLeaveTheirTrailLines)
{
    // Reads only the trail lines of the supplier-account kind.
    const auto trail = [&] { return audit::read(db(), {.kind = QString::fromLatin1(audit::kind::SupplierAccount)}); };
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    addLine(card, "P1", "50", "60", "10");
    // A save refused for rights and one refused for an unknown supplier add no trail line.
    EXPECT_THROW(card.save(allBut(Section::OtherAccounts, Right::Save), QStringLiteral("1"), 7, QDate(2020, 1, 5)), RightsError);
    EXPECT_THROW(card.save(all(), QStringLiteral("9"), 7, QDate(2020, 1, 5)), Refusal);
    EXPECT_TRUE(trail().empty());
    const qint64 no = card.save(all(), QStringLiteral("1"), 7, QDate(2020, 1, 5));
    auto got = trail();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].action, "Insert");
    // The key names supplier 1 and its first account row. The before text shows a balance of 0,
    // and the after text the 500 billed on the card with one item.
    EXPECT_EQ(got[0].key, "SID 1, SNO 1");
    EXPECT_EQ(got[0].docNo, no);
    EXPECT_EQ(got[0].docDate, QDate(2020, 1, 5));
    EXPECT_EQ(got[0].before, "Balance=0");
    EXPECT_EQ(got[0].after, QStringLiteral("Balance=500; Card=%1; Bill=500; Items=1").arg(no));

    // An account without cards (brought in from elsewhere) goes with its supplier, on the trail.
    db().exec("insert into SuppAcc (SNO, Dat, RefNo, SID, Details, BillTot, Credit, Debit, Balance) "
              "values (1, ?, 0, 2, 'Opening', 0, 700, 200, 500)", {QDate(2020, 1, 1)});
    // Supplier 2's only account row has reference 0 and no card, so the supplier is deleted. The
    // trail records that row's count and sums, with an empty after.
    deleteSupplier(db(), all(), 2);
    got = trail();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].action, "Delete");
    EXPECT_EQ(got[1].before, "Entries=1; Credit=700; Debit=200");
    EXPECT_TRUE(got[1].after.isEmpty());
}

TEST_P(StoreTest, SavingItemsKeepsNumberAndQuantityAndRefusesEqualPrices)
{
    db().exec("update Stock set Qty = 7 where Code = 'P1'");
    const qint64 sno = loadItem(db(), QStringLiteral("P1"))->sno;
    // The item is matched by its code. The 99 passed in is ignored and its own number is returned.
    EXPECT_EQ(saveItem(db(), all(), {QStringLiteral("99"), QStringLiteral("P1"), QStringLiteral("Big Register"), "55", "70", 1}), sno);
    const auto p1 = loadItem(db(), QStringLiteral("P1"));
    EXPECT_EQ(p1->name, "Big Register");
    // The quantity set directly to 7 survives the save, and the category name is read back from
    // category 1.
    EXPECT_EQ(p1->qty, 7);
    EXPECT_EQ(p1->categoryName, "Stationery");
    const struct {
        ItemInput in;
        const char *title, *message;
    } cases[] = {
        {{{}, {}, "N", "1", "2", 1}, "Null Value", "Enter Code  Please"},
        {{{}, "C", {}, "1", "2", 1}, "Null Value", "Enter Item Name  Please"},
        {{{}, "C", "N", {}, "2", 1}, "Null Value", "Enter Cost Price  Please"},
        {{{}, "C", "N", "1", {}, 1}, "Null Value", "Enter Sale Price  Please"},
        {{{}, "C", "N", "5", "5", 1}, "Price", "Sale Price should be greater than Cost Price."},
        {{{}, "C", "N", "1", "2", std::nullopt}, "Null Value", "Enter Category  Please"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        expectRefusal([&] { saveItem(db(), all(), c.in); }, c.title, c.message);
    }
    // None of the refused saves added an item.
    EXPECT_EQ(count("select count(*) from Stock"), 3);
    expectRefusal([&] { saveSupplier(db(), all(), {{}, "N", "A", {}}); }, "Null Value", "Enter SID Please");
    expectRefusal([&] { saveStockCategory(db(), all(), "3", " "); }, "Null Value", "Enter Category Name  Please");
    EXPECT_EQ(loadSupplier(db(), 1)->contact, "000");
}

TEST_P(StoreTest, ItemAndSupplierLookups)
{
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    EXPECT_EQ(card.findItems(QStringLiteral("P2")).size(), 1u);
    // The search text also matches names from their start, regardless of case: "Pencil" and
    // "Pencil box".
    EXPECT_EQ(card.findItems(QStringLiteral("pen")).size(), 2u);   // no such code; starts two names
    // Text with quotes is matched as a plain value and finds no item.
    EXPECT_TRUE(card.findItems(QStringLiteral("x' or '1'='1")).empty());
    // A supplier is found by its ID, and "p" matches both names from their start.
    ASSERT_EQ(card.findSuppliers(QStringLiteral("2")).size(), 1u);
    EXPECT_EQ(card.findSuppliers(QStringLiteral("p")).size(), 2u);
    EXPECT_EQ(card.findSuppliers(QStringLiteral("pen")).front().name, "Pen Point");
}

TEST_P(StoreTest, StoreReportsPrint)
{
    PurchaseCard card(db(), QStringLiteral("OFFICE-1"));
    card.refresh();
    // 1000 units at 50 give a card of 50,000, which the card report prints with a thousands
    // separator.
    addLine(card, "P1", "50", "60", "1000");
    const qint64 crd = card.save(all(), QStringLiteral("1"), 1, QDate(2020, 4, 1));
    // Each report must print at least one page with text on the first.
    for (const StoreReport& r : {supplierReport(), stockCategoryReport(), stockReport(), purchaseCardReport(db(), crd)}) {
        SCOPED_TRACE(r.layout.name.toStdString());
        const auto doc = runStoreReport(db(), r);
        ASSERT_GE(doc.pageCount(), 1);
        EXPECT_FALSE(doc.texts(0).isEmpty());
    }
    const auto doc = runStoreReport(db(), purchaseCardReport(db(), crd));
    EXPECT_GE(doc.pageOfText(QStringLiteral("50,000")), 0);
    EXPECT_GE(doc.pageOfText(QStringLiteral("Supplier : 1 / Paper House")), 0);
    EXPECT_GE(runStoreReport(db(), stockCategoryReport()).pageOfText(QStringLiteral("Stationery")), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(StoreTest);

} // namespace
} // namespace school::test
