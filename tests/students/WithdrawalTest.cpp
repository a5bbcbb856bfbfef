// Striking a pupil off and taking him back: the checks before anything is written, the
// sibling group, the one transaction, the round trip, and the report queries.
#include "students/StudentsFixture.h"

#include "core/Refusal.h"
#include "students/Withdrawal.h"
#include "students/Promotion.h"
#include "students/StudentsCheck.h"

#include <gtest/gtest.h>

namespace school::test {
namespace {

using namespace school::students;

// Four active pupils: 1 and 2 in class One/Red and 3 in class Nine/Green, all with father Umar;
// pupil 4 stands alone.
class WithdrawalTest : public StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        addPupil(1, 1, "Ali", "Umar");
        addPupil(2, 2, "Bilal", "Umar");
        addPupil(3, 3, "Saad", "Umar", true, 2, 3);
        addPupil(4, 4, "Omar", "Zaid");
        // Group 5 has three members, so one withdrawal leaves a group of two and a second
        // withdrawal from it dissolves the group.
        db().exec("insert into Sibling (STID, SBGID) values (1, 5), (2, 5), (3, 5)");
    }
    // A valid input dated today(); kind keeps its default, and each test changes one field.
    WithdrawalInput input(qint64 stid) const
    {
        WithdrawalInput in;
        in.stid = stid;
        in.date = today();
        in.issuedBy = QStringLiteral("Clerk");
        in.approvedBy = QStringLiteral("Principal");
        in.session = QString::fromLatin1(kSession);
        return in;
    }
    // Dumps the Student, Withdraw and Sibling rows as pipe-separated text, one line per row; each
    // query is ordered, so equal tables always give equal strings.
    QString state()
    {
        QString out;
        for (const char* sql : {"select sTID, ACT, SLC, SchSession from Student order by sTID",
                                "select SNO, STID, Reason from Withdraw order by SNO",
                                "select STID, SBGID from Sibling order by STID"})
            for (const Row& r : db().rows(QString::fromLatin1(sql))) {
                for (const QVariant& v : r)
                    out += v.toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        return out;
    }
};

TEST_P(WithdrawalTest, TheChecksRefuseBeforeAnythingIsWritten)
{
    // Each case spoils one field of a valid input and names the Refusal title it must produce,
    // compared exactly.
    struct Case {
        const char* title;
        std::function<void(WithdrawalInput&)> change;
    };
    const Case cases[] = {
        {"Reason??", [](WithdrawalInput& in) { in.kind = LeavingKind::Other; in.otherReason = QStringLiteral("  "); }},
        {"St ID", [](WithdrawalInput& in) { in.stid = 0; }},
        {"No Record", [](WithdrawalInput& in) { in.stid = 99; }},
        {"Issued By", [](WithdrawalInput& in) { in.issuedBy = QStringLiteral(" "); }},
        {"Signed by", [](WithdrawalInput& in) { in.approvedBy.clear(); }},
    };
    // Taken once, because every refused attempt must leave the tables exactly as they were before.
    const QString before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        WithdrawalInput in = input(1);
        c.change(in);
        try {
            withdrawPupil(db(), allRights(), in);
            // Reached only if withdrawPupil returned instead of throwing.
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), c.title);
        }
        EXPECT_EQ(state(), before);
    }
    // A missing Save right throws RightsError, a different type from Refusal, and must also leave
    // the tables unchanged.
    EXPECT_THROW(withdrawPupil(db(), allBut(Section::AdmissionWithdrawal, Right::Save), input(1)), RightsError);
    EXPECT_EQ(state(), before);
}

TEST_P(WithdrawalTest, ATooLongReasonIsRefusedAndNothingChanges)
{
    WithdrawalInput in = input(1);
    in.kind = LeavingKind::Other;
    in.otherReason = QString(300, QLatin1Char('x'));   // longer than the column: refused at the door
    const QString before = state();
    EXPECT_THROW(withdrawPupil(db(), allRights(), in), Refusal);
    EXPECT_EQ(state(), before);
}

TEST_P(WithdrawalTest, WithdrawAndReadmitRoundTripWithASiblingGroupOfThree)
{
    WithdrawalInput in = input(2);
    in.kind = LeavingKind::LongAbsence;
    // The first Withdraw row gets SNO 1; the result names sibling group 5 and reports that the
    // group survives with two members.
    const WithdrawalResult w = withdrawPupil(db(), allRights(), in);
    EXPECT_TRUE(w.recordAdded);
    EXPECT_EQ(w.sno, 1);
    EXPECT_EQ(w.siblingGroup, 5);
    EXPECT_FALSE(w.groupDissolved);
    // LongAbsence is stored as SLC 2; further down, SlcIssued gives 1 and Other gives 3.
    EXPECT_EQ(count("select count(*) from Student where sTID = 2 and ACT = 0 and SLC = 2"), 1);
    // The checks below read by column position: 1 Name, 2 FName, 5 DOW, 7 Reason, 9 SignedBy.
    const auto row = db().rows("select STID, Name, FName, ClassID, SecID, DOW, WD, Reason, IssuedBy, SignedBy, SchSession "
                               "from Withdraw");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][1].toString(), "Bilal");
    EXPECT_EQ(row[0][2].toString(), "Umar");
    EXPECT_EQ(toDate(row[0][5]), today());
    EXPECT_EQ(row[0][7].toString(), "Long Absence");
    EXPECT_EQ(row[0][9].toString(), "Principal");
    // One of three leaves a group of two.
    EXPECT_EQ(count("select count(*) from Sibling where SBGID = 5"), 2);

    // Withdrawn again (the screen allows it): inactive, SLC updated, the first record kept.
    in.kind = LeavingKind::SlcIssued;
    // Made active again directly, so the second call starts from an active pupil just as the first
    // did.
    db().exec("update Student set ACT = 1 where sTID = 2");
    const WithdrawalResult again = withdrawPupil(db(), allRights(), in);
    // No second Withdraw row is added: recordAdded is false and SNO stays 1, while Student takes
    // the new SLC and the stored reason is kept.
    EXPECT_FALSE(again.recordAdded);
    EXPECT_EQ(again.sno, 1);
    EXPECT_EQ(count("select count(*) from Student where sTID = 2 and ACT = 0 and SLC = 1"), 1);
    EXPECT_EQ(value("select Reason from Withdraw where STID = 2").toString(), "Long Absence");

    // Re-admitted into the current session, every withdrawal row gone, the link not restored.
    EXPECT_THROW(readmitPupil(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), 2, "2017-18"), RightsError);
    // The pupil comes back into 2017-18 in class 1, section 1, where he was before leaving.
    readmitPupil(db(), allRights(), 2, QStringLiteral("2017-18"));
    EXPECT_EQ(count("select count(*) from Student where sTID = 2 and ACT = 1 and SchSession = '2017-18' and ClassID = 1 "
                    "and SecID = 1"),
              1);
    EXPECT_EQ(count("select count(*) from Withdraw where STID = 2"), 0);
    EXPECT_EQ(count("select count(*) from Sibling where STID = 2"), 0);
    EXPECT_THROW(readmitPupil(db(), allRights(), 2, QStringLiteral("2017-18")), Refusal);   // active already
    EXPECT_THROW(readmitPupil(db(), allRights(), 77, QStringLiteral("2017-18")), Refusal);  // no such pupil

    // The second of the remaining two dissolves the group.
    const WithdrawalResult w3 = withdrawPupil(db(), allRights(), input(3));
    EXPECT_TRUE(w3.groupDissolved);
    EXPECT_EQ(count("select count(*) from Sibling"), 0);
}

TEST_P(WithdrawalTest, OtherTakesTheTypedReasonAndIsStoredAsThree)
{
    WithdrawalInput in = input(4);
    in.kind = LeavingKind::Other;
    // The surrounding spaces are trimmed before storing, and the apostrophes must survive.
    in.otherReason = QStringLiteral(" Moved to O'Hara's town ");
    withdrawPupil(db(), allRights(), in);
    EXPECT_EQ(value("select Reason from Withdraw where STID = 4").toString(), "Moved to O'Hara's town");
    // Other is stored as 3 in both Withdraw.WD and Student.SLC.
    EXPECT_EQ(value("select WD from Withdraw where STID = 4").toInt(), 3);
    EXPECT_EQ(value("select SLC from Student where sTID = 4").toInt(), 3);
}

TEST_P(WithdrawalTest, ReportQueriesFilterByBoundValues)
{
    // Pupil 1 leaves on 20 April and pupil 3 on 2 May; pupil 3 is then renamed with an apostrophe
    // for the name search below.
    WithdrawalInput a = input(1);
    a.date = QDate(2016, 4, 20);
    withdrawPupil(db(), allRights(), a);
    WithdrawalInput b = input(3);
    b.date = QDate(2016, 5, 2);
    withdrawPupil(db(), allRights(), b);
    db().exec("update Student set Name = 'O''Brien' where sTID = 3");

    struct Case {
        const char* what;
        WithdrawalFilter filter;
        QList<qint64> ids;
    };
    // Filter fields by position are session, class id, section id, from date and to date, where
    // empty, 0 or null means no filter; for example, 1–31 May keeps only pupil 3, who left on 2
    // May.
    const Case cases[] = {
        {"everything", {}, {1, 3}},
        {"dates", {QString(), 0, 0, QDate(2016, 5, 1), QDate(2016, 5, 31)}, {3}},
        {"class", {QString(), 2, 0, {}, {}}, {3}},
        {"section", {QString(), 0, 1, {}, {}}, {1}},
        {"session", {QStringLiteral("2015-16"), 0, 0, {}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Query q = withdrawalReportQuery(c.filter);
        QList<qint64> got;
        // Column 0 is the pupil id, and the expected lists also fix the order, 1 before 3.
        for (const Row& r : db().rows(q.sql, q.binds))
            got << r[0].toLongLong();
        EXPECT_EQ(got, c.ids);
    }
    // A lower-case search on part of pupil 3's new name finds his one row.
    const Query s = sessionWithdrawalsQuery(QString::fromLatin1(kSession), QStringLiteral("o'b"));
    ASSERT_EQ(db().rows(s.sql, s.binds).size(), 1u);
    // A search for "ALI" in capitals finds only pupil 1.
    const Query p = previousRecordsQuery(RecordSearch::Name, QStringLiteral("ALI"), QString());
    const auto found = db().rows(p.sql, p.binds);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][0].toLongLong(), 1);
    const Query none = previousRecordsQuery(RecordSearch::Address, QStringLiteral("%"), QString());
    EXPECT_TRUE(db().rows(none.sql, none.binds).empty());
    // Only checked to run without error on each dialect.
    const Query bal = withdrawalBalanceQuery({});
    EXPECT_NO_THROW(db().rows(bal.sql, bal.binds));
    // Active pupils of class 1: pupil 1 has left, so pupils 2 and 4 remain.
    const Query act = activePupilsQuery(1, 0, QString(), true);
    EXPECT_EQ(db().rows(act.sql, act.binds).size(), 2u);   // 2 and 4
}

TEST_P(WithdrawalTest, MisnamedRowsAreMendedFromTheRegister)
{
    withdrawPupil(db(), allRights(), input(4));
    // The bad name is counted once, repaired from the Student register back to "Omar", and then
    // counted 0.
    db().exec("update Withdraw set Name = 'Section:'");
    EXPECT_EQ(misnamedWithdrawals(db()), 1);
    EXPECT_EQ(repairWithdrawalNames(db()), 1);
    EXPECT_EQ(value("select Name from Withdraw").toString(), "Omar");
    EXPECT_EQ(misnamedWithdrawals(db()), 0);
}

TEST_P(WithdrawalTest, TheCheckFindsLeftoversOfWithdrawalsAndABrokenMap)
{
    // A fresh fixture and an ordinary withdrawal both pass the check.
    EXPECT_TRUE(checkStudents(db()).empty());
    withdrawPupil(db(), allRights(), input(4));
    EXPECT_TRUE(checkStudents(db()).empty());
    struct Case {
        const char* what;
        const char* sql;
        StudentProblem::Kind kind;
    };
    // Each case breaks one thing and must give exactly one problem of the stated kind.
    const Case cases[] = {
        {"active with a withdrawal row", "update Student set ACT = 1 where sTID = 4", StudentProblem::Kind::Withdrawal},
        {"named Section:", "update Withdraw set Name = 'Section:'", StudentProblem::Kind::Withdrawal},
        {"map aimed at a missing section", "update Promotion set PSecID = 9 where ClassID = 1 and SecID = 1",
         StudentProblem::Kind::PromotionMap},
    };
    // The proposed promotion map is saved first, so the third case has Promotion rows to break,
    // and the map itself must pass the check.
    saveProposedMap(db(), allRights(), QString::fromLatin1(kSession));
    EXPECT_TRUE(checkStudents(db()).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is rolled back at the end, so the next case starts from the unbroken state.
        Transaction tx(db());
        db().exec(QString::fromLatin1(c.sql));
        const auto problems = checkStudents(db());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, c.kind);
        tx.rollback();
    }
}

INSTANTIATE_DB_TEST_SUITE_P(WithdrawalTest);

} // namespace
} // namespace school::test
