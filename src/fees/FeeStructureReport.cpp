/*
 * Builds the landscape fee-structure report of one session and runs it. The layout takes one
 * column per heading from FeeStructures::reportHeaders, the query reads the session's Fee rows by
 * ID, and runFeeStructureReport binds the session to the query's single placeholder.
 */
#include "fees/FeeStructureReport.h"

#include "fees/FeeStructure.h"

namespace school::fees {

using namespace school::report;

ReportLayout feeStructureReportLayout(const QString& session)
{
    ReportLayout r(QStringLiteral("rptFee"), QStringLiteral("Fee Structure"));
    r.page.orientation = QPageLayout::Landscape;
    r.font.pointSize = 8;
    r.schoolHeader();
    r.reportHeader.textRow(QStringLiteral("Label2"), QStringLiteral("Session : ") + session).bold();
    const QStringList headings = FeeStructures::reportHeaders();
    std::vector<ColumnSpec> cols;
    // Headings 0 and 1 are indexed without a size check, so reportHeaders must return at least
    // two. Each later heading becomes an 880-wide whole-number amount column.
    cols.push_back({headings[0], 500, FieldFormat::integer()});
    cols.push_back({headings[1], 1600});
    for (int i = 2; i < headings.size(); ++i)
        cols.push_back({headings[i], 880, FieldFormat::number(0, true)});
    r.columns(std::move(cols));
    r.pageNumbers();
    return r;
}

QString feeStructureReportSql()
{
    return QStringLiteral("select ID, Classes, TutionF, RegF, PromotF, LateF, ExamF, CompF, SportF, EventF, SecurityF, "
                          "HostelFee, OtherF, HostelAdm, HostelProm, BISERegFee, StatF from Fee "
                          "where SchSession = ? order by ID");
}

ReportFlags feeStructureReportFlags()
{
    ReportFlags f;
    f.landscape = true;
    return f;
}

ReportDocument runFeeStructureReport(Db& db, const QString& session)
{
    return RunReport(db, feeStructureReportLayout(session), feeStructureReportSql(), {session}, feeStructureReportFlags());
}

} // namespace school::fees
