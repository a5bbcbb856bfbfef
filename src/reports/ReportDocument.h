// A paginated report: the pages, each a list of positioned texts, lines, boxes and pictures
// in twips from the paper's top-left corner. The preview, the printer and the PDF writer all
// paint this one model, and tests read it to see which text landed on which page.
#pragma once

#include "reports/ReportLayout.h"

#include <QImage>
#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace school::report {

struct PageItem {
    enum class Kind : quint8 { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    Align align = Align::Left;
    bool wrap = false;        // text: word-wrapped in its rectangle
    quint16 font = 0;         // text: index into ReportDocument::fonts
    int image = -1;           // image: index into ReportDocument::images
    int lineWidth = 15;       // lines and boxes, twips
    QRect rect;               // text, box and image; twips on the page
    QLine line;               // lines; twips on the page
    QString text;
    QString name;             // the layout control it came from (may be empty)
};

struct ReportPage {
    std::vector<PageItem> items;
};

struct ReportDocument {
    QString name;             // the layout's name, "rptVeh"
    QString title;
    PageSetup page;           // margins resolved
    QSize pageSize;           // twips
    std::vector<FontSpec> fonts;   // family and size always set
    std::vector<QImage> images;
    std::vector<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    // The texts of one page in the order they were laid out.
    QStringList texts(int page) const;
    // The first page (from `from`) with a text exactly equal to `text`; -1 when there is none.
    int pageOfText(const QString& text, int from = 0) const;
    // How many times the text appears on a page.
    int countText(int page, const QString& text) const;
    // The texts of the items named `name` on a page, in order.
    QStringList textsNamed(int page, const QString& name) const;
    // The item of that name and text on a page, or nullptr.
    const PageItem* findText(int page, const QString& text) const;
};

} // namespace school::report
