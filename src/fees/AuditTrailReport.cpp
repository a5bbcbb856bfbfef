/*
 * Turns audit trail lines into report rows, a caption that describes the filter, and the list
 * layout rptAuditTrail. The headings, the fields of each row and the layout columns all follow the
 * same thirteen-column order, so a change to one needs the same change in the other two.
 * canReadPupilTrail decides who sees one pupil's trail.
 */
#include "fees/AuditTrailReport.h"

#include "core/Workstation.h"

namespace school::fees {

QStringList auditTrailHeadings()
{
    return {QStringLiteral("Date"),  QStringLiteral("Time"),   QStringLiteral("User"),     QStringLiteral("Workstation"),
            QStringLiteral("Kind"),  QStringLiteral("Action"), QStringLiteral("Record"),   QStringLiteral("Pupil"),
            QStringLiteral("Employee"), QStringLiteral("Month"), QStringLiteral("Before"), QStringLiteral("After"),
            QStringLiteral("Reason")};
}

report::ReportTable auditTrailTable(Db& db, const audit::Filter& filter)
{
    report::ReportTable t;
    t.columns = auditTrailHeadings();
    // Ids of zero become blank cells, so lines without a pupil or an employee show no "0".
    const auto number = [](qint64 n) { return n == 0 ? QString() : QString::number(n); };
    for (const audit::Line& l : audit::read(db, filter))
        t.rows.push_back({l.date, l.time, l.user, l.workstation, l.kind, l.action, l.key, number(l.stid), number(l.eid), l.mont,
                          l.before, l.after, l.reason});
    return t;
}

QString auditTrailHeading(const audit::Filter& f)
{
    QStringList parts;
    const QString fmt = shortDateFormat();
    // A date range open at one end names that end in words. With only a from-date the caption
    // reads "From <date> to the last line".
    if (f.from.isValid() || f.to.isValid())
        parts << QStringLiteral("From %1 to %2")
                     .arg(f.from.isValid() ? f.from.toString(fmt) : QStringLiteral("the first line"),
                          f.to.isValid() ? f.to.toString(fmt) : QStringLiteral("the last line"));
    if (!f.user.isEmpty())
        parts << QStringLiteral("User: %1").arg(f.user);
    if (!f.workstation.isEmpty())
        parts << QStringLiteral("Workstation: %1").arg(f.workstation);
    if (f.stid != 0)
        parts << QStringLiteral("Pupil: %1").arg(f.stid);
    if (f.eid != 0)
        parts << QStringLiteral("Employee: %1").arg(f.eid);
    if (!f.kind.isEmpty())
        parts << QStringLiteral("Kind: %1").arg(f.kind);
    // The parts are joined by three spaces. A filter that narrows nothing gives "Every line".
    return parts.isEmpty() ? QStringLiteral("Every line") : parts.join(QStringLiteral("   "));
}

report::ReportLayout auditTrailLayout(const audit::Filter& filter)
{
    using report::ColumnSpec;
    using report::FieldFormat;
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptAuditTrail"), QStringLiteral("Audit Trail"), true);
    r.captionRow(QStringLiteral("lblHeading"), auditTrailHeading(filter));
    // A small font, so that thirteen columns fit across the page.
    r.font.pointSize = 7;
    // Widths follow the heading order. Pupil and Employee are plain text aligned right, so the
    // blank cells written for zero ids stay blank.
    r.columns({{QStringLiteral("Date"), 900, FieldFormat::date(shortDateFormat())},
               {QStringLiteral("Time"), 750},
               {QStringLiteral("User"), 900},
               {QStringLiteral("Workstation"), 1000},
               {QStringLiteral("Kind"), 1100},
               {QStringLiteral("Action"), 550},
               {QStringLiteral("Record"), 1300},
               {QStringLiteral("Pupil"), 500, FieldFormat::text(), report::Align::Right},
               {QStringLiteral("Employee"), 500, FieldFormat::text(), report::Align::Right},
               {QStringLiteral("Month"), 700},
               {QStringLiteral("Before"), 2300},
               {QStringLiteral("After"), 2300},
               {QStringLiteral("Reason"), 1050}},
              0);
    return r;
}

bool canReadPupilTrail(const UserRights& rights)
{
    // Reading a pupil's trail needs the Edit right of fee collection.
    return rights.can(Section::FeeCollection, Right::Edit);
}

} // namespace school::fees
