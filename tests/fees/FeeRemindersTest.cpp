// Fee reminders: who is printed, the bank voucher's late fine, the HTML pages, the settings'
// right and the sibling grouping's own scratch rows.
#include "FeeReportFixture.h"

#include "fees/FeeReminders.h"
#include "core/Options.h"
#include "core/Refusal.h"

#include <QFile>
#include <QTemporaryDir>

using namespace school;
using namespace school::fees;
using FeeRemindersTest = school::test::FeeReportDbTest;

namespace {

// Builds a filter for one month with no other narrowing; with minBalance at 0 the first test shows
// only active pupils with a positive balance come back, so pupil 3's zero April balance is left
// out.
ReminderFilter month(const QString& mont, qint64 minBalance = 0)
{
    ReminderFilter f;
    f.mont = mont;
    f.minBalance = minBalance;
    return f;
}

ReminderContext context()
{
    ReminderContext c;
    c.session = QStringLiteral("2015-16");
    c.dueDate = QDate(2015, 5, 10);   // no date in April: the texts name only the month printed
    c.issueDate = QDate(2015, 5, 1);
    c.today = QDate(2015, 5, 1);
    return c;
}

// A file that will not open is recorded as a non-fatal failure naming the path, and the function
// still returns, so the caller's checks on the text run against whatever was read and fail there
// too.
QString readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// In April the fixture's active balances are 600, 600, 0 and 599 for pupils 1, 2, 3 and 5; pupil 4
// owes 100 but is inactive. So the default gives {1, 2, 5}, 601 excludes everyone, and March
// leaves only pupil 2 with 300.
TEST_P(FeeRemindersTest, OnlyActivePupilsOwingAtLeastTheAmountArePrinted)
{
    const std::vector<qint64> positive{1, 2, 5};
    EXPECT_EQ(reminderPupils(db(), month("Apr-2015")), positive);
    EXPECT_EQ(reminderPupils(db(), month("Apr-2015", 600)), (std::vector<qint64>{1, 2}));   // exactly 600 included
    EXPECT_EQ(reminderPupils(db(), month("Apr-2015", 601)), std::vector<qint64>{});
    EXPECT_EQ(reminderPupils(db(), month("Mar-2015")), std::vector<qint64>{2});
    ReminderFilter classTwo = month("Apr-2015");
    classTwo.classId = 2;
    // Class two holds only pupil 2, the one pupil given class 2 in the fixture.
    EXPECT_EQ(reminderPupils(db(), classTwo), std::vector<qint64>{2});
    ReminderFilter chosen = month("Apr-2015");
    chosen.stids = {5, 3};
    // Of the chosen pupils, 3 owes nothing in April, so only 5 is printed; choosing pupils narrows
    // the set and does not bypass the balance rule.
    EXPECT_EQ(reminderPupils(db(), chosen), std::vector<qint64>{5});
}

// Every layout prints the month chosen in the window, never the open month.
TEST_P(FeeRemindersTest, EveryLayoutUsesTheChosenMonth)
{
    ReminderSettings s;
    s.lateFeePercent = 10;
    // Layouts are walked by integer index up to kReminderLayoutCount. Html is left out of this
    // loop because its output goes through writeHtmlVouchers, which is checked further down.
    for (int k = 0; k < kReminderLayoutCount; ++k) {
        s.layout = ReminderLayout(k);
        if (s.layout == ReminderLayout::Html)
            continue;
        const report::ReportDocument d = runReminder(db(), s, context(), month("Mar-2015"));
        EXPECT_GE(d.pageCount(), 1) << k;
        // March: only pupil 2 owes; in April pupils 1 and 5 would be printed too.
        bool sawMarch = false, sawPupil2 = false, sawOthers = false;
        // Each flag is OR-accumulated over every text of every page, so one hit anywhere in the
        // document counts.
        for (int p = 0; p < d.pageCount(); ++p)
            for (const QString& t : d.texts(p)) {
                sawMarch = sawMarch || t.contains("Mar-2015");
                sawPupil2 = sawPupil2 || t.contains("Pupil 2");
                sawOthers = sawOthers || t.contains("Pupil 1") || t.contains("Pupil 5");
            }
        // The layout caption, not the bare index k, labels these failures so a failing layout can
        // be identified.
        const std::string name = reminderLayoutCaption(s.layout).toStdString();
        EXPECT_TRUE(sawMarch) << name;
        EXPECT_TRUE(sawPupil2) << name;
        EXPECT_FALSE(sawOthers) << name;
    }
}

TEST_P(FeeRemindersTest, BankVoucherAddsTheLateFineOnAllThreeCopies)
{
    // Raising pupil 1's balance to 2500 makes the 10 % fine a round 250, and the new balance 2500
    // + 250 = 2750.
    db().exec("update MonthFee set Bal = 2500 where STID = 1 and Mont = 'Apr-2015'");
    ReminderSettings s;
    s.lateFeePercent = 10;
    const report::ReportTable t = bankReminderRows(db(), s, month("Apr-2015"));
    // Three rows: one for each April debtor (1, 2 and 5), with pupil 1 first and pupil 5, with
    // 599, last.
    ASSERT_EQ(t.rows.size(), 3u);
    const Row& r = t.rows.front();
    EXPECT_EQ(r[t.columnIndex("STID")].toLongLong(), 1);
    // The same fine must appear on each of the three copy columns, looked up by their exact names.
    for (const char* c : {"LTF1", "LTF2", "LTF3"})
        EXPECT_EQ(Money::unitsOf(r[t.columnIndex(c)]), 250) << c;
    for (const char* c : {"Nbl1", "NBl2", "NBl3"})
        EXPECT_EQ(Money::unitsOf(r[t.columnIndex(c)]), 2750) << c;
    // 5 % of 599 is 29.95: rounded half away from zero to 30.
    s.lateFeePercent = 5;
    const report::ReportTable five = bankReminderRows(db(), s, month("Apr-2015"));
    EXPECT_EQ(Money::unitsOf(five.rows.back()[five.columnIndex("LTF1")]), 30);
    s.layout = ReminderLayout::Bank;
    const report::ReportDocument d = runReminder(db(), s, context(), month("Apr-2015"));
    EXPECT_EQ(d.name, "rptBankRec");
    // The fine caption takes its percentage from the settings and appears once per copy, giving
    // three on the first page.
    EXPECT_EQ(d.countText(0, "Late fee Fine (5%)"), 3);
}

// View rights on both fee sections are not enough to save. The refused save leaves the stored
// layout at the Classic default, and only Edit on FeeCreation lets the four fields be written.
TEST_P(FeeRemindersTest, SettingsNeedTheEditRightOfFeeCreation)
{
    ReminderSettings s;
    s.layout = ReminderLayout::Bank;
    s.htmlSpacing = 3;
    s.lateFeePercent = 10;
    s.bankAccount = QStringLiteral("12345-00000001-01");
    UserRights viewOnly;
    viewOnly.set(Section::FeeCreation, Right::View, true);
    viewOnly.set(Section::FeeCollection, Right::View, true);
    EXPECT_THROW(saveReminderSettings(db(), viewOnly, s), RightsError);
    EXPECT_EQ(ReminderSettings::read(db()).layout, ReminderLayout::Classic);

    UserRights editor;
    editor.set(Section::FeeCreation, Right::Edit, true);
    saveReminderSettings(db(), editor, s);
    const ReminderSettings back = ReminderSettings::read(db());
    EXPECT_EQ(back.layout, ReminderLayout::Bank);
    EXPECT_EQ(back.htmlSpacing, 3);
    EXPECT_EQ(back.lateFeePercent, 10);
    EXPECT_EQ(back.bankAccount, "12345-00000001-01");
    // An out-of-range percentage raises a Refusal rather than a RightsError, and the stored value
    // stays at the 10 saved before.
    s.lateFeePercent = 101;
    EXPECT_THROW(saveReminderSettings(db(), editor, s), Refusal);
    EXPECT_EQ(ReminderSettings::read(db()).lateFeePercent, 10);
}

TEST_P(FeeRemindersTest, HtmlVoucherIsEscapedAndWrittenInTheGivenFolder)
{
    // Markup is placed in both the pupil's name and the school name, so both must come out
    // entity-escaped in the page.
    db().exec("update Student set Name = '<script>alert(1)</script> & Co' where sTID = 1");
    QTemporaryDir dir;
    HtmlVoucherInput in;
    in.schoolName = QStringLiteral("Green <Valley> School");
    // The Student Images subfolder does not exist yet in the fresh temporary directory, yet the
    // file is read back from it afterwards, so the writer must create the folder.
    in.folder = dir.filePath("Student Images");
    ReminderSettings s;
    s.htmlSpacing = 2;
    const QString path = writeHtmlVouchers(db(), s, context(), month("Apr-2015"), in);
    EXPECT_EQ(path, dir.filePath("Student Images/Receipt1.htm"));
    const QString html = readAll(path);
    EXPECT_TRUE(html.startsWith("<HTML>"));
    EXPECT_TRUE(html.trimmed().endsWith("</HTML>"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt; &amp; Co"));
    EXPECT_TRUE(html.contains("Green &lt;Valley&gt; School"));
    // One voucher for each April debtor (1, 2 and 5), each ending with the officer line.
    EXPECT_EQ(html.count("Account Officer"), 3);
    EXPECT_EQ(html.count("<hr width=\"700\"><br><br>"), 2);   // after the first and the third
    // No session row: the twelve months as zeros.
    EXPECT_TRUE(html.contains("<tr><td>JAN</td><td align=\"right\">0</td><td align=\"right\">0</td><td align=\"right\">0</td></tr>"));
}

TEST_P(FeeRemindersTest, JointVoucherOfThreeSiblingsHasFiveEmptyRows)
{
    // Pupils 1, 2 and 5 are placed in sibling group 9, so the joint run prints them on one voucher
    // with a single total.
    for (qint64 id : {1, 2, 5})
        db().exec("insert into Sibling (STID, SBGID) values (?, 9)", {id});
    QTemporaryDir dir;
    HtmlVoucherInput in;
    in.folder = dir.path();
    const QString path = writeSiblingVouchers(db(), context(), QStringLiteral("Apr-2015"), true, in, QStringLiteral("WS1"));
    EXPECT_TRUE(path.endsWith("ReceiptLTHL1.htm"));
    const QString html = readAll(path);
    EXPECT_EQ(html.count("<tr class=\"empty\">"), 5);
    EXPECT_EQ(html.count("<b>Total</b>"), 1);
    // The scratch rows in General are gone once the call returns, so a later run starts from an
    // empty table.
    EXPECT_EQ(db().scalar("select count(*) from General").toLongLong(), 0);   // the run's rows went with it
    const QString singles =
        readAll(writeSiblingVouchers(db(), context(), QStringLiteral("Apr-2015"), false, in, QStringLiteral("WS1")));
    // Pupil 3 is printed even though his April balance is 0, so the single vouchers are not
    // filtered by balance.
    EXPECT_EQ(singles.count("<b>Total</b>"), 1);   // pupil 3; pupil 4 has left
}

// Two runs at once, even under the same workstation name: each sees only its own rows, and one
// run's clearing never empties the other's.
TEST_P(FeeRemindersTest, TwoWorkstationsPrintingRemindersGetTheirOwnRows)
{
    // Group 7 holds pupils 1 and 2, and group 8 holds pupil 5 alone. That gives two vouchers and
    // three scratch rows, one per member.
    for (qint64 id : {1, 2})
        db().exec("insert into Sibling (STID, SBGID) values (?, 7)", {id});
    db().exec("insert into Sibling (STID, SBGID) values (5, 8)");
    // A separate connection stands in for a second workstation, with its own GeneralScratch and so
    // its own run ID.
    auto other = secondConnection();
    GeneralScratch mine(db());
    fillSiblingScratch(db(), mine, QStringLiteral("OFFICE"));
    const std::vector<SiblingVoucher> first = siblingVouchers(db(), mine, true);
    ASSERT_EQ(first.size(), 2u);
    {
        GeneralScratch theirs(*other);
        fillSiblingScratch(*other, theirs, QStringLiteral("OFFICE"));
        fillSiblingScratch(*other, theirs, QStringLiteral("OFFICE"));   // cleared first: its own rows only
        EXPECT_EQ(siblingVouchers(*other, theirs, true).size(), 2u);
        EXPECT_EQ(other->scalar("select count(*) from General where RunID = ?", {theirs.runId()}).toLongLong(), 3);
        // While the other run holds rows, this run's vouchers still come from its own run ID and
        // match the first reading.
        const std::vector<SiblingVoucher> during = siblingVouchers(db(), mine, true);
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during[0].members, first[0].members);
    }   // their run ends and deletes its rows
    const std::vector<SiblingVoucher> after = siblingVouchers(db(), mine, true);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].members, first[0].members);
    EXPECT_EQ(after[1].members, first[1].members);
    // Three rows remain under this run's ID after the other scratch was destroyed, so its cleanup
    // touched only its own RunID.
    EXPECT_EQ(db().scalar("select count(*) from General where RunID = ?", {mine.runId()}).toLongLong(), 3);
}

INSTANTIATE_DB_TEST_SUITE_P(FeeRemindersTest);
