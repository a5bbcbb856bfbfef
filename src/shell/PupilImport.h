// Pupils from the office's own spreadsheet (CSV or .xlsx): the columns mapped to the register's
// fields, a preview that gives every refused row with its reason, and an import that writes all
// accepted rows in one transaction.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace school {

struct SheetTable {
    QStringList headers;                 // the first row
    std::vector<QStringList> rows;       // the rows below it
};

// Reads a CSV (comma or semicolon, quoted fields) or an .xlsx file (its first sheet). Throws
// Refusal (title "Import") naming what is wrong with the file.
SheetTable readSheet(const QString& path);

enum class PupilField { Id, Name, FatherName, ClassName, SectionName, DateOfBirth, Gender, Contact, Address };

// The field's caption on the mapping screen.
QString pupilFieldCaption(PupilField f);
const std::vector<PupilField>& pupilFields();

// Field -> column of the sheet (absent: not in the sheet).
using PupilMapping = std::map<PupilField, int>;
// A mapping guessed from the headings ("Name", "Father Name", "Class", "DOB"...).
PupilMapping guessMapping(const QStringList& headers);

struct PupilRow {
    int line = 0;             // line of the sheet (the headings are line 1)
    bool accepted = false;
    QString reason;           // why it is refused
    int id = 0;               // sTID
    QString name, fatherName, gender, contact, address;
    int classId = 0, sectionId = 0;
    QDate dateOfBirth;
};

struct PupilPreview {
    std::vector<PupilRow> rows;
    int accepted = 0;
    int refused = 0;
};

// Checks every row: a name, a class (and section) the school has, a date of birth that is a
// date, an ID that is a number and is neither in the school nor twice in the sheet. Rows without
// an ID get the next numbers when imported.
PupilPreview previewPupils(Db& db, const SheetTable& sheet, const PupilMapping& mapping);

// Writes the accepted rows of the preview in one transaction, in `session`; returns how many.
// Needs the Save right of "Admission and Withdrawal". Throws RightsError, DbError.
int importPupils(Db& db, const UserRights& rights, const PupilPreview& preview, const QString& session);

} // namespace school
