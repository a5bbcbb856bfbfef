/*
 * Turns any item model into an .xlsx workbook through libxlsxwriter. cellOf reads each cell's edit
 * value and picks number, date, date-time or text, and Formats hands out one shared format per
 * kind and alignment. WriteSpreadsheet writes the headings, then the rows, into a hidden temporary
 * file beside the target, fits the widths, closes the workbook and only then copies its bytes over
 * the target through QSaveFile. ExportGridToSpreadsheet picks a new, sanitised, time-stamped name
 * in the Exports folder under the documents folder, writes there and hands the file to
 * SystemOpener.
 */
#include "reports/Spreadsheet.h"

#include "reports/GridModel.h"
#include "reports/HtmlDocument.h"
#include "reports/SystemOpener.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <map>

namespace school {

namespace {

// Worksheet row and column limits and the longest text one cell holds; WriteSpreadsheet refuses
// grids beyond the first two, and utf8Text cuts text to the third.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;
// Integers outside ±999999999999999 are written as their full text, so a 16-digit value keeps
// every digit instead of being rounded as a number.
constexpr qint64 kLargestExactNumber = 999999999999999LL;   // 15 digits: what a sheet keeps exactly
// Upper bound on a fitted column width, in characters, so one long cell cannot make a column span
// the screen.
constexpr double kMaxWidth = 60;

enum class Kind { Text, Number, Date, DateTime };

// One model cell ready to write: `kind` chooses which of `number`, `when` or `text` is written,
// while `text` is also what the column width is measured on.
struct Cell {
    Kind kind = Kind::Text;
    QString text;        // shown text: for width and for Text cells
    double number = 0;
    QDateTime when;
};

bool isIntegerType(int id)
{
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong
        || id == QMetaType::Short || id == QMetaType::UShort;
}

// Decides a cell's kind from its EditRole value and keeps the DisplayRole text for width. Integers
// within 15 digits and finite doubles become numbers, and valid dates from year 1900 on become
// dates. Earlier dates, out-of-range integers and every other type fall through to text.
Cell cellOf(const QAbstractItemModel& model, const QModelIndex& index)
{
    Cell c;
    QVariant v = model.data(index, Qt::EditRole);
    const QString shown = model.data(index, Qt::DisplayRole).toString();
    c.text = shown;
    if (!v.isValid() || v.isNull()) {
        // Shown as the grid shows it; a plain number (the 0 of a NULL) stays a number.
        static const QRegularExpression plainNumber(QStringLiteral("^-?(0|[1-9]\\d{0,14})(\\.\\d+)?$"));
        // Only plain numbers without a leading zero match: "0", "-12" and "3.50" become numbers,
        // while "0712" fails after its first 0 and stays text.
        if (plainNumber.match(shown).hasMatch()) {
            c.kind = Kind::Number;
            c.number = shown.toDouble();
        }
        return c;
    }
    const int id = v.metaType().id();
    if (isIntegerType(id)) {
        const qint64 n = v.toLongLong();
        // Bigger integers keep their own toString text; the shown text could be formatted
        // differently.
        if (n >= -kLargestExactNumber && n <= kLargestExactNumber) {
            c.kind = Kind::Number;
            c.number = double(n);
        } else {
            c.text = v.toString();
        }
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = v.toDouble();
        // NaN and infinity stay Text and are written as the grid shows them.
        if (std::isfinite(d)) {
            c.kind = Kind::Number;
            c.number = d;
        }
    } else if (id == QMetaType::QDate && v.toDate().isValid() && v.toDate().year() >= 1900) {
        // Stored as the date at midnight, so a Date and a DateTime both reach the sheet through
        // toLxw.
        c.kind = Kind::Date;
        c.when = QDateTime(v.toDate(), QTime(0, 0));
        c.text = v.toDate().toString(Qt::ISODate);
    } else if (id == QMetaType::QDateTime && v.toDateTime().isValid() && v.toDateTime().date().year() >= 1900) {
        c.kind = Kind::DateTime;
        c.when = v.toDateTime();
        c.text = c.when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    } else if (id == QMetaType::QByteArray) {
        c.text = shown;
    } else {
        c.text = v.toString();
    }
    return c;
}

// Right is tested before centre and centre before left, so a value with several horizontal bits
// set takes the first match; without any, the format sets no alignment.
lxw_format_alignments horizontalAlignment(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (a & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (a & Qt::AlignLeft)
        return LXW_ALIGN_LEFT;
    return LXW_ALIGN_NONE;
}

// One workbook's formats: by cell kind and horizontal alignment, created when first needed.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : m_wb(wb) {}
    lxw_format* heading()
    {
        if (!m_heading) {
            m_heading = workbook_add_format(m_wb);
            format_set_bold(m_heading);
            format_set_border(m_heading, LXW_BORDER_THIN);
        }
        return m_heading;
    }
    // Keyed on (kind, alignment): each distinct pair creates one workbook format, and later cells
    // reuse it, so a sheet of any size needs at most a few formats. Date kinds add a number format
    // so the serial value shows as a date.
    lxw_format* cell(Kind kind, lxw_format_alignments align)
    {
        const auto key = std::make_pair(int(kind), int(align));
        auto it = m_cells.find(key);
        if (it != m_cells.end())
            return it->second;
        lxw_format* f = workbook_add_format(m_wb);
        format_set_border(f, LXW_BORDER_THIN);
        if (align != LXW_ALIGN_NONE)
            format_set_align(f, uint8_t(align));
        if (kind == Kind::Date)
            format_set_num_format(f, "yyyy-mm-dd");
        else if (kind == Kind::DateTime)
            format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
        m_cells.emplace(key, f);
        return f;
    }
private:
    lxw_workbook* m_wb;
    lxw_format* m_heading = nullptr;
    std::map<std::pair<int, int>, lxw_format*> m_cells;
};

// Cuts at 32767 UTF-16 units before encoding, matching the per-cell text limit.
QByteArray utf8Text(const QString& text)
{
    return (text.size() > kMaxTextLength ? text.left(kMaxTextLength) : text).toUtf8();
}

lxw_datetime toLxw(const QDateTime& t)
{
    lxw_datetime d;
    d.year = t.date().year();
    d.month = t.date().month();
    d.day = t.date().day();
    d.hour = t.time().hour();
    d.min = t.time().minute();
    // Milliseconds travel as a fraction of the second: 12 s 250 ms gives 12.25.
    d.sec = t.time().second() + t.time().msec() / 1000.0;
    return d;
}

QString lxwMessage(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

// Bijective base 26 with no zero digit. Column 27: n = 28, rem 1 gives "B", n = 1, rem 0 gives
// "A", result "AB". Column 25: n = 26, rem 25 gives "Z", n = 0, result "Z". A negative column
// gives "".
QString spreadsheetColumnName(int column)
{
    if (column < 0)
        return {};
    QString name;
    int n = column + 1;
    while (n > 0) {
        const int rem = (n - 1) % 26;
        name.prepend(QChar(char16_t(u'A' + rem)));
        n = (n - 1) / 26;
    }
    return name;
}

bool WriteSpreadsheet(const QAbstractItemModel& model, const QString& filePath, QString* error,
                      const ExportProgress& progress)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // rows + 1 because the headings take worksheet row 0 and data starts at row 1.
    if (rows + 1 > kMaxRows || columns > kMaxColumns)
        return fail(QStringLiteral("The grid has more rows or columns than a worksheet can hold."));

    // The temporary file sits in the target's folder with a leading "." and a random suffix. It is
    // opened only to reserve the name and closed again, so workbook_new can create it by path.
    const QFileInfo target(filePath);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
                        + QStringLiteral("-XXXXXX.xlsx"));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write in %1: %2")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();

    const QByteArray tempName = QFile::encodeName(tempPath);
    lxw_workbook* wb = workbook_new(tempName.constData());
    if (!wb)
        return fail(QStringLiteral("Cannot start the workbook %1").arg(QDir::toNativeSeparators(tempPath)));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    Formats formats(wb);

    // Width per column is the longest line of any heading or cell, counting each '\n'-separated
    // part on its own.
    std::vector<double> widths(size_t(columns), 0);
    auto widen = [&widths](int col, const QString& text) {
        double w = 0;
        for (const QString& part : text.split(QLatin1Char('\n')))
            w = qMax(w, double(part.size()));
        widths[size_t(col)] = qMax(widths[size_t(col)], w);
    };

    std::vector<lxw_format_alignments> aligns(size_t(columns), LXW_ALIGN_NONE);
    const auto* grid = qobject_cast<const GridModel*>(&model);
    for (int col = 0; col < columns; ++col) {
        // The alignment of row 0 stands for the whole column, and is read only when the GridModel
        // reports one for that column.
        if (grid && grid->hasColumnAlignment(col) && model.rowCount() > 0) {
            const QVariant a = model.data(model.index(0, col), Qt::TextAlignmentRole);
            aligns[size_t(col)] = horizontalAlignment(Qt::Alignment(a.toInt()));
        }
        const QString heading = model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        worksheet_write_string(ws, 0, lxw_col_t(col), utf8Text(heading).constData(), formats.heading());
        widen(col, heading);
    }

    lxw_error status = LXW_NO_ERROR;
    // 64-bit so rows × columns cannot overflow: the limits allow about 1048575 × 16384 cells.
    const qint64 total = qint64(rows) * columns;
    qint64 done = 0;
    // Both loops stop at the first write error; the rest of the grid is skipped.
    for (int row = 0; row < rows && status == LXW_NO_ERROR; ++row) {
        for (int col = 0; col < columns && status == LXW_NO_ERROR; ++col) {
            const Cell c = cellOf(model, model.index(row, col));
            lxw_format* f = formats.cell(c.kind, aligns[size_t(col)]);
            const auto r = lxw_row_t(row + 1);
            const auto k = lxw_col_t(col);
            switch (c.kind) {
            case Kind::Number:
                status = worksheet_write_number(ws, r, k, c.number, f);
                break;
            case Kind::Date:
            case Kind::DateTime: {
                lxw_datetime d = toLxw(c.when);
                status = worksheet_write_datetime(ws, r, k, &d, f);
                break;
            }
            case Kind::Text:
                status = c.text.isEmpty() ? worksheet_write_blank(ws, r, k, f)
                                          : worksheet_write_string(ws, r, k, utf8Text(c.text).constData(), f);
                break;
            }
            widen(col, c.text);
            ++done;
            if (progress)
                progress(done, total);
        }
    }
    // Two characters of padding, capped: a longest entry of 10 gives 12, one of 80 gives 60.
    for (int col = 0; col < columns; ++col)
        worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), qMin(kMaxWidth, widths[size_t(col)] + 2), nullptr);

    // Closing runs even after a write error, so the workbook is freed; its own error is reported
    // only when no earlier one was.
    const lxw_error closed = workbook_close(wb);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        QFile::remove(tempPath);
        return fail(lxwMessage(status));
    }
    // Swap the finished workbook in whole: a reader never sees half a file.
    QFile finished(tempPath);
    // Target written through QSaveFile; the temporary file is removed on every path from here on.
    QSaveFile out(target.absoluteFilePath());
    if (!finished.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        const QString why = finished.isOpen() ? out.errorString() : finished.errorString();
        QFile::remove(tempPath);
        return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(target.absoluteFilePath()), why));
    }
    const QByteArray bytes = finished.readAll();
    finished.close();
    QFile::remove(tempPath);
    if (out.write(bytes) != bytes.size() || !out.commit())
        return fail(QStringLiteral("Cannot write %1: %2")
                        .arg(QDir::toNativeSeparators(target.absoluteFilePath()), out.errorString()));
    return true;
}

// Refuses a grid with no rows before any folder or file is made, and sets `nothingToExport` so
// callers can tell this apart from a failure.
SpreadsheetExport ExportGridToSpreadsheet(const QAbstractItemModel& model, const ExportProgress& progress,
                                          const QString& baseName)
{
    SpreadsheetExport result;
    if (model.rowCount() == 0) {
        result.nothingToExport = true;
        result.error = QString::fromLatin1(kZeroRecordsText);
        return result;
    }
    QString error;
    const QString root = ensureDocumentFolder(DocumentFolder::Documents, &error);
    const QString folder = root.isEmpty() ? QString() : QDir(root).filePath(QStringLiteral("Exports"));
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        result.error = error.isEmpty() ? QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder))
                                       : error;
        return result;
    }
    // A name that is only letters, digits, spaces, '-' and '_', so it stays inside the folder.
    QString base = baseName;
    // "Fees/Term 1" becomes "Fees_Term 1"; a name that trims to nothing falls back to "Export".
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Export");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("%1 %2.xlsx").arg(base, stamp));
    // When a file of that name and second exists, "-2", "-3", ... is appended until the name is
    // free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2-%3.xlsx").arg(base, stamp).arg(n));

    if (!WriteSpreadsheet(model, path, &result.error, progress))
        return result;
    result.ok = true;
    result.filePath = path;
    // The opener's result is ignored: the export counts as done once the file is written.
    SystemOpener::instance().open(path);
    return result;
}

} // namespace school
