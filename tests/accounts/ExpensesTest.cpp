/*
 * Tests expense entries, expense heads and fixed assets through their save, load, delete and list
 * functions. The fixture seeds two heads, 1 and 1205, on which every test builds. The tests cover
 * numbering across two connections, refusals with their exact titles or messages, the rights each
 * action asks for, list filters and totals, and head numbering.
 */
#include "AccountsFixture.h"

#include "accounts/Expenses.h"

using namespace school;
using namespace school::accounts;

namespace {

class ExpensesTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        addHead(1, "Electricity");
        addHead(1205, "Stationery for the office");
    }
    // sno 0 saves a new expense; any other number changes that one. The date defaults to 3 June
    // 2020, and the expense's number is returned.
    qint64 save(qint64 head, const QString& amount, qint64 sno = 0, const QDate& d = QDate(2020, 6, 3))
    {
        return saveExpense(db(), UserRights::all(), {sno, d, head, QStringLiteral("bill"), amount, QStringLiteral("clerk")});
    }
};

TEST_P(ExpensesTest, AHeadInUseCannotBeDeletedAndTheRefusalSaysSo)
{
    save(1, "500");
    try {
        deleteExpenseHead(db(), UserRights::all(), 1);
        ADD_FAILURE() << "deleted";
    } catch (const Refusal& r) {
        // Head 1 is used by the saved expense, so the refusal names that, and the head stays.
        EXPECT_TRUE(r.message().contains("can not be deleted")) << r.message().toStdString();
    }
    EXPECT_EQ(count("select count(*) from ExpHead where EHead = 1"), 1);
    // Head 1205 has no expenses, so it goes, leaving one head.
    deleteExpenseHead(db(), UserRights::all(), 1205);
    EXPECT_EQ(count("select count(*) from ExpHead"), 1);
}

TEST_P(ExpensesTest, AHeadKeepsItsFullNumberAndName)
{
    const qint64 sno = save(1205, "1250");
    const auto e = loadExpense(db(), sno);
    ASSERT_TRUE(e);
    // A four-digit head number and long name come back unchanged.
    EXPECT_EQ(e->head, 1205);
    EXPECT_EQ(e->headName, "Stationery for the office");
    EXPECT_EQ(e->amount, 1250);
}

TEST_P(ExpensesTest, NewExpensesTakeTheirNumberAndAnOpenedOneIsChanged)
{
    auto other = secondConnection();
    const qint64 proposed = proposedExpenseNumber(db());
    // Both connections propose the same number before either saves.
    EXPECT_EQ(proposedExpenseNumber(*other), proposed);
    const qint64 a = save(1, "100");
    const qint64 b = saveExpense(*other, UserRights::all(), {0, QDate(2020, 6, 3), 1, "other", "200", "b"});
    EXPECT_EQ(a, proposed);
    // The second save takes the next number, so a proposal is only a guess until the save.
    EXPECT_EQ(b, proposed + 1);
    EXPECT_EQ(save(1, "150", a), a);
    EXPECT_EQ(loadExpense(db(), a)->amount, 150);
    EXPECT_EQ(loadExpense(db(), b)->amount, 200);
    deleteExpense(db(), UserRights::all(), a);
    // A deleted expense's number cannot be saved again as a change, and only b's row remains.
    EXPECT_THROW(save(1, "150", a), Refusal);
    EXPECT_EQ(count("select count(*) from Exp"), 1);
}

TEST_P(ExpensesTest, RefusalsAndRights)
{
    struct Case {
        qint64 head;
        const char* details;
        const char* amount;
        const char* message;
    };
    const Case cases[] = {
        {0, "x", "5", "Enter expense head Please"}, {77, "x", "5", "Enter expense head Please"},
        {1, " ", "5", "Enter Details Please"},      {1, "x", "", "Enter Amount Please"},
        {1, "x", "0", "Enter Amount Please"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            saveExpense(db(), UserRights::all(), {0, QDate(2020, 6, 3), c.head, c.details, c.amount, "u"});
            ADD_FAILURE() << "saved";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.message(), QString::fromLatin1(c.message));
        }
    }
    // A fractional amount is refused, and none of the refused saves wrote a row.
    EXPECT_THROW(saveExpense(db(), UserRights::all(), {0, QDate(2020, 6, 3), 1, "x", "12.5", "u"}), Refusal);
    EXPECT_EQ(count("select count(*) from Exp"), 0);
    // Both sections are asked.
    EXPECT_THROW(saveExpense(db(), allBut(Section::OtherAccounts, Right::Save), {0, QDate(2020, 6, 3), 1, "x", "5", "u"}),
                 RightsError);
    EXPECT_THROW(saveExpense(db(), allBut(Section::Expenses, Right::Save), {0, QDate(2020, 6, 3), 1, "x", "5", "u"}),
                 RightsError);
    const qint64 sno = save(1, "5");
    // Changing an existing expense passes without the OtherAccounts save right, though a new one
    // needs it.
    EXPECT_NO_THROW(saveExpense(db(), allBut(Section::OtherAccounts, Right::Save), {sno, QDate(2020, 6, 3), 1, "x", "6", "u"}));
    EXPECT_THROW(deleteExpense(db(), allBut(Section::OtherAccounts, Right::Delete), sno), RightsError);
}

TEST_P(ExpensesTest, ListCriteriaAndTotal)
{
    addExpense(1, QDate(2020, 5, 30), 1, 100, "amina");
    addExpense(2, QDate(2020, 6, 1), 1, 200, "amina");
    addExpense(3, QDate(2020, 6, 2), 1205, 300, "bilal");
    struct Case {
        ExpenseFilter f;
        int rows;
        const char* total;
    };
    // Filter fields are from, to, head and user; empty ones don't restrict. With head 1 the rows
    // are 100 + 200 = 300. With June, head 1 and amina only the 200 is left.
    const Case cases[] = {
        {{}, 3, "600"},
        {{QDate(2020, 6, 1), QDate(2020, 6, 30), {}, {}}, 2, "500"},
        {{{}, {}, 1, {}}, 2, "300"},
        {{{}, {}, {}, QStringLiteral("bilal")}, 1, "300"},
        {{QDate(2020, 6, 1), QDate(2020, 6, 30), 1, QStringLiteral("amina")}, 1, "200"},
    };
    for (const Case& c : cases) {
        const Query q = expenseList(c.f);
        EXPECT_EQ(int(db().rows(q.sql, q.binds).size()), c.rows);
        EXPECT_EQ(expenseTotal(db(), c.f).text(), QString::fromLatin1(c.total));
    }
    // Users come back once each, sorted.
    EXPECT_EQ(expenseUsers(db()), (QStringList{"amina", "bilal"}));
    EXPECT_EQ(usedExpenseHeads(db()).size(), 2u);
}

TEST_P(ExpensesTest, HeadsAreAddedAndRenamedByRight)
{
    const qint64 next = nextExpenseHeadNumber(db());
    // One past the highest head, 1205.
    EXPECT_EQ(next, 1206);
    saveExpenseHead(db(), UserRights::all(), next, "Repairs");
    // Renaming an existing head asks for the Edit right, not Save.
    EXPECT_THROW(saveExpenseHead(db(), allBut(Section::Expenses, Right::Edit), next, "Repair work"), RightsError);
    saveExpenseHead(db(), allBut(Section::Expenses, Right::Save), next, "Repair work");
    EXPECT_EQ(expenseHeads(db()).back().name, "Repair work");
    EXPECT_THROW(saveExpenseHead(db(), UserRights::all(), 1300, "  "), Refusal);
}

// ---- fixed assets ---------------------------------------------------------------------------

TEST_P(ExpensesTest, AFixedAssetOfThreeUnitsAt1500IsSavedWithTotal4500)
{
    // 3 units × 1500 gives a total of 4500. Empty details are stored as two spaces.
    const qint64 sno = saveAsset(db(), UserRights::all(), {0, "Desks", "", "3", "1500"});
    const auto a = loadAsset(db(), sno);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->total, 4500);
    EXPECT_EQ(a->details, "  ");
    saveAsset(db(), UserRights::all(), {sno, "Desks", "wooden", "4", "1500"});
    // Saving again under the same number updates the row: 4 × 1500 = 6000, still one row.
    EXPECT_EQ(loadAsset(db(), sno)->total, 6000);
    EXPECT_EQ(count("select count(*) from FixAss"), 1);

    struct Case {
        AssetInput in;
        const char* title;
    };
    // Each refusal's title names the field: a blank name, empty quantity or empty cost.
    const Case cases[] = {
        {{0, " ", "", "3", "5"}, "Assets"}, {{0, "Chair", "", "", "5"}, "Quantity"}, {{0, "Chair", "", "3", ""}, "Cost"},
    };
    for (const Case& c : cases) {
        try {
            saveAsset(db(), UserRights::all(), c.in);
            ADD_FAILURE() << c.title;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), QString::fromLatin1(c.title));
        }
    }
    // Assets ask for the GeneralSections save right.
    EXPECT_THROW(saveAsset(db(), allBut(Section::GeneralSections, Right::Save), {0, "Chair", "", "1", "5"}), RightsError);
    deleteAsset(db(), UserRights::all(), sno);
    EXPECT_EQ(count("select count(*) from FixAss"), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(ExpensesTest);

} // namespace
