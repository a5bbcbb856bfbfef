// The listing filters of the report section, the class strength and sibling reports, and the
// stored age texts, on both databases.
#include "students/StudentsFixture.h"

#include "reports/ReportRun.h"
#include "students/StudentListings.h"

#include <gtest/gtest.h>

namespace school::test {
namespace {

using namespace school::students;

class StudentListingsTest : public StudentsTest {
protected:
    // Pupil 4 is added with false and is treated as having left, so every active-only listing
    // leaves it out.
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        // 1 One/Red Male, admitted 2015, scholarship; 2 One/Blue Female orphan, admitted 2016;
        // 3 Nine/Green Male, admitted 2016, SLC received; 4 left (inactive) One/Red.
        addPupil(1, 1, "Zahid", "Umar", true, 1, 1);
        addPupil(2, 2, "Amna", "Umar", true, 1, 2);
        addPupil(3, 3, "Bilal", "Zaid", true, 2, 3);
        addPupil(4, 4, "Kamran", "Zaid", false, 1, 1);
        // The literal percent sign in the address lets a later case check that the address filter
        // does not treat it as a wildcard.
        db().exec("update Student set Gender = 'Female', isOrph = 1, Address = 'Street 5%, Model Town' where sTID = 2");
        db().exec("update Student set isSchol = 1, Address = 'Canal Road' where sTID = 1");
        db().exec("update Student set SLCRec = 1 where sTID = 3");
        // This runs before the next line on purpose: every pupil gets a 2016 admission date and
        // class One first, then pupil 1 alone is moved back to 2015.
        db().exec("update Student set DOA = ?, AdmClass = 'One'", {QDate(2016, 4, 2)});
        db().exec("update Student set DOA = ? where sTID = 1", {QDate(2015, 4, 2)});
        // Pupil 1 is admitted in the current session. Pupil 2's admission row names 2015-16, which
        // the "admitted only" case treats as not admitted.
        db().exec("insert into StdAdmission (STID, SchSession, AdmDate, AdmFee) values (1, ?, ?, 500)",
                  {QString::fromLatin1(kSession), today()});
        db().exec("insert into StdAdmission (STID, SchSession, AdmDate, AdmFee) values (2, '2015-16', ?, 500)", {today()});
        // Siblings form group 9 (pupils 1 and 2) and group 8 (pupils 3 and the inactive 4).
        db().exec("insert into Sibling (STID, SBGID) values (1, 9), (2, 9), (3, 8), (4, 8)");
    }
    // Reads one integer column from each row in the order the query returns them, so the
    // comparisons also check the order.
    QList<qint64> ids(const Query& q, int column = 0)
    {
        QList<qint64> out;
        for (const Row& r : db().rows(q.sql, q.binds))
            out << r[column].toLongLong();
        return out;
    }
};

TEST_P(StudentListingsTest, EnrolledFiltersAreBoundAndApplied)
{
    struct Case {
        const char* what;
        EnrolledFilter f;
        EnrolledList list;
        QList<qint64> ids;
    };
    // Starts from a default filter and applies one change, so each case differs from "nothing
    // ticked" in a single field.
    auto filter = [](auto change) {
        EnrolledFilter f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"nothing ticked: every active pupil by ID", {}, EnrolledList::Grid, {1, 2, 3}},
        {"class", filter([](EnrolledFilter& f) { f.classId = 1; }), EnrolledList::Grid, {1, 2}},
        {"section without class", filter([](EnrolledFilter& f) { f.sectionId = 2; }), EnrolledList::Grid, {2}},
        {"gender", filter([](EnrolledFilter& f) { f.gender = QStringLiteral("Female"); }), EnrolledList::Grid, {2}},
        {"gender both", filter([](EnrolledFilter& f) { f.gender = QStringLiteral("Both"); }), EnrolledList::Grid, {1, 2, 3}},
        {"slc received", filter([](EnrolledFilter& f) { f.slc = 1; }), EnrolledList::Grid, {3}},
        {"slc not received", filter([](EnrolledFilter& f) { f.slc = 0; }), EnrolledList::Grid, {1, 2}},
        {"scholarship and orphan", filter([](EnrolledFilter& f) { f.scholarship = f.orphan = true; }), EnrolledList::Grid, {}},
        {"orphan", filter([](EnrolledFilter& f) { f.orphan = true; }), EnrolledList::Grid, {2}},
        // A pupil admitted in another session than his own counts as not admitted.
        {"admitted only", filter([](EnrolledFilter& f) { f.admitted = Admitted::AdmittedOnly; }), EnrolledList::Grid, {1}},
        {"not admitted", filter([](EnrolledFilter& f) { f.admitted = Admitted::NotAdmitted; }), EnrolledList::Grid, {2, 3}},
        {"report ignores admission", filter([](EnrolledFilter& f) { f.admitted = Admitted::AdmittedOnly; }),
         EnrolledList::Report, {1, 2, 3}},
        {"age ignores admission", filter([](EnrolledFilter& f) { f.admitted = Admitted::NotAdmitted; }), EnrolledList::Age,
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing QLists checks both which pupils come back and their order.
        EXPECT_EQ(ids(enrolledQuery(c.f, c.list)), c.ids);
    }
    // The general report is by name and numbers its rows; the board list ends with the ID.
    EnrolledFilter none;
    // Column 0 is the row number and column 2 the name; sorted by name, Amna comes first.
    const auto general = db().rows(enrolledQuery(none, EnrolledList::General).sql);
    ASSERT_EQ(general.size(), 3u);
    EXPECT_EQ(general[0][0].toLongLong(), 1);
    EXPECT_EQ(general[0][2].toString(), "Amna");
    // In the board list the ID sits in column 4.
    EXPECT_EQ(ids(enrolledQuery(none, EnrolledList::Bise), 4), (QList<qint64>{1, 2, 3}));
}

TEST_P(StudentListingsTest, HeadingsComeFromTheNames)
{
    // Parts with an empty name are dropped along with their label, so only the section part is
    // left.
    EXPECT_EQ(enrolledCriteriaLine("One", "Red", "Male", "All"), "Class : One   Sec : Red   Gender : Male   SLC : All");
    EXPECT_EQ(enrolledCriteriaLine("", "Red", "", ""), "Sec : Red");
    EnrolledFilter f;
    f.scholarship = f.orphan = true;
    EXPECT_EQ(enrolledFlagsLine(f), "Scholarship Students  , Orphan Students");
    EXPECT_EQ(specialCaption(2016, "One", "Red", ""), "Year of Admission : 2016,  Class : One   Sec : Red");
}

TEST_P(StudentListingsTest, AllStudentsFiltersAndOrder)
{
    struct Case {
        const char* what;
        AllStudentsFilter f;
        QList<qint64> ids;
    };
    auto filter = [](auto change) {
        AllStudentsFilter f;
        change(f);
        return f;
    };
    // Kamran comes before Zahid inside One/Red, so the order within a section is by name; pupil 4
    // is included because no activity filter is set.
    const Case cases[] = {
        {"all, every session: by class, section and name", {}, {4, 1, 2, 3}},
        {"non active", filter([](AllStudentsFilter& f) { f.activity = Activity::NonActive; }), {4}},
        {"active only", filter([](AllStudentsFilter& f) { f.activity = Activity::ActiveOnly; }), {1, 2, 3}},
        {"session", filter([](AllStudentsFilter& f) { f.session = QStringLiteral("2015-16"); }), {}},
        {"year", filter([](AllStudentsFilter& f) { f.admittedYear = 2015; }), {1}},
        {"admitted to class", filter([](AllStudentsFilter& f) { f.admittedToClass = QStringLiteral("One"); }), {4, 1, 2, 3}},
        {"address with a percent sign", filter([](AllStudentsFilter& f) { f.address = QStringLiteral("5%"); }), {2}},
        {"address in another case", filter([](AllStudentsFilter& f) { f.address = QStringLiteral("CANAL"); }), {1}},
        {"empty address", filter([](AllStudentsFilter& f) { f.address = QStringLiteral("  "); }), {4, 1, 2, 3}},
        {"class and section", filter([](AllStudentsFilter& f) { f.classId = 1; f.sectionId = 1; }), {4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In this query the ID is in column 1.
        EXPECT_EQ(ids(allStudentsQuery(c.f, false), 1), c.ids);
    }
    AllStudentsFilter sms;
    sms.contact = ContactKind::Sms;
    // The SMS contact listing, asked for with true, returns rows of nine columns.
    EXPECT_EQ(db().rows(allStudentsQuery(sms, true).sql).at(0).size(), 9);
}

TEST_P(StudentListingsTest, SpecialListsByYearAndStoresAges)
{
    SpecialFilter f;
    f.year = 2016;
    // Year 2016 keeps pupils 2 and 3; pupil 1 (2015) and the inactive pupil 4 drop out, and Amna
    // comes first.
    const auto rows = db().rows(specialQuery(f).sql, specialQuery(f).binds);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), "Amna");
    // The distinct admission years come newest first.
    EXPECT_EQ(admissionYears(db()), (QList<int>{2016, 2015}));
    const Query ids = specialIds(f);
    // Only the two pupils in the 2016 list get a stored age. Pupil 1's StAge is still null, and
    // enrolledIds over every active pupil then updates three.
    EXPECT_EQ(refreshAges(db(), ids, today()), 2);
    EXPECT_EQ(value("select StAge from Student where sTID = 2").toString(), AgeText(QDate(2010, 3, 4), today()));
    EXPECT_TRUE(value("select StAge from Student where sTID = 1").isNull());
    EXPECT_EQ(refreshAges(db(), enrolledIds({}), today()), 3);
    // The report runs on both databases.
    const ListingReport r = specialReport(f, specialCaption(2016, {}, {}, {}));
    EXPECT_NO_THROW(report::RunReport(db(), r.layout, r.query.sql, r.query.binds));
}

TEST_P(StudentListingsTest, SiblingReportGroupsByGroupWithActiveMembersOnly)
{
    const ListingReport r = siblingGroupReport();
    const auto rows = db().rows(r.query.sql, r.query.binds);
    // Group 9 (1, 2) appears; group 8 has one active member left and is left out.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toLongLong(), 1);
    EXPECT_EQ(rows[1][0].toLongLong(), 2);
    // Column 7 holds the group number and column 8 the shared family name.
    EXPECT_EQ(rows[0][7].toLongLong(), 9);
    EXPECT_EQ(rows[0][8].toString(), "Umar");
    EXPECT_NO_THROW(report::RunReport(db(), r.layout, r.query.sql, r.query.binds));
}

TEST_P(StudentListingsTest, ClassStrengthCountsActivePupilsPerSection)
{
    const ListingReport r = classStrengthReport();
    const report::ReportDocument doc = report::RunReport(db(), r.layout, r.query.sql, r.query.binds);
    ASSERT_GE(doc.pages.size(), 1u);
    const QStringList texts = doc.texts(0);
    // Every class appears; One has Red 1 (Kamran left) and Blue 1, Nine has Green 1.
    EXPECT_TRUE(texts.contains("One"));
    EXPECT_TRUE(texts.contains("Nine"));
    EXPECT_TRUE(texts.contains("Red"));
    EXPECT_TRUE(texts.contains("Blue"));
    EXPECT_TRUE(texts.contains("Green"));
    // Each section holds one active pupil, so the only "2" on the page is class One's total of Red
    // and Blue.
    EXPECT_EQ(doc.countText(0, "2"), 1) << texts.join('|').toStdString();   // One's total
}

INSTANTIATE_DB_TEST_SUITE_P(StudentListingsTest);

} // namespace
} // namespace school::test
