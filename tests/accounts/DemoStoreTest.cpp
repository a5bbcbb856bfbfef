// The demo school's instructions, complaints, contacts and store, entered through their logic.
#include "common/DbFixture.h"

#include "accounts/Store.h"
#include "core/Money.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"
#include "store/Schema.h"

using namespace school;
using school::test::DbTest;

namespace {

class DemoStoreTest : public DbTest {
protected:
    // Counts are read through Money::unitsOf, which turns the scalar into a whole number.
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return Money::unitsOf(db().scalar(sql, binds)); }
};

TEST_P(DemoStoreTest, RegistersAndStoreWithSupplierAccounts)
{
    // The tables must exist before the demo school writes into them.
    ensureSchema(db());
    demo::DemoOptions o;
    o.pupils = 30;
    o.today = QDate(2025, 3, 20);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil's-pass");
    // The result reports how many rows of each kind were written, and each count is checked
    // against its table below.
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(count("select count(*) from ParentalInst"), r.counts.instructions);
    EXPECT_EQ(count("select count(*) from Complaints"), r.counts.complaints);
    EXPECT_EQ(count("select count(*) from Persons"), r.counts.contacts);
    EXPECT_EQ(count("select count(*) from Supplier"), r.counts.suppliers);
    EXPECT_EQ(count("select count(*) from Stock"), r.counts.stockItems);
    EXPECT_EQ(count("select count(*) from PurchM"), r.counts.purchaseCards);
    EXPECT_GE(r.counts.instructions, 4);
    EXPECT_GE(r.counts.complaints, 3);
    EXPECT_EQ(r.counts.purchaseCards, 4);
    // Each supplier's balance is the sum of his cards, and each card's total the sum of its lines.
    EXPECT_EQ(count("select count(*) from Supplier where Balance <> "
                    "(select coalesce(sum(Credit - Debit), 0) from SuppAcc where SuppAcc.SID = Supplier.SID)"),
              0);
    EXPECT_EQ(count("select count(*) from SuppAcc where Credit <> (select sum(Net) from Purchase where Crd = RefNo)"), 0);
    // Supplier 1's balance is 50 × 120 + 20 × 110 + 25 × 120 = 6000 + 2200 + 3000 = 11200.
    EXPECT_EQ(accounts::loadSupplier(db(), 1)->balance, 50 * 120 + 20 * 110 + 25 * 120);
    // The database check's store part finds nothing wrong in the demo data.
    EXPECT_TRUE(checkDatabase(db()).of(CheckKind::StoreAccount).empty());
}

INSTANTIATE_DB_TEST_SUITE_P(DemoStoreTest);

} // namespace
