/*
 * Drives pupil import end to end. A test writes an xlsx register with libxlsxwriter or a CSV by
 * hand, readSheet parses it, and guessMapping pairs the headings with pupil fields. previewPupils
 * then judges each row against the school's classes, sections and existing IDs, and importPupils
 * inserts only the accepted rows once the rights check passes. The fixture adds a second class,
 * "Two", to the exchange school and keeps the files in a temporary directory.
 */
#include "ExchangeSchool.h"
#include "common/DbFixture.h"
#include "core/Refusal.h"
#include "shell/PupilImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace school::test {
namespace {

class PupilImportTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        makeExchangeSchool(db());   // pupils 1 to 5 in class "One", section "A"
        // Class Two has no sections, and the test rows placed in it leave the section empty and
        // are still accepted.
        db().exec(QStringLiteral("insert into Classes (ClassID, ELID, Name) values (2, 1, 'Two')"));
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// 500 pupils, seven of them wrong; returns the line of each wrong row with its reason's start.
std::map<int, QString> writeWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* headings[] = {"Student ID", "Name", "Father Name", "Class", "Section", "DOB"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c], nullptr);
    std::map<int, QString> bad = {
        {11, QStringLiteral("No class.")},
        {52, QStringLiteral("The class \"Nine\" does not exist.")},
        {103, QStringLiteral("The date of birth \"31/02/2015\" is not a date.")},
        {204, QStringLiteral("The date of birth \"soon\" is not a date.")},
        {305, QStringLiteral("Duplicate ID 3")},      // a pupil of the school
        {406, QStringLiteral("Duplicate ID 1006")},   // an earlier row of the sheet
        {501, QStringLiteral("No name.")},
    };
    for (int i = 1; i <= 500; ++i) {
        // Headings occupy row 0, so sheet row i is spreadsheet line i + 1, which is how the map of
        // bad rows is keyed.
        const int line = i + 1;
        const lxw_row_t r = lxw_row_t(i);
        QString id = QString::number(1000 + i);
        QString name = QStringLiteral("Sheet Pupil %1").arg(i);
        // Odd rows go to One/A and even rows to " two " with no section, so class matching must
        // trim spaces and ignore case.
        QString cls = i % 2 ? QStringLiteral("One") : QStringLiteral(" two ");
        QString sec = i % 2 ? QStringLiteral("A") : QString();
        // Days 1 to 28 and months 1 to 12 keep every generated date valid; for example i = 1 gives
        // "2/2/2015".
        QString dob = QStringLiteral("%1/%2/2015").arg(1 + i % 28).arg(1 + i % 12);
        switch (line) {
        case 11: cls.clear(); break;
        case 52: cls = QStringLiteral("Nine"); break;
        case 103: dob = QStringLiteral("31/02/2015"); break;
        case 204: dob = QStringLiteral("soon"); break;
        case 305: id = QStringLiteral("3"); break;
        case 406: id = QStringLiteral("1006"); break;
        case 501: name.clear(); break;
        }
        const QString cells[] = {id, name, QStringLiteral("Father"), cls, sec, dob};
        // Empty cells are skipped, leaving them blank in the workbook.
        for (int c = 0; c < 6; ++c)
            if (!cells[c].isEmpty())
                worksheet_write_string(ws, r, lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
    }
    workbook_close(wb);
    return bad;
}

TEST_P(PupilImportTest, FiveHundredPupilsWithSevenWrongRowsFromAWorkbook)
{
    const QString path = dir.filePath(QStringLiteral("register.xlsx"));
    const auto bad = writeWorkbook(path);
    const SheetTable sheet = readSheet(path);
    ASSERT_EQ(sheet.rows.size(), 500u);
    // All six headings are recognised.
    const PupilMapping m = guessMapping(sheet.headers);
    EXPECT_EQ(m.size(), 6u);

    const PupilPreview p = previewPupils(db(), sheet, m);
    EXPECT_EQ(p.accepted, 493);
    EXPECT_EQ(p.refused, 7);
    // Every good line must be accepted, and each bad line refused with a reason starting as
    // listed.
    for (const PupilRow& r : p.rows) {
        const auto it = bad.find(r.line);
        if (it == bad.end()) {
            EXPECT_TRUE(r.accepted) << r.line << " " << r.reason.toStdString();
        } else {
            EXPECT_FALSE(r.accepted) << r.line;
            EXPECT_TRUE(r.reason.startsWith(it->second)) << r.line << " " << r.reason.toStdString();
        }
    }

    // Inserting the 493 accepted rows puts 1002 in ClassID 2, reads 1001's "2/2/2015" day first,
    // and leaves pupil 3 unchanged despite the duplicate.
    EXPECT_EQ(importPupils(db(), UserRights::all(), p, QStringLiteral("2026-27")), 493);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Student")).toInt(), 5 + 493);
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from Student where sTID = 1002")).toString(), QStringLiteral("Sheet Pupil 2"));
    EXPECT_EQ(db().scalar(QStringLiteral("select ClassID from Student where sTID = 1002")).toInt(), 2);
    EXPECT_EQ(toDate(db().scalar(QStringLiteral("select DoB from Student where sTID = 1001"))), QDate(2015, 2, 2));
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from Student where sTID = 3")).toString(), QStringLiteral("Pupil 3"));
}

TEST_P(PupilImportTest, ACsvWithQuotesAndRowsWithoutIdsAndTheRightToSave)
{
    const QString path = dir.filePath(QStringLiteral("register.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Semicolon-separated with CRLF endings; quoted fields may contain the separator and doubled
    // quotes.
    f.write("Name;Class;Section;Address\r\n\"Khan; Ali\";One;A;\"12 \"\"Mall\"\" Road\"\r\nSara;One;B;x\r\nOmar;Two;;y\r\n");
    f.close();
    const SheetTable sheet = readSheet(path);
    ASSERT_EQ(sheet.rows.size(), 3u);
    const PupilPreview p = previewPupils(db(), sheet, guessMapping(sheet.headers));
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0].name, QStringLiteral("Khan; Ali"));
    EXPECT_EQ(p.rows[0].address, QStringLiteral("12 \"Mall\" Road"));
    // Section B does not exist in class One, so Sara's row is refused.
    EXPECT_EQ(p.rows[1].reason, QStringLiteral("The class \"One\" has no section \"B\"."));
    EXPECT_TRUE(p.rows[2].accepted);

    // Empty rights throw RightsError before any row is inserted.
    EXPECT_THROW(importPupils(db(), UserRights(), p, QStringLiteral("2026-27")), RightsError);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Student")).toInt(), 5);
    // Two rows go in and receive IDs 6 and 7 after the five existing pupils, since the sheet has
    // no ID column.
    EXPECT_EQ(importPupils(db(), UserRights::all(), p, QStringLiteral("2026-27")), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select max(sTID) from Student")).toInt(), 7);
    // A file that does not exist is refused with Refusal.
    EXPECT_THROW(readSheet(dir.filePath(QStringLiteral("none.xlsx"))), Refusal);
}

INSTANTIATE_DB_TEST_SUITE_P(PupilImportTest);

} // namespace
} // namespace school::test
