/*
 * Reads the chart figures with three grouped queries over MonthFee and turns each result row into
 * a ChartPoint through chartPoints. The queries only read; the two per-month series share the same
 * calendar ordering.
 */
#include "fees/FeeCharts.h"

namespace school::fees {

namespace {

// Expects the label in column 0 and amounts in columns 1 and, when `two` is set, 2. Otherwise
// `second` stays a default Money.
std::vector<ChartPoint> chartPoints(Db& db, const QString& sql, const QVariantList& binds, bool two)
{
    std::vector<ChartPoint> out;
    for (const Row& r : db.rows(sql, binds))
        out.push_back({r[0].toString(), Money::fromDb(r[1]), two ? Money::fromDb(r[2]) : Money()});
    return out;
}

} // namespace

std::vector<ChartPoint> collectionByMonth(Db& db, const QString& session)
{
    // Ordered by the last four characters of Mont and then MonthNo: "Apr-2015" has length 8, so
    // substr starts at 5 and yields "2015". coalesce turns an all-null sum into 0.
    return chartPoints(db,
                       QStringLiteral("select Mont, coalesce(sum(Rec), 0), coalesce(sum(Bal), 0) from MonthFee where SchSession = ? "
                                      "group by Mont, MonthNo order by substr(Mont, length(Mont) - 3), MonthNo"),
                       {session}, true);
}

std::vector<ChartPoint> duesByClass(Db& db, const QString& mont)
{
    // The inner joins drop month rows whose pupil is missing, inactive or without a class.
    // Grouping by ClassID keeps two classes with the same name apart.
    return chartPoints(db,
                       QStringLiteral("select Classes.Name, coalesce(sum(MonthFee.Bal), 0) from MonthFee "
                                      "inner join Student on Student.sTID = MonthFee.STID "
                                      "inner join Classes on Classes.ClassID = Student.ClassID "
                                      "where MonthFee.Mont = ? and Student.ACT = 1 "
                                      "group by Classes.ClassID, Classes.Name order by Classes.ClassID"),
                       {mont}, false);
}

std::vector<ChartPoint> concessionsByMonth(Db& db, const QString& session)
{
    // Each concession column is coalesced on its own, so one null head does not turn the whole
    // row's sum into null.
    return chartPoints(db,
                       QStringLiteral("select Mont, coalesce(sum(coalesce(TutionCT, 0) + coalesce(RegFCT, 0) + "
                                      "coalesce(PromotCT, 0) + coalesce(ExamCT, 0) + coalesce(CompCT, 0) + "
                                      "coalesce(EventCT, 0) + coalesce(HostelAdCT, 0) + coalesce(HostelCT, 0) + "
                                      "coalesce(HostelPCT, 0) + coalesce(OtherCT, 0) + coalesce(TransCT, 0)), 0) "
                                      "from MonthFee where SchSession = ? "
                                      "group by Mont, MonthNo order by substr(Mont, length(Mont) - 3), MonthNo"),
                       {session}, false);
}

} // namespace school::fees
