// Writing reports to PDF and to a printer: one PDF page per report page, the job's paper,
// a failed or cancelled write that leaves an earlier file alone.
#include "ReportTestSupport.h"

#include "reports/ReportPainter.h"
#include "reports/ReportPaginator.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace school::report;
using namespace school::report::test;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing output file
// fails the following checks instead of stopping the run.
QByteArray pdfBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Page objects of a PDF ("/Type /Page", not the "/Type /Pages" tree).
int pdfPages(const QByteArray& pdf)
{
    // Each byte becomes one Latin-1 character, so binary streams in the PDF cannot break the
    // conversion. The lookahead rejects a following "s" or any other word character, so "/Pages"
    // and longer names starting with "/Page" are not counted. QString::count counts matches that
    // do not overlap.
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(re));
}

// Width and height of the first page's media box, in points.
QSizeF mediaBox(const QByteArray& pdf)
{
    // Takes the first MediaBox in file order that starts at "0 0". When none matches, the default
    // QSizeF has negative width and height, so the size checks below fail.
    static const QRegularExpression re(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
    const auto m = re.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

} // namespace

TEST(ReportPdf, OnePdfPagePerReportPageOnTheJobsPaper)
{
    QTemporaryDir dir;
    // 110 pupils under the pupil list layout fill exactly three report pages; the page count below
    // depends on that.
    const ReportDocument doc = paginate(pupilList(), pupils(110));
    ASSERT_EQ(doc.pageCount(), 3);
    const QString path = dir.filePath("list.pdf");
    writePdf(doc, path);
    const QByteArray pdf = pdfBytes(path);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPages(pdf), 3);
    const QSizeF a4 = mediaBox(pdf);
    // 595.3 by 841.9 points is A4 at 72 points per inch. The 1-point tolerance covers rounding in
    // the writer.
    EXPECT_NEAR(a4.width(), 595.3, 1.0);
    EXPECT_NEAR(a4.height(), 841.9, 1.0);

    ReportLayout wide = pupilList();
    wide.page.orientation = QPageLayout::Landscape;
    const ReportDocument landscape = paginate(wide, pupils(110));
    // Writes to the same path again, so the checks also show that an existing PDF is replaced.
    writePdf(landscape, path);
    const QByteArray pdf2 = pdfBytes(path);
    EXPECT_EQ(pdfPages(pdf2), landscape.pageCount());
    // A landscape page is wider than it is tall.
    EXPECT_GT(mediaBox(pdf2).width(), mediaBox(pdf2).height());
}

TEST(ReportPdf, AFileThatCannotBeWrittenIsAClearError)
{
    QTemporaryDir dir;
    const ReportDocument doc = paginate(pupilList(), pupils(3));
    try {
        // The folders under the temporary directory do not exist, so the file cannot be opened.
        // The error must name the file.
        writePdf(doc, dir.filePath("no/such/folder/list.pdf"));
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("list.pdf")) << e.message().toStdString();
    }
}

TEST(ReportPdf, CancellingKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.pdf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier file");
    }
    const ReportDocument doc = paginate(pupilList(), pupils(110));
    // The callback returns true while done is below 2 and false once it reaches 2, which cancels
    // the write. The earlier contents must still be there after the throw.
    EXPECT_THROW(writePdf(doc, path, [](qint64 done, qint64) { return done < 2; }), ReportCancelled);
    EXPECT_EQ(pdfBytes(path), QByteArray("earlier file"));
}

TEST(ReportPdf, PrintingHonoursThePrintersPageRange)
{
    QTemporaryDir dir;
    const ReportDocument doc = paginate(pupilList(), pupils(110));
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output and a file name, the printer writes a file whose pages can be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printDocument(doc, printer);
    EXPECT_EQ(pdfPages(pdfBytes(dir.filePath("printed.pdf"))), 3);

    QPrinter range(QPrinter::HighResolution);
    range.setOutputFormat(QPrinter::PdfFormat);
    range.setOutputFileName(dir.filePath("range.pdf"));
    range.setPrintRange(QPrinter::PageRange);
    // The range is one-based and inclusive, so pages 2 and 3 of the three are printed, giving 2
    // PDF pages.
    range.setFromTo(2, 3);
    printDocument(doc, range);
    EXPECT_EQ(pdfPages(pdfBytes(dir.filePath("range.pdf"))), 2);
}

TEST(ReportPdf, NoPrinterIsAClearError)
{
    const ReportDocument doc = paginate(pupilList(), pupils(3));
    QPrinter none;
    none.setOutputFormat(QPrinter::PdfFormat);   // no printer name, no file
    try {
        printDocument(doc, none);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "No printer is set up on this computer.");
    }
}

TEST(ReportPdf, PaintedPagesShowTheirText)
{
    // The page model is what every device paints: a rendered page has ink where its texts are
    // and none on the blank part of the page.
    const ReportDocument doc = paginate(pupilList(), pupils(3));
    // Renders page index 0 at 96 dots per inch. The lambda below uses the same resolution to turn
    // twips into pixels.
    const QImage img = renderPage(doc, 0, 96);
    ASSERT_FALSE(img.isNull());
    const PageItem* name = doc.findText(0, "Pupil 001");
    ASSERT_NE(name, nullptr);
    auto inkIn = [&](const QRect& twips) {
        const double s = 96.0 / kTwipsPerInch;
        // Scales each twip coordinate by s and truncates toward zero. The rectangle stays on the
        // same page area at screen resolution.
        const QRect px(int(twips.x() * s), int(twips.y() * s), int(twips.width() * s), int(twips.height() * s));
        int dark = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    EXPECT_GT(inkIn(name->rect), 20);
    // Three rows of pupils leave this area of the page empty, so no pixel may be dark there.
    EXPECT_EQ(inkIn(QRect(720, 12000, 8000, 2000)), 0);
}
