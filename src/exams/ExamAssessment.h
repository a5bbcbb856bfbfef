// Assessment documents (frmExamAss): the result sheet of one exam for a section, the aggregate
// result sheet of two exams, and the aggregate certificates, which also store each pupil's
// aggregate percentage and position on the second exam's result summaries. The certificate of
// the second exam alone is the result card's (dmcHtml).
//
// Every document finds a pupil's marks by his STID and the subject's SBID: a pupil with a
// missing or extra marks row shows an empty cell there and shifts nobody. Every value from the
// database is escaped.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"
#include "reports/HtmlDocument.h"

#include <QString>
#include <vector>

namespace school::exams {

// The aggregate position text: i + "st" for 1, 21, 31 ... 91, 121, 131, 141, 151; "nd" and "rd"
// likewise for 2, 22 ... and 3, 23 ...; "th" for every other number (so 101th, 111th, 161th).
QString aggregateOrdinal(qint64 i);

// Aggregate positions in the order given (highest aggregate first): the counter starts at 1 and
// rises after a row whenever the next row's aggregate differs (an empty one counting 0); a
// passed pupil gets aggregateOrdinal(counter), any other "." (and still moves the counter).
struct AggregateEntry {
    double aggregate = 0;
    bool passed = false;
};
std::vector<QString> aggregatePositions(const std::vector<AggregateEntry>& byAggregateDesc);

struct AssessmentSelection {
    QString session;
    qint64 exam1 = 0;
    qint64 exam2 = 0;
    qint64 classId = 0;
    qint64 secId = 0;
    qint64 rollNo = 0;   // 0: every pupil
    QString heading;     // "Report Heading:" (trimmed); empty: the exam's name
};

// "Result (Exam 1)" / "Result (Exam 2)": the marks of the section in `exid` with totals,
// percentage, position, remarks, the statistics and the signatures. A section must be chosen
// ("Select a section please.", title "Section").
HtmlDocument resultSheetHtml(Db& db, const AssessmentSelection& s, qint64 exid);

// "Result (Aggregate)": Mid, Final (each 50%) and Total per subject, the obtained sum and the
// overall average of the section over both exams.
HtmlDocument aggregateSheetHtml(Db& db, const AssessmentSelection& s);

// "DMC (Aggregate)": first stores the aggregate percentage (AgrPr, the mean of the subject
// percentages of both exams) of every pupil with a result in the second exam of the session
// and, from those values, the aggregate positions (AgrPos), in one transaction; then writes the
// certificates of the selection, each followed by `spacing` + 1 line breaks. Report (View)
// right of "Exam Results".
HtmlDocument aggregateDmcHtml(Db& db, const UserRights& rights, const AssessmentSelection& s, int spacing);

// The aggregate percentages and positions alone (what aggregateDmcHtml stores first); rows written.
int refreshAggregatePositions(Db& db, const UserRights& rights, const QString& session, qint64 exam1, qint64 exam2);

} // namespace school::exams
