/*
 * Makes two monthly class tests and types marks for every section. Marks are drawn from a
 * generator seeded from the demo seed, so the same seed gives the same marks. For each test, the
 * earlier one is closed first, the test is saved, and the sections it created in StdTest are read
 * back. Each section then gets one sheet per subject, with every pupil's mark or absence, and all
 * its sheets are saved in one call.
 */
#include "shell/DemoTests.h"

#include "exams/ClassTests.h"

#include <random>

namespace school::demo {

DemoTestCounts makeDemoTests(Db& db, const UserRights& rights, const QString& session, const QDate& today, quint32 seed)
{
    DemoTestCounts counts;
    // Same seed, same marks.
    std::mt19937 rng(seed ^ 0x7e57u);
    const QDate thisMonth(today.year(), today.month(), 1);
    const QString names[] = {QStringLiteral("Monthly Test 1"), QStringLiteral("Monthly Test 2")};
    for (int t = 0; t < 2; ++t) {
        // The first test is closed before the second is saved, so the second is the one left
        // active.
        if (t > 0)
            exams::closeActiveTest(db, rights);
        exams::TestInput in;
        in.session = session;
        in.testId = QStringLiteral("1");
        in.sno = QStringLiteral("1");
        in.name = names[t];
        // Two months and then one month before the current month: in June, the tests are for April
        // and May.
        in.month = exams::testMonthText(thisMonth.addMonths(t - 2));
        const exams::TestSaved saved = exams::saveTest(db, rights, in, session);
        // Updates the planner statistics of the two tables just filled, before they are queried
        // section by section.
        db.refreshPlannerStatistics({QStringLiteral("StdTest"), QStringLiteral("StdTestMarks")});
        ++counts.tests;
        counts.marksRows += saved.marksRows;
        const std::vector<Row> sections = db.rows(
            QStringLiteral("select distinct ClassID, SecID from StdTest where SchSession = ? and TestID = ? order by ClassID, SecID"),
            {session, saved.testId});
        for (const Row& sec : sections) {
            // The section's pupils, the same on every subject's sheet.
            const QVariantList pupils =
                db.column(QStringLiteral("select STID from StdTest where SchSession = ? and TestID = ? "
                                         "and ClassID = ? and SecID = ? order by STID"),
                          {session, saved.testId, sec[0], sec[1]});
            // Every subject's total and marks of the section, typed sheet by sheet, saved together.
            const exams::TestMarksSelection sel{session, saved.testId, sec[0].toLongLong(), sec[1].toLongLong(), {}};
            std::vector<exams::TestSubjectSheet> sheets;
            for (const QString& subject : exams::testSubjects(db, session, sec[0].toLongLong())) {
                // The first test is out of 20, the second out of 25.
                const int total = t == 0 ? 20 : 25;
                exams::TestSubjectSheet sheet{subject, QString::number(total), {}};
                for (const QVariant& stid : pupils) {
                    // Rolls 0 to 2 (three in a hundred) mark the pupil absent with "A".
                    const int roll = int(rng() % 100);
                    if (roll < 3) {
                        sheet.marks.emplace_back(stid.toLongLong(), QStringLiteral("A"));
                        ++counts.absences;
                    } else {
                        // The mark is total × (35 to 100) / 100 in integers: out of 20, a draw of
                        // 35 gives 7 and 100 gives 20. Present pupils take a second draw, so the
                        // marks depend on the order of pupils and subjects.
                        sheet.marks.emplace_back(stid.toLongLong(), QString::number(total * (35 + int(rng() % 66)) / 100));
                    }
                }
                sheets.push_back(std::move(sheet));
            }
            exams::saveTestSectionSheets(db, rights, sel, sheets, session);
        }
    }
    return counts;
}

} // namespace school::demo
