/*
 * Tests student groups against a database that starts with classes 1 and 2, each with a section A.
 * Group 0 is the general group: pupils sit there when they are in no other group, and it can never
 * be deleted. The cases cover deleteGroup, saveGroup, assignToGroup and removeFromGroup with their
 * rights checks, and the queries that list members, search for pupils to add and build the group
 * report.
 */
#include "core/Refusal.h"
#include "academics/StudentGroups.h"
#include "AcademicsFixture.h"

using namespace school;
using namespace school::academics;

namespace {

class StudentGroupsDb : public test::AcademicsTest {
protected:
    void SetUp() override
    {
        AcademicsTest::SetUp();
        // A skipped base setup has no usable database, so no rows are added.
        if (IsSkipped())
            return;
        addClass(1, "One");
        addSection(1, 1, "A");
        addClass(2, "Two");
        addSection(2, 2, "A");
    }
    // Returns the message of the Refusal that deleteGroup throws, or an empty string when the
    // delete went through. The cases use empty against non-empty to tell refusal from success.
    QString refusal(qint64 gid)
    {
        try {
            deleteGroup(db(), allRights(), gid);
        } catch (const Refusal& r) {
            return r.message();
        }
        return {};
    }
};

TEST_P(StudentGroupsDb, GeneralGroupIsNeverDeleted)
{
    EXPECT_FALSE(refusal(0).isEmpty());   // even with no pupil in it
    addPupil(1, 1, 1);
    EXPECT_FALSE(refusal(0).isEmpty());
    EXPECT_EQ(count("select count(*) from STGroup where GID = 0"), 1);
    EXPECT_EQ(count("select count(*) from Student"), 1);
}

TEST_P(StudentGroupsDb, GroupWithPupilsIsNotDeletedAndPupilsStay)
{
    saveGroup(db(), allRights(), 1, "Debate club");
    // Both pupils are placed in group 1. The count of 2 in the refusal includes the withdrawn
    // pupil.
    addPupil(1, 1, 1, true, 0, 1);
    addPupil(2, 1, 1, false, 0, 1);   // a withdrawn pupil also holds the group
    EXPECT_EQ(refusal(1), "This group contains 2 records therefore cannot be deleted.");
    EXPECT_EQ(count("select count(*) from Student"), 2);
    removeFromGroup(db(), allRights(), 1);
    removeFromGroup(db(), allRights(), 2);
    // removeFromGroup has moved both pupils back to group 0, so the delete now succeeds and only
    // group 0 is left.
    EXPECT_EQ(refusal(1), "");
    EXPECT_EQ(count("select count(*) from STGroup"), 1);
    EXPECT_EQ(count("select count(*) from Student where GID = 0"), 2);
}

TEST_P(StudentGroupsDb, RightsAreCheckedByTheLogic)
{
    saveGroup(db(), allRights(), 1, "Choir");
    addPupil(1, 1, 1);
    // Each call lacks exactly the right its action needs in AdmissionWithdrawal, and none of them
    // changes data.
    EXPECT_THROW(deleteGroup(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 1), RightsError);
    EXPECT_THROW(saveGroup(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), 1, "Renamed"), RightsError);
    EXPECT_THROW(assignToGroup(db(), allBut(Section::AdmissionWithdrawal, Right::Save), 1, 1), RightsError);
    EXPECT_EQ(groupName(db(), 1), "Choir");
    // The pupil was never assigned, so it should still be in group 0.
    EXPECT_EQ(count("select GID from Student where sTID = 1"), 0);
}

TEST_P(StudentGroupsDb, PupilBelongsToOneGroupAtATime)
{
    saveGroup(db(), allRights(), nextGroupId(db()), "Red");
    saveGroup(db(), allRights(), nextGroupId(db()), "Blue");
    addPupil(1, 1, 1);
    addPupil(2, 1, 1, false);
    // nextGroupId gave 1 to Red and 2 to Blue. A second assignment moves the pupil and does not
    // add a second membership.
    EXPECT_TRUE(assignToGroup(db(), allRights(), 1, 1));
    EXPECT_TRUE(assignToGroup(db(), allRights(), 1, 2));
    EXPECT_FALSE(assignToGroup(db(), allRights(), 2, 2));   // withdrawn pupils are not grouped
    // Group 9 does not exist, so the assignment is refused.
    EXPECT_THROW(assignToGroup(db(), allRights(), 1, 9), Refusal);
    EXPECT_EQ(db().scalar("select GID from Student where sTID = 1").toInt(), 2);
    EXPECT_EQ(db().scalar("select GID from Student where sTID = 2").toInt(), 0);
}

TEST_P(StudentGroupsDb, BlankGroupNameIsRefused)
{
    // A name of spaces only counts as blank. The apostrophe in the next name is stored and read
    // back unchanged.
    EXPECT_THROW(saveGroup(db(), allRights(), 1, "  "), Refusal);
    saveGroup(db(), allRights(), 1, "Pakistan's best");
    EXPECT_EQ(groupName(db(), 1), "Pakistan's best");
}

TEST_P(StudentGroupsDb, MembersAndSearchFilterByClassSectionAndName)
{
    saveGroup(db(), allRights(), 1, "Red");
    addPupil(1, 1, 1, true, 0, 1, "Zara Khan");
    addPupil(2, 2, 2, true, 0, 1, "Ali Raza");
    addPupil(3, 2, 2, true, 0, 0, "Ali_Baba 100%");
    addPupil(4, 2, 2, false, 0, 1, "Ali Gone");

    // The filter fields are group, class and section. Group 1 holds pupils 1, 2 and 4, but
    // withdrawn pupil 4 is left out, which leaves 2 rows.
    const Query all = groupMembers({1, {}, {}});
    const auto rows = db().rows(all.sql, all.binds);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), "Ali Raza");   // ordered by name
    // Filtering on class 2 keeps only Ali Raza.
    const Query two = groupMembers({1, 2, {}});
    EXPECT_EQ(db().rows(two.sql, two.binds).size(), 1u);

    // The search has no group filter and covers active pupils in any group: "ali" finds Ali Raza
    // in group 1 and Ali_Baba in group 0.
    const auto search = [&](const QString& text) {
        const Query q = pupilsToAdd({{}, {}, text});
        return db().rows(q.sql, q.binds).size();
    };
    EXPECT_EQ(search("ali"), 2u);   // any case; the withdrawn pupil is left out
    EXPECT_EQ(search("_"), 1u);     // wildcards match themselves
    EXPECT_EQ(search("100%"), 1u);
    EXPECT_EQ(search("o'brien"), 0u);
    // An empty text matches all three active pupils.
    EXPECT_EQ(search(""), 3u);

    const Query rep = groupReportQuery({1, {}, {}});
    const auto reportRows = db().rows(rep.sql, rep.binds);
    ASSERT_EQ(reportRows.size(), 2u);
    EXPECT_EQ(reportRows[0].size(), 5);
    EXPECT_EQ(reportRows[0][2].toString(), "Father");
    // The class part is added only when it is non-empty.
    EXPECT_EQ(groupReportCaption("Red", "Two", ""), "Group Name : Red,   Class :Two");
    EXPECT_EQ(groupReportCaption("Red", "", ""), "Group Name : Red");
}

INSTANTIATE_DB_TEST_SUITE_P(StudentGroupsDb);

} // namespace
