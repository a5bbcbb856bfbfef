/*
 * Tests GridModel and the FillGrid and FillGridWithBalance helpers against each database the
 * DbTest fixture is instantiated for. It also has plain checks of twip-to-pixel widths and of
 * finding a name's spelling in SQL text. SetUp creates and fills a Pupil table before each
 * database test. A test then fills a grid from a parameterised query and reads cells through
 * data() with the display, edit, font and alignment roles. In every case shown, the grid puts a
 * hidden serial column headed S.NO first, so query column i appears at grid column i + 1.
 */
#include "common/DbFixture.h"
#include "reports/GridModel.h"

#include <QFont>

using namespace school;
using school::test::DbTest;

namespace {

class GridModelTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped run returns here, before the table creation below uses db().
        if (IsSkipped())
            return;
        db().exec("create table Pupil (StID integer primary key, Name varchar(100), CellNo varchar(20), Fee bigint)");
        // Row 2 has a NULL CellNo, row 3 a NULL Fee and row 4 a real 0, so the tests can tell a
        // NULL shown as 0 from a stored 0. The apostrophe in O'Brien must survive as a bound
        // parameter.
        db().execMany("insert into Pupil (StID, Name, CellNo, Fee) values (?, ?, ?, ?)",
                      {{1, "O'Brien", "03001234567", 1500},
                       {2, "Ali", nullOf(QMetaType::QString), 2500},
                       {3, "Zara", "03331112222", nullOf(QMetaType::LongLong)},
                       {4, "Sana", "03214445555", 0}});
    }
    // Reads the default display role, so it returns the formatted text a view would show rather
    // than the stored value.
    QString shown(const GridModel& m, int row, int col) { return m.data(m.index(row, col)).toString(); }
};

TEST_P(GridModelTest, ThreeColumnsFourRowsWithHiddenSerial)
{
    GridModel grid;
    FillGrid(db(), "select Name, CellNo, Fee from Pupil order by StID", {}, grid);
    EXPECT_EQ(grid.rowCount(), 4);          // + the heading row: five grid rows
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.headings(), (QStringList{"S.NO", "Name", "CellNo", "Fee"}));
    // The serial in column 0 counts rows from 1 in the order the query returned them.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(shown(grid, r, 0), QString::number(r + 1));
    // The expected widths are 0 for the serial, which keeps it hidden, 600 for the name and 1500
    // for the other columns.
    EXPECT_EQ(grid.columnWidthTwips(0), 0);
    EXPECT_EQ(grid.columnWidthTwips(1), 600);
    EXPECT_EQ(grid.columnWidthTwips(2), 1500);
    EXPECT_EQ(grid.columnWidthTwips(3), 1500);
    EXPECT_EQ(shown(grid, 0, 1), "O'Brien");
    EXPECT_EQ(shown(grid, 0, 2), "03001234567");   // text keeps its leading 0
    EXPECT_EQ(shown(grid, 0, 3), "1,500");

    // NULL shows as 0; the value behind it stays NULL.
    EXPECT_EQ(shown(grid, 1, 2), "0");
    EXPECT_EQ(shown(grid, 2, 3), "0");
    // EditRole gives the underlying value: row 2 is Zara, whose Fee was inserted as NULL, so the
    // value stays null although it displays as 0.
    EXPECT_TRUE(grid.data(grid.index(2, 3), Qt::EditRole).isNull());

    const QVariant font = grid.headerData(1, Qt::Horizontal, Qt::FontRole);
    ASSERT_TRUE(font.canConvert<QFont>());
    EXPECT_TRUE(font.value<QFont>().bold());
    // Only the horizontal bits are compared, so any vertical alignment the model adds does not
    // matter; the number column goes right and the text column left.
    EXPECT_EQ(grid.data(grid.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(grid.data(grid.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_P(GridModelTest, HeadingsKeepTheSpellingOfTheQuery)
{
    GridModel grid;
    // The aliases are written in mixed case because PostgreSQL reports unquoted names in lower
    // case; the expected headings keep the query's spelling on both databases.
    FillGrid(db(), "select p.StID, p.Name as StudentName, SUM(p.Fee) as TotalFee from Pupil p "
                   "where p.StID < ? group by p.StID, p.Name order by p.StID",
             {3}, grid);
    EXPECT_EQ(grid.headings(), (QStringList{"S.NO", "StID", "StudentName", "TotalFee"}));
    // StID < 3 keeps pupils 1 and 2, so grid row 1 is Ali with Fee 2500.
    ASSERT_EQ(grid.rowCount(), 2);
    // An exact sum is a number on both databases (PostgreSQL returns it as numeric text).
    const QVariant total = grid.data(grid.index(1, 3), Qt::EditRole);
    EXPECT_TRUE(total.metaType().id() == QMetaType::LongLong || total.metaType().id() == QMetaType::Double)
        << total.typeName();
    EXPECT_EQ(total.toLongLong(), 2500);
    // Unlike the plain Fee column in the first test, this sum is expected to show without a
    // thousands separator.
    EXPECT_EQ(shown(grid, 1, 3), "2500");
}

TEST_P(GridModelTest, EmptyResultKeepsHeadings)
{
    GridModel grid;
    // The value is bound as a parameter, so its quotes are compared literally and no pupil
    // matches; the headings still come from the query's columns.
    FillGrid(db(), "select Name, Fee from Pupil where Name = ?", {"x' or '1'='1"}, grid);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.headings(), (QStringList{"S.NO", "Name", "Fee"}));
}

TEST_P(GridModelTest, FailingQueryEmptiesTheGridAndSaysSo)
{
    GridModel grid;
    FillGrid(db(), "select Name from Pupil", {}, grid);
    ASSERT_EQ(grid.rowCount(), 4);
    // A failed fill must throw DbError and also clear the four rows left by the previous fill,
    // leaving only the serial heading.
    EXPECT_THROW(FillGrid(db(), "select Name from NoSuchTable", {}, grid), DbError);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.headings(), QStringList{"S.NO"});
}

TEST_P(GridModelTest, BalanceGridKeepsOnlyPositiveBalances)
{
    // Each pupil's balance is the sum of Amount - Paid over their Dues rows.
    db().exec("create table Dues (StID integer, Mont varchar(10), Amount bigint, Paid bigint)");
    db().execMany("insert into Dues (StID, Mont, Amount, Paid) values (?, ?, ?, ?)",
                  {{1, "Apr-2019", 1500, 1500}, {1, "May-2019", 1500, 0}, {2, "Apr-2019", 2500, 3000},
                   {3, "Apr-2019", 900, nullOf(QMetaType::LongLong)}, {4, "Apr-2019", 700, 200}});
    GridModel grid;
    // Per pupil, 1 sums to 0 + 1500 = 1500 and 2 to 2500 - 3000 = -500. Pupil 3 sums to NULL
    // because Amount - Paid is NULL when Paid is, and 4 sums to 500. Only balances above zero
    // stay, so pupils 1 and 4 remain with serials 1 and 2.
    FillGridWithBalance(db(),
                        "select StID, SUM(Amount) as Amount, SUM(Amount - Paid) as Bal from Dues "
                        "group by StID order by StID",
                        {}, grid);
    ASSERT_EQ(grid.rowCount(), 2);    // 2 overpaid, 3 has no balance (NULL)
    EXPECT_EQ(shown(grid, 0, 1), "1");
    EXPECT_EQ(shown(grid, 0, 3), "1,500");
    EXPECT_EQ(shown(grid, 1, 1), "4");
    EXPECT_EQ(shown(grid, 1, 3), "500");
    EXPECT_EQ(shown(grid, 1, 0), "2");    // serials count the rows shown

    // A query without a Bal column throws DbError, and the rows of the earlier fill are cleared.
    EXPECT_THROW(FillGridWithBalance(db(), "select StID, Amount from Dues", {}, grid), DbError);
    EXPECT_EQ(grid.rowCount(), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(GridModelTest);

TEST(GridWidths, TwipsToPixels)
{
    // Pixels are twips * dpi / 1440: 1500 twips at 96 dpi give 1500 * 96 / 1440 = 100, and at 120
    // dpi they give 125.
    struct {
        int twips;
        qreal dpi;
        int pixels;
    } cases[] = {{1440, 96, 96}, {1500, 96, 100}, {600, 96, 40}, {0, 96, 0}, {1500, 120, 125}, {800, 144, 80}};
    for (const auto& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}

TEST(GridWidths, ScreensMayChangeWidthsAndAlignment)
{
    GridModel grid;
    // setRows takes headings without the serial, so Fee lands in grid column 2. A width or
    // alignment set afterwards replaces the default for that column.
    grid.setRows({"Name", "Fee"}, {{QString("Ali"), qlonglong(5)}});
    grid.setColumnWidthTwips(2, 2500);
    grid.setColumnAlignment(1, Qt::AlignCenter);
    EXPECT_EQ(grid.columnWidthTwips(2), 2500);
    EXPECT_TRUE(grid.hasColumnAlignment(1));
    EXPECT_FALSE(grid.hasColumnAlignment(2));
    EXPECT_EQ(grid.data(grid.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    // Column lookup ignores case and returns -1 for a heading that is not there.
    EXPECT_EQ(grid.columnOf("fee"), 2);
    EXPECT_EQ(grid.columnOf("Bal"), -1);
}

TEST(GridWidths, SpellingInSql)
{
    const QString sql = QStringLiteral("select StID, FName, Student.ClassID as ClassNo from Student");
    // The name is matched case-insensitively as a whole word and returned as written in the SQL;
    // with no match, the argument comes back unchanged. classid matches inside Student.ClassID
    // because the dot ends the preceding word.
    EXPECT_EQ(spellingInSql("stid", sql), "StID");
    EXPECT_EQ(spellingInSql("classno", sql), "ClassNo");
    EXPECT_EQ(spellingInSql("classid", sql), "ClassID");
    EXPECT_EQ(spellingInSql("name", sql), "name");    // only whole words: FName is not Name
}

} // namespace
