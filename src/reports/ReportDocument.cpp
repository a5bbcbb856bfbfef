/*
 * Queries over the pages of a finished ReportDocument. Each one first checks the page index and
 * returns an empty list, 0, -1 or nullptr when it is out of range. It then walks that page's items
 * in layout order, looking only at text items. pageOfText is built on findText.
 */
#include "reports/ReportDocument.h"

namespace school::report {

QStringList ReportDocument::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const PageItem& i : pages[page].items)
        if (i.kind == PageItem::Kind::Text)
            out << i.text;
    return out;
}

int ReportDocument::pageOfText(const QString& text, int from) const
{
    // A negative `from` starts the search at page 0.
    for (int p = std::max(0, from); p < pageCount(); ++p)
        if (findText(p, text))
            return p;
    return -1;
}

int ReportDocument::countText(int page, const QString& text) const
{
    if (page < 0 || page >= pageCount())
        return 0;
    int n = 0;
    for (const PageItem& i : pages[page].items)
        if (i.kind == PageItem::Kind::Text && i.text == text)
            ++n;
    return n;
}

QStringList ReportDocument::textsNamed(int page, const QString& itemName) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    // Item names are compared without regard to case, while the texts in countText and findText
    // must match exactly.
    for (const PageItem& i : pages[page].items)
        if (i.kind == PageItem::Kind::Text && i.name.compare(itemName, Qt::CaseInsensitive) == 0)
            out << i.text;
    return out;
}

const PageItem* ReportDocument::findText(int page, const QString& text) const
{
    if (page < 0 || page >= pageCount())
        return nullptr;
    for (const PageItem& i : pages[page].items)
        if (i.kind == PageItem::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace school::report
