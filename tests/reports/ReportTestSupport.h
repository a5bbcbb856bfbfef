// Small fixtures shared by the report tests: a list of pupils and a list layout over it.
#pragma once

#include "core/Money.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QDate>

namespace school::report::test {

// Columns StID, Name, ClassName, Fee, DOB; `perClass` pupils to a class, in class order.
inline ReportTable pupils(int n, int perClass = 1000000)
{
    ReportTable t;
    t.columns = QStringList{QStringLiteral("StID"), QStringLiteral("Name"), QStringLiteral("ClassName"),
                            QStringLiteral("Fee"), QStringLiteral("DOB")};
    for (int i = 1; i <= n; ++i)
        t.rows.push_back(Row{i, QStringLiteral("Pupil %1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("Class %1").arg((i - 1) / perClass + 1), 1000 + i,
                             QDate(2010, 1, 1).addDays(i)});
    return t;
}

inline qint64 feeTotal(int from, int to)   // Fee of pupils from..to
{
    qint64 s = 0;
    for (int i = from; i <= to; ++i)
        s += 1000 + i;
    return s;
}

inline QString money(qint64 whole) { return Money::units(whole).text(2); }   // "1,005.00"

inline ReportLayout pupilList()
{
    ReportLayout r(QStringLiteral("rptPupils"), QStringLiteral("Pupil List"));
    r.schoolHeader();
    r.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()},
               {QStringLiteral("Name"), 2600},
               {QStringLiteral("Class"), 1500},
               {QStringLiteral("Fee"), 1300, FieldFormat::money()},
               {QStringLiteral("Date of Birth"), 1500, FieldFormat::date()}});
    r.totals({3});
    r.pageNumbers();
    return r;
}

// Index of the page a pupil's name is on; -1 when it is on none.
inline int pageOfPupil(const ReportDocument& doc, int i)
{
    return doc.pageOfText(QStringLiteral("Pupil %1").arg(i, 3, 10, QLatin1Char('0')));
}

} // namespace school::report::test
