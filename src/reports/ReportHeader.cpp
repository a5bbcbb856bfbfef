/*
 * Reads the school's header and page margins from the options table and copies them into a
 * ReportLayout by control name. SchoolHeader::read collects the logo, name, address and phone
 * once. SetReportHeader and applyHeaderFlags then write them into the image1, Lbsc, Lbadr and Lbph
 * controls. resolveMargins fills only the margins that are still negative.
 */
#include "reports/ReportHeader.h"

#include "core/Options.h"

namespace school::report {

namespace {

constexpr int kDefaultMargin = 600;

int marginFrom(Db& db, int sno, int pageHeight)
{
    bool ok = false;
    const double v = Options::value(db, sno, Options::Column::Valu2).trimmed().toDouble(&ok);
    // A stored margin is rejected when it is not a number, is negative, or is more than a third of
    // the page height. On a page 16838 twips tall the limit is about 5613.
    if (!ok || v < 0 || v > pageHeight / 3.0)
        return kDefaultMargin;
    // Rounded half away from zero, so 600.5 becomes 601.
    return int(Money::roundHalfAway(v));
}

} // namespace

SchoolHeader SchoolHeader::read(Db& db)
{
    SchoolHeader h;
    const QByteArray bytes = Options::picture(db, 1);
    // Bytes that do not decode leave the logo null, and both setters then skip it.
    if (!bytes.isEmpty())
        h.logo = QImage::fromData(bytes);
    h.name = Options::text(db, 2, Options::Column::Valu);
    h.address = Options::text(db, 6, Options::Column::Valu);
    h.phone = Options::text(db, 4, Options::Column::Valu);
    return h;
}

void SetReportHeader(const SchoolHeader& header, ReportLayout& layout)
{
    if (!header.logo.isNull())
        layout.setImage(QStringLiteral("image1"), header.logo);
    // Unlike applyHeaderFlags, this upper-cases the name.
    layout.setText(QStringLiteral("Lbsc"), header.name.toUpper());
    layout.setText(QStringLiteral("Lbadr"), header.address);
    layout.setText(QStringLiteral("Lbph"), header.phone);
}

void SetReportHeader(Db& db, ReportLayout& layout)
{
    SetReportHeader(SchoolHeader::read(db), layout);
}

void applyHeaderFlags(const SchoolHeader& header, ReportLayout& layout, bool logo, bool showHeader)
{
    const QString labels[] = {QStringLiteral("Lbsc"), QStringLiteral("Lbadr"), QStringLiteral("Lbph")};
    if (showHeader) {
        layout.setText(labels[0], header.name);
        layout.setText(labels[1], header.address);
        layout.setText(labels[2], header.phone);
    }
    // Visibility is set on every call, but texts are written only when shown, so hiding the labels
    // keeps whatever text they already had.
    for (const QString& l : labels)
        layout.setVisible(l, showHeader);
    // Without `logo`, image1 keeps whatever image the layout already had.
    if (logo && !header.logo.isNull())
        layout.setImage(QStringLiteral("image1"), header.logo);
}

PageSetup resolveMargins(Db& db, PageSetup page)
{
    const int h = page.pageSize().height();
    // Any negative margin counts as unset, not just -1.
    if (page.topMargin < 0)
        page.topMargin = marginFrom(db, 1, h);
    if (page.bottomMargin < 0)
        page.bottomMargin = marginFrom(db, 2, h);
    return page;
}

} // namespace school::report
