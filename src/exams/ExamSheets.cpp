/*
 * Produces the section result sheet, the position and pass-percentage reports, and the quick
 * Refresh of an exam's StdExamSummary rows. resultSheet builds a ReportTable straight from StdExam
 * and ranks it by whole obtained marks, and resultSheetLayout sizes a layout to that table's
 * subject count. refreshSummaries reads all marks of the exam, computes section, class and school
 * positions with densePositions, and replaces the exam's summaries in one transaction while
 * reporting progress through a callback that can cancel. The percentage report reads summaries
 * already stored, so it reflects the last compile or refresh.
 */
#include "exams/ExamSheets.h"

#include "core/Money.h"
#include "core/Refusal.h"
#include "exams/ExamRules.h"
#include "exams/Exams.h"
#include "reports/ReportRun.h"

#include <QHash>

#include <map>

namespace school::exams {

using report::Align;
using report::FieldFormat;
using report::ReportLayout;
using report::ReportTable;

namespace {

// Thrown from the progress step to unwind out of the reading loop or the write. It is caught at
// the end of refreshSummaries and reported as a notice.
struct SheetRefreshCancelled {};

// Always prints two decimals: 6667 gives "66.67" and 7500 gives "75.00".
QString percentText(qint64 hundredths)
{
    return QString::number(hundredths / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Dense positions over one number each (highest first); `zero` rows get 0.
std::vector<qint64> sheetPositions(const std::vector<qint64>& values, const std::vector<bool>& zero)
{
    std::vector<RankEntry> entries;
    entries.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.push_back({values[i], zero.empty() ? false : bool(zero[i]), false});
    return densePositions(entries);
}

} // namespace

// Subjects are collected from every section of the class, not only the one shown. Every SBID met
// in the section's marks below is therefore in subjectColumn.
ResultSheet resultSheet(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 secId, bool byRollNo)
{
    ResultSheet sheet;
    // The class's subjects in this exam, in SBID order, each once.
    std::vector<qint64> sbids;
    for (const Row& r : db.rows(QStringLiteral("select SBID, max(ShortName) from StdExam where ClassID = ? and SchSession = ? "
                                               "and EXID = ? group by SBID order by SBID"),
                                {classId, session, exid})) {
        sbids.push_back(r[0].toLongLong());
        const QString name = r[1].toString().trimmed();
        sheet.subjects << (name.isEmpty() ? QStringLiteral("S") + r[0].toString() : name);
    }
    QHash<qint64, int> subjectColumn;
    for (std::size_t i = 0; i < sbids.size(); ++i)
        subjectColumn.insert(sbids[i], 2 + int(i));
    const int n = int(sbids.size());

    ReportTable& t = sheet.table;
    t.columns << QStringLiteral("RollNo") << QStringLiteral("SName") << sheet.subjects << QStringLiteral("TotalM")
              << QStringLiteral("TMObt") << QStringLiteral("TPerc") << QStringLiteral("PSec");

    const QVariantList binds{classId, session, exid, secId};
    // Pupils are those with marks rows in this section, so a registered pupil without marks does
    // not appear. Ties on roll number fall back to STID.
    const std::vector<Row> pupils = db.rows(
        QStringLiteral("select e.STID, max(e.RollNo), max(p.Name) from StdExam e inner join Student p on p.sTID = e.STID "
                       "where e.ClassID = ? and e.SchSession = ? and e.EXID = ? and e.SecID = ? group by e.STID order by ") +
            (byRollNo ? QStringLiteral("max(e.RollNo), e.STID") : QStringLiteral("e.STID")),
        binds);
    QHash<qint64, std::size_t> rowOf;
    std::vector<qint64> totals(pupils.size(), 0), obtained(pupils.size(), 0);
    for (const Row& p : pupils) {
        rowOf.insert(p[0].toLongLong(), t.rows.size());
        Row row;
        row << p[1] << p[2];
        // n subject cells plus the four trailing columns, all empty until filled below. A subject
        // a pupil has no row for stays empty.
        for (int i = 0; i < n + 4; ++i)
            row << QVariant();
        t.rows.push_back(row);
    }
    for (const Row& m : db.rows(QStringLiteral("select STID, SBID, GMObt, GMTotal from StdExam where ClassID = ? and SchSession = ? "
                                               "and EXID = ? and SecID = ? order by STID, SBID"),
                                binds)) {
        const auto at = rowOf.find(m[0].toLongLong());
        // A marks row of a pupil not found in the pupils query, such as one whose STID has no
        // Student row, is skipped.
        if (at == rowOf.end())
            continue;
        Row& row = t.rows[*at];
        // The cell holds the grand marks text as stored, so "A" stays visible. The sums, however,
        // count it as 0.
        row[subjectColumn.value(m[1].toLongLong())] = m[2].toString();
        totals[*at] += m[3].toLongLong();
        obtained[*at] += marksHundredths(m[2].toString());
    }
    std::vector<qint64> wholeObtained(t.rows.size());
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        // Obtained marks are rounded to whole marks before the percentage and ranking. 372.5
        // (37250 hundredths) becomes 373, and 373 of 500 gives percentHundredths(37300, 500) =
        // 7460, printed as "74.60".
        wholeObtained[i] = Money::roundDiv(obtained[i], 100);
        Row& row = t.rows[i];
        row[2 + n] = totals[i];
        row[3 + n] = wholeObtained[i];
        row[4 + n] = percentText(percentHundredths(wholeObtained[i] * 100, totals[i]));
    }
    // Positions follow whole obtained marks, not the percentage. Two pupils with equal rounded
    // marks share a place, even when their totals differ.
    const std::vector<qint64> pos = sheetPositions(wholeObtained, {});
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        t.rows[i][5 + n] = pos[i];
    return sheet;
}

report::ReportLayout resultSheetLayout(const ResultSheet& sheet, const QString& session, const QString& exam,
                                       const QString& className, const QString& sectionName)
{
    const int n = int(sheet.subjects.size());
    // kFixed is the sum of the six fixed column widths (Roll No, Name, Total, M.Obt, Per and Pos),
    // in the same units as the column widths below.
    constexpr int kFixed = 700 + 2200 + 800 + 800 + 750 + 600;
    constexpr int kSubjectWidth = 700;
    report::PageSetup portrait;
    // Landscape is chosen only when n subjects at 700 each do not fit beside the fixed columns on
    // a portrait page.
    const bool landscape = n * kSubjectWidth > portrait.printableWidth() - kFixed;
    report::PageSetup used;
    used.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The room left on the chosen page is shared among the subjects, at most 1400 each. The n == 0
    // case avoids dividing by zero.
    const int subjectWidth = n == 0 ? kSubjectWidth : std::min(2 * kSubjectWidth, (used.printableWidth() - kFixed) / n);

    ReportLayout r = ReportLayout::list(QStringLiteral("rptClassResult"), QStringLiteral("Result Sheet"), landscape);
    r.captionRow(QStringLiteral("Label2"), QStringLiteral("Exam : ") + exam + QStringLiteral(",   Session : ") + session);
    r.captionRow(QStringLiteral("Label20"), QStringLiteral("Class : ") + className + QStringLiteral(",   Section : ") + sectionName);
    std::vector<report::ColumnSpec> specs{{QStringLiteral("Roll No"), 700, FieldFormat::integer(), Align::Center},
                                          {QStringLiteral("Name"), 2200}};
    for (const QString& s : sheet.subjects)
        specs.push_back({s, subjectWidth, {}, Align::Center});
    specs.push_back({QStringLiteral("Total"), 800, FieldFormat::integer(), Align::Center});
    specs.push_back({QStringLiteral("M.Obt"), 800, FieldFormat::integer(), Align::Center});
    specs.push_back({QStringLiteral("Per"), 750, {}, Align::Center});
    specs.push_back({QStringLiteral("Pos"), 600, FieldFormat::integer(), Align::Center});
    r.columns(specs);
    // The subject headings are S1, S2, ... in the order of the short names.
    int heading = 0;
    // This relies on the header's label items coming in column order. The labels at positions 2 to
    // n+1 become S1 to Sn.
    for (report::ReportItem& it : r.columnHeader.items) {
        if (it.kind != report::ItemKind::Label)
            continue;
        if (heading >= 2 && heading < 2 + n)
            it.name = QStringLiteral("S%1").arg(heading - 1);
        ++heading;
    }
    return r;
}

report::ReportDocument resultSheetReport(Db& db, const ResultSheet& sheet, const QString& session, const QString& exam,
                                         const QString& className, const QString& sectionName)
{
    const ReportLayout r = resultSheetLayout(sheet, session, exam, className, sectionName);
    // The report is run over the already built table, not over SQL. Its orientation flag comes
    // from the same layout.
    return report::RunReport(db, r, sheet.table, sheetFlags(r));
}

report::ReportFlags sheetFlags(const report::ReportLayout& layout)
{
    return report::ReportFlags{layout.page.orientation == QPageLayout::Landscape, true, true};
}

Query positionHolders(const QString& session, qint64 exid, qint64 classId, qint64 secId)
{
    // Ordered by percentage, highest first. Rows with equal percentages fall back to class
    // position, then school position, then STID.
    return {QStringLiteral("select s.RollNo, p.Name, s.Mtotal, s.MObt, s.Percentage, s.PinSec, s.PinClass, s.PinSch "
                           "from StdExamSummary s inner join Student p on p.sTID = s.STID "
                           "where s.SchSession = ? and s.EXID = ? and s.ClassID = ? and s.SecID = ? "
                           "order by s.Percentage desc, s.PinClass, s.PinSch, s.STID"),
            {session, exid, classId, secId}};
}

report::ReportLayout positionLayout(const QString& session, const QString& exam, const QString& className,
                                    const QString& sectionName)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptPosition"), QStringLiteral("Result Positions"));
    r.captionRow(QStringLiteral("Label10"), QStringLiteral("Exam : ") + exam + QStringLiteral(",   Session : ") + session);
    r.captionRow(QStringLiteral("Label1"), QStringLiteral("Class : ") + className + QStringLiteral(",   Section : ") + sectionName);
    r.columns({{QStringLiteral("Roll No."), 800, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 3000},
               {QStringLiteral("T. Marks"), 900, FieldFormat::integer()},
               {QStringLiteral("MarK.Obt"), 1000, FieldFormat::number(2, false)},
               {QStringLiteral("%"), 900, FieldFormat::number(2, false)},
               {QStringLiteral("Sec.Pos."), 1100, {}, Align::Center},
               {QStringLiteral("Class Pos"), 1100, {}, Align::Center},
               {QStringLiteral("Sch. Pos."), 1100, {}, Align::Center}});
    return r;
}

report::ReportDocument positionReport(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 secId,
                                      const QString& exam, const QString& className, const QString& sectionName)
{
    const Query q = positionHolders(session, exid, classId, secId);
    return report::RunReport(db, positionLayout(session, exam, className, sectionName), q.sql, q.binds);
}

// Counts each section's stored summaries and those whose Result is exactly 'Pass'. A section with
// no summaries produces no row.
ReportTable percentageResults(Db& db, const QString& session, qint64 exid)
{
    ReportTable t;
    t.columns = {QStringLiteral("secID"), QStringLiteral("ClassName"), QStringLiteral("SecName"), QStringLiteral("Total"),
                 QStringLiteral("Pass"), QStringLiteral("Percentage")};
    for (const Row& r : db.rows(QStringLiteral("select s.SecID, max(c.Name), max(x.NAME), count(*), "
                                               "sum(case when s.Result = 'Pass' then 1 else 0 end), max(c.ClassID) "
                                               "from StdExamSummary s inner join Sect x on x.SecID = s.SecID "
                                               "inner join Classes c on c.ClassID = x.ClassID "
                                               "where s.SchSession = ? and s.EXID = ? group by s.SecID "
                                               "order by max(c.ClassID), s.SecID"),
                                {session, exid})) {
        const qint64 total = r[3].toLongLong();
        const qint64 pass = r[4].toLongLong();
        // The pass count is fed in as if it were hundredths of a mark. For example, 27 of 30 gives
        // percentHundredths(2700, 30) = 9000, shown as "90.00".
        t.rows.push_back({r[0], r[1], r[2], total, pass, percentText(percentHundredths(pass * 100, total))});
    }
    return t;
}

report::ReportLayout percentageLayout()
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptClassPercent"), QStringLiteral("Section Wise Passing Percentage"));
    // secID is given width 0, so it stays in the table but takes no space on the page.
    r.columns({{QStringLiteral("secID"), 0},
               {QStringLiteral("CLass"), 2500},
               {QStringLiteral("Section"), 2500},
               {QStringLiteral("Total"), 1300, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Pass"), 1300, FieldFormat::integer(), Align::Center},
               {QStringLiteral("%"), 1300, {}, Align::Center}},
              800);
    // Only Total and Pass are summed in the footer, since a sum of percentages would be
    // meaningless. The footer aggregates are then forced to whole numbers.
    r.totals({3, 4}, QStringLiteral("TOTAL:"));
    for (auto& item : r.reportFooter.items)
        if (item.kind == report::ItemKind::Aggregate)
            item.format = FieldFormat::integer();
    return r;
}

report::ReportDocument percentageReport(Db& db, const QString& session, qint64 exid)
{
    return report::RunReport(db, percentageLayout(), percentageResults(db, session, exid));
}

int refreshSummaries(Db& db, const UserRights& rights, const QString& session, qint64 exid, const QString& currentSession,
                     const RefreshProgress& progress)
{
    // Both the Save and Edit rights are required, and the exam must be the active one of the
    // current session. Otherwise nothing is read or written.
    requireRight(rights, Section::ExamResults, Right::Save);
    requireRight(rights, Section::ExamResults, Right::Edit);
    const std::optional<ExamRow> exam = findExam(db, session, exid);
    if (session != currentSession || !exam || !exam->active)
        throw Refusal(QStringLiteral("Refresh"), QStringLiteral("Only the active examination of the current session can be refreshed."));

    struct Pupil {
        qint64 stid = 0, rollNo = 0, classId = 0, secId = 0, mTotal = 0, mObt = 0;
    };
    // Each pupil's rows of his present class (or, having none, of the class they are in).
    std::map<qint64, Pupil> pupils;
    // The left join keeps marks of pupils with no Student row; for them, other is 1 on every row.
    // Rows of the pupil's present class sort first, so the first row seen for each STID fixes his
    // class, section and roll number.
    const std::vector<Row> rows = db.rows(
        QStringLiteral("select e.STID, e.RollNo, e.ClassID, e.SecID, e.Mtotal, e.MObt, "
                       "case when e.ClassID = coalesce(p.ClassID, -1) then 0 else 1 end as other "
                       "from StdExam e left join Student p on p.sTID = e.STID "
                       "where e.SchSession = ? and e.EXID = ? order by e.STID, other, e.ClassID, e.SBID"),
        {session, exid});
    // Each marks row counts one unit while reading and one while writing, so progress runs from 0
    // to twice the row count.
    const qint64 units = qint64(rows.size()) * 2;
    qint64 done = 0;
    const auto step = [&] {
        if (progress && !progress(++done, units))
            throw SheetRefreshCancelled{};
    };
    try {
        for (const Row& r : rows) {
            const qint64 stid = r[0].toLongLong();
            auto [it, fresh] = pupils.try_emplace(stid);
            Pupil& p = it->second;
            if (fresh) {
                p = {stid, r[1].toLongLong(), r[2].toLongLong(), r[3].toLongLong(), 0, 0};
            } else if (r[2].toLongLong() != p.classId) {
                step();
                continue;
            }
            p.mTotal += r[4].toLongLong();
            p.mObt += marksHundredths(r[5].toString());
            step();
        }
        std::vector<Pupil> all;
        for (auto& [stid, p] : pupils)
            all.push_back(p);
        std::vector<qint64> percent(all.size());
        std::vector<bool> zero(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            percent[i] = percentHundredths(all[i].mObt, all[i].mTotal);
            // A pupil whose theory marks add up to 0 gets position 0 in every ranking.
            zero[i] = all[i].mObt == 0;
        }
        // Pupils are split by the key, and each group is ranked on its own with dense positions.
        // The three calls below use the section, the class, and one group for the whole school.
        const auto rank = [&](auto groupOf) {
            std::map<qint64, std::vector<std::size_t>> groups;
            for (std::size_t i = 0; i < all.size(); ++i)
                groups[groupOf(all[i])].push_back(i);
            std::vector<qint64> out(all.size());
            for (const auto& [key, members] : groups) {
                std::vector<qint64> v;
                std::vector<bool> z;
                for (std::size_t i : members) {
                    v.push_back(percent[i]);
                    z.push_back(zero[i]);
                }
                const std::vector<qint64> pos = sheetPositions(v, z);
                for (std::size_t k = 0; k < members.size(); ++k)
                    out[members[k]] = pos[k];
            }
            return out;
        };
        const std::vector<qint64> inSec = rank([](const Pupil& p) { return p.secId; });
        const std::vector<qint64> inClass = rank([](const Pupil& p) { return p.classId; });
        const std::vector<qint64> inSchool = rank([](const Pupil&) { return qint64(0); });

        std::vector<QVariantList> inserts;
        inserts.reserve(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Pupil& p = all[i];
            // MObt and Percentage are stored as decimals converted back from hundredths. Positions
            // are stored as plain numbers such as "1", not as ordinals. GMTotal and Result are
            // left out of the insert, and checkExams treats a summary with both of them NULL as
            // the refreshed form.
            inserts.push_back({exid, p.stid, p.rollNo, p.classId, p.secId, session, p.mTotal, double(p.mObt) / 100.0,
                               double(percent[i]) / 100.0, QString::number(inSec[i]), QString::number(inClass[i]),
                               QString::number(inSchool[i])});
        }

        // Everything is known: now the one write.
        Transaction tx(db);
        // Every summary of the exam is removed first, including those of pupils who no longer have
        // marks rows. With no marks rows at all, the exam's summaries are simply deleted and 0 is
        // returned.
        db.exec(QStringLiteral("delete from StdExamSummary where SchSession = ? and EXID = ?"), {session, exid});
        const std::size_t half = inserts.size() / 2;
        db.execMany(QStringLiteral("insert into StdExamSummary (EXID, STID, RollNo, ClassID, SecID, SchSession, Mtotal, MObt, "
                                   "Percentage, PinSec, PinClass, PinSch) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    std::vector<QVariantList>(inserts.begin(), inserts.begin() + qsizetype(half)));
        // units / 2 - 1 steps here plus the final step make up the writing half. A cancel between
        // the two inserts throws while the transaction is still uncommitted.
        for (qint64 k = 0; k < units / 2 - 1; ++k)
            step();
        db.execMany(QStringLiteral("insert into StdExamSummary (EXID, STID, RollNo, ClassID, SecID, SchSession, Mtotal, MObt, "
                                   "Percentage, PinSec, PinClass, PinSch) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    std::vector<QVariantList>(inserts.begin() + qsizetype(half), inserts.end()));
        step();
        tx.commit();
        return int(all.size());
    } catch (const SheetRefreshCancelled&) {
        throw Refusal(QStringLiteral("Refresh"), QStringLiteral("Cancelled: the results were not changed."), {},
                      Refusal::Severity::Notice);
    }
}

} // namespace school::exams
