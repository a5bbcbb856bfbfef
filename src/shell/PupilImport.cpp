/*
 * Reads a pupil list from a CSV or .xlsx file into a SheetTable of headings and rows, checks each
 * row against the school's classes, sections and student IDs, and writes the accepted rows to
 * Student. The screen's order is readSheet, then guessMapping on the headings (the user may change
 * the mapping), then previewPupils, then importPupils with that preview. The preview reads the
 * database but writes nothing. The import only trusts the preview's verdicts and numbers, so the
 * preview should be built from the same database just before the import. File problems are thrown
 * as a Refusal titled "Import".
 */
#include "shell/PupilImport.h"

#include "core/AuditTrail.h"
#include "core/Refusal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <unzip.h>

namespace school {

namespace {

// Every problem with the file reaches the user under the same "Import" title.
Refusal sheetRefusal(const QString& message) { return Refusal(QStringLiteral("Import"), message); }

// One entry of the zip archive, or an empty array when it is missing.
QByteArray zipEntry(unzFile zip, const char* name, bool* found)
{
    *found = false;
    if (unzLocateFile(zip, name, 2) != UNZ_OK)   // 2: not case-sensitive
        return {};
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray out;
    // The entry is read in 64 KiB chunks and appended until unzReadCurrentFile returns 0 at the
    // end or a negative value on an error.
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
        out.append(buf, n);
    unzCloseCurrentFile(zip);
    *found = n == 0;
    return out;
}

// "C12" -> 2 (columns from 0).
int columnOfCell(const QString& ref)
{
    // Letters are read as base-26 digits with A = 1, and reading stops at the first digit. For
    // example "AB7" gives 1*26 + 2 = 28, which returns 27. A reference with no letters returns -1,
    // and the caller treats that as "next column".
    int col = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

SheetTable readXlsx(const QString& path)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        throw sheetRefusal(QStringLiteral("The file is not an .xlsx workbook."));
    bool found = false;
    // Both calls write the same `found`, so only the first sheet's result decides the refusal
    // below. A workbook without shared strings gives an empty array, and this reader's errors are
    // never consulted, so it just yields an empty string list.
    const QByteArray shared = zipEntry(zip, "xl/sharedStrings.xml", &found);
    const QByteArray sheet = zipEntry(zip, "xl/worksheets/sheet1.xml", &found);
    unzClose(zip);
    if (!found)
        throw sheetRefusal(QStringLiteral("The workbook has no first sheet."));

    QStringList strings;
    {
        QXmlStreamReader x(shared);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            // A shared string with rich-text runs holds several <t> elements in one <si>, and
            // these are joined into one entry. The entry's index in `strings` is what the sheet's
            // cells refer to.
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                inSi = false;
                strings << current;
            }
        }
    }

    std::vector<QStringList> rows;
    QXmlStreamReader x(sheet);
    QStringList row;
    int col = 0;
    QString type;
    bool inRow = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("row")) {
                row.clear();
                inRow = true;
            } else if (x.name() == QLatin1String("c") && inRow) {
                // The cell's r attribute fixes its column, so a blank cell the file leaves out
                // still leaves a gap in the row. Without r, the cell goes after the last column
                // filled.
                col = columnOfCell(x.attributes().value(QLatin1String("r")).toString());
                if (col < 0)
                    col = int(row.size());
                type = x.attributes().value(QLatin1String("t")).toString();
            } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && inRow) {
                QString v = x.readElementText();
                // For a shared-string cell the value is an index into `strings`. An index out of
                // range or not a number gives an empty string.
                if (type == QLatin1String("s"))
                    v = strings.value(v.toInt());
                // The row is padded with empty cells up to the cell's column. Columns past the
                // row's last filled cell are not added, so rows can differ in length.
                while (row.size() <= col)
                    row << QString();
                row[col] += v;
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            // The row's own number is not read. A row the file leaves out therefore leaves no gap,
            // and preview line numbers count only the rows present.
            rows.push_back(row);
            inRow = false;
        }
    }
    if (x.hasError())
        throw sheetRefusal(QStringLiteral("The workbook cannot be read: %1").arg(x.errorString()));
    SheetTable t;
    // The first row read becomes the headings, even when it is blank in the sheet. A sheet with no
    // rows gives an empty table.
    if (!rows.empty()) {
        t.headers = rows.front();
        t.rows.assign(rows.begin() + 1, rows.end());
    }
    return t;
}

QStringList splitCsvLine(const QString& line, QChar sep)
{
    QStringList out;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote. For example
            // `a,"b,c",""""` splits into a | b,c | ".
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            // An opening quote is honoured anywhere in a cell, not only at its start, and the
            // quote characters themselves are dropped.
            quoted = true;
        } else if (c == sep) {
            out << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell is always added, so an empty line gives one empty cell and "a," gives a | "".
    out << cell;
    return out;
}

SheetTable readCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw sheetRefusal(QStringLiteral("The file cannot be opened: %1").arg(f.errorString()));
    // The text is read as UTF-8, and any byte-order mark is removed wherever it appears.
    const QString text = QString::fromUtf8(f.readAll()).remove(QChar(0xfeff));
    // Lines are split before the quotes are parsed, so a quoted field cannot span lines. An empty
    // file still gives one empty line, which becomes a single empty heading and no rows.
    QStringList lines = text.split(QLatin1Char('\n'));
    SheetTable t;
    if (lines.isEmpty())
        return t;
    // The separator is chosen from the heading line alone. Semicolons win only when there are more
    // of them than commas, so a tie such as "Name;Class,Section" uses the comma.
    const QChar sep = lines.front().count(QLatin1Char(';')) > lines.front().count(QLatin1Char(',')) ? QLatin1Char(';')
                                                                                                    : QLatin1Char(',');
    bool first = true;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (first) {
            t.headers = splitCsvLine(line, sep);
            first = false;
        } else if (!line.trimmed().isEmpty()) {
            t.rows.push_back(splitCsvLine(line, sep));
        }
    }
    return t;
}

QDate sheetDate(const QString& text)
{
    const QString s = text.trimmed();
    // The formats are tried in order and the first valid parse wins. For example "03/04/2010"
    // matches d/M/yyyy and reads as 3 April, never 4 March.
    for (const char* f : {"yyyy-MM-dd", "d/M/yyyy", "d-M-yyyy", "d.M.yyyy", "d-MMM-yyyy", "d MMM yyyy"}) {
        const QDate d = QLocale::c().toDate(s, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    bool ok = false;
    const double serial = s.toDouble(&ok);   // a date cell of a workbook: days since 30 Dec 1899
    // The serial must lie strictly between 1 and 80000, and any fraction (a time of day) is
    // dropped. For example 2 gives 1 January 1900.
    if (ok && serial > 1 && serial < 80000)
        return QDate(1899, 12, 30).addDays(qint64(serial));
    return {};
}

QString cell(const QStringList& row, const PupilMapping& m, PupilField f)
{
    const auto it = m.find(f);
    // A field that is not mapped, a negative column, or a row shorter than the column all read as
    // an empty cell.
    if (it == m.end() || it->second < 0 || it->second >= row.size())
        return {};
    return row[it->second].trimmed();
}

QString normalHeading(QString h)
{
    // Only a to z survive after lower-casing. "Father Name" becomes "fathername" and "D.O.B"
    // becomes "dob", while digits and other letters are removed.
    h = h.toLower();
    h.remove(QRegularExpression(QStringLiteral("[^a-z]")));
    return h;
}

} // namespace

SheetTable readSheet(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw sheetRefusal(QStringLiteral("The file %1 does not exist.").arg(path));
    // Only the .xlsx extension, in any case, picks the workbook reader. Every other existing file
    // is read as CSV.
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? readXlsx(path) : readCsv(path);
}

const std::vector<PupilField>& pupilFields()
{
    using F = PupilField;
    // This is the order the mapping screen lists the fields in.
    static const std::vector<PupilField> f = {F::Id, F::Name, F::FatherName, F::ClassName, F::SectionName,
                                              F::DateOfBirth, F::Gender, F::Contact, F::Address};
    return f;
}

QString pupilFieldCaption(PupilField f)
{
    switch (f) {
    case PupilField::Id: return QStringLiteral("Student ID");
    case PupilField::Name: return QStringLiteral("Name");
    case PupilField::FatherName: return QStringLiteral("Father Name");
    case PupilField::ClassName: return QStringLiteral("Class");
    case PupilField::SectionName: return QStringLiteral("Section");
    case PupilField::DateOfBirth: return QStringLiteral("Date of Birth");
    case PupilField::Gender: return QStringLiteral("Gender");
    case PupilField::Contact: return QStringLiteral("Contact");
    case PupilField::Address: return QStringLiteral("Address");
    }
    return {};
}

PupilMapping guessMapping(const QStringList& headers)
{
    static const QHash<QString, PupilField> known = {
        {QStringLiteral("id"), PupilField::Id}, {QStringLiteral("studentid"), PupilField::Id},
        {QStringLiteral("stid"), PupilField::Id}, {QStringLiteral("name"), PupilField::Name},
        {QStringLiteral("studentname"), PupilField::Name}, {QStringLiteral("fathername"), PupilField::FatherName},
        {QStringLiteral("fname"), PupilField::FatherName}, {QStringLiteral("class"), PupilField::ClassName},
        {QStringLiteral("section"), PupilField::SectionName}, {QStringLiteral("dob"), PupilField::DateOfBirth},
        {QStringLiteral("dateofbirth"), PupilField::DateOfBirth}, {QStringLiteral("gender"), PupilField::Gender},
        {QStringLiteral("contact"), PupilField::Contact}, {QStringLiteral("phone"), PupilField::Contact},
        {QStringLiteral("address"), PupilField::Address},
    };
    PupilMapping m;
    for (int i = 0; i < headers.size(); ++i) {
        const auto it = known.find(normalHeading(headers[i]));
        // When two headings mean the same field, the first column wins. Headings that are not
        // recognised are left unmapped.
        if (it != known.end() && !m.count(it.value()))
            m[it.value()] = i;
    }
    return m;
}

PupilPreview previewPupils(Db& db, const SheetTable& sheet, const PupilMapping& mapping)
{
    QHash<QString, int> classes;
    // Class and section names are compared trimmed and in lower case on both sides, so "Class 5 "
    // in the sheet matches "class 5" in the school.
    for (const Row& r : db.rows(QStringLiteral("select ClassID, Name from Classes")))
        classes.insert(r[1].toString().trimmed().toLower(), r[0].toInt());
    QHash<QPair<int, QString>, int> sections;
    for (const Row& r : db.rows(QStringLiteral("select SecID, ClassID, NAME from Sect")))
        sections.insert({r[1].toInt(), r[2].toString().trimmed().toLower()}, r[0].toInt());
    // These are the IDs already used by the school. Accepted rows add their IDs below, so a later
    // row repeating an ID is refused.
    QSet<int> ids;
    for (const QVariant& v : db.column(QStringLiteral("select sTID from Student")))
        ids.insert(v.toInt());

    PupilPreview p;
    int line = 1;
    for (const QStringList& row : sheet.rows) {
        PupilRow r;
        r.line = ++line;
        r.name = cell(row, mapping, PupilField::Name);
        r.fatherName = cell(row, mapping, PupilField::FatherName);
        r.gender = cell(row, mapping, PupilField::Gender);
        r.contact = cell(row, mapping, PupilField::Contact);
        r.address = cell(row, mapping, PupilField::Address);
        const QString idText = cell(row, mapping, PupilField::Id);
        const QString className = cell(row, mapping, PupilField::ClassName);
        const QString sectionName = cell(row, mapping, PupilField::SectionName);
        const QString dob = cell(row, mapping, PupilField::DateOfBirth);
        bool idOk = true;
        // An empty ID leaves id at 0 and idOk true. Such a row is accepted without an ID and
        // numbered when imported.
        if (!idText.isEmpty())
            r.id = idText.toInt(&idOk);
        // The checks run in a fixed order and the first one to fail gives the only reason. The
        // order is name, ID, duplicate ID, class, section, date of birth, and finally the text
        // lengths.
        if (r.name.isEmpty())
            r.reason = QStringLiteral("No name.");
        else if (!idOk || (!idText.isEmpty() && r.id <= 0))
            r.reason = QStringLiteral("The ID \"%1\" is not a number.").arg(idText);
        else if (r.id > 0 && ids.contains(r.id))
            r.reason = QStringLiteral("Duplicate ID %1: the school or an earlier row has it.").arg(r.id);
        else if (className.isEmpty() || !classes.contains(className.toLower()))
            r.reason = className.isEmpty() ? QStringLiteral("No class.")
                                           : QStringLiteral("The class \"%1\" does not exist.").arg(className);
        else {
            r.classId = classes.value(className.toLower());
            if (!sectionName.isEmpty()) {
                // A section is looked up only within the row's class. A sheet with no section
                // leaves sectionId at 0, which is imported as NULL.
                r.sectionId = sections.value({r.classId, sectionName.toLower()}, 0);
                if (r.sectionId == 0)
                    r.reason = QStringLiteral("The class \"%1\" has no section \"%2\".").arg(className, sectionName);
            }
            if (r.reason.isEmpty() && !dob.isEmpty()) {
                r.dateOfBirth = sheetDate(dob);
                // A date of birth must parse, fall in 1900 or later, and not be after today. An
                // empty cell is allowed and leaves the date invalid, which is imported as NULL.
                if (!r.dateOfBirth.isValid() || r.dateOfBirth.year() < 1900 || r.dateOfBirth > QDate::currentDate())
                    r.reason = QStringLiteral("The date of birth \"%1\" is not a date.").arg(dob);
            }
        }
        // These are the longest texts each field may hold, counted in QString characters. The
        // first field too long gives the reason.
        const std::pair<const QString*, int> limits[] = {{&r.name, 100}, {&r.fatherName, 100}, {&r.gender, 10},
                                                         {&r.contact, 50}, {&r.address, 255}};
        for (const auto& [text, size] : limits)
            if (r.reason.isEmpty() && text->size() > size)
                r.reason = QStringLiteral("\"%1\" is longer than %2 characters.").arg(*text).arg(size);
        r.accepted = r.reason.isEmpty();
        // Only accepted IDs are reserved, so if two rows share an ID and the first is refused for
        // another reason, the second can still be accepted.
        if (r.accepted && r.id > 0)
            ids.insert(r.id);
        (r.accepted ? p.accepted : p.refused)++;
        p.rows.push_back(r);
    }
    return p;
}

int importPupils(Db& db, const UserRights& rights, const PupilPreview& preview, const QString& session)
{
    Transaction t(db);
    // The right is checked inside the transaction, before anything is written, so a user without
    // it changes nothing.
    requireRight(rights, Section::AdmissionWithdrawal, Right::Save);
    // Numbers for rows without an ID start above both the school's highest sTID and every ID the
    // accepted rows bring. For example, with a highest sTID of 40 and accepted rows 55 and one
    // blank, the blank row gets 56.
    qint64 next = db.scalar(QStringLiteral("select coalesce(max(sTID), 0) from Student")).toLongLong();
    for (const PupilRow& r : preview.rows)
        next = qMax<qint64>(next, r.accepted ? r.id : 0);
    PreparedStatement insert(db, QStringLiteral(
        "insert into Student (sTID, Name, FName, DoB, Gender, Contact, Address, ClassID, SecID, SchSession, ACT, GID) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"));
    int n = 0;
    for (const PupilRow& r : preview.rows) {
        if (!r.accepted)
            continue;
        const qint64 id = r.id > 0 ? r.id : ++next;
        // An invalid date is written as a typed NULL date, and a section of 0 as a typed NULL
        // integer.
        insert.exec({id, r.name, r.fatherName, r.dateOfBirth.isValid() ? QVariant(r.dateOfBirth) : nullOf(QMetaType::QDate),
                     r.gender, r.contact, r.address, r.classId, r.sectionId > 0 ? QVariant(r.sectionId) : nullOf(QMetaType::Int),
                     session});
        ++n;
    }
    // The audit line is written in the same transaction as the pupils, so both are kept or neither
    // is.
    audit::Entry line = audit::Entry::about(audit::kind::Import, "Run", QStringLiteral("Student"), QStringLiteral("Pupils from a sheet"));
    line.value(QStringLiteral("Imported"), n).value(QStringLiteral("Refused"), preview.refused)
        .value(QStringLiteral("Session"), session);
    audit::record(db, line);
    t.commit();
    return n;
}

} // namespace school
