/*
 * Turns a report layout and its rows into a finished document of pages holding positioned text,
 * lines, boxes and pictures. paginate builds a Paginator, whose run walks the main rows once. On
 * each key change it closes the inner groups and opens new ones, fetches each row's nested
 * queries, keeps a row with its first nested heading and row, and places bands downward from a y
 * cursor, starting a new page when the next band would pass the body bottom. Sums and counts live
 * in accumulators created from the aggregate items up front, fed as detail rows are placed and
 * reset by page, group or nested scope. Labels holding page tokens are stored unexpanded and
 * filled in after the last page, once the page count is known.
 */
#include "reports/ReportPaginator.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace school::report {

namespace {


// A label that needs the page number or page count cannot be finished until every page exists, so
// such labels are deferred.
bool hasPageTokens(const QString& s)
{
    return s.contains(QLatin1String("%p")) || s.contains(QLatin1String("%P"));
}

// Gives the text that group and relate keys are compared and hashed by. Invalid and null values
// share a fixed marker, so they group together but never match an empty string.
QString keyText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    return v.toString();
}

// The rows a band sees: the table, the current row, its nesting level and, for nested rows,
// the nested query they came from. `serial` tells tables apart (nested ones are temporary).
struct Ctx {
    const ReportTable* table = nullptr;
    const Row* row = nullptr;
    int level = 0;
    const ChildReport* child = nullptr;
    // 0 for the main table; each nested fetch takes the next tableSerial value, starting at 1, so
    // accumulators notice a new table and look their column up again.
    int serial = 0;
};

// One per aggregate item. It collects the rows at its level; a nested query's own sums are also
// limited to that query's rows.
struct Accumulator {
    ColumnRef column;
    AggregateKind kind = AggregateKind::Sum;
    int level = 0;
    const ChildReport* source = nullptr;   // a nested query's own sums count only its rows
    int serial = -1;                       // the table the column was looked up in
    int columnIndex = -1;
    // A sum of 12.5 and 3 is held as 155000, the same scale a count is raised to before
    // formatting.
    qint64 sum = 0;            // ten-thousandths
    qint64 count = 0;
    void reset() { sum = 0; count = 0; }
};

// What a band's item resolves to, worked out once when the band is first laid out and then reused
// for every row.
struct ItemPlan {
    int column = -1;           // fields and pictures
    int acc = -1;              // aggregates
    // An index into the document's font list.
    int font = 0;
    int image = -1;            // a picture item's fixed image
    bool deferred = false;     // label holding %p or %P
    QString text;              // a label's text with the date tokens expanded
};

// grows is set when a visible label or field can grow, which is the only case in which the band's
// height is measured per row.
struct Plan {
    std::vector<ItemPlan> items;
    bool grows = false;
};

// A header that is printed again at the top of each new page while its group or nested query is
// open. owner is the ReportGroup or ChildReport, used to remove the entry when that group or query
// ends.
struct RepeatEntry {
    const void* owner;
    const Band* band;
    Ctx ctx;
};

// A label to fill in later: the page index, the item's position in that page's items, and the text
// with its tokens still unexpanded.
struct Deferred {
    int page;
    size_t item;
    QString pattern;
};

class Paginator {
public:
    // Missing top and bottom margins become 600 twips. The page footer's height is reserved at the
    // bottom of the page, so with a 16838-twip page, a 600 bottom margin and a 300 footer, rows
    // stop at 15938.
    Paginator(const ReportLayout& layout, const PaginateOptions& options)
        : L(layout), opt(options), now(options.now.isValid() ? options.now : QDateTime::currentDateTime())
    {
        doc.name = L.name;
        doc.title = L.title;
        doc.page = L.page;
        if (doc.page.topMargin < 0)
            doc.page.topMargin = 600;
        if (doc.page.bottomMargin < 0)
            doc.page.bottomMargin = 600;
        doc.pageSize = doc.page.pageSize();
        bandWidth = doc.page.printableWidth();
        // Every item's width and every right-edge stretch depend on this width, so a page without
        // one is refused.
        if (bandWidth <= 0)
            throw ReportError(QStringLiteral("The left and right margins leave no room on the page."));
        footerHeight = shown(L.pageFooter) ? L.pageFooter.height : 0;
        bodyBottom = doc.pageSize.height() - doc.page.bottomMargin - footerHeight;
        // Accumulators must exist before any band is placed, because planning an aggregate item
        // looks up its accumulator by the item's address.
        registerAccumulators();
    }

    ReportDocument run(const ReportTable& table)
    {
        main = &table;
        const qint64 total = qint64(table.rows.size());
        report(0, total);
        // Set before the first page starts, so that page-header fields show the first row. It is
        // null for an empty table.
        currentMain = Ctx{main, table.rows.empty() ? nullptr : &table.rows.front(), 0};
        startPage(currentMain);

        const int G = int(L.groups.size());
        // Key columns are resolved once. A key that cannot be found gives empty text for every
        // row, so all rows form a single group.
        std::vector<int> keyColumns(G);
        for (int g = 0; g < G; ++g)
            keyColumns[g] = L.groups[g].key.resolve(table);
        auto keyOf = [&](int g, const Row& r) {
            const int c = keyColumns[g];
            return c >= 0 && c < r.size() ? keyText(r[c]) : QString();
        };

        const Row* prev = nullptr;
        for (size_t i = 0; i < table.rows.size(); ++i) {
            if (i % 128 == 0)
                report(qint64(i), total);
            const Row& row = table.rows[i];
            const Ctx ctx{main, &row, 0};
            currentMain = ctx;
            // changed becomes the outermost group whose key differs, and G means no group changed.
            // With groups Route and Driver, a row that keeps its Route but has a new Driver gives
            // 1, so only the Driver group closes and reopens. The first row gives 0 and opens
            // every group.
            int changed = G;
            if (!prev) {
                changed = 0;
            } else {
                for (int g = 0; g < G; ++g)
                    if (keyOf(g, row) != keyOf(g, *prev)) {
                        changed = g;
                        break;
                    }
                // Groups close innermost first, with the previous row as context, so each footer
                // shows its group's last row and its sums before openGroup resets them.
                for (int g = G - 1; g >= changed; --g)
                    closeGroup(g, Ctx{main, prev, 0});
            }
            // Nested rows are fetched before anything is placed, so that their first heading and
            // row can be counted in the space this row needs.
            std::vector<Fetched> nested = fetchAll(L.children, ctx);
            const int lead = leadHeight(L.detail, ctx, L.children, nested, 1);
            if (changed < G) {
                // Only a group after the first starts a new page, and only when the current page
                // already holds body bands.
                if (prev && L.groups[changed].header.newPageBefore && bodyOnPage)
                    newPage();
                // A group header stays with its first row.
                int need = lead;
                for (int g = changed; g < G; ++g)
                    need += heightOf(L.groups[g].header, ctx);
                ensure(need);
                for (int g = changed; g < G; ++g)
                    openGroup(g, ctx);
            }
            // For a row that opens no group, this check alone decides whether the row and its
            // first nested lines still fit on the page.
            ensure(lead);
            // Placing with feedRow set adds this row to the level-0 accumulators.
            place(L.detail, ctx, true);
            placeChildren(L.children, nested, ctx, 1);
            prev = &row;
        }
        const Ctx last{main, prev, 0};
        currentMain = last;
        // For an empty table prev is null: no groups were opened, so none are closed, and the
        // report footer gets a context without a row.
        if (prev)
            for (int g = G - 1; g >= 0; --g)
                closeGroup(g, last);
        place(L.reportFooter, last);
        endPage(last);
        // Page tokens are expanded only now, when the last page exists and the page count is
        // final.
        resolveDeferred();
        report(total, total);
        return std::move(doc);
    }

private:
    // ---- accumulators ----

    void registerAccumulators()
    {
        // Creates an accumulator for each aggregate item in a band. An item with rowsLevel set
        // counts rows of that level from any source; otherwise it takes the band's level and,
        // inside a nested query, only that query's rows. scope lists the ids that are reset
        // together.
        auto reg = [this](const Band& b, int bandLevel, std::vector<int>* scope, const ChildReport* owner = nullptr) {
            for (const ReportItem& it : b.items) {
                if (it.kind != ItemKind::Aggregate)
                    continue;
                Accumulator a;
                a.column = it.column;
                a.kind = it.aggregate;
                a.level = it.rowsLevel >= 0 ? it.rowsLevel : bandLevel;
                a.source = it.rowsLevel >= 0 ? nullptr : owner;
                const int id = int(accs.size());
                accs.push_back(a);
                accOf[&it] = id;
                if (scope)
                    scope->push_back(id);
            }
        };
        // These three bands have no scope and are never reset, so they total across the whole
        // report, and detail aggregates show running totals.
        reg(L.reportHeader, 0, nullptr);
        reg(L.reportFooter, 0, nullptr);
        reg(L.detail, 0, nullptr);
        // Reset at each page start, so page bands show totals for the current page.
        reg(L.pageHeader, 0, &pageScope);
        reg(L.columnHeader, 0, &pageScope);
        reg(L.pageFooter, 0, &pageScope);
        groupScope.resize(L.groups.size());
        for (size_t g = 0; g < L.groups.size(); ++g) {
            // A group's header and footer share one scope, which openGroup resets.
            reg(L.groups[g].header, 0, &groupScope[g]);
            reg(L.groups[g].footer, 0, &groupScope[g]);
        }
        // Nested headers and footers are reset for each parent row by placeChildren. Nested detail
        // aggregates have no scope and run on across all parents. Direct children of the layout
        // are at depth 1.
        std::function<void(const ChildReport&, int)> regChild = [&](const ChildReport& c, int depth) {
            auto& scope = childScope[&c];
            reg(c.header, depth, &scope, &c);
            reg(c.footer, depth, &scope, &c);
            reg(c.detail, depth, nullptr, &c);
            for (const auto& k : c.children)
                regChild(k, depth + 1);
        };
        for (const auto& c : L.children)
            regChild(c, 1);
    }

    // Adds a placed row to each accumulator at the row's level, skipping those tied to another
    // nested query. The count grows for every such row; the sum grows only when the column exists
    // in the row and scaledValue accepts its value.
    void feed(const Ctx& ctx)
    {
        if (!ctx.row)
            return;
        for (Accumulator& a : accs) {
            if (a.level != ctx.level || (a.source && a.source != ctx.child))
                continue;
            if (a.serial != ctx.serial) {
                a.serial = ctx.serial;
                a.columnIndex = a.column.resolve(*ctx.table);
            }
            ++a.count;
            if (a.kind == AggregateKind::Sum && a.columnIndex >= 0 && a.columnIndex < ctx.row->size()) {
                qint64 v = 0;
                if (scaledValue((*ctx.row)[a.columnIndex], v))
                    a.sum += v;
            }
        }
    }

    // Zeroes the listed accumulators; their cached column lookups are kept.
    void resetScope(const std::vector<int>& scope)
    {
        for (int id : scope)
            accs[id].reset();
    }

    // ---- groups and nested rows ----

    void openGroup(int g, const Ctx& ctx)
    {
        resetScope(groupScope[g]);
        const Band& h = L.groups[g].header;
        place(h, ctx);
        if (h.repeatOnNewPage && shown(h))
            repeats.push_back({&L.groups[g], &h, ctx});
    }

    // The repeat entry is removed before the footer is placed, so a page break caused by the
    // footer does not print the header of a group that has just ended.
    void closeGroup(int g, const Ctx& ctx)
    {
        dropRepeat(&L.groups[g]);
        place(L.groups[g].footer, ctx);
    }

    void dropRepeat(const void* owner)
    {
        repeats.erase(std::remove_if(repeats.begin(), repeats.end(),
                                     [owner](const RepeatEntry& e) { return e.owner == owner; }),
                      repeats.end());
    }

    // A nested query's rows for one parent row, with the serial that tells this table apart from
    // the others.
    struct Fetched {
        ReportTable table;
        int serial = 0;
    };

    // Fetches one table per nested query, in order, so that out[i] belongs to kids[i]. Each table
    // receives a new serial.
    std::vector<Fetched> fetchAll(const std::vector<ChildReport>& kids, const Ctx& parent)
    {
        std::vector<Fetched> out;
        out.reserve(kids.size());
        for (const ChildReport& c : kids)
            out.push_back({fetchChild(c, parent), ++tableSerial});
        return out;
    }

    Ctx childCtx(const ChildReport& c, const Fetched& f, const Row& r, int depth) const
    {
        return Ctx{&f.table, &r, depth, &c, f.serial};
    }

    // What must stay on one page with a row: the row, and the first nested heading and row under it.
    int leadHeight(const Band& detail, const Ctx& ctx, const std::vector<ChildReport>& kids,
                   const std::vector<Fetched>& fetched, int depth)
    {
        int h = shown(detail) ? heightOf(detail, ctx) : 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            const ReportTable& t = fetched[i].table;
            if (t.rows.empty() && !kids[i].printWhenEmpty)
                continue;
            h += heightOf(kids[i].header, ctx);
            if (!t.rows.empty())
                h += heightOf(kids[i].detail, childCtx(kids[i], fetched[i], t.rows.front(), depth));
            break;
        }
        return h;
    }

    // For each nested query: reset its sums, make room for its header and first row as one unit,
    // then place the header, every row with its own nested rows, and the footer. The header and
    // footer see the parent row.
    void placeChildren(const std::vector<ChildReport>& kids, const std::vector<Fetched>& fetched, const Ctx& parent,
                       int depth)
    {
        for (size_t i = 0; i < kids.size(); ++i) {
            const ChildReport& c = kids[i];
            const Fetched& f = fetched[i];
            const ReportTable& t = f.table;
            if (t.rows.empty() && !c.printWhenEmpty)
                continue;
            resetScope(childScope[&c]);
            std::vector<Fetched> next;
            int need = heightOf(c.header, parent);
            if (!t.rows.empty()) {
                const Ctx first = childCtx(c, f, t.rows.front(), depth);
                // The first row's grandchildren are fetched here to measure the lead, and the same
                // fetch is reused when that row is placed.
                next = fetchAll(c.children, first);
                need += leadHeight(c.detail, first, c.children, next, depth + 1);
            }
            ensure(need);
            place(c.header, parent);
            if (c.header.repeatOnNewPage && shown(c.header))
                repeats.push_back({&c, &c.header, parent});
            for (size_t k = 0; k < t.rows.size(); ++k) {
                const Ctx ctx = childCtx(c, f, t.rows[k], depth);
                if (k > 0) {
                    // Each later row fetches its own nested rows, then keeps itself together with
                    // the first of them.
                    next = fetchAll(c.children, ctx);
                    ensure(leadHeight(c.detail, ctx, c.children, next, depth + 1));
                }
                place(c.detail, ctx, true);
                placeChildren(c.children, next, ctx, depth + 1);
            }
            // Dropped before the footer for the same reason as in closeGroup.
            dropRepeat(&c);
            place(c.footer, parent);
        }
    }

    ReportTable fetchChild(const ChildReport& c, const Ctx& parent)
    {
        const bool related = c.relateParent.isSet() && c.relateChild.isSet();
        if (c.rows || (related && c.params.empty())) {
            RelatedRows& rel = related_[&c];
            if (!rel.loaded) {
                rel.table = c.rows ? *c.rows : ReportTable::fromQuery(requireDb(), c.sql);
                rel.loaded = true;
                if (related) {
                    const int col = c.relateChild.resolve(rel.table);
                    // The relate column is checked once, when the rows are loaded, and the report
                    // stops when that column is missing.
                    if (col < 0)
                        throw ReportError(QStringLiteral("The nested rows have no column %1 to relate.")
                                              .arg(c.relateChild.name.isEmpty() ? QString::number(c.relateChild.index)
                                                                                : c.relateChild.name));
                    for (int i = 0; i < int(rel.table.rows.size()); ++i) {
                        const Row& r = rel.table.rows[i];
                        rel.index[col < r.size() ? keyText(r[col]) : QString()].push_back(i);
                    }
                }
            }
            if (!related)
                return rel.table;
            ReportTable out;
            out.columns = rel.table.columns;
            const int pc = c.relateParent.resolve(*parent.table);
            // A parent without that column, or without a row, gets an empty table that still has
            // the column list.
            if (pc < 0 || !parent.row)
                return out;
            const auto it = rel.index.constFind(pc < parent.row->size() ? keyText((*parent.row)[pc]) : QString());
            if (it != rel.index.constEnd())
                for (int i : *it)
                    out.rows.push_back(rel.table.rows[i]);
            return out;
        }
        // Values are bound in params order to the query's placeholders. A short or missing parent
        // row binds an empty QVariant.
        QVariantList binds;
        for (const ColumnRef& p : c.params) {
            const int col = p.resolve(*parent.table);
            if (col < 0)
                throw ReportError(QStringLiteral("The rows have no column %1 for the nested query.")
                                      .arg(p.name.isEmpty() ? QString::number(p.index) : p.name));
            binds << (parent.row && col < parent.row->size() ? (*parent.row)[col] : QVariant());
        }
        return ReportTable::fromQuery(requireDb(), c.sql, binds);
    }

    // Only nested queries that really run SQL need the connection; test rows do not.
    Db& requireDb()
    {
        if (!opt.db)
            throw ReportError(QStringLiteral("The report's nested query needs a database connection."));
        return *opt.db;
    }

    // ---- pages ----

    static bool shown(const Band& b) { return b.visible && b.height > 0; }

    // Adds a page, moves y to the top margin, resets page totals, then stacks the fixed bands in
    // order: the report header on the first page only, then the page header, the column header and
    // the open repeating headers, outermost first. Headings that reach the body bottom raise an
    // error, since otherwise no row could ever fit.
    void startPage(const Ctx& ctx)
    {
        doc.pages.emplace_back();
        y = doc.page.topMargin;
        bodyOnPage = false;
        resetScope(pageScope);
        if (doc.pages.size() == 1)
            placeFixed(L.reportHeader, ctx);
        placeFixed(L.pageHeader, ctx);
        placeFixed(L.columnHeader, ctx);
        for (const RepeatEntry& e : repeats)
            placeFixed(*e.band, e.ctx);
        if (y >= bodyBottom)
            throw ReportError(QStringLiteral("The page margins and headings leave no room for the report's rows."));
    }

    // The footer is drawn at the fixed body bottom, not at y, so it sits at the same height on
    // every page.
    void endPage(const Ctx& ctx)
    {
        if (footerHeight > 0)
            output(L.pageFooter, ctx, bodyBottom, footerHeight);
    }

    // Page bands see main rows only: the footer the last one placed, the header the one in hand.
    void newPage()
    {
        endPage(lastCtx.row ? lastCtx : currentMain);
        startPage(currentMain);
    }

    // A page breaks only when it already holds body bands. A band taller than an empty page is
    // therefore placed and runs past the bottom, instead of starting page after page.
    void ensure(int height)
    {
        if (y + height > bodyBottom && bodyOnPage)
            newPage();
    }

    // Used for headings stacked at a page start: no room check, and body content is not marked, so
    // a page with only headings can still break.
    void placeFixed(const Band& b, const Ctx& ctx)
    {
        if (!shown(b))
            return;
        const int h = heightOf(b, ctx);
        output(b, ctx, y, h);
        y += h;
    }

    // The row is fed after the room check. A page break first prints the old page's footer and
    // resets the page totals, and only then counts this row, toward the new page. A hidden band
    // still feeds, so hidden detail rows are counted in totals.
    void place(const Band& b, const Ctx& ctx, bool feedRow = false)
    {
        if (!shown(b)) {
            if (feedRow)
                feed(ctx);
            return;
        }
        const int h = heightOf(b, ctx);
        ensure(h);
        if (feedRow)
            feed(ctx);
        output(b, ctx, y, h);
        y += h;
        bodyOnPage = true;
        // Only main rows are kept as the page footer's context, because nested tables are
        // temporary.
        if (ctx.level == 0 && ctx.row)
            lastCtx = ctx;   // main rows outlive the page; nested ones do not
    }

    // ---- items ----

    int fontIndex(const FontSpec& wanted)
    {
        FontSpec f = wanted;
        if (f.family.isEmpty())
            f.family = L.font.family.isEmpty() ? QStringLiteral("DejaVu Sans") : L.font.family;
        if (f.pointSize <= 0)
            f.pointSize = L.font.pointSize > 0 ? L.font.pointSize : 9;
        for (size_t i = 0; i < doc.fonts.size(); ++i)
            if (doc.fonts[i] == f)
                return int(i);
        doc.fonts.push_back(f);
        return int(doc.fonts.size() - 1);
    }

    // Plans are cached by band address and resolved against the table of the first context that
    // reaches them. Later tables for the same band, such as other parents' nested rows, reuse
    // those columns. In a detail band, fields without a column bind by position, counting fields
    // only: a label, a field and a field bind the two fields to columns 0 and 1.
    const Plan& planOf(const Band& b, const Ctx& ctx)
    {
        auto it = plans.find(&b);
        if (it != plans.end())
            return it->second;
        Plan p;
        const bool isDetail = isDetailBand(b);
        int position = 0;
        for (const ReportItem& item : b.items) {
            ItemPlan ip;
            ip.font = fontIndex(item.font);
            switch (item.kind) {
            case ItemKind::Label:
                // Date, time and title tokens are expanded once here, with page 0. Labels holding
                // page tokens keep their pattern until resolveDeferred.
                ip.deferred = hasPageTokens(item.text);
                ip.text = ip.deferred || !item.text.contains(QLatin1Char('%'))
                              ? item.text
                              : expandTokens(item.text, 0, 0, now, L.title);
                break;
            case ItemKind::Field:
                if (item.column.isSet())
                    ip.column = ctx.table ? item.column.resolve(*ctx.table) : -1;
                else if (isDetail)
                    ip.column = ctx.table && position < ctx.table->columnCount() ? position : -1;
                ++position;
                break;
            case ItemKind::Aggregate: {
                const auto a = accOf.find(&item);
                ip.acc = a == accOf.end() ? -1 : a->second;
                break;
            }
            case ItemKind::Image:
                if (item.column.isSet())
                    ip.column = ctx.table ? item.column.resolve(*ctx.table) : -1;
                else if (!item.image.isNull()) {
                    // A fixed picture is added to the document's images once per band, not once
                    // per row.
                    doc.images.push_back(item.image);
                    ip.image = int(doc.images.size() - 1);
                }
                break;
            case ItemKind::Line:
            case ItemKind::Box:
                break;
            }
            if (item.canGrow && item.visible && (item.kind == ItemKind::Label || item.kind == ItemKind::Field))
                p.grows = true;
            p.items.push_back(std::move(ip));
        }
        return plans.emplace(&b, std::move(p)).first->second;
    }

    // True for the main detail band or a nested query's detail band at any depth; only these bind
    // fields by position.
    bool isDetailBand(const Band& b) const
    {
        if (&b == &L.detail)
            return true;
        std::function<bool(const std::vector<ChildReport>&)> in = [&](const std::vector<ChildReport>& kids) {
            for (const auto& c : kids)
                if (&c.detail == &b || in(c.children))
                    return true;
            return false;
        };
        return in(L.children);
    }

    // A negative width stretches to the right edge, less an inset of -width - 1. With a band 10466
    // wide, x 1000 and stretch(200) (that is, -201), the width is 10466 - 1000 - 200 = 9266. It
    // never goes below 0.
    int itemWidth(const ReportItem& it) const
    {
        return it.width < 0 ? std::max(0, bandWidth - it.x - (-it.width - 1)) : it.width;
    }

    // A field with no resolved column, or a row too short for it, shows the format's null text. A
    // count is raised by 10000 to the sum's scale; when the format is not numeric, the integer
    // format is used.
    QString itemText(const ReportItem& it, const ItemPlan& ip, const Ctx& ctx) const
    {
        switch (it.kind) {
        case ItemKind::Label:
            return ip.text;
        case ItemKind::Field:
            if (ip.column >= 0 && ctx.row && ip.column < ctx.row->size())
                return formatValue((*ctx.row)[ip.column], it.format);
            return it.format.nullText;
        case ItemKind::Aggregate: {
            if (ip.acc < 0)
                return {};
            const Accumulator& a = accs[ip.acc];
            if (a.kind == AggregateKind::Count)
                return formatScaled(a.count * 10000, it.format.isNumeric() ? it.format : FieldFormat::integer());
            return formatScaled(a.sum, it.format);
        }
        default:
            return {};
        }
    }

    // Returns 0 for empty text, for widths no larger than the padding, or when no QGuiApplication
    // exists, since font metrics need one; a growing item then keeps its set height. The pixel
    // size is points × 20, so one pixel is one twip. The metrics for each font are cached.
    int textHeight(const QString& text, int font, int width)
    {
        if (text.isEmpty() || width <= 2 * kTextPadding || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 0;
        auto it = metrics.find(font);
        if (it == metrics.end()) {
            const FontSpec& f = doc.fonts[font];
            QFont q(f.family);
            q.setPixelSize(std::max(1, int(std::lround(f.pointSize * 20))));
            q.setBold(f.bold);
            q.setItalic(f.italic);
            q.setUnderline(f.underline);
            it = metrics.emplace(font, std::make_unique<QFontMetricsF>(q)).first;
        }
        // Measured a little narrower than drawn, so a screen's rounding never wraps a line more.
        const double w = (width - 2 * kTextPadding) * 0.96;
        const QRectF r = it->second->boundingRect(QRectF(0, 0, w, 1e7), Qt::TextWordWrap, text);
        // 20 twips are added below the measured text.
        return int(std::ceil(r.height())) + 20;
    }

    // Growing bands take the lowest bottom edge among their growing items, y plus the larger of
    // the set height and the text height, and never less than the band's set height.
    int heightOf(const Band& b, const Ctx& ctx)
    {
        if (!shown(b))
            return 0;
        const Plan& p = planOf(b, ctx);
        if (!p.grows)
            return b.height;
        int h = b.height;
        for (size_t k = 0; k < b.items.size(); ++k) {
            const ReportItem& it = b.items[k];
            if (!it.canGrow || !it.visible || (it.kind != ItemKind::Label && it.kind != ItemKind::Field))
                continue;
            const int th = textHeight(itemText(it, p.items[k], ctx), p.items[k].font, itemWidth(it));
            h = std::max(h, it.y + std::max(it.height, th));
        }
        return h;
    }

    // Appends the band's visible items to the current page at absolute positions: left margin plus
    // x, and the band's top plus y.
    void output(const Band& b, const Ctx& ctx, int top, int bandHeight)
    {
        const Plan& p = planOf(b, ctx);
        ReportPage& page = doc.pages.back();
        const int left = doc.page.leftMargin;
        for (size_t k = 0; k < b.items.size(); ++k) {
            const ReportItem& it = b.items[k];
            if (!it.visible)
                continue;
            const ItemPlan& ip = p.items[k];
            const int w = itemWidth(it);
            const QRect rect(left + it.x, top + it.y, w, it.height);
            switch (it.kind) {
            case ItemKind::Label:
            case ItemKind::Field:
            case ItemKind::Aggregate: {
                QString text = itemText(it, ip, ctx);
                if (w > 0 && !text.isEmpty()) {
                    PageItem pi;
                    pi.kind = PageItem::Kind::Text;
                    pi.align = it.alignment;
                    pi.font = quint16(ip.font);
                    pi.rect = rect;
                    if (it.canGrow) {
                        pi.wrap = true;
                        // Growing text is wrapped and stretched down to the band's bottom edge,
                        // which heightOf may have moved down.
                        pi.rect.setHeight(std::max(it.height, bandHeight - it.y));
                    }
                    pi.name = it.name;
                    if (ip.deferred)
                        deferred.push_back({int(doc.pages.size() - 1), page.items.size(), text});
                    pi.text = std::move(text);
                    page.items.push_back(std::move(pi));
                }
                if (it.border && w > 0) {
                    PageItem bx;
                    bx.kind = PageItem::Kind::Box;
                    bx.rect = it.canGrow ? QRect(rect.x(), rect.y(), w, std::max(it.height, bandHeight - it.y)) : rect;
                    bx.lineWidth = it.lineWidth;
                    page.items.push_back(std::move(bx));
                }
                break;
            }
            case ItemKind::Image: {
                int image = ip.image;
                if (ip.column >= 0 && ctx.row && ip.column < ctx.row->size()) {
                    // A picture bound to a column is decoded from each row's bytes and appended to
                    // the document's images every time it is drawn. Bytes that do not decode fall
                    // back to the fixed image, if any.
                    const QImage img = QImage::fromData((*ctx.row)[ip.column].toByteArray());
                    if (!img.isNull()) {
                        doc.images.push_back(img);
                        image = int(doc.images.size() - 1);
                    }
                }
                if (image < 0 || w <= 0 || it.height <= 0)
                    break;
                const QSize is = doc.images[image].size();
                // Scaled to fit and keep its shape, aligned across and centred down. A 2000×1000
                // image in a 1000×1000 box scales by 0.5 to 1000×500, 250 twips below the top.
                const double s = std::min(double(w) / is.width(), double(it.height) / is.height());
                const int iw = int(is.width() * s), ih = int(is.height() * s);
                PageItem pi;
                pi.kind = PageItem::Kind::Image;
                pi.image = image;
                pi.name = it.name;
                const int dx = it.alignment == Align::Center ? (w - iw) / 2 : it.alignment == Align::Right ? w - iw : 0;
                pi.rect = QRect(rect.x() + dx, rect.y() + (it.height - ih) / 2, iw, ih);
                page.items.push_back(std::move(pi));
                break;
            }
            case ItemKind::Line: {
                PageItem pi;
                pi.kind = PageItem::Kind::Line;
                pi.lineWidth = it.lineWidth;
                const int x1 = left + it.x;
                // A negative width ends the line at the right edge less its inset; the height is
                // the line's vertical extent.
                const int x2 = it.width < 0 ? left + bandWidth - (-it.width - 1) : x1 + it.width;
                pi.line = QLine(x1, top + it.y, x2, top + it.y + it.height);
                page.items.push_back(std::move(pi));
                break;
            }
            case ItemKind::Box: {
                PageItem pi;
                pi.kind = PageItem::Kind::Box;
                pi.lineWidth = it.lineWidth;
                pi.rect = rect;
                page.items.push_back(std::move(pi));
                break;
            }
            }
        }
        // A thin full-width rule at the band's bottom edge.
        if (b.ruled) {
            PageItem pi;
            pi.kind = PageItem::Kind::Line;
            pi.lineWidth = 10;
            pi.line = QLine(left, top + bandHeight, left + bandWidth, top + bandHeight);
            page.items.push_back(std::move(pi));
        }
    }

    // Fills each deferred label with its 1-based page number and the final page count.
    void resolveDeferred()
    {
        const int pages = doc.pageCount();
        for (const Deferred& d : deferred)
            doc.pages[d.page].items[d.item].text = expandTokens(d.pattern, d.page + 1, pages, now, L.title);
    }

    // Calls the progress callback; a false return stops pagination by throwing ReportCancelled.
    void report(qint64 done, qint64 total)
    {
        if (opt.progress && !opt.progress(done, total))
            throw ReportCancelled();
    }

    // A nested query's rows loaded once, with row positions grouped by relate key text.
    struct RelatedRows {
        bool loaded = false;
        ReportTable table;
        QHash<QString, std::vector<int>> index;
    };

    const ReportLayout& L;
    const PaginateOptions& opt;
    const QDateTime now;
    ReportDocument doc;
    const ReportTable* main = nullptr;
    int bandWidth = 0;
    int footerHeight = 0;
    int bodyBottom = 0;
    // The top of the next band on the current page, in twips from the page's top edge.
    int y = 0;
    bool bodyOnPage = false;
    int tableSerial = 0;
    Ctx lastCtx;
    Ctx currentMain;
    std::vector<Accumulator> accs;
    std::unordered_map<const ReportItem*, int> accOf;
    std::vector<int> pageScope;
    std::vector<std::vector<int>> groupScope;
    std::map<const ChildReport*, std::vector<int>> childScope;
    std::map<const ChildReport*, RelatedRows> related_;
    std::unordered_map<const Band*, Plan> plans;
    std::map<int, std::unique_ptr<QFontMetricsF>> metrics;
    std::vector<RepeatEntry> repeats;
    std::vector<Deferred> deferred;
};

} // namespace

// Copies text and replaces each % token. "Page %p of %P" on page 2 of 5 becomes "Page 2 of 5", and
// "%%" becomes "%". Dates and times use the C locale, so month and day names are English. A % that
// is last, or followed by an unknown letter, is kept as it is.
QString expandTokens(const QString& text, int page, int pages, const QDateTime& now, const QString& title)
{
    QString out;
    out.reserve(text.size() + 16);
    const QLocale c = QLocale::c();
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('%') || i + 1 >= text.size()) {
            out += ch;
            continue;
        }
        const QChar t = text[i + 1];
        switch (t.unicode()) {
        case 'p': out += QString::number(page); break;
        case 'P': out += QString::number(pages); break;
        case 'd': out += c.toString(now.date(), QStringLiteral("MM/dd/yyyy")); break;
        case 'D': out += c.toString(now.date(), QStringLiteral("dddd, MMMM d, yyyy")); break;
        case 't': out += c.toString(now.time(), QStringLiteral("h:mm AP")); break;
        case 'T': out += c.toString(now.time(), QStringLiteral("h:mm:ss AP")); break;
        case 'i': out += title; break;
        case '%': out += QLatin1Char('%'); break;
        default:
            out += ch;
            continue;   // not a token: keep the following character as it is
        }
        ++i;
    }
    return out;
}

// Each call uses a new Paginator, so no state is carried from one report to the next.
ReportDocument paginate(const ReportLayout& layout, const ReportTable& rows, const PaginateOptions& options)
{
    Paginator p(layout, options);
    return p.run(rows);
}

} // namespace school::report
