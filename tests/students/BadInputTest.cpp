// Bad input through every logic entry that writes (admission, payment, adjustment, fee
// structure, users), on both databases: each is refused with a message, nothing is written,
// and the database check finds the school as consistent as before.
#include "StudentsFixture.h"

#include "core/InputLimits.h"
#include "fees/FeeStructure.h"
#include "fees/Receipts.h"
#include "shell/DatabaseCheck.h"
#include "shell/Users.h"
#include "store/ColumnLimits.h"
#include "students/Register.h"

#include <functional>
#include <limits>

namespace school::test {
namespace {

using namespace school::students;
using fees::FeeColumn;
using fees::MonthBox;

const QString kApr = QStringLiteral("Apr-2016");
constexpr qint64 kHuge = 1'000'000'000'000'000;   // 10^15
constexpr qint64 kTopOfRange = std::numeric_limits<qint64>::max();

class BadInputTest : public StudentsTest {
protected:
    // Sets up one admitted pupil, ID 1, in class 1 with a tuition of 1000 for Apr-2016, pays 200
    // on receipt 1 and sets the first admin password. The payment cases then have a month row to
    // pay into, and the user cases have an admin session to act with.
    void SetUp() override
    {
        StudentsTest::SetUp();
        // When the base fixture has skipped this database, return before touching it.
        if (IsSkipped())
            return;
        setFee(1, {{FeeColumn::Tuition, 1000}});
        openMonth(kApr, fees::HeadSwitches{});
        const SaveOutcome out = saveAdmission(db(), allRights(), context(kApr), form(QStringLiteral("1")));
        // Asserted here so that no case runs against a missing month row.
        ASSERT_TRUE(out.monthRowBuilt);
        fees::PaymentInput in = payment(200);
        in.receiptNo = 1;
        // Receipt number 1 is taken here, which is why payment() starts from receipt 2.
        fees::postPayment(db(), allRights(), feeContext(), in);
        // Held as an optional because it is only filled here; the user cases dereference it.
        admin = setFirstAdminPassword(db(), QStringLiteral("admin pw"));
    }

    fees::FeeContext feeContext() const { return {QString::fromLatin1(kSession), kApr, today()}; }
    // Builds a valid payment for pupil 1 in April on receipt 2, dated today. Each payment case
    // changes one field of it, so a refusal can only come from that field.
    static fees::PaymentInput payment(qint64 amount)
    {
        fees::PaymentInput in;
        in.stid = 1;
        in.mont = kApr;
        in.amount = amount;
        in.receiptNo = 2;
        in.date = today();
        return in;
    }

    // What a refused entry must leave as it was.
    QStringList state()
    {
        // Each query's scalar is kept as text in a fixed order, so two snapshots compare as lists.
        QStringList s;
        // Covers the pupil count and the longest stored name, so a cut-down name would show. It
        // also covers the receipts, the month's receipts, totals and other heads, the fee rows and
        // tuition, the users and the concessions.
        for (const char* sql : {"select count(*) from Student", "select max(length(Name)) from Student",
                                "select count(*) from RecDetail", "select sum(Rec) from MonthFee",
                                "select sum(Total) from MonthFee", "select sum(OtherF) + sum(StatF) + sum(Disc) from MonthFee",
                                "select count(*) from Fee", "select sum(TutionF) from Fee", "select count(*) from USR",
                                "select count(*) from Concession"})
            s << db().scalar(QString::fromLatin1(sql)).toString();
        return s;
    }

    std::optional<AdminSession> admin;
};

// A bad input: its description, printed with any failure, and the call that should be refused.
struct BadInput {
    const char* what;
    std::function<void()> apply;
};

// The message of whatever the entry threw; empty when it did not refuse.
QString refusalOf(const std::function<void()>& f)
{
    // A Refusal is caught first and yields just its message. A DbError or any other std::exception
    // gets a DATABASE: or OTHER: prefix, so the test can tell them apart from the program's own
    // refusals.
    try {
        f();
    } catch (const Refusal& r) {
        return r.message();
    } catch (const DbError& e) {
        return QStringLiteral("DATABASE: ") + e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("OTHER: ") + QString::fromUtf8(e.what());
    }
    // Reached only when nothing was thrown, meaning the entry took the input.
    return {};
}

TEST_P(BadInputTest, EveryWritingEntryRefusesWithAMessageAndKeepsTheSchoolConsistent)
{
    // Ten thousand characters, far beyond the 100-character Name column checked in a later test.
    const QString longText(10'000, QLatin1Char('x'));
    // Each admission case starts from a valid form for a new pupil 7 and changes one thing.
    auto admit = [&](const std::function<void(AdmissionForm&)>& change) {
        AdmissionForm f = form(QStringLiteral("7"));
        change(f);
        saveAdmission(db(), allRights(), context(kApr), f);
    };
    auto pay = [&](const std::function<void(fees::PaymentInput&)>& change) {
        fees::PaymentInput in = payment(100);
        change(in);
        fees::postPayment(db(), allRights(), feeContext(), in);
    };
    // Saves class 2's structure with every fee column set to "0" except tuition, so only the
    // tuition text can be at fault.
    auto structure = [&](const QString& tuition) {
        fees::FeeStructureForm f;
        f.classId = 2;
        f.session = QString::fromLatin1(kSession);
        for (FeeColumn c : fees::kFeeColumns)
            f.box(c) = QStringLiteral("0");
        f.box(FeeColumn::Tuition) = tuition;
        fees::FeeStructures::save(db(), allRights(), QString::fromLatin1(kSession), f);
    };

    const std::vector<BadInput> cases = {
        // admission
        {"a 10,000-character name", [&] { admit([&](AdmissionForm& f) { f.pupil.name = longText; }); }},
        {"a 10,000-character address", [&] { admit([&](AdmissionForm& f) { f.pupil.address = longText; }); }},
        {"a 51-character mobile number", [&] { admit([&](AdmissionForm& f) { f.pupil.cellNo = QString(51, '3'); }); }},
        {"a class that does not exist", [&] { admit([](AdmissionForm& f) { f.pupil.classId = 987654; }); }},
        {"a section that does not exist", [&] { admit([](AdmissionForm& f) { f.pupil.sectionId = -1; }); }},
        {"a section of another class", [&] { admit([](AdmissionForm& f) { f.pupil.sectionId = 3; }); }},
        {"the largest 64-bit pupil ID", [&] {
             // The ID goes in as text. Both the largest 64-bit value and 2147483648 (one past the
             // 32-bit signed maximum) are expected to be refused.
             admit([](AdmissionForm& f) { f.idText = QString::number(kTopOfRange); }); }},
        {"a pupil ID beyond 32 bits", [&] { admit([](AdmissionForm& f) { f.idText = "2147483648"; }); }},
        {"born in year 1", [&] { admit([](AdmissionForm& f) { f.pupil.birth = QDate(1, 1, 1); }); }},
        {"admitted in year 1", [&] { admit([](AdmissionForm& f) { f.pupil.admission = QDate(1, 1, 1); }); }},
        {"admitted before birth", [&] {
             // One day before the form's own birth date.
             admit([](AdmissionForm& f) { f.pupil.admission = f.pupil.birth.addDays(-1); }); }},
        {"a running balance of 10^15", [&] { admit([](AdmissionForm& f) { f.month.runningBalance = kHuge; }); }},
        {"stationery of 10^15", [&] { admit([](AdmissionForm& f) { f.month.stationery = kHuge; }); }},
        // payment
        {"a payment of 10^15", [&] { pay([](fees::PaymentInput& in) { in.amount = kHuge; }); }},
        {"a payment one above the maximum", [&] {
             // Tests the exact boundary, where the 10^15 case lies far past it.
             pay([](fees::PaymentInput& in) { in.amount = Money::kMaxAmount + 1; }); }},
        {"the largest 64-bit receipt number", [&] { pay([](fees::PaymentInput& in) { in.receiptNo = kTopOfRange; }); }},
        {"a receipt number beyond 32 bits", [&] { pay([](fees::PaymentInput& in) { in.receiptNo = 2147483648; }); }},
        {"a receipt dated 9999-12-31", [&] { pay([](fees::PaymentInput& in) { in.date = QDate(9999, 12, 31); }); }},
        {"a receipt dated in year 1", [&] { pay([](fees::PaymentInput& in) { in.date = QDate(1, 1, 1); }); }},
        {"miscellaneous of 10^15", [&] { pay([](fees::PaymentInput& in) { in.misc = kHuge; }); }},
        {"stationery of -10^15", [&] { pay([](fees::PaymentInput& in) { in.stationery = -kHuge; }); }},
        {"a late fine of 10^15", [&] { pay([](fees::PaymentInput& in) { in.lateFine = kHuge; }); }},
        {"a discount of 10^15", [&] {
             // A reason is given so that only the amount is out of range.
             pay([](fees::PaymentInput& in) { in.discount = kHuge; in.discountReason = "fee waived"; }); }},
        {"a 10,000-character discount reason", [&] {
             // A small discount with a long reason, so only the reason's length is bad.
             pay([&](fees::PaymentInput& in) { in.discount = 10; in.discountReason = longText; }); }},
        // adjustment of the month
        {"an adjusted miscellaneous of 10^15", [&] {
             // Tuition is kept at the 1000 set in SetUp; only the miscellaneous charge is out of
             // range.
             fees::AdjustmentInput in;
             in.stid = 1;
             in.mont = kApr;
             in.charges[MonthBox::Tuition] = 1000;
             in.charges[MonthBox::Misc] = kHuge;
             fees::adjustMonth(db(), allRights(), feeContext(), in);
         }},
        // fee structure
        {"a tuition fee one above the maximum", [&] { structure(QString::number(Money::kMaxAmount + 1)); }},
        {"a tuition fee of twelve nines", [&] { structure(QStringLiteral("999999999999")); }},
        // users
        {"a 10,000-character user name", [&] {
             UserInput in;
             in.name = longText;
             in.password = "pw";
             // Uses the admin session from SetUp.
             saveUser(db(), *admin, in);
         }},
        {"a negative user number", [&] {
             UserInput in;
             // The lowest int as a user number, so the ID is negative.
             in.id = std::numeric_limits<int>::min();
             in.name = "Clerk";
             in.password = "pw";
             saveUser(db(), *admin, in);
         }},
    };

    // The school must check out before any case runs, or the per-case checks would mean nothing;
    // the report lines are printed if not.
    ASSERT_TRUE(checkDatabase(db()).ok()) << checkDatabase(db()).lines().join('\n').toStdString();
    const QStringList before = state();
    for (const BadInput& c : cases) {
        const QString message = refusalOf([&] { c.apply(); });
        EXPECT_FALSE(message.isEmpty()) << c.what << ": taken";
        EXPECT_FALSE(message.startsWith("DATABASE: ") || message.startsWith("OTHER: "))
            << c.what << ": not the program's own message: " << message.toStdString();
        // Each case is compared with the same first snapshot. A case that wrote anything fails
        // there, and so does every case after it.
        EXPECT_EQ(state(), before) << c.what;
        const CheckReport report = checkDatabase(db());
        EXPECT_TRUE(report.ok()) << c.what << ":\n" << report.lines().join('\n').toStdString();
    }
}

TEST_P(BadInputTest, NumbersStopAtTheSameMaximumOnBothDatabases)
{
    // With a pupil already at kMaxNumber, nextStudentId has no number left to give and must
    // refuse. The message is expected to state the limit as 2,147,483,647.
    addPupil(kMaxNumber, 5, QStringLiteral("Last"), QStringLiteral("Number"));
    try {
        (void)nextStudentId(db());
        FAIL() << "a pupil number beyond the maximum was proposed";
    } catch (const Refusal& r) {
        EXPECT_TRUE(r.message().contains("2,147,483,647")) << r.message().toStdString();
    }
    // Puts a zero-amount March receipt at kMaxNumber, so the highest receipt number in use is the
    // maximum.
    db().exec("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
              "values (99, 1, 'Mar-2016', ?, ?, 0, 0, 0, ?)",
              {today(), kMaxNumber, QString::fromLatin1(kSession)});
    // 0 stands for "no number to propose" once the maximum is used.
    EXPECT_EQ(fees::nextReceiptNumber(db()), 0);   // nothing left to propose
    fees::PaymentInput in = payment(100);
    // A receipt number typed in one above the maximum is refused as well.
    in.receiptNo = kMaxNumber + 1;
    EXPECT_THROW(fees::postPayment(db(), allRights(), feeContext(), in), Refusal);
}

TEST_P(BadInputTest, TextsUpToTheirColumnAreStoredWhole)
{
    // The limit is the column's: a name of exactly its length is taken on both databases.
    const int nameLength = columnLength(QStringLiteral("Student"), QStringLiteral("Name"));
    // Asserted so that the "100" expected in the refusal message below matches the column.
    ASSERT_EQ(nameLength, 100);
    // A full-length name made of U+0622 letters. Reading it back whole shows a name at the
    // column's length is stored without being cut.
    AdmissionForm f = form(QStringLiteral("8"), QString(nameLength, QChar(0x0622)));   // Urdu letters
    saveAdmission(db(), allRights(), context(kApr), f);
    EXPECT_EQ(value("select Name from Student where sTID = 8").toString(), QString(nameLength, QChar(0x0622)));
    // One character over the column length.
    f = form(QStringLiteral("9"), QString(nameLength + 1, QLatin1Char('a')));
    try {
        saveAdmission(db(), allRights(), context(kApr), f);
        FAIL() << "too long a name was taken";
    } catch (const Refusal& r) {
        // The refusal names the form field to point at and states the limit.
        EXPECT_EQ(r.field(), "txtName");
        EXPECT_TRUE(r.message().contains("100")) << r.message().toStdString();
    }
}

TEST_P(BadInputTest, DatabaseCheckAddsEveryHeadOfTheMonth)
{
    // Miscellaneous, stationery and the discount changed behind the program's back: the
    // month's Total no longer adds up.
    for (const char* column : {"OtherF", "StatF", "Disc"}) {
        // Each head is set to 50 in turn without touching Total, so exactly one MonthTotal finding
        // is expected. The head is set back to 0 before the next one, so only one head is off at a
        // time.
        db().exec(QStringLiteral("update MonthFee set %1 = 50 where STID = 1").arg(QString::fromLatin1(column)));
        const CheckReport r = checkDatabase(db());
        EXPECT_EQ(r.of(CheckKind::MonthTotal).size(), 1u) << column << "\n" << r.lines().join('\n').toStdString();
        db().exec(QStringLiteral("update MonthFee set %1 = 0 where STID = 1").arg(QString::fromLatin1(column)));
    }
    EXPECT_TRUE(checkDatabase(db()).ok());
    // Bal is moved along with Rec and the receipt row matches, so the sums agree and only the
    // AmountRange check should report, once.
    db().exec("update MonthFee set Rec = ?, Bal = Gtotal - ? where STID = 1", {kHuge, kHuge});
    db().exec("update RecDetail set Rec = ? where STID = 1", {kHuge});
    EXPECT_EQ(checkDatabase(db()).of(CheckKind::AmountRange).size(), 1u);
}

TEST_P(BadInputTest, AMobileNumberTheGatewayRefusesIsSavedWithAWarning)
{
    struct Case {
        const char* id;
        const char* mobile;
        bool warned;
    };
    // Nine figures, an empty number and one not starting 03 are each warned about. The fourth case
    // shows that spaces around a valid number do not bring a warning.
    for (const Case& c : {Case{"21", "030012345", true},      // nine figures
                          Case{"22", "", true},               // none
                          Case{"23", "04001234567", true},    // not a mobile
                          Case{"24", " 03001234567 ", false}}) {
        AdmissionForm f = form(QString::fromLatin1(c.id));
        f.pupil.cellNo = QString::fromLatin1(c.mobile);
        const SaveOutcome out = saveAdmission(db(), allRights(), context(kApr), f);
        EXPECT_EQ(!out.mobileWarning.isEmpty(), c.warned) << c.mobile;
        if (c.warned) {
            EXPECT_TRUE(out.mobileWarning.contains("no SMS")) << out.mobileWarning.toStdString();
        }
        // Every case, warned or not, leaves the pupil saved: the warning does not stop the save.
        EXPECT_EQ(count("select count(*) from Student where sTID = ?", {QString::fromLatin1(c.id).toLongLong()}), 1)
            << c.mobile;
    }
}

INSTANTIATE_DB_TEST_SUITE_P(BadInputTest);

} // namespace
} // namespace school::test
