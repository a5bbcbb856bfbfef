/*
 * Builds report layouts in twips. A layout is made of bands of positioned items (labels, fields,
 * sums, counts, pictures, lines and boxes), plus column sets that place headings and detail fields
 * side by side, group bands, and nested child reports. Builder methods append an item to a band,
 * grow the band's height to cover it, and return the item so that calls can chain on it. allBands,
 * item and the setters reach every band, including groups and nested children, so items can be
 * looked up by name after building.
 */
#include "reports/ReportLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace school::report {

namespace {

constexpr int kHeadingGap = 40;     // space between a rule and the text next to it

// Width of a caption in twips: measured when fonts are available, estimated otherwise.
int captionWidth(const QString& text, double pointSize, bool bold)
{
    // Only a QGuiApplication provides fonts to measure with; in a plain core application the width
    // is estimated.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // The pixel size is points times 20, so each measured pixel counts as one twip (10 pt
        // becomes 200 pixels), and 80 twips of padding are added.
        f.setPixelSize(std::max(1, int(std::lround(pointSize * 20))));
        f.setBold(bold);
        return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text))) + 80;
    }
    // Estimate: 12 twips per character per point plus 120; 5 characters at 10 pt give 5 * 120 +
    // 120 = 720.
    return int(text.size()) * int(pointSize * 12) + 120;
}

int totalWidth(const ColumnSet& set)
{
    int w = 0;
    // Negative widths count as 0, matching columnX and columnWidth.
    for (const auto& c : set.specs)
        w += std::max(0, c.width);
    return w;
}

// Headings over, and fields in, the two bands; shared by the main level and nested queries.
void layOutColumns(ColumnSet& set, Band& headings, Band& detail, std::vector<ColumnSpec> specs, int left)
{
    set.specs = std::move(specs);
    set.left = left;
    // The headings start below whatever the band already holds, so calling this again stacks a
    // second heading block underneath.
    const int top = headings.height;
    const int width = totalWidth(set);
    headings.line(left, top, left + width, top);
    for (int n = 0; n < int(set.specs.size()); ++n) {
        const ColumnSpec& c = set.specs[n];
        headings.label(c.heading, set.columnX(n), top + kHeadingGap, set.columnWidth(n))
            .named(QStringLiteral("lblHead%1").arg(n + 1))
            .bold()
            .align(set.columnAlign(n));
    }
    // The second rule goes under the heading row, one gap below the labels, and the band keeps a
    // further gap below that rule.
    const int under = top + kHeadingGap + kRowHeight + kHeadingGap;
    headings.line(left, under, left + width, under);
    headings.height = std::max(headings.height, under + kHeadingGap);

    // Detail fields go at the detail band's current height with a default ColumnRef. Each is named
    // from its spec, or Text1, Text2 and so on by position.
    const int dy = detail.height;
    for (int n = 0; n < int(set.specs.size()); ++n) {
        const ColumnSpec& c = set.specs[n];
        detail.field({}, set.columnX(n), dy, set.columnWidth(n), kRowHeight, c.format)
            .named(c.name.isEmpty() ? QStringLiteral("Text%1").arg(n + 1) : c.name)
            .align(set.columnAlign(n));
    }
}

// A rule over the summed columns, the caption at the left and a sum under each column given.
void layOutSums(const ColumnSet& set, Band& band, const std::vector<int>& columns, const QString& caption,
                const QString& namePrefix)
{
    // With no summed columns and no caption there is nothing to draw, not even the rule.
    if (columns.empty() && caption.isEmpty())
        return;
    const int top = band.height;
    band.line(set.left, top + kHeadingGap / 2, set.left + totalWidth(set), top + kHeadingGap / 2);
    const int y = top + kHeadingGap;
    // firstSum starts past the last column, so when no column is summed the caption spans the full
    // set width.
    int firstSum = int(set.specs.size());
    for (int c : columns)
        firstSum = std::min(firstSum, c);
    if (!caption.isEmpty()) {
        // The caption ends where the first summed column starts.
        const int end = firstSum < int(set.specs.size()) ? set.columnX(firstSum) : set.left + totalWidth(set);
        band.label(caption, set.left, y, std::max(0, end - set.left)).bold().named(namePrefix + QStringLiteral("Caption"));
    }
    for (int c : columns) {
        // Out-of-range column indexes get no sum.
        if (c < 0 || c >= int(set.specs.size()))
            continue;
        const ColumnSpec& column = set.specs[c];
        // Money and other numbers keep their column's decimals; a text column sums as money.
        const FieldFormat f = column.format.isNumeric() ? column.format : FieldFormat::money();
        band.sum(c, set.columnX(c), y, set.columnWidth(c), kRowHeight, f)
            .bold()
            .align(Align::Right)
            .named(namePrefix + QStringLiteral("Sum%1").arg(c + 1));
    }
    band.height = std::max(band.height, y + kRowHeight + kHeadingGap);
}

// Depth first: a child's header, detail and footer come before the bands of its own children.
void collect(ChildReport& c, std::vector<Band*>& out)
{
    out.push_back(&c.header);
    out.push_back(&c.detail);
    out.push_back(&c.footer);
    for (auto& k : c.children)
        collect(k, out);
}

} // namespace

int ColumnRef::resolve(const ReportTable& table) const
{
    // An explicit index takes priority over the name; an index out of range gives -1 without
    // trying the name.
    if (index >= 0)
        return index < table.columnCount() ? index : -1;
    if (!name.isEmpty())
        return table.columnIndex(name);
    return -1;
}

// ---- Band ----

ReportItem& Band::add(ReportItem item)
{
    // A line may run upward with a negative height, so the band must cover its lower end. A line
    // from y 300 to y 100 is stored with y 300 and height -200, and the band grows to 300.
    if (item.kind != ItemKind::Line)
        height = std::max(height, item.y + item.height);
    else
        height = std::max(height, std::max(item.y, item.y + item.height));
    items.push_back(std::move(item));
    return items.back();
}

ReportItem& Band::label(const QString& text, int x, int y, int width, int height)
{
    ReportItem i;
    i.kind = ItemKind::Label;
    i.text = text;
    i.x = x; i.y = y; i.width = width; i.height = height;
    return add(std::move(i));
}

ReportItem& Band::field(const ColumnRef& column, int x, int y, int width, int height, const FieldFormat& format)
{
    ReportItem i;
    i.kind = ItemKind::Field;
    i.column = column;
    i.format = format;
    i.alignment = format.isNumeric() ? Align::Right : Align::Left;
    i.x = x; i.y = y; i.width = width; i.height = height;
    return add(std::move(i));
}

ReportItem& Band::sum(const ColumnRef& column, int x, int y, int width, int height, const FieldFormat& format)
{
    ReportItem i;
    i.kind = ItemKind::Aggregate;
    i.aggregate = AggregateKind::Sum;
    i.column = column;
    i.format = format;
    i.alignment = Align::Right;
    i.x = x; i.y = y; i.width = width; i.height = height;
    return add(std::move(i));
}

ReportItem& Band::count(int x, int y, int width, int height)
{
    ReportItem i;
    i.kind = ItemKind::Aggregate;
    i.aggregate = AggregateKind::Count;
    i.format = FieldFormat::integer();
    i.alignment = Align::Right;
    i.x = x; i.y = y; i.width = width; i.height = height;
    return add(std::move(i));
}

ReportItem& Band::picture(const QString& name, int x, int y, int width, int height, const QImage& image)
{
    ReportItem i;
    i.kind = ItemKind::Image;
    i.name = name;
    i.image = image;
    i.x = x; i.y = y; i.width = width; i.height = height;
    return add(std::move(i));
}

ReportItem& Band::line(int x1, int y1, int x2, int y2)
{
    // The ends are swapped so that the line runs left to right. A negative x2 skips the swap and
    // is copied into width as it is, bypassing the subtraction.
    if (x2 >= 0 && x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    ReportItem i;
    i.kind = ItemKind::Line;
    i.x = x1; i.y = y1; i.width = x2 < 0 ? x2 : x2 - x1; i.height = y2 - y1;
    return add(std::move(i));
}

ReportItem& Band::box(int x, int y, int width, int height)
{
    ReportItem i;
    i.kind = ItemKind::Box;
    i.x = x; i.y = y; i.width = width; i.height = height;
    return add(std::move(i));
}

ReportItem& Band::textRow(const QString& name, const QString& text, Align align, int rowHeight)
{
    // The row starts at the band's current height, so successive textRow calls stack one below
    // another.
    return label(text, 0, height, kFullWidth, rowHeight).named(name).align(align);
}

ReportItem* Band::find(const QString& itemName)
{
    for (auto& i : items)
        if (i.name.compare(itemName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const ReportItem* Band::find(const QString& itemName) const
{
    // The const overload reuses the non-const lookup and changes nothing.
    return const_cast<Band*>(this)->find(itemName);
}

// ---- PageSetup ----

QSize PageSetup::pageSize() const
{
    const QPageSize ps(paper);
    const QSizeF d = ps.definitionSize();
    // The factor is twips per unit of the paper's defined size: 20 per point, 1440 per inch, 240
    // per pica and 1440 / 25.4 per millimetre. A4's 210 mm gives lround(210 * 56.69) = 11906.
    double factor = 20.0;   // points
    switch (ps.definitionUnits()) {
    case QPageSize::Millimeter: factor = 1440.0 / 25.4; break;
    case QPageSize::Inch: factor = 1440.0; break;
    case QPageSize::Pica: factor = 240.0; break;
    case QPageSize::Point: factor = 20.0; break;
    // Units the switch does not list take the size in points instead.
    default: {
        const QSizeF pt = ps.size(QPageSize::Point);
        QSize s(int(std::lround(pt.width() * 20)), int(std::lround(pt.height() * 20)));
        // Landscape swaps the width and the height.
        return orientation == QPageLayout::Landscape ? s.transposed() : s;
    }
    }
    QSize s(int(std::lround(d.width() * factor)), int(std::lround(d.height() * factor)));
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout PageSetup::pageLayout() const
{
    // Margins are zero here; topMargin and bottomMargin are not applied to this QPageLayout.
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(0, 0, 0, 0));
}

// ---- ColumnSet ----

int ColumnSet::columnX(int n) const
{
    int x = left;
    // The sum of the widths of the columns before n, so an n past the end gives the right edge of
    // the set.
    for (int i = 0; i < n && i < int(specs.size()); ++i)
        x += std::max(0, specs[i].width);
    return x;
}

int ColumnSet::columnWidth(int n) const
{
    return n >= 0 && n < int(specs.size()) ? std::max(0, specs[n].width) : 0;
}

Align ColumnSet::columnAlign(int n) const
{
    if (n < 0 || n >= int(specs.size()))
        return Align::Left;
    const ColumnSpec& c = specs[n];
    if (c.align)
        return *c.align;
    // An explicit alignment in the spec overrides the default taken from the format.
    return c.format.isNumeric() ? Align::Right : Align::Left;
}

// ---- ChildReport ----

ChildReport& ChildReport::columns(std::vector<ColumnSpec> specs, int left)
{
    // A child's headings go into its header band and its fields into its detail band.
    layOutColumns(columnSet, header, detail, std::move(specs), left);
    return *this;
}

ChildReport& ChildReport::totals(const std::vector<int>& columns, const QString& caption)
{
    // Sum items are named with the lblChild prefix, e.g. lblChildSum3 for column index 2 and
    // lblChildCaption for the caption.
    layOutSums(columnSet, footer, columns, caption, QStringLiteral("lblChild"));
    return *this;
}

ChildReport& ChildReport::relate(const ColumnRef& parentColumn, const ColumnRef& childColumn)
{
    // Only the two references are stored here; no data is read.
    relateParent = parentColumn;
    relateChild = childColumn;
    return *this;
}

ChildReport& ChildReport::nested(const QString& query, std::vector<ColumnRef> parameters)
{
    ChildReport c;
    c.sql = query;
    c.params = std::move(parameters);
    children.push_back(std::move(c));
    // The returned reference points into children and is invalidated when another child is added
    // to this report.
    return children.back();
}

// ---- ReportLayout ----

ReportLayout::ReportLayout(QString n, QString t) : name(std::move(n)), title(std::move(t))
{
}

ReportLayout ReportLayout::list(const QString& name, const QString& title, bool landscape)
{
    ReportLayout r(name, title);
    if (landscape)
        r.page.orientation = QPageLayout::Landscape;
    // The school header is laid out first, so any captionRow added later lands below it.
    r.schoolHeader();
    r.pageNumbers();
    return r;
}

ReportLayout& ReportLayout::captionRow(const QString& itemName, const QString& text)
{
    // Each caption row stacks below the existing content of the report header.
    reportHeader.textRow(itemName, text, Align::Left).bold();
    return *this;
}

ReportLayout& ReportLayout::schoolHeader()
{
    Band& h = reportHeader;
    const int top = h.height;
    // The 1100-twip logo sits at the left. Name, address and phone follow at x 1200, stacked at
    // heights 450, 300 and 300, and the title sits below them at top + 1150.
    h.picture(QStringLiteral("image1"), 0, top, 1100, 1100);
    h.label(QString(), 1200, top, stretch(1200), 450).named(QStringLiteral("Lbsc")).bold().fontSize(16).align(Align::Center);
    h.label(QString(), 1200, top + 450, stretch(1200), 300).named(QStringLiteral("Lbadr")).fontSize(10).align(Align::Center);
    h.label(QString(), 1200, top + 750, stretch(1200), 300).named(QStringLiteral("Lbph")).fontSize(10).align(Align::Center);
    h.label(title, 0, top + 1150, kFullWidth, 400).named(QStringLiteral("lblTitle")).bold().underline().fontSize(13)
        .align(Align::Center);
    // The title ends at top + 1550, so this leaves a further 100-twip gap beneath it.
    h.height = std::max(h.height, top + 1650);
    return *this;
}

ReportLayout& ReportLayout::columns(std::vector<ColumnSpec> specs, int left)
{
    layOutColumns(columnSet, columnHeader, detail, std::move(specs), left);
    return *this;
}

ReportGroup& ReportLayout::groupBy(const ColumnRef& key, const QString& caption, const std::vector<int>& sums)
{
    ReportGroup g;
    g.key = key;
    const int level = int(groups.size());
    // Section numbers continue in pairs from 6: the first group gets Section6 and Section7, the
    // second Section8 and Section9.
    g.header.name = QStringLiteral("Section%1").arg(6 + 2 * level);
    g.footer.name = QStringLiteral("Section%1").arg(7 + 2 * level);
    int x = columnSet.left;
    const int y = 60;
    if (!caption.isEmpty()) {
        const int w = captionWidth(caption, font.pointSize, true);
        g.header.label(caption, x, y, w).bold().named(QStringLiteral("lblGroup%1").arg(level + 1));
        // The key field starts where the caption's measured or estimated width ends.
        x += w;
    }
    g.header.field(key, x, y, stretch(0)).bold().named(QStringLiteral("txtGroup%1").arg(level + 1));
    // The header height is set directly to the row plus a 40-twip gap.
    g.header.height = y + kRowHeight + 40;
    if (!sums.empty())
        layOutSums(columnSet, g.footer, sums, QStringLiteral("Sub Total"), QStringLiteral("lblGroup%1").arg(level + 1));
    groups.push_back(std::move(g));
    // The returned reference is invalidated by a later groupBy.
    return groups.back();
}

ReportLayout& ReportLayout::totals(const std::vector<int>& columns, const QString& caption)
{
    layOutSums(columnSet, reportFooter, columns, caption, QStringLiteral("lblTotal"));
    return *this;
}

ReportLayout& ReportLayout::pageNumbers(const QString& pattern)
{
    Band& f = pageFooter;
    const int top = f.height;
    f.line(0, top + 60, kFullWidth, top + 60);
    f.label(QStringLiteral("%d"), 0, top + 100, 3000).named(QStringLiteral("lblPrinted")).fontSize(8);
    f.label(pattern, 3000, top + 100, kFullWidth).named(QStringLiteral("lblPage")).fontSize(8).align(Align::Right);
    // The band extends to the bottom of the two labels, 100 twips below its previous height plus
    // one row.
    f.height = std::max(f.height, top + 100 + kRowHeight);
    return *this;
}

ChildReport& ReportLayout::nested(const QString& query, std::vector<ColumnRef> parameters)
{
    ChildReport c;
    c.sql = query;
    c.params = std::move(parameters);
    children.push_back(std::move(c));
    return children.back();
}

std::vector<Band*> ReportLayout::allBands()
{
    // The order matters: item() returns the first match, so a name in the fixed bands shadows the
    // same name in groups or nested children.
    std::vector<Band*> out{&reportHeader, &pageHeader, &columnHeader, &detail, &pageFooter, &reportFooter};
    for (auto& g : groups) {
        out.push_back(&g.header);
        out.push_back(&g.footer);
    }
    for (auto& c : children)
        collect(c, out);
    return out;
}

std::vector<const Band*> ReportLayout::allBands() const
{
    std::vector<const Band*> out;
    // The const overload reuses the non-const walk and only converts the pointers.
    for (Band* b : const_cast<ReportLayout*>(this)->allBands())
        out.push_back(b);
    return out;
}

ReportItem* ReportLayout::item(const QString& itemName)
{
    for (Band* b : allBands())
        if (ReportItem* i = b->find(itemName))
            return i;
    return nullptr;
}

const ReportItem* ReportLayout::item(const QString& itemName) const
{
    return const_cast<ReportLayout*>(this)->item(itemName);
}

bool ReportLayout::setText(const QString& itemName, const QString& text)
{
    // Each setter changes only the first item with that name and returns false when none exists.
    ReportItem* i = item(itemName);
    if (!i)
        return false;
    i->text = text;
    return true;
}

bool ReportLayout::setVisible(const QString& itemName, bool visible)
{
    ReportItem* i = item(itemName);
    if (!i)
        return false;
    i->visible = visible;
    return true;
}

bool ReportLayout::setImage(const QString& itemName, const QImage& image)
{
    ReportItem* i = item(itemName);
    if (!i)
        return false;
    i->image = image;
    return true;
}

} // namespace school::report
