/*
 * Builds the demo school's subjects, two examinations, their marks and results, and the second
 * examination's roll numbers and date sheets, all through the examination functions. One mt19937
 * drives every random choice in a fixed order: each active pupil's ability first, then the marks
 * in the order the sheets are typed. The same seed and the same school data therefore give the
 * same marks. Marks are saved one sheet per class and subject, and the optional tick is called
 * once for each pupil as each class's rows are finished.
 */
#include "shell/DemoExams.h"

#include "exams/DateSheet.h"
#include "exams/ExamRules.h"
#include "exams/Exams.h"
#include "exams/Marks.h"
#include "exams/ResultCompile.h"
#include "exams/RollNumbers.h"
#include "exams/Subjects.h"

#include <QHash>
#include <QSet>

#include <random>

namespace school::demo {

namespace {

// One row of the subject table, in whole marks. The practical's pass mark is not stored here; it
// is derived as a third of the practical total when the subject is saved.
struct DemoSubject {
    const char* name;
    const char* shortName;
    int total;
    int passing;
    int practical;   // total of the practical, 0 for none
    int fromClass;   // the first class (in order) that studies it
};

// In the order they are added; a class takes every subject whose first class it has reached.
const DemoSubject kDemoSubjects[] = {
    {"English", "Eng", 100, 33, 0, 1},         {"Urdu", "Urdu", 100, 33, 0, 1},
    {"Mathematics", "Maths", 100, 33, 0, 1},   {"General Knowledge", "GK", 50, 17, 0, 1},
    {"Islamiat", "Isl", 50, 17, 0, 3},         {"Social Studies", "SST", 75, 25, 0, 4},
    {"General Science", "Sci", 75, 25, 25, 4}, {"Computer Science", "Comp", 75, 25, 25, 6},
    {"Physics", "Phy", 60, 20, 15, 9},         {"Chemistry", "Chem", 60, 20, 15, 9},
};

} // namespace

DemoExamCounts makeDemoExams(Db& db, const UserRights& rights, const QString& session, quint32 seed,
                             const std::function<void()>& tick)
{
    DemoExamCounts counts;
    // The seed is xored with a fixed constant, so this stream differs from an mt19937 seeded with
    // the plain seed.
    std::mt19937 rng(seed ^ 0x5eedu);
    // below(n) is rng() modulo n, so it gives 0 to n−1. For n ≤ 1 it returns 0 without drawing,
    // which leaves the stream unchanged.
    const auto below = [&](int n) { return n <= 1 ? 0 : int(rng() % quint32(n)); };

    // Subjects: the first class's typed in, each later class copied from the one below and
    // given the subjects it starts.
    const QVariantList classes = db.column(QStringLiteral("select ClassID from Classes order by ClassID"));
    for (int c = 0; c < classes.size(); ++c) {
        const qint64 classId = classes[c].toLongLong();
        if (c > 0)
            counts.subjects += exams::copySubjectsFromClassBelow(db, rights, session, classId, session);
        for (const DemoSubject& s : kDemoSubjects) {
            // A class adds only the subjects whose fromClass equals its place in the list (c + 1);
            // the first class also takes any whose fromClass is below 1. For example, the fourth
            // class (c = 3) copies the third class's subjects and adds Social Studies and General
            // Science.
            if (s.fromClass != c + 1 && !(c == 0 && s.fromClass <= 1))
                continue;
            exams::SubjectInput in;
            in.session = session;
            in.classId = classId;
            in.sbid = QString::number(exams::nextSubjectId(db, session, classId));
            in.name = QString::fromLatin1(s.name);
            in.shortName = QString::fromLatin1(s.shortName);
            in.total = QString::number(s.total);
            in.passing = QString::number(s.passing);
            in.practical = s.practical > 0;
            in.practicalTotal = QString::number(s.practical);
            // A third of the practical total, rounded down: 25 gives 8, 15 gives 5, and 0 gives 0.
            in.practicalPassing = QString::number(s.practical / 3);
            exams::saveSubject(db, rights, in, session);
            ++counts.subjects;
        }
    }

    // Each pupil's ability, so his two results look alike.
    QHash<qint64, int> ability;
    // The ability is drawn in STID order, so the draws line up with the pupils the same way on
    // every run; abilities run from 30 to 95.
    for (const QVariant& v : db.column(QStringLiteral("select sTID from Student where ACT = 1 order by sTID")))
        ability.insert(v.toLongLong(), 30 + below(66));

    const auto marksOf = [&](int total, int level) -> QString {
        // When below(60) draws 0, about one mark in 60, the pupil is marked absent and no mark is
        // drawn for him.
        if (below(60) == 0) {
            ++counts.absences;
            return exams::kAbsent;
        }
        // The percent is the level minus 12 plus 0 to 24, clamped to 0–100. A pupil of ability 60
        // scores 48% to 72%, which is 48 to 72 out of a total of 100. Practicals use the level
        // plus 10.
        const int percent = std::clamp(level - 12 + below(25), 0, 100);
        return QString::number(std::clamp(total * percent / 100, 0, total));
    };

    const char* const names[] = {"First Term", "Mid Term"};
    for (int e = 0; e < 2; ++e) {
        exams::ExamInput in;
        in.session = session;
        in.exid = QString::number(exams::nextExamId(db, session));
        in.sno = QString::number(exams::nextExamSerial(db));
        in.name = QString::fromLatin1(names[e]);
        const exams::ExamSaved saved = exams::saveExam(db, rights, in, session);
        // Refreshed right after the exam's mark rows are added and before they are read back
        // below, as the rest of the build does after large inserts inside its transaction.
        db.refreshPlannerStatistics({QStringLiteral("StdExam"), QStringLiteral("StdExamSummary")});
        ++counts.exams;
        counts.marksRows += saved.marksRowsAdded;
        // Marks are typed sheet by sheet: a class's subject at a time, in roll-number order.
        const std::vector<Row> rows = db.rows(
            QStringLiteral("select STID, ClassID, SBID, Mtotal, PrExist, PMTotal from StdExam "
                           "where EXID = ? and SchSession = ? order by ClassID, SBID, SecID, RollNo, STID"),
            {saved.exid, session});
        std::vector<exams::SheetMarks> sheet;
        QSet<qint64> classPupils;
        const auto saveSheet = [&](const Row& first) {
            exams::saveMarksSheet(db, rights, session, saved.exid, first[1].toLongLong(), first[2].toLongLong(), sheet);
            sheet.clear();
        };
        const auto classDone = [&] {
            if (tick)
                for (qsizetype i = 0; i < classPupils.size(); ++i)
                    tick();
            classPupils.clear();
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const qint64 stid = r[0].toLongLong();
            // A pupil missing from the map (not active when it was filled) gets level 60.
            const int level = ability.value(stid, 60);
            exams::SheetMarks m;
            m.stid = stid;
            m.theory = marksOf(int(r[3].toLongLong()), level);
            if (r[4].toLongLong() != 0)
                m.practical = marksOf(int(r[5].toLongLong()), level + 10);
            sheet.push_back(m);
            classPupils.insert(stid);
            const bool last = i + 1 == rows.size();
            // The rows are ordered by class and then subject. A sheet ends where the next row's
            // class or subject differs, or where the rows run out, and is then saved under the
            // class and subject of its last row.
            if (last || rows[i + 1][1] != r[1] || rows[i + 1][2] != r[2])
                saveSheet(r);
            // Runs when the class changes. It ticks once per distinct pupil of that class, so each
            // pupil ticks once per exam however many subjects he sits.
            if (last || rows[i + 1][1] != r[1])
                classDone();
        }
        const exams::CompileOutcome compiled = exams::compileResults(db, rights, session, saved.exid, 33);
        counts.results += compiled.pupils;
        if (e == 0) {
            // The first exam is closed once compiled. The second stays active for the hand-set
            // result, the roll numbers and the date sheet.
            exams::closeActiveExam(db, rights);
        } else {
            // The best pupil of the top class was caught copying: failed by hand.
            const QVariant top = db.scalar(
                QStringLiteral("select STID from StdExamSummary where EXID = ? and SchSession = ? and Result = 'Pass' "
                               "order by ClassID desc, Percentage desc, STID limit 1"),
                {saved.exid, session});
            if (top.isValid())
                exams::setResultByHand(db, rights, session, saved.exid, top.toLongLong(), QStringLiteral("Fail"),
                                       QStringLiteral("Unfair means"));
            // The pupils' own roll numbers into the exam's rows, and each class's date sheet:
            // a paper a weekday from the first of March, morning hours.
            exams::allotRollNumbers(db, rights, exams::RollNoMode::Manual, exams::SerialOrder::BoysFirst, session);
            // A session whose first four characters read as year Y puts the papers from March 1 of
            // Y + 1. Text that does not give a positive number falls back to the current year.
            const int year = session.left(4).toInt() > 0 ? session.left(4).toInt() + 1 : QDate::currentDate().year();
            for (const QVariant& classId : classes) {
                QDate day(year, 3, 1);
                for (const ListItem& subject : exams::subjectItems(db, session, classId.toLongLong())) {
                    // Only Sundays are skipped, so each class takes one paper a day, Monday to
                    // Saturday, in the order subjectItems lists its subjects.
                    while (day.dayOfWeek() == Qt::Sunday)
                        day = day.addDays(1);
                    exams::saveDateSheetRow(db, rights,
                                            {session, saved.exid, classId.toLongLong(), subject.id.toLongLong(), day,
                                             exams::kDefaultFromTime, exams::kDefaultToTime},
                                            session);
                    ++counts.dateSheetRows;
                    day = day.addDays(1);
                }
            }
        }
    }
    return counts;
}

} // namespace school::demo
