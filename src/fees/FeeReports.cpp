/*
 * Builds the fee-collection reports. Each builder function pairs a ReportLayout (title, caption
 * rows, column widths and formats, total columns) with a parameterized select over MonthFee,
 * Student and related tables or views, and packages both into a FeeReportJob. runFeeReport checks
 * the View right of Fee Collection, fetches the rows and may keep only positive balances before
 * handing them to RunReport. The filter helpers return SQL text and append one bind value for each
 * "?" they add, so their binds must end up in the same positions as their placeholders in the
 * finished statement. Nothing is shared between calls except the constant formats and the join
 * text.
 */
#include "fees/FeeReports.h"

#include "core/Money.h"
#include "reports/ReportData.h"
#include "reports/ReportRun.h"

#include <QLocale>

namespace school::fees {

using report::ColumnSpec;
using report::FieldFormat;
using report::ReportLayout;

namespace {

// Shared column formats. Money columns use the money format, and date columns print as day,
// abbreviated month and four-digit year.
const FieldFormat kRepMoney = FieldFormat::money();
const FieldFormat kRepDate = FieldFormat::date(QStringLiteral("dd-MMM-yyyy"));

// Wraps a MonthFee column in coalesce so that a null fee part reads as 0, so sums and "+"
// expressions never turn null. For example, zf("Fine") gives "coalesce(MonthFee.Fine, 0)". The
// name is pasted into the SQL as text, so only fixed column names are passed.
QString zf(const char* column)
{
    return QStringLiteral("coalesce(MonthFee.%1, 0)").arg(QLatin1String(column));
}

// Returns true when no gender filter applies: the text is blank or "All" in any letter case after
// trimming. For example, " all " counts as all genders.
bool allGenders(const QString& g)
{
    return g.trimmed().isEmpty() || g.trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0;
}

// " and ..." for the class, section and section gender; binds appended.
QString pupilFilters(qint64 classId, qint64 secId, const QString& gender, QVariantList& binds)
{
    QString w;
    // An id of 0 or below adds no clause. Each clause that is added appends exactly one bind, in
    // the same order as its "?".
    if (classId > 0) {
        w += QStringLiteral(" and Student.ClassID = ?");
        binds << classId;
    }
    if (secId > 0) {
        w += QStringLiteral(" and Student.SecID = ?");
        binds << secId;
    }
    if (!allGenders(gender)) {
        w += QStringLiteral(" and Sect.SecGender = ?");
        // The trimmed text is bound, which is the same text feeFilterHeading shows.
        binds << gender.trimmed();
    }
    return w;
}

QString monthFilter(const QString& mont, QVariantList& binds)
{
    // A blank month adds neither a clause nor a bind, so every month's rows are included.
    if (mont.trimmed().isEmpty())
        return {};
    binds << mont.trimmed();
    return QStringLiteral(" and MonthFee.Mont = ?");
}

// The inner join keeps only MonthFee rows whose pupil exists. The left joins keep pupils with no
// class or section, whose names then come back null. The text starts and ends with a space so it
// can sit between a select list and "where".
const char* const kPupilJoin =
    " from MonthFee inner join Student on Student.sTID = MonthFee.STID "
    "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID ";

// "select x, y, ..." with the money columns summed by the report footer.
FeeReportJob job(ReportLayout r, const QString& sql, const QVariantList& binds, bool landscape = false)
{
    // onlyPositiveBalance always starts false here. arrearsReport sets it to true afterwards on
    // the job it gets back.
    return FeeReportJob{std::move(r), Query{sql, binds}, landscape, false};
}

// Returns the name for a heading. An id of 0 or below gives "All" without running a query, and a
// null lookup result also gives "All".
QString nameOf(Db& db, const char* sql, qint64 id)
{
    if (id <= 0)
        return QStringLiteral("All");
    const QVariant v = db.scalar(QString::fromLatin1(sql), {id});
    return v.isNull() ? QStringLiteral("All") : v.toString();
}

} // namespace

void requireFeeReportRight(const UserRights& rights)
{
    // The one gate for every fee report: the caller needs the View right of the Fee Collection
    // section.
    requireRight(rights, Section::FeeCollection, Right::View);
}

report::ReportDocument runFeeReport(Db& db, const UserRights& rights, const FeeReportJob& job,
                                    const report::ReportProgress& progress)
{
    // The right is checked before any query runs, so a refused user causes no database reads.
    requireFeeReportRight(rights);
    report::ReportTable rows = report::ReportTable::fromQuery(db, job.query.sql, job.query.binds);
    // This filter works on the rows already fetched, not in SQL. Only jobs that ask for it, such
    // as the arrears report, are narrowed this way.
    if (job.onlyPositiveBalance)
        rows = report::onlyPositiveBalance(rows);
    report::ReportFlags flags;
    flags.landscape = job.landscape;
    return report::RunReport(db, job.layout, rows, flags, progress);
}

QString feeFilterHeading(Db& db, const FeeReportFilter& f)
{
    // Builds the shared heading. For example, a blank month, class 0, a section id that exists and
    // gender "Girls" give "Month : All Months      Class : All   Sec: <section name>   Gender:
    // Girls". dailyCollectionReport cuts this text at "Class :", so that label has to stay.
    return QStringLiteral("Month : ") + (f.mont.trimmed().isEmpty() ? QStringLiteral("All Months") : f.mont.trimmed())
           + QStringLiteral("      Class : ") + nameOf(db, "select Name from Classes where ClassID = ?", f.classId)
           + QStringLiteral("   Sec: ") + nameOf(db, "select NAME from Sect where SecID = ?", f.secId)
           + QStringLiteral("   Gender: ") + (allGenders(f.secGender) ? QStringLiteral("All") : f.secGender.trimmed());
}

FeeReportJob dueFeesReport(Db& db, const FeeReportFilter& f)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptmonthFee"), QStringLiteral("Monthly Fee Details"), true);
    r.captionRow(QStringLiteral("lblHeading"), feeFilterHeading(db, f));
    r.font.pointSize = 7;
    std::vector<ColumnSpec> cols{{QStringLiteral("Month"), 700}, {QStringLiteral("ID"), 500, FieldFormat::integer()},
                                 {QStringLiteral("Name"), 1500},  {QStringLiteral("Class"), 700},
                                 {QStringLiteral("Sec"), 400}};
    // Eighteen money headings follow the five text columns, making 23 columns. Each heading must
    // match one select expression below, in order.
    for (const char* h : {"Adm", "Prom", "Tuition", "Transp", "Comp", "Exam", "Event", "Sports", "Hostel", "Board",
                          "Prev", "Station", "Fine", "Other", "Disc", "Total", "Rec", "Bal"})
        cols.push_back({QString::fromLatin1(h), 620, kRepMoney});
    r.columns(cols, 0);
    std::vector<int> sums;
    // Totals cover every money column from index 5 to the last, Balance included.
    for (int i = 5; i < int(cols.size()); ++i)
        sums.push_back(i);
    r.totals(sums);
    QVariantList binds;
    // The first arg call fills %1 to %9, the second fills the next ten markers, %10 to %19, and
    // the third fills %20 with Gtotal. Hostel is HostelFee + HostelAdm + HostelProm. Other is
    // OtherF + SecurityF + LtFine. Board is BISERegFee and Station is StatF. Together these give
    // exactly the eighteen money values plus the five text columns.
    const QString sql =
        QStringLiteral("select MonthFee.Mont, Student.sTID, Student.Name, Classes.Name, Sect.NAME, %1, %2, %3, %4, %5, %6, %7, "
                       "%8, %9 + %10 + %11, %12, %13, %14, %15, %16 + %17 + %18, %19, %20, MonthFee.Rec, MonthFee.Bal")
            .arg(zf("RegF"), zf("PromotF"), zf("TutionF"), zf("TransF"), zf("CompF"), zf("ExamF"), zf("EventF"), zf("SportF"),
                 zf("HostelFee"))
            .arg(zf("HostelAdm"), zf("HostelProm"), zf("BISERegFee"), zf("Prev"), zf("StatF"), zf("Fine"), zf("OtherF"),
                 zf("SecurityF"), zf("LtFine"), zf("Disc"))
            .arg(QStringLiteral("MonthFee.Gtotal"))
        + QLatin1String(kPupilJoin) + QStringLiteral("where 1 = 1") + monthFilter(f.mont, binds)
        + pupilFilters(f.classId, f.secId, f.secGender, binds) + QStringLiteral(" order by MonthFee.SNO, MonthFee.Mont, Student.sTID");
    // This report is landscape because it has 23 columns.
    return job(r, sql, binds, true);
}

FeeReportJob receivedFeeReport(Db& db, const FeeReportFilter& f, ReceivedKind kind)
{
    // The subtitle follows the kind: Received, Totals, or anything else, which is shown as "Fee
    // Not Received".
    const QString subtitle = kind == ReceivedKind::Received  ? QStringLiteral("Fee Received")
                             : kind == ReceivedKind::Totals ? QStringLiteral("Month Totals")
                                                            : QStringLiteral("Fee Not Received");
    ReportLayout r = ReportLayout::list(QStringLiteral("rptFeeRec"), subtitle);
    r.captionRow(QStringLiteral("lblHeading"), feeFilterHeading(db, f));
    r.columns({{QStringLiteral("ID"), 600, FieldFormat::integer()}, {QStringLiteral("Name"), 2400},
               {QStringLiteral("Class"), 1000}, {QStringLiteral("Section"), 800}, {QStringLiteral("Month"), 900},
               {QStringLiteral("Total"), 1000, kRepMoney}, {QStringLiteral("Previous"), 1000, kRepMoney},
               {QStringLiteral("Received"), 1000, kRepMoney}, {QStringLiteral("Balance"), 1000, kRepMoney}});
    r.totals({5, 6, 7, 8});
    QVariantList binds;
    QString where = QStringLiteral("where 1 = 1");
    // Received lists any row with Rec above 0, including inactive pupils. Totals lists every
    // active pupil's row. Not Received lists active pupils whose Rec is null or 0.
    if (kind == ReceivedKind::Received)
        where += QStringLiteral(" and MonthFee.Rec > 0");
    else if (kind == ReceivedKind::Totals)
        where += QStringLiteral(" and Student.ACT = 1");
    else
        where += QStringLiteral(" and Student.ACT = 1 and coalesce(MonthFee.Rec, 0) = 0");
    const QString sql = QStringLiteral("select Student.sTID, Student.Name, Classes.Name, Sect.NAME, MonthFee.Mont, "
                                       "MonthFee.Gtotal, MonthFee.Prev, MonthFee.Rec, MonthFee.Bal")
                        + QLatin1String(kPupilJoin) + where + monthFilter(f.mont, binds)
                        + pupilFilters(f.classId, f.secId, f.secGender, binds)
                        + QStringLiteral(" order by MonthFee.SNO, Student.sTID");
    return job(r, sql, binds);
}

FeeReportJob feeSummaryReport(Db& db, const FeeReportFilter& f)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptFeeSummary"), QStringLiteral("Fee Summary"));
    r.captionRow(QStringLiteral("lblHeading"), feeFilterHeading(db, f));
    r.columns({{QStringLiteral("Month"), 1200}, {QStringLiteral("Class"), 1800}, {QStringLiteral("Section"), 1400},
               {QStringLiteral("G. Total"), 1600, kRepMoney}, {QStringLiteral("Received"), 1600, kRepMoney},
               {QStringLiteral("Balance"), 1600, kRepMoney}});
    r.totals({3, 4, 5});
    QVariantList binds;
    // Returns one row per month, class and section, with Gtotal, Rec and Bal summed. The rows are
    // grouped and ordered first by MonthFee.SNO, so months come out in that column's order, not
    // alphabetically.
    const QString sql = QStringLiteral("select MonthFee.Mont, Classes.Name, Sect.NAME, sum(MonthFee.Gtotal), "
                                       "sum(MonthFee.Rec), sum(MonthFee.Bal)")
                        + QLatin1String(kPupilJoin) + QStringLiteral("where 1 = 1") + monthFilter(f.mont, binds)
                        + pupilFilters(f.classId, f.secId, f.secGender, binds)
                        + QStringLiteral(" group by MonthFee.SNO, MonthFee.Mont, Student.ClassID, Classes.Name, "
                                         "Student.SecID, Sect.NAME order by MonthFee.SNO, Student.ClassID, Student.SecID");
    return job(r, sql, binds);
}

FeeReportJob dateFeeReport(Db& db, const FeeReportFilter& f)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptDateFee"), QStringLiteral("Fee Collection Detail"));
    r.captionRow(QStringLiteral("lblHeading"), feeFilterHeading(db, f));
    r.columns({{QStringLiteral("Month"), 900}, {QStringLiteral("Date"), 1100, kRepDate},
               {QStringLiteral("ID"), 600, FieldFormat::integer()}, {QStringLiteral("Name"), 2300},
               {QStringLiteral("Class"), 900}, {QStringLiteral("Section"), 800},
               {QStringLiteral("G. Total"), 1000, kRepMoney}, {QStringLiteral("Received"), 1000, kRepMoney},
               {QStringLiteral("Balance"), 1000, kRepMoney}});
    r.totals({6, 7, 8});
    QVariantList binds;
    // This query reads DatewiseFee, so it writes its own month clause instead of using
    // monthFilter, which names MonthFee.Mont. The leading space is needed because the join text
    // below ends without one.
    QString where = QStringLiteral(" where Student.ACT = 1");
    // The month bind is added before pupilFilters appends its binds, matching the order of the
    // placeholders in the statement.
    if (!f.mont.trimmed().isEmpty()) {
        where += QStringLiteral(" and DatewiseFee.Mont = ?");
        binds << f.mont.trimmed();
    }
    const QString sql = QStringLiteral("select DatewiseFee.Mont, DatewiseFee.Dat, DatewiseFee.StID, DatewiseFee.Name, "
                                       "Classes.Name, Sect.NAME, DatewiseFee.GTotal, DatewiseFee.Rec, DatewiseFee.Bal "
                                       "from DatewiseFee inner join Student on Student.sTID = DatewiseFee.StID "
                                       "left join Classes on Classes.ClassID = Student.ClassID "
                                       "left join Sect on Sect.SecID = Student.SecID")
                        + where + pupilFilters(f.classId, f.secId, f.secGender, binds)
                        + QStringLiteral(" order by DatewiseFee.Mont, DatewiseFee.Dat, Student.ClassID, Student.SecID, "
                                         "DatewiseFee.StID");
    return job(r, sql, binds);
}

FeeReportJob dailyCollectionReport(Db& db, const QDate& from, const QDate& to, const FeeReportFilter& f)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptFeeRec2"), QStringLiteral("Fee Collection"));
    const auto day = [](const QDate& d) { return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")); };
    // The month is cleared so the heading reads "All Months". The mid() call then drops that part,
    // keeping the text from "Class :" onward, for example "Class : All   Sec: All   Gender: All".
    FeeReportFilter noMonth = f;
    noMonth.mont.clear();
    QString heading = feeFilterHeading(db, noMonth);
    heading = heading.mid(heading.indexOf(QStringLiteral("Class :")));
    r.captionRow(QStringLiteral("lblDates"), QStringLiteral("From : ") + day(from) + QStringLiteral("  To : ") + day(to));
    r.captionRow(QStringLiteral("lblHeading"), heading);
    r.columns({{QStringLiteral("Date"), 1200, kRepDate}, {QStringLiteral("ID"), 700, FieldFormat::integer()},
               {QStringLiteral("Name"), 3000}, {QStringLiteral("Class"), 1300}, {QStringLiteral("Section"), 1000},
               {QStringLiteral("Received"), 1400, kRepMoney}, {QStringLiteral("Receipt #"), 1000, FieldFormat::integer()}});
    r.totals({5});
    // The two dates fill the "between ? and ?" placeholders, and both ends are included.
    // pupilFilters appends its binds after them, which matches its clauses coming after that text.
    QVariantList binds{from, to};
    // Only receipts with Rec above 0 are listed. The RecNo column is printed with the integer
    // format, like the ID column.
    const QString sql = QStringLiteral("select RecDetail.dat as Dat, RecDetail.STID, Student.Name, Classes.Name, Sect.NAME, "
                                       "RecDetail.Rec, RecDetail.RecNo "
                                       "from RecDetail inner join Student on Student.sTID = RecDetail.STID "
                                       "left join Classes on Classes.ClassID = Student.ClassID "
                                       "left join Sect on Sect.SecID = Student.SecID "
                                       "where RecDetail.Rec > 0 and RecDetail.dat between ? and ?")
                        + pupilFilters(f.classId, f.secId, f.secGender, binds)
                        + QStringLiteral(" order by RecDetail.dat, RecDetail.RecNo, RecDetail.SNO, RecDetail.STID");
    return job(r, sql, binds);
}

QString balanceComparisonCaption(BalanceComparison c)
{
    // Returns the words used in the arrears heading. A value outside the four cases gives an empty
    // caption.
    switch (c) {
    case BalanceComparison::AtLeast: return QStringLiteral("Greater Than or Equal");
    case BalanceComparison::AtMost: return QStringLiteral("Less Than or Equal");
    case BalanceComparison::Equal: return QStringLiteral("Equal To");
    case BalanceComparison::NotEqual: return QStringLiteral("Not Equal To");
    }
    return {};
}

QString latestFeeMonth(Db& db)
{
    // The latest fee month is the FeeMonthCrt row with the highest SNO. When the table has no
    // rows, an empty QString is returned.
    const Lookup l = db.lookup(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc limit 1"));
    return l.hasValue() ? l.value.toString() : QString();
}

FeeReportJob arrearsReport(Db& db, const ArrearsFilter& f)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptArears"), QStringLiteral("Arrears"));
    QString balance = QStringLiteral("All");
    // When a balance filter is on, the heading reads as the caption plus the amount, for example
    // "Greater Than or Equal " followed by the amount's Money text.
    if (f.useBalance)
        balance = balanceComparisonCaption(f.comparison) + QLatin1Char(' ') + Money::units(f.amount).text();
    r.captionRow(QStringLiteral("lblHeading"),
                 QStringLiteral("Class : ") + nameOf(db, "select Name from Classes where ClassID = ?", f.classId)
                     + QStringLiteral(",   Section : ") + nameOf(db, "select NAME from Sect where SecID = ?", f.secId)
                     + QStringLiteral(",    Balannce : ") + balance + QStringLiteral(",    Sec. Gender : ")
                     + (allGenders(f.secGender) ? QStringLiteral("All") : f.secGender.trimmed()));
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 2400},
               {QStringLiteral("Father Name"), 2300}, {QStringLiteral("Class"), 1100}, {QStringLiteral("Section"), 900},
               {QStringLiteral("Cell #"), 1400}, {QStringLiteral("Balance"), 1300, kRepMoney}});
    r.totals({6});
    // The binds are, in order: the latest month, then any class, section and gender values, then
    // the amount. This matches the placeholder order of the clauses appended below.
    QVariantList binds{latestFeeMonth(db)};
    QString where = QStringLiteral(" where Student.ACT = 1 and MonthFee.Mont = ? and MonthFee.Bal > 0");
    where += pupilFilters(f.classId, f.secId, f.secGender, binds);
    if (f.useBalance) {
        // The operator is picked by the comparison's integer value. This array's order and the
        // enum's order must stay in step, and balanceComparisonCaption must describe the same
        // operator. For example, AtLeast with amount 500 adds " and MonthFee.Bal >= ?" bound to
        // 500, on top of "Bal > 0".
        static const char* const ops[] = {">=", "<=", "=", "<>"};
        where += QStringLiteral(" and MonthFee.Bal %1 ?").arg(QLatin1String(ops[int(f.comparison)]));
        binds << f.amount;
    }
    const QString sql = QStringLiteral("select Student.sTID, Student.Name, Student.FName, Classes.Name, Sect.NAME, "
                                       "Student.CellNo, MonthFee.Bal as Bal")
                        + QLatin1String(kPupilJoin) + where + QStringLiteral(" order by Student.sTID");
    FeeReportJob j = job(r, sql, binds);
    // The SQL already requires Bal > 0. The rows pass through the positive-balance filter as well
    // after they are fetched.
    j.onlyPositiveBalance = true;
    return j;
}

FeeReportJob concessionedReport()
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptFeeConc"), QStringLiteral("Concessioned Students"), true);
    std::vector<ColumnSpec> cols{{QStringLiteral("ID"), 600, FieldFormat::integer()}, {QStringLiteral("Name"), 2000},
                                 {QStringLiteral("Class"), 900},  {QStringLiteral("Section"), 700}};
    // Eleven money headings match the eleven coalesced Concession columns in the select, in the
    // same order, followed by Reason. No totals are set for this report.
    for (const char* h : {"Adm", "Prom", "Tuition", "Transp", "Exam", "Comp", "Event", "H.Adm", "Hostel", "H.Prom", "Misc"})
        cols.push_back({QString::fromLatin1(h), 700, kRepMoney});
    cols.push_back({QStringLiteral("Reason"), 2100});
    r.columns(cols);
    const QString sql =
        QStringLiteral("select Student.sTID, Student.Name, Classes.Name, Sect.NAME, coalesce(Concession.RegF, 0), "
                       "coalesce(Concession.PromotF, 0), coalesce(Concession.TutionF, 0), coalesce(Concession.TransF, 0), "
                       "coalesce(Concession.ExamF, 0), coalesce(Concession.CompF, 0), coalesce(Concession.EventF, 0), "
                       "coalesce(Concession.HostelAdm, 0), coalesce(Concession.HostelFee, 0), "
                       "coalesce(Concession.HostelProm, 0), coalesce(Concession.Misc, 0), Concession.reason "
                       "from Concession inner join Student on Student.sTID = Concession.STID "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where Student.ACT = 1 order by Student.ClassID, Student.SecID, Student.Name");
    return job(r, sql, {}, true);
}

FeeReportJob totalConcessionReport(const QString& mont)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptTotalConc"), QStringLiteral("Monthly Fee Concession Amount"), true);
    r.captionRow(QStringLiteral("lblMonth"),
                 QStringLiteral("Month : ") + (mont.trimmed().isEmpty() ? QStringLiteral("All Months") : mont.trimmed()));
    std::vector<ColumnSpec> cols{{QStringLiteral("Month"), 800}, {QStringLiteral("ID"), 600, FieldFormat::integer()},
                                 {QStringLiteral("Name"), 2000}, {QStringLiteral("Class"), 900}};
    // Twelve money columns: the eleven concession parts plus Total. Totals run over all of them,
    // from index 4 onward.
    for (const char* h : {"Tuition", "Adm", "Prom", "Exam", "Comp", "Event", "H.Adm", "Hostel", "H.Prom", "Other", "Transp",
                          "Total"})
        cols.push_back({QString::fromLatin1(h), 720, kRepMoney});
    r.columns(cols);
    std::vector<int> sums;
    for (int i = 4; i < int(cols.size()); ++i)
        sums.push_back(i);
    r.totals(sums);
    QString heads;
    QStringList each;
    // The same eleven expressions are used twice: joined with ", " they are the part columns, and
    // joined with " + " they are the Total. For example, a tuition concession of 200, transport of
    // 100 and 0 for the rest gives a Total of 300.
    for (const char* c : {"TutionCT", "RegFCT", "PromotCT", "ExamCT", "CompCT", "EventCT", "HostelAdCT", "HostelCT",
                          "HostelPCT", "OtherCT", "TransCT"})
        each << QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(c));
    QVariantList binds;
    // QConcessionDet columns are named without a table, and its own act column selects active
    // rows. A blank month adds neither a clause nor a bind.
    QString where = QStringLiteral(" where act = 1");
    if (!mont.trimmed().isEmpty()) {
        where += QStringLiteral(" and Mont = ?");
        binds << mont.trimmed();
    }
    const QString sql = QStringLiteral("select Mont, STID, Name, ClassName, ") + each.join(QStringLiteral(", "))
                        + QStringLiteral(", ") + each.join(QStringLiteral(" + ")) + QStringLiteral(" from QConcessionDet")
                        + where + QStringLiteral(" order by ClassID, SecID, Name, Mont");
    return job(r, sql, binds, true);
}

FeeReportJob fullTuitionConcessionReport()
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptFeeConc"), QStringLiteral("Tution Fee Full Concessioned"));
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 2600},
               {QStringLiteral("Class"), 1200}, {QStringLiteral("Section"), 1000},
               {QStringLiteral("Tuition Fee"), 1300, kRepMoney}, {QStringLiteral("Concession"), 1300, kRepMoney},
               {QStringLiteral("Reason"), 2200}});
    // Lists active pupils whose tuition concession is at least their class's tuition fee for their
    // session. For example, a fee of 1500 and a concession of 1500 give 0 <= 0, so the pupil is
    // listed. The inner join on Fee drops pupils with no Fee row for their class and session.
    const QString sql =
        QStringLiteral("select Student.sTID, Student.Name, Classes.Name, Sect.NAME, coalesce(Fee.TutionF, 0), "
                       "coalesce(Concession.TutionF, 0), Concession.reason "
                       "from Concession inner join Student on Student.sTID = Concession.STID "
                       "inner join Fee on Fee.ClassID = Student.ClassID and Fee.SchSession = Student.SchSession "
                       "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
                       "where Student.ACT = 1 and coalesce(Fee.TutionF, 0) - coalesce(Concession.TutionF, 0) <= 0 "
                       "order by Student.ClassID, Student.SecID, Student.Name");
    return job(r, sql, {});
}

FeeReportJob groupFeeReport(Db& db, qint64 groupId, const QString& mont)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptGroupsFee"), QStringLiteral("Group Concession"), true);
    // A group id with no row gives a null QVariant, and its toString() leaves the group name empty
    // in the heading.
    const QVariant group = db.scalar(QStringLiteral("select GroupName from STGroup where GID = ?"), {groupId});
    r.captionRow(QStringLiteral("lblHeading"),
                 QStringLiteral("Group : ") + group.toString() + QStringLiteral(",   Month : ") + mont);
    std::vector<ColumnSpec> cols{{QStringLiteral("ID"), 600, FieldFormat::integer()}, {QStringLiteral("Name"), 2200},
                                 {QStringLiteral("Class"), 1200}};
    for (const char* h : {"Adm", "Adm Conc", "Adm Net", "Prom", "Prom Conc", "Prom Net", "Tuition", "Tu. Conc", "Tu. Net"})
        cols.push_back({QString::fromLatin1(h), 1000, kRepMoney});
    r.columns(cols);
    std::vector<int> sums;
    for (int i = 3; i < int(cols.size()); ++i)
        sums.push_back(i);
    r.totals(sums);
    // Three columns for each of admission, promotion and tuition: the amount before concession
    // (…T), the concession (…CT) and the net amount. Class and section are shown joined with "-".
    const QString sql =
        QStringLiteral("select Student.sTID, Student.Name, Classes.Name || '-' || Sect.NAME, %1, %2, %3, %4, %5, %6, %7, %8, %9")
            .arg(zf("RegFT"), zf("RegFCT"), zf("RegF"), zf("PromotFT"), zf("PromotCT"), zf("PromotF"), zf("TutionFT"),
                 zf("TutionCT"), zf("TutionF"))
        + QLatin1String(kPupilJoin)
        + QStringLiteral("where Student.GID = ? and MonthFee.Mont = ? order by Student.ClassID, Student.SecID, Student.Name");
    // The binds are the group and then the month, in placeholder order. Inactive pupils of the
    // group are not excluded.
    return job(r, sql, {groupId, mont}, true);
}

std::vector<qint64> tuitionGroups(Db& db, const QString& mont)
{
    std::vector<qint64> out;
    // Returns the distinct tuition amounts charged in the month, ascending, each converted with
    // Money::unitsOf. A month with no tuition rows gives an empty list.
    for (const QVariant& v : db.column(QStringLiteral("select distinct TutionF from MonthFee where Mont = ? and TutionF is not null "
                                                      "order by TutionF"),
                                       {mont}))
        out.push_back(Money::unitsOf(v));
    return out;
}

FeeReportJob tuitionFeeReport(const QString& mont, qint64 classId, qint64 secId, qint64 tuition, bool activeOnly)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptTutionFee"), QStringLiteral("Current Tution Fee"));
    r.captionRow(QStringLiteral("lblHeading"),
                 QStringLiteral("Month : ") + mont + QStringLiteral("   Tution Fee : ") + Money::units(tuition).text());
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 2600},
               {QStringLiteral("Father Name"), 2400}, {QStringLiteral("Class"), 1200}, {QStringLiteral("Section"), 1000},
               {QStringLiteral("Tuition Fee"), 1300, kRepMoney}});
    r.totals({5});
    // The month and tuition fill the two fixed placeholders. The ACT clause adds no bind, so it
    // can sit between them and the pupil filters.
    QVariantList binds{mont, tuition};
    QString sql = QStringLiteral("select Student.sTID, Student.Name, Student.FName, Classes.Name, Sect.NAME, MonthFee.TutionF")
                  + QLatin1String(kPupilJoin) + QStringLiteral("where MonthFee.Mont = ? and MonthFee.TutionF = ?");
    if (activeOnly)
        sql += QStringLiteral(" and Student.ACT = 1");
    // The empty gender means allGenders is true, so only class and section clauses can be added
    // here.
    sql += pupilFilters(classId, secId, QString(), binds) + QStringLiteral(" order by Student.ClassID, Student.SecID, Student.sTID");
    return job(r, sql, binds);
}

FeeReportJob discountReasonReport(const QDate& from, const QDate& to, qint64 classId, qint64 secId)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptDiscReason"), QStringLiteral("Discounts and their Reasons"));
    const auto day = [](const QDate& d) { return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")); };
    r.captionRow(QStringLiteral("lblDates"), QStringLiteral("From : ") + day(from) + QStringLiteral("  To : ") + day(to));
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 2300},
               {QStringLiteral("Father Name"), 2200}, {QStringLiteral("Class"), 1500},
               {QStringLiteral("Discount"), 1100, kRepMoney}, {QStringLiteral("Reason"), 2500}});
    r.totals({4});
    QVariantList binds{from, to};
    // Reads the QDiscDetails view. Only discounts above 0 within the inclusive date range are
    // listed, and the class is shown as "Class ( Section )".
    QString sql = QStringLiteral("select StID, Name, FName, ClassName || ' ( ' || SecName || ' )' as ClassN, Disc, DiscRem "
                                 "from QDiscDetails where Disc > 0 and Dat between ? and ?");
    if (classId > 0) {
        sql += QStringLiteral(" and ClassID = ?");
        binds << classId;
    }
    if (secId > 0) {
        sql += QStringLiteral(" and SecID = ?");
        binds << secId;
    }
    sql += QStringLiteral(" order by Dat, StID");
    return job(r, sql, binds);
}

FeeReportJob monthWiseReport()
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptMonthWise"), QStringLiteral("Month wise Fee Status"));
    r.columns({{QStringLiteral("Month"), 2000}, {QStringLiteral("Total"), 2400, kRepMoney},
               {QStringLiteral("Received"), 2400, kRepMoney}, {QStringLiteral("Balance"), 2400, kRepMoney}},
              600);
    // Only Total and Received are summed. Balance is computed per month as sum(Total) - sum(Rec)
    // from MonthFee.Total, not from the stored Bal column.
    r.totals({1, 2});
    // Ordered by the year (the last four characters of "Apr-2015") and the month's number.
    const QString sql = QStringLiteral(
        "select Mont, sum(Total) as Total, sum(Rec) as Rec, sum(Total) - sum(Rec) as Bal from MonthFee "
        "group by Mont, MonthNo order by substr(Mont, length(Mont) - 3), MonthNo");
    return job(r, sql, {});
}

FeeReportJob siblingFeeReport(const QString& currentMonth)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptSibFee"), QStringLiteral("Sibling Fee Report"));
    r.captionRow(QStringLiteral("lblMonth"), QStringLiteral("Month : ") + currentMonth);
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 2500},
               {QStringLiteral("Father Name"), 2300}, {QStringLiteral("Class"), 1700}, {QStringLiteral("Cell #"), 1500},
               {QStringLiteral("Balance"), 1300, kRepMoney}});
    // Rows are grouped by the SBGID column under a "Group : " heading, with column 5 (Balance)
    // passed to the group as well as to the report totals.
    r.groupBy(QStringLiteral("SBGID"), QStringLiteral("Group : "), {5});
    r.totals({5});
    // Only sibling groups with more than one member are listed. The month condition sits in the
    // join, not the where clause, so members without a row for that month still appear with a
    // balance of 0. SBGID is selected by name for the grouping and is not one of the six printed
    // columns.
    const QString sql = QStringLiteral(
        "select StdSibling.STID, StdSibling.Name, StdSibling.FName, StdSibling.ClassName || ' (' || StdSibling.SecName || ')', "
        "StdSibling.cellNo, coalesce(MonthFee.Bal, 0), StdSibling.SBGID as SBGID "
        "from StdSibling left join MonthFee on MonthFee.STID = StdSibling.STID and MonthFee.Mont = ? "
        "where StdSibling.SBGID in (select SBGID from StdSibling group by SBGID having count(*) > 1) "
        "order by StdSibling.SBGID, StdSibling.STID");
    return job(r, sql, {currentMonth});
}

FeeReportJob siblingGroupReport()
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptSiblingGrp"), QStringLiteral("Sibling Groups"));
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()}, {QStringLiteral("Name"), 2700},
               {QStringLiteral("Father Name"), 2500}, {QStringLiteral("Class"), 1500}, {QStringLiteral("Section"), 1200},
               {QStringLiteral("Cell #"), 1500}});
    r.groupBy(QStringLiteral("SBGID"), QStringLiteral("Group : "));
    // Lists every sibling group, including groups with one member. Within a group, members are
    // ordered by ClassID descending and then by STID.
    const QString sql = QStringLiteral("select STID, Name, FName, ClassName, SecName, cellNo, SBGID as SBGID from StdSibling "
                                       "order by SBGID, ClassID desc, STID");
    return job(r, sql, {});
}

} // namespace school::fees
