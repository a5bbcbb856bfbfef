/*
 * Builds the fee receipts and a pupil's fee lists as report layouts and runs them through
 * RunReport. The full receipt is made in two steps. First, feeReceiptRows flattens each pupil's
 * MonthFee row, the month's RecDetail receipts and up to twelve SessionFee months into one wide
 * row whose values follow receiptColumns in order. Then feeReceiptLayout places fields that name
 * those columns. ReceiptPrintSettings::read gathers the option values both steps consult, and its
 * institution code picks one of three layouts. The other reports pair a query with a layout
 * directly, sharing the school heading, the caption-and-field helpers and the receipt-identity
 * columns.
 */
#include "fees/ReceiptReports.h"

#include "fees/FeeHeads.h"
#include "reports/NumberInWords.h"
#include "reports/ReportError.h"
#include "reports/ReportHeader.h"
#include "reports/ReportRun.h"
#include "core/Options.h"

#include <QLocale>
#include <map>

namespace school::fees {

using namespace school::report;

namespace {

// Sets the number of month slots on a receipt. receiptColumns declares Mon, F, R and B columns for
// each slot, feeReceiptRows fills or pads exactly that many, and feeReceiptLayout draws that many
// rows.
constexpr int kMonthsOnReceipt = 12;

QString dayText(const QDate& d)
{
    // The C locale keeps month abbreviations independent of the machine's locale. An invalid or
    // null date gives an empty string, so a missing due or receipt date prints blank.
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")) : QString();
}

FieldFormat amount()
{
    // This is the shared amount format, so every money field and column in this file prints alike.
    return FieldFormat::number(0, true);
}

FieldFormat day()
{
    return FieldFormat::date(QStringLiteral("dd-MMM-yyyy"));
}

// A caption and the field beside it.
void captioned(Band& b, const QString& caption, const ColumnRef& column, int x, int y, int captionWidth, int valueWidth,
               const FieldFormat& format = {}, const QString& name = {})
{
    // The field starts at x + captionWidth, right after the caption. formLines relies on the field
    // being the band's last item after this call.
    b.label(caption, x, y, captionWidth).bold();
    ReportItem& f = b.field(column, x + captionWidth, y, valueWidth, kRowHeight, format);
    if (!name.isEmpty())
        f.named(name);
}

// The school's heading at the top of a band: logo, name, address, phone, an extra line, a title.
int schoolHeading(Band& b, const QString& title, const QString& extra)
{
    // The logo and the three text labels are created empty and carry names, so their content can
    // be set by name later, as runShortReceipt does with setText for its second copy.
    b.picture(QStringLiteral("image1"), 0, 0, 900, 900);
    b.label(QString(), 1000, 0, stretch(1000), 420).named(QStringLiteral("Lbsc")).bold().fontSize(14).align(Align::Center);
    b.label(QString(), 1000, 420, stretch(1000), 280).named(QStringLiteral("Lbadr")).align(Align::Center);
    b.label(QString(), 1000, 700, stretch(1000), 280).named(QStringLiteral("Lbph")).align(Align::Center);
    // The title's position depends on the optional extra line: y stays 980 without it and becomes
    // 1260 with it.
    int y = 980;
    if (!extra.trimmed().isEmpty()) {
        b.label(extra, 1000, y, stretch(1000), 280).named(QStringLiteral("lblExtra")).align(Align::Center);
        y += 280;
    }
    b.label(title, 0, y + 40, kFullWidth, 380).named(QStringLiteral("lblTitle")).bold().underline().fontSize(12)
        .align(Align::Center);
    // Returns the height used, 1460 without the extra line or 1740 with it, so callers can place
    // what follows below the heading.
    return y + 480;
}

// Defaults to portrait; only the fee register and the sibling total pass true.
ReportFlags headerFlags(bool landscape = false)
{
    ReportFlags f;
    f.landscape = landscape;
    return f;
}

// Reads columns of a row by name (PostgreSQL hands names back in lower case).
struct NamedRow {
    const ReportTable& t;
    const Row& r;
    QVariant operator()(const char* name) const
    {
        // An unknown column name gives a null QVariant instead of an index error, so a column
        // absent from the query reads as empty, and sc hands that null to Money::fromDb.
        const int i = t.columnIndex(QString::fromLatin1(name));
        return i >= 0 ? r[i] : QVariant();
    }
    Money sc(const char* name) const { return Money::fromDb((*this)(name)); }
    // Returns the first listed value that is non-empty after trimming and is not the text None,
    // otherwise None. For the admission head, RegFc wins over Promotc when both are set.
    QString label(std::initializer_list<const char*> names) const
    {
        for (const char* n : names) {
            const QString l = (*this)(n).toString().trimmed();
            if (!l.isEmpty() && l != QLatin1String("None"))
                return l;
        }
        return QStringLiteral("None");
    }
};

QVariant money(Money m)
{
    // Structure and concession sums enter the receipt row in this database form, while nets and
    // GTTL enter as whole units.
    return m.toDb();
}

// Selects one MonthFee row per pupil and month, joined with the pupil, class and section. Class
// and section are left joins, so a pupil without them still yields a row with null names. The
// aliases supply the names NamedRow looks up.
const char* const kReceiptSql =
    "select Student.sTID as STID, Student.Name as Name, Student.FName as FName, Student.RegNo as RegNo, "
    "Classes.Name as ClassName, Sect.NAME as SecName, MonthFee.Mont as Mont, MonthFee.SchSession as RowSession, "
    "RegFT, PromotFT, RegFc, Promotc, RegFCT, PromotCT, RegF, PromotF, TutionFT, TutionC, TutionCT, TutionF, "
    "TransFT, TransC, TransCT, TransF, HostelAdT, HostelFT, HostelPT, HostelAdC, HostelC, HostelPC, HostelAdCT, "
    "HostelCT, HostelPCT, HostelAdm, HostelFee, HostelProm, ExamFT, ExamCT, ExamF, EventFT, EventCT, EventF, CompFT, "
    "CompCT, CompF, OtherFT, OtherCT, OtherF, SecurityF, SportF, StatF, BISERegFee, Fine, LtFine, Disc, Prev, "
    "MonthFee.Gtotal as Gtotal, MonthFee.Rec as Rec, MonthFee.Bal as Bal "
    "from MonthFee inner join Student on Student.sTID = MonthFee.STID "
    "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
    "where MonthFee.STID = ? and MonthFee.Mont = ?";

// Fixes the column order of the wide receipt row, 87 in all. There are six identity columns, then
// four per head for five heads (T structure, C concession label, CT concession, N net), then
// thirteen totals and receipt columns, then Mon, F, R and B for each of twelve months.
// feeReceiptRows appends values in exactly this order.
QStringList receiptColumns()
{
    QStringList c{QStringLiteral("STID"), QStringLiteral("Name"), QStringLiteral("FName"), QStringLiteral("RegNo"),
                  QStringLiteral("CName"), QStringLiteral("Mont")};
    for (const char* h : {"Adm", "Tut", "Tr", "Hos", "Oth"})
        for (const char* part : {"T", "C", "CT", "N"})
            c << QString::fromLatin1(h) + QString::fromLatin1(part);
    c << QStringLiteral("Disc") << QStringLiteral("Prev") << QStringLiteral("GFT") << QStringLiteral("GCT")
      << QStringLiteral("GTTL") << QStringLiteral("Rec") << QStringLiteral("Bal") << QStringLiteral("AfterDue")
      << QStringLiteral("Picture") << QStringLiteral("RecNo") << QStringLiteral("RecDate") << QStringLiteral("Cashier")
      << QStringLiteral("RecList");
    for (int i = 1; i <= kMonthsOnReceipt; ++i)
        c << QStringLiteral("Mon%1").arg(i) << QStringLiteral("F%1").arg(i) << QStringLiteral("R%1").arg(i)
          << QStringLiteral("B%1").arg(i);
    return c;
}

// The receipt printed (`receiptNo`, or the latest) and the list of the month's receipts, as the
// values of RecNo, RecDate, Cashier and RecList.
Row receiptIdentity(Db& db, qint64 stid, const QString& mont, qint64 receiptNo)
{
    const std::vector<MonthReceipt> all = monthReceipts(db, stid, mont);
    const MonthReceipt* printed = nullptr;
    QStringList list;
    for (const MonthReceipt& r : all) {
        // With a receipt number, the last receipt carrying that number is printed. With zero, the
        // last non-zero one in SNO order is printed, for example 105 out of receipts 101, 0, 105.
        if (r.receiptNo == receiptNo || (receiptNo == 0 && r.receiptNo != 0))
            printed = &r;
        // Every receipt of the month is listed, printed or not, as number, date and amount, and
        // the entries are joined with semicolons.
        list << QStringLiteral("No. %1 of %2: %3").arg(r.receiptNo).arg(dayText(r.date), Money::units(r.amount).text());
    }
    // When nothing matches, RecNo, RecDate and Cashier are null, but the month's receipt list is
    // still shown.
    if (!printed)
        return Row{QVariant(), QVariant(), QVariant(), list.join(QStringLiteral(";  "))};
    // The four values follow the receiptColumns order: RecNo, RecDate, Cashier, RecList.
    return Row{printed->receiptNo, printed->date, printed->cashier, list.join(QStringLiteral(";  "))};
}

// One line of the heads table: caption, then structure, concession label, concession and net.
void headLine(Band& b, const QString& caption, const char* prefix, int y, bool withConcession = true)
{
    const QString p = QString::fromLatin1(prefix);
    b.label(caption, 0, y, 2000);
    // The x positions 2000, 3000, 4150 and 5000 match the heading labels drawn in
    // feeReceiptLayout, so a change here must be made there too.
    b.field(ColumnRef(p + QStringLiteral("T")), 2000, y, 900, kRowHeight, amount()).align(Align::Right);
    // Without a concession, only the structure and net are drawn; every call in this file keeps
    // the default.
    if (withConcession) {
        b.field(ColumnRef(p + QStringLiteral("C")), 3000, y, 1150);
        b.field(ColumnRef(p + QStringLiteral("CT")), 4150, y, 850, kRowHeight, amount()).align(Align::Right);
    }
    b.field(ColumnRef(p + QStringLiteral("N")), 5000, y, 1000, kRowHeight, amount()).align(Align::Right);
}

// A form: one caption and field per line, in one or two columns of the detail band.
struct FormLine {
    const char* caption;
    const char* column;
    FieldFormat format;
};
int formLines(Band& b, const std::vector<FormLine>& lines, int y, int x = 0, int captionWidth = 2600, int valueWidth = 3000)
{
    for (const FormLine& l : lines) {
        captioned(b, QString::fromLatin1(l.caption), ColumnRef(l.column), x, y, captionWidth, valueWidth, l.format);
        // Relies on captioned having added the field last. Numeric values in fields 2000 wide or
        // less are right-aligned, and wider ones stay left, so the admission receipt's 7000-wide
        // amount prints on the left.
        b.items.back().align(l.format.isNumeric() && valueWidth <= 2000 ? Align::Right : Align::Left);
        // Each line advances kRowHeight + 40, so the returned y lies just below the last line.
        y += kRowHeight + 40;
    }
    return y;
}

} // namespace

// ---- the fee receipt -------------------------------------------------------------------------------

ReceiptLayout receiptLayoutFor(int institutionCode)
{
    // Maps the institution code to a layout; any code without its own case gets the standard
    // receipt.
    switch (institutionCode) {
    case 17: return ReceiptLayout::WithPicture;
    case 11: return ReceiptLayout::Compact;
    default: return ReceiptLayout::Standard;
    }
}

QString receiptLayoutName(ReceiptLayout layout)
{
    switch (layout) {
    case ReceiptLayout::Standard: return QStringLiteral("rptFeeReceipt1");
    case ReceiptLayout::Compact: return QStringLiteral("rptFeeReceipt11");
    case ReceiptLayout::WithPicture: return QStringLiteral("rptFeeReceipt17");
    }
    // Reached only for a value outside the enumeration, which gives an empty name.
    return {};
}

ReceiptPrintSettings ReceiptPrintSettings::read(Db& db, const QString& session, const QDate& dueDate)
{
    ReceiptPrintSettings s;
    s.session = session;
    s.dueDate = dueDate;
    // The CHK value of option 6, with 0 passed as the fallback, decides the receipt layout and
    // whether AfterDue and the photo are filled.
    s.institutionCode = int(Options::number(db, 6, Options::Column::CHK, 0));
    bool ok = false;
    // A value that does not parse as a number, such as 5%, leaves the percentage at 0.
    s.lateFeePercent = Options::text(db, 10, Options::Column::Valu2).trimmed().toDouble(&ok);
    if (!ok)
        s.lateFeePercent = 0;
    s.extraHeading = Options::text(db, 19, Options::Column::Valu);
    // The signature loads only when option 4's CHK is 1 and its picture bytes exist. Bytes that do
    // not decode give a null image, which the layout then leaves out.
    if (Options::number(db, 4, Options::Column::CHK, 0) == 1) {
        const QByteArray bytes = Options::picture(db, 4);
        if (!bytes.isEmpty())
            s.signature = QImage::fromData(bytes);
    }
    return s;
}

std::vector<MonthReceipt> monthReceipts(Db& db, qint64 stid, const QString& mont)
{
    std::vector<MonthReceipt> out;
    // Rows come in SNO order, so the last element is the most recent entry; receiptIdentity
    // depends on that order to pick the latest receipt.
    for (const Row& r : db.rows(QStringLiteral("select RecNo, dat, Rec, USR from RecDetail where STID = ? and Mont = ? "
                                                "order by SNO"),
                                {stid, mont})) {
        MonthReceipt m;
        m.receiptNo = Money::unitsOf(r.value(0));
        m.date = r.value(1).toDate();
        m.amount = Money::unitsOf(r.value(2));
        m.cashier = r.value(3).toString();
        out.push_back(m);
    }
    return out;
}

ReportTable feeReceiptRows(Db& db, const ReceiptPrintSettings& s, const QString& mont, const std::vector<qint64>& stids,
                           qint64 receiptNo)
{
    ReportTable out;
    // The columns are set before any row, so even an empty result has the receipt's full column
    // list.
    out.columns = receiptColumns();
    for (qint64 stid : stids) {
        const ReportTable t = ReportTable::fromQuery(db, QString::fromLatin1(kReceiptSql), {stid, mont});
        // A pupil with no MonthFee row for the month is skipped without error, and only the first
        // matching row is used. runFeeReceipt complains only when every pupil was skipped.
        if (t.rows.empty())
            continue;
        const NamedRow v{t, t.rows.front()};
        Row r;
        // CName joins class and section with a dash; a null class or section prints as an empty
        // side of that dash.
        r << v("STID") << v("Name") << v("FName") << v("RegNo")
          << QString(v("ClassName").toString() + QStringLiteral(" - ") + v("SecName").toString()) << v("Mont");

        struct Line {
            Money structure, concession, net;
            QString label;
        };
        // Admission merges registration and promotion: its structure, concession and net are each
        // the sum of the two parts.
        const Line adm{v.sc("RegFT") + v.sc("PromotFT"), v.sc("RegFCT") + v.sc("PromotCT"), v.sc("RegF") + v.sc("PromotF"),
                       v.label({"RegFc", "Promotc"})};
        const Line tut{v.sc("TutionFT"), v.sc("TutionCT"), v.sc("TutionF"), v.label({"TutionC"})};
        const Line tr{v.sc("TransFT"), v.sc("TransCT"), v.sc("TransF"), v.label({"TransC"})};
        // Hostel sums its admission, monthly and promotion parts in the same way for structure,
        // concession and net.
        const Line hos{v.sc("HostelAdT") + v.sc("HostelFT") + v.sc("HostelPT"),
                       v.sc("HostelAdCT") + v.sc("HostelCT") + v.sc("HostelPCT"),
                       v.sc("HostelAdm") + v.sc("HostelFee") + v.sc("HostelProm"), v.label({"HostelAdC", "HostelC", "HostelPC"})};
        // Examination, security, sports, event, computer, stationery, miscellaneous, board
        // registration and both fines.
        const Money plain = v.sc("SecurityF") + v.sc("SportF") + v.sc("StatF") + v.sc("BISERegFee") + v.sc("Fine") + v.sc("LtFine");
        // plain is added to both structure and net but not to concession, so those charges carry
        // no concession. This head's concession label is always empty.
        const Line oth{v.sc("ExamFT") + v.sc("EventFT") + v.sc("CompFT") + v.sc("OtherFT") + plain,
                       v.sc("ExamCT") + v.sc("EventCT") + v.sc("CompCT") + v.sc("OtherCT"),
                       v.sc("ExamF") + v.sc("EventF") + v.sc("CompF") + v.sc("OtherF") + plain, QString()};
        Money gft, gct;
        qint64 net = 0;
        // Appends each head's four values in T, C, CT, N order while summing structure, concession
        // and whole-unit net for the totals.
        for (const Line& l : {adm, tut, tr, hos, oth}) {
            r << money(l.structure) << l.label << money(l.concession) << l.net.wholeUnits();
            gft += l.structure;
            gct += l.concession;
            net += l.net.wholeUnits();
        }
        const qint64 disc = v.sc("Disc").wholeUnits();
        const qint64 prev = v.sc("Prev").wholeUnits();
        const qint64 bal = Money::unitsOf(v("Bal"));
        // Example: structures of 3000, concessions of 400, nets of 2600, Disc 200 and Prev 500
        // give GFT 3000 − 200 + 500 = 3300, GCT 400 and GTTL 2600 − 200 + 500 = 2900. Discount and
        // previous balance are cut to whole units first.
        r << disc << prev << money(gft - Money::units(disc) + Money::units(prev)) << money(gct) << (net - disc + prev) << Money::unitsOf(v("Rec"))
          << bal;
        // AfterDue is filled only for the code that receiptLayoutFor maps to the photo layout. It
        // holds the balance plus percentWhole of the balance at the late-fee percentage; every
        // other code gets a null.
        if (s.institutionCode == 17)
            r << Money::units(bal).percentWhole(Money::fromDouble(s.lateFeePercent)).wholeUnits() + bal;
        else
            r << QVariant();
        // The StdPic photo is fetched only for that same code; others get a null Picture value.
        r << (s.institutionCode == 17
                  ? db.lookup(QStringLiteral("select Picture from StdPic where STID = ?"), {stid}).value
                  : QVariant());
        // Supplies the RecNo, RecDate, Cashier and RecList values of the selected receipt.
        r << receiptIdentity(db, stid, mont, receiptNo);

        // The session's months, in the order of the pupil's account.
        const QVariantList months = db.column(QStringLiteral("select Mont from MonthFee where STID = ? and SchSession = ? "
                                                             "order by SNO"),
                                              {stid, s.session});
        // Only the first SessionFee row of the pupil and session is read. Its per-month due,
        // received and balance columns are found under the names pivotColumnsOf gives.
        const ReportTable pivotTable =
            ReportTable::fromQuery(db, QStringLiteral("select * from SessionFee where STID = ? and SchSession = ?"), {stid, s.session});
        int shown = 0;
        for (const QVariant& m : months) {
            // At most twelve months are shown; any later months of the session are left off.
            if (shown == kMonthsOnReceipt)
                break;
            const PivotColumns pc = pivotColumnsOf(m.toString());
            // A month whose name pivotColumnsOf rejects is skipped and uses no slot. Without a
            // SessionFee row the month still shows, with null amounts.
            if (!pc.isValid())
                continue;
            QVariant f, rec, b;
            if (!pivotTable.rows.empty()) {
                const NamedRow p{pivotTable, pivotTable.rows.front()};
                f = p(pc.due.toLatin1().constData());
                rec = p(pc.received.toLatin1().constData());
                b = p(pc.balance.toLatin1().constData());
            }
            r << m.toString() << f << rec << b;
            ++shown;
        }
        // Pads each unused slot with four nulls so the row reaches the full column count. For
        // example, nine shown months leave three slots, which adds twelve nulls.
        for (; shown < kMonthsOnReceipt; ++shown)
            r << QVariant() << QVariant() << QVariant() << QVariant();
        out.rows.push_back(r);
    }
    return out;
}

ReportLayout feeReceiptLayout(ReceiptLayout kind, const ReceiptPrintSettings& s, const QString& mont)
{
    // The layout's name comes from the receipt kind, so each of the three variants is a separately
    // named report.
    ReportLayout r(receiptLayoutName(kind), QStringLiteral("Fee Receipt"));
    r.font.pointSize = 8.5;
    // Grouping by STID with a page break before each group header puts each pupil's receipt on its
    // own page. The default header items are cleared so only the school heading built next
    // remains.
    ReportGroup& g = r.groupBy(ColumnRef("STID"));
    g.header.items.clear();
    g.header.height = 0;
    g.header.newPageBefore = true;
    // The header is the heading's height plus 100: 1560, or 1840 with an extra heading line.
    g.header.height = schoolHeading(g.header, QStringLiteral("FEE RECEIPT"), s.extraHeading) + 100;

    Band& d = r.detail;
    int y = 0;
    // Identity lines stack kRowHeight + 40 apart, and Reg. No shares the first line at x 3000.
    captioned(d, QStringLiteral("Student ID :"), "STID", 0, y, 1600, 1300);
    captioned(d, QStringLiteral("Reg. No :"), "RegNo", 3000, y, 1000, 2000);
    y += kRowHeight + 40;
    captioned(d, QStringLiteral("Name :"), "Name", 0, y, 1600, 4400);
    y += kRowHeight + 40;
    captioned(d, QStringLiteral("Father Name :"), "FName", 0, y, 1600, 4400);
    y += kRowHeight + 40;
    captioned(d, QStringLiteral("Class :"), "CName", 0, y, 1600, 4400);
    y += kRowHeight + 40;
    // The month and due date are fixed texts built at layout time from the arguments, so every
    // pupil printed together shows the same month and due date.
    d.label(QStringLiteral("Fee for the month : ") + mont, 0, y, 3300).named(QStringLiteral("lblFeeMonth")).bold();
    d.label(QStringLiteral("Due Date : ") + dayText(s.dueDate), 3300, y, 2700).named(QStringLiteral("lblDueDate")).bold()
        .align(Align::Right);
    y += kRowHeight + 40;
    // These fields carry names, unlike the identity fields above, and are filled from the
    // receiptIdentity columns.
    captioned(d, QStringLiteral("Receipt No :"), "RecNo", 0, y, 1600, 1000, {}, QStringLiteral("fldRecNo"));
    captioned(d, QStringLiteral("Date :"), "RecDate", 2600, y, 700, 1300, day(), QStringLiteral("fldRecDate"));
    y += kRowHeight + 40;
    captioned(d, QStringLiteral("Received by :"), "Cashier", 0, y, 1600, 4400, {}, QStringLiteral("fldCashier"));
    y += kRowHeight + 200;
    // The photo sits at the top right, 8600 to 10100 across and 0 to 1700 down, framed by a box of
    // the same size; the months table is moved below it.
    if (kind == ReceiptLayout::WithPicture) {
        d.picture(QStringLiteral("imgStudent"), 8600, 0, 1500, 1700).column = ColumnRef("Picture");
        d.box(8600, 0, 1500, 1700);
    }

    // The heads.
    const int top = y;
    // The heading x positions and widths match the fields headLine places, spanning 0 to 6000.
    d.label(QStringLiteral("Head"), 0, y, 2000).bold();
    d.label(QStringLiteral("Fee"), 2000, y, 900).bold().align(Align::Right);
    d.label(QStringLiteral("Conc. Type"), 3000, y, 1150).bold();
    d.label(QStringLiteral("Conc."), 4150, y, 850).bold().align(Align::Right);
    d.label(QStringLiteral("Net"), 5000, y, 1000).bold().align(Align::Right);
    y += kRowHeight;
    d.line(0, y, 6000, y);
    y += 40;
    // Each later call advances y by kRowHeight through the assignment in its argument, so the five
    // heads sit on consecutive rows.
    headLine(d, QStringLiteral("Adm. / Promotion"), "Adm", y);
    headLine(d, QStringLiteral("Tution Fee"), "Tut", y += kRowHeight);
    headLine(d, QStringLiteral("Transport Fee"), "Tr", y += kRowHeight);
    headLine(d, QStringLiteral("Hostel"), "Hos", y += kRowHeight);
    headLine(d, QStringLiteral("Other Charges"), "Oth", y += kRowHeight);
    y += kRowHeight;
    d.label(QStringLiteral("Less Discount"), 0, y, 2000);
    d.field(ColumnRef("Disc"), 5000, y, 1000, kRowHeight, amount()).align(Align::Right);
    y += kRowHeight;
    d.label(QStringLiteral("Previous Balance"), 0, y, 2000);
    d.field(ColumnRef("Prev"), 5000, y, 1000, kRowHeight, amount()).align(Align::Right);
    y += kRowHeight + 40;
    d.line(0, y, 6000, y);
    y += 40;
    d.label(QStringLiteral("Total"), 0, y, 2000).bold();
    // The totals reuse the Fee, Conc. and Net positions; the concession-label column has no total.
    d.field(ColumnRef("GFT"), 2000, y, 900, kRowHeight, amount()).bold().align(Align::Right);
    d.field(ColumnRef("GCT"), 4150, y, 850, kRowHeight, amount()).bold().align(Align::Right);
    d.field(ColumnRef("GTTL"), 5000, y, 1000, kRowHeight, amount()).bold().align(Align::Right);
    y += kRowHeight + 120;
    captioned(d, QStringLiteral("Received :"), "Rec", 2600, y, 2000, 1400, amount());
    y += kRowHeight + 40;
    captioned(d, QStringLiteral("Balance :"), "Bal", 2600, y, 2000, 1400, amount());
    y += kRowHeight + 40;
    // Only the photo layout shows the amount payable after the due date, matching AfterDue being
    // filled only for that code.
    if (kind == ReceiptLayout::WithPicture) {
        captioned(d, QStringLiteral("Payable after Due Date :"), "AfterDue", 2600, y, 2000, 1400, amount());
        y += kRowHeight + 40;
    }
    // The box runs from 60 above the heads' heading to the current y, so it grows by one row when
    // the AfterDue line is present.
    d.box(0, top - 60, 6000, y - top + 60);

    // The session's months.
    if (kind != ReceiptLayout::Compact) {
        const int x = 6300;
        // With the photo, the table starts at 2100 or lower, below the photo's bottom edge at
        // 1700; otherwise it aligns with the heads table.
        int my = kind == ReceiptLayout::WithPicture ? qMax(top, 2100) : top;
        // The caption sits one row above the table's column headings.
        d.label(QStringLiteral("Month : ") + mont, x, my - kRowHeight - 20, 4100).named(QStringLiteral("lblMonth")).bold()
            .align(Align::Right);
        d.label(QStringLiteral("Month"), x, my, 1100).bold();
        d.label(QStringLiteral("Due"), x + 1100, my, 1000).bold().align(Align::Right);
        d.label(QStringLiteral("Received"), x + 2100, my, 1000).bold().align(Align::Right);
        d.label(QStringLiteral("Balance"), x + 3100, my, 1000).bold().align(Align::Right);
        my += kRowHeight;
        d.line(x, my, x + 4100, my);
        my += 20;
        // Draws twelve rows 260 apart, bound to each slot's Mon, F, R and B columns; padded slots
        // print empty.
        for (int i = 1; i <= kMonthsOnReceipt; ++i) {
            d.field(ColumnRef(QStringLiteral("Mon%1").arg(i)), x, my, 1100);
            d.field(ColumnRef(QStringLiteral("F%1").arg(i)), x + 1100, my, 1000, kRowHeight, amount()).align(Align::Right);
            d.field(ColumnRef(QStringLiteral("R%1").arg(i)), x + 2100, my, 1000, kRowHeight, amount()).align(Align::Right);
            d.field(ColumnRef(QStringLiteral("B%1").arg(i)), x + 3100, my, 1000, kRowHeight, amount()).align(Align::Right);
            my += 260;
        }
        // Takes the larger of the two bottoms, so the receipt list starts below both the heads box
        // and the months table.
        y = qMax(y, my);
    }

    y += 160;
    captioned(d, QStringLiteral("Receipts of the month :"), "RecList", 0, y, 2700, 7700, {}, QStringLiteral("fldRecList"));
    y += 340;
    // The signature picture appears only when one was loaded; the line and the Accountant caption
    // are drawn either way.
    if (!s.signature.isNull())
        d.picture(QStringLiteral("imgSign"), 7400, y, 2400, 700, s.signature);
    y += 720;
    d.line(7400, y, 9800, y);
    d.label(QStringLiteral("Accountant"), 7400, y + 20, 2400).align(Align::Center);
    // The band height leaves 400 below the signature line for its caption.
    d.height = y + 400;
    return r;
}

ReportDocument runFeeReceipt(Db& db, const ReceiptPrintSettings& s, const QString& mont, const std::vector<qint64>& stids,
                             qint64 receiptNo)
{
    const ReportTable rows = feeReceiptRows(db, s, mont, stids, receiptNo);
    // Throws ReportError when none of the pupils has a fee row for the month, so no empty receipt
    // document is produced.
    if (rows.rows.empty())
        throw ReportError(QStringLiteral("There is no fee of %1 to print.").arg(mont));
    // The layout variant follows the settings' institution code, and receipts print in portrait.
    return RunReport(db, feeReceiptLayout(receiptLayoutFor(s.institutionCode), s, mont), rows, headerFlags());
}

// ---- the A4 receipt ----------------------------------------------------------------------------------

ReportDocument runShortReceipt(Db& db, const QString& mont, qint64 stid, qint64 receiptNo)
{
    // Reads the short receipt's figures from QFeeReceipt rows for the pupil and month.
    ReportTable rows = ReportTable::fromQuery(
        db,
        QStringLiteral("select Mont, StID, SName, RegNo, Dat, CName, Prev, Total, GTotal, Rec, Bal from QFeeReceipt "
                       "where Mont = ? and StID = ?"),
        {mont, stid});
    if (rows.rows.empty())
        throw ReportError(QStringLiteral("There is no fee of %1 to print.").arg(mont));
    // The four identity columns are appended in the same order receiptIdentity returns its values.
    rows.columns << QStringLiteral("RecNo") << QStringLiteral("RecDate") << QStringLiteral("Cashier") << QStringLiteral("RecList");
    for (Row& row : rows.rows)
        row << receiptIdentity(db, stid, mont, receiptNo);
    ReportLayout r(QStringLiteral("rptReceiptA4"), QStringLiteral("Fee Receipt"));
    Band& d = r.detail;
    // Two copies on the page: the parent's and the school's.
    const int copyHeight = 7000;
    for (int copy = 0; copy < 2; ++copy) {
        // Each copy is offset by its index times 7000: the parent's copy starts at 0 and the
        // school's at 7000.
        const int y0 = copy * copyHeight;
        Band part;
        int y = schoolHeading(part, QStringLiteral("FEE RECEIPT"), QString());
        // Heading items are copied into the detail band and shifted down by y0. The second copy's
        // named items get a _2 suffix, so the two copies' names stay distinct and can be set
        // separately.
        for (ReportItem it : part.items) {
            it.y += y0;
            if (copy == 1 && !it.name.isEmpty())
                it.name += QStringLiteral("_2");
            d.items.push_back(it);
        }
        y += y0;
        d.label(copy == 0 ? QStringLiteral("Parent's copy") : QStringLiteral("School's copy"), 0, y, kFullWidth).italic()
            .align(Align::Right);
        y += kRowHeight;
        // Both columns start on the same y. The left one sits at x 0 with 4200-wide values; the
        // right one sits at x 6000 with 1800-wide values, within formLines' 2000 limit for right
        // alignment.
        const std::vector<FormLine> left = {
            {"Student ID :", "StID", {}}, {"Reg. No :", "RegNo", {}}, {"Name :", "SName", {}},
            {"Class :", "CName", {}}, {"Month :", "Mont", {}}, {"Receipt No :", "RecNo", {}}, {"Date :", "RecDate", day()},
            {"Received by :", "Cashier", {}}};
        const std::vector<FormLine> right = {{"Previous Balance :", "Prev", amount()}, {"Month's Fee :", "Total", amount()},
                                             {"Total Due :", "GTotal", amount()},      {"Received :", "Rec", amount()},
                                             {"Balance :", "Bal", amount()}};
        formLines(d, left, y, 0, 1500, 4200);
        formLines(d, right, y, 6000, 2200, 1800);
        // The signature line sits 600 above each copy's bottom: at 6400, then at 13400.
        const int bottom = y0 + copyHeight - 600;
        d.line(7400, bottom, 10000, bottom);
        d.label(QStringLiteral("Accountant"), 7400, bottom + 20, 2600).align(Align::Center);
        // A full-width line at 6850 separates the copies and is drawn only once, after the first.
        if (copy == 0)
            d.line(0, copyHeight - 150, 10400, copyHeight - 150);
    }
    // The band height is two copies less 100, which is 13900.
    d.height = 2 * copyHeight - 100;
    // The school's copy carries the same heading.
    const SchoolHeader h = SchoolHeader::read(db);
    r.setText(QStringLiteral("Lbsc_2"), h.name);
    r.setText(QStringLiteral("Lbadr_2"), h.address);
    r.setText(QStringLiteral("Lbph_2"), h.phone);
    if (!h.logo.isNull())
        r.setImage(QStringLiteral("image1_2"), h.logo);
    return RunReport(db, r, rows, headerFlags());
}

// ---- the pupil's lists -----------------------------------------------------------------------------------

QString pupilHeading(Db& db, qint64 stid)
{
    const auto rows = db.rows(QStringLiteral("select Student.Name, Student.FName, Classes.Name, Sect.NAME from Student "
                                             "left join Classes on Classes.ClassID = Student.ClassID "
                                             "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?"),
                              {stid});
    if (rows.empty())
        return QStringLiteral("STID : %1").arg(stid);
    const Row& r = rows[0];
    // Shows the ID, the name, S/O with the father's name, then class and section joined by a dash;
    // a missing class or section prints empty.
    return QStringLiteral("STID : %1  %2  S/O %3,  %4-%5")
        .arg(stid)
        .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
}

ReportDocument runMonthListReport(Db& db, qint64 stid, const QString& session)
{
    ReportLayout r(QStringLiteral("rptStFee"), QStringLiteral("Fee Record"));
    r.schoolHeader();
    r.reportHeader.textRow(QStringLiteral("lblHeading"), pupilHeading(db, stid)).bold();
    r.reportHeader.textRow(QStringLiteral("lblSession"), QStringLiteral("Session : ") + session);
    r.columns({{QStringLiteral("SNO"), 700, FieldFormat::integer()},
               {QStringLiteral("Month"), 1300},
               {QStringLiteral("Total"), 1300, amount()},
               {QStringLiteral("Previous"), 1300, amount()},
               {QStringLiteral("G. Total"), 1300, amount()},
               {QStringLiteral("Received"), 1300, amount()},
               {QStringLiteral("Balance"), 1300, amount()},
               {QStringLiteral("Receipt No"), 1300, FieldFormat::integer()}});
    // Index 5 counts from zero, so the total falls under Received.
    r.totals({5}, QStringLiteral("Total Received"));
    r.pageNumbers();
    // G. Total uses coalesce so a null Total or Prev counts as zero; for example, Total 1500 with
    // Prev null gives 1500.
    return RunReport(db, r,
                     QStringLiteral("select SNO, Mont, Total, Prev, coalesce(Total, 0) + coalesce(Prev, 0) as GTotal, Rec, Bal, "
                                    "FRecpt from MonthFee where STID = ? and SchSession = ? order by SNO"),
                     {stid, session}, headerFlags());
}

ReportDocument runReceiptListReport(Db& db, qint64 stid, const QString& session)
{
    ReportLayout r(QStringLiteral("rptREcDetail"), QStringLiteral("Fee Receipt Details"));
    r.schoolHeader();
    r.reportHeader.textRow(QStringLiteral("lblHeading"), pupilHeading(db, stid)).bold();
    r.reportHeader.textRow(QStringLiteral("lblSession"), QStringLiteral("Session : ") + session);
    r.columns({{QStringLiteral("SNO"), 700, FieldFormat::integer()},
               {QStringLiteral("Receipt No"), 1300, FieldFormat::integer()},
               {QStringLiteral("Month"), 1300},
               {QStringLiteral("Date"), 1500, day()},
               {QStringLiteral("Due"), 1400, amount()},
               {QStringLiteral("Received"), 1400, amount()},
               {QStringLiteral("Balance"), 1400, amount()}});
    // Index 5 is again Received, after SNO, Receipt No, Month, Date and Due.
    r.totals({5}, QStringLiteral("Total Received"));
    r.pageNumbers();
    return RunReport(db, r,
                     QStringLiteral("select SNO, RecNo, Mont, dat, Gtotal, Rec, Bal from RecDetail where STID = ? and "
                                    "SchSession = ? order by SNO"),
                     {stid, session}, headerFlags());
}

ReportDocument runFeeRegisterReport(Db& db, qint64 stid, const QString& session)
{
    const auto pupil = db.rows(QStringLiteral("select Student.Name, Student.FName, Classes.Name, Sect.NAME from Student "
                                              "left join Classes on Classes.ClassID = Student.ClassID "
                                              "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?"),
                               {stid});
    // When the pupil is not found, four empty strings keep the indexes 0 to 3 used below valid.
    const Row p = pupil.empty() ? Row{QString(), QString(), QString(), QString()} : pupil[0];
    ReportLayout r(QStringLiteral("rptFeeRegShort"), QStringLiteral("Student Fee Register"));
    r.page.orientation = QPageLayout::Landscape;
    r.font.pointSize = 8;
    r.schoolHeader();
    Band& h = r.reportHeader;
    // The pupil lines start at the height left by schoolHeader, and the band then grows by two
    // rows plus 100.
    const int y = h.height;
    h.label(QStringLiteral("SESSION: ") + session, 0, y, 3000).named(QStringLiteral("lblSession")).bold();
    h.label(QStringLiteral("ACC. NO.: %1").arg(stid), 3000, y, 3000).named(QStringLiteral("lblAccount")).bold();
    h.label(QStringLiteral("CLASS : ") + p[2].toString() + QStringLiteral("-") + p[3].toString(), 6000, y, 5000)
        .named(QStringLiteral("lblClass")).bold();
    h.label(QStringLiteral("NAME : ") + p[0].toString(), 0, y + kRowHeight, 6000).named(QStringLiteral("lblName")).bold();
    h.label(QStringLiteral("F. NAME : ") + p[1].toString(), 6000, y + kRowHeight, 6000).named(QStringLiteral("lblFName")).bold();
    h.height = y + 2 * kRowHeight + 100;
    r.columns({{QStringLiteral("Month"), 1000},
               {QStringLiteral("Prev"), 950, amount()},
               {QStringLiteral("Adm"), 850, amount()},
               {QStringLiteral("Tution"), 950, amount()},
               {QStringLiteral("Trans"), 850, amount()},
               {QStringLiteral("Other"), 900, amount()},
               {QStringLiteral("Hostel"), 850, amount()},
               {QStringLiteral("Security"), 900, amount()},
               {QStringLiteral("BISE"), 800, amount()},
               {QStringLiteral("Exam"), 850, amount()},
               {QStringLiteral("G. Total"), 1000, amount()},
               {QStringLiteral("Received"), 1000, amount()},
               {QStringLiteral("Rec. Date"), 1150, day()},
               {QStringLiteral("Receipt Nos"), 1300},
               {QStringLiteral("Balance"), 1000, amount()}});
    // Index 11 is Received, the twelfth column.
    r.totals({11}, QStringLiteral("Total Received"));
    r.pageNumbers();
    // Other subtracts the discount from the event, computer, stationery and miscellaneous fees and
    // adds both fines. Rows sort by the last four characters of Mont, such as 2019 from Apr-2019,
    // then by MonthNo, then by SNO.
    const QString sql = QStringLiteral(
        "select Mont, Prev, coalesce(RegF, 0) + coalesce(PromotF, 0) as ADM, TutionF, TransF, "
        "coalesce(EventF, 0) + coalesce(CompF, 0) + coalesce(StatF, 0) + coalesce(OtherF, 0) - coalesce(Disc, 0) "
        "+ coalesce(Fine, 0) + coalesce(LtFine, 0) as Other, "
        "coalesce(HostelFee, 0) + coalesce(HostelAdm, 0) + coalesce(HostelProm, 0) as Hostel, SecurityF, BISERegFee, "
        "coalesce(SportF, 0) + coalesce(ExamF, 0) as Exam, Gtotal as GTotal, Rec, RecDate, CRNO as CRNo, Bal "
        "from MonthFee where STID = ? and SchSession = ? "
        "order by substr(Mont, length(Mont) - 3), MonthNo, SNO");
    return RunReport(db, r, sql, {stid, session}, headerFlags(true));
}

ReportDocument runSiblingTotalReport(Db& db, qint64 group, const QString& mont)
{
    ReportLayout r(QStringLiteral("rptFeeRecSb"), QStringLiteral("Sibling Fee Receipt"));
    r.page.orientation = QPageLayout::Landscape;
    r.schoolHeader();
    r.reportHeader.textRow(QStringLiteral("lblGroup"), QStringLiteral("Sibling Group ID : %1      Month : %2").arg(group).arg(mont))
        .bold();
    // The group's receipts of the month: number and date.
    const auto receipts = db.rows(QStringLiteral("select distinct RecDetail.RecNo, RecDetail.dat from RecDetail inner join Sibling "
                                                 "on Sibling.STID = RecDetail.STID where Sibling.SBGID = ? and RecDetail.Mont = ? "
                                                 "order by RecDetail.dat, RecDetail.RecNo"),
                                  {group, mont});
    QStringList parts;
    for (const Row& rc : receipts)
        parts << QStringLiteral("%1 (%2)").arg(Money::unitsOf(rc[0])).arg(dayText(toDate(rc[1])));
    r.reportHeader.textRow(QStringLiteral("lblReceipts"),
                           QStringLiteral("Receipt No : ") + (parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(", "))));
    std::vector<ColumnSpec> cols;
    // Lists eleven amount columns, 1250 wide each, in the same order as the eleven columns the
    // query selects.
    for (const char* c : {"Tution", "Adm", "Prom", "Trans", "Exam", "Security", "Misc", "Previous", "Total", "Received", "Balance"})
        cols.push_back({QString::fromLatin1(c), 1250, amount()});
    r.columns(std::move(cols));
    r.pageNumbers();
    return RunReport(db, r,
                     QStringLiteral("select TTF, Adm, Prom, Trans, Exam, Security, MSCFee, Prev, GTTL, RecF, Balance "
                                    "from QSibFeeTotal where SBGID = ? and Mont = ?"),
                     {group, mont}, headerFlags(true));
}

ReportDocument runAdmissionReceipt(Db& db, qint64 stid, const QString& session)
{
    ReportTable rows = ReportTable::fromQuery(
        db,
        QStringLiteral("select StdAdmission.STID, Student.Name, Student.FName, Classes.Name as ClassName, Sect.NAME as SecName, "
                       "StdAdmission.SchSession, StdAdmission.AdmDate, StdAdmission.AdmFee from StdAdmission "
                       "inner join Student on Student.sTID = StdAdmission.STID "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where StdAdmission.STID = ? and StdAdmission.SchSession = ?"),
        {stid, session});
    if (rows.rows.empty())
        throw ReportError(QStringLiteral("No admission fee of session %1 has been received from this student.").arg(session));
    rows.columns << QStringLiteral("InWords");
    for (Row& row : rows.rows)
        row << QString(NumberInWords(Money::unitsOf(row[7])).trimmed() + QStringLiteral(" Only"));
    ReportLayout r(QStringLiteral("rptAdmnRec"), QStringLiteral("Admission Fee Receipt"));
    r.schoolHeader();
    Band& d = r.detail;
    // Values are 7000 wide, beyond formLines' 2000 limit, so even the fee amount is left-aligned.
    int y = formLines(d, {{"Student ID :", "STID", FieldFormat::integer()},
                          {"Name :", "Name", {}},
                          {"Father Name :", "FName", {}},
                          {"Class :", "ClassName", {}},
                          {"Section :", "SecName", {}},
                          {"Session :", "SchSession", {}},
                          {"Date :", "AdmDate", day()},
                          {"Admission Fee :", "AdmFee", amount()},
                          {"In words :", "InWords", {}}},
                      200, 0, 2400, 7000);
    // Leaves 900 between the last form line and the signature line.
    y += 900;
    d.line(7400, y, 10000, y);
    d.label(QStringLiteral("Accountant"), 7400, y + 20, 2600).align(Align::Center);
    d.height = y + 400;
    return RunReport(db, r, rows, headerFlags());
}

ReportDocument runMonthDetailReport(Db& db, qint64 stid, const QString& mont)
{
    const QString className = db.lookup(QStringLiteral("select Classes.Name from Student left join Classes on "
                                                       "Classes.ClassID = Student.ClassID where Student.sTID = ?"),
                                        {stid})
                                  .text();
    ReportLayout r(QStringLiteral("rptmonthFee"), QStringLiteral("Month Fee Detail"));
    r.schoolHeader();
    // The class name is baked into the header text once, at layout time.
    r.reportHeader.textRow(QStringLiteral("lblHeading"), QStringLiteral("Month : ") + mont + QStringLiteral("      Class : ") + className)
        .bold();
    r.reportHeader.textRow(QStringLiteral("lblPupil"), pupilHeading(db, stid));
    Band& d = r.detail;
    const std::vector<FormLine> lines = {
        {"Admission Fee :", "RegF", amount()},   {"Promotion Fee :", "PromotF", amount()},
        {"Tution Fee :", "TutionF", amount()},  {"Transport Fee :", "TransF", amount()},
        {"Exam Fee :", "ExamF", amount()},      {"Sports Fee :", "SportF", amount()},
        {"Event Fee :", "EventF", amount()},    {"Computer Fee :", "CompF", amount()},
        {"Hostel :", "Hostel", amount()},       {"BISE Reg. Fee :", "BISERegFee", amount()},
        {"Previous Balance :", "Prev", amount()}, {"Stationary :", "StatF", amount()},
        {"Fine :", "Fine", amount()},           {"Other :", "Other", amount()},
        {"Discount :", "Disc", amount()},       {"Total :", "GTotal", amount()},
        {"Received :", "Rec", amount()},        {"Balance :", "Bal", amount()}};
    // Places eighteen lines from x 1500. Their 1800-wide amounts are right-aligned, and each line
    // is bound to a column alias of the query below.
    formLines(d, lines, 200, 1500, 2600, 1800);
    // Hostel sums the three hostel columns, and Other adds the security fee and late fine to the
    // miscellaneous fee, each through coalesce so nulls count as zero.
    return RunReport(db, r,
                     QStringLiteral("select RegF, PromotF, TutionF, TransF, ExamF, SportF, EventF, CompF, "
                                    "coalesce(HostelFee, 0) + coalesce(HostelAdm, 0) + coalesce(HostelProm, 0) as Hostel, "
                                    "BISERegFee, Prev, StatF, Fine, "
                                    "coalesce(OtherF, 0) + coalesce(SecurityF, 0) + coalesce(LtFine, 0) as Other, Disc, "
                                    "Gtotal as GTotal, Rec, Bal from MonthFee where STID = ? and Mont = ?"),
                     {stid, mont}, headerFlags());
}

ReportDocument runReceiptCopy(Db& db, qint64 stid, qint64 receiptSno)
{
    // Selects by the given RecDetail SNO rather than by RecNo, so exactly that entry is reprinted
    // even when receipt numbers repeat.
    const ReportTable rows = ReportTable::fromQuery(
        db,
        QStringLiteral("select RecDetail.Mont, RecDetail.dat, RecDetail.RecNo, Student.Name, Student.FName, "
                       "Classes.Name as ClassName, Sect.NAME as SecName, RecDetail.Gtotal, RecDetail.Rec, RecDetail.Bal "
                       "from RecDetail inner join Student on Student.sTID = RecDetail.STID "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where RecDetail.STID = ? and RecDetail.SNO = ?"),
        {stid, receiptSno});
    if (rows.rows.empty())
        throw ReportError(QStringLiteral("The receipt is no longer on record."));
    ReportLayout r(QStringLiteral("rptCReceipt"), QStringLiteral("Fee Receipt"));
    r.schoolHeader();
    Band& d = r.detail;
    // Values are 5000 wide, so formLines leaves the amounts left-aligned.
    int y = formLines(d, {{"Receipt No :", "RecNo", FieldFormat::integer()},
                          {"Date :", "dat", day()},
                          {"Month :", "Mont", {}},
                          {"Name :", "Name", {}},
                          {"Father Name :", "FName", {}},
                          {"Class :", "ClassName", {}},
                          {"Section :", "SecName", {}},
                          {"Amount Due :", "Gtotal", amount()},
                          {"Received :", "Rec", amount()},
                          {"Balance :", "Bal", amount()}},
                      200, 0, 2400, 5000);
    y += 900;
    d.line(7400, y, 10000, y);
    d.label(QStringLiteral("Accountant"), 7400, y + 20, 2600).align(Align::Center);
    d.height = y + 400;
    return RunReport(db, r, rows, headerFlags());
}

} // namespace school::fees
