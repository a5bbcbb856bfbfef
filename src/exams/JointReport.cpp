/*
 * Builds a joint report that sets the marks of up to two exams and up to four tests of a session
 * side by side. updateJointData reads StdExam and the test marks into one line per pupil, class
 * and subject, sums them into two halves and a grand total with a percentage and remark, adds four
 * summary lines per pupil with positions in the section, and writes all of it into StdExamAll
 * under a run number. jointReportHtml reads one run back and prints a table per pupil. A caller
 * takes a number from newJointRunId, fills the run, shows it, and removes it with clearJointData.
 */
#include "exams/JointReport.h"

#include "core/Refusal.h"
#include "exams/ExamRules.h"

#include <QHash>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace school::exams {

namespace {

// The value columns of a StdExamAll row, in the table's order.
enum JointValue { M1t, M1o, M2t, M2o, T1t, T1o, T2t, T2o, T3t, T3o, T4t, T4o, S1, S2, SA, Pc, kJointValues };
// Indexed by JointValue, so this list, the enum, JointLine::v and the value columns read back in
// jointReportHtml must keep one order; each pair is a total followed by its obtained marks.
const char* const kJointColumns[kJointValues] = {"M1total", "M1Obt", "M2total", "M2Obt", "TM1total", "TM1Obt",
                                                 "TM2total", "TM2Obt", "TM3total", "TM3Obt", "TM4total", "TM4Obt",
                                                 "ExSum1", "ExSum2", "ExSumAll", "Percentage"};
using Mark = std::optional<double>;

// One subject of one pupil, or one of his summary lines; an empty Mark is written as null.
struct JointLine {
    qint64 stid = 0;
    QVariant rollNo, classId, secId;
    QString session;
    qint64 sbid = 0;
    QString subject, shortName;
    // Value-initialized, so every value starts empty.
    std::array<Mark, kJointValues> v{};
    QVariant remarks, pmTotal, pmObt, gmTotal, gmObt;
};

// Text marks are parsed by marksHundredths and scaled back, e.g. 4550 hundredths gives 45.5; only
// a null column gives an empty mark.
Mark marksOf(const QVariant& text)
{
    if (text.isNull())
        return std::nullopt;
    return double(marksHundredths(text.toString())) / 100.0;
}

Mark numberOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// Database arithmetic: a sum with a missing part is missing.
Mark plus(Mark a, Mark b)
{
    // So 8 plus an empty mark is empty, and one missing test empties every sum built on it.
    return a && b ? Mark(*a + *b) : std::nullopt;
}

double orZero(Mark m)
{
    // Used only for pupil sums, where a missing mark adds nothing.
    return m ? *m : 0.0;
}

Mark ratio(double obtained, double total)
{
    // Rounded to two decimals: 1 of 3 gives 33.333…, times 100 is 3333.33, rounded 3333, so 33.33;
    // a total of 0 gives an empty value instead of a division.
    if (total == 0)
        return std::nullopt;
    return std::round(obtained * 100.0 / total * 100.0) / 100.0;   // shown "0.00"
}

QString jointRemark(double percent)
{
    // Each bound counts from below: 85 is Excellent Plus, 84.99 Excellent, 49.99 Discouraging.
    if (percent >= 85)
        return QStringLiteral("Excellent Plus");
    if (percent >= 75)
        return QStringLiteral("Excellent");
    if (percent >= 65)
        return QStringLiteral("Good");
    if (percent >= 50)
        return QStringLiteral("Satisfactory");
    return QStringLiteral("Discouraging");
}

QVariant toVariant(Mark m)
{
    // An empty mark becomes a null typed as double, so the bound column gets a typed null.
    return m ? QVariant(*m) : QVariant(QMetaType::fromType<double>());
}

QString markText(const QVariant& v)
{
    if (v.isNull())
        return {};
    const double d = v.toDouble();
    // Whole values print without decimals and others with two: 45.0 gives "45", 45.5 gives
    // "45.50"; null gives an empty cell.
    return d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 2);
}

} // namespace

qint64 newJointRunId()
{
    // Shifting 64 random bits right by 2 leaves at most 2^62 - 1, so adding 1 gives a positive
    // number from 1 to 2^62 that cannot overflow qint64; runs share StdExamAll and are told apart
    // by it.
    return qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
}

void clearJointData(Db& db, qint64 runId)
{
    // Removes one run's rows only.
    db.exec(QStringLiteral("delete from StdExamAll where RunID = ?"), {runId});
}

JointOutcome updateJointData(Db& db, const UserRights& rights, qint64 runId, const JointSelection& s)
{
    // Needs the View right of Exam Results, not of Examination Basics.
    requireRight(rights, Section::ExamResults, Right::View);
    if (s.exams.empty()) {
        // The run's old rows are cleared before refusing, so a report shown next finds nothing.
        clearJointData(db, runId);
        throw Refusal(QStringLiteral("Exam??"), QStringLiteral("No exam selected. Please select an exam"));
    }
    std::vector<JointLine> lines;
    // Lines are found by pupil, class and subject, so the second exam's row of a subject lands on
    // the line the first exam made.
    std::map<std::tuple<qint64, qint64, qint64>, std::size_t> bySubject;   // STID, ClassID, SBID
    // Only the first two exams are read and any more are ignored; the first fills the M1 pair, the
    // second the M2 pair.
    const std::size_t examCount = std::min<std::size_t>(s.exams.size(), 2);
    for (std::size_t e = 0; e < examCount; ++e) {
        const JointValue total = e == 0 ? M1t : M2t, obtained = e == 0 ? M1o : M2o;
        for (const Row& r : db.rows(QStringLiteral("select STID, RollNo, ClassID, SecID, SBID, Subject, ShortName, Mtotal, MObt, "
                                                   "PMTotal, PMObt, GMTotal, GMObt from StdExam where EXID = ? and SchSession = ? "
                                                   "order by STID, SBID"),
                                    {s.exams[e], s.session})) {
            const auto key = std::make_tuple(r[0].toLongLong(), r[2].toLongLong(), r[4].toLongLong());
            auto found = bySubject.find(key);
            // A line's description, practical and grand columns come from the first exam having
            // the subject; a later exam only sets its own total and obtained.
            if (found == bySubject.end()) {
                JointLine l;
                l.stid = r[0].toLongLong();
                l.rollNo = r[1];
                l.classId = r[2];
                l.secId = r[3];
                l.session = s.session;
                l.sbid = r[4].toLongLong();
                l.subject = r[5].toString();
                l.shortName = r[6].toString();
                l.pmTotal = r[9];
                // Practical obtained text is cut to 10 characters.
                l.pmObt = r[10].isNull() ? QVariant() : QVariant(r[10].toString().left(10));
                l.gmTotal = r[11].isNull() ? QVariant() : QVariant(r[11].toDouble());
                l.gmObt = toVariant(marksOf(r[12]));
                found = bySubject.emplace(key, lines.size()).first;
                lines.push_back(std::move(l));
            }
            JointLine& l = lines[found->second];
            l.v[total] = numberOf(r[7]);
            l.v[obtained] = marksOf(r[8]);
        }
    }
    // Tests: each marks row finds its pupil's row of the same class and subject short name.
    std::map<std::tuple<qint64, qint64, QString>, std::size_t> byShortName;
    // When two lines share pupil, class and short name, emplace keeps the first, so test marks go
    // to the earlier one.
    for (std::size_t i = 0; i < lines.size(); ++i)
        byShortName.emplace(std::make_tuple(lines[i].stid, lines[i].classId.toLongLong(), lines[i].shortName), i);
    // At most four tests; test k fills the pair k + 1, e.g. the third test selected goes to
    // TM3total and TM3Obt.
    const std::size_t testCount = std::min<std::size_t>(s.tests.size(), 4);
    for (std::size_t k = 0; k < testCount; ++k) {
        const JointValue total = JointValue(T1t + 2 * int(k)), obtained = JointValue(T1o + 2 * int(k));
        for (const Row& r : db.rows(QStringLiteral("select t.STID, t.ClassID, m.ShortName, m.Marks, m.Total from StdTestMarks m "
                                                   "inner join StdTest t on t.SchSession = m.SchSession and t.TestID = m.TestID "
                                                   "and t.STID = m.STID where t.SchSession = ? and t.TestID = ? order by t.STID"),
                                    {s.session, s.tests[k]})) {
            const auto found = byShortName.find(std::make_tuple(r[0].toLongLong(), r[1].toLongLong(), r[2].toString()));
            // A test mark with no matching line is dropped.
            if (found == byShortName.end())
                continue;
            lines[found->second].v[obtained] = marksOf(r[3]);
            lines[found->second].v[total] = numberOf(r[4]);
        }
    }
    for (JointLine& l : lines) {
        // The first half is tests 1 and 2 plus exam 1, the second tests 3 and 4 plus exam 2, e.g.
        // 8 + 9 + 40 = 57. Since plus empties on any missing part, a percentage needs all six
        // totals: with one exam chosen the M2 pair stays empty, so no line gets a percentage or
        // remark.
        l.v[S1] = plus(plus(l.v[T1o], l.v[T2o]), l.v[M1o]);
        l.v[S2] = plus(plus(l.v[T3o], l.v[T4o]), l.v[M2o]);
        l.v[SA] = plus(l.v[S1], l.v[S2]);
        const Mark outOf =
            plus(plus(plus(plus(plus(l.v[T1t], l.v[T2t]), l.v[M1t]), l.v[T3t]), l.v[T4t]), l.v[M2t]);
        l.v[Pc] = l.v[SA] && outOf && *outOf != 0 ? Mark(*l.v[SA] * 100.0 / *outOf) : std::nullopt;
        if (l.v[Pc])
            l.remarks = jointRemark(*l.v[Pc]);
    }

    // Summary lines per pupil (rows grouped by pupil, roll number, class and section).
    std::map<std::tuple<qint64, qint64, qint64, qint64>, std::array<double, kJointValues>> sums;
    for (const JointLine& l : lines) {
        // Keyed by pupil, roll number, class and section; missing values add 0, so a summed column
        // is 0 rather than empty.
        auto& sum = sums[std::make_tuple(l.stid, l.rollNo.toLongLong(), l.classId.toLongLong(), l.secId.toLongLong())];
        for (int i = 0; i < kJointValues; ++i)
            sum[std::size_t(i)] += orZero(l.v[std::size_t(i)]);
    }
    std::vector<JointLine> summary;
    std::vector<std::size_t> obtainedLines;
    for (const auto& [key, sum] : sums) {
        JointLine base;
        base.stid = std::get<0>(key);
        base.rollNo = std::get<1>(key);
        base.classId = std::get<2>(key);
        base.secId = std::get<3>(key);
        // Summary lines carry "SSN" as session and SBIDs 101 to 104, which jointReportHtml uses to
        // tell them from subject lines.
        base.session = QStringLiteral("SSN");
        JointLine got = base, outOf = base, percent = base;
        got.sbid = 101;
        got.subject = QStringLiteral("Obtained");
        got.shortName = QStringLiteral("MOB");
        outOf.sbid = 102;
        outOf.subject = QStringLiteral("Out Of");
        outOf.shortName = QStringLiteral("MTTL");
        percent.sbid = 103;
        percent.subject = QStringLiteral("%age");
        percent.shortName = QStringLiteral("MP");
        // For each total and obtained pair, the Obtained line has both sums, the Out Of line
        // repeats the total in the obtained column, and the %age line has the share, e.g. 57 of 80
        // gives 71.25.
        for (int t = M1t; t <= T4t; t += 2) {
            const auto total = std::size_t(t), obtained = std::size_t(t + 1);
            got.v[total] = sum[total];
            got.v[obtained] = sum[obtained];
            outOf.v[total] = sum[total];
            outOf.v[obtained] = sum[total];
            percent.v[total] = sum[total];
            percent.v[obtained] = ratio(sum[obtained], sum[total]);
        }
        // The Out Of halves are the summed totals of each half, e.g. 20 + 20 + 100 = 140.
        const double half1 = sum[T1t] + sum[T2t] + sum[M1t], half2 = sum[T3t] + sum[T4t] + sum[M2t];
        got.v[S1] = sum[S1];
        got.v[S2] = sum[S2];
        got.v[SA] = sum[SA];
        got.v[Pc] = sum[Pc];
        outOf.v[S1] = half1;
        outOf.v[S2] = half2;
        outOf.v[SA] = half1 + half2;
        percent.v[S1] = ratio(sum[S1], half1);
        percent.v[S2] = ratio(sum[S2], half2);
        percent.v[SA] = ratio(sum[SA], half1 + half2);
        for (JointLine* l : {&got, &outOf, &percent}) {
            // A report made before the second half shows the first half only.
            if (l->sbid == 102 && l->v[S2] && *l->v[S2] == 0)
                l->v[SA].reset();
            // A zero second half and a zero second-exam mark show as empty cells; an empty or zero
            // third test also empties tests 3 and 4, the second half, the grand total and the
            // percentage.
            if (l->v[S2] && *l->v[S2] == 0)
                l->v[S2].reset();
            if (l->v[M2o] && *l->v[M2o] == 0)
                l->v[M2o].reset();
            if (!l->v[T3o] || *l->v[T3o] == 0)
                for (JointValue c : {T3o, T3t, T4o, T4t, S2, SA, Pc})
                    l->v[c].reset();
        }
        // The position line is pushed three places after the Obtained line, which is why the
        // ranking below writes to index + 3.
        obtainedLines.push_back(summary.size());
        summary.push_back(std::move(got));
        summary.push_back(std::move(outOf));
        summary.push_back(std::move(percent));
        JointLine position = base;
        position.sbid = 104;
        position.subject = QStringLiteral("Over All Position");
        // The position line starts at 0 in each ranked column; its other columns stay empty.
        for (JointValue c : {T1o, T2o, T3o, T4o, M1o, M2o, S1, S2, SA})
            position.v[c] = 0;
        summary.push_back(std::move(position));
    }
    // Positions in the section for each column: dense, 0 for a value of 0, empty values last.
    std::map<qint64, std::vector<std::size_t>> bySection;
    // Obtained lines are grouped by section only, so one section's pupils are ranked together.
    for (std::size_t i : obtainedLines)
        bySection[summary[i].secId.toLongLong()].push_back(i);
    for (const auto& [sec, members] : bySection) {
        for (JointValue c : {T1o, T2o, T3o, T4o, M1o, M2o, S1, S2, SA}) {
            std::vector<RankEntry> entries;
            for (std::size_t i : members) {
                const Mark m = summary[i].v[c];
                RankEntry e;
                // Values are ranked in hundredths, e.g. 57.5 gives 5750, with -1 for an empty one;
                // a 0 is flagged for position 0, and empty first-test values are marked failed.
                e.percent = m ? qint64(std::llround(*m * 100.0)) : -1;
                e.zeroTheory = m && *m == 0;
                e.failed = c == T1o && !m;   // the first test's empty values are not ranked
                entries.push_back(e);
            }
            const std::vector<qint64> pos = densePositions(entries);
            // A negative position is written as 0.
            for (std::size_t n = 0; n < members.size(); ++n)
                summary[members[n] + 3].v[c] = double(std::max<qint64>(pos[n], 0));
        }
    }

    // Columns and placeholders must agree: 9 key columns, 16 values and 5 trailing columns make
    // 30; Reamrks is spelled as in the table.
    QString columns = QStringLiteral("RunID, STID, RollNo, ClassID, SecID, SchSession, SBID, Subject, ShortName");
    for (const char* c : kJointColumns)
        columns += QStringLiteral(", ") + QString::fromLatin1(c);
    columns += QStringLiteral(", Reamrks, PMTotal, PMObt, GMTotal, GMObt");
    QString marks = QStringLiteral("?");
    // One ? to start, then 29 more.
    for (int i = 1; i < 9 + kJointValues + 5; ++i)
        marks += QStringLiteral(", ?");
    std::vector<QVariantList> rows;
    // Subject lines are written before summary lines; each row keeps the order of the column list.
    for (const std::vector<JointLine>* group : {&lines, &summary})
        for (const JointLine& l : *group) {
            QVariantList r{runId, l.stid, l.rollNo, l.classId, l.secId, l.session, l.sbid, l.subject, l.shortName};
            for (const Mark& m : l.v)
                r << toVariant(m);
            r << l.remarks << l.pmTotal << l.pmObt << l.gmTotal << l.gmObt;
            rows.push_back(std::move(r));
        }
    // The run's old rows are deleted and the new ones inserted in one transaction, so running a
    // run number again replaces it.
    Transaction tx(db);
    clearJointData(db, runId);
    if (!rows.empty())
        db.execMany(QStringLiteral("insert into StdExamAll (%1) values (%2)").arg(columns, marks), rows);
    tx.commit();
    // The number of subject lines and the number of pupil sums.
    return {int(lines.size()), int(sums.size())};
}

HtmlDocument jointReportHtml(Db& db, qint64 runId, const QString& schoolName, const QStringList& examNames,
                             const QStringList& testNames, qint64 classId, qint64 secId)
{
    // An id of 0 or less leaves that filter out, so all classes or sections of the run are
    // printed.
    QString filter;
    QVariantList binds{runId};
    if (classId > 0) {
        filter += QStringLiteral(" and a.ClassID = ?");
        binds << classId;
    }
    if (secId > 0) {
        filter += QStringLiteral(" and a.SecID = ?");
        binds << secId;
    }
    QString cols;
    for (const char* c : kJointColumns)
        cols += QStringLiteral(", a.") + QString::fromLatin1(c);
    // Columns 0 to 7 are STID, roll number, name, father's name, class name, SBID, subject and
    // remarks; the values follow from index 8 in kJointColumns order. Sorting by SBID puts the
    // summary lines after subject lines whose SBID is below 101.
    const std::vector<Row> rows = db.rows(
        QStringLiteral("select a.STID, a.RollNo, p.Name, p.FName, c.Name, a.SBID, a.Subject, a.Reamrks") + cols +
            QStringLiteral(" from StdExamAll a inner join Student p on p.sTID = a.STID left join Classes c on c.ClassID = a.ClassID "
                           "where a.RunID = ?") +
            filter + QStringLiteral(" order by a.ClassID, a.SecID, a.RollNo, a.STID, a.SBID"),
        binds);
    constexpr int kFirstValue = 8;
    // The columns shown: tests 1 and 2, exam 1, first half; tests 3 and 4, exam 2, second half; grand.
    struct Shown {
        QString heading;
        int value;
    };
    std::vector<Shown> shown;
    // A test column appears only when that many test names were given, e.g. two names show tests 1
    // and 2 only.
    auto test = [&](int k) {
        if (k < testNames.size())
            shown.push_back({testNames[k], kFirstValue + T1o + 2 * k});
    };
    test(0);
    test(1);
    if (!examNames.isEmpty())
        shown.push_back({examNames[0], kFirstValue + M1o});
    shown.push_back({QStringLiteral("First Half"), kFirstValue + S1});
    test(2);
    test(3);
    if (examNames.size() > 1)
        shown.push_back({examNames[1], kFirstValue + M2o});
    shown.push_back({QStringLiteral("Second Half"), kFirstValue + S2});
    shown.push_back({QStringLiteral("Grand Total"), kFirstValue + SA});
    shown.push_back({QStringLiteral("%age"), kFirstValue + Pc});

    HtmlDocument doc;
    doc.line(QStringLiteral("<HEAD><TITLE>Joint Report</TITLE><style>table{border-collapse:collapse}"
                            "td,th{border:1px solid black;padding:3px;font-family:Arial;font-size:12px}</style></HEAD><BODY>"));
    // Starting at -1, the first close() prints nothing.
    qint64 current = -1;
    auto close = [&] {
        if (current >= 0)
            doc.line(QStringLiteral("</table><br><br>"));
    };
    for (const Row& r : rows) {
        // A new table starts whenever STID changes between adjacent rows.
        if (r[0].toLongLong() != current) {
            close();
            current = r[0].toLongLong();
            doc.line(QStringLiteral("<h3>%1</h3><p><b>Joint Report</b> &nbsp; Roll No: %2 &nbsp; Name: %3 &nbsp; "
                                    "Father Name: %4 &nbsp; Class: %5</p>"),
                     {schoolName, r[1], r[2], r[3], r[4]});
            doc.line(QStringLiteral("<table width=\"100%\"><tr><th>Subject</th>"));
            for (const Shown& s : shown)
                doc.line(QStringLiteral("<th>%1</th>"), {s.heading});
            doc.line(QStringLiteral("<th>Remarks</th></tr>"));
        }
        // SBIDs above 100 are the summary lines, printed with a bold name.
        const bool summaryLine = r[5].toLongLong() > 100;
        // Every cell of the %age line and of the percentage column prints with two decimals, e.g.
        // 71.25; other cells go through markText.
        doc.line(summaryLine ? QStringLiteral("<tr><td><b>%1</b></td>") : QStringLiteral("<tr><td>%1</td>"), {r[6]});
        for (const Shown& s : shown)
            doc.line(QStringLiteral("<td align=\"right\">%1</td>"),
                     {r[5].toLongLong() == 103 || s.value == kFirstValue + Pc
                          ? (r[s.value].isNull() ? QString() : QString::number(r[s.value].toDouble(), 'f', 2))
                          : markText(r[s.value])});
        // Summary lines have no remark, so their cell is empty.
        doc.line(QStringLiteral("<td>%1</td></tr>"), {r[7]});
    }
    // Closes the last pupil's table; with no rows only the head is printed.
    close();
    return doc;
}

} // namespace school::exams
