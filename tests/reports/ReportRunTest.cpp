// Report runs over a database: rows from a query with bound values, the school header from
// the options table, margins, nested queries, the arrears filter. On SQLite and PostgreSQL.
#include "ReportTestSupport.h"

#include "common/DbFixture.h"
#include "reports/ReportRun.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QPainter>

using namespace school;
using namespace school::report;
using school::test::DbTest;

namespace {

// A 40 by 30 PNG that is stored as the school picture when a test needs a logo.
QByteArray pngLogo()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

class ReportRunTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ensureSchema(db());
        db().exec("create table RptClass (ClassID integer primary key, Name varchar(40))");
        db().exec("create table RptPupil (StID integer primary key, Name varchar(60), ClassID integer, "
                  "Fee bigint, Bal numeric(12,2), DOB date)");
        db().execMany("insert into RptClass (ClassID, Name) values (?, ?)", {{1, "One"}, {2, "Two"}, {3, "Three"}});
        // The fees give class totals of 4,000 (1500+2500), 0 (no pupils) and 2,000 (1000+700+300).
        // Of the balances only 12.5 and 0.01 are above zero, so they add up to 12.51. One balance
        // is NULL.
        db().execMany("insert into RptPupil (StID, Name, ClassID, Fee, Bal, DOB) values (?, ?, ?, ?, ?, ?)",
                      {{1, "O'Brien", 1, 1500, 12.5, QDate(2010, 4, 1)},
                       {2, "Ali", 1, 2500, 0.0, QDate(2011, 5, 2)},
                       {3, "Zara", 3, 1000, -3.0, QDate(2012, 6, 3)},
                       {4, "Sana", 3, 700, nullOf(QMetaType::Double), QDate(2013, 7, 4)},
                       {5, "Omar", 3, 300, 0.01, QDate(2014, 8, 5)}});
        Options::write(db(), 2, Options::Column::Valu, "Green Valley School");
        Options::write(db(), 6, Options::Column::Valu, "12 Canal Road");
        Options::write(db(), 4, Options::Column::Valu, "042-1234567");
    }

    // Text fields are named from their one-based column number: Text2 is Name and Text3 is Fee.
    // totals({2}) sums the zero-based column 2 (Fee), and that total appears as lblTotalSum3.
    ReportLayout list()
    {
        ReportLayout r("rptPupils", "Pupil List");
        r.schoolHeader();
        r.columns({{"ID", 700, FieldFormat::integer()},
                   {"Name", 2600},
                   {"Fee", 1300, FieldFormat::money()},
                   {"Date of Birth", 1500, FieldFormat::date()}});
        r.totals({2});
        return r;
    }
};

TEST_P(ReportRunTest, RowsComeFromTheQueryWithBoundValues)
{
    // The second value is bound, not pasted into the SQL, so its quotes are compared as plain
    // text. No name equals it, so only ClassID = 1 filters: O'Brien and Ali, 1500 + 2500 =
    // 4,000.00.
    const ReportDocument doc = RunReport(db(), list(),
                                         "select StID, Name, Fee, DOB from RptPupil where ClassID = ? and Name <> ? "
                                         "order by StID",
                                         {1, "x' or '1'='1"});
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"O'Brien", "Ali"}));
    EXPECT_EQ(doc.textsNamed(0, "Text3"), (QStringList{"1,500.00", "2,500.00"}));
    // Dates are written month first, with two-digit day and month.
    EXPECT_EQ(doc.textsNamed(0, "Text4"), (QStringList{"04/01/2010", "05/02/2011"}));
    EXPECT_EQ(doc.textsNamed(0, "lblTotalSum3"), QStringList{"4,000.00"});
}

TEST_P(ReportRunTest, HeaderFlagsAndSetReportHeader)
{
    Options::setPicture(db(), 1, pngLogo());

    ReportDocument doc = RunReport(db(), list(), "select StID, Name from RptPupil");
    // RunReport shows the stored school name unchanged; SetReportHeader, below, upper-cases it.
    EXPECT_EQ(doc.textsNamed(0, "Lbsc"), QStringList{"Green Valley School"}) << "ShowReport keeps the name as stored";
    EXPECT_EQ(doc.textsNamed(0, "Lbadr"), QStringList{"12 Canal Road"});
    EXPECT_EQ(doc.textsNamed(0, "Lbph"), QStringList{"042-1234567"});
    auto hasLogo = [](const ReportDocument& d) {
        for (const PageItem& i : d.pages[0].items)
            if (i.kind == PageItem::Kind::Image && i.name == "image1")
                return true;
        return false;
    };
    EXPECT_TRUE(hasLogo(doc));

    ReportFlags noHeader;
    noHeader.header = false;
    noHeader.logo = false;
    doc = RunReport(db(), list(), "select StID, Name from RptPupil", {}, noHeader);
    EXPECT_TRUE(doc.textsNamed(0, "Lbsc").isEmpty());
    EXPECT_TRUE(doc.textsNamed(0, "Lbadr").isEmpty());
    EXPECT_FALSE(hasLogo(doc));
    // Turning off the header and logo keeps the report title.
    EXPECT_EQ(doc.textsNamed(0, "lblTitle"), QStringList{"Pupil List"});

    // For layouts bound by the caller: the name upper-cased, the layout shown as it is.
    ReportLayout own = list();
    SetReportHeader(db(), own);
    doc = RunLayout(db(), own, ReportTable::fromQuery(db(), "select StID, Name from RptPupil"));
    EXPECT_EQ(doc.textsNamed(0, "Lbsc"), QStringList{"GREEN VALLEY SCHOOL"});
    EXPECT_TRUE(hasLogo(doc));

    // A stored picture that is no image leaves the logo out and fails nothing.
    Options::setPicture(db(), 1, QByteArray("not a picture"));
    doc = RunReport(db(), list(), "select StID, Name from RptPupil");
    EXPECT_FALSE(hasLogo(doc));
    EXPECT_EQ(doc.textsNamed(0, "Lbsc"), QStringList{"Green Valley School"});
}

TEST_P(ReportRunTest, MarginsComeFromTheOptionsTable)
{
    // Options row 1 gives the top margin and row 2 the bottom margin, both in twips, taken from
    // the Valu2 column.
    Options::write(db(), 1, Options::Column::Valu2, "1440");
    Options::write(db(), 2, Options::Column::Valu2, "720");
    ReportLayout r("rptMargins");
    r.detail.field({}, 0, 0, 2000);
    r.pageFooter.label("foot", 0, 0, 2000);
    ReportDocument doc = RunReport(db(), r, "select Name from RptPupil order by StID");
    EXPECT_EQ(doc.page.topMargin, 1440);
    EXPECT_EQ(doc.findText(0, "O'Brien")->rect.y(), 1440);
    // A QRect bottom is top + height - 1, so bottom() + 1 is where the footer ends. It must end
    // 720 twips above the page's lower edge.
    EXPECT_EQ(doc.findText(0, "foot")->rect.bottom() + 1, doc.pageSize.height() - 720);

    // No number, or a margin that eats the page, falls back to 600.
    Options::write(db(), 1, Options::Column::Valu2, "abc");
    Options::write(db(), 2, Options::Column::Valu2, "99999");
    doc = RunReport(db(), r, "select Name from RptPupil order by StID");
    EXPECT_EQ(doc.page.topMargin, 600);
    EXPECT_EQ(doc.page.bottomMargin, 600);

    // A screen's own margins win.
    r.page.topMargin = 300;
    doc = RunReport(db(), r, "select Name from RptPupil order by StID");
    EXPECT_EQ(doc.page.topMargin, 300);
}

TEST_P(ReportRunTest, NestedQueryIsBoundFromTheParentRow)
{
    ReportLayout r("rptClassPupils", "Pupils by Class");
    r.detail.field({}, 0, 0, 0);
    r.detail.field({}, 0, 0, 3000).bold().named("txtClass");
    // The parameter takes the parent row's ClassID, named here in lower case, for each class row.
    ChildReport& c = r.nested("select Name, Fee from RptPupil where ClassID = ? order by StID", {"classid"});
    c.columns({{"Name", 2600}, {"Fee", 1300, FieldFormat::money()}}, 400);
    c.totals({1});
    const ReportDocument doc = RunLayout(db(), r, ReportTable::fromQuery(db(), "select ClassID, Name from RptClass order by ClassID"));
    EXPECT_EQ(doc.textsNamed(0, "txtClass"), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(doc.textsNamed(0, "Text1"), (QStringList{"O'Brien", "Ali", "Zara", "Sana", "Omar"}));
    // One child total per class: 4,000 for class One, 0.00 for the empty class Two, 2,000 for
    // class Three.
    EXPECT_EQ(doc.textsNamed(0, "lblChildSum2"), (QStringList{"4,000.00", "0.00", "2,000.00"}));

    // The same report from one query related in memory (one query, not one per class).
    ReportLayout related = r;
    ChildReport& k = related.children.front();
    k.sql = "select Name, Fee, ClassID from RptPupil order by StID";
    k.params.clear();
    // Relating on ClassID splits the one child result among the parent rows in memory. The texts
    // must equal those from one query per class.
    k.relate("ClassID", "ClassID");
    const ReportDocument doc2 = RunLayout(db(), related, ReportTable::fromQuery(db(), "select ClassID, Name from RptClass order by ClassID"));
    EXPECT_EQ(doc2.texts(0), doc.texts(0));
}

TEST_P(ReportRunTest, BalanceReportKeepsOnlyPositiveBalances)
{
    ReportLayout r("rptArrears", "Arrears");
    r.columns({{"ID", 700, FieldFormat::integer()}, {"Name", 2600}, {"Balance", 1300, FieldFormat::money()}});
    r.totals({2});
    // Only balances above zero remain: O'Brien 12.5 and Omar 0.01. Ali (0), Zara (-3) and Sana
    // (NULL) are dropped, so the total is 12.51.
    const ReportDocument doc = RunBalanceReport(db(), r, "select StID, Name, Bal from RptPupil order by StID");
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"O'Brien", "Omar"}));
    EXPECT_EQ(doc.textsNamed(0, "lblTotalSum3"), QStringList{"12.51"});
    // A query without the balance column cannot be filtered and raises ReportError.
    EXPECT_THROW(RunBalanceReport(db(), r, "select StID, Name from RptPupil"), ReportError);
}

TEST_P(ReportRunTest, LandscapeIsForThatJobOnly)
{
    const ReportLayout r = list();
    ReportFlags landscape;
    landscape.landscape = true;
    const ReportDocument wide = RunReport(db(), r, "select StID from RptPupil", {}, landscape);
    EXPECT_GT(wide.pageSize.width(), wide.pageSize.height());
    // The landscape flag changes only that run's page; the const layout stays portrait, and the
    // next run is portrait.
    EXPECT_EQ(r.page.orientation, QPageLayout::Portrait);
    const ReportDocument next = RunReport(db(), r, "select StID from RptPupil");
    EXPECT_LT(next.pageSize.width(), next.pageSize.height());
}

TEST_P(ReportRunTest, AFailingQueryRaisesTheDatabaseMessage)
{
    EXPECT_THROW(RunReport(db(), list(), "select NoSuchColumn from RptPupil"), DbError);
}

TEST_P(ReportRunTest, TheDocumentedExampleRuns)
{
    db().exec("create table RptStudent (AdNo1 integer, Name varchar(60), FName varchar(60), Fee bigint, DOA date, "
              "SecName varchar(20), SecID integer, ClassID integer)");
    db().execMany("insert into RptStudent values (?, ?, ?, ?, ?, ?, ?, ?)",
                  {{7, "Ali", "Raza", 1500, QDate(2019, 4, 1), "A", 1, 5},
                   {8, "Sara", "Khan", 1200, QDate(2019, 4, 2), "A", 1, 5},
                   {9, "Omar", "Aziz", 1000, QDate(2019, 4, 3), "B", 2, 5},
                   {10, "Hina", "Aziz", 900, QDate(2019, 4, 3), "B", 2, 6}});
    const QString className = "Five";
    const int classId = 5;

    ReportLayout r("rptStudList", "Student List");
    r.schoolHeader();
    r.reportHeader.textRow("Label10", "Class : " + className);
    r.columns({{"Adm #", 900, FieldFormat::integer()},
               {"Name", 2600}, {"Father Name", 2600},
               {"Fee", 1100, FieldFormat::money()},
               {"Admitted", 1200, FieldFormat::date()}});
    r.groupBy("SecName", "Section : ", {3});
    r.totals({3});
    r.pageNumbers();
    const ReportDocument doc = RunReport(db(), r,
        "select AdNo1, Name, FName, Fee, DOA, SecName from RptStudent where ClassID = ? order by SecID, Name",
        {classId}, {.landscape = false});

    // The header texts come first in page order, followed by the first column heading.
    EXPECT_EQ(doc.texts(0).mid(0, 6), (QStringList{"Green Valley School", "12 Canal Road", "042-1234567",
                                                   "Student List", "Class : Five", "Adm #"}));
    EXPECT_EQ(doc.textsNamed(0, "txtGroup1"), (QStringList{"A", "B"}));
    // Group sums of Fee (zero-based column 3, shown as Sum4): A is 1500 + 1200 = 2,700 and B is
    // 1,000. Their total is 3,700.
    EXPECT_EQ(doc.textsNamed(0, "lblGroup1Sum4"), (QStringList{"2,700.00", "1,000.00"}));
    EXPECT_EQ(doc.textsNamed(0, "lblTotalSum4"), QStringList{"3,700.00"});
    EXPECT_EQ(doc.textsNamed(0, "Text5"), (QStringList{"04/01/2019", "04/02/2019", "04/03/2019"}));
    EXPECT_EQ(doc.textsNamed(0, "lblPage"), QStringList{"Page 1 of 1"});
}

INSTANTIATE_DB_TEST_SUITE_P(ReportRunTest);

} // namespace
