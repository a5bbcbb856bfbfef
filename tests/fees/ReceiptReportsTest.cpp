// The receipt window's printouts, read back from their pages.
#include "ReceiptFixture.h"

#include "fees/ReceiptReports.h"
#include "reports/ReportError.h"
#include "core/Options.h"

using namespace school;
using namespace school::fees;
using namespace school::report;
using ReceiptReportTest = school::test::ReceiptDbTest;
using school::test::kApr;
using school::test::kToday;

namespace {

// True when some page holds the text; pageOfText gives a negative page when none does.
bool hasText(const ReportDocument& d, const QString& text)
{
    return d.pageOfText(text) >= 0;
}

ReceiptPrintSettings settings(Db& db)
{
    // Session 2015-16 and the date of kToday, matching the fixture's April context.
    return ReceiptPrintSettings::read(db, QStringLiteral("2015-16"), QDate(2015, 4, 10));
}

TEST_P(ReceiptReportTest, FeeReceiptShowsHeadsTotalsAndTheSessionMonths)
{
    pupil(7);
    addConcession(7, {{ConcessionHead::Tuition, {200, QStringLiteral("Staff")}}});
    // The row is built again so that it includes the 200 concession: 1000 - 200 = 800 due, and 800
    // - 300 paid = 500 left, all of which the page must show.
    FeeEngine(db(), ctx()).buildOpenMonthRow(7);
    postPayment(db(), rights, ctx(), payment(7, 300, 12));

    const ReportDocument d = runFeeReceipt(db(), settings(db()), kApr, {7});
    EXPECT_EQ(d.name, "rptFeeReceipt1");
    ASSERT_EQ(d.pageCount(), 1);
    for (const char* t : {"FEE RECEIPT", "Fee for the month : Apr-2015", "Due Date : 10-Apr-2015", "Pupil 7", "Father 7",
                          "One - A", "Staff", "1,000", "200", "800", "300", "500", "Month : Apr-2015", "Apr-2015"})
        EXPECT_TRUE(hasText(d, QString::fromLatin1(t))) << t;
    EXPECT_EQ(d.textsNamed(0, "lblFeeMonth"), QStringList{"Fee for the month : Apr-2015"});
    // June has no month row, so the receipt cannot be printed.
    EXPECT_THROW(runFeeReceipt(db(), settings(db()), QStringLiteral("Jun-2015"), {7}), ReportError);
}

// A parent proves a payment with the receipt: its number, its date and who took it, and for a
// month paid in parts, each receipt of the month.
TEST_P(ReceiptReportTest, EveryReceiptLayoutNamesItsPayment)
{
    pupil(7);
    db().exec("insert into USR (USRID, Name, PW) values (5, 'Amna O''Brien', 'x')");
    // User 5 is given every right in sections 1 to 16, so the receipt records him by name.
    for (int sect = 1; sect <= 16; ++sect)
        db().exec("insert into UsrRight (UsrID, Sect, SaV, Edt, DLT, Rpt) values (5, ?, 1, 1, 1, 1)", {sect});
    const UserRights clerk = UserRights::live(db(), 5);
    PaymentInput first = payment(7, 300, 12);
    first.date = QDate(2015, 4, 3);
    postPayment(db(), rights, ctx(), first);   // taken by a fixed set of rights: no name
    postPayment(db(), clerk, ctx(), payment(7, 200, 15));
    EXPECT_EQ(db().scalar("select USR from RecDetail where STID = 7 and RecNo = 15").toString(), "Amna O'Brien");

    const QString list = "No. 12 of 03-Apr-2015: 300;  No. 15 of 10-Apr-2015: 200";
    // Codes 0, 11 and 17 choose the three receipt layouts, so the same fields are checked on each.
    for (const int code : {0, 11, 17}) {
        SCOPED_TRACE(code);
        Options::write(db(), 6, Options::Column::CHK, code);
        const ReceiptPrintSettings s = settings(db());
        // The latest receipt unless one is asked for.
        ReportDocument d = runFeeReceipt(db(), s, kApr, {7});
        EXPECT_EQ(d.textsNamed(0, "fldRecNo"), QStringList{"15"});
        EXPECT_EQ(d.textsNamed(0, "fldRecDate"), QStringList{"10-Apr-2015"});
        EXPECT_EQ(d.textsNamed(0, "fldCashier"), QStringList{"Amna O'Brien"});
        EXPECT_EQ(d.textsNamed(0, "fldRecList"), QStringList{list});
        d = runFeeReceipt(db(), s, kApr, {7}, 12);
        EXPECT_EQ(d.textsNamed(0, "fldRecNo"), QStringList{"12"});
        EXPECT_EQ(d.textsNamed(0, "fldRecDate"), QStringList{"03-Apr-2015"});
    }
    // The short receipt prints two copies on one page, so each of these texts appears twice.
    const ReportDocument a4 = runShortReceipt(db(), kApr, 7);
    EXPECT_EQ(a4.countText(0, "Receipt No :"), 2);
    EXPECT_EQ(a4.countText(0, "Amna O'Brien"), 2);
    EXPECT_EQ(a4.countText(0, "10-Apr-2015"), 2);
}

// A bill printed before anything was received has its number and date empty.
TEST_P(ReceiptReportTest, AReceiptBeforeAnyPaymentNamesNone)
{
    pupil(7);
    // Printed with no payment posted.
    const ReportDocument d = runFeeReceipt(db(), settings(db()), kApr, {7});
    EXPECT_TRUE(hasText(d, "Receipt No :"));
    EXPECT_TRUE(d.textsNamed(0, "fldRecNo").join(QString()).isEmpty());
    EXPECT_TRUE(d.textsNamed(0, "fldRecList").join(QString()).isEmpty());
}

TEST_P(ReceiptReportTest, SchoolCodeChoosesTheReceiptLayout)
{
    const struct {
        int code;
        const char* layout;
    } cases[] = {{0, "rptFeeReceipt1"}, {5, "rptFeeReceipt1"}, {11, "rptFeeReceipt11"}, {17, "rptFeeReceipt17"}};
    // Code 5 has no layout of its own and falls back to layout 1.
    for (const auto& c : cases)
        EXPECT_EQ(receiptLayoutName(receiptLayoutFor(c.code)), QString::fromLatin1(c.layout)) << c.code;

    pupil(7);
    postPayment(db(), rights, ctx(), payment(7, 500, 1));
    Options::write(db(), 6, Options::Column::CHK, 17);
    Options::write(db(), 10, Options::Column::Valu2, QStringLiteral("10"));
    const ReceiptPrintSettings s = settings(db());
    EXPECT_EQ(s.institutionCode, 17);
    const ReportDocument d = runFeeReceipt(db(), s, kApr, {7});
    EXPECT_EQ(d.name, "rptFeeReceipt17");
    EXPECT_TRUE(hasText(d, "Payable after Due Date :"));
    // 1000 owed less 500 paid leaves 500, and 10 % more gives 550 payable after the due date.
    EXPECT_TRUE(hasText(d, "550"));   // 500 + 10 %
}

TEST_P(ReceiptReportTest, SiblingReceiptPrintsAPagePerPupil)
{
    pupil(11, 1);
    pupil(12, 2);
    pupil(13, 3);
    const ReportDocument d = runFeeReceipt(db(), settings(db()), kApr, {11, 12, 13});
    ASSERT_EQ(d.pageCount(), 3);
    EXPECT_EQ(d.pageOfText("Pupil 11"), 0);
    EXPECT_EQ(d.pageOfText("Pupil 12"), 1);
    EXPECT_EQ(d.pageOfText("Pupil 13"), 2);
    // Searching from page 1 finds the heading on page 1, so each pupil's page has its own heading.
    EXPECT_EQ(d.pageOfText("FEE RECEIPT", 1), 1);
}

TEST_P(ReceiptReportTest, ShortReceiptHasTwoCopiesOnOnePage)
{
    pupil(7);
    postPayment(db(), rights, ctx(), payment(7, 250, 4));
    const ReportDocument d = runShortReceipt(db(), kApr, 7);
    EXPECT_EQ(d.name, "rptReceiptA4");
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_EQ(d.countText(0, "Pupil 7   S/D/O  Father 7"), 2);
    // 1000 - 250 = 750 is left, and it is printed once on each copy.
    EXPECT_EQ(d.countText(0, "750"), 2);
    EXPECT_TRUE(hasText(d, "Parent's copy"));
    EXPECT_TRUE(hasText(d, "School's copy"));
}

TEST_P(ReceiptReportTest, PupilListsAndRegister)
{
    pupil(7);
    // All months are closed before December and January are added and recalculated.
    db().exec("update FeeMonthCrt set Clos = 1");
    test::RawMonthRow dec{2, QStringLiteral("Dec-2015"), 1000};
    test::RawMonthRow jan{3, QStringLiteral("Jan-2016"), 1000};
    // January is written before December; the register must still list them in calendar order, as
    // checked at the end.
    addMonthRow(7, jan);   // written first, printed second
    addMonthRow(7, dec);
    recalcFee(db(), 7);
    postPayment(db(), rights, ctx(), payment(7, 600, 31));

    const ReportDocument months = runMonthListReport(db(), 7, kSession);
    EXPECT_EQ(months.name, "rptStFee");
    EXPECT_TRUE(hasText(months, "STID : 7  Pupil 7  S/O Father 7,  One-A"));
    // 31 is the receipt number posted above.
    EXPECT_TRUE(hasText(months, "31"));

    const ReportDocument receipts = runReceiptListReport(db(), 7, kSession);
    EXPECT_TRUE(hasText(receipts, "10-Apr-2015"));
    EXPECT_TRUE(hasText(receipts, "600"));

    const ReportDocument reg = runFeeRegisterReport(db(), 7, kSession);
    EXPECT_EQ(reg.name, "rptFeeRegShort");
    for (const char* t : {"SESSION: 2015-16", "ACC. NO.: 7", "NAME : Pupil 7", "F. NAME : Father 7", "CLASS : One-A"})
        EXPECT_TRUE(hasText(reg, QString::fromLatin1(t))) << t;
    const QStringList texts = reg.texts(0);
    EXPECT_LT(texts.indexOf("Apr-2015"), texts.indexOf("Dec-2015"));
    EXPECT_LT(texts.indexOf("Dec-2015"), texts.indexOf("Jan-2016"));
}

TEST_P(ReceiptReportTest, AdmissionReceiptMonthDetailAndReceiptCopy)
{
    pupil(7);
    // There is no admission receipt until an admission-fee payment has been posted.
    EXPECT_THROW(runAdmissionReceipt(db(), 7, kSession), ReportError);
    PaymentInput in = payment(7, 200, 8);
    in.asAdmissionFee = true;
    const PaymentResult r = postPayment(db(), rights, ctx(), in);
    const ReportDocument adm = runAdmissionReceipt(db(), 7, kSession);
    EXPECT_TRUE(hasText(adm, "Two Hundred Only"));
    EXPECT_TRUE(hasText(adm, "10-Apr-2015"));

    const ReportDocument month = runMonthDetailReport(db(), 7, kApr);
    EXPECT_TRUE(hasText(month, "Month : Apr-2015      Class : One"));
    // 1000 due less the 200 paid leaves 800.
    EXPECT_TRUE(hasText(month, "800"));

    const ReportDocument copy = runReceiptCopy(db(), 7, r.receiptSno);
    EXPECT_EQ(copy.name, "rptCReceipt");
    for (const char* t : {"8", "Pupil 7", "1,000", "200", "800"})
        EXPECT_TRUE(hasText(copy, QString::fromLatin1(t))) << t;
    // There is no receipt with SNO 99, so no copy can be printed.
    EXPECT_THROW(runReceiptCopy(db(), 7, 99), ReportError);
}

TEST_P(ReceiptReportTest, SiblingGroupTotalsWithItsReceipts)
{
    pupil(11, 1);
    pupil(12, 2);
    for (qint64 s : {11, 12})
        db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {s});
    // Group 5 pays 1100 on receipt 20; its members owe 1000 and 300, so the report shows 1,300
    // owed and 200 left.
    SiblingPaymentInput in{5, kApr, 1100, 20, kToday, {}};
    postSiblingPayment(db(), rights, ctx(), in);
    const ReportDocument d = runSiblingTotalReport(db(), 5, kApr);
    EXPECT_EQ(d.name, "rptFeeRecSb");
    EXPECT_TRUE(hasText(d, "Receipt No : 20 (10-Apr-2015)"));
    EXPECT_TRUE(hasText(d, "1,300"));
    EXPECT_TRUE(hasText(d, "1,100"));
    EXPECT_TRUE(hasText(d, "200"));
}

INSTANTIATE_DB_TEST_SUITE_P(ReceiptReportTest);

} // namespace
