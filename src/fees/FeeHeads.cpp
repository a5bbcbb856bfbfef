/*
 * Lookup tables that map the fee enums to their database column names and screen captions, plus
 * helpers that parse and build month texts of the form "Apr-2019". Every lookup indexes a fixed
 * array by the enumerator's integer value, so each table's rows must stay in the same order as its
 * enum. The month helpers all share one table of English abbreviations. monthNumberOf is the
 * single validator: yearOf and pivotColumnsOf return their empty result whenever it yields 0.
 */
#include "fees/FeeHeads.h"

#include <QRegularExpression>

namespace school::fees {

namespace {

// kFeeColumnInfo below is read as kFeeColumnInfo[int(FeeColumn)], so its rows must follow the
// enum's order exactly; a reordered row silently swaps a head's column and caption.
struct FeeColumnInfo {
    const char* column;
    const char* caption;
};

// Captions are the structure screen's labels, spelt as the office knows them.
constexpr FeeColumnInfo kFeeColumnInfo[kFeeColumnCount] = {
    {"TutionF", "Tution Fee:"},
    {"RegF", "Admission Fee :"},
    {"PromotF", "Promotion Fee:"},
    {"LateF", "Late Fee:"},
    {"EventF", "Event Fee:"},
    {"SecurityF", "Security:"},
    {"CompF", "Computer Fee:"},
    {"ExamF", "Exam Fee:"},
    {"SportF", "Sports Fund:"},
    {"HostelAdm", "Hostel  Admn:"},
    {"HostelFee", "Hostel Fee:"},
    {"HostelProm", "Hostel Promotion"},
    {"OtherF", "Miscellaneous "},
    {"BISERegFee", "BISE Registration "},
    {"StatF", "Stationary /Books"},
};

// Read as kConcessionNames[int(ConcessionHead)], so the rows follow that enum's order, which
// differs from FeeColumn's. Transport has no structure column, and the Misc head's Concession
// column is "Misc" while its month-row columns use "Other".
const ConcessionHeadNames kConcessionNames[kConcessionHeadCount] = {
    {FeeColumn::Admission, "RegF", "TReg", "RegFT", "RegFc", "RegFCT", "RegF"},
    {FeeColumn::Promotion, "PromotF", "TProm", "PromotFT", "Promotc", "PromotCT", "PromotF"},
    {FeeColumn::Tuition, "TutionF", "TTu", "TutionFT", "TutionC", "TutionCT", "TutionF"},
    {std::nullopt, "TransF", "TTrans", "TransFT", "TransC", "TransCT", "TransF"},
    {FeeColumn::Exam, "ExamF", "TExam", "ExamFT", "ExamC", "ExamCT", "ExamF"},
    {FeeColumn::Event, "EventF", "TEvent", "EventFT", "EventC", "EventCT", "EventF"},
    {FeeColumn::Computer, "CompF", "TComp", "CompFT", "CompC", "CompCT", "CompF"},
    {FeeColumn::Misc, "Misc", "TMisc", "OtherFT", "OtherC", "OtherCT", "OtherF"},
    {FeeColumn::HostelAdm, "HostelAdm", "THostelAdm", "HostelAdT", "HostelAdC", "HostelAdCT", "HostelAdm"},
    {FeeColumn::HostelFee, "HostelFee", "THostelFee", "HostelFT", "HostelC", "HostelCT", "HostelFee"},
    {FeeColumn::HostelProm, "HostelProm", "THostelProm", "HostelPT", "HostelPC", "HostelPCT", "HostelProm"},
};

// Index is month number minus one; both parsing and formatting use it, so texts always round-trip
// with these exact spellings.
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

QString feeColumnName(FeeColumn c)
{
    // The index is not range-checked, so c must be one of the declared enumerators.
    return QString::fromLatin1(kFeeColumnInfo[int(c)].column);
}

QString feeColumnCaption(FeeColumn c)
{
    return QString::fromLatin1(kFeeColumnInfo[int(c)].caption);
}

QString feeColumnShortCaption(FeeColumn c)
{
    // Worked case: "Admission Fee :" becomes "Admission Fee " after the chop and "Admission Fee"
    // after simplified(); "Hostel  Admn:" ends as "Hostel Admn" because simplified() collapses the
    // double space.
    QString s = feeColumnCaption(c).trimmed();
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.simplified();
}

QString feeColumnList()
{
    QStringList names;
    for (FeeColumn c : kFeeColumns)
        names << feeColumnName(c);
    return names.join(QStringLiteral(", "));
}

const ConcessionHeadNames& concessionHeadNames(ConcessionHead h)
{
    return kConcessionNames[int(h)];
}

const QStringList& monthRowNetColumns()
{
    // Built once on first call and then shared. Unlike kFeeColumns it includes TransF and leaves
    // out LateF, which matches the note that the late fee is never charged.
    static const QStringList cols = {
        QStringLiteral("RegF"),      QStringLiteral("TutionF"),   QStringLiteral("PromotF"),
        QStringLiteral("TransF"),    QStringLiteral("ExamF"),     QStringLiteral("SecurityF"),
        QStringLiteral("SportF"),    QStringLiteral("CompF"),     QStringLiteral("EventF"),
        QStringLiteral("StatF"),     QStringLiteral("HostelAdm"), QStringLiteral("HostelProm"),
        QStringLiteral("HostelFee"), QStringLiteral("OtherF"),    QStringLiteral("BISERegFee")};
    return cols;
}

int monthNumberOf(const QString& mont)
{
    // Anchored, so after trimming the text must be exactly three letters, a hyphen and four
    // digits: " apr-2019 " passes, while "April-2019" and "Apr-19" return 0. Three letters that
    // name no month, such as "Abc-2019", also fall through the loop to 0.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]{3})-(\\d{4})$"));
    const auto m = re.match(mont.trimmed());
    if (!m.hasMatch())
        return 0;
    const QString name = m.captured(1);
    for (int i = 0; i < 12; ++i)
        if (name.compare(QLatin1String(kMonthNames[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

int yearOf(const QString& mont)
{
    if (monthNumberOf(mont) == 0)
        return 0;
    // Reached only after the pattern matched, so the last four characters of the trimmed text are
    // always the four year digits.
    return mont.trimmed().right(4).toInt();
}

QString monthText(int monthNo, int year)
{
    if (monthNo < 1 || monthNo > 12)
        return {};
    // The year is zero-padded to four digits, so (4, 19) gives "Apr-0019"; any month number
    // outside 1..12 gives an empty string.
    return QStringLiteral("%1-%2").arg(QLatin1String(kMonthNames[monthNo - 1])).arg(year, 4, 10, QLatin1Char('0'));
}

PivotColumns pivotColumnsOf(const QString& mont)
{
    const int n = monthNumberOf(mont);
    if (n == 0)
        return {};
    const QString base = QLatin1String(kMonthNames[n - 1]);
    // The base comes from the table rather than the input, so "apr-2019" still gives the canonical
    // "AprF", "AprR" and "AprB".
    return {base + QLatin1Char('F'), base + QLatin1Char('R'), base + QLatin1Char('B')};
}

} // namespace school::fees
