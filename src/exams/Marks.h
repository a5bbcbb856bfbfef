// Marks entry (frmMarksEntry): the grid of one section and subject of the active exam, the
// saving of one pupil's marks (checked against the subject's total, with the Exam Results
// rights), and making the marks rows a subject added later lacks.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>

namespace school::exams {

// Which paper is typed: the theory paper or the practical/oral test.
enum class Paper { Theory, Practical };

struct MarksSelection {
    QString session;
    qint64 exid = 0;
    qint64 classId = 0;   // 0: every class
    qint64 secId = 0;     // 0: every section
    qint64 sbid = 0;      // 0: every subject
};

// The grid: RollNo, Name, ClassName, SecName, Subject, the total of the paper typed, its marks
// (the editable column), the other paper's marks, GMTotal, GMObt, inWords, stid, ClassID.
Query marksGrid(const MarksSelection& s, Paper paper);
// The report and the spreadsheet: RollNo, Name, ClassName, SecName, Mtotal, MObt.
Query marksReportQuery(const MarksSelection& s);
// Marks rows of the class for the subject (the "Refresh" button shows when there are none).
qint64 marksRowCount(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 sbid);

// One pupil's marks row.
struct MarksKey {
    QString session;
    qint64 exid = 0;
    qint64 stid = 0;
    qint64 classId = 0;
    qint64 sbid = 0;
};

struct MarksSaved {
    QString marks;        // as stored
    QString grandObtained;
    QString inWords;
};

// Stores the marks typed for the paper: digits, or "A" for an absent pupil (blank is 0). Marks
// above the paper's total are refused ("Obtained marks cannot be greater that total Marks.
// Please Correct.", title "Incorrect Marks") and nothing is stored. GMObt and inWords follow
// ("A" in both papers, or "A" without a practical: "A" and "Absent"). Only for the active exam;
// Save and Edit rights of "Exam Results".
MarksSaved saveMarks(Db& db, const UserRights& rights, const MarksKey& key, Paper paper, const QString& typed);

// One pupil's marks on a marks sheet (one class, one subject): the theory paper and, where the
// subject has one, the practical or oral test, as typed.
struct SheetMarks {
    qint64 stid = 0;
    QString theory;
    QString practical;
};

// Stores a whole marks sheet of the active exam at once, each pupil's row by the rules of
// saveMarks (both papers); a refusal on any row stores nothing. Save and Edit rights of
// "Exam Results". Rows stored.
int saveMarksSheet(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 classId, qint64 sbid,
                   const std::vector<SheetMarks>& sheet);

// "Refresh": makes the missing marks rows of the class for the subject in the active exam (one
// transaction). Save right of "Exam Results". Rows added.
int refreshMarksRows(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 classId, qint64 sbid);

// SBID and Subject of the class in the session.
std::vector<ListItem> subjectItems(Db& db, const QString& session, qint64 classId);

} // namespace school::exams
