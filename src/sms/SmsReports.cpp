/*
 * Builds the parameterised query, the heading line and the column layout of the sent-messages
 * report from one filter. The query and the heading test the same fields the same way, so the
 * heading names the conditions the query applies. Only smsReportQuery checks the View right.
 */
#include "sms/SmsReports.h"

#include <QLocale>

namespace school::sms {

namespace {

// The C locale keeps English month abbreviations whatever the system locale is.
QString reportDate(const QDate& d) { return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")); }

QString reportTypeCaption(ReportType t)
{
    switch (t) {
    case ReportType::All: return QStringLiteral("ALL");
    case ReportType::Custom: return QStringLiteral("Custom");
    case ReportType::FeeBalance: return QStringLiteral("Fee Balance");
    case ReportType::Attendance: return QStringLiteral("Attendance");
    case ReportType::Results: return QStringLiteral("Results");
    case ReportType::HomeWork: return QStringLiteral("Home Work");
    }
    return QStringLiteral("ALL");
}

} // namespace

Query smsReportQuery(const UserRights& rights, const SmsReportFilter& f)
{
    requireRight(rights, Section::SmsManagement, Right::View);
    Query q;
    // smsDone = 1 limits the list to sent rows; both ends of the date range are inclusive.
    q.sql = QStringLiteral("SELECT SMID, Dat, STID, Name, ClassName, SecName, CellNo, TxtMain FROM QStdSMSDet "
                           "WHERE smsDone = 1 AND Dat >= ? AND Dat <= ?");
    q.binds << f.from << f.to;
    if (f.classId != 0) {
        q.sql += QStringLiteral(" AND Classid = ?");
        q.binds << f.classId;
    }
    if (f.secId != 0) {
        q.sql += QStringLiteral(" AND SecID = ?");
        q.binds << f.secId;
    }
    // A typed id that is not a number still adds the condition, bound to 0: "12a" gives STID = 0.
    if (!f.studentId.trimmed().isEmpty()) {
        bool ok = false;
        const qint64 stid = f.studentId.trimmed().toLongLong(&ok);
        q.sql += QStringLiteral(" AND STID = ?");
        q.binds << (ok ? stid : 0);
    }
    // ReportType values are the Typ codes themselves, so the enum is bound as it is; All adds no
    // condition.
    if (f.type != ReportType::All) {
        q.sql += QStringLiteral(" AND Typ = ?");
        q.binds << int(f.type);
    }
    q.sql += QStringLiteral(" ORDER BY Dat, SMID, Name");
    return q;
}

QString smsReportHeading(const SmsReportFilter& f)
{
    QString h = QStringLiteral("From :") + reportDate(f.from) + QStringLiteral("  To Date : ") + reportDate(f.to);
    if (f.classId != 0)
        h += QStringLiteral(",  Class : ") + f.className.trimmed();
    if (f.secId != 0)
        h += QStringLiteral(", Sec : ") + f.secName.trimmed();
    if (!f.studentId.trimmed().isEmpty()) {
        bool ok = false;
        const qint64 stid = f.studentId.trimmed().toLongLong(&ok);
        // Shows the same 0 the query binds for text that is not a number.
        h += QStringLiteral(", STID=") + QString::number(ok ? stid : 0);
    }
    h += QStringLiteral(", Type : ") + reportTypeCaption(f.type);
    return h;
}

report::ReportLayout smsReportLayout(const SmsReportFilter& f)
{
    using report::FieldFormat;
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptSMSRep"), QStringLiteral("SMS Report"), true);
    r.captionRow(QStringLiteral("Label10"), smsReportHeading(f));
    // The columns follow the SELECT order at 621, with Message the widest.
    r.columns({{QStringLiteral("SMS ID"), 900, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Date"), 1300, FieldFormat::date(QStringLiteral("dd-MMM-yyyy"))},
               {QStringLiteral("STID"), 800, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 2200},
               {QStringLiteral("Class"), 1200},
               {QStringLiteral("Sec"), 700},
               {QStringLiteral("Cell No"), 1400},
               {QStringLiteral("Message"), 6800}});
    return r;
}

} // namespace school::sms
