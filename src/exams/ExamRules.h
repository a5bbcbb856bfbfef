// The arithmetic of marks and results, without the database: marks as text ("A" absent, "-" no
// practical), percentages in whole hundredths, remarks, grades, dense positions and ordinals.
// Everything a result depends on is computed here in integers, so SQLite and PostgreSQL give
// the same positions.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace school::exams {

// The text stored for an absent pupil, and for a subject without a practical.
inline const QString kAbsent = QStringLiteral("A");
inline const QString kNoPractical = QStringLiteral("-");

// Marks obtained as stored (digits, "A", "-", empty or NULL) in hundredths of a mark; "A", "-",
// empty and anything that is not a number count 0.
qint64 marksHundredths(const QString& text);
// True when the text is "A" (after trimming).
bool isAbsent(const QString& text);
// The grand marks of a row as text: theory + practical, or "A" when the pupil was absent from
// the theory paper and the practical was absent or does not exist.
QString grandObtained(const QString& theory, const QString& practical);
// Hundredths of a mark as text: "12", "12.5", "12.25".
QString hundredthsText(qint64 hundredths);
// The marks in words for the marks row: "Absent" for "A", "Zero" for nothing.
QString marksInWords(const QString& grandObtained);

// obtained (hundredths of a mark) × 100 / total, in hundredths of a percent, rounded half away
// from zero; 0 when the total is 0.
qint64 percentHundredths(qint64 obtainedHundredths, qint64 total);

// A subject's remark for obtained / total ("Outstanding" ... "Unstatisfactory"); empty when the
// total is 0 (the remark is then left as it was).
QString subjectRemark(qint64 obtainedHundredths, qint64 total);
// The overall remark for a percentage ("OutStanding" ... "UnSatisfactory").
QString overallRemark(qint64 percentHundredths);
// The grade for a percentage ("A+" ... "E", else a single space).
QString gradeOf(qint64 percentHundredths);
// "Pass" or "Fail" against the passing percentage (above 100: everyone passes).
QString resultOf(qint64 percentHundredths, qint64 passingPercent);

// 1 → "1st", 2 → "2nd", 3 → "3rd", 11, 12, 13, 111... → "th", 21 → "21st", 0 → "0th".
QString ordinal(qint64 position);

// One pupil in a ranking: his percentage, whether his theory marks are 0 (position 0) and
// whether he failed (no position).
struct RankEntry {
    qint64 percent = 0;      // hundredths
    bool zeroTheory = false;
    bool failed = false;
};
// Dense positions (85.50, 85.50, 80.00 → 1, 1, 2) among the pupils who did not fail, highest
// percentage first; 0 for a pupil whose theory marks are 0 (he still takes his place), -1 for a
// failed pupil. The result follows the order of `entries`.
std::vector<qint64> densePositions(const std::vector<RankEntry>& entries);
// A position as stored: the ordinal, "0th" for 0, "-" for a failed pupil (-1).
QString positionText(qint64 position);

} // namespace school::exams
