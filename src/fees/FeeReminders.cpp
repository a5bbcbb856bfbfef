/*
 * Produces fee reminders for one month, either as printed reports in the layout chosen in the
 * stored settings or as HTML voucher pages written to a folder. reminderPupils defines the common
 * selection: active pupils whose month row carries a positive balance, optionally limited by
 * class, section, minimum balance and an explicit id list. Each layout then reads its own view or
 * query for the whole month and keeps only those pupils. The settings live in numbered Options
 * rows, which are read by ReminderSettings::read and written together by saveReminderSettings.
 * Sibling vouchers first fill tagged scratch rows with each active sibling pupil's group, then
 * group them in siblingVouchers, and finally render one page per group.
 */
#include "fees/FeeReminders.h"

#include "fees/ReceiptReports.h"
#include "core/Money.h"
#include "core/Options.h"
#include "core/Refusal.h"
#include "reports/ReportError.h"
#include "reports/ReportRun.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <map>

namespace school::fees {

using namespace school::report;

namespace {

// Written into A4 of every scratch row that fillSiblingScratch inserts, and required by both reads
// in siblingVouchers, so those reads see only the sibling grouping's rows for the run.
constexpr int kSiblingMark = 2214;   // A4 of the sibling grouping's scratch rows
// A group's table is padded with blank rows up to this count; larger groups get no padding and no
// rows cut.
constexpr int kJointRows = 8;        // member rows of a joint voucher

// The C locale keeps the month abbreviation in English whatever the system locale is; an invalid
// date prints as an empty string.
QString remDay(const QDate& d)
{
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")) : QString();
}

// Escaping keeps names that contain characters such as "<" or "&" from breaking the page markup.
QString esc(const QVariant& v)
{
    return v.toString().toHtmlEscaped();
}

QString moneyCell(const QVariant& v)
{
    return Money::fromDb(v).text();
}

// The "where" of the common selection, its binds appended to `binds`.
QString selectionWhere(const ReminderFilter& f, QVariantList& binds)
{
    // Each bind is appended in the same order as its "?" in the text, which the caller's query
    // relies on when it binds the list positionally.
    QString w = QStringLiteral(" where Student.ACT = 1 and MonthFee.Mont = ?");
    binds << f.mont;
    // A zero or negative id means no class filter; the section test below works the same way.
    if (f.classId > 0) {
        w += QStringLiteral(" and Student.ClassID = ?");
        binds << f.classId;
    }
    if (f.secId > 0) {
        w += QStringLiteral(" and Student.SecID = ?");
        binds << f.secId;
    }
    // With a minimum of 500, balances of 500 and above are kept; without one, any positive balance
    // qualifies, so zero and credit balances are always left out.
    if (f.minBalance > 0) {
        w += QStringLiteral(" and MonthFee.Bal >= ?");
        binds << f.minBalance;
    } else {
        w += QStringLiteral(" and MonthFee.Bal > 0");
    }
    return w;
}

// An empty `only` means no narrowing. Otherwise the result keeps the order of `all`, and listed
// ids that are absent from `all` do not appear.
std::vector<qint64> narrowTo(std::vector<qint64> all, const std::vector<qint64>& only)
{
    if (only.empty())
        return all;
    std::vector<qint64> out;
    for (qint64 id : all)
        if (std::find(only.begin(), only.end(), id) != only.end())
            out.push_back(id);
    return out;
}

// When the column is missing, c is -1 and every row is dropped. Kept rows are moved out of t, not
// copied.
ReportTable keepPupils(ReportTable t, const std::vector<qint64>& pupils, const QString& column)
{
    const int c = t.columnIndex(column);
    std::vector<Row> kept;
    for (Row& r : t.rows)
        if (c >= 0 && std::find(pupils.begin(), pupils.end(), r[c].toLongLong()) != pupils.end())
            kept.push_back(std::move(r));
    t.rows = std::move(kept);
    return t;
}

void headingLines(ReportLayout& r, const ReminderContext& c, const QString& mont)
{
    r.captionRow(QStringLiteral("lblMonth"), QStringLiteral("Fee for the month : ") + mont);
    r.captionRow(QStringLiteral("lblDue"), QStringLiteral("Due Date : ") + remDay(c.dueDate));
    // The note line appears only when the note has some non-blank text.
    if (!c.noteText.trimmed().isEmpty())
        r.captionRow(QStringLiteral("lblNote"), QStringLiteral("NOTE : ") + c.noteText);
}

ReportDocument classicReminder(Db& db, const ReminderContext& c, const ReminderFilter& f)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptFeeRem1"), QStringLiteral("Fee Reminder"), true);
    headingLines(r, c, f.mont);
    const FieldFormat m = FieldFormat::money();
    r.columns({{QStringLiteral("ID"), 600, FieldFormat::integer()},
               {QStringLiteral("Name"), 1900},
               {QStringLiteral("Father Name"), 1900},
               {QStringLiteral("Class"), 1100},
               {QStringLiteral("Previous"), 1000, m},
               {QStringLiteral("Tot1"), 1000, m},
               {QStringLiteral("Tuition"), 1000, m},
               {QStringLiteral("Misc"), 900, m},
               {QStringLiteral("Tot2"), 1000, m},
               {QStringLiteral("Received"), 1000, m},
               {QStringLiteral("Balance"), 1000, m}});
    // Zero-based column positions: Previous through Balance get page totals, while ID, Name,
    // Father Name and Class do not.
    r.totals({4, 5, 6, 7, 8, 9, 10});
    // The view is read for the whole month and then narrowed to the selection in
    // classicReminderRows, so the class, section and balance filters still apply.
    ReportTable t = classicReminderRows(db, f);
    return RunReport(db, r, t, ReportFlags{.landscape = true});
}

// Lays out the three copies side by side in one detail band, each offset by copyWidth and named
// with the suffix 1 to 3. The field column names must match the table that bankReminderRows
// builds.
ReportLayout bankLayout(const ReminderSettings& s, const ReminderContext& c)
{
    ReportLayout r(QStringLiteral("rptBankRec"), QStringLiteral("Bank Receipts"));
    r.page.orientation = QPageLayout::Landscape;
    // Used only in the caption, so a stored 2.5 shows as "2%".
    const int p = int(s.lateFeePercent);
    Band& d = r.detail;
    const int copyWidth = 5100;
    const QStringList copies{QStringLiteral("Bank Copy"), QStringLiteral("School Copy"), QStringLiteral("Student Copy")};
    for (int k = 0; k < 3; ++k) {
        const int x = k * copyWidth;
        const QString n = QString::number(k + 1);
        int y = 0;
        d.label(QString(), x, y, copyWidth - 200, 320).named(QStringLiteral("Lbsc") + n).bold().align(Align::Center);
        y += 320;
        d.label(QString(), x, y, copyWidth - 200).named(QStringLiteral("Lbadr") + n).align(Align::Center);
        y += kRowHeight;
        d.label(QStringLiteral("Account #  ") + s.bankAccount, x, y, copyWidth - 200).bold();
        y += kRowHeight;
        d.label(copies[k], x, y, copyWidth - 200).italic().align(Align::Right);
        y += kRowHeight;
        d.label(QStringLiteral("Issue Date: ") + remDay(c.issueDate), x, y, 2500);
        d.label(QStringLiteral("Due Date: ") + remDay(c.dueDate), x + 2500, y, 2400);
        y += kRowHeight + 40;
        struct Line {
            const char* caption;
            const char* column;
            bool money;
        };
        // Each entry pairs a caption with a column of bankReminderRows' table; the money flag
        // picks both the format and the right alignment.
        const Line lines[] = {{"ID :", "STID", false},       {"Name :", "Name", false},     {"Father :", "FName", false},
                              {"Class :", "CName", false},   {"Month :", "Mont", false},    {"Adm/Prom :", "adm", true},
                              {"Tuition :", "TutionF", true}, {"Exam :", "ExamF", true},    {"Books :", "Bks", true},
                              {"Transport :", "TransF", true}, {"Hostel :", "Hostel", true}, {"Other :", "OTHF", true},
                              {"Discount :", "Disc", true},  {"Previous :", "Prev", true},  {"Received :", "Rec", true},
                              {"Payable :", "Bal", true}};
        for (const Line& l : lines) {
            d.label(QString::fromLatin1(l.caption), x, y, 2100);
            d.field(ColumnRef(QString::fromLatin1(l.column)), x + 2100, y, 2700, kRowHeight,
                    l.money ? FieldFormat::money() : FieldFormat::text())
                .align(l.money ? Align::Right : Align::Left);
            y += kRowHeight;
        }
        d.label(QStringLiteral("Late fee Fine (%1%)").arg(p), x, y, 2100);
        d.field(ColumnRef(QStringLiteral("LTF") + n), x + 2100, y, 2700, kRowHeight, FieldFormat::money())
            .align(Align::Right);
        y += kRowHeight;
        d.label(QStringLiteral("After Due Date :"), x, y, 2100).bold();
        // The first copy binds "Nbl1" and the others bind "NBl2" and "NBl3", which are exactly the
        // spellings in bankReminderRows' column list.
        d.field(ColumnRef(k == 0 ? QStringLiteral("Nbl1") : QStringLiteral("NBl") + n), x + 2100, y, 2700, kRowHeight,
                FieldFormat::money())
            .bold()
            .align(Align::Right);
        y += kRowHeight;
        // Every copy ends at the same y, so the band is that height plus a 300 margin.
        d.height = std::max(d.height, y + 300);
    }
    return r;
}

} // namespace

QString reminderLayoutCaption(ReminderLayout layout)
{
    switch (layout) {
    case ReminderLayout::Classic: return QStringLiteral("Classic");
    case ReminderLayout::General: return QStringLiteral("General");
    case ReminderLayout::Personal: return QStringLiteral("Personal Settings");
    case ReminderLayout::Html: return QStringLiteral("HTML page with Student Images            Spacing");
    case ReminderLayout::Bank: return QStringLiteral("Bank Receipts");
    case ReminderLayout::Short: return QStringLiteral("Short Receipt");
    case ReminderLayout::Doublet: return QStringLiteral("Doublet ");
    }
    // Reached only for a value outside the declared enumerators; such a value gets an empty
    // caption.
    return {};
}

ReminderSettings ReminderSettings::read(Db& db)
{
    ReminderSettings s;
    // Stored values outside the enum's range fall back to Classic, so a bad row can never yield an
    // invalid layout value.
    const qint64 layout = Options::number(db, 20, Options::Column::CHK, 0);
    s.layout = layout >= 0 && layout < kReminderLayoutCount ? ReminderLayout(layout) : ReminderLayout::Classic;
    // Text that is not a number parses as 0, and the result is clamped to the same 0..50 range
    // that saveReminderSettings enforces.
    s.htmlSpacing = int(std::clamp<qint64>(Options::text(db, 6, Options::Column::Valu2).toLongLong(), 0, 50));
    bool ok = false;
    const double p = Options::text(db, 10, Options::Column::Valu2).toDouble(&ok);
    // Unparsable text counts as 0% and a parsed value is clamped to 0..100, so the fine is never
    // negative.
    s.lateFeePercent = ok ? std::clamp(p, 0.0, 100.0) : 0.0;
    const QString account = Options::text(db, 9, Options::Column::Valu2).trimmed();
    // A blank stored account keeps whatever bankAccount ReminderSettings starts with.
    if (!account.isEmpty())
        s.bankAccount = account;
    return s;
}

void saveReminderSettings(Db& db, const UserRights& rights, const ReminderSettings& s)
{
    // The rights check and all three range checks run before the transaction opens, so a refusal
    // writes nothing. Each refusal names the screen box to return to.
    requireRight(rights, Section::FeeCreation, Right::Edit);
    if (s.htmlSpacing < 0 || s.htmlSpacing > 50)
        throw Refusal(QStringLiteral("Spacing"), QStringLiteral("The spacing is a number from 0 to 50."),
                      QStringLiteral("txtSpacing"));
    if (s.lateFeePercent < 0 || s.lateFeePercent > 100)
        throw Refusal(QStringLiteral("Late Fee Fine"), QStringLiteral("The late fee fine is a percentage from 0 to 100."),
                      QStringLiteral("txtLateFine"));
    if (s.bankAccount.size() > 200)
        throw Refusal(QStringLiteral("Bank Acc #"), QStringLiteral("The bank account number is too long."),
                      QStringLiteral("txtBankAcc"));
    // The four option writes are committed together only after the last one succeeds.
    Transaction t(db);
    Options::write(db, 20, Options::Column::CHK, int(s.layout));
    Options::write(db, 6, Options::Column::Valu2, QString::number(s.htmlSpacing));
    Options::write(db, 10, Options::Column::Valu2, QString::number(s.lateFeePercent));
    Options::write(db, 9, Options::Column::Valu2, s.bankAccount);
    t.commit();
}

std::vector<qint64> reminderPupils(Db& db, const ReminderFilter& f)
{
    QVariantList binds;
    // Ordered by id, so every layout that loops over this list, or narrows by it, works in
    // ascending pupil order.
    const QString sql = QStringLiteral("select Student.sTID from MonthFee inner join Student on Student.sTID = MonthFee.STID")
                        + selectionWhere(f, binds) + QStringLiteral(" order by Student.sTID");
    std::vector<qint64> ids;
    for (const QVariant& v : db.column(sql, binds))
        ids.push_back(v.toLongLong());
    return narrowTo(std::move(ids), f.stids);
}

ReportTable classicReminderRows(Db& db, const ReminderFilter& f)
{
    const std::vector<qint64> pupils = reminderPupils(db, f);
    ReportTable t = ReportTable::fromQuery(
        db,
        QStringLiteral("select StID, Name, FName, Clas, Prev, Tot1, TutionF, Misc, Tot2, Rec, Bal from FeeReminder "
                       "where Mont = ? order by StID"),
        {f.mont});
    return keepPupils(std::move(t), pupils, QStringLiteral("StID"));
}

ReportTable bankReminderRows(Db& db, const ReminderSettings& s, const ReminderFilter& f)
{
    // The copy carries the same filter; the selection still requires a positive balance.
    ReminderFilter positive = f;
    const std::vector<qint64> pupils = reminderPupils(db, positive);
    // coalesce makes a NULL head count as 0; without it, a single NULL would make a whole summed
    // column NULL.
    auto z = [](const char* c) { return QStringLiteral("coalesce(MonthFee.%1, 0)").arg(QLatin1String(c)); };
    // Each chained arg() fills the lowest-numbered markers still left: %1–%9 first, then %10–%18,
    // then %19–%21. The select yields 16 columns in the order of the first 16 names below, for
    // example Security through LtFine summed into OTHF.
    const QString sql =
        QStringLiteral("select Student.sTID, Student.Name, Student.FName, Classes.Name || '-' || Sect.NAME, MonthFee.Mont, "
                       "%1 + %2, %3, %4, %5 + %6, %7 + %8 + %9 + %10 + %11 + %12 + %13, %14, %15, %16, %17, %18, "
                       "%19 + %20 + %21 "
                       "from MonthFee inner join Student on Student.sTID = MonthFee.STID "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where MonthFee.Mont = ? order by Student.sTID")
            .arg(z("RegF"), z("PromotF"), z("TutionF"), z("ExamF"), z("StatF"), z("OtherF"), z("SecurityF"), z("SportF"),
                 z("EventF"))
            .arg(z("CompF"), z("BISERegFee"), z("Fine"), z("LtFine"), z("Disc"), z("Prev"), z("Rec"), z("Bal"), z("TransF"))
            .arg(z("HostelFee"), z("HostelAdm"), z("HostelProm"));
    ReportTable raw = ReportTable::fromQuery(db, sql, {f.mont});
    ReportTable t;
    t.columns = {QStringLiteral("STID"), QStringLiteral("Name"), QStringLiteral("FName"), QStringLiteral("CName"),
                 QStringLiteral("Mont"), QStringLiteral("adm"), QStringLiteral("TutionF"), QStringLiteral("ExamF"),
                 QStringLiteral("Bks"), QStringLiteral("OTHF"), QStringLiteral("Disc"), QStringLiteral("Prev"),
                 QStringLiteral("Rec"), QStringLiteral("Bal"), QStringLiteral("TransF"), QStringLiteral("Hostel"),
                 QStringLiteral("LTF1"), QStringLiteral("LTF2"), QStringLiteral("LTF3"), QStringLiteral("Nbl1"),
                 QStringLiteral("NBl2"), QStringLiteral("NBl3")};
    // Example: a stored 2.5 becomes 2 here.
    const qint64 p = qint64(s.lateFeePercent);   // the box holds a whole percentage
    for (Row& r : raw.rows) {
        // Rows are dropped when the pupil is outside the selection or when the balance, re-read as
        // Money, is not positive.
        if (std::find(pupils.begin(), pupils.end(), r[0].toLongLong()) == pupils.end())
            continue;
        const Money bal = Money::fromDb(r[13]);
        if (bal <= Money())
            continue;
        // Example: a balance of 2000 at 5% gives a late fine of 100 and an after-due amount of
        // 2100.
        const Money late = Money::units(bal.mulDivWhole(p, 100));
        const Money after = bal + late;
        Row out = r;
        // The same two amounts are appended once for each copy, filling LTF1–LTF3 and Nbl1, NBl2
        // and NBl3.
        for (int k = 0; k < 3; ++k)
            out << late.toDb();
        for (int k = 0; k < 3; ++k)
            out << after.toDb();
        t.rows.push_back(std::move(out));
    }
    return t;
}

ReportDocument runReminder(Db& db, const ReminderSettings& s, const ReminderContext& c, const ReminderFilter& f)
{
    switch (s.layout) {
    case ReminderLayout::Classic:
        return classicReminder(db, c, f);
    case ReminderLayout::General:
    case ReminderLayout::Personal:
    // These layouts reuse the fee receipt rows for the selected pupils. Doublet always uses the
    // Compact layout under its own report name, while General and Personal take the layout that
    // matches the institution code.
    case ReminderLayout::Doublet: {
        const std::vector<qint64> pupils = reminderPupils(db, f);
        ReceiptPrintSettings ps = ReceiptPrintSettings::read(db, c.session, c.dueDate);
        const ReportTable rows = feeReceiptRows(db, ps, f.mont, pupils);
        ReportLayout r = s.layout == ReminderLayout::Doublet
                             ? feeReceiptLayout(ReceiptLayout::Compact, ps, f.mont)
                             : feeReceiptLayout(receiptLayoutFor(ps.institutionCode), ps, f.mont);
        if (s.layout == ReminderLayout::Doublet)
            r.name = QStringLiteral("rptFeeReceipt12");
        return RunReport(db, r, rows);
    }
    case ReminderLayout::Bank: {
        ReportLayout r = bankLayout(s, c);
        ReportDocument doc = RunReport(db, r, bankReminderRows(db, s, f), ReportFlags{.landscape = true});
        return doc;
    }
    case ReminderLayout::Short: {
        const std::vector<qint64> pupils = reminderPupils(db, f);
        // Read for the whole month and then narrowed to the selection by StID.
        ReportTable t = ReportTable::fromQuery(
            db,
            QStringLiteral("select Mont, StID, SName, RegNo, Dat, CName, Prev, Total, GTotal, Rec, Bal from QFeeReceipt2 "
                           "where Mont = ? order by StID"),
            {f.mont});
        t = keepPupils(std::move(t), pupils, QStringLiteral("StID"));
        ReportLayout r = ReportLayout::list(QStringLiteral("rptReceiptA4"), QStringLiteral("Fee Reminder"));
        headingLines(r, c, f.mont);
        const FieldFormat m = FieldFormat::money();
        r.columns({{QStringLiteral("Month"), 900}, {QStringLiteral("ID"), 600, FieldFormat::integer()},
                   {QStringLiteral("Name"), 2600}, {QStringLiteral("Reg #"), 700},
                   {QStringLiteral("Date"), 1000, FieldFormat::date(QStringLiteral("dd-MMM-yyyy"))},
                   {QStringLiteral("Class"), 1100}, {QStringLiteral("Previous"), 900, m},
                   {QStringLiteral("Total"), 900, m}, {QStringLiteral("G. Total"), 900, m},
                   {QStringLiteral("Received"), 900, m}, {QStringLiteral("Balance"), 900, m}});
        return RunReport(db, r, t, ReportFlags{.landscape = true});
    }
    // Html, and any value outside the enum, falls through to the throw; that layout is produced by
    // writeHtmlVouchers instead.
    case ReminderLayout::Html:
        break;
    }
    throw ReportError(QStringLiteral("The HTML layout is written as a page, not printed."));
}

// ---- HTML vouchers ----------------------------------------------------------------------------------

namespace {

// Captions for the voucher month tables; index is month number minus one, the same order as
// kMonthCols.
const char* const kMonthCaps[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kMonthCols[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Builds 36 columns in month-major order, Jan due, received and balance first, so month m's part p
// sits at m*3+p. Because the select uses aggregates with no grouping, it returns exactly one row
// even when nothing matches, with zeros supplied by coalesce.
QString sessionMonthsSql(const QString& where)
{
    QStringList cols;
    for (const char* m : kMonthCols)
        for (const char* part : {"F", "R", "B"})
            cols << QStringLiteral("coalesce(sum(%1%2), 0)").arg(QLatin1String(m), QLatin1String(part));
    return QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from SessionFee where ") + where;
}

// The school name is cut to 37 characters. The paths become file URLs and are escaped, and the
// picture cell is added only when a path is given.
QString voucherHeading(const HtmlVoucherInput& in, const QString& title, const QString& picture)
{
    QString h;
    h += QStringLiteral("<table width=\"700\" border=\"0\"><tr><td width=\"80\"><img src=\"%1\" width=\"70\" height=\"70\"></td>")
             .arg(QUrl::fromLocalFile(in.monogramPath).toString().toHtmlEscaped());
    h += QStringLiteral("<td align=\"center\"><b>%1</b><br>%2<br>%3</td>")
             .arg(in.schoolName.left(37).toHtmlEscaped(), in.schoolAddress.toHtmlEscaped(), title.toHtmlEscaped());
    if (!picture.isEmpty())
        h += QStringLiteral("<td width=\"80\"><img src=\"%1\" width=\"70\" height=\"80\"></td>")
                 .arg(QUrl::fromLocalFile(picture).toString().toHtmlEscaped());
    h += QStringLiteral("</tr></table>\n");
    return h;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier page in place. Both failures throw with the path and Qt's reason.
void writeHtmlFile(const QString& path, const QString& html)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw Refusal(QStringLiteral("Error"), QStringLiteral("The page %1 cannot be written: %2").arg(path, f.errorString()));
    }
    f.write(html.toUtf8());
    if (!f.commit())
        throw Refusal(QStringLiteral("Error"), QStringLiteral("The page %1 cannot be written: %2").arg(path, f.errorString()));
}

QString ensureFolder(const QString& folder)
{
    // An empty folder is refused. mkpath creates missing parent folders and also succeeds when the
    // folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw Refusal(QStringLiteral("Error"), QStringLiteral("The folder %1 cannot be made.").arg(folder));
    return folder;
}

} // namespace

QString writeHtmlVouchers(Db& db, const ReminderSettings& s, const ReminderContext& c, const ReminderFilter& f,
                          const HtmlVoucherInput& in)
{
    const QString folder = ensureFolder(in.folder);
    const std::vector<qint64> pupils = reminderPupils(db, f);
    auto z = [](const char* col) { return QStringLiteral("coalesce(MonthFee.%1, 0)").arg(QLatin1String(col)); };
    // Result positions: 0–2 are the names and class, 3 is admission plus promotion, 4 tuition, 5
    // transport, 6 books, 7 the eleven summed other heads, 8 discount, 9 previous, and 10–12
    // total, received and balance. The tables below read these positions by number.
    const QString rowSql =
        QStringLiteral("select Student.Name, Student.FName, Classes.Name || '-' || Sect.NAME, "
                       "%1 + %2, %3, %4, %5 + %6, "
                       "%7 + %8 + %9 + %10 + %11 + %12 + %13 + %14 + %15 + %16 + %17, "
                       "%18, %19, MonthFee.Gtotal, MonthFee.Rec, MonthFee.Bal "
                       "from MonthFee inner join Student on Student.sTID = MonthFee.STID "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where MonthFee.STID = ? and MonthFee.Mont = ?")
            .arg(z("RegF"), z("PromotF"), z("TutionF"), z("TransF"), z("StatF"), z("OtherF"), z("HostelFee"),
                 z("HostelAdm"), z("HostelProm"))
            .arg(z("ExamF"), z("SecurityF"), z("SportF"), z("EventF"), z("CompF"), z("BISERegFee"), z("Fine"),
                 z("LtFine"), z("Disc"))
            .arg(z("Prev"));
    const QString monthsSql = sessionMonthsSql(QStringLiteral("STID = ? and SchSession = ?"));

    QString html = QStringLiteral("<HTML>\n<HEAD><meta charset=\"utf-8\"><TITLE>Fee Vouchers</TITLE></HEAD>\n<BODY>\n");
    int n = 0;
    for (qint64 stid : pupils) {
        const std::vector<Row> rows = db.rows(rowSql, {stid, f.mont});
        // A selected pupil without a row for the month gets no voucher and does not advance the
        // separator count.
        if (rows.empty())
            continue;
        const Row& r = rows.front();
        const std::vector<Row> months = db.rows(monthsSql, {stid, c.session});
        // The photo is looked up as "<id>.jpg" in the output folder and is shown only if that file
        // exists.
        const QString picture = QDir(folder).filePath(QString::number(stid) + QStringLiteral(".jpg"));
        html += voucherHeading(in, QStringLiteral("Fee Title :") + f.mont, QFile::exists(picture) ? picture : QString());
        html += QStringLiteral("<table width=\"700\"><tr><td>Name : %1</td><td>Father Name:%2</td><td>Class:%3</td></tr>"
                               "<tr><td>Account #: %4</td><td>Dated: %5</td><td></td></tr></table>\n")
                    .arg(esc(r[0]), esc(r[1]), esc(r[2]), QString::number(stid), remDay(c.today));
        html += QStringLiteral("<table width=\"700\" border=\"1\" cellspacing=\"0\"><tr><td valign=\"top\">"
                               "<table><tr><th>Month Name</th><th>Amount</th><th>Received</th><th>Balance</th></tr>\n");
        for (int m = 0; m < 12; ++m) {
            const auto cell = [&](int part) {
                // The months query always returns one row, so the "0" branch is a fallback only.
                return months.empty() ? QStringLiteral("0") : moneyCell(months.front()[m * 3 + part]);
            };
            html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\">%3</td>"
                                   "<td align=\"right\">%4</td></tr>\n")
                        .arg(QLatin1String(kMonthCaps[m]), cell(0), cell(1), cell(2));
        }
        html += QStringLiteral("</table></td><td valign=\"top\"><table><tr><th>Fee Title</th><th>Amount</th></tr>\n");
        const std::pair<const char*, int> lines[] = {{"Admission / Promotion", 3}, {"Tuitio Fee", 4},
                                                     {"Transport Fee", 5},         {"Books /Stationary", 6},
                                                     {"Miscellaneous", 7},         {"Discount", 8},
                                                     {"Previous Deus", 9}};
        for (const auto& [caption, col] : lines)
            html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>\n")
                        .arg(QLatin1String(caption), moneyCell(r[col]));
        html += QStringLiteral("<tr><td><b>TOTAL</b></td><td align=\"right\"><b>%1</b></td></tr>"
                               "<tr><td>Received</td><td align=\"right\">%2</td></tr>"
                               "<tr><td>Balance</td><td align=\"right\">%3</td></tr></table></td></tr></table>\n")
                    .arg(moneyCell(r[10]), moneyCell(r[11]), moneyCell(r[12]));
        // The school's short copy.
        html += QStringLiteral("<table width=\"700\" border=\"1\" cellspacing=\"0\"><tr><td>Month Title :%1</td>"
                               "<td>Account #:%2</td><td>Dated:%3</td></tr><tr><td>Name : %4</td><td>Father Name:%5</td>"
                               "<td>Class:%6</td></tr><tr><td>Total: %7</td><td>Received: %8</td><td>Net Balance:  %9</td>"
                               "</tr></table><p align=\"right\">Account Officer</p>\n")
                    .arg(f.mont.toHtmlEscaped(), QString::number(stid), remDay(c.today), esc(r[0]), esc(r[1]), esc(r[2]),
                         moneyCell(r[10]), moneyCell(r[11]), moneyCell(r[12]));
        ++n;
        // The separator follows the 1st, 3rd and later odd vouchers, so vouchers print in pairs.
        // For example, with spacing 3, voucher 1 is followed by a rule and three line breaks
        // before voucher 2 starts.
        if (n % 2 == 1) {
            html += QStringLiteral("<hr width=\"700\">");
            for (int i = 0; i < s.htmlSpacing; ++i)
                html += QStringLiteral("<br>");
            html += QLatin1Char('\n');
        }
    }
    html += QStringLiteral("</BODY>\n</HTML>\n");
    // A fixed file name, so each run replaces the previous page.
    const QString path = QDir(folder).filePath(QStringLiteral("Receipt1.htm"));
    writeHtmlFile(path, html);
    return path;
}

// ---- sibling groups ---------------------------------------------------------------------------------

void fillSiblingScratch(Db& db, GeneralScratch& scratch, const QString& workstation)
{
    // Scratch columns: SNO holds the sibling group, RNo the pupil, A1 the class id, Name1 the
    // workstation cut to 250 characters, and A4 the mark. Clearing and inserting share one
    // transaction.
    Transaction t(db);
    scratch.clear();
    const std::vector<Row> members = db.rows(QStringLiteral(
        "select Sibling.SBGID, Student.sTID, Student.ClassID from Sibling inner join Student on Student.sTID = Sibling.STID "
        "where Student.ACT = 1 order by Student.ClassID desc, Student.sTID"));
    std::vector<QVariantList> rows;
    rows.reserve(members.size());
    for (const Row& m : members)
        rows.push_back({scratch.runId(), m[0], m[1], m[2], workstation.left(250), kSiblingMark});
    db.execMany(QStringLiteral("insert into General (RunID, SNO, RNo, A1, Name1, A4) values (?, ?, ?, ?, ?, ?)"), rows);
    t.commit();
}

std::vector<SiblingVoucher> siblingVouchers(Db& db, const GeneralScratch& scratch, bool grouped)
{
    std::vector<SiblingVoucher> out;
    // Groups appear in the order their first row arrives, and rows are sorted by class descending
    // and then pupil. Example: rows (group 7, pupil 12), (group 3, pupil 9) and (group 7, pupil
    // 15) give [{7, [12, 15]}, {3, [9]}].
    if (grouped) {
        const std::vector<Row> rows = db.rows(
            QStringLiteral("select SNO, RNo from General where RunID = ? and A4 = ? order by A1 desc, RNo"),
            {scratch.runId(), kSiblingMark});
        // Maps each group id to its index in out, so later members join the voucher already
        // started.
        std::map<qint64, size_t> at;
        for (const Row& r : rows) {
            const qint64 g = r[0].toLongLong();
            auto it = at.find(g);
            if (it == at.end()) {
                at.emplace(g, out.size());
                out.push_back({g, {r[1].toLongLong()}});
            } else {
                out[it->second].members.push_back(r[1].toLongLong());
            }
        }
        return out;
    }
    // Each active pupil with no sibling row becomes its own voucher with group 0. The "is not
    // null" test matters because a NULL inside "not in" would make the condition match no pupil.
    const QVariantList singles = db.column(
        QStringLiteral("select sTID from Student where ACT = 1 and sTID not in "
                       "(select RNo from General where RunID = ? and A4 = ? and RNo is not null) order by ClassID desc, sTID"),
        {scratch.runId(), kSiblingMark});
    for (const QVariant& v : singles)
        out.push_back({0, {v.toLongLong()}});
    return out;
}

QString writeSiblingVouchers(Db& db, const ReminderContext& c, const QString& mont, bool grouped,
                             const HtmlVoucherInput& in, const QString& workstation)
{
    const QString folder = ensureFolder(in.folder);
    GeneralScratch scratch(db);
    fillSiblingScratch(db, scratch, workstation);
    const std::vector<SiblingVoucher> vouchers = siblingVouchers(db, scratch, grouped);
    auto z = [](const char* col) { return QStringLiteral("coalesce(MonthFee.%1, 0)").arg(QLatin1String(col)); };
    // Positions 3–11 are the nine money cells in the order of the table headings: tuition,
    // transport, admission plus promotion, exam, BISE, hostel, the other heads minus discount plus
    // fines, previous, and Gtotal; position 12 is the father name. The left join still returns a
    // pupil who has no month row, with zeros in the coalesced heads.
    const QString memberSql =
        QStringLiteral("select Student.sTID, Student.Name, Classes.Name || '-' || Sect.NAME, %1, %2, %3 + %4, %5, %6, "
                       "%7 + %8 + %9, "
                       "%10 + %11 + %12 + %13 + %14 + %15 - %16 + %17 + %18, %19, MonthFee.Gtotal, Student.FName "
                       "from Student left join MonthFee on MonthFee.STID = Student.sTID and MonthFee.Mont = ? "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where Student.sTID = ?")
            .arg(z("TutionF"), z("TransF"), z("RegF"), z("PromotF"), z("ExamF"), z("BISERegFee"), z("HostelFee"),
                 z("HostelAdm"), z("HostelProm"))
            .arg(z("SecurityF"), z("SportF"), z("EventF"), z("CompF"), z("StatF"), z("OtherF"), z("Disc"), z("Fine"),
                 z("LtFine"))
            .arg(z("Prev"));
    QString html = QStringLiteral("<HTML>\n<HEAD><meta charset=\"utf-8\"><TITLE>Sibling Vouchers</TITLE></HEAD>\n<BODY>\n");
    for (const SiblingVoucher& v : vouchers) {
        std::vector<Row> members;
        for (qint64 stid : v.members) {
            // The month is bound first because its "?" sits in the join condition, ahead of the
            // pupil's "?" in the where clause.
            std::vector<Row> r = db.rows(memberSql, {mont, stid});
            if (!r.empty())
                members.push_back(r.front());
        }
        // A group none of whose members returns a row produces no voucher.
        if (members.empty())
            continue;
        html += voucherHeading(in, QStringLiteral("Fee Title :") + mont, QString());
        html += QStringLiteral("<p>Father Name : %1 &nbsp; Issue Date:%2 &nbsp; Due Date:  %3</p>\n")
                    .arg(esc(members.front()[12]), remDay(c.today), remDay(c.dueDate));
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" width=\"700\"><tr><th>STID</th><th>Name</th>"
                               "<th>Class</th><th>T.Fee</th><th>Transp</th><th>Adm/Prom</th><th>Exam</th><th>Reg.F</th>"
                               "<th>Hostel.F</th><th>Books/Other</th><th>Arrears</th><th>Total</th></tr>\n");
        // sums[k-3] collects column k, so the nine totals line up under the nine money headings.
        std::vector<Money> sums(9);
        int shown = 0;
        for (const Row& m : members) {
            // Names are cut to 23 characters to fit the column.
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td>").arg(esc(m[0]), m[1].toString().left(23).toHtmlEscaped(), esc(m[2]));
            for (int k = 3; k <= 11; ++k) {
                sums[k - 3] += Money::fromDb(m[k]);
                html += QStringLiteral("<td align=\"right\">%1</td>").arg(moneyCell(m[k]));
            }
            html += QStringLiteral("</tr>\n");
            ++shown;
        }
        for (; shown < kJointRows; ++shown)
            html += QStringLiteral("<tr class=\"empty\"><td>&nbsp;</td><td></td><td></td><td></td><td></td><td></td><td></td>"
                                   "<td></td><td></td><td></td><td></td><td></td></tr>\n");
        html += QStringLiteral("<tr><td></td><td><b>Total</b></td><td></td>");
        for (const Money& s : sums)
            html += QStringLiteral("<td align=\"right\"><b>%1</b></td>").arg(s.text());
        html += QStringLiteral("</tr></table>\n");
        // The group's months of the session, summed over its members.
        QStringList ids;
        QVariantList binds;
        // Adds one placeholder per member and binds ids in the same order. The session is bound
        // last to match the trailing "SchSession = ?".
        for (qint64 id : v.members) {
            ids << QStringLiteral("?");
            binds << id;
        }
        binds << c.session;
        const std::vector<Row> months =
            db.rows(sessionMonthsSql(QStringLiteral("STID in (") + ids.join(QLatin1Char(',')) + QStringLiteral(") and SchSession = ?")),
                    binds);
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\"><tr><th colspan=\"4\"> Previous Fee Details</th></tr>"
                               "<tr><th>Month</th><th>Amt</th><th>Rec</th><th>Balance</th></tr>\n");
        for (int m = 0; m < 12; ++m)
            html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\">%3</td><td align=\"right\">%4</td></tr>\n")
                        .arg(QLatin1String(kMonthCaps[m]), moneyCell(months.front()[m * 3]), moneyCell(months.front()[m * 3 + 1]),
                             moneyCell(months.front()[m * 3 + 2]));
        html += QStringLiteral("</table><hr width=\"700\">\n");
    }
    html += QStringLiteral("</BODY>\n</HTML>\n");
    const QString path =
        QDir(folder).filePath(grouped ? QStringLiteral("ReceiptLTHL1.htm") : QStringLiteral("ReceiptLTHL2.htm"));
    writeHtmlFile(path, html);
    return path;
}

ReportDocument runSiblingShortReceipt(Db& db, qint64 group, const QString& mont, const QDate& today)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptRecSibling1"), QStringLiteral("Sibling Fee Receipt"));
    r.captionRow(QStringLiteral("Label7"), mont);
    r.captionRow(QStringLiteral("Label10"), remDay(today));
    const FieldFormat m = FieldFormat::money();
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 3000},
               {QStringLiteral("Class"), 1600}, {QStringLiteral("Previous"), 1100, m},
               {QStringLiteral("Total"), 1100, m}, {QStringLiteral("Received"), 1100, m},
               {QStringLiteral("Balance"), 1100, m}});
    // Totals cover Previous, Total, Received and Balance, the zero-based columns 3 to 6.
    r.totals({3, 4, 5, 6});
    return RunReport(db, r,
                     QStringLiteral("select StID, SName, CName, Prev, GTotal, Rec, Bal from QFeeReceipt3 "
                                    "where SBGID = ? and Mont = ? order by StID"),
                     {group, mont});
}

} // namespace school::fees
