// "Custom Reports": a list of pupils or of their fee records with the fields, order and filters
// the user picks. The fields and the order come from a fixed list of each source's columns:
// a name outside it is refused, so nothing typed reaches the SQL but bound values.
#pragma once

#include "core/DataHelpers.h"

#include <QString>
#include <QStringList>

namespace school::fees {

enum class CustomSource { Students, FeeRecord, FeeRecordSibling };

// The columns a source offers, in the order the lists show them.
const QStringList& customReportFields(CustomSource source);

struct CustomReportRequest {
    CustomSource source = CustomSource::Students;
    QStringList fields;            // ticked, in list order
    QString orderBy;               // one of the fields of the source
    QString session;               // Students: "Session :"
    QString mont;                  // fee records: "Month :"
    qint64 classId = 0;            // 0: all (ignored for the sibling source)
    qint64 secId = 0;
    QString gender = QStringLiteral("All");   // "All", "Boys", "Girls" (Students)
    enum class Status { All, ActiveOnly, NonActive } status = Status::All;
    qint64 balanceLimit = 0;       // fee records: Bal >= limit when above 0
};

// The query of "Show". Refusals: "No field is selected" (title "Fields") when none is ticked,
// a field or order that is not one of the source's columns.
Query customReportQuery(const CustomReportRequest& r);

} // namespace school::fees
