/*
 * Checks spreadsheet export by writing workbooks and reading them back. unzipMember uses the unzip
 * command to pull XML parts out of the archive, and readSheet parses them with QXmlStreamReader
 * into a Sheet that gives each cell's type, value and boldness and each column's width. The
 * fixture points the document root at a temporary folder and sends "open this file" requests to a
 * recording opener; TearDown undoes both before the database fixture ends. The tests cover column
 * letters, value types, progress calls, the empty-grid refusal, export file names and places, and
 * replacing an existing file.
 */
#include "common/DbFixture.h"
#include "reports/GridModel.h"
#include "reports/HtmlDocument.h"
#include "reports/Spreadsheet.h"
#include "reports/SystemOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>

using namespace school;
using school::test::DbTest;

namespace {

// "-p" writes the member to standard output. If the process cannot start, takes longer than 30
// seconds or exits with an error, the result is empty and the XML reader finds no elements.
QByteArray unzipMember(const QString& xlsx, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct SheetCell {
    // A cell without a t attribute is stored as "n".
    QString type;    // "s" shared string, "n" number (no t attribute), "str", "inlineStr"
    QString value;   // the string itself for shared strings
    int style = 0;
};

// The first worksheet of a workbook as cell reference -> cell, read back from the archive.
struct Sheet {
    std::map<QString, SheetCell> cells;
    // Filled from each col element's inclusive min..max range.
    std::map<int, double> widths;       // 1-based column -> width
    std::vector<bool> boldStyles;       // cellXfs index -> its font is bold

    bool has(const QString& ref) const { return cells.count(ref) != 0; }
    const SheetCell& at(const QString& ref) const { return cells.at(ref); }
    bool isText(const QString& ref) const { return has(ref) && at(ref).type == "s"; }
    bool isNumber(const QString& ref) const { return has(ref) && at(ref).type == "n"; }
    bool isBold(const QString& ref) const
    {
        // A style index past the end of the table counts as not bold.
        return has(ref) && at(ref).style < int(boldStyles.size()) && boldStyles[size_t(at(ref).style)];
    }
};

Sheet readSheet(const QString& xlsx)
{
    Sheet sheet;
    QStringList shared;
    {
        QXmlStreamReader x(unzipMember(xlsx, "xl/sharedStrings.xml"));
        QString current;
        // Only t elements inside an si count, and all runs of one si are joined into one string.
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QXmlStreamReader x(unzipMember(xlsx, "xl/styles.xml"));
        // One entry per font element inside fonts; a b child marks the last font bold. Each xf
        // inside cellXfs then becomes one style entry, bold when its fontId points at a bold font.
        // A missing fontId reads as 0.
        std::vector<bool> boldFonts;
        bool inFonts = false, inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"fonts")
                    inFonts = true;
                else if (x.name() == u"cellXfs")
                    inXfs = true;
                else if (inFonts && x.name() == u"font")
                    boldFonts.push_back(false);
                else if (inFonts && x.name() == u"b" && !boldFonts.empty())
                    boldFonts.back() = true;
                else if (inXfs && x.name() == u"xf") {
                    const int font = x.attributes().value("fontId").toInt();
                    sheet.boldStyles.push_back(font < int(boldFonts.size()) && boldFonts[size_t(font)]);
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"fonts")
                    inFonts = false;
                else if (x.name() == u"cellXfs")
                    inXfs = false;
            }
        }
    }
    QXmlStreamReader x(unzipMember(xlsx, "xl/worksheets/sheet1.xml"));
    QString ref;
    SheetCell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"col") {
            const int min = x.attributes().value("min").toInt();
            const int max = x.attributes().value("max").toInt();
            for (int c = min; c <= max; ++c)
                sheet.widths[c] = x.attributes().value("width").toDouble();
        } else if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            cell = SheetCell();
            // Without t the cell is numeric; without s its style reads as 0.
            cell.type = x.attributes().hasAttribute("t") ? x.attributes().value("t").toString() : QStringLiteral("n");
            cell.style = x.attributes().value("s").toInt();
        } else if (x.isStartElement() && x.name() == u"v") {
            cell.value = x.readElementText();
            if (cell.type == "s")
                cell.value = shared.value(cell.value.toInt());
        } else if (x.isEndElement() && x.name() == u"c") {
            // Stored only at the end of the c element, after its v has been read.
            sheet.cells[ref] = cell;
        }
    }
    return sheet;
}

TEST(SpreadsheetColumns, LettersGoPastZ)
{
    // Letters count in base 26 with no zero digit: index 25 is Z, 26 is AA, 701 is ZZ (26 + 26*26
    // - 1), and 702 starts AAA. 16383 gives XFD, the last column a workbook sheet can have.
    const std::pair<int, const char*> cases[] = {{0, "A"},    {25, "Z"},   {26, "AA"},   {29, "AD"},
                                                 {51, "AZ"},  {52, "BA"},  {701, "ZZ"},  {702, "AAA"},
                                                 {16383, "XFD"}};
    for (const auto& [column, name] : cases)
        EXPECT_EQ(spreadsheetColumnName(column), QString::fromLatin1(name)) << column;
    EXPECT_EQ(spreadsheetColumnName(-1), QString());
}

class SpreadsheetTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        setDocumentRoot(m_dir.path());
        // While the scope object lives, files the export would open are recorded in m_opener
        // instead.
        m_opening = std::make_unique<ScopedSystemOpener>(m_opener);
        db().exec("create table Pupil (StID integer primary key, Name varchar(100), CellNo varchar(20), "
                  "Fee bigint, DOB date, Note varchar(200))");
        // The rows hold XML-special characters, phone numbers with leading zeros, a NULL fee, a
        // tab and text outside Latin.
        db().execMany("insert into Pupil (StID, Name, CellNo, Fee, DOB, Note) values (?, ?, ?, ?, ?, ?)",
                      {{1, "O'Brien & <Sons>", "03001234567", 1500, QDate(2010, 4, 1), "a\tb"},
                       {2, "Ali", "0092300111", nullOf(QMetaType::LongLong), QDate(2011, 12, 31),
                        QString::fromUtf8("\xd8\xb9\xd9\x84\xdb\x8c")}});
    }
    void TearDown() override
    {
        // Undoes the setup in reverse order: first the opener redirection, then the document root.
        m_opening.reset();
        setDocumentRoot({});
        DbTest::TearDown();
    }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
    RecordingOpener m_opener;
    std::unique_ptr<ScopedSystemOpener> m_opening;
};

TEST_P(SpreadsheetTest, CellsKeepTheirTypes)
{
    GridModel grid;
    FillGrid(db(), "select StID, Name, CellNo, Fee, DOB, Note from Pupil order by StID", {}, grid);
    QString error;
    qint64 lastDone = 0, lastTotal = 0;
    int calls = 0;
    ASSERT_TRUE(WriteSpreadsheet(grid, path("list.xlsx"), &error,
                                 [&](qint64 done, qint64 total) {
                                     ++calls;
                                     lastDone = done;
                                     lastTotal = total;
                                 }))
        << error.toStdString();
    // The callback runs 14 times, two rows by seven columns, and its last call reports done equal
    // to total.
    EXPECT_EQ(calls, 2 * 7);
    EXPECT_EQ(lastDone, 14);
    EXPECT_EQ(lastTotal, 14);

    const Sheet s = readSheet(path("list.xlsx"));
    // Headings in row 1 (as the grid shows them), bold; the serial column comes first.
    const char* headings[] = {"S.NO", "Student ID", "Name", "CellNo", "Fee", "Date of Birth", "Note"};
    for (int c = 0; c < 7; ++c) {
        const QString ref = spreadsheetColumnName(c) + "1";
        ASSERT_TRUE(s.isText(ref)) << ref.toStdString();
        EXPECT_EQ(s.at(ref).value, QString::fromLatin1(headings[c]));
        EXPECT_TRUE(s.isBold(ref)) << ref.toStdString();
    }
    EXPECT_TRUE(s.isNumber("A2"));
    EXPECT_EQ(s.at("A3").value, "2");
    EXPECT_TRUE(s.isNumber("B2"));
    EXPECT_FALSE(s.isBold("B2"));
    EXPECT_TRUE(s.isText("C2"));
    EXPECT_EQ(s.at("C2").value, "O'Brien & <Sons>");
    // A mobile number keeps its leading 0 as text.
    EXPECT_TRUE(s.isText("D2"));
    EXPECT_EQ(s.at("D2").value, "03001234567");
    EXPECT_EQ(s.at("D3").value, "0092300111");
    // An amount is a number; a NULL amount is the 0 the grid shows.
    EXPECT_TRUE(s.isNumber("E2"));
    EXPECT_EQ(s.at("E2").value.toDouble(), 1500);
    EXPECT_TRUE(s.isNumber("E3"));
    EXPECT_EQ(s.at("E3").value.toDouble(), 0);
    // A tab inside a value stays inside its cell; text in any script comes back as written.
    EXPECT_EQ(s.at("G2").value, "a\tb");
    EXPECT_EQ(s.at("G3").value, QString::fromUtf8("\xd8\xb9\xd9\x84\xdb\x8c"));
    // Seven columns fill A to G, so H is empty.
    EXPECT_FALSE(s.has("H2"));
    // Dates: a date (serial number) on PostgreSQL; the stored ISO text on SQLite.
    if (db().isPostgres()) {
        EXPECT_TRUE(s.isNumber("F2"));
        // A number here is a day serial, not text.
        EXPECT_EQ(s.at("F2").value.toDouble(), 40269);    // 2010-04-01
    } else {
        EXPECT_EQ(s.at("F2").value, "2010-04-01");
    }
    // Widths follow the contents: the name column is wider than the serial column.
    ASSERT_TRUE(s.widths.count(1) && s.widths.count(3));
    EXPECT_GT(s.widths.at(3), s.widths.at(1));
    EXPECT_GE(s.widths.at(3), double(QString("O'Brien & <Sons>").size()));
}

TEST_P(SpreadsheetTest, ThirtyColumns)
{
    QStringList cols;
    for (int i = 1; i <= 29; ++i)
        cols << QStringLiteral("StID + %1 as C%1").arg(i);
    GridModel grid;
    // The select list is made here from loop numbers only; nothing typed reaches it.
    FillGrid(db(), "select " + cols.join(", ") + " from Pupil order by StID", {}, grid);
    ASSERT_EQ(grid.columnCount(), 30);
    QString error;
    ASSERT_TRUE(WriteSpreadsheet(grid, path("wide.xlsx"), &error)) << error.toStdString();
    const Sheet s = readSheet(path("wide.xlsx"));
    EXPECT_EQ(s.at("Z1").value, "C25");
    EXPECT_EQ(s.at("AA1").value, "C26");
    EXPECT_EQ(s.at("AD1").value, "C29");
    EXPECT_TRUE(s.isNumber("AD3"));
    EXPECT_EQ(s.at("AD3").value.toDouble(), 31);    // StID 2 + 29
    EXPECT_FALSE(s.has("AE1"));
}

TEST_P(SpreadsheetTest, ExportRefusesOnlyAnEmptyGrid)
{
    GridModel grid;
    // No pupil has StID 99, so the grid is empty. The export refuses, opens nothing and leaves no
    // file in Exports.
    FillGrid(db(), "select Name, CellNo from Pupil where StID = ?", {99}, grid);
    const SpreadsheetExport none = ExportGridToSpreadsheet(grid);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.nothingToExport);
    EXPECT_EQ(none.error, "Zero records to export");
    EXPECT_TRUE(m_opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("Exports")) && !QDir(path("Exports")).isEmpty());

    // One row is a record: it is exported and opened.
    FillGrid(db(), "select Name, CellNo from Pupil where StID = ?", {2}, grid);
    ASSERT_EQ(grid.rowCount(), 1);
    // Despite the "../" parts in the name, the file lands directly in the Exports folder under the
    // document root.
    const SpreadsheetExport one = ExportGridToSpreadsheet(grid, {}, QStringLiteral("Pupils/../../x"));
    ASSERT_TRUE(one.ok) << one.error.toStdString();
    EXPECT_EQ(m_opener.opened, QStringList{one.filePath});
    EXPECT_EQ(QFileInfo(one.filePath).absolutePath(), QDir(path("Exports")).absolutePath());
    const Sheet s = readSheet(one.filePath);
    EXPECT_EQ(s.at("B2").value, "Ali");
    EXPECT_EQ(s.at("C2").value, "0092300111");
    // The single record fills row 2 only.
    EXPECT_FALSE(s.has("A3"));

    // A second export in the same second gets a name of its own.
    const SpreadsheetExport again = ExportGridToSpreadsheet(grid, {}, QStringLiteral("Pupils/../../x"));
    ASSERT_TRUE(again.ok);
    // The second export gets its own name, and the first file is kept.
    EXPECT_NE(again.filePath, one.filePath);
    EXPECT_TRUE(QFileInfo::exists(one.filePath));
}

TEST_P(SpreadsheetTest, RewriteReplacesTheFileAndLeavesNoTemporaries)
{
    GridModel grid;
    FillGrid(db(), "select Name from Pupil order by StID", {}, grid);
    QString error;
    ASSERT_TRUE(WriteSpreadsheet(grid, path("out.xlsx"), &error));
    FillGrid(db(), "select CellNo from Pupil where StID = ?", {1}, grid);
    // The second grid has one row and a different column. B1 and the missing A3 show that the file
    // was replaced, not merged. The listing shows that no hidden or temporary files are left
    // behind.
    ASSERT_TRUE(WriteSpreadsheet(grid, path("out.xlsx"), &error));
    const Sheet s = readSheet(path("out.xlsx"));
    EXPECT_EQ(s.at("B1").value, "CellNo");
    EXPECT_FALSE(s.has("A3"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});

    // A place that cannot be written is reported.
    EXPECT_FALSE(WriteSpreadsheet(grid, path("missing/folder/out.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_DB_TEST_SUITE_P(SpreadsheetTest);

} // namespace
