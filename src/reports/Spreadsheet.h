// "Export to Excel" of the list grids: the grid's headings and cells into an .xlsx workbook
// (headings bold, thin borders, widths fitted to the contents), opened afterwards with the
// system's spreadsheet program.
#pragma once

#include <QString>

#include <functional>

class QAbstractItemModel;

namespace school {

// The message shown when there is nothing to export.
inline constexpr const char* kZeroRecordsText = "Zero records to export";

// Called after each cell written: cells done and cells in all.
using ExportProgress = std::function<void(qint64 done, qint64 total)>;

// "A".."Z", "AA".."AZ", ... for a 0-based column number.
QString spreadsheetColumnName(int column);

// Writes every column of `model` (its horizontal headings in row 1, its rows below) into the
// workbook `filePath`, replacing the file only once the new one is complete. Cell types follow
// the values: numbers stay numbers, dates become dates, text (such as a mobile number with a
// leading 0) stays text. false and `error` set on failure.
bool WriteSpreadsheet(const QAbstractItemModel& model, const QString& filePath, QString* error,
                      const ExportProgress& progress = {});

struct SpreadsheetExport {
    bool ok = false;
    bool nothingToExport = false;   // zero data rows: `error` is kZeroRecordsText
    QString filePath;
    QString error;
};

// Writes the grid into a new workbook in the "Exports" folder of the data folder, named
// `baseName` + date and time, and opens it through SystemOpener. A grid without data rows is
// refused with kZeroRecordsText.
SpreadsheetExport ExportGridToSpreadsheet(const QAbstractItemModel& model, const ExportProgress& progress = {},
                                          const QString& baseName = QStringLiteral("Export"));

} // namespace school
