// ID cards: the validity date, the pick lists of two workstations, escaping in the HTML cards,
// the PDF card sheet and the four-slot layouts.
#include "StudentsFixture.h"

#include "core/Options.h"
#include "core/Refusal.h"
#include "reports/ReportPainter.h"
#include "students/IdCards.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace school::test {
namespace {

using namespace school::students;

// Builds a small PNG in memory whose background colour depends on the seed. For example, seed 3
// gives red 40+39=79 and blue 160-21=139, while seed 9 gives red 157 and blue 97. Different seeds
// therefore give different bytes, which lets the staff photo test compare them.
QByteArray cardPhoto(int seed)
{
    QImage img(60, 72, QImage::Format_RGB32);
    img.fill(QColor(40 + seed * 13 % 200, 90, 160 - seed * 7 % 120));
    QPainter p(&img);
    p.setBrush(QColor(240, 220, 200));
    p.drawEllipse(QRect(16, 10, 28, 34));
    p.drawRect(QRect(10, 48, 40, 24));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes are what cardsHtml later embeds as a data:image/png URL.
    img.save(&buffer, "PNG");
    return bytes;
}

class IdCardsTest : public StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        // Nothing more is set up once the base fixture has skipped the test.
        if (IsSkipped())
            return;
        // The option rows must exist before Options::write can fill them, which is why seedRows
        // runs first.
        Options::seedRows(db());
        Options::write(db(), 2, Options::Column::Valu, QStringLiteral("Crescent Model School"));
        Options::write(db(), 6, Options::Column::Valu, QStringLiteral("12 Canal Road, Lahore"));
        Options::write(db(), 4, Options::Column::Valu, QStringLiteral("042-111222"));
        db().exec("update STGroup set GroupName = 'General' where GID = 0");
        addPupil(1, 1, QStringLiteral("Ahmed Ali"), QStringLiteral("Bashir Ali"));
        addPupil(2, 2, QStringLiteral("Sara Khan"), QStringLiteral("Imran Khan"));
        // The last argument false adds pupil 3 as inactive. Later tests expect that pupil to be
        // refused for picks and left out of searches and slots.
        addPupil(3, 3, QStringLiteral("Left Already"), QStringLiteral("Gone"), false);
    }
    // Adds pupils firstId onward, all in class 2 section 3, each with a photo. Names are padded to
    // two digits: i=0 gives "Pupil 01" and i=44 gives "Pupil 45".
    void addPupils(int count, qint64 firstId)
    {
        for (int i = 0; i < count; ++i) {
            const qint64 id = firstId + i;
            addPupil(id, id, QStringLiteral("Pupil %1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("Father %1").arg(i + 1),
                     true, 2, 3);
            db().exec("insert into StdPic (STID, Picture, FileLength) values (?, ?, 1)", {id, cardPhoto(i)});
        }
    }
};

TEST_P(IdCardsTest, ValidityDefaultsToTheEndOfMarchOfTheSessionAndAPastDateIsReplaced)
{
    const QDate today(2019, 11, 20);
    // The default is the end of March in the second year of the session. A session that does not
    // parse falls back to the session around today, which gives the same date as "2019-20" here.
    EXPECT_EQ(defaultCardValidity("2019-20", today), QDate(2020, 3, 31));
    EXPECT_EQ(defaultCardValidity("2009-10", today), QDate(2010, 3, 31));
    EXPECT_EQ(defaultCardValidity("junk", today), QDate(2020, 3, 31));
    // Nothing stored: the default is stored and shown.
    EXPECT_EQ(cardValidity(db(), "2019-20", today), QDate(2020, 3, 31));
    // When nothing is stored, cardValidity also stores the default, as text, in the Valu2 column
    // of option row 23.
    EXPECT_EQ(Options::text(db(), 23, Options::Column::Valu2), "31-Mar-2020");
    // A later date is kept; today or earlier gives the default.
    const struct {
        QDate chosen;
        QDate stored;
    } cases[] = {{QDate(2020, 6, 30), QDate(2020, 6, 30)}, {today, QDate(2020, 3, 31)}, {QDate(2018, 1, 1), QDate(2020, 3, 31)}};
    // In each case the value returned by setCardValidity is also what a fresh read returns. Today
    // itself counts as past and is replaced by the default, like any earlier date.
    for (const auto& c : cases) {
        EXPECT_EQ(setCardValidity(db(), allRights(), c.chosen, "2019-20", today), c.stored);
        EXPECT_EQ(cardValidity(db(), "2019-20", today), c.stored);
    }
    // Without the Edit right in AdmissionWithdrawal, the setter throws RightsError. The stored
    // date stays the default left by the last case above.
    EXPECT_THROW(setCardValidity(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), QDate(2021, 1, 1), "2019-20", today),
                 RightsError);
    EXPECT_EQ(cardValidity(db(), "2019-20", today), QDate(2020, 3, 31));
}

TEST_P(IdCardsTest, CardOptionsNeedTheEditRight)
{
    const UserRights noEdit = allBut(Section::AdmissionWithdrawal, Right::Edit);
    // With nothing stored, the fallback argument comes back unchanged. A stored line is trimmed of
    // its surrounding spaces.
    EXPECT_EQ(cardSchoolLine(db(), "CRESCENT"), "CRESCENT");
    EXPECT_THROW(setCardSchoolLine(db(), noEdit, "OTHER"), RightsError);
    setCardSchoolLine(db(), allRights(), "  CRESCENT MODEL  ");
    EXPECT_EQ(cardSchoolLine(db(), "X"), "CRESCENT MODEL");
    // The template defaults to 2. Template 4 is refused with Refusal even with every right, while
    // 3 is accepted and stored; storing it also leaves "IDCard" in the Des column of option row
    // 17.
    EXPECT_EQ(cardTemplate(db()), 2);
    EXPECT_THROW(setCardTemplate(db(), noEdit, 3), RightsError);
    EXPECT_THROW(setCardTemplate(db(), allRights(), 4), Refusal);
    setCardTemplate(db(), allRights(), 3);
    EXPECT_EQ(cardTemplate(db()), 3);
    EXPECT_EQ(Options::text(db(), 17, Options::Column::Des), "IDCard");
}

TEST_P(IdCardsTest, DuplicatePickRefusedAndWorkstationsKeepTheirOwnLists)
{
    // Picks are kept per person kind and per workstation. A second pick of the same pupil on the
    // same workstation is refused with a fixed title and message.
    addCardPick(db(), CardPerson::Pupil, "DESK-A", 1);
    try {
        addCardPick(db(), CardPerson::Pupil, "DESK-A", 1);
        ADD_FAILURE() << "a second pick of the same pupil";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Duplicate");
        EXPECT_EQ(r.message(), "This student is already exist in the list.");
    }
    // Pupil 3 is inactive, so it cannot be picked.
    EXPECT_THROW(addCardPick(db(), CardPerson::Pupil, "DESK-A", 3), Refusal);   // left the school
    addCardPick(db(), CardPerson::Pupil, "DESK-B", 1);   // another workstation may pick him too
    addCardPick(db(), CardPerson::Pupil, "DESK-B", 2);
    // Runs the query and binds built by cardPickList and collects the first column of each row as
    // the picked ids.
    const auto ids = [&](const QString& computer) {
        QList<qint64> out;
        const Query q = cardPickList(CardPerson::Pupil, computer);
        for (const Row& r : db().rows(q.sql, q.binds))
            out << r[0].toLongLong();
        return out;
    };
    EXPECT_EQ(ids("DESK-A"), (QList<qint64>{1}));
    EXPECT_EQ(ids("DESK-B"), (QList<qint64>{1, 2}));
    // A selection built this way draws from the DESK-A pick list only, so it returns exactly the
    // one pupil picked there.
    CardSelection a{true, "DESK-A"};
    EXPECT_EQ(cardPeople(db(), CardPerson::Pupil, a).size(), 1u);
    // Removing and clearing touch only the named workstation; the other workstation's list is left
    // as it was.
    removeCardPick(db(), CardPerson::Pupil, "DESK-B", 1);
    EXPECT_EQ(ids("DESK-A"), (QList<qint64>{1}));
    EXPECT_EQ(ids("DESK-B"), (QList<qint64>{2}));
    clearCardPicks(db(), CardPerson::Pupil, "DESK-A");
    EXPECT_TRUE(ids("DESK-A").isEmpty());
    EXPECT_EQ(ids("DESK-B"), (QList<qint64>{2}));

    // Staff lists the same way.
    db().exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
    // Employee 5 is given an active row with a category and a designation, so it can be picked as
    // staff. The duplicate message for staff differs from the one for pupils.
    db().exec("insert into Designations (DgID, Designation, CID) values (1, 'Teacher', 1)");
    db().exec("insert into Emp (EID, Name, FName, Gender, ACT, CID, Dgid) values (5, 'Aslam', 'Akram', 'Male', 1, 1, 1)");
    addCardPick(db(), CardPerson::Staff, "DESK-A", 5);
    try {
        addCardPick(db(), CardPerson::Staff, "DESK-A", 5);
        ADD_FAILURE() << "a second pick of the same employee";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "This Employee is already exist in the list.");
    }
    // DESK-B holds pupil picks but no staff picks, which shows the lists are kept apart by person
    // kind as well.
    const Query staff = cardPickList(CardPerson::Staff, "DESK-B");
    EXPECT_TRUE(db().rows(staff.sql, staff.binds).empty());
}

TEST_P(IdCardsTest, ClassAndSectionChooseWhoGetsACard)
{
    addPupil(10, 10, "Nine Green", "F", true, 2, 3);
    addPupil(11, 11, "One Blue", "F", true, 1, 2);
    // Zero means no filter. With pupils 1 and 2 in class 1 section 1, pupil 10 in 2/3 and pupil 11
    // in 1/2, the cases give: 0/0 counts all four active pupils, 1/0 counts 1, 2 and 11, 1/2
    // counts only 11, and 2/3 counts only 10. Inactive pupil 3 is never counted.
    const struct {
        qint64 classId, sectionId;
        size_t count;
    } cases[] = {{0, 0, 4}, {1, 0, 3}, {1, 2, 1}, {2, 3, 1}};
    for (const auto& c : cases) {
        CardSelection s;
        s.classId = c.classId;
        s.sectionId = c.sectionId;
        EXPECT_EQ(cardPeople(db(), CardPerson::Pupil, s).size(), c.count) << c.classId << "/" << c.sectionId;
    }
}

TEST_P(IdCardsTest, EveryValueInTheCardHtmlIsEscaped)
{
    // The name mixes markup, an apostrophe and an ampersand, and the address has quotes and angle
    // brackets. Each value must come out as &amp;, &#39;, &quot;, &lt; and &gt; and never appear
    // raw.
    const QString name = QStringLiteral("<b>O'Brien & Sons</b>");
    db().exec("update Student set Name = ?, Address = ? where sTID = 1", {name, QStringLiteral("\"Main\" <Road>")});
    db().exec("insert into StdPic (STID, Picture, FileLength) values (1, ?, 1)", {cardPhoto(1)});
    CardSelection s;
    s.classId = 1;
    s.sectionId = 1;
    const std::vector<CardData> people = cardPeople(db(), CardPerson::Pupil, s);
    // The school line is escaped as well.
    const CardSchool school = cardSchool(db(), "A & B <SCHOOL>", "2016-17", QDate(2017, 3, 31));
    const QString html = cardsHtml(CardPerson::Pupil, people, school).text();
    EXPECT_FALSE(html.contains(name));
    EXPECT_TRUE(html.contains("&lt;b&gt;O&#39;Brien &amp; Sons&lt;/b&gt;"));
    EXPECT_TRUE(html.contains("&quot;Main&quot; &lt;Road&gt;"));
    EXPECT_TRUE(html.contains("A &amp; B &lt;SCHOOL&gt;"));
    EXPECT_FALSE(html.contains("<SCHOOL>"));
    // The photograph is in the document itself, not in a file beside it.
    EXPECT_TRUE(html.contains("data:image/png;base64,"));
    EXPECT_TRUE(html.contains("Valid up to : 31-Mar-2017"));

    // A school line of only spaces makes cardsHtml throw Refusal instead of building cards.
    const CardSchool blank = cardSchool(db(), "   ", "2016-17", QDate(2017, 3, 31));
    EXPECT_THROW(cardsHtml(CardPerson::Pupil, people, blank), Refusal);
}

TEST_P(IdCardsTest, StaffCardsShowTheirPhotographFromTheDatabase)
{
    db().exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
    db().exec("insert into Designations (DgID, Designation, CID) values (1, 'Teacher', 1)");
    db().exec("insert into Emp (EID, Name, FName, Gender, ACT, CID, Dgid, SMSContact) "
              "values (5, 'Aslam', 'Akram', 'Male', 1, 1, 1, '0300-1')");
    // The staff photo is stored in EmpPic, and the card data must carry exactly those bytes.
    db().exec("insert into EmpPic (EID, Picture, FileLength) values (5, ?, 1)", {cardPhoto(3)});
    CardSelection s;
    const std::vector<CardData> people = cardPeople(db(), CardPerson::Staff, s);
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people.front().photo, cardPhoto(3));
    const QString html = cardsHtml(CardPerson::Staff, people, cardSchool(db(), "CRESCENT", "2016-17", {})).text();
    // The HTML embeds the base64 of exactly the stored bytes. It also shows the session and the
    // employee's SMS contact, even though the validity date is left empty.
    EXPECT_TRUE(html.contains("data:image/png;base64," + QString::fromLatin1(cardPhoto(3).toBase64())));
    EXPECT_TRUE(html.contains("Session : 2016-17"));
    EXPECT_TRUE(html.contains("0300-1"));
    // A changed photograph shows at once.
    db().exec("update EmpPic set Picture = ? where EID = 5", {cardPhoto(9)});
    // A second call to cardPeople returns the new bytes, so photos are read from the database on
    // each call.
    EXPECT_EQ(cardPeople(db(), CardPerson::Staff, s).front().photo, cardPhoto(9));
}

TEST_P(IdCardsTest, ClassOfFortyFivePrintsOnTenPages)
{
    // Ten cards fit on a sheet, and each sheet has a page of fronts and a page of backs, so pages
    // = 2 × ceil(pupils/10). For 45 pupils that is 10 pages. Page 8 holds the fronts of the last
    // sheet, with 45-40=5 names including "Pupil 45", and page 9 holds their 5 addresses.
    addPupils(45, 100);
    CardSelection s;
    s.classId = 2;
    s.sectionId = 3;
    const std::vector<CardData> people = cardPeople(db(), CardPerson::Pupil, s);
    ASSERT_EQ(people.size(), 45u);
    const CardSchool school = cardSchool(db(), "CRESCENT MODEL SCHOOL", "2016-17", QDate(2017, 3, 31));
    const report::ReportDocument doc = cardSheet(CardPerson::Pupil, people, school);
    // Five sheets, each a page of fronts and a page of backs.
    EXPECT_EQ(doc.pageCount(), 10);
    EXPECT_EQ(doc.textsNamed(0, "StName").size(), 10);
    EXPECT_EQ(doc.textsNamed(8, "StName").size(), 5);
    EXPECT_EQ(doc.pageOfText("Pupil 45"), 8);
    EXPECT_EQ(doc.countText(9, "Home Address:"), 5);
    // Cut marks: three columns and six rows of edges, at both ends.
    int lines = 0;
    // Only Line items are counted. The cut marks expected are two per column edge and two per row
    // edge: 2×3 + 2×6 = 18.
    for (const report::PageItem& it : doc.pages[0].items)
        lines += it.kind == report::PageItem::Kind::Line ? 1 : 0;
    EXPECT_EQ(lines, 2 * 3 + 2 * 6);
    // Every card inside the paper.
    for (const report::PageItem& it : doc.pages[0].items)
        if (it.kind == report::PageItem::Kind::Box)
            EXPECT_TRUE(QRect(QPoint(0, 0), doc.pageSize).contains(it.rect));
    const struct {
        int pupils, pages;
    } sizes[] = {{1, 2}, {10, 2}, {11, 4}, {20, 4}, {0, 0}};
    for (const auto& c : sizes) {
        // The first c.pupils cards are taken. Zero pupils gives an empty sheet of 0 pages, not an
        // error, and 11 pupils starts a second sheet, so 4 pages.
        const std::vector<CardData> some(people.begin(), people.begin() + c.pupils);
        EXPECT_EQ(cardSheet(CardPerson::Pupil, some, school).pageCount(), c.pages) << c.pupils;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cards.pdf");
    report::writePdf(doc, pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_P(IdCardsTest, SlotsTakeActivePupilsOnceAndPrintOnlyTheUsedOnes)
{
    // A search for "2" finds pupil 2 only. "3" finds no one because pupil 3 is inactive, and "a"
    // finds the two active pupils whose names contain it. "%" finds no one, so it does not act as
    // a match-all pattern.
    EXPECT_EQ(findSlotPupils(db(), "2").size(), 1u);
    EXPECT_EQ(findSlotPupils(db(), "3").size(), 0u);   // left the school
    EXPECT_EQ(findSlotPupils(db(), "a").size(), 2u);
    EXPECT_EQ(findSlotPupils(db(), "%").size(), 0u);
    std::array<qint64, 4> slotIds{1, 0, 2, 0};
    // Slots {1,0,2,0}: placing pupil 1 again is refused because that pupil already holds another
    // slot. Repeating pupil 2 where pupil 2 already sits is accepted.
    EXPECT_THROW(checkSlotFree(slotIds, 1, 2), Refusal);
    EXPECT_NO_THROW(checkSlotFree(slotIds, 2, 2));
    // For each template there is one page with one "IDENTITY CARD" per used slot, so two here.
    // Fields are named by slot position (StName1 to StName4), and the empty second slot leaves no
    // StName2 text.
    for (int t : {1, 2, 3}) {
        const report::ReportLayout layout = slotCardLayout(db(), slotIds, t, 0);
        const report::ReportDocument doc = runSlotCards(db(), layout);
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.countText(0, "IDENTITY CARD"), 2) << t;
        EXPECT_EQ(doc.textsNamed(0, "StName1"), QStringList{"Ahmed Ali"});
        EXPECT_TRUE(doc.textsNamed(0, "StName2").isEmpty());
        EXPECT_EQ(doc.textsNamed(0, "StName3"), QStringList{"Sara Khan"});
    }
    // The layout name follows the template: 1 gives rptIDCard and 3 gives rptIDCardC.
    EXPECT_EQ(slotCardLayout(db(), slotIds, 1, 0).name, "rptIDCard");
    EXPECT_EQ(slotCardLayout(db(), slotIds, 3, 0).name, "rptIDCardC");
    // In {0,2,0,3} the fourth slot names the inactive pupil 3, and it prints nothing. Template 2
    // with 10 shows the validity under VLD2 as a numeric day-month-year date.
    const report::ReportDocument card2 = runSlotCards(db(), slotCardLayout(db(), {0, 2, 0, 3}, 2, 10));
    EXPECT_EQ(card2.textsNamed(0, "StName2"), QStringList{"Sara Khan"});
    EXPECT_EQ(card2.textsNamed(0, "VLD2"), QStringList{"31-03-2017"});
    EXPECT_TRUE(card2.textsNamed(0, "StName4").isEmpty());
}

TEST_P(IdCardsTest, CardSheetScreenshot)
{
    // Only one dialect writes the picture, so the runs never overwrite each other.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    addPupils(12, 100);
    // The update uses || to join strings, which is fine because this test only runs on SQLite.
    db().exec("update Student set RegNo = 'R-' || sTID, CellNo = '0300-55501', Address = '45 Garden Town, Lahore' "
              "where sTID >= 100");
    CardSelection s;
    s.classId = 2;
    const CardSchool school = cardSchool(db(), "CRESCENT MODEL SCHOOL", "2016-17", QDate(2017, 3, 31));
    const report::ReportDocument doc = cardSheet(CardPerson::Pupil, cardPeople(db(), CardPerson::Pupil, s), school);
    const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
    // The directory is created first because QImage::save fails when it is missing.
    QDir().mkpath(dir);
    EXPECT_TRUE(report::renderPage(doc, 0, 96).save(dir + QStringLiteral("/rptIDCardSheet.png")));
}

// Creates one instance of the suite per database dialect.
INSTANTIATE_DB_TEST_SUITE_P(IdCardsTest);

} // namespace
} // namespace school::test
