/*
 * Turns a custom report request into SQL text plus bound values. customReportFields holds one
 * fixed column list for pupils and one shared by both fee-record sources. customReportQuery
 * replaces each ticked field and the order column with that list's own spelling, using
 * whitelisted, and throws a Refusal naming the offending control for anything else. It then
 * appends the filters that apply to the source, and every user value among them goes in as a bind.
 * The view selected from is QStudent, QCustRepSib or QCustRep according to the source.
 */
#include "fees/CustomReport.h"

#include "core/Refusal.h"

namespace school::fees {

namespace {

// The canonical spelling of `name` among `allowed` (compared without case); empty when absent.
QString whitelisted(const QStringList& allowed, const QString& name)
{
    // Only `name` is trimmed and the match ignores case, so " name " finds "Name". The entry from
    // the list is returned rather than the input, so the SQL text always carries the list's
    // spelling. The first matching entry wins.
    for (const QString& a : allowed)
        if (a.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return a;
    // Callers treat an empty result as a refusal. No entry in either list here is empty, so a
    // blank name never matches.
    return {};
}

} // namespace

// Both lists are function-local statics built on first call, so the returned reference stays valid
// for the rest of the program.
const QStringList& customReportFields(CustomSource source)
{
    static const QStringList students{
        QStringLiteral("SNO"),        QStringLiteral("StID"),        QStringLiteral("Name"),       QStringLiteral("FName"),
        QStringLiteral("DOA"),        QStringLiteral("Nationality"), QStringLiteral("ClassName"),  QStringLiteral("SecName"),
        QStringLiteral("DOB"),        QStringLiteral("Gender"),      QStringLiteral("ADNo1"),      QStringLiteral("CellNo"),
        QStringLiteral("Contact"),    QStringLiteral("Address"),     QStringLiteral("Guardian"),   QStringLiteral("RollNo"),
        QStringLiteral("GRDContact"), QStringLiteral("FOccupation"), QStringLiteral("AdmClass"),   QStringLiteral("LastSchool"),
        QStringLiteral("Religion"),   QStringLiteral("LastClass"),   QStringLiteral("RegNo"),      QStringLiteral("Remarks"),
        QStringLiteral("BusID"),      QStringLiteral("DriverName"),  QStringLiteral("VRegNo"),     QStringLiteral("RoutName"),
        QStringLiteral("RoutFee"),    QStringLiteral("CNIC"),        QStringLiteral("ClassID"),    QStringLiteral("SecID"),
        QStringLiteral("CNO"),        QStringLiteral("ACT"),         QStringLiteral("SLC"),        QStringLiteral("FormB"),
        QStringLiteral("SchSession"), QStringLiteral("Hostel"),      QStringLiteral("GroupName"),  QStringLiteral("StAge")};
    static const QStringList fees{
        QStringLiteral("StID"),      QStringLiteral("Name"),      QStringLiteral("FName"),     QStringLiteral("ClassName"),
        QStringLiteral("SecName"),   QStringLiteral("Mont"),      QStringLiteral("CellNo"),    QStringLiteral("Contact"),
        QStringLiteral("Address"),   QStringLiteral("RegF"),      QStringLiteral("PromotF"),   QStringLiteral("TutionF"),
        QStringLiteral("TransF"),    QStringLiteral("ExamF"),     QStringLiteral("SecurityF"), QStringLiteral("SportF"),
        QStringLiteral("EventF"),    QStringLiteral("CompF"),     QStringLiteral("StatF"),     QStringLiteral("OtherF"),
        QStringLiteral("HostelFee"), QStringLiteral("HostelAdm"), QStringLiteral("HostelProm"), QStringLiteral("BISERegFee"),
        QStringLiteral("Fine"),      QStringLiteral("Total"),     QStringLiteral("Prev"),      QStringLiteral("Disc"),
        QStringLiteral("GTotal"),    QStringLiteral("Rec"),       QStringLiteral("Bal"),       QStringLiteral("LtFine")};
    // Every source other than Students, including FeeRecordSibling, gets the fee list.
    return source == CustomSource::Students ? students : fees;
}

Query customReportQuery(const CustomReportRequest& r)
{
    const QStringList& allowed = customReportFields(r.source);
    // The third argument of each Refusal names the control the message belongs to: the field list
    // here and in the loop, the order box for a bad order column.
    if (r.fields.isEmpty())
        throw Refusal(QStringLiteral("Fields"), QStringLiteral("No field is selected"), QStringLiteral("lstFields"));
    QStringList fields;
    // Fields keep the order they were ticked in. A name given twice passes both times and appears
    // twice in the select list.
    for (const QString& f : r.fields) {
        const QString name = whitelisted(allowed, f);
        if (name.isEmpty())
            throw Refusal(QStringLiteral("Fields"), QStringLiteral("\"%1\" is not a field of this report.").arg(f),
                          QStringLiteral("lstFields"));
        fields << name;
    }
    // With no order chosen, the first selected field orders the rows. front() is reached only
    // after the empty check above has passed.
    QString order = fields.front();
    // An order that is only spaces counts as none and keeps the default.
    if (!r.orderBy.trimmed().isEmpty()) {
        order = whitelisted(allowed, r.orderBy);
        if (order.isEmpty())
            throw Refusal(QStringLiteral("Fields"), QStringLiteral("\"%1\" is not a field of this report.").arg(r.orderBy),
                          QStringLiteral("cmbOrder"));
    }
    QVariantList binds;
    // The always-true condition lets every later filter start with " and ", whichever ones apply.
    QString where = QStringLiteral(" where 1 = 1");
    // The sibling source takes no class or section filter, even when the request carries them.
    const bool sibling = r.source == CustomSource::FeeRecordSibling;
    // Zero or a negative ID means all classes (and, below, all sections).
    if (!sibling && r.classId > 0) {
        where += QStringLiteral(" and ClassID = ?");
        binds << r.classId;
    }
    if (!sibling && r.secId > 0) {
        where += QStringLiteral(" and SecID = ?");
        binds << r.secId;
    }
    if (r.source == CustomSource::Students) {
        const QString g = r.gender.trimmed();
        // Blank or "All" adds no filter. "Boys" binds Male, and any other text binds Female, e.g.
        // "Girls" → Female.
        if (!g.isEmpty() && g.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0) {
            where += QStringLiteral(" and Gender = ?");
            binds << (g.compare(QLatin1String("Boys"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Male")
                                                                                   : QStringLiteral("Female"));
        }
    } else if (r.balanceLimit > 0) {
        where += QStringLiteral(" and Bal >= ?");
        // The balance floor applies only to the fee sources and only when above 0: a limit of 500
        // keeps rows with Bal of 500 or more.
        binds << r.balanceLimit;
    }
    // ActiveOnly filters every source. NonActive filters only the Students source; for the fee
    // sources it adds nothing and acts as All.
    if (r.status == CustomReportRequest::Status::ActiveOnly)
        where += QStringLiteral(" and ACT = 1");
    else if (r.status == CustomReportRequest::Status::NonActive && r.source == CustomSource::Students)
        where += QStringLiteral(" and ACT = 0");
    // Exactly one of session and mont is always bound: the session for pupils, the month for both
    // fee sources.
    if (r.source == CustomSource::Students) {
        where += QStringLiteral(" and SchSession = ?");
        binds << r.session;
    } else {
        where += QStringLiteral(" and Mont = ?");
        binds << r.mont;
    }
    // The view depends on the source: QStudent for pupils, QCustRepSib for the sibling source,
    // QCustRep otherwise.
    const QString from = r.source == CustomSource::Students ? QStringLiteral("QStudent")
                         : sibling                          ? QStringLiteral("QCustRepSib")
                                                            : QStringLiteral("QCustRep");
    // Every name here is one of the list's own spellings.
    return Query{QStringLiteral("select ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" from ") + from + where
                     + QStringLiteral(" order by ") + order,
                 binds};
}

} // namespace school::fees
