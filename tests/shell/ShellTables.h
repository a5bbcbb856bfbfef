// Small fixtures shared by the shell's tests: the tables the dashboard and the picture commands
// read (made here only when the full schema has not made them), and picture files.
#pragma once

#include "core/Db.h"
#include "store/Schema.h"
#include "store/SchemaDef.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

namespace school::test {

// A column with the given name, type and not-null flag. The remaining two fields are left as 0 and
// empty.
inline ColumnDef column(const char* name, ColType t, bool notNull = false)
{
    return ColumnDef{QString::fromLatin1(name), t, 0, notNull, {}};
}

// The database of a new installation, plus the few register tables the shell reads when the
// full schema does not have them yet.
inline void makeShellTables(Db& db)
{
    // ensureSchema runs first. createTableIfMissing then leaves any table that already exists as
    // it is, and these short definitions apply only to tables that are still absent.
    ensureSchema(db);
    // Each entry is a table name, its columns and its primary key, with the four remaining parts
    // left empty. MonthFee is keyed on STID and Mont together, and MonthSalary on EID and SNO.
    const std::vector<TableDef> tables = {
        {QStringLiteral("Classes"), {column("ClassID", ColType::Int, true), column("Name", ColType::VarChar)},
         {QStringLiteral("ClassID")}, {}, {}, {}, {}},
        {QStringLiteral("Sect"),
         {column("SecID", ColType::Int, true), column("NAME", ColType::VarChar), column("ClassID", ColType::Int)},
         {QStringLiteral("SecID")}, {}, {}, {}, {}},
        {QStringLiteral("Student"),
         {column("sTID", ColType::Int, true), column("Name", ColType::VarChar), column("Gender", ColType::VarChar),
          column("ClassID", ColType::Int), column("SecID", ColType::Int), column("SchSession", ColType::VarChar),
          column("ACT", ColType::SmallInt)},
         {QStringLiteral("sTID")}, {}, {}, {}, {}},
        {QStringLiteral("StdPic"),
         {column("STID", ColType::Int, true), column("Picture", ColType::Blob), column("FileLength", ColType::BigInt)},
         {QStringLiteral("STID")}, {}, {}, {}, {}},
        {QStringLiteral("Emp"), {column("EID", ColType::Int, true), column("Name", ColType::VarChar), column("ACT", ColType::SmallInt)},
         {QStringLiteral("EID")}, {}, {}, {}, {}},
        {QStringLiteral("EmpPic"),
         {column("EID", ColType::Int, true), column("Picture", ColType::Blob), column("FileLength", ColType::BigInt)},
         {QStringLiteral("EID")}, {}, {}, {}, {}},
        {QStringLiteral("Withdraw"),
         {column("SNO", ColType::Int, true), column("STID", ColType::Int), column("SchSession", ColType::VarChar)},
         {QStringLiteral("SNO")}, {}, {}, {}, {}},
        {QStringLiteral("Exp"),
         {column("SNO", ColType::Int, true), column("Dat", ColType::Date), column("Amount", ColType::BigInt)},
         {QStringLiteral("SNO")}, {}, {}, {}, {}},
        {QStringLiteral("FeeMonthCrt"),
         {column("SNO", ColType::Int, true), column("Mont", ColType::VarChar, true), column("Clos", ColType::SmallInt)},
         {QStringLiteral("SNO")}, {}, {}, {}, {}},
        {QStringLiteral("MonthFee"),
         {column("STID", ColType::Int, true), column("SNO", ColType::Int, true), column("Mont", ColType::VarChar, true),
          column("Total", ColType::BigInt), column("Bal", ColType::BigInt)},
         {QStringLiteral("STID"), QStringLiteral("Mont")}, {}, {}, {}, {}},
        {QStringLiteral("BalSheet"),
         {column("EID", ColType::Int, true), column("Pay", ColType::BigInt), column("PrevC", ColType::BigInt),
          column("Pother", ColType::BigInt), column("DAdv", ColType::BigInt), column("DOP", ColType::BigInt),
          column("Dother", ColType::BigInt)},
         {QStringLiteral("EID")}, {}, {}, {}, {}},
        {QStringLiteral("MonthSalary"),
         {column("SNO", ColType::Int, true), column("EID", ColType::Int, true), column("Mont", ColType::VarChar, true),
          column("Paid", ColType::BigInt)},
         {QStringLiteral("EID"), QStringLiteral("SNO")}, {}, {}, {}, {}},
    };
    for (const TableDef& t : tables)
        createTableIfMissing(db, t);
    // Pupils belong to group 0 in the full schema.
    if (db.tableExists(QStringLiteral("STGroup")) &&
        !db.lookup(QStringLiteral("select GID from STGroup where GID = 0")).found())
        db.exec(QStringLiteral("insert into STGroup (GID, GroupName) values (0, 'General')"));
}

// Inserts class "One" and its section "A". ClassID and SecID are primary keys here, so each id
// pair can be added only once per database.
inline void addClassAndSection(Db& db, int classId = 1, int secId = 1)
{
    db.exec(QStringLiteral("insert into Classes (ClassID, Name) values (?, ?)"), {classId, QStringLiteral("One")});
    db.exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (?, ?, ?)"), {secId, QStringLiteral("A"), classId});
}

// The pupil is named "Pupil <id>" in session 2024-25, and act goes into ACT. The class and section
// default to 1, which matches the defaults of addClassAndSection.
inline void addStudent(Db& db, int id, const QString& gender, int act, int classId = 1, int secId = 1)
{
    db.exec(QStringLiteral("insert into Student (sTID, Name, Gender, ClassID, SecID, SchSession, ACT) values (?, ?, ?, ?, ?, ?, ?)"),
            {id, QStringLiteral("Pupil %1").arg(id), gender, classId, secId, QStringLiteral("2024-25"), act});
}

// A small picture file in the given format ("JPG", "PNG" ...); returns its bytes.
inline QByteArray writePicture(const QString& path, const QColor& colour = Qt::darkBlue, const char* format = "JPG",
                               QSize size = QSize(40, 24))
{
    // Fills the image with one colour and saves it in the given format. The bytes returned are
    // read back from the file, so they are exactly what is on disk.
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, format);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    // WriteOnly on a QFile truncates, so an existing file is replaced. The file is closed when f
    // goes out of scope.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace school::test
