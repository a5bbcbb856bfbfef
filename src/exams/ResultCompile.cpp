/*
 * Compiles an exam's results inside one transaction: it reads the exam's marks rows, drops rows of
 * pupils who are no longer active or who sit outside their present class, and works out each row's
 * practical and grand marks and remark. It then sums each pupil's marks, derives his percentage,
 * result and positions in section, class and school, and writes back only the changed marks rows.
 * The pupil summaries are deleted and reinserted, keeping a few columns from the old rows. A
 * progress callback can cancel the compile at any point, which rolls it all back. A pupil's result
 * can also be set by hand, after which the positions are computed again.
 */
#include "exams/ResultCompile.h"

#include "exams/ExamRules.h"
#include "exams/Exams.h"
#include "core/InputLimits.h"
#include "core/Options.h"
#include "core/Refusal.h"
#include "reports/NumberInWords.h"

#include <QHash>
#include <QSet>

#include <map>
#include <optional>

namespace school::exams {

namespace {

// The rights section checked by every writing function here.
constexpr Section kResultSection = Section::ExamResults;
// The options row whose Valu column holds the passing percentage.
constexpr int kPassingRow = 24;

// Thrown from the progress callback when it returns false, and caught at the end of compileResults
// so the transaction guard unwinds.
struct CompileCancelled {};

// One marks row as read, and what the compile makes of it.
struct MarksRow {
    // rollNo falls back to the STID when the stored roll number is null.
    qint64 stid = 0, classId = 0, sbid = 0, rollNo = 0, secId = 0;
    qint64 mTotal = 0;
    QString mObt;
    bool practical = false;
    // Kept as QVariant so a stored null stays distinct from 0 or ""; sameText and sameNumber treat
    // null as different, so null columns always get written.
    QVariant pmTotal, pmObt, gmTotal, gmObt, remarks;
    // Set for rows that are deleted rather than updated.
    bool drop = false;
};

// One pupil's summary.
struct Summary {
    qint64 stid = 0, rollNo = 0, classId = 0, secId = 0;
    qint64 mTotal = 0, pmTotal = 0, gmTotal = 0;
    // Fixed-point hundredths, so 45.5 marks is stored as 4550 and the sums stay exact.
    qint64 mObt = 0, pmObt = 0, gmObt = 0;   // hundredths
    qint64 percent = 0;                       // hundredths
    QString result;
    QString posSec, posClass, posSch;
};

// Refuses both an exam that cannot be found and a closed one, so nothing is compiled or edited for
// a closed exam.
void requireActiveExam(Db& db, const QString& session, qint64 exid)
{
    const std::optional<ExamRow> exam = findExam(db, session, exid);
    if (!exam)
        throw Refusal(QStringLiteral("Exam"), QStringLiteral("Select an exam Please"));
    if (!exam->active)
        throw Refusal(QStringLiteral("Result Compiling"),
                      QStringLiteral("This examination is closed: its results stay as they are."));
}

// Positions in section, class and school for every summary, failed pupils left out.
template <typename Get>
void rankBy(std::vector<Summary>& all, Get group, QString Summary::*target)
{
    // Indices are grouped by key, so each section, class or school is ranked on its own. The third
    // entry field flags failed pupils and the second flags zero theory marks.
    std::map<qint64, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < all.size(); ++i)
        groups[group(all[i])].push_back(i);
    for (const auto& [key, members] : groups) {
        std::vector<RankEntry> entries;
        entries.reserve(members.size());
        for (std::size_t i : members)
            entries.push_back({all[i].percent, all[i].mObt == 0, all[i].result == QStringLiteral("Fail")});
        const std::vector<qint64> pos = densePositions(entries);
        for (std::size_t k = 0; k < members.size(); ++k)
            all[members[k]].*target = positionText(pos[k]);
    }
}

void rankAll(std::vector<Summary>& all)
{
    rankBy(all, [](const Summary& s) { return s.secId; }, &Summary::posSec);
    rankBy(all, [](const Summary& s) { return s.classId; }, &Summary::posClass);
    // A constant key puts every pupil in one group, giving the school-wide position.
    rankBy(all, [](const Summary&) { return qint64(0); }, &Summary::posSch);
}

bool sameText(const QVariant& stored, const QString& now)
{
    // A null stored value never matches, so it is always rewritten.
    return !stored.isNull() && stored.toString() == now;
}

bool sameNumber(const QVariant& stored, qint64 now)
{
    return !stored.isNull() && stored.toLongLong() == now;
}

// Runs `head` + `rows` value tuples + `tail` in batches of `perStatement` tuples: one round
// trip for many rows. `extra` is bound after each batch's tuples (for `tail`).
void runBatched(Db& db, const QString& head, const QString& tuple, const QString& tail,
                const std::vector<QVariantList>& rows, const QVariantList& extra, int perStatement,
                const std::function<void(qint64)>& tell)
{
    // Every full batch has identical SQL, so it is prepared once and reused. The final short batch
    // has a different tuple count and goes through db.exec. For example, 250 rows at 100 per
    // statement give two prepared runs and one of 50, and tell receives 100, 100 and 50. Empty
    // rows run nothing.
    std::optional<PreparedStatement> full;
    std::size_t at = 0;
    while (at < rows.size()) {
        const std::size_t n = std::min<std::size_t>(std::size_t(perStatement), rows.size() - at);
        QStringList tuples;
        QVariantList binds;
        for (std::size_t i = 0; i < n; ++i) {
            tuples << tuple;
            binds += rows[at + i];
        }
        // `extra` comes after all tuple binds because its placeholders sit in `tail`, after the
        // VALUES list.
        binds += extra;
        const QString sql = head + tuples.join(QStringLiteral(", ")) + tail;
        if (n == std::size_t(perStatement)) {
            if (!full)
                full.emplace(db, sql);
            full->exec(binds);
        } else {
            db.exec(sql, binds);
        }
        at += n;
        tell(qint64(n));
    }
}

// UPDATE ... FROM (VALUES ...): PostgreSQL, and SQLite from 3.33.
bool updateFromValues(Db& db)
{
    if (db.isPostgres())
        return true;
    // Splits the reported version on dots. It accepts a major above 3, or major 3 with minor 33 or
    // more. A 3.32 release falls back to row-by-row updates.
    const QStringList v = db.scalar(QStringLiteral("select sqlite_version()")).toString().split(QLatin1Char('.'));
    return v.value(0).toInt() > 3 || (v.value(0).toInt() == 3 && v.value(1).toInt() >= 33);
}

} // namespace

qint64 passingPercent(Db& db)
{
    // Text that is not a whole number, such as an empty value or "33.5", falls back to 33.
    const QString v = Options::text(db, kPassingRow, Options::Column::Valu).trimmed();
    bool ok = false;
    const qint64 p = v.toLongLong(&ok);
    return ok ? p : 33;
}

void setPassingPercent(Db& db, const UserRights& rights, qint64 percent)
{
    // Needs the Save right. Description and value are written together in one transaction.
    requireRight(rights, kResultSection, Right::Save);
    if (percent < 0 || percent > 999)
        throw Refusal(QStringLiteral("Passing Perc"), QStringLiteral("The passing percentage is a number from 0 to 100."));
    Transaction tx(db);
    Options::write(db, kPassingRow, Options::Column::Des, QStringLiteral("Passing Perc"));
    Options::write(db, kPassingRow, Options::Column::Valu, QString::number(percent));
    tx.commit();
}

CompileOutcome compileResults(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 passing,
                              const CompileProgress& progress)
{
    // A compile needs both Save and Edit rights.
    requireRight(rights, kResultSection, Right::Save);
    requireRight(rights, kResultSection, Right::Edit);
    CompileOutcome out;
    qint64 done = 0;
    qint64 total = 1;
    // Accumulates work done. The callback sees at most `total`, and a false reply cancels the
    // compile. `total` stays 1 until the marks are counted.
    auto tell = [&](qint64 add) {
        done += add;
        if (progress && !progress(std::min(done, total), total))
            throw CompileCancelled{};
    };
    try {
        Transaction tx(db);
        requireActiveExam(db, session, exid);
        // The passing percentage used by the compile is stored as part of it.
        setPassingPercent(db, rights, passing);
        tell(0);

        // The active pupils and their classes.
        QHash<qint64, qint64> classOf;
        // Pupils missing from this map are inactive, so all their marks rows get dropped.
        for (const Row& r : db.rows(QStringLiteral("select sTID, ClassID from Student where ACT = 1")))
            classOf.insert(r[0].toLongLong(), r[1].toLongLong());

        // The exam's marks rows, with the practical flag of their subject.
        std::vector<MarksRow> marks;
        {
            // The subject's practical flag takes precedence; the row's own flag is used when no
            // subject row matches, and 0 when both are null.
            QSqlQuery q = db.exec(
                QStringLiteral("select m.STID, m.ClassID, m.SBID, m.RollNo, m.SecID, m.Mtotal, m.MObt, "
                               "coalesce(s.PrExist, m.PrExist, 0), m.PMTotal, m.PMObt, m.GMTotal, m.GMObt, m.Remarks "
                               "from StdExam m left join Subjects s on s.SchSession = m.SchSession and "
                               "s.ClassID = m.ClassID and s.SBID = m.SBID where m.EXID = ? and m.SchSession = ?"),
                {exid, session});
            while (q.next()) {
                MarksRow m;
                m.stid = q.value(0).toLongLong();
                m.classId = q.value(1).toLongLong();
                m.sbid = q.value(2).toLongLong();
                m.rollNo = q.value(3).isNull() ? m.stid : q.value(3).toLongLong();
                m.secId = q.value(4).toLongLong();
                m.mTotal = q.value(5).toLongLong();
                m.mObt = q.value(6).toString();
                m.practical = q.value(7).toLongLong() != 0;
                m.pmTotal = q.value(8);
                m.pmObt = q.value(9);
                m.gmTotal = q.value(10);
                m.gmObt = q.value(11);
                m.remarks = q.value(12);
                marks.push_back(std::move(m));
            }
        }
        // A first estimate of the work; it is recomputed once the summaries are known.
        total = qint64(marks.size()) * 2 + 1;
        tell(0);

        // Rows of pupils who left go, by pupil number; a pupil with rows of his present class
        // keeps only those.
        QSet<qint64> inOwnClass;
        // First finds pupils who have at least one row in their present class.
        for (const MarksRow& m : marks) {
            const auto c = classOf.constFind(m.stid);
            if (c != classOf.constEnd() && *c == m.classId)
                inOwnClass.insert(m.stid);
        }
        for (MarksRow& m : marks) {
            const auto c = classOf.constFind(m.stid);
            // For example, a pupil now in class 5 with rows for classes 4 and 5 loses the class 4
            // rows. With only class 4 rows, those rows are kept.
            m.drop = c == classOf.constEnd() || (*c != m.classId && inOwnClass.contains(m.stid));
        }

        // Each row's grand totals and remark; each pupil's sums.
        struct Change {
            // Points into `marks`, which is not resized after this point, so the pointer stays
            // valid.
            const MarksRow* row;
            qint64 pmTotal;
            QString pmObt;
            qint64 gmTotal;
            QString gmObt;
            QVariant remarks;
        };
        std::vector<Change> changes;
        std::map<qint64, Summary> sums;
        for (const MarksRow& m : marks) {
            if (m.drop)
                continue;
            ++out.marksRows;
            const qint64 pmTotal = m.pmTotal.isNull() ? 0 : m.pmTotal.toLongLong();
            QString pmObt = m.pmObt.isNull() ? QStringLiteral("0") : m.pmObt.toString();
            // Without a practical part, the obtained practical marks always become the
            // no-practical marker, whatever was stored.
            if (!m.practical)
                pmObt = kNoPractical;
            const qint64 gmTotal = m.mTotal + pmTotal;
            const QString gmObt = grandObtained(m.mObt, pmObt);
            // Theory plus practical in hundredths; this feeds both the remark and the pupil's
            // grand total.
            const qint64 obtained = marksHundredths(m.mObt) + marksHundredths(pmObt);
            const QString remark = subjectRemark(obtained, gmTotal);
            // An empty computed remark keeps whatever remark is already stored.
            const QVariant remarks = remark.isEmpty() ? m.remarks : QVariant(remark);
            // Only rows whose stored values differ in value or null-ness are queued for writing.
            if (!sameNumber(m.pmTotal, pmTotal) || !sameText(m.pmObt, pmObt) || !sameNumber(m.gmTotal, gmTotal) ||
                !sameText(m.gmObt, gmObt) || m.remarks.toString() != remarks.toString() ||
                m.remarks.isNull() != remarks.isNull())
                changes.push_back({&m, pmTotal, pmObt, gmTotal, gmObt, remarks});

            // The first non-dropped row of a pupil fixes his roll number, class and section in the
            // summary.
            Summary& s = sums[m.stid];
            if (s.stid == 0) {
                s.stid = m.stid;
                s.rollNo = m.rollNo;
                s.classId = m.classId;
                s.secId = m.secId;
            }
            s.mTotal += m.mTotal;
            s.pmTotal += pmTotal;
            s.gmTotal += gmTotal;
            s.mObt += marksHundredths(m.mObt);
            s.pmObt += marksHundredths(pmObt);
            s.gmObt += obtained;
        }

        std::vector<Summary> all;
        all.reserve(sums.size());
        for (auto& [stid, s] : sums) {
            // Percentage and result come from grand marks only, after all rows are summed.
            s.percent = percentHundredths(s.gmObt, s.gmTotal);
            s.result = resultOf(s.percent, passing);
            all.push_back(s);
        }
        rankAll(all);

        // Writing.
        PreparedStatement dropRow(db, QStringLiteral(
            "delete from StdExam where EXID = ? and SchSession = ? and STID = ? and ClassID = ? and SBID = ?"));
        // Dropped rows are deleted by their full key: exam, session, pupil, class and subject.
        for (const MarksRow& m : marks) {
            if (!m.drop)
                continue;
            dropRow.exec({exid, session, m.stid, m.classId, m.sbid});
            ++out.marksRowsDropped;
            tell(1);
        }
        const auto remarksValue = [](const QVariant& r) {
            // A typed string null is bound instead of an untyped one, so the casts and columns
            // receive a string null.
            return r.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.toString());
        };
        const auto tellRows = [&](qint64 n) { tell(n); };
        if (updateFromValues(db)) {
            std::vector<QVariantList> values;
            values.reserve(changes.size());
            for (const Change& c : changes)
                values.push_back({c.pmTotal, c.pmObt, c.gmTotal, c.gmObt, remarksValue(c.remarks), c.row->stid,
                                  c.row->classId, c.row->sbid});
            // The casts give the VALUES columns their types. At 100 rows this is 800 tuple
            // placeholders, plus exam and session bound last for the WHERE.
            runBatched(db,
                       QStringLiteral("update StdExam set PMTotal = v.column1, PMObt = v.column2, GMTotal = v.column3, "
                                      "GMObt = v.column4, Remarks = v.column5 from (values "),
                       QStringLiteral("(cast(? as integer), cast(? as varchar(20)), cast(? as integer), cast(? as varchar(20)), "
                                      "cast(? as varchar(50)), cast(? as integer), cast(? as integer), cast(? as integer))"),
                       QStringLiteral(") as v where StdExam.EXID = ? and StdExam.SchSession = ? and StdExam.STID = v.column6 "
                                      "and StdExam.ClassID = v.column7 and StdExam.SBID = v.column8"),
                       values, {exid, session}, 100, tellRows);
        } else {
            PreparedStatement updateRow(db, QStringLiteral(
                "update StdExam set PMTotal = ?, PMObt = ?, GMTotal = ?, GMObt = ?, Remarks = ? "
                "where EXID = ? and SchSession = ? and STID = ? and ClassID = ? and SBID = ?"));
            for (const Change& c : changes) {
                updateRow.exec({c.pmTotal, c.pmObt, c.gmTotal, c.gmObt, remarksValue(c.remarks), exid, session,
                                c.row->stid, c.row->classId, c.row->sbid});
                tell(1);
            }
        }
        out.marksRowsChanged = int(changes.size());

        // The summaries are written anew; what the compile does not compute (the roll-number
        // text of the slips, the aggregate columns) is carried over from the rows they replace.
        QHash<qint64, QVariantList> kept;
        // RNs, AgrPr and AgrPos are read before the delete so they survive the rewrite. A pupil
        // who no longer has a summary is counted as dropped.
        for (const Row& r : db.rows(QStringLiteral("select STID, RNs, AgrPr, AgrPos from StdExamSummary "
                                                   "where EXID = ? and SchSession = ?"),
                                    {exid, session}))
            kept.insert(r[0].toLongLong(), {r[1], r[2], r[3]});
        for (auto k = kept.constBegin(); k != kept.constEnd(); ++k)
            if (sums.count(k.key()) == 0)
                ++out.summariesDropped;
        // Every summary of the exam is removed, including those of pupils with no rows left.
        db.exec(QStringLiteral("delete from StdExamSummary where EXID = ? and SchSession = ?"), {exid, session});
        // The work left is one step per summary plus a final one.
        total = done + qint64(all.size()) + 1;
        tell(0);
        std::vector<QVariantList> summaries;
        summaries.reserve(all.size());
        // Pupils without an earlier summary get typed nulls for the three carried columns.
        const QVariantList noText{QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::Double)),
                                  QVariant(QMetaType(QMetaType::QString))};
        for (const Summary& s : all) {
            // The order matches the insert's column list: 20 computed values, then the three
            // carried ones. Hundredths are turned back into decimals, for example gmObt 45350
            // becomes 453.5. Practical marks are rounded to a whole number.
            QVariantList v{exid, s.stid, s.rollNo, s.classId, s.secId, session, s.mTotal, double(s.mObt) / 100.0,
                           s.pmTotal, Money::roundDiv(s.pmObt, 100), s.gmTotal, double(s.gmObt) / 100.0,
                           double(s.percent) / 100.0, overallRemark(s.percent), s.result, gradeOf(s.percent),
                           s.posSec, s.posClass, s.posSch, NumberInWords(hundredthsText(s.gmObt))};
            v += kept.value(s.stid, noText);
            summaries.push_back(std::move(v));
        }
        // 40 rows of 23 values each gives 920 placeholders per statement. There is no tail and
        // nothing extra is bound.
        runBatched(db,
                   QStringLiteral("insert into StdExamSummary (EXID, STID, RollNo, ClassID, SecID, SchSession, Mtotal, MObt, "
                                  "PMTotal, PMObt, GMTotal, GMObt, Percentage, Remarks, Result, Grade, PinSec, PinClass, "
                                  "PinSch, inWords, RNs, AgrPr, AgrPos) values "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), QString(),
                   summaries, {}, 40, tellRows);
        out.pupils = int(all.size());
        tx.commit();
        // Brings the progress report to its end after the commit.
        total = done;
        tell(0);
    } catch (const CompileCancelled&) {
        // The transaction guard rolled everything back.
        CompileOutcome cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    return out;
}

void setResultByHand(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 stid,
                     const QString& result, const QString& remarks)
{
    // The input is checked before rights and before any database work.
    if (result != QStringLiteral("Pass") && result != QStringLiteral("Fail"))
        throw Refusal(QStringLiteral("Result"), QStringLiteral("The result is \"Pass\" or \"Fail\"."));
    checkLength(remarks, 100, QStringLiteral("Remarks"));
    requireRight(rights, kResultSection, Right::Save);
    requireRight(rights, kResultSection, Right::Edit);
    Transaction tx(db);
    requireActiveExam(db, session, exid);
    // A pupil with no summary row for this exam is refused.
    if (db.execAffected(QStringLiteral("update StdExamSummary set Result = ?, Remarks = ? where EXID = ? and SchSession = ? and STID = ?"),
                        {result, remarks, exid, session, stid}) == 0)
        throw Refusal(QStringLiteral("Result"), QStringLiteral("The student has no result in this examination."));
    // The positions again, the failed left out.
    std::vector<Summary> all;
    for (const Row& r : db.rows(QStringLiteral("select STID, ClassID, SecID, Percentage, MObt, Result, PinSec, PinClass, PinSch "
                                               "from StdExamSummary where EXID = ? and SchSession = ?"),
                                {exid, session})) {
        Summary s;
        s.stid = r[0].toLongLong();
        s.classId = r[1].toLongLong();
        s.secId = r[2].toLongLong();
        // Stored decimals are turned back into hundredths the same way the compile holds them, so
        // rankAll compares like values.
        s.percent = Money::roundHalfAway(r[3].toDouble() * 100.0);
        s.mObt = Money::roundHalfAway(r[4].toDouble() * 100.0);
        s.result = r[5].toString();
        s.posSec = r[6].toString();
        s.posClass = r[7].toString();
        s.posSch = r[8].toString();
        all.push_back(s);
    }
    // The copy is index-aligned with `all`, since rankAll assigns in place and never reorders.
    const std::vector<Summary> before = all;
    rankAll(all);
    // Only pupils whose section, class or school position changed are written. Marking a pupil
    // failed removes him from the positions, and others may move up.
    std::vector<QVariantList> moved;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Summary& s = all[i];
        if (s.posSec != before[i].posSec || s.posClass != before[i].posClass || s.posSch != before[i].posSch)
            moved.push_back({s.stid, s.posSec, s.posClass, s.posSch});
    }
    execValueRows(db,
                  QStringLiteral("update StdExamSummary set PinSec = v.column2, PinClass = v.column3, PinSch = v.column4 "
                                 "from (values "),
                  QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as varchar), cast(? as varchar))"),
                  QStringLiteral(") as v where StdExamSummary.EXID = ? and StdExamSummary.SchSession = ? "
                                 "and StdExamSummary.STID = v.column1"),
                  moved, {exid, session});
    tx.commit();
}

QString toggledResult(const QString& result)
{
    // Anything other than "Fail", including an empty text, becomes "Fail".
    return result == QStringLiteral("Fail") ? QStringLiteral("Pass") : QStringLiteral("Fail");
}

Query resultGrid(const QString& session, qint64 exid, qint64 classId, qint64 secId)
{
    // One section of one class. STID breaks ties between equal roll numbers. The inner joins leave
    // out summaries with no matching section, class or pupil row.
    return {QStringLiteral("select r.STID, r.RollNo, p.Name, c.Name as ClassName, x.NAME as SecName, r.GMTotal as GMtotal, "
                           "r.GMObt, r.Percentage, r.PinSec, r.PinClass, r.PinSch, r.Result, r.Remarks "
                           "from StdExamSummary r inner join Sect x on x.SecID = r.SecID "
                           "inner join Classes c on c.ClassID = r.ClassID inner join Student p on p.sTID = r.STID "
                           "where r.SchSession = ? and r.EXID = ? and r.ClassID = ? and r.SecID = ? order by r.RollNo, r.STID"),
            {session, exid, classId, secId}};
}

Query resultReportQuery(const QString& session, qint64 exid, qint64 classId, qint64 secId)
{
    // The same filter and order as resultGrid, with the marks and result columns for the printed
    // list.
    return {QStringLiteral("select r.RollNo, p.Name, c.Name as ClassName, x.NAME as SecName, r.Mtotal, r.MObt, r.Result, r.Remarks "
                           "from StdExamSummary r inner join Sect x on x.SecID = r.SecID "
                           "inner join Classes c on c.ClassID = r.ClassID inner join Student p on p.sTID = r.STID "
                           "where r.SchSession = ? and r.EXID = ? and r.ClassID = ? and r.SecID = ? order by r.RollNo, r.STID"),
            {session, exid, classId, secId}};
}

} // namespace school::exams
