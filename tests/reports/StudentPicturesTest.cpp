/*
 * Tests the export of student pictures into a "Student Images" folder under a temporary document
 * root. A table-driven test checks how pictureFileName turns an id into a file name that stays
 * inside that folder. The fixture creates Student and StdPic when they are absent and fills four
 * students with different picture states. The export tests then check the written and failed
 * counts, the bytes of each file and which files exist. The document root is set in SetUp and
 * cleared in TearDown, so later tests don't inherit this folder.
 */
#include "common/DbFixture.h"
#include "reports/HtmlDocument.h"
#include "reports/StudentPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace school;
using school::test::DbTest;

namespace {

// Returns a marker instead of an empty array when the file can't be opened, so a missing file
// fails the comparison with a readable value.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(PictureFileName, StaysInsideTheFolder)
{
    // Each pair is an id and its expected name. Surrounding spaces are trimmed and every '.', '/',
    // '\\' and ':' becomes '_', so "../etc/passwd" gives "___etc_passwd.jpg". A null or empty id
    // gives an empty name.
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(17), "17.jpg"},
        {QVariant(qlonglong(123456)), "123456.jpg"},
        {QVariant(QStringLiteral(" 5 ")), "5.jpg"},
        {QVariant(QStringLiteral("../etc/passwd")), "___etc_passwd.jpg"},
        {QVariant(QStringLiteral("..")), "__.jpg"},
        {QVariant(QStringLiteral("a/b\\c")), "a_b_c.jpg"},
        {QVariant(QStringLiteral("C:x")), "C_x.jpg"},
        {QVariant(QString()), ""},
        {QVariant(), ""},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(pictureFileName(id), QString::fromLatin1(name)) << id.toString().toStdString();
}

class StudentPicturesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        setDocumentRoot(m_dir.path());
        // Tables are created only when absent, so a schema the database already has is reused.
        if (!db().tableExists("Student"))
            db().exec("create table Student (StID integer primary key, Name varchar(100), ACT smallint)");
        if (!db().tableExists("StdPic"))
            db().exec(QStringLiteral("create table StdPic (STID integer primary key, Picture %1, FileLength bigint)")
                          .arg(db().isPostgres() ? "bytea" : "blob"));
        // Students 1 to 3 are active and 4 is not. Only 1, 2 and 4 get a StdPic row, and 2's
        // picture is null with length 0.
        db().execMany("insert into Student (StID, Name, ACT) values (?, ?, ?)",
                      {{1, "O'Brien", 1}, {2, "Ali", 1}, {3, "Zara", 1}, {4, "Left", 0}});
        db().execMany("insert into StdPic (STID, Picture, FileLength) values (?, ?, ?)",
                      {{1, m_jpeg1, m_jpeg1.size()},
                       {2, nullOf(QMetaType::QByteArray), 0},
                       {4, m_jpeg4, m_jpeg4.size()}});
    }
    void TearDown() override
    {
        setDocumentRoot({});
        DbTest::TearDown();
    }
    QString folder() const { return QDir(m_dir.path()).filePath("Student Images"); }

    QTemporaryDir m_dir;
    const QByteArray m_jpeg1 = QByteArray::fromHex("ffd8ffe000104a46494600") + QByteArray(300, '\0') + "\xff\xd9";
    // Much shorter than the 5000-byte file the replace test leaves behind, so any tail left from
    // the old file would change the bytes read back.
    const QByteArray m_jpeg4 = QByteArray::fromHex("ffd8ffdb") + QByteArray("4");
};

TEST_P(StudentPicturesTest, WritesThePicturesOfTheSelection)
{
    const PictureExport out = ExportStudentPictures(db(), "Student.ACT = ?", {1});
    EXPECT_EQ(out.written, 1);    // 2 has no picture, 3 has no row, 4 is not selected
    EXPECT_EQ(out.failed, 0);
    EXPECT_EQ(out.folder, folder());
    EXPECT_EQ(readBytes(QDir(folder()).filePath("1.jpg")), m_jpeg1);
    // Hidden files are listed too, so a leftover temporary or partial file would also fail the
    // check.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"1.jpg"});
}

TEST_P(StudentPicturesTest, ReplacesAnOlderFileCompletely)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        QFile old(QDir(folder()).filePath("4.jpg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    // The apostrophe in O'Brien is bound as a parameter. The condition selects students 1 and 4,
    // and both have pictures.
    const PictureExport out = ExportStudentPictures(db(), "Student.Name = ? or Student.StID = ?", {"O'Brien", 4});
    EXPECT_EQ(out.written, 2);
    EXPECT_EQ(readBytes(QDir(folder()).filePath("4.jpg")), m_jpeg4);
    EXPECT_EQ(readBytes(QDir(folder()).filePath("1.jpg")), m_jpeg1);
}

TEST_P(StudentPicturesTest, UnwritableFolderIsCountedAndDatabaseErrorsRaised)
{
    // "Student Images" exists as a file: nothing can be written into it.
    {
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const PictureExport out = ExportStudentPictures(db(), "1=1");
    EXPECT_EQ(out.written, 0);
    // "1=1" selects every student. Students 1 and 4 have pictures, so those two writes fail.
    // Student 2's picture is null and student 3 has no StdPic row.
    EXPECT_EQ(out.failed, 2);
    EXPECT_FALSE(out.firstError.isEmpty());

    // A condition naming an unknown column is thrown as DbError, not counted in failed.
    EXPECT_THROW(ExportStudentPictures(db(), "Student.NoSuchColumn = ?", {1}), DbError);
}

INSTANTIATE_DB_TEST_SUITE_P(StudentPicturesTest);

} // namespace
