/*
 * Turns a laid-out ReportDocument, whose coordinates are in twips, into drawing on a device: a
 * preview image, a PDF file or a printer. Each output path builds a PagePainter for the target
 * resolution, which scales twips to device dots and prepares one QFont per document font, then
 * paints pages one at a time in order, calling newPage() before every page after the first.
 * writePdf and printDocument report progress through tick before each page, which turns a false
 * return into ReportCancelled, and report once more with done equal to total when all pages are
 * painted.
 */
#include "reports/ReportPainter.h"

#include "reports/ReportError.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <cmath>

namespace school::report {

namespace {


// Left, and any value the switch does not name, falls back to Qt::AlignLeft.
int qtAlign(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Holds the twips-to-dots scale for each axis (dots per inch divided by twips per inch) and the
// fonts built for that device, so one instance can paint many pages, as writePdf and printDocument
// do.
class PagePainter {
public:
    PagePainter(const ReportDocument& doc, double dpiX, double dpiY)
        : m_doc(doc), m_sx(dpiX / kTwipsPerInch), m_sy(dpiY / kTwipsPerInch)
    {
        m_fonts.reserve(doc.fonts.size());
        for (const FontSpec& f : doc.fonts) {
            QFont q(f.family);
            // Pixel sizes in device dots, so the same page looks alike at every resolution.
            q.setPixelSize(std::max(1, int(std::lround(f.pointSize * dpiY / 72.0))));
            q.setBold(f.bold);
            q.setItalic(f.italic);
            q.setUnderline(f.underline);
            m_fonts.push_back(q);
        }
    }

    void paint(QPainter& p, int index)
    {
        // Indexes outside the document draw nothing.
        if (index < 0 || index >= m_doc.pageCount())
            return;
        // These cache the last font index and pen width set, so a run of items sharing them skips
        // the setters; pen 0 is the plain text pen, so a line of width 0 drawn right after text
        // keeps that pen.
        int currentFont = -1;
        int currentPen = -1;
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::black);
        for (const PageItem& it : m_doc.pages[index].items) {
            switch (it.kind) {
            case PageItem::Kind::Text: {
                // A font index past the prepared fonts leaves the previous font in place.
                if (it.font != currentFont && it.font < m_fonts.size()) {
                    p.setFont(m_fonts[it.font]);
                    currentFont = it.font;
                }
                if (currentPen != 0) {
                    p.setPen(Qt::black);
                    currentPen = 0;
                }
                // Example: a box at x = 1000 twips and 2000 wide is inset by 40 on each side,
                // giving text from 1040 to 2960, 1920 wide, before scaling; a box narrower than 80
                // twips gets width 0.
                const QRectF r((it.rect.x() + kTextPadding) * m_sx, it.rect.y() * m_sy,
                               std::max(0.0, double(it.rect.width() - 2 * kTextPadding)) * m_sx, it.rect.height() * m_sy);
                // Wrapped text starts at the top and breaks at words, and any other text stays on
                // one line, centred vertically.
                const int flags = qtAlign(it.align)
                                  | (it.wrap ? (Qt::AlignTop | Qt::TextWordWrap) : (Qt::AlignVCenter | Qt::TextSingleLine));
                p.drawText(r, flags, it.text);
                break;
            }
            case PageItem::Kind::Line:
                setLinePen(p, it.lineWidth, currentPen);
                p.drawLine(QLineF(it.line.x1() * m_sx, it.line.y1() * m_sy, it.line.x2() * m_sx, it.line.y2() * m_sy));
                break;
            case PageItem::Kind::Box:
                setLinePen(p, it.lineWidth, currentPen);
                p.drawRect(QRectF(it.rect.x() * m_sx, it.rect.y() * m_sy, it.rect.width() * m_sx, it.rect.height() * m_sy));
                break;
            case PageItem::Kind::Image:
                // Image indexes outside doc.images draw nothing.
                if (it.image >= 0 && it.image < int(m_doc.images.size()))
                    p.drawImage(QRectF(it.rect.x() * m_sx, it.rect.y() * m_sy, it.rect.width() * m_sx,
                                       it.rect.height() * m_sy),
                                m_doc.images[it.image]);
                break;
            }
        }
    }

private:
    void setLinePen(QPainter& p, int lineWidth, int& current)
    {
        if (current == lineWidth)
            return;
        QPen pen(Qt::black);
        // The width is scaled from twips but never falls below one device dot. Flat caps end the
        // line at its endpoints instead of extending it by half the width.
        pen.setWidthF(std::max(1.0, lineWidth * m_sx));
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        current = lineWidth;
    }

    const ReportDocument& m_doc;
    double m_sx;
    double m_sy;
    std::vector<QFont> m_fonts;
};

// Lets the callback cancel the run by returning false. An empty callback never cancels.
void tick(const ReportProgress& progress, qint64 done, qint64 total)
{
    if (progress && !progress(done, total))
        throw ReportCancelled();
}

} // namespace

void paintPage(QPainter& painter, const ReportDocument& doc, int page, double dpiX, double dpiY)
{
    PagePainter(doc, dpiX, dpiY).paint(painter, page);
}

QImage renderPage(const ReportDocument& doc, int page, double dpi)
{
    // Page size in twips is scaled to pixels and rounded; expandedTo keeps a page of zero size at
    // least 1 by 1.
    const QSize px(int(std::lround(doc.pageSize.width() * dpi / kTwipsPerInch)),
                   int(std::lround(doc.pageSize.height() * dpi / kTwipsPerInch)));
    QImage img(px.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    // Converts dots per inch to dots per metre (one inch is 0.0254 m), so the image carries its
    // resolution.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(p, doc, page, dpi, dpi);
    p.end();
    return img;
}

void writePdf(const ReportDocument& doc, const QString& path, const ReportProgress& progress)
{
    // Written through a save file: a failed or cancelled run leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("The file %1 could not be written: %2")
                              .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(kTwipsPerInch);   // one device unit is one twip
        writer.setPageLayout(doc.page.pageLayout());
        // Falls back to the report name when the document has no title.
        writer.setTitle(doc.title.isEmpty() ? doc.name : doc.title);
        writer.setCreator(QStringLiteral("School office"));
        QPainter p;
        if (!p.begin(&writer))
            throw ReportError(QStringLiteral("The file %1 could not be written.").arg(QFileInfo(path).absoluteFilePath()));
        PagePainter painter(doc, kTwipsPerInch, kTwipsPerInch);
        const qint64 total = doc.pageCount();
        for (int i = 0; i < doc.pageCount(); ++i) {
            // Ticks before a page is drawn, so cancelling throws before commit and the save file
            // is discarded.
            tick(progress, i, total);
            if (i > 0)
                writer.newPage();
            painter.paint(p, i);
        }
        // The enclosing block ends the painter and the writer before commit is called.
        if (!p.end())
            throw ReportError(QStringLiteral("The file %1 could not be written.").arg(QFileInfo(path).absoluteFilePath()));
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("The file %1 could not be written: %2")
                              .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    if (progress)
        progress(doc.pageCount(), doc.pageCount());
}

void printDocument(const ReportDocument& doc, QPrinter& printer, const ReportProgress& progress)
{
    // Neither a printer name nor an output file means there is nowhere to print.
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
        throw ReportError(QStringLiteral("No printer is set up on this computer."));
    // Full page puts the painter origin at the paper corner, matching page coordinates that
    // already include the margins.
    printer.setFullPage(true);
    // If the printer rejects the whole layout, only the paper size and orientation are applied.
    if (!printer.setPageLayout(doc.page.pageLayout())) {
        printer.setPageSize(QPageSize(doc.page.paper));
        printer.setPageOrientation(doc.page.orientation);
    }
    if (printer.docName().isEmpty())
        printer.setDocName(doc.title.isEmpty() ? doc.name : doc.title);
    int first = 0;
    int last = doc.pageCount() - 1;
    // Printer pages are 1-based and 0 means unset. Example: from 2 to 4 on a 10-page document
    // paints indexes 1 to 3; toPage 0 prints to the end, and a toPage past the end is clamped to
    // the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(QStringLiteral("The printer %1 could not start printing.").arg(printer.printerName()));
    const double dpi = printer.resolution();
    PagePainter painter(doc, dpi, dpi);
    // Never negative: when first is past last, the loop paints nothing and progress reports 0 of
    // 0.
    const qint64 total = std::max(0, last - first + 1);
    for (int i = first; i <= last; ++i) {
        tick(progress, i - first, total);
        if (i > first)
            printer.newPage();
        painter.paint(p, i);
    }
    p.end();
    if (progress)
        progress(total, total);
}

} // namespace school::report
