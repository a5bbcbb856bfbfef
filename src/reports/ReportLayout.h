// A report layout as data: bands (report header, page header, column headings, detail,
// group headers and footers, page footer, report footer) holding positioned items (labels,
// fields bound to the query's columns, sums, pictures, lines), and optionally a nested query
// printed under each row. All positions and sizes are in twips (1440 to the inch).
//
// The detail band is bound by position: its n-th field (counting fields only, from 0) shows
// the n-th column of the query, so a report's query lists its columns in the order of the
// detail fields. A query with fewer columns leaves the extra fields empty.
//
// A list report is declared in a few lines:
//
//     ReportLayout r("rptVeh", "Vehicle Report");
//     r.schoolHeader();
//     r.columns({{"VID", 600, FieldFormat::integer()}, {"Registration", 1500}, {"Driver", 2200},
//                {"Pupils", 800, FieldFormat::integer()}});
//     r.totals({3});
//     r.pageNumbers();
#pragma once

#include "reports/ReportData.h"
#include "reports/ReportFormat.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QSize>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace school::report {

constexpr int kTwipsPerInch = 1440;
constexpr int kRowHeight = 300;       // one line of 9-point text with its leading
constexpr int kFullWidth = -1;        // an item width that reaches the right edge of the printable area
// A width that reaches to `inset` twips short of the right edge (kFullWidth is stretch(0)).
constexpr int stretch(int inset) { return -(inset + 1); }

enum class Align { Left, Center, Right };

struct FontSpec {
    QString family;          // empty: the layout's family
    double pointSize = 0;    // 0: the layout's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// A column of the rows an item shows: by position or by name (names compare without case).
struct ColumnRef {
    int index = -1;
    QString name;
    ColumnRef() = default;
    ColumnRef(int i) : index(i) {}
    ColumnRef(const char* n) : name(QString::fromUtf8(n)) {}
    ColumnRef(const QString& n) : name(n) {}
    bool isSet() const { return index >= 0 || !name.isEmpty(); }
    int resolve(const ReportTable& table) const;   // -1 when the table has no such column
};

enum class ItemKind { Label, Field, Aggregate, Image, Line, Box };
enum class AggregateKind { Sum, Count };

struct ReportItem {
    ItemKind kind = ItemKind::Label;
    QString name;             // the control name screens use ("Lbsc", "Label10", "Text1")
    int x = 0;                // twips from the band's left edge
    int y = 0;                // twips from the band's top
    int width = 0;            // below 0: stretched to the right edge (see stretch()); lines: horizontal extent
    int height = kRowHeight;  // lines: vertical extent (0 for a horizontal line)
    QString text;             // a label's caption; may hold %p (page), %P (pages), %d, %D (date), %t, %T (time)
    ColumnRef column;         // what a field, sum or picture shows; unset detail fields bind by position
    FieldFormat format;
    Align alignment = Align::Left;
    FontSpec font;
    bool visible = true;
    bool canGrow = false;     // wraps its text and makes the band taller
    bool border = false;      // a thin box around the item
    int lineWidth = 15;       // lines and boxes, twips
    AggregateKind aggregate = AggregateKind::Sum;
    int rowsLevel = -1;       // aggregates: -1 the band's own rows, 0 the main rows, 1 the nested rows...
    QImage image;             // a picture item's image (or, with a column, decoded from each row)

    ReportItem& named(const QString& n) { name = n; return *this; }
    ReportItem& bold(bool on = true) { font.bold = on; return *this; }
    ReportItem& italic(bool on = true) { font.italic = on; return *this; }
    ReportItem& underline(bool on = true) { font.underline = on; return *this; }
    ReportItem& fontSize(double pt) { font.pointSize = pt; return *this; }
    ReportItem& fontFamily(const QString& f) { font.family = f; return *this; }
    ReportItem& align(Align a) { alignment = a; return *this; }
    ReportItem& withFormat(const FieldFormat& f) { format = f; return *this; }
    ReportItem& grow(bool on = true) { canGrow = on; return *this; }
    ReportItem& boxed(bool on = true) { border = on; return *this; }
    ReportItem& hidden(bool on = true) { visible = !on; return *this; }
    ReportItem& overRows(int level) { rowsLevel = level; return *this; }
};

struct Band {
    QString name;                  // "Section4" (report header), "Section1" (detail)...
    int height = 0;                // twips; grows to cover the items added
    bool visible = true;
    bool repeatOnNewPage = false;  // group and nested headers: printed again on a page that continues them
    bool newPageBefore = false;    // group headers: every group after the first starts a new page
    bool ruled = false;            // a thin line under the band
    std::deque<ReportItem> items;  // a deque: references returned below stay valid

    Band() = default;
    explicit Band(QString n) : name(std::move(n)) {}

    ReportItem& label(const QString& text, int x, int y, int width, int height = kRowHeight);
    // A field bound to a column; leave `column` empty in a detail band to bind by position.
    ReportItem& field(const ColumnRef& column, int x, int y, int width, int height = kRowHeight,
                      const FieldFormat& format = {});
    ReportItem& sum(const ColumnRef& column, int x, int y, int width, int height = kRowHeight,
                    const FieldFormat& format = FieldFormat::money());
    ReportItem& count(int x, int y, int width, int height = kRowHeight);
    ReportItem& picture(const QString& name, int x, int y, int width, int height, const QImage& image = {});
    ReportItem& line(int x1, int y1, int x2, int y2);   // x2 may be kFullWidth: to the right margin
    ReportItem& box(int x, int y, int width, int height);
    // A full-width line of text added under what the band holds (grows the band).
    ReportItem& textRow(const QString& name, const QString& text, Align align = Align::Center,
                        int height = kRowHeight);

    ReportItem* find(const QString& itemName);
    const ReportItem* find(const QString& itemName) const;
    bool isEmpty() const { return items.empty() && height == 0; }

private:
    ReportItem& add(ReportItem item);
};

// One column of a list report: heading, width and format of the detail field under it.
struct ColumnSpec {
    QString heading;
    int width = 1200;
    FieldFormat format = {};
    std::optional<Align> align = {};   // default: right for numbers, left otherwise
    QString name = {};                 // the detail field's control name; default "Text" + (n + 1)
};

struct ReportGroup {
    ColumnRef key;        // rows with the same value here form a group (the query orders them)
    Band header{QStringLiteral("Section6")};
    Band footer{QStringLiteral("Section7")};
};

// Page geometry of one report job. Margins in twips; -1 takes the top and bottom margins
// from the options table (rows 1 and 2, default 600).
struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int topMargin = -1;
    int bottomMargin = -1;
    int leftMargin = 720;
    int rightMargin = 720;

    QSize pageSize() const;                 // twips, turned for the orientation
    int printableWidth() const { return pageSize().width() - leftMargin - rightMargin; }
    QPageLayout pageLayout() const;         // paper and orientation, no margins (pages carry their own)
};

// Column headings, detail fields and totals laid out side by side. Shared by the main level
// and nested queries.
struct ColumnSet {
    std::vector<ColumnSpec> specs;
    int left = 0;                          // twips: where the first column starts
    int columnX(int n) const;              // left edge of column n
    int columnWidth(int n) const;
    Align columnAlign(int n) const;
};

// A query printed under each row of its parent: the SHAPE ... APPEND ... RELATE reports.
// Its `?` placeholders are bound, in order, from `params` columns of the parent row. Instead,
// `relate` matches the rows of one query (run once) to the parent by equal column values.
// Fixture rows (`rows`) stand in for the query in tests and in reports built from memory.
struct ChildReport {
    QString sql;
    std::vector<ColumnRef> params;
    ColumnRef relateParent;
    ColumnRef relateChild;
    std::optional<ReportTable> rows;
    Band header{QStringLiteral("ChildHeader")};   // fields see the parent row
    Band detail{QStringLiteral("Section1")};      // bound by position to the nested query
    Band footer{QStringLiteral("ChildFooter")};   // fields see the parent row; sums the nested rows
    bool printWhenEmpty = true;                   // header and footer also for a parent without rows
    std::vector<ChildReport> children;            // a further level under each nested row
    ColumnSet columnSet;

    ChildReport& columns(std::vector<ColumnSpec> specs, int left = 0);
    ChildReport& totals(const std::vector<int>& columns, const QString& caption = QStringLiteral("Total"));
    ChildReport& relate(const ColumnRef& parentColumn, const ColumnRef& childColumn);
    ChildReport& nested(const QString& sql, std::vector<ColumnRef> params = {});
};

class ReportLayout {
public:
    explicit ReportLayout(QString name = {}, QString title = {});

    QString name;            // "rptVeh"
    QString title;           // preview caption and PDF title; the school header prints it
    PageSetup page;
    FontSpec font{QStringLiteral("DejaVu Sans"), 9};
    Band reportHeader{QStringLiteral("Section4")};   // first page only
    Band pageHeader{QStringLiteral("Section2")};     // top of every page
    Band columnHeader{QStringLiteral("ColumnHeader")}; // under the page header on every page
    Band detail{QStringLiteral("Section1")};         // once per row
    Band pageFooter{QStringLiteral("Section3")};     // bottom of every page
    Band reportFooter{QStringLiteral("Section5")};   // after the last row
    std::vector<ReportGroup> groups;                 // outermost first
    std::vector<ChildReport> children;
    ColumnSet columnSet;

    // The school's header in the report header: logo `image1`, name `Lbsc`, address `Lbadr`,
    // phone `Lbph` (filled by SetReportHeader or ShowReport) and the title `lblTitle`.
    ReportLayout& schoolHeader();
    // A list report: the school's header and page numbers, landscape when asked.
    static ReportLayout list(const QString& name, const QString& title, bool landscape = false);
    // A bold caption line under the school's header, named so that a screen can fill it.
    ReportLayout& captionRow(const QString& itemName, const QString& text);
    // Headings in the column header band (bold, ruled), fields `Text1`... in the detail band.
    ReportLayout& columns(std::vector<ColumnSpec> specs, int left = 0);
    // A group on `key`: header "caption value", footer with the sums of `sums` under their columns.
    ReportGroup& groupBy(const ColumnRef& key, const QString& caption = {}, const std::vector<int>& sums = {});
    // The report footer: a rule, the caption and the sums of the given columns under them.
    ReportLayout& totals(const std::vector<int>& columns, const QString& caption = QStringLiteral("Total"));
    // "Page n of m" (or the pattern given) at the right of the page footer, with the print date at the left.
    ReportLayout& pageNumbers(const QString& pattern = QStringLiteral("Page %p of %P"));
    ChildReport& nested(const QString& sql, std::vector<ColumnRef> params = {});

    // What screens change before showing. Each returns false when the layout has no such control.
    bool setText(const QString& itemName, const QString& text);
    bool setVisible(const QString& itemName, bool visible);
    bool setImage(const QString& itemName, const QImage& image);
    ReportItem* item(const QString& itemName);      // first control of that name in any band
    const ReportItem* item(const QString& itemName) const;

    std::vector<Band*> allBands();
    std::vector<const Band*> allBands() const;
};

} // namespace school::report
