// Paints the pages of a report: onto any QPainter (preview), into a PDF file, onto a printer.
#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportPaginator.h"

#include <QImage>
#include <QPainter>

class QPrinter;

namespace school::report {

// Paints one page with the paper's top-left corner at the painter's origin, for a device
// of `dpiX` by `dpiY` dots per inch.
void paintPage(QPainter& painter, const ReportDocument& doc, int page, double dpiX, double dpiY);

// One page as a white image at `dpi` (the preview).
QImage renderPage(const ReportDocument& doc, int page, double dpi);

// Writes every page into a PDF file of the document's paper and orientation.
// Throws ReportError when the file cannot be written, ReportCancelled from `progress`.
void writePdf(const ReportDocument& doc, const QString& path, const ReportProgress& progress = {});

// Prints on the printer as it is set up (chosen in a print dialog or the default one): the
// document's paper and orientation, the printer's page range when one was chosen.
// Throws ReportError when the printer cannot start, ReportCancelled from `progress`.
void printDocument(const ReportDocument& doc, QPrinter& printer, const ReportProgress& progress = {});

} // namespace school::report
