// Pupils' concessions and the sibling discounts.
#include "FeeFixture.h"

#include "fees/Concessions.h"
#include "core/Refusal.h"

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;
using school::test::PupilSpec;

namespace {

// Non gives 0, Full gives the whole structure and Optional gives the typed amount. Half gives half
// the structure, rounded up: 1001 gives 501.
TEST(ConcessionTypeTest, AmountPerType)
{
    struct Case {
        const char* type;
        qint64 structure;
        double typed, amount;
    };
    const Case cases[] = {
        {"Non", 1000, 300, 0}, {"Half", 1000, 300, 500}, {"Half", 1001, 0, 501},   // 500.5 rounds up
        {"Full", 1000, 300, 1000}, {"Optional", 1000, 300, 300},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(concessionAmountForType(QString::fromLatin1(c.type), c.structure, c.typed), c.amount) << c.type;
}

// Text that does not parse as a ratio gives 0. Captions use ordinal suffixes, and the first also
// names the highest class.
TEST(SiblingTextTest, RatioTextAndCaptions)
{
    EXPECT_EQ(siblingRatioText(20), "20 %");
    EXPECT_EQ(siblingRatioValue("20 %"), 20);
    EXPECT_EQ(siblingRatioValue("100 %"), 100);
    EXPECT_EQ(siblingRatioValue("abc"), 0);
    EXPECT_EQ(siblingPositionCaption(1), "1st Sibling student of highest class");
    EXPECT_EQ(siblingPositionCaption(2), "2nd Sibling");
    EXPECT_EQ(siblingPositionCaption(3), "3rd Sibling");
    EXPECT_EQ(siblingPositionCaption(4), "4th Sibling");
    EXPECT_EQ(siblingPositionCaption(10), "10th Sibling");
}

// Tuition is 1000 times the class number, so a pupil of class 3 owes 3000.
class ConcessionsTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        for (int c = 1; c <= 5; ++c) {
            addClass(c, QStringLiteral("Class %1").arg(c));
            setFee(c, {{FeeColumn::Tuition, 1000 * c}});
        }
    }

    // Adds a pupil and links it to sibling group group. By default it also gives an Optional
    // tuition concession of 77, so rows the discount leaves alone can be told apart.
    void sibling(qint64 stid, qint64 group, qint64 classId, QDate dob, qint64 secId = 1, bool withConcession = true,
                 bool active = true)
    {
        PupilSpec p;
        p.stid = stid;
        p.classId = classId;
        p.secId = secId;
        p.dob = dob;
        p.active = active;
        addPupil(p);
        db().exec("insert into Sibling (STID, SBGID) values (?, ?)", {stid, group});
        if (withConcession)
            addConcession(stid, {{ConcessionHead::Tuition, {77, QStringLiteral("Optional")}}});
    }

    // TutionF holds the tuition concession amount and TTu its type label.
    double tuitionConcession(qint64 stid) { return db().scalar("select TutionF from Concession where STID = ?", {stid}).toDouble(); }
    QString tuitionLabel(qint64 stid) { return db().scalar("select TTu from Concession where STID = ?", {stid}).toString(); }

    // Builds one ratio text per sibling position from the given percents. Every position after
    // them is filled with "0 %".
    static std::array<QString, kSiblingPositions> lists(std::initializer_list<int> percents)
    {
        std::array<QString, kSiblingPositions> out;
        out.fill(siblingRatioText(0));
        int i = 0;
        for (int p : percents)
            out[std::size_t(i++)] = siblingRatioText(p);
        return out;
    }
};

TEST_P(ConcessionsTest, SaveReplaceAndRemove)
{
    PupilSpec p;
    p.stid = 1;
    addPupil(p);
    Concession c;
    c.head(ConcessionHead::Tuition) = {QStringLiteral("Half"), 500};
    c.head(ConcessionHead::Transport) = {QStringLiteral("Optional"), 123.5};
    c.reason = QStringLiteral("Teacher's son");
    // Saving a concession sets the pupil's Conc flag to 1. Removing it sets the flag back to 0.
    Concessions::save(db(), UserRights::all(), 1, c);
    EXPECT_EQ(Money::unitsOf(db().scalar("select Conc from Student where STID = 1")), 1);
    auto back = Concessions::load(db(), 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->reason, "Teacher's son");
    EXPECT_EQ(back->head(ConcessionHead::Tuition).type, "Half");
    EXPECT_DOUBLE_EQ(back->head(ConcessionHead::Transport).amount, 123.5);
    EXPECT_EQ(back->head(ConcessionHead::Exam).type, "Non");

    c.head(ConcessionHead::Tuition) = {QStringLiteral("Full"), 1000};
    Concessions::save(db(), UserRights::all(), 1, c);
    // A second save for the same pupil replaces the row rather than adding one.
    EXPECT_EQ(db().scalar("select count(*) from Concession").toInt(), 1);
    EXPECT_DOUBLE_EQ(Concessions::load(db(), 1)->head(ConcessionHead::Tuition).amount, 1000);

    // An empty reason is refused and changes nothing.
    c.reason = QStringLiteral("  ");
    // A Refusal is required. Reaching ADD_FAILURE means the blank reason was saved.
    try {
        Concessions::save(db(), UserRights::all(), 1, c);
        ADD_FAILURE();
    } catch (const Refusal& e) {
        EXPECT_EQ(e.message(), "Enter reason for concession please.");
        EXPECT_EQ(e.title(), "Concession");
    }
    EXPECT_EQ(Concessions::load(db(), 1)->reason, "Teacher's son");

    Concessions::remove(db(), UserRights::all(), 1);
    EXPECT_FALSE(Concessions::load(db(), 1));
    EXPECT_EQ(Money::unitsOf(db().scalar("select Conc from Student where STID = 1")), 0);
}

// Rights come from the FeeConcession section. Save creates a concession, and changing or removing
// one needs Edit. Admission rights give neither.
TEST_P(ConcessionsTest, ConcessionRightsAreTheFeeConcessionSection)
{
    PupilSpec p;
    p.stid = 1;
    addPupil(p);
    Concession c;
    c.reason = QStringLiteral("Orphan");
    UserRights admissionOnly;
    admissionOnly.set(Section::AdmissionWithdrawal, Right::Save, true);
    EXPECT_THROW(Concessions::save(db(), admissionOnly, 1, c), RightsError);
    EXPECT_FALSE(Concessions::load(db(), 1));

    UserRights saveOnly;
    saveOnly.set(Section::FeeConcession, Right::Save, true);
    Concessions::save(db(), saveOnly, 1, c);                              // a new concession
    EXPECT_THROW(Concessions::save(db(), saveOnly, 1, c), RightsError);   // changing it needs Edit
    EXPECT_THROW(Concessions::remove(db(), saveOnly, 1), RightsError);
    EXPECT_TRUE(Concessions::load(db(), 1));
    EXPECT_THROW(SiblingDiscounts::save(db(), admissionOnly, {}), RightsError);
    EXPECT_THROW(SiblingDiscounts::apply(db(), admissionOnly, kSession, lists({})), RightsError);
}

TEST_P(ConcessionsTest, SiblingDiscountByPositionInTheGroup)
{
    // Group 1: three children in classes 3, 1, 2; lists 0 %, 20 %, 20 %.
    sibling(10, 1, 1, QDate(2012, 1, 1));
    sibling(11, 1, 3, QDate(2008, 1, 1));
    sibling(12, 1, 2, QDate(2010, 1, 1));
    // Group 2: two children in one class: the later date of birth comes first, then the higher section.
    sibling(20, 2, 4, QDate(2009, 5, 1), 1);
    sibling(21, 2, 4, QDate(2009, 6, 1), 1);
    sibling(22, 2, 4, QDate(2009, 6, 1), 2);
    const SiblingApplyResult r = SiblingDiscounts::apply(db(), UserRights::all(), kSession, lists({0, 20, 20}));
    // All six pupils have a concession row, so all six are updated.
    EXPECT_EQ(r.updated, 6);

    EXPECT_DOUBLE_EQ(tuitionConcession(11), 0);
    EXPECT_EQ(tuitionLabel(11), "0 %");
    EXPECT_DOUBLE_EQ(tuitionConcession(12), 400);   // 20 % of 2000
    EXPECT_EQ(tuitionLabel(12), "20 %");
    EXPECT_DOUBLE_EQ(tuitionConcession(10), 200);   // 20 % of 1000

    EXPECT_DOUBLE_EQ(tuitionConcession(22), 0);     // same birthday, higher section: first
    EXPECT_DOUBLE_EQ(tuitionConcession(21), 800);
    EXPECT_DOUBLE_EQ(tuitionConcession(20), 800);
}

TEST_P(ConcessionsTest, SiblingDiscountLeavesOthersAsTheyWere)
{
    // Eleven brothers: the eleventh keeps his concession.
    for (int i = 0; i < 11; ++i)
        sibling(100 + i, 7, 5, QDate(2000 + i, 1, 1));
    // A sibling without a concession row gets none; a withdrawn one takes no position.
    sibling(200, 8, 5, QDate(2005, 1, 1));
    sibling(201, 8, 4, QDate(2006, 1, 1), 1, false);
    sibling(202, 8, 5, QDate(2004, 1, 1), 1, true, false);
    // A pupil of a class without a structure counts for his position, with no tuition.
    addClass(9, QStringLiteral("No Fee"));
    sibling(300, 9, 9, QDate(2004, 1, 1));
    sibling(301, 9, 1, QDate(2006, 1, 1));

    // Position 1 is changed to 5 %. The tenth position keeps 50 %.
    auto l = lists({0, 10, 15, 20, 25, 30, 35, 40, 45, 50});
    l[0] = QStringLiteral("5 %");
    const SiblingApplyResult r = SiblingDiscounts::apply(db(), UserRights::all(), kSession, l);
    // Pupil 100 is eleventh and beyond the ten positions, so it is counted and left as it was.
    // Pupil 201 has no concession row, so it is counted, and no row is created for it.
    EXPECT_EQ(r.beyondTen, 1);
    EXPECT_EQ(r.withoutConcession, 1);
    EXPECT_DOUBLE_EQ(tuitionConcession(110), 250);   // latest date of birth: first (5 % of 5000)
    EXPECT_DOUBLE_EQ(tuitionConcession(100), 77);    // eleventh (earliest DoB): unchanged
    EXPECT_EQ(tuitionLabel(100), "Optional");
    EXPECT_DOUBLE_EQ(tuitionConcession(101), 2500);  // tenth: 50 % of 5000
    EXPECT_EQ(db().scalar("select count(*) from Concession where STID = 201").toInt(), 0);
    EXPECT_DOUBLE_EQ(tuitionConcession(200), 250);   // first of his group: 5 %
    EXPECT_DOUBLE_EQ(tuitionConcession(202), 77);    // withdrawn: untouched
    // Pupil 300, in class 9, comes first as the higher class, but class 9 has no structure, so 5 %
    // of it is 0. Pupil 301 is second and gets 10 % of 1000.
    EXPECT_DOUBLE_EQ(tuitionConcession(300), 0);     // 5 % of nothing
    EXPECT_DOUBLE_EQ(tuitionConcession(301), 100);   // second: 10 % of 1000
}

TEST_P(ConcessionsTest, RatiosSavedAndLoaded)
{
    // A fresh database already holds ratios, with 0 and 20 in the first two positions.
    SiblingRatios seeded = SiblingDiscounts::load(db());
    EXPECT_EQ(seeded[0], 0);
    EXPECT_EQ(seeded[1], 20);
    SiblingRatios r{};
    // Stores 0, 5, … 45 for the ten positions, one SiblingDisc row each.
    for (int i = 0; i < kSiblingPositions; ++i)
        r[std::size_t(i)] = 5 * i;
    SiblingDiscounts::save(db(), UserRights::all(), r);
    EXPECT_EQ(SiblingDiscounts::load(db()), r);
    EXPECT_EQ(db().scalar("select count(*) from SiblingDisc").toInt(), 10);
}

INSTANTIATE_DB_TEST_SUITE_P(ConcessionsTest);

} // namespace
