// Education levels, classes and sections: next numbers, saving, the in-use checks that guard
// deleting, the pick lists and the grids and reports of the "Addition Section" screen.
// Rights: the section "Admission and Withdrawal".
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace school::academics {

inline constexpr int kMaxLevelId = 5;

qint64 nextLevelId(Db& db);
qint64 nextClassId(Db& db);
qint64 nextSectionId(Db& db);   // unique in the whole school

// What the screen's fields hold. Blank and invalid values are refused (Refusal) with the
// screen's messages; the field names are the object names to focus.
struct LevelInput {
    QString id;
    QString name;
};
struct ClassInput {
    QString id;
    QString name;
    QVariant levelId;    // the chosen level (item data); invalid when none chosen
};
struct SectionInput {
    QVariant classId;    // the chosen class (item data); invalid when none chosen
    QString id;
    QString name;
    QString gender = QStringLiteral("Boys");
};

// Each adds the row, or overwrites the row of that number. A new row needs the Save right,
// overwriting an existing one also the Edit right. Returns the number saved.
qint64 saveLevel(Db& db, const UserRights& rights, const LevelInput& in);
qint64 saveClass(Db& db, const UserRights& rights, const ClassInput& in);
qint64 saveSection(Db& db, const UserRights& rights, const SectionInput& in);

// Delete right; refused (Refusal, title "Delete") while anything still refers to the row,
// the message naming what. Deleting a class deletes its sections in the same transaction.
void deleteLevel(Db& db, const UserRights& rights, qint64 levelId);
void deleteClass(Db& db, const UserRights& rights, qint64 classId);
void deleteSection(Db& db, const UserRights& rights, qint64 sectionId);

// The section genders offered, "Boys" first.
QStringList sectionGenders();

// Pick lists: "id + six spaces + name", id in the item data.
std::vector<ListItem> levelItems(Db& db);
std::vector<ListItem> classItems(Db& db);
std::vector<ListItem> sectionItems(Db& db, const QVariant& classId);   // all sections when invalid

// Names by id; empty when there is none.
QString className(Db& db, const QVariant& classId);
QString sectionName(Db& db, const QVariant& sectionId);

// Grid queries (with their bound values).
Query levelGrid();
Query classGrid();                       // ClassID, Name, ELID (hidden), LevelName
Query sectionGrid(const QVariant& classId);   // SecID, NAME, ClassID, ClassName, SecGender

// Report queries: the class list, and classes each followed by its sections.
Query classReportQuery();                // ClassID, Name
Query sectionReportParents();            // ClassID, Name
Query sectionReportChildren();           // SecID, ClassID, Classes, NAME, SecGender (relate on ClassID)

} // namespace school::academics
