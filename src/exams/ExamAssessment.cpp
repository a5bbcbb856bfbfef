/*
 * Builds the HTML assessment sheets: a section's result sheet for one exam, a section's aggregate
 * sheet of two exams (exam1 as "Mid", exam2 as "Final"), and one aggregate card per pupil. Marks
 * are read from StdExam and per-pupil results from StdExamSummary. aggregateMarks gathers each
 * pupil's marks of both exams by subject. refreshAggregatePositions turns these through
 * aggregatePercent and aggregatePositions into a percentage and position, and stores them on the
 * pupil's summary row of exam2. aggregateDmcHtml runs that refresh before it reads the positions
 * back. The result sheet and the aggregate sheet both refuse a selection without a section.
 */
#include "exams/ExamAssessment.h"

#include "core/Options.h"
#include "core/Refusal.h"
#include "exams/ExamRules.h"
#include "exams/Exams.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace school::exams {

namespace {

using AssCol = Options::Column;

// Always two decimals: 45.5 gives "45.50" and 70 gives "70.00".
QString twoPlaces(double v)
{
    return QString::number(v, 'f', 2);
}

// marksHundredths gives a whole number of hundredths, which is scaled back to marks here: 4550
// becomes 45.5.
double hundredthsToMarks(const QVariant& text)
{
    return double(marksHundredths(text.toString())) / 100.0;
}

// One pupil's marks in a subject over the two exams.
struct PairMarks {
    QString subject;
    // t is the total and o the obtained marks; 1 is exam1 and 2 is exam2. A pair stays 0 when the
    // pupil has no row for that exam.
    double t1 = 0, o1 = 0, t2 = 0, o2 = 0;
    bool in1 = false, in2 = false;
};
struct AggregatePupil {
    qint64 stid = 0;
    QVariant rollNo, name, fname, className;
    // The map keeps subjects in ascending SBID order, and the aggregate cards list them in that
    // order.
    std::map<qint64, PairMarks> subjects;   // by SBID
};

// The pupils (by roll number) with their marks of both exams, matched by STID and SBID.
std::vector<AggregatePupil> aggregateMarks(Db& db, const AssessmentSelection& s, bool wholeSession)
{
    // The class, section and roll number filters apply only when wholeSession is false, and each
    // is skipped when its id is zero or less.
    QString filter;
    QVariantList binds{s.session, s.exam1, s.exam2};
    if (!wholeSession) {
        if (s.classId > 0) {
            filter += QStringLiteral(" and e.ClassID = ?");
            binds << s.classId;
        }
        if (s.secId > 0) {
            filter += QStringLiteral(" and e.SecID = ?");
            binds << s.secId;
        }
        if (s.rollNo > 0) {
            filter += QStringLiteral(" and e.RollNo = ?");
            binds << s.rollNo;
        }
    }
    std::vector<AggregatePupil> pupils;
    // Maps STID to its place in pupils. Each pupil is added at his first row, so pupils keep the
    // query's roll-number order.
    std::map<qint64, std::size_t> index;
    for (const Row& r : db.rows(QStringLiteral("select e.STID, e.RollNo, p.Name, p.FName, c.Name, e.EXID, e.SBID, e.Subject, "
                                               "e.GMTotal, e.GMObt from StdExam e inner join Student p on p.sTID = e.STID "
                                               "left join Classes c on c.ClassID = e.ClassID "
                                               "where e.SchSession = ? and e.EXID in (?, ?)") +
                                    filter + QStringLiteral(" order by e.RollNo, e.STID, e.EXID, e.SBID"),
                                binds)) {
        const qint64 stid = r[0].toLongLong();
        auto found = index.find(stid);
        if (found == index.end()) {
            AggregatePupil p;
            p.stid = stid;
            p.rollNo = r[1];
            p.name = r[2];
            p.fname = r[3];
            p.className = r[4];
            found = index.emplace(stid, pupils.size()).first;
            pupils.push_back(std::move(p));
        }
        // operator[] creates the subject's entry the first time the pupil's SBID is seen; the name
        // comes from that first row.
        PairMarks& m = pupils[found->second].subjects[r[6].toLongLong()];
        if (m.subject.isEmpty())
            m.subject = r[7].toString();
        // The query admits only the two exams, so any row that is not exam1 is filed as exam2.
        // When exam1 equals exam2, every row goes to the first pair.
        if (r[5].toLongLong() == s.exam1) {
            m.t1 = r[8].toDouble();
            m.o1 = hundredthsToMarks(r[9]);
            m.in1 = true;
        } else {
            m.t2 = r[8].toDouble();
            m.o2 = hundredthsToMarks(r[9]);
            m.in2 = true;
        }
    }
    return pupils;
}

// The mean of the subject percentages of both exams together.
double aggregatePercent(const AggregatePupil& p)
{
    // A pupil without subject rows gets 0 rather than a division by zero.
    if (p.subjects.empty())
        return 0;
    double sum = 0;
    for (const auto& [sbid, m] : p.subjects) {
        // Marks are pooled over both exams per subject: 30 + 40 out of 50 + 50 gives 70. A subject
        // whose totals are both 0 counts as 0 and still weighs in the mean.
        const double total = m.t1 + m.t2;
        sum += total > 0 ? (m.o1 + m.o2) * 100.0 / total : 0.0;
    }
    return sum / double(p.subjects.size());
}

QString examNameOf(Db& db, const QString& session, qint64 exid)
{
    const std::optional<ExamRow> e = findExam(db, session, exid);
    return e ? e->name : QString();
}

// Background colours for the first three positions only; any other text gets no colour.
QString positionColour(const QString& pos)
{
    if (pos == QStringLiteral("1st"))
        return QStringLiteral(" bgcolor=\"#06A915\"");
    if (pos == QStringLiteral("2nd"))
        return QStringLiteral(" bgcolor=\"#7EB4FC\"");
    if (pos == QStringLiteral("3rd"))
        return QStringLiteral(" bgcolor=\"#F0E613\"");
    return {};
}

void requireSection(const AssessmentSelection& s)
{
    if (s.secId <= 0)
        throw Refusal(QStringLiteral("Section"), QStringLiteral("Select a section please."), QStringLiteral("cboSection"));
}

void titleLines(HtmlDocument& html, Db& db, const QString& heading, const AssessmentSelection& s, const QString& right)
{
    // The heading's first line is option 2's text, cut to 37 characters.
    const QString school = Options::text(db, 2, AssCol::Valu).left(37);
    const QString className =
        db.lookup(QStringLiteral("select Name from Classes where ClassID = ?"), {s.classId}).text();
    const QString sectionName = db.lookup(QStringLiteral("select NAME from Sect where SecID = ?"), {s.secId}).text();
    html.line(QStringLiteral("<style>table {border-collapse: collapse;} table#t00 {width: 1300px;} "
                             "table#t01 {width: 1300px; border: 1px solid black;}</style>"));
    html.line(QStringLiteral("<table id=\"t00\"><tr><td align=\"center\"><font size=\"5\" face=\"Times New Roman\"><b>%1</b>"
                             "</font><br><b>%2</b></td></tr></table>"),
              {school, heading});
    // The right-hand cell is set by the caller: empty on the result sheet, and the total marks on
    // the aggregate sheet.
    html.line(QStringLiteral("<table id=\"t00\"><tr><td><b>Grade : %1 (%2)</b></td><td align=\"right\"><b>%3</b></td></tr></table>"),
              {className, sectionName, right});
}

} // namespace

QString aggregateOrdinal(qint64 i)
{
    // Only the listed numbers take st, nd or rd; every other number takes th. So 11, 12, 13 and
    // 111 give 11th, 12th, 13th and 111th.
    static const QList<qint64> st{1, 21, 31, 41, 51, 61, 71, 81, 91, 121, 131, 141, 151};
    static const QList<qint64> nd{2, 22, 32, 42, 52, 62, 72, 82, 92, 122, 132, 142, 152};
    static const QList<qint64> rd{3, 23, 33, 43, 53, 63, 73, 83, 93, 123, 133, 143, 153};
    const QString n = QString::number(i);
    if (st.contains(i))
        return n + QStringLiteral("st");
    if (nd.contains(i))
        return n + QStringLiteral("nd");
    if (rd.contains(i))
        return n + QStringLiteral("rd");
    return n + QStringLiteral("th");
}

std::vector<QString> aggregatePositions(const std::vector<AggregateEntry>& rows)
{
    std::vector<QString> out;
    // Expects rows already sorted by aggregate, highest first, and ranks densely: the position
    // rises only where the next aggregate differs. Failed pupils print "." but still move the
    // counter. For 80 passed, 80 passed, 75 failed and 70 passed the result is 1st, 1st, ., 3rd.
    qint64 i = 1;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        out.push_back(rows[n].passed ? aggregateOrdinal(i) : QStringLiteral("."));
        if (n + 1 < rows.size() && rows[n + 1].aggregate != rows[n].aggregate)
            ++i;
    }
    return out;
}

HtmlDocument resultSheetHtml(Db& db, const AssessmentSelection& s, qint64 exid)
{
    requireSection(s);
    // Without a given heading, the exam's name, a space and the session; an exam that is not found
    // leaves only " " and the session.
    const QString heading =
        s.heading.isEmpty() ? examNameOf(db, s.session, exid) + QLatin1Char(' ') + s.session : s.heading;
    // The fourth column adds the two pass marks, a null counting as 0; a mark below that sum is
    // shaded as a failure.
    const std::vector<Row> subjects = db.rows(
        QStringLiteral("select SBID, ShortName, MTotal, coalesce(MPass, 0) + coalesce(PMPass, 0) from Subjects "
                       "where ClassID = ? and SchSession = ? order by SBID"),
        {s.classId, s.session});
    // Marks by pupil and subject.
    std::map<std::pair<qint64, qint64>, std::pair<double, double>> marks;   // GMObt, GMTotal
    for (const Row& r : db.rows(QStringLiteral("select STID, SBID, GMObt, GMTotal from StdExam where SchSession = ? and EXID = ? "
                                               "and ClassID = ? and SecID = ?"),
                                {s.session, exid, s.classId, s.secId}))
        marks[{r[0].toLongLong(), r[1].toLongLong()}] = {hundredthsToMarks(r[2]), r[3].toDouble()};
    // Pupils come from the summaries, so a pupil with marks but no summary row is not listed.
    // PinSec, Remarks, Result and Percentage are read from the summary.
    const std::vector<Row> pupils = db.rows(
        QStringLiteral("select x.STID, x.RollNo, p.Name, p.FName, x.PinSec, x.Remarks, x.Result, x.Percentage "
                       "from StdExamSummary x inner join Student p on p.sTID = x.STID "
                       "where x.SchSession = ? and x.EXID = ? and x.ClassID = ? and x.SecID = ? order by x.RollNo, x.STID"),
        {s.session, exid, s.classId, s.secId});

    HtmlDocument html;
    html.line(QStringLiteral("<BODY>"));
    titleLines(html, db, heading, s, QString());
    const int n = int(subjects.size());
    html.line(QStringLiteral("<table id=\"t01\" cellpadding=\"4\" border=\"1\" width=\"1300\" "
                             "style=\"font-family: 'Arial Narrow'; font-size: 15px\">"));
    // The three header rows are the fixed captions with one colspan over the n subjects, then the
    // subjects' short names, then each subject's MTotal.
    html.line(QStringLiteral("<tr><th rowspan=\"3\">RNO</th><th rowspan=\"3\">Student Name</th><th rowspan=\"3\">Father Name</th>"
                             "<th colspan=\"%1\">Subjects</th>")
                  .arg(n) +
              QStringLiteral("<th rowspan=\"3\" width=\"50\">Obtained Marks</th><th rowspan=\"3\" width=\"50\">Total marks</th>"
                             "<th rowspan=\"3\" width=\"50\">%age</th><th rowspan=\"3\" width=\"50\">Position</th>"
                             "<th rowspan=\"3\" width=\"150\">Remarks</th></tr>"));
    html.line(QStringLiteral("<tr>"));
    for (const Row& sub : subjects)
        html.line(QStringLiteral("<th>%1</th>"), {sub[1]});
    html.line(QStringLiteral("</tr><tr>"));
    for (const Row& sub : subjects)
        html.line(QStringLiteral("<th>%1</th>"), {sub[2]});
    html.line(QStringLiteral("</tr>"));
    for (const Row& p : pupils) {
        const qint64 stid = p[0].toLongLong();
        html.line(QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td>"), {p[1], p[2], p[3]});
        double obtained = 0, total = 0;
        for (const Row& sub : subjects) {
            const auto m = marks.find({stid, sub[0].toLongLong()});
            // A missing marks row leaves an empty cell and adds nothing to the pupil's totals.
            if (m == marks.end()) {
                html.line(QStringLiteral("<td></td>"));
                continue;
            }
            obtained += m->second.first;
            total += m->second.second;
            // Shaded when the obtained marks are below the pass sum: a pass sum of 33 with 32.5
            // obtained is shaded.
            const bool failed = sub[3].toDouble() > m->second.first;
            html.line(failed ? QStringLiteral("<td align=\"center\" bgcolor=\"#FC8280\">%1</td>")
                             : QStringLiteral("<td align=\"center\">%1</td>"),
                      {twoPlaces(m->second.first)});
        }
        const QString pos = p[4].toString();
        // Obtained marks, total and percentage are summed here from the cells shown, not taken
        // from the stored Percentage: 340 of 500 gives 340.00, 500 and 68.00. The total is printed
        // without fixed decimals.
        html.line(QStringLiteral("<td align=\"center\">%1</td><td align=\"center\">%2</td><td align=\"center\">%3</td>"),
                  {twoPlaces(obtained), QString::number(total), twoPlaces(total > 0 ? obtained * 100.0 / total : 0.0)});
        html.line(QStringLiteral("<td align=\"center\"") + positionColour(pos) + QStringLiteral(">%1</td><td>%2</td></tr>"),
                  {pos, p[5]});
    }
    html.line(QStringLiteral("</table>"));

    // Statistics and the position holders (read in descending percentage).
    qint64 passed = 0;
    for (const Row& p : pupils)
        if (p[6].toString() == QStringLiteral("Pass"))
            ++passed;
    // The stable sort on stored Percentage keeps roll order among ties, so holders lists the names
    // with a given PinSec text, highest percentage first.
    std::vector<Row> byPercent = pupils;
    std::stable_sort(byPercent.begin(), byPercent.end(),
                     [](const Row& a, const Row& b) { return a[7].toDouble() > b[7].toDouble(); });
    auto holders = [&](const QString& pos) {
        QStringList names;
        for (const Row& p : byPercent)
            if (p[4].toString() == pos)
                names << p[2].toString();
        return names.join(QStringLiteral(",  "));
    };
    html.line(QStringLiteral("<br><br><br><br><br><br><br><table border=\"1\" width=\"800\">"
                             "<tr><th colspan=\"2\">Result Statistics</th><td></td><th colspan=\"2\">Position Holders</th></tr>"));
    // Each statistics row also carries one position and its holders: strength with 1st, passes
    // with 2nd, failures with 3rd.
    const struct {
        const char* label;
        qint64 value;
        const char* pos;
    } stats[] = {{" Total Strength", qint64(pupils.size()), "1st"},
                 {" Total Pass", passed, "2nd"},
                 {" Total Failed", qint64(pupils.size()) - passed, "3rd"}};
    for (const auto& st : stats)
        html.line(QStringLiteral("<tr><td>%1</td><td>%2</td><td></td><td>%3</td><td>%4</td></tr>"),
                  {QString::fromLatin1(st.label), st.value, QString::fromLatin1(st.pos), holders(QString::fromLatin1(st.pos))});
    html.line(QStringLiteral("</table><br><br><br><table width=\"1200\"><tr><td>Class Teacher Signature %1</td><td></td>"
                             "<td align=\"right\">Principal Signature %2</td></tr></table>"),
              {QString(31, QLatin1Char('_')), QString(34, QLatin1Char('_'))});
    return html;
}

HtmlDocument aggregateSheetHtml(Db& db, const AssessmentSelection& s)
{
    requireSection(s);
    const QString heading =
        s.heading.isEmpty() ? examNameOf(db, s.session, s.exam1) + QLatin1Char(' ') + s.session : s.heading;
    const std::vector<Row> subjects = db.rows(
        QStringLiteral("select SBID, Subject from Subjects where ClassID = ? and SchSession = ? order by SBID"),
        {s.classId, s.session});
    // Each subject is scaled to 100 (50 for each exam), so the total marks shown are 100 per
    // subject.
    const int n = int(subjects.size());
    AssessmentSelection section = s;
    // The roll number is cleared so the sheet covers the whole section even when a roll number was
    // chosen.
    section.rollNo = 0;
    const std::vector<AggregatePupil> pupils = aggregateMarks(db, section, false);

    HtmlDocument html;
    html.line(QStringLiteral("<BODY>"));
    titleLines(html, db, heading, s, QStringLiteral("Total Marks : ") + QString::number(100 * n));
    html.line(QStringLiteral("<table id=\"t01\" border=\"1\" width=\"1200\" "
                             "style=\"font-family: 'Arial Narrow'; font-size: 11px; font-weight: bold\">"));
    html.line(QStringLiteral("<tr><th rowspan=\"4\">RNO</th><th rowspan=\"4\">Student Name</th><th rowspan=\"4\">Father Name</th>"
                             "<th colspan=\"%1\">Subjects</th><th rowspan=\"4\">Obtained Marks</th>"
                             "<th rowspan=\"4\">Over All Average %age</th></tr>")
                  .arg(3 * n));
    html.line(QStringLiteral("<tr>"));
    for (const Row& sub : subjects)
        html.line(QStringLiteral("<th colspan=\"3\">%1</th>"), {sub[1]});
    html.line(QStringLiteral("</tr><tr>") +
              QStringLiteral("<th>Mid</th><th>Final</th><th>Total</th>").repeated(n) + QStringLiteral("</tr><tr>") +
              QStringLiteral("<th>50%</th><th>50%</th><th>100%</th>").repeated(n) + QStringLiteral("</tr>"));
    for (const AggregatePupil& p : pupils) {
        html.line(QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td>"), {p.rollNo, p.name, p.fname});
        double sum = 0;
        for (const Row& sub : subjects) {
            const auto m = p.subjects.find(sub[0].toLongLong());
            if (m == p.subjects.end()) {
                html.line(QStringLiteral("<td></td><td></td><td></td>"));
                continue;
            }
            // A zero total is replaced by 1 so the division cannot fail. For example, 40 of 50
            // gives 40 for Mid, 30 of 60 gives 25 for Final, and the subject total is 65.
            const double t1 = m->second.t1 == 0 ? 1 : m->second.t1, t2 = m->second.t2 == 0 ? 1 : m->second.t2;
            const double mid = m->second.o1 / t1 * 50, fin = m->second.o2 / t2 * 50;
            sum += mid + fin;
            html.line(QStringLiteral("<td>%1</td><td>%2</td><td>%3</td>"), {twoPlaces(mid), twoPlaces(fin), twoPlaces(mid + fin)});
        }
        // The average divides by every subject of the class, empty cells included.
        html.line(QStringLiteral("<td>%1</td><td>%2</td></tr>"), {twoPlaces(sum), twoPlaces(n > 0 ? sum / n : 0.0)});
    }
    html.line(QStringLiteral("</table>"));
    return html;
}

int refreshAggregatePositions(Db& db, const UserRights& rights, const QString& session, qint64 exam1, qint64 exam2)
{
    // The only right asked is View of Exam Results.
    requireRight(rights, Section::ExamResults, Right::View);
    AssessmentSelection all;
    all.session = session;
    all.exam1 = exam1;
    all.exam2 = exam2;
    Transaction tx(db);
    std::map<qint64, double> aggregate;
    // Whole session: the class, section and roll filters are ignored. Rounding to two places makes
    // nearly equal values compare equal when ranked: 67.456 becomes 67.46.
    for (const AggregatePupil& p : aggregateMarks(db, all, true))
        aggregate[p.stid] = std::round(aggregatePercent(p) * 100.0) / 100.0;
    // Every summary of the second exam gets its value from this run, then they are ranked.
    std::vector<std::tuple<qint64, double, bool>> rows;
    // Every summary row of exam2 is ranked; a pupil without marks in aggregate gets 0.
    for (const Row& r : db.rows(QStringLiteral("select STID, Result from StdExamSummary where EXID = ? and SchSession = ?"),
                                {exam2, session})) {
        const auto a = aggregate.find(r[0].toLongLong());
        rows.emplace_back(r[0].toLongLong(), a == aggregate.end() ? 0.0 : a->second, r[1].toString() == QStringLiteral("Pass"));
    }
    // Highest aggregate first, with ties taken by lower STID, so the order does not depend on the
    // order rows were read.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::get<1>(a) > std::get<1>(b) || (std::get<1>(a) == std::get<1>(b) && std::get<0>(a) < std::get<0>(b));
    });
    std::vector<AggregateEntry> entries;
    for (const auto& r : rows)
        entries.push_back({std::get<1>(r), std::get<2>(r)});
    const std::vector<QString> positions = aggregatePositions(entries);
    std::vector<QVariantList> updates;
    // The binds are in the statement's order: the aggregate, the position, then STID, exam and
    // session of the key.
    for (std::size_t i = 0; i < rows.size(); ++i)
        updates.push_back({std::get<1>(rows[i]), positions[i], std::get<0>(rows[i]), exam2, session});
    if (!updates.empty())
        db.execMany(QStringLiteral("update StdExamSummary set AgrPr = ?, AgrPos = ? where STID = ? and EXID = ? and SchSession = ?"),
                    updates);
    tx.commit();
    // Returns the number of summary rows updated.
    return int(updates.size());
}

HtmlDocument aggregateDmcHtml(Db& db, const UserRights& rights, const AssessmentSelection& s, int spacing)
{
    // Positions are recomputed and stored first so every card shows the current ranking. A refusal
    // there stops the cards too.
    refreshAggregatePositions(db, rights, s.session, s.exam1, s.exam2);
    const QString heading = s.heading.isEmpty() ? examNameOf(db, s.session, s.exam2) : s.heading;
    const QString school = Options::text(db, 2, AssCol::Valu).toUpper();
    // The address line joins options 6 and 19 with a space, trimmed, so an empty option leaves no
    // stray space.
    const QString address =
        (Options::text(db, 6, AssCol::Valu) + QLatin1Char(' ') + Options::text(db, 19, AssCol::Valu)).trimmed().toUpper();
    // Unlike the aggregate sheet, the class, section and roll-number filters of s all apply,
    // giving one card per pupil in roll order.
    const std::vector<AggregatePupil> pupils = aggregateMarks(db, s, false);

    // The aggregate positions of the exam, read once for every card.
    QHash<qint64, QString> positions;
    for (const Row& r : db.rows(QStringLiteral("select STID, AgrPos from StdExamSummary where EXID = ? and SchSession = ?"),
                                {s.exam2, s.session}))
        positions.insert(r.at(0).toLongLong(), r.at(1).toString());

    HtmlDocument html;
    html.line(QStringLiteral("<BODY>"));
    for (const AggregatePupil& p : pupils) {
        // A pupil without a summary row for exam2 gets an empty position.
        const QString pos = positions.value(p.stid);
        html.line(QStringLiteral("<style>table {border-collapse: collapse;} table#t00, table#t01 {width: 600px;}</style>"));
        html.line(QStringLiteral("<table width=\"605\" border=\"2\" align=\"center\"><tr><td><table width=\"601\"><tr><td>"
                                 "<table width=\"600\">"));
        html.line(QStringLiteral("<tr><td align=\"center\"><font size=\"5\" face=\"Cambria\"><b>%1</b></font><br>%2</td></tr>"),
                  {school, address});
        html.line(QStringLiteral("<tr><td align=\"center\"><table width=\"250\" border=\"1\"><tr><td align=\"center\">"
                                 "<font size=\"4\"><b>Aggregate Result DMC</b></font><br>%1</td></tr></table></td></tr>"),
                  {heading});
        html.line(QStringLiteral("<tr><td><font face=\"Cambria\" size=\"3\"><b>Student's Name : <u>%1</u> &nbsp; Roll No : <u>%2</u>"
                                 "<br>Father's Name : <u>%3</u> &nbsp; Class : <u>%4</u></b></font></td></tr>"),
                  {p.name, p.rollNo, p.fname, p.className});
        html.line(QStringLiteral("<tr><td><table width=\"600\" border=\"1\" cellpadding=\"4\"><tr><th>Subject</th><th>Med Term</th>"
                                 "<th>Final Term</th><th>50% Mid</th><th>50% Final</th><th>Total</th></tr>"));
        double sum1 = 0, sum2 = 0, half1 = 0, half2 = 0, totalSum = 0, totals1 = 0, totals2 = 0;
        // Only subjects the pupil has rows for are listed, in SBID order.
        for (const auto& [sbid, m] : p.subjects) {
            const double t1 = m.t1 == 0 ? 1 : m.t1, t2 = m.t2 == 0 ? 1 : m.t2;
            const double mid = m.o1 / t1 * 50, fin = m.o2 / t2 * 50;
            html.line(QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>"),
                      {m.subject.toUpper(), twoPlaces(m.o1), twoPlaces(m.o2), twoPlaces(mid), twoPlaces(fin),
                       twoPlaces(mid + fin)});
            sum1 += m.o1;
            sum2 += m.o2;
            totals1 += m.t1;
            totals2 += m.t2;
            // The half columns skip a zero total, where the Mid and Final columns divide by 1
            // instead; with a positive total the two give the same value.
            if (m.t1 > 0)
                half1 += 100.0 * m.o1 / m.t1 / 2;
            if (m.t2 > 0)
                half2 += 100.0 * m.o2 / m.t2 / 2;
            totalSum += mid + fin;
        }
        // When both exams' totals are 0 for every subject, the percentage and the total column
        // show 0.
        const bool none = totals1 == 0 && totals2 == 0;
        // The percentage is the mean of the per-subject totals out of 100, over the pupil's own
        // subjects.
        const double percent = none || p.subjects.empty() ? 0.0 : totalSum / double(p.subjects.size());
        html.line(QStringLiteral("<tr><td><font size=\"4\">TOTAL MARKS</font></td><td>%1</td><td>%2</td><td>%3</td><td>%4</td>"
                                 "<td>%5</td></tr></table></td></tr>"),
                  {twoPlaces(std::round(sum1)), twoPlaces(std::round(sum2)), twoPlaces(half1), twoPlaces(half2),
                   twoPlaces(none ? 0.0 : totalSum)});
        html.line(QStringLiteral("<tr><td><br><br><table><tr><td>Teacher Sign : %1</td><td>Percentage %2%</td></tr>"
                                 "<tr><td>Principal Sign : %1</td><td>Position %3</td></tr>"
                                 "<tr><td>Parents Sign : %1</td><td></td></tr></table></td></tr>"),
                  {QString(23, QLatin1Char('_')), twoPlaces(percent), pos});
        // spacing adds blank lines between cards, a negative value counting as 0: spacing 2 gives
        // three <br>.
        html.line(QStringLiteral("<br><br></table></td></tr></table></td></tr></table><br><br><br><br> ") +
                  QStringLiteral("<br>").repeated(std::max(0, spacing) + 1));
    }
    return html;
}

} // namespace school::exams
