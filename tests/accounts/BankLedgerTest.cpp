/*
 * Tests for the bank ledger. Each entry is a deposit or a withdrawal whose stored balance must
 * equal the running sum of its bank's entries, ordered by date and then by entry number. A
 * withdrawal of 25,000 or more books a second withdrawal for its tax under the next number.
 * Database-free tests pin the tax and the amount parser. Fixture tests save, edit and delete
 * entries through saveBankEntry and deleteBankEntry, and they include two workstations saving at
 * once. A model-based test re-enters a mixed two-bank sequence for each edit and recomputes every
 * expected balance itself in hundredths, finally requiring checkBankLedgers to find nothing.
 */
#include "AccountsFixture.h"

#include "accounts/BankLedger.h"

#include <algorithm>
#include <future>
#include <map>
#include <thread>

using namespace school;
using namespace school::accounts;

namespace {

// ---- the tax, without a database -------------------------------------------------------------

struct TaxCase {
    const char* amount;
    // An empty string means the amount draws no tax at all, and the test then checks isZero rather
    // than comparing text.
    const char* tax;   // "" for none
};

TEST(WithdrawalTax, FromTwentyFiveThousandUpToThePaisa)
{
    // The cases show the tax is three thousandths of the amount, rounded to the paisa with halves
    // going up. For example, 25005 gives 75.015, which becomes 75.02, 41666.50 gives 124.9995,
    // which becomes 125.00, and 24999.99 is below the threshold.
    const TaxCase cases[] = {
        {"24999", ""},        {"24999.99", ""},     {"25000", "75.00"},   {"25000.01", "75.00"},
        {"100000", "300.00"}, {"33333.33", "100.00"}, {"25001", "75.00"}, {"25005", "75.02"},
        {"25015", "75.05"},   {"41666.50", "125.00"},
    };
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(c.amount);
        const Money tax = withdrawalTax(*Money::parse(QString::fromLatin1(c.amount)));
        if (*c.tax == '\0')
            EXPECT_TRUE(tax.isZero());
        else
            EXPECT_EQ(tax.plainText(2), QString::fromLatin1(c.tax));
    }
}

TEST(BankAmount, TypedAmountsAreExactOrRefused)
{
    EXPECT_EQ(parseBankAmount("1250.50").plainText(2), "1250.50");
    // Refused inputs are empty, zero in either form, more than two decimals, negative, non-numeric
    // and exponent notation, so only plain positive amounts to the paisa pass.
    for (const char* bad : {"", "0", "0.00", "12.345", "-5", "abc", "1e3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseBankAmount(QString::fromLatin1(bad)), Refusal);
    }
    try {
        // Zero is refused with the same title and message as a missing amount.
        parseBankAmount("0");
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "Enter the Amount, please");
        EXPECT_EQ(r.title(), "Null Value");
    }
}

// ---- the ledger ------------------------------------------------------------------------------

class BankLedgerTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        addBank(1, "City Bank");
        addBank(2, "Allied Bank");
    }
    // nbr 0 saves a new entry. An existing number opens that entry for editing, as the edit tests
    // do.
    SavedBankEntry enter(qint64 bank, EntryKind kind, const QDate& d, const QString& amount, qint64 nbr = 0)
    {
        return saveBankEntry(db(), UserRights::all(), {nbr, bank, d, kind, QStringLiteral("entry"), amount, QStringLiteral("clerk")});
    }
    // Lists each entry as number and balance, in the order bankEntries returns them, which the
    // tests expect to be date order.
    QStringList balances(qint64 bank)
    {
        QStringList out;
        for (const BankEntry& e : bankEntries(db(), bank))
            out << QStringLiteral("%1:%2").arg(e.nbr).arg(e.balance.plainText(2));
        return out;
    }
};

TEST_P(BankLedgerTest, WithdrawalOfTwentyFiveThousandBooksTaxOf75AsASecondWithdrawal)
{
    enter(1, EntryKind::Deposit, QDate(2020, 1, 1), "100000");
    const SavedBankEntry w = enter(1, EntryKind::Withdrawal, QDate(2020, 1, 2), "25000");
    EXPECT_EQ(w.tax.plainText(2), "75.00");
    // The tax row takes the number right after its withdrawal.
    EXPECT_EQ(w.taxNbr, w.nbr + 1);
    const auto tax = loadBankEntry(db(), w.taxNbr);
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->kind, EntryKind::Withdrawal);
    EXPECT_EQ(tax->detail, "3% Bank Tax on withdrwal");
    EXPECT_EQ(tax->amount.plainText(2), "75.00");
    // The tax row's balance is 100000 minus 25000 minus 75.
    EXPECT_EQ(tax->balance.plainText(2), "74925.00");
    EXPECT_EQ(currentBalance(db(), 1).plainText(2), "74925.00");

    // 24999 is under the threshold, so no tax row is added: 74925 minus 24999 leaves 49926, and
    // the ledger has 4 rows.
    const SavedBankEntry small = enter(1, EntryKind::Withdrawal, QDate(2020, 1, 3), "24999");
    EXPECT_EQ(small.taxNbr, 0);
    EXPECT_EQ(count("select count(*) from BStat"), 4);
    EXPECT_EQ(currentBalance(db(), 1).plainText(2), "49926.00");
    // A deposit of 25,000 books no tax.
    EXPECT_EQ(enter(1, EntryKind::Deposit, QDate(2020, 1, 4), "25000").taxNbr, 0);
    // A deposit never draws tax, even at the threshold.
    EXPECT_TRUE(checkBankLedgers(db()).empty());
}

TEST_P(BankLedgerTest, PaisaAddUpExactlyOverManyEntries)
{
    // 0.10 a hundred times is 10.00 exactly; tax rows carry their decimals into the balance.
    for (int i = 0; i < 100; ++i)
        enter(1, EntryKind::Deposit, QDate(2020, 2, 1), "0.10");
    EXPECT_EQ(currentBalance(db(), 1).plainText(2), "10.00");
    enter(1, EntryKind::Deposit, QDate(2020, 2, 2), "30000.33");
    // The sum is 10.00 plus 30000.33, which is 30010.33, minus 25005 and the 75.02 tax, which
    // leaves 4930.31 to the paisa.
    enter(1, EntryKind::Withdrawal, QDate(2020, 2, 3), "25005");   // tax 75.02 (75.015 rounded away)
    EXPECT_EQ(currentBalance(db(), 1).plainText(2), "4930.31");
    EXPECT_TRUE(checkBankLedgers(db()).empty());
}

TEST_P(BankLedgerTest, FirstDepositOfANewBankHasItsAmountAsBalance)
{
    enter(1, EntryKind::Deposit, QDate(2020, 1, 1), "500");
    // Bank 2's first balance ignores bank 1's entries; balances run separately per bank.
    const SavedBankEntry d = enter(2, EntryKind::Deposit, QDate(2020, 1, 5), "1200.50");
    EXPECT_EQ(d.balance.plainText(2), "1200.50");
    EXPECT_EQ(currentBalance(db(), 2).plainText(2), "1200.50");
}

TEST_P(BankLedgerTest, EditingAnOldEntryMovesEveryLaterBalanceInDateOrder)
{
    const qint64 a = enter(1, EntryKind::Deposit, QDate(2020, 3, 1), "1000").nbr;
    const qint64 b = enter(1, EntryKind::Deposit, QDate(2020, 3, 10), "500").nbr;
    const qint64 other = enter(2, EntryKind::Deposit, QDate(2020, 3, 2), "700").nbr;
    // Entered later, dated between the two: the running sum follows the dates.
    const qint64 c = enter(1, EntryKind::Withdrawal, QDate(2020, 3, 5), "200").nbr;
    // c is dated 5 March, so it sits between a and b: 1000, then 800, then 1300.
    EXPECT_EQ(balances(1), (QStringList{QStringLiteral("%1:1000.00").arg(a), QStringLiteral("%1:800.00").arg(c),
                                        QStringLiteral("%1:1300.00").arg(b)}));

    // Raising a by 500 moves every later balance of bank 1 by 500. The row count stays 4, so the
    // edit replaced the entry instead of adding one, and bank 2's entry keeps its 700.
    enter(1, EntryKind::Deposit, QDate(2020, 3, 1), "1500", a);   // opened for editing
    EXPECT_EQ(balances(1), (QStringList{QStringLiteral("%1:1500.00").arg(a), QStringLiteral("%1:1300.00").arg(c),
                                        QStringLiteral("%1:1800.00").arg(b)}));
    EXPECT_EQ(count("select count(*) from BStat"), 4);
    EXPECT_EQ(loadBankEntry(db(), other)->balance.plainText(2), "700.00");

    // Moving an entry's date moves it in the order.
    enter(1, EntryKind::Deposit, QDate(2020, 3, 20), "1500", a);
    // With a dated 20 March, c comes first and runs negative: minus 200, then 300, then 1800.
    EXPECT_EQ(balances(1), (QStringList{QStringLiteral("%1:-200.00").arg(c), QStringLiteral("%1:300.00").arg(b),
                                        QStringLiteral("%1:1800.00").arg(a)}));

    // Deleting recomputes at once.
    deleteBankEntry(db(), UserRights::all(), c);
    EXPECT_EQ(balances(1), (QStringList{QStringLiteral("%1:500.00").arg(b), QStringLiteral("%1:2000.00").arg(a)}));
    EXPECT_TRUE(checkBankLedgers(db()).empty());
}

TEST_P(BankLedgerTest, AnEntryDeletedElsewhereIsNotRecreatedByAnEdit)
{
    const qint64 a = enter(1, EntryKind::Deposit, QDate(2020, 3, 1), "1000").nbr;
    deleteBankEntry(db(), UserRights::all(), a);
    // Editing a number that no longer exists is refused instead of inserting it again.
    EXPECT_THROW(enter(1, EntryKind::Deposit, QDate(2020, 3, 1), "900", a), Refusal);
    EXPECT_EQ(count("select count(*) from BStat"), 0);
}

TEST_P(BankLedgerTest, ASecondWorkstationNeverUpdatesTheFirstOnesEntry)
{
    // Both screens proposed the same number; each save takes its own.
    const qint64 proposed = proposedEntryNumber(db());
    // A separate connection stands for a second workstation and sees the same proposed number.
    auto other = secondConnection();
    EXPECT_EQ(proposedEntryNumber(*other), proposed);
    const SavedBankEntry first = enter(1, EntryKind::Deposit, QDate(2020, 4, 1), "100");
    const SavedBankEntry second = saveBankEntry(*other, UserRights::all(),
                                                {0, 1, QDate(2020, 4, 1), EntryKind::Deposit, "second", "50", "other"});
    // The proposal is only a suggestion. Each save takes the next free number when it runs, so the
    // second save gets the proposal plus 1 instead of overwriting the first entry.
    EXPECT_EQ(first.nbr, proposed);
    EXPECT_EQ(second.nbr, proposed + 1);
    EXPECT_EQ(loadBankEntry(db(), first.nbr)->amount.plainText(2), "100.00");
    EXPECT_EQ(currentBalance(db(), 1).plainText(2), "150.00");
}

TEST_P(BankLedgerTest, TwoWorkstationsAddingEntriesAtOnceQueueAndBothBalancesCount)
{
    enter(1, EntryKind::Deposit, QDate(2020, 5, 1), "1000");
    const auto settings = db().settings();
    auto observer = secondConnection();
    // The open transaction keeps this connection's withdrawal uncommitted, so the other
    // connection's save has to wait for it.
    Transaction holding(db());
    const SavedBankEntry mine = enter(1, EntryKind::Withdrawal, QDate(2020, 5, 2), "100");

    std::promise<qint64> pidPromise;
    std::future<qint64> pid = pidPromise.get_future();
    std::string failure;
    qint64 theirs = 0;
    std::thread other([&] {
        try {
            auto a = Db::open(settings);
            // The pid is sent before saving so that the main thread can look for this backend
            // among lock waiters while it is blocked; other databases send 0.
            pidPromise.set_value(a->isPostgres() ? Money::unitsOf(a->scalar("select pg_backend_pid()")) : 0);
            theirs = saveBankEntry(*a, UserRights::all(),
                                   {0, 1, QDate(2020, 5, 2), EntryKind::Deposit, "from B", "40", "b"}).nbr;
        } catch (const std::exception& e) {
            // An exception is kept as text, because an escaping exception would end the process
            // from the worker thread.
            failure = e.what();
        }
    });
    // Blocks until the worker has connected.
    const qint64 otherPid = pid.get();
    if (db().isPostgres()) {
        // Only on Postgres can the observer confirm that the worker is actually waiting on a lock
        // rather than having already finished.
        EXPECT_TRUE(test::waitsForALock(*observer, otherPid)) << "the second workstation did not wait for the ledger";
    }
    holding.commit();
    other.join();
    EXPECT_EQ(failure, "");
    // The queued save numbers itself after the committed one and counts it: 1000 minus 100 plus 40
    // is 940.
    EXPECT_EQ(theirs, mine.nbr + 1);
    EXPECT_EQ(count("select count(*) from BStat"), 3);
    EXPECT_EQ(currentBalance(db(), 1).plainText(2), "940.00");
    EXPECT_TRUE(checkBankLedgers(db()).empty());
}

TEST_P(BankLedgerTest, RefusalsOfTheEntryAndTheBank)
{
    struct Case {
        BankEntryInput in;
        const char* title;
        const char* message;
    };
    const QDate d(2020, 1, 1);
    // The cases cover a zero amount, a detail of only a space, bank 0 and bank 9, which does not
    // exist. A blank detail is refused like an empty one, and both missing banks get the same
    // refusal.
    const Case cases[] = {
        {{0, 1, d, EntryKind::Deposit, "x", "0", "u"}, "Null Value", "Enter the Amount, please"},
        {{0, 1, d, EntryKind::Deposit, " ", "10", "u"}, "Details", "Fill the box Please"},
        {{0, 0, d, EntryKind::Deposit, "x", "10", "u"}, "Bank ?", "Bank does not exist. Enter the Bank Name, please"},
        {{0, 9, d, EntryKind::Deposit, "x", "10", "u"}, "Bank ?", "Bank does not exist. Enter the Bank Name, please"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            saveBankEntry(db(), UserRights::all(), c.in);
            // Reached only when the save returned normally.
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), QString::fromLatin1(c.title));
            EXPECT_EQ(r.message(), QString::fromLatin1(c.message));
        }
    }
    EXPECT_THROW(saveBankEntry(db(), allBut(Section::OtherAccounts, Right::Save), {0, 1, d, EntryKind::Deposit, "x", "10", "u"}),
                 RightsError);
    const qint64 n = enter(1, EntryKind::Deposit, d, "10").nbr;
    // An entry opened for editing is saved with the Edit right alone.
    UserRights editOnly = allBut(Section::OtherAccounts, Right::Save);
    // Without the Save right, a new entry is refused but an existing number is still saved; the
    // edit path checks Edit instead.
    EXPECT_NO_THROW(saveBankEntry(db(), editOnly, {n, 1, d, EntryKind::Deposit, "x", "20", "u"}));
    EXPECT_THROW(deleteBankEntry(db(), allBut(Section::OtherAccounts, Right::Delete), n), RightsError);

    // A bank with entries cannot be deleted; one without can.
    try {
        deleteBank(db(), UserRights::all(), 1);
        ADD_FAILURE() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "Bank Can not be deleted. Some records are attached to the Bank.");
    }
    // A bank number that does not exist, such as 77, is refused too.
    EXPECT_THROW(deleteBank(db(), UserRights::all(), 77), Refusal);
    deleteBank(db(), UserRights::all(), 2);
    EXPECT_EQ(count("select count(*) from Bank"), 1);
}

TEST_P(BankLedgerTest, BanksNeedEveryBoxAndSaveInsertsOrUpdates)
{
    struct Case {
        BankInput in;
        const char* title;
    };
    const Case cases[] = {
        {{"", "N", "A", "C"}, "SNO"}, {{"5", " ", "A", "C"}, "Name"}, {{"5", "N", "", "C"}, "Ac/No"}, {{"5", "N", "A", ""}, "Contact"},
    };
    for (const Case& c : cases) {
        try {
            saveBank(db(), UserRights::all(), c.in);
            ADD_FAILURE() << c.title;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), QString::fromLatin1(c.title));
            EXPECT_EQ(r.message(), "Enter the Box please");
        }
    }
    saveBank(db(), UserRights::all(), {"5", "Habib", "123", "021"});
    // Saving the same number 5 again updates the bank: there are three banks in all, the fixture's
    // two plus this one.
    saveBank(db(), UserRights::all(), {"5", "Habib Bank", "123", "021"});
    EXPECT_EQ(loadBank(db(), 5)->name, "Habib Bank");
    EXPECT_EQ(count("select count(*) from Bank"), 3);
}

TEST_P(BankLedgerTest, StatementFiltersAndOpeningBalance)
{
    enter(1, EntryKind::Deposit, QDate(2020, 1, 10), "1000");
    enter(1, EntryKind::Withdrawal, QDate(2020, 1, 20), "300");
    enter(1, EntryKind::Deposit, QDate(2020, 2, 5), "50");
    enter(1, EntryKind::Withdrawal, QDate(2020, 2, 6), "25");
    // The opening balance counts only entries before the date: 1000 minus 300 gives 700 for 1
    // February, and nothing precedes 1 January.
    EXPECT_EQ(openingBalance(db(), 1, QDate(2020, 2, 1)).plainText(2), "700.00");
    EXPECT_EQ(openingBalance(db(), 1, QDate(2020, 1, 1)).plainText(2), "0.00");
    // The filter holds an optional kind and an optional date range; an empty date leaves that end
    // open.
    EXPECT_EQ(bankEntries(db(), 1, {std::nullopt, QDate(2020, 2, 1), QDate(2020, 2, 28)}).size(), 2u);
    EXPECT_EQ(bankEntries(db(), 1, {EntryKind::Deposit, {}, {}}).size(), 2u);
    EXPECT_EQ(bankEntries(db(), 1, {EntryKind::Withdrawal, QDate(2020, 2, 1), {}}).size(), 1u);
}

TEST_P(BankLedgerTest, TheCheckFindsABalanceThatIsNotTheRunningSum)
{
    enter(1, EntryKind::Deposit, QDate(2020, 1, 10), "1000");
    const qint64 n = enter(1, EntryKind::Deposit, QDate(2020, 1, 11), "10").nbr;
    // Corrupts one stored balance directly so that the check has something to find.
    db().exec("update BStat set Bal = 5 where Nbr = ?", {n});
    const auto problems = checkBankLedgers(db());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].nbr, n);
    // Recomputing bank 1 returns 1, matching the single corrupted row, and the check then comes
    // back clean.
    EXPECT_EQ(recomputeBankBalances(db(), 1), 1);
    EXPECT_TRUE(checkBankLedgers(db()).empty());
}

INSTANTIATE_DB_TEST_SUITE_P(BankLedgerTest);

// ---- edits in the middle of a mixed ledger -----------------------------------------------------

// One entry of the ledger as the test expects it, its amount in hundredths.
struct ModelEntry {
    qint64 nbr = 0;
    qint64 bank = 0;
    QDate date;
    bool withdrawal = false;
    // Amount in hundredths, so sums stay integral; a withdrawal is kept positive and subtracted
    // when summing.
    qint64 cents = 0;
    // Marks the tax row booked after a withdrawal, as opposed to a hand-made entry.
    bool tax = false;
};

qint64 centsOf(const char* amount)
{
    // Converts the parsed scaled value to hundredths, so "25005" becomes 2500500; this is exact
    // when kScale is a multiple of 100.
    return Money::parse(QString::fromLatin1(amount))->scaled() / (Money::kScale / 100);
}

// The expected balances: per bank, the running sum of its entries in date order (number order
// within a date), computed here from the amounts the test entered.
std::map<qint64, qint64> expectedBalances(const std::vector<ModelEntry>& model)
{
    std::vector<ModelEntry> sorted = model;
    // Sorting by bank, date and then number gives the order the ledger keeps balances in.
    std::sort(sorted.begin(), sorted.end(), [](const ModelEntry& a, const ModelEntry& b) {
        return std::tie(a.bank, a.date, a.nbr) < std::tie(b.bank, b.date, b.nbr);
    });
    std::map<qint64, qint64> out;
    std::map<qint64, qint64> running;
    for (const ModelEntry& e : sorted) {
        // Each bank keeps its own running total, and every entry's expected balance is stored
        // under its number.
        running[e.bank] += e.withdrawal ? -e.cents : e.cents;
        out[e.nbr] = running[e.bank];
    }
    return out;
}

class BankLedgerEditTest : public BankLedgerTest {};

struct LedgerEdit {
    const char* name;
    // Indexes the entered sequence, whose numbers are only known after saving.
    int entry;                  // index into the entered sequence
    bool remove;                // delete instead of editing
    qint64 bank;
    EntryKind kind;
    QDate date;
    const char* amount;
    const char* tax;            // the entry's tax afterwards, "" for none
};

TEST_P(BankLedgerEditTest, EveryBalanceIsTheRunningSumAndTheTaxFollowsItsWithdrawal)
{
    struct Entered {
        qint64 bank;
        EntryKind kind;
        QDate date;
        const char* amount;
        const char* tax;
    };
    const auto D = EntryKind::Deposit;
    const auto W = EntryKind::Withdrawal;
    // Tax rows are booked right after their withdrawals; a few entries are dated before earlier ones.
    const Entered sequence[] = {
        {1, D, QDate(2021, 1, 1), "100000.10", ""},
        {1, W, QDate(2021, 1, 3), "25005", "75.02"},     // 0: index 1
        {2, D, QDate(2021, 1, 2), "60000", ""},
        {1, D, QDate(2021, 1, 2), "2500.55", ""},
        {1, W, QDate(2021, 1, 5), "120.35", ""},
        {2, W, QDate(2021, 1, 4), "30000.01", "90.00"},
        {1, W, QDate(2021, 1, 4), "41666.50", "125.00"},
        {1, D, QDate(2021, 1, 6), "0.07", ""},
        {1, W, QDate(2021, 1, 7), "500", ""},
    };
    // Edits change the amount, date, bank or kind, push a withdrawal across the 25,000 threshold,
    // or delete an entry. The tax text is the expected tax after the edit, for example 50000.50
    // gives 150.00 and 26000 gives 78.00.
    const LedgerEdit edits[] = {
        {"deposit amount", 3, false, 1, D, QDate(2021, 1, 2), "3333.33", ""},
        {"taxed withdrawal raised", 1, false, 1, W, QDate(2021, 1, 3), "50000.50", "150.00"},
        {"taxed withdrawal below 25,000", 1, false, 1, W, QDate(2021, 1, 3), "24999.99", ""},
        {"taxed withdrawal moved to another date", 6, false, 1, W, QDate(2021, 1, 1), "41666.50", "125.00"},
        {"taxed withdrawal moved to another bank", 6, false, 2, W, QDate(2021, 1, 3), "33333.33", "100.00"},
        {"taxed withdrawal made a deposit", 1, false, 1, D, QDate(2021, 1, 3), "25005", ""},
        {"withdrawal without tax moved earlier", 4, false, 1, W, QDate(2021, 1, 1), "120.35", ""},
        {"deposit made a withdrawal", 7, false, 1, W, QDate(2021, 1, 6), "0.07", ""},
        {"last withdrawal raised to 26,000", 8, false, 1, W, QDate(2021, 1, 7), "26000", "78.00"},
        {"taxed withdrawal deleted", 6, true, 1, W, {}, "", ""},
        {"deposit deleted", 0, true, 1, D, {}, "", ""},
    };
    for (const LedgerEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Each edit starts from an empty ledger re-entered from scratch, so the edits never build
        // on each other.
        db().exec("delete from BStat");
        std::vector<ModelEntry> model;
        std::vector<qint64> numbers;
        for (const Entered& e : sequence) {
            const SavedBankEntry saved = saveBankEntry(db(), UserRights::all(), {0, e.bank, e.date, e.kind, "entry",
                                                                               QString::fromLatin1(e.amount), "clerk"});
            numbers.push_back(saved.nbr);
            model.push_back({saved.nbr, e.bank, e.date, e.kind == W, centsOf(e.amount), false});
            if (*e.tax) {
                // Each taxed withdrawal must be followed at once by its tax row, and the model
                // adds that row with the withdrawal's bank and date.
                ASSERT_EQ(saved.taxNbr, saved.nbr + 1);
                model.push_back({saved.taxNbr, e.bank, e.date, true, centsOf(e.tax), true});
            }
        }
        const qint64 nbr = numbers[std::size_t(edit.entry)];
        const auto self = std::find_if(model.begin(), model.end(), [&](const ModelEntry& m) { return m.nbr == nbr; });
        // The entry has a tax row only when number plus 1 is a tax row; a hand-made entry there is
        // not counted.
        const auto taxOf = std::find_if(model.begin(), model.end(), [&](const ModelEntry& m) { return m.nbr == nbr + 1 && m.tax; });
        const bool hadTax = taxOf != model.end();
        if (edit.remove) {
            deleteBankEntry(db(), UserRights::all(), nbr);
            if (hadTax)
                model.erase(taxOf);
            // The entry is searched for again because erasing the tax row may have moved it in the
            // vector.
            model.erase(std::find_if(model.begin(), model.end(), [&](const ModelEntry& m) { return m.nbr == nbr; }));
        } else {
            const SavedBankEntry saved = saveBankEntry(db(), UserRights::all(), {nbr, edit.bank, edit.date, edit.kind, "entry",
                                                                               QString::fromLatin1(edit.amount), "editor"});
            *self = {nbr, edit.bank, edit.date, edit.kind == W, centsOf(edit.amount), false};
            if (*edit.tax) {
                EXPECT_EQ(saved.taxNbr, nbr + 1);
                EXPECT_EQ(saved.tax.plainText(2), QString::fromLatin1(edit.tax));
                // The tax row follows its withdrawal to the new bank and date; adding one after
                // the last entry works because nothing holds the next number.
                const ModelEntry tax{nbr + 1, edit.bank, edit.date, true, centsOf(edit.tax), true};
                if (hadTax)
                    *std::find_if(model.begin(), model.end(), [&](const ModelEntry& m) { return m.nbr == nbr + 1; }) = tax;
                else
                    model.push_back(tax);
            } else {
                EXPECT_EQ(saved.taxNbr, 0);
                // Falling below the threshold, or becoming a deposit, deletes the old tax row.
                if (hadTax)
                    model.erase(taxOf);
            }
        }

        const std::map<qint64, qint64> expected = expectedBalances(model);
        // The row count proves that no tax rows are left behind or duplicated.
        EXPECT_EQ(count("select count(*) from BStat"), qint64(model.size()));
        for (const ModelEntry& m : model) {
            SCOPED_TRACE(m.nbr);
            const auto stored = loadBankEntry(db(), m.nbr);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->bsno, m.bank);
            EXPECT_EQ(stored->date, m.date);
            EXPECT_EQ(stored->kind == EntryKind::Withdrawal, m.withdrawal);
            EXPECT_EQ(stored->detail == withdrawalTaxDetail(), m.tax);
            EXPECT_EQ(stored->amount, Money::fromScaled(m.cents * (Money::kScale / 100)));
            // The stored balance must equal the model's running sum for that bank, to the paisa.
            EXPECT_EQ(stored->balance, Money::fromScaled(expected.at(m.nbr) * (Money::kScale / 100)))
                << stored->balance.plainText(2).toStdString();
        }
        EXPECT_TRUE(checkBankLedgers(db()).empty());
    }
}

TEST_P(BankLedgerEditTest, ATaxRowIsOnlyTheTaxTextRightAfterAWithdrawal)
{
    // A hand-made entry after a withdrawal is not its tax; a tax row edited alone stays a row.
    const qint64 w = enter(1, EntryKind::Withdrawal, QDate(2021, 2, 1), "1000").nbr;
    const qint64 next = enter(1, EntryKind::Withdrawal, QDate(2021, 2, 1), "30").nbr;
    ASSERT_EQ(next, w + 1);
    // Deleting w leaves the entry after it, since that entry has its own detail and is not a tax
    // row.
    deleteBankEntry(db(), UserRights::all(), w);
    EXPECT_TRUE(loadBankEntry(db(), next));

    const SavedBankEntry big = enter(1, EntryKind::Withdrawal, QDate(2021, 2, 2), "40000");
    ASSERT_EQ(big.taxNbr, big.nbr + 1);
    // Saving the tax row on its own with the tax text keeps it a single row; no further tax is
    // booked for it, so the count stays 3.
    saveBankEntry(db(), UserRights::all(), {big.taxNbr, 1, QDate(2021, 2, 2), EntryKind::Withdrawal, withdrawalTaxDetail(), "120", "u"});
    EXPECT_EQ(count("select count(*) from BStat"), 3);
    EXPECT_EQ(loadBankEntry(db(), big.taxNbr)->amount.plainText(2), "120.00");
    EXPECT_TRUE(checkBankLedgers(db()).empty());
}

INSTANTIATE_DB_TEST_SUITE_P(BankLedgerEditTest);


} // namespace
