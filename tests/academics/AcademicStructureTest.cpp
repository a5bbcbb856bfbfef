/*
 * Checks the rules for education levels, classes and sections: how the next free number is chosen,
 * which blank or out-of-range input is refused and with what title, text and field, and which
 * rights each save or delete needs. It also checks when a delete is blocked because rows elsewhere
 * still point at the record. Refusals are caught by refusalOf and inspected, and a missing right
 * is expected as RightsError. After each refusal the tests count table rows to show that nothing
 * was written or removed.
 */
#include "academics/AcademicStructure.h"
#include "core/Refusal.h"
#include "AcademicsFixture.h"

#include <functional>

using namespace school;
using namespace school::academics;

namespace {

class AcademicStructure : public test::AcademicsTest {
protected:
    // The refusal's title, text and field; fails the test when nothing was refused.
    Refusal refusalOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Refusal& r) {
            // The refusal is returned by value, so its title, message and field can be compared
            // after the throwing call has finished.
            return r;
        }
        // If nothing was thrown, a non-fatal failure is recorded and an empty Refusal is returned,
        // so the caller's own comparisons fail as well.
        ADD_FAILURE() << "not refused";
        return Refusal({}, {});
    }
};

TEST_P(AcademicStructure, NextNumbersStartAtOneAndFollowTheLargest)
{
    EXPECT_EQ(nextClassId(db()), 1);
    EXPECT_EQ(nextSectionId(db()), 1);
    EXPECT_EQ(nextLevelId(db()), 2);   // level 1 "Primary Level" is seeded
    addClass(7, "Seven");
    addSection(12, 7, "A");
    // Next numbers are the largest plus one, not the count plus one: class 7 gives 8 and section
    // 12 gives 13.
    EXPECT_EQ(nextClassId(db()), 8);
    EXPECT_EQ(nextSectionId(db()), 13);
}

TEST_P(AcademicStructure, BlankFieldsAreRefusedWithTheirLabels)
{
    struct Case {
        std::function<void()> save;
        QString message;
        QString field;
    };
    const UserRights r = allRights();
    addClass(1, "One");
    // Each case leaves exactly one required field blank. Names made only of spaces, such as "  ",
    // count as blank.
    const Case cases[] = {
        {[&] { saveLevel(db(), r, {"", "Middle"}); }, "Enter ELID Please", "txtLevelID"},
        {[&] { saveLevel(db(), r, {"2", "  "}); }, "Enter Level Name  Please", "txtLevelName"},
        {[&] { saveClass(db(), r, {"", "Two", 1}); }, "Enter ID Please", "txtClassID"},
        {[&] { saveClass(db(), r, {"2", "", 1}); }, "Enter Class Name  Please", "txtClassName"},
        {[&] { saveClass(db(), r, {"2", "Two", QVariant()}); }, "Enter Levels  Please", "cboLevel"},
        {[&] { saveSection(db(), r, {QVariant(), "1", "A"}); }, "Enter Class Please", "cboClass"},
        {[&] { saveSection(db(), r, {1, "", "A"}); }, "Enter ID Please", "txtSecID"},
        {[&] { saveSection(db(), r, {1, "1", " "}); }, "Enter Section Name  Please", "txtSecName"},
    };
    for (const Case& c : cases) {
        const Refusal ref = refusalOf(c.save);
        EXPECT_EQ(ref.title(), "Null Value");
        EXPECT_EQ(ref.message(), c.message);
        EXPECT_EQ(ref.field(), c.field);
    }
    // Only the class added above, no section and only the seeded level remain, so no refused save
    // wrote a row.
    EXPECT_EQ(count("select count(*) from Classes"), 1);
    EXPECT_EQ(count("select count(*) from Sect"), 0);
    EXPECT_EQ(count("select count(*) from ELevels"), 1);
}

TEST_P(AcademicStructure, AtMostFiveLevels)
{
    // A level number above 5 is refused. The number 5 itself is accepted, and the save returns the
    // number it stored.
    const Refusal six = refusalOf([&] { saveLevel(db(), allRights(), {"6", "Sixth"}); });
    EXPECT_EQ(six.title(), "Levels");
    EXPECT_EQ(six.message(), "You cannot add more than 5 levels.");
    EXPECT_EQ(saveLevel(db(), allRights(), {"5", "Fifth"}), 5);
    EXPECT_EQ(db().scalar("select LevelName from ELevels where ELID = 5").toString(), "Fifth");
}

TEST_P(AcademicStructure, SavingAnExistingNumberOverwritesItAndNeedsTheEditRight)
{
    EXPECT_EQ(saveClass(db(), allRights(), {"3", " Class Three ", 1}), 3);
    // Spaces around the name are trimmed before it is stored.
    EXPECT_EQ(db().scalar("select Name from Classes where ClassID = 3").toString(), "Class Three");
    EXPECT_EQ(db().scalar("select CLevel from Classes where ClassID = 3").toString(), "S");

    const UserRights noEdit = allBut(Section::AdmissionWithdrawal, Right::Edit);
    // Overwriting the existing class 3 needs the Edit right. Without it the call throws and the
    // name stays unchanged.
    EXPECT_THROW(saveClass(db(), noEdit, {"3", "Renamed", 1}), RightsError);
    EXPECT_EQ(db().scalar("select Name from Classes where ClassID = 3").toString(), "Class Three");
    // Class 4 is new, so the missing Edit right does not stop it.
    saveClass(db(), noEdit, {"4", "Four", 1});   // a new class needs only the Save right

    const UserRights noSave = allBut(Section::AdmissionWithdrawal, Right::Save);
    // Without the Save right neither a new class nor a new section is written.
    EXPECT_THROW(saveClass(db(), noSave, {"5", "Five", 1}), RightsError);
    EXPECT_THROW(saveSection(db(), noSave, {3, "1", "A"}), RightsError);
    // Only classes 3 and 4 exist, because class 5 was refused.
    EXPECT_EQ(count("select count(*) from Classes"), 2);

    saveClass(db(), allRights(), {"3", "O'Brien's class", 1});
    // A name with apostrophes is stored exactly as typed.
    EXPECT_EQ(db().scalar("select Name from Classes where ClassID = 3").toString(), "O'Brien's class");
}

TEST_P(AcademicStructure, SectionsAreNumberedAcrossTheSchoolAndKeepTheirGender)
{
    addClass(1, "One");
    addClass(2, "Two");
    saveSection(db(), allRights(), {1, "1", "A", "Girls"});
    // Section numbers run across the whole school: after section 1 of class 1 the next number is
    // 2, even though that section goes into class 2.
    saveSection(db(), allRights(), {2, QString::number(nextSectionId(db())), "A", "Mixed"});
    EXPECT_EQ(db().scalar("select ClassID from Sect where SecID = 2").toInt(), 2);
    EXPECT_EQ(db().scalar("select SecGender from Sect where SecID = 1").toString(), "Girls");
    // Only known gender values are accepted, so "Other" is refused.
    EXPECT_THROW(saveSection(db(), allRights(), {1, "3", "B", "Other"}), Refusal);
}

TEST_P(AcademicStructure, LevelInUseIsNotDeleted)
{
    addClass(1, "One", 1);
    const Refusal r = refusalOf([&] { deleteLevel(db(), allRights(), 1); });
    EXPECT_EQ(r.title(), "Delete");
    // The message starts with a fixed sentence and then names what still uses the level, with a
    // count, here classes (1).
    EXPECT_TRUE(r.message().startsWith("Level is in use. Cannot delete.")) << r.message().toStdString();
    EXPECT_TRUE(r.message().contains("classes (1)"));
    EXPECT_EQ(count("select count(*) from Classes"), 1);
    saveLevel(db(), allRights(), {"2", "Middle"});
    deleteLevel(db(), allRights(), 2);
    // Level 2 has no classes, so it is deleted and only the seeded level is left.
    EXPECT_EQ(count("select count(*) from ELevels"), 1);
}

TEST_P(AcademicStructure, ClassStillUsedElsewhereIsNotDeleted)
{
    struct Case {
        const char* what;
        std::function<void()> use;
    };
    // Each case adds one kind of row that still points at class 5 and expects that kind's label
    // and count in the refusal.
    const Case cases[] = {
        {"pupils (1)", [&] { addPupil(1, 5, 50); }},
        {"pupils (1)", [&] { addPupil(1, 6, 50); }},   // in a section of the class, class column stale
        {"withdrawn pupils (1)",
         [&] {
             // The withdrawn pupil sits in class 6, so only the Withdraw row links him to class 5.
             addPupil(1, 6, 60, false);
             db().exec("insert into Withdraw (SNO, STID, ClassID, SecID) values (1, 1, 5, 50)");
         }},
        {"fee structures (1)", [&] { db().exec("insert into Fee (ID, ClassID, SchSession) values (1, 5, '2015-16')"); }},
        {"subjects (2)",
         [&] {
             // Two subject rows name class 5, so the refusal reads subjects (2).
             db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName) values "
                       "('2015-16', 5, 1, 'English', 'Eng'), ('2015-16', 5, 2, 'Urdu', 'Urd')");
         }},
        {"monthly fee rows (1)",
         [&] {
             addPupil(1, 6, 60);
             // The pupil belongs to class 6, so only the MonthFee row refers to class 5.
             db().exec("insert into MonthFee (STID, SNO, Mont, ClassID, SecID) values (1, 1, 'Apr-2015', 5, 50)");
         }},
    };
    for (const Case& c : cases) {
        // The transaction undoes every row of the case, so the next case starts empty and can
        // reuse the same ids.
        Transaction scope(db());   // each case on its own, rolled back afterwards
        addClass(5, "Five");
        addSection(50, 5, "A");
        addClass(6, "Six");
        addSection(60, 6, "A");
        c.use();
        const Refusal r = refusalOf([&] { deleteClass(db(), allRights(), 5); });
        EXPECT_TRUE(r.message().startsWith("Class ID is in use. Cannot delete.")) << r.message().toStdString();
        EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.what))) << c.what << ": " << r.message().toStdString();
        // Both the class and its section are still there after the refusal.
        EXPECT_EQ(count("select count(*) from Classes where ClassID = 5"), 1) << c.what;
        EXPECT_EQ(count("select count(*) from Sect where ClassID = 5"), 1) << c.what;
    }
}

TEST_P(AcademicStructure, DeletingAClassTakesItsSectionsOnly)
{
    addClass(5, "Five");
    addSection(50, 5, "A");
    addSection(51, 5, "B");
    addClass(6, "Six");
    addSection(60, 6, "A");
    EXPECT_THROW(deleteClass(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 5), RightsError);
    // Deleting class 5 also removes its sections 50 and 51. Section 60 of class 6 is not touched.
    deleteClass(db(), allRights(), 5);
    EXPECT_EQ(count("select count(*) from Classes"), 1);
    EXPECT_EQ(count("select count(*) from Sect"), 1);
    EXPECT_EQ(count("select count(*) from Sect where SecID = 60"), 1);
}

TEST_P(AcademicStructure, SectionStillUsedIsNotDeleted)
{
    addClass(5, "Five");
    addSection(50, 5, "A");
    addSection(51, 5, "B");
    // A pupil who is no longer active still counts as a use of the section.
    addPupil(1, 5, 50, false);   // a withdrawn pupil still holds the section
    const Refusal r = refusalOf([&] { deleteSection(db(), allRights(), 50); });
    EXPECT_EQ(r.title(), "Delete");
    EXPECT_TRUE(r.message().startsWith("Section ID is in use. Cannot delete."));
    EXPECT_TRUE(r.message().contains("pupils (1)"));
    // Section 51 has no pupils, so it is deleted.
    deleteSection(db(), allRights(), 51);
    EXPECT_EQ(count("select count(*) from Sect"), 1);
}

TEST_P(AcademicStructure, PickListsKeepTheIdInTheItemData)
{
    addClass(1234, "Twelve");
    addClass(7, "Seven");
    addSection(4321, 1234, "Rose");
    const auto classes = classItems(db());
    ASSERT_EQ(classes.size(), 2u);
    // Items come in numeric id order, so 7 comes before 1234. Each text is the id, six spaces,
    // then the name.
    EXPECT_EQ(classes[0].text, "7      Seven");
    EXPECT_EQ(classes[1].text, "1234      Twelve");
    EXPECT_EQ(classes[1].id.toLongLong(), 1234);
    const auto sections = sectionItems(db(), classes[1].id);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].id.toLongLong(), 4321);
    // Class 7 has no sections, so its list is empty.
    EXPECT_TRUE(sectionItems(db(), classes[0].id).empty());
}

TEST_P(AcademicStructure, GridsShowTheirRows)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    const Query c = classGrid();
    const auto classRows = db().rows(c.sql, c.binds);
    ASSERT_EQ(classRows.size(), 1u);
    // Column 3 of a class row is the level's name, found through the ELID 1 that the fixture gives
    // every class.
    EXPECT_EQ(classRows[0][3].toString(), "Primary Level");
    const Query s = sectionGrid(1);
    const auto sectionRows = db().rows(s.sql, s.binds);
    ASSERT_EQ(sectionRows.size(), 1u);
    EXPECT_EQ(sectionRows[0][3].toString(), "One");
    // In a section row, column 3 is the class's name and column 4 is the gender the fixture
    // writes.
    EXPECT_EQ(sectionRows[0][4].toString(), "Boys");
}

INSTANTIATE_DB_TEST_SUITE_P(AcademicStructure);

} // namespace
