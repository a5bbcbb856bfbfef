// The school's header on reports (logo, name, address, phone) and the page margins, both
// kept in the options table.
#pragma once

#include "reports/ReportLayout.h"
#include "core/Db.h"

#include <QImage>
#include <QString>

namespace school::report {

struct SchoolHeader {
    QImage logo;        // options row 1 picture; null when there is none or it is no image
    QString name;       // row 2 Valu
    QString address;    // row 6 Valu
    QString phone;      // row 4 Valu

    static SchoolHeader read(Db& db);
};

// Fills the report header of a layout whose rows the caller binds itself: the logo into
// `image1` (when there is one), the name upper-cased into `Lbsc`, the address into `Lbadr`
// and the phone into `Lbph`. Controls the layout lacks are skipped.
void SetReportHeader(Db& db, ReportLayout& layout);
void SetReportHeader(const SchoolHeader& header, ReportLayout& layout);

// The header as a report run sets it: with `header` the three labels get the name (as
// stored), address and phone and are shown, without it they are hidden; with `logo` the
// logo goes into `image1` when there is one.
void applyHeaderFlags(const SchoolHeader& header, ReportLayout& layout, bool logo, bool showHeader);

// Top and bottom margins left at -1 take options rows 1 and 2 (Valu2, twips, default 600).
// A value that is no number, negative, or larger than a third of the page counts as 600.
PageSetup resolveMargins(Db& db, PageSetup page);

} // namespace school::report
