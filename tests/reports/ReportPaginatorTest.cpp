// Laying out reports on pages: headings on every page, totals and page sums, groups at page
// breaks, binding by position, nested rows, page numbers.
#include "ReportTestSupport.h"

#include "reports/ReportPaginator.h"

#include <gtest/gtest.h>

using namespace school;
using namespace school::report;
using namespace school::report::test;

namespace {

PaginateOptions fixedClock()
{
    // A fixed clock makes the print-date label predictable: 04/01/2019, month first.
    PaginateOptions o;
    o.now = QDateTime(QDate(2019, 4, 1), QTime(9, 5, 0));
    return o;
}

// The vertical position of an item of that text on a page; -1 when absent.
int yOf(const ReportDocument& doc, int page, const QString& text)
{
    const PageItem* i = doc.findText(page, text);
    // rect.y() is the item's top in page coordinates, used to compare vertical order on one page.
    return i ? i->rect.y() : -1;
}

} // namespace

TEST(ReportPaginator, ThreePagesRepeatHeadingsAndKeepEveryRowOnceInOrder)
{
    const int n = 110;
    // With this layout 110 pupils need three pages. Each page repeats the column headings, the
    // page label and the print date.
    const ReportDocument doc = paginate(pupilList(), pupils(n), fixedClock());
    ASSERT_EQ(doc.pageCount(), 3);

    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(doc.textsNamed(p, "lblHead2"), QStringList{"Name"});
        EXPECT_EQ(doc.textsNamed(p, "lblHead4"), QStringList{"Fee"});
        EXPECT_EQ(doc.textsNamed(p, "lblPage"), QStringList{QStringLiteral("Page %1 of 3").arg(p + 1)});
        EXPECT_EQ(doc.textsNamed(p, "lblPrinted"), QStringList{"04/01/2019"});
        // Headings sit above every row of the page.
        const int headingY = yOf(doc, p, "Name");
        // Text2 is a detail field, so every row on the page must lie below the Name heading.
        for (const PageItem& i : doc.pages[p].items) {
            if (i.name == "Text2") {
                EXPECT_GT(i.rect.y(), headingY);
            }
        }
    }
    // The school header and title only open the report.
    EXPECT_EQ(doc.pageOfText("Pupil List"), 0);
    EXPECT_EQ(doc.pageOfText("Pupil List", 1), -1);

    int lastPage = 0;
    // The page never decreases along the pupil order, and each pupil's text appears once on its
    // page, so no row is lost, repeated or reordered across a break.
    for (int i = 1; i <= n; ++i) {
        const int p = pageOfPupil(doc, i);
        ASSERT_GE(p, lastPage) << "pupil " << i;
        lastPage = p;
        EXPECT_EQ(doc.countText(p, QStringLiteral("Pupil %1").arg(i, 3, 10, QLatin1Char('0'))), 1);
    }
    EXPECT_EQ(lastPage, 2);

    // The grand total follows the last row, on the last page only.
    EXPECT_EQ(doc.textsNamed(2, "lblTotalSum4"), QStringList{money(feeTotal(1, n))});
    EXPECT_TRUE(doc.textsNamed(0, "lblTotalSum4").isEmpty());
    // A larger y on the same page puts the grand total after the last row.
    EXPECT_GT(yOf(doc, 2, money(feeTotal(1, n))), yOf(doc, 2, "Pupil 110"));

    // Detail fields are formatted as declared.
    const int p5 = pageOfPupil(doc, 5);
    const QStringList row5 = doc.textsNamed(p5, "Text1");
    EXPECT_TRUE(row5.contains("5"));
    EXPECT_TRUE(doc.textsNamed(p5, "Text4").contains("1,005.00"));
    EXPECT_TRUE(doc.textsNamed(p5, "Text5").contains("01/06/2010"));
}

TEST(ReportPaginator, PageSumsInThePageFooterCoverTheirOwnPageOnly)
{
    ReportLayout r = pupilList();
    // A sum of column 3 placed in the page footer totals only the rows laid out on that page.
    r.pageFooter.sum(3, 6000, r.pageFooter.height, 1300).named("txtPageFee");
    const int n = 110;
    const ReportDocument doc = paginate(r, pupils(n), fixedClock());
    ASSERT_EQ(doc.pageCount(), 3);
    qint64 all = 0;
    int first = 1;
    for (int p = 0; p < 3; ++p) {
        // The page's last pupil is found by advancing while the next pupil is still on page p, so
        // first..last is that page's range.
        int last = first;
        while (last + 1 <= n && pageOfPupil(doc, last + 1) == p)
            ++last;
        EXPECT_EQ(doc.textsNamed(p, "txtPageFee"), QStringList{money(feeTotal(first, last))}) << "page " << p;
        all += feeTotal(first, last);
        first = last + 1;
    }
    // The ranges cover 1..n without a gap, and the page sums add up to the grand total.
    EXPECT_EQ(first, n + 1);
    EXPECT_EQ(all, feeTotal(1, n));
}

TEST(ReportPaginator, DetailFieldsBindToColumnsByPosition)
{
    ReportLayout r("rptFive");
    // Fields with an empty name bind to the column at their own position, so T0 gets column a and
    // T4 gets column e.
    for (int i = 0; i < 5; ++i)
        r.detail.field({}, i * 1000, 0, 1000).named(QStringLiteral("T%1").arg(i));

    ReportTable five;
    five.columns = QStringList{"a", "b", "c", "d", "e"};
    five.rows.push_back(Row{"A", "B", "C", "D", "E"});
    ReportDocument doc = paginate(r, five);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc.textsNamed(0, QStringLiteral("T%1").arg(i)), QStringList{QString(QChar('A' + i))});

    // Fewer columns leave the extra fields empty; nothing fails.
    ReportTable three;
    three.columns = QStringList{"a", "b", "c"};
    three.rows.push_back(Row{"A", "B", "C"});
    doc = paginate(r, three);
    // With three columns, T3 and T4 have no value to bind and only A, B and C are printed.
    EXPECT_EQ(doc.texts(0), (QStringList{"A", "B", "C"}));
}

TEST(ReportPaginator, NoRowsStillPrintsHeadingsAndAZeroTotal)
{
    // With no rows, the report still prints one page with headings, a 0.00 total and Page 1 of 1.
    const ReportDocument doc = paginate(pupilList(), pupils(0), fixedClock());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.textsNamed(0, "lblHead2"), QStringList{"Name"});
    EXPECT_EQ(doc.textsNamed(0, "lblTotalSum4"), QStringList{"0.00"});
    EXPECT_EQ(doc.textsNamed(0, "lblPage"), QStringList{"Page 1 of 1"});
}

TEST(ReportPaginator, GroupFooterThatMissesThePageGoesOverWithHeadingsAndRightSum)
{
    ReportLayout r = pupilList();
    // The {3} puts a sum of column 3 in each group footer, printed under the name lblGroup1Sum4.
    r.groupBy("ClassName", "Class : ", {3});

    // How many rows of one long group fit on the first page?
    const ReportDocument probe = paginate(r, pupils(200), fixedClock());
    int k = 0;
    while (pageOfPupil(probe, k + 1) == 0)
        ++k;
    ASSERT_GT(k, 10);

    // A first class of exactly k pupils fills the page: its footer must go to page 2.
    const ReportDocument doc = paginate(r, pupils(2 * k, k), fixedClock());
    EXPECT_EQ(pageOfPupil(doc, k), 0);
    const QString firstSum = money(feeTotal(1, k));
    ASSERT_EQ(doc.pageOfText(firstSum), 1);
    // Page 2: headings, then the first class's footer, then the second class's header and rows.
    EXPECT_LT(yOf(doc, 1, "Name"), yOf(doc, 1, firstSum));
    EXPECT_LT(yOf(doc, 1, firstSum), yOf(doc, 1, "Class 2"));
    EXPECT_LT(yOf(doc, 1, "Class 2"), yOf(doc, 1, QStringLiteral("Pupil %1").arg(k + 1, 3, 10, QLatin1Char('0'))));
    EXPECT_EQ(doc.pageOfText("Class 1"), 0);
    EXPECT_EQ(doc.pageOfText("Class 1", 1), -1) << "the group header is not repeated unless asked";

    // Each footer sums its own class; the grand total all of them.
    const int lastPage = doc.pageCount() - 1;
    // Class 2's footer on the last page sums pupils k+1..2k, and the grand total sums 1..2k.
    EXPECT_TRUE(doc.textsNamed(lastPage, "lblGroup1Sum4").contains(money(feeTotal(k + 1, 2 * k))));
    EXPECT_EQ(doc.textsNamed(lastPage, "lblTotalSum4"), QStringList{money(feeTotal(1, 2 * k))});
}

TEST(ReportPaginator, GroupHeaderNeverEndsAPageAlone)
{
    ReportLayout r = pupilList();
    r.groupBy("ClassName", "Class : ", {3});
    // 300 pupils in classes of 7 cause many breaks near group headers. Every group header must be
    // followed by a Text2 row on its own page.
    const ReportDocument doc = paginate(r, pupils(300, 7), fixedClock());
    ASSERT_GT(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const auto& items = doc.pages[p].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].name != "txtGroup1")
                continue;
            bool rowFollows = false;
            for (size_t j = i + 1; j < items.size(); ++j)
                rowFollows = rowFollows || items[j].name == "Text2";
            EXPECT_TRUE(rowFollows) << items[i].text.toStdString() << " alone at the foot of page " << p;
        }
    }
}

TEST(ReportPaginator, RepeatedGroupHeaderAndNewPagePerGroup)
{
    ReportLayout r = pupilList();
    ReportGroup& g = r.groupBy("ClassName", "Class : ");
    // repeatOnNewPage prints the group header again on each page the group continues onto.
    g.header.repeatOnNewPage = true;
    // 60 pupils of one class run over two pages: the header shows on both.
    ReportDocument doc = paginate(r, pupils(60, 60), fixedClock());
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.textsNamed(1, "txtGroup1"), QStringList{"Class 1"});

    g.header.repeatOnNewPage = false;
    // newPageBefore starts each group on a fresh page: nine pupils in classes of three give
    // exactly three pages, one class each.
    g.header.newPageBefore = true;
    doc = paginate(r, pupils(9, 3), fixedClock());
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(doc.textsNamed(p, "txtGroup1"), QStringList{QStringLiteral("Class %1").arg(p + 1)});
}

TEST(ReportPaginator, NestedRowsPrintUnderTheirParentWithTheirOwnTotals)
{
    ReportLayout r("rptStdStrength", "Class Strength");
    r.detail.field("Name", 0, 0, 3000).bold().named("txtName");
    ReportTable classes;
    classes.columns = QStringList{"ClassID", "Name"};
    classes.rows = {Row{1, "One"}, Row{2, "Two"}, Row{3, "Three"}};

    ReportTable sections;
    sections.columns = QStringList{"ClassID", "SecName", "Std"};
    sections.rows = {Row{1, "A", 20}, Row{1, "B", 22}, Row{3, "A", 30}};

    // With an empty query, the child's rows come from c.rows, and relate selects those whose
    // ClassID equals the parent row's.
    ChildReport& c = r.nested({});
    c.rows = sections;
    c.relate("ClassID", "ClassID");
    c.detail.field({}, 0, 0, 0).named("txtClass");   // positional: column 0, not shown
    c.detail.field({}, 500, 0, 2000).named("Text1");
    c.detail.field({}, 2500, 0, 1000, kRowHeight, FieldFormat::integer()).named("txtTotal");
    // The child footer sums column 2, Std, per class. The report footer sum uses overRows(1) to
    // add up the nested rows rather than the classes.
    c.footer.sum(2, 2500, 0, 1000, kRowHeight, FieldFormat::integer()).named("txtClassSum");
    r.reportFooter.sum(2, 2500, 0, 1000, kRowHeight, FieldFormat::integer()).overRows(1).named("txtAll");

    const ReportDocument doc = paginate(r, classes);
    ASSERT_EQ(doc.pageCount(), 1);
    // Each class name comes first, then its sections and their footer sum. Two has no sections and
    // prints a footer of 0, and the final 72 is 20 + 22 + 30. ClassID is bound to a zero-width
    // field and is not printed.
    EXPECT_EQ(doc.texts(0), (QStringList{"One", "A", "20", "B", "22", "42", "Two", "0", "Three", "A", "30", "30", "72"}));
    EXPECT_EQ(doc.textsNamed(0, "txtClassSum"), (QStringList{"42", "0", "30"}));
}

TEST(ReportPaginator, ARowWithNestedRowsNeverEndsAPageWithoutThem)
{
    ReportLayout r("rptPayments");
    r.detail.field({}, 0, 0, 0);
    r.detail.field({}, 0, 0, 3000).named("txtParent");
    ReportTable parents{{"StID", "Name"}, {}};
    ReportTable payments{{"StID", "Month", "Amount"}, {}};
    // Each of the 100 parents has two payments, enough rows for several pages.
    for (int i = 0; i < 100; ++i) {
        parents.rows.push_back(Row{i, QStringLiteral("Pupil %1").arg(i)});
        payments.rows.push_back(Row{i, "Apr-2019", 50});
        payments.rows.push_back(Row{i, "May-2019", 60});
    }
    ChildReport& c = r.nested({});
    c.rows = payments;
    c.relate("StID", "StID");
    // columns() creates the child's detail fields from these names and widths, the first hidden at
    // width 0, so items[1] is the Month field; totals({2}) sums the Amount column.
    c.columns({{"", 0}, {"Month", 1200}, {"Amount", 1000, FieldFormat::money()}}, 800);
    c.detail.items[1].named("txtChild");
    c.totals({2});

    const ReportDocument doc = paginate(r, parents);
    ASSERT_GT(doc.pageCount(), 3);
    // Each parent row must be followed on its page by some child row, so a break never leaves a
    // parent without its payments.
    for (int p = 0; p < doc.pageCount(); ++p) {
        const auto& items = doc.pages[p].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].name != "txtParent")
                continue;
            bool childFollows = false;
            for (size_t j = i + 1; j < items.size() && !childFollows; ++j)
                childFollows = items[j].name == "txtChild";
            EXPECT_TRUE(childFollows) << items[i].text.toStdString() << " ends page " << p << " alone";
        }
    }
}

TEST(ReportPaginator, ThreeLevelsAndNestedHeadingsRepeatOnANewPage)
{
    ReportLayout r("rptProgress");
    r.detail.field({}, 0, 0, 0);
    r.detail.field({}, 0, 0, 3000).named("txtStudent");
    ReportTable students;
    students.columns = QStringList{"StID", "Name"};
    students.rows = {Row{1, "Ali"}, Row{2, "Sara"}};

    ChildReport& exams = r.nested({});
    // There are three levels: students, their exams matched by StID, and each exam's marks matched
    // by EXID. The leading zero-width fields at each level hold the key columns.
    exams.relate("StID", "StID");
    exams.rows = ReportTable{{"StID", "EXID", "Exam"}, {Row{1, 1, "Mid"}, Row{1, 2, "Final"}, Row{2, 1, "Mid"}}};
    exams.detail.field({}, 0, 0, 0);
    exams.detail.field({}, 0, 0, 0);
    exams.detail.field({}, 300, 0, 2000).named("txtExam");

    ChildReport& marks = exams.nested({});
    marks.relate("EXID", "EXID");
    ReportTable m{{"EXID", "Subject", "Marks"}, {}};
    // i % 2 alternates marks between exam 1 and exam 2, 35 subjects each: even-numbered subjects
    // go to EXID 1 (Mid), odd ones to EXID 2 (Final).
    for (int i = 0; i < 70; ++i)
        m.rows.push_back(Row{1 + i % 2, QStringLiteral("Subject %1").arg(i), i});
    marks.rows = m;
    marks.columns({{"", 0}, {"Subject", 2000}, {"Marks", 900, FieldFormat::integer()}}, 600);
    // The marks header is repeated, so a list of subjects that runs over a break opens the next
    // page with its headings.
    marks.header.repeatOnNewPage = true;
    marks.totals({2});
    // Page bands see the main rows only, never a nested row.
    r.pageFooter.field("Name", 0, 0, 3000).named("txtFootName");

    const ReportDocument doc = paginate(r, students);
    ASSERT_GE(doc.pageCount(), 2);
    for (int p = 0; p < doc.pageCount(); ++p) {
        // Each page footer shows exactly one student's name, never an exam or subject value.
        const QStringList foot = doc.textsNamed(p, "txtFootName");
        ASSERT_EQ(foot.size(), 1);
        EXPECT_TRUE(foot[0] == "Ali" || foot[0] == "Sara") << foot[0].toStdString();
    }
    // The subjects' headings open every page that continues a list of subjects.
    for (int p = 1; p < doc.pageCount(); ++p)
        EXPECT_FALSE(doc.textsNamed(p, "lblHead2").isEmpty()) << "page " << p;
    // Every student's exams and every exam's marks appear under their own parent.
    const QStringList all = [&] {
        QStringList t;
        for (int p = 0; p < doc.pageCount(); ++p)
            t += doc.texts(p);
        return t;
    }();
    ASSERT_GE(all.indexOf("Ali"), 0);
    EXPECT_LT(all.indexOf("Ali"), all.indexOf("Mid"));
    EXPECT_LT(all.indexOf("Final"), all.indexOf("Sara"));
    // Both students have an exam with EXID 1, so its subjects print under each of them; EXID 2
    // belongs to Ali alone.
    EXPECT_EQ(all.count("Subject 0"), 2) << "exam 1 (Mid) shows its subjects under both students";
    EXPECT_EQ(all.count("Subject 1"), 1);
}

TEST(ReportPaginator, GrowingTextMakesItsRowTaller)
{
    ReportLayout r("rptToWhom");
    // grow() lets the field wrap its text and makes the row as tall as the wrapped text.
    r.detail.field({}, 0, 0, 3000).grow().named("Label4");
    r.detail.label("after", 0, kRowHeight, 1000).named("lblAfter");
    ReportTable t{{"Text"}, {Row{QString("word ").repeated(200)}, Row{"short"}}};
    const ReportDocument doc = paginate(r, t);
    const auto& items = doc.pages[0].items;
    // There are two rows of two items each: items 0 and 1 form the first row, 2 and 3 the second.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].wrap);
    // 200 words wrapped at a width of 3000 twips need more than five row heights.
    EXPECT_GT(items[0].rect.height(), 5 * kRowHeight);
    // The next row starts under the whole wrapped text.
    EXPECT_GE(items[2].rect.y(), items[0].rect.y() + items[0].rect.height());
}

TEST(ReportPaginator, MarginsThatLeaveNoRoomAreRefusedNotLoopedOver)
{
    ReportLayout r = pupilList();
    // Top plus bottom margins of 18000 exceed the A4 height of 16838 twips, so no band fits, and
    // paginate must throw rather than start pages without end. Left plus right margins of 14000
    // likewise exceed the A4 width of 11906.
    r.page.topMargin = 9000;
    r.page.bottomMargin = 9000;
    EXPECT_THROW(paginate(r, pupils(5)), ReportError);
    r.page.topMargin = 600;
    r.page.leftMargin = 7000;
    r.page.rightMargin = 7000;
    EXPECT_THROW(paginate(r, pupils(5)), ReportError);
}

TEST(ReportPaginator, OrientationAndPaperBelongToTheJob)
{
    ReportLayout r = pupilList();
    const QSize a4 = paginate(r, pupils(1)).pageSize;
    // Sizes are in twips, 1440 per inch: A4 portrait is 11906 by 16838, and Legal landscape, 14 by
    // 8.5 inches, is 20160 by 12240.
    EXPECT_EQ(a4, QSize(11906, 16838));
    r.page.orientation = QPageLayout::Landscape;
    r.page.paper = QPageSize::Legal;
    const ReportDocument legal = paginate(r, pupils(120));
    EXPECT_EQ(legal.pageSize, QSize(20160, 12240));
    // The page footer sits at the foot of the wider, lower page.
    const PageItem* footer = legal.findText(0, QStringLiteral("Page 1 of %1").arg(legal.pageCount()));
    ASSERT_NE(footer, nullptr);
    // The footer's position is checked against the landscape height and width, so it must follow
    // the chosen paper and orientation rather than A4.
    EXPECT_GT(footer->rect.y(), 12240 - 600 - 500);
    EXPECT_GT(footer->rect.right(), 18000);
}

TEST(ReportPaginator, ProgressIsReportedAndCanCancel)
{
    qint64 lastDone = -1, lastTotal = -1;
    PaginateOptions o;
    // The callback receives the rows done and the total rows; returning true lets the run
    // continue.
    o.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return true;
    };
    paginate(pupilList(), pupils(500), o);
    // The last call reports all 500 rows done.
    EXPECT_EQ(lastDone, 500);
    EXPECT_EQ(lastTotal, 500);

    // Returning false once 200 rows are done makes paginate throw ReportCancelled.
    o.progress = [](qint64 done, qint64) { return done < 200; };
    EXPECT_THROW(paginate(pupilList(), pupils(500), o), ReportCancelled);
}

TEST(ReportPaginator, NestedQueryWithoutADatabaseIsAClearError)
{
    ReportLayout r("rptParental");
    r.detail.field({}, 0, 0, 1000);
    // This nested report has its own SQL with StID bound from the parent row, so it needs a
    // database. paginate gets none here and must throw a ReportError whose message mentions the
    // database.
    r.nested("select * from ParentalInst where STID = ?", {"StID"});
    try {
        paginate(r, pupils(1));
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("database")) << e.message().toStdString();
    }
}
