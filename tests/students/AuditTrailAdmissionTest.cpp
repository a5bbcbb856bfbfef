// The audit trail of the month rows that admission makes: the first row of a new pupil, the
// Month Fees tab's row, and the open month rebuilt when his class, transport or concession
// changes.
#include "StudentsFixture.h"

#include "core/AuditTrail.h"
#include "core/Refusal.h"

using namespace school;
using namespace school::students;
using school::fees::FeeColumn;

namespace {

const char* const kApr = "Apr-2016";

class AuditTrailAdmissionTest : public test::StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        audit::setActor(db(), {QStringLiteral("Clerk"), QStringLiteral("FRONT-DESK")});
        setFee(1, {{FeeColumn::Tuition, 1000}});
        setFee(2, {{FeeColumn::Tuition, 2500}});
        addVehicle(7, 2, 800);
        fees::HeadSwitches s;
        s.transport = true;
        openMonth(QString::fromLatin1(kApr), s);
    }
    void TearDown() override
    {
        if (m_db)
            audit::forgetActor(db());
        StudentsTest::TearDown();
    }
    std::vector<audit::Line> monthLines() { return audit::read(db(), {.kind = QString::fromLatin1(audit::kind::MonthFee)}); }
    AdmissionContext apr() const { return context(QString::fromLatin1(kApr)); }
};

TEST_P(AuditTrailAdmissionTest, ANewPupilsFirstMonthRowIsRecordedWithItsFigures)
{
    AdmissionForm f = form(QStringLiteral("5"));
    f.month.runningBalance = 500;
    ASSERT_TRUE(saveAdmission(db(), allRights(), apr(), f).monthRowBuilt);
    const auto got = monthLines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].action, QStringLiteral("Insert"));
    EXPECT_EQ(got[0].table, QStringLiteral("MonthFee"));
    EXPECT_EQ(got[0].stid, 5);
    EXPECT_EQ(got[0].mont, QString::fromLatin1(kApr));
    EXPECT_EQ(got[0].user, QStringLiteral("Clerk"));
    EXPECT_TRUE(got[0].before.isEmpty());
    EXPECT_EQ(got[0].after, QStringLiteral("Total=1000; Prev=500; StatF=0; Disc=0; Gtotal=1500; Rec=0; Bal=1500"));

    // A save that fails where the row is written leaves neither the pupil nor a line.
    db().exec("alter table MonthFee rename to MonthFeeGone");
    EXPECT_THROW(saveAdmission(db(), allRights(), apr(), form(QStringLiteral("6"))), DbError);
    db().exec("alter table MonthFeeGone rename to MonthFee");
    EXPECT_EQ(monthLines().size(), 1u);
    EXPECT_EQ(count("select count(*) from Student where sTID = 6"), 0);
}

TEST_P(AuditTrailAdmissionTest, TheMonthFeesTabsRowIsRecordedOnceAndARefusedOneNot)
{
    addPupil(5, 5, "Ahmed", "Bashir");
    MonthFeeChoice choice;
    choice.mont = QString::fromLatin1(kApr);
    choice.stationery = 350;
    EXPECT_THROW(generateMonthFee(db(), allBut(Section::FeeCreation, Right::Save), apr(), 5, false, choice), RightsError);
    EXPECT_THROW(generateMonthFee(db(), allRights(), apr(), 99, false, choice), Refusal);
    EXPECT_TRUE(monthLines().empty());

    generateMonthFee(db(), allRights(), apr(), 5, false, choice);
    auto got = monthLines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].after, QStringLiteral("Total=1350; Prev=0; StatF=350; Disc=0; Gtotal=1350; Rec=0; Bal=1350"));
    // Made again with nothing changed: nothing moved, no line.
    generateMonthFee(db(), allRights(), apr(), 5, false, choice);
    EXPECT_EQ(monthLines().size(), 1u);
}

TEST_P(AuditTrailAdmissionTest, TheOpenMonthRebuiltAfterAChangeOfAdmissionDetailsIsRecorded)
{
    saveAdmission(db(), allRights(), apr(), form(QStringLiteral("5")));
    ASSERT_EQ(monthLines().size(), 1u);

    // Only the address changed: the row stays, no line.
    AdmissionForm edit = form(QStringLiteral("5"));
    edit.loadedStid = 5;
    edit.pupil.address = QStringLiteral("New address");
    saveAdmission(db(), allRights(), apr(), edit);
    EXPECT_EQ(monthLines().size(), 1u);

    // Moved to class Nine: one line with the row before and after.
    edit.pupil.classId = 2;
    edit.pupil.sectionId = 3;
    saveAdmission(db(), allRights(), apr(), edit);
    auto got = monthLines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].action, QStringLiteral("Update"));
    EXPECT_EQ(got[1].before, QStringLiteral("Total=1000; Prev=0; StatF=0; Disc=0; Gtotal=1000; Rec=0; Bal=1000"));
    EXPECT_EQ(got[1].after, QStringLiteral("Total=2500; Prev=0; StatF=0; Disc=0; Gtotal=2500; Rec=0; Bal=2500"));

    // The transport tab: the route's fee joins the row.
    saveTransport(db(), allRights(), apr(), 5, true, 7, false);
    got = monthLines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].before, QStringLiteral("Total=2500; Prev=0; StatF=0; Disc=0; Gtotal=2500; Rec=0; Bal=2500"));
    EXPECT_EQ(got[2].after, QStringLiteral("Total=3300; Prev=0; StatF=0; Disc=0; Gtotal=3300; Rec=0; Bal=3300"));

    // A transport change refused (the pupil is not on file) writes nothing.
    EXPECT_THROW(saveTransport(db(), allRights(), apr(), 99, false, 0, false), Refusal);
    EXPECT_EQ(monthLines().size(), 3u);
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailAdmissionTest);

} // namespace
