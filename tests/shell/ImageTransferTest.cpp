/*
 * Tests the move of pictures between a folder of "<id>.jpg" files and the StdPic and EmpPic
 * tables, and the file-name stem built from an id. The fixture builds the shell tables, a class
 * and section, and pupils 1 to 4, and points folder() at the student images folder inside a
 * temporary directory. An upload reads that folder into StdPic and requires rights. A download
 * writes stored pictures back to files. Both return written and skipped counts, which
 * uploadMessage and downloadMessage turn into the text shown to the user.
 */
#include "common/DbFixture.h"
#include "shell/ImageTransfer.h"
#include "core/SchoolImages.h"
#include "ShellTables.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace school;
using school::test::DbTest;

namespace {

// Save and Edit on admission and withdrawal are enough for the upload; the viewer in the rights
// test has Save but not Edit and is refused.
UserRights admissionClerk()
{
    UserRights r;
    r.set(Section::AdmissionWithdrawal, Right::Save, true);
    r.set(Section::AdmissionWithdrawal, Right::Edit, true);
    return r;
}

class ImageTransferTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When this database kind is skipped, no tables are built.
        if (IsSkipped())
            return;
        school::test::makeShellTables(db());
        school::test::addClassAndSection(db());
        for (int id : {1, 2, 3, 4})
            school::test::addStudent(db(), id, "Male", 1);
    }
    QTemporaryDir dir;
    // The student images folder lies inside the temporary directory, so each test starts with no
    // picture files.
    QString folder() const { return studentImagesFolder(dir.path()); }
    QString file(int id) const { return QDir(folder()).filePath(QString::number(id) + ".jpg"); }
};

TEST_P(ImageTransferTest, UploadStoresPicturesAndSkipsWhatIsNone)
{
    QDir().mkpath(folder());
    const QByteArray one = school::test::writePicture(file(1), Qt::red);
    const QByteArray two = school::test::writePicture(file(2), Qt::blue);
    school::test::writeFile(file(3), "not a picture at all");
    school::test::writeFile(file(4), "");   // empty: not counted
    // Pupil 2 already has a three-byte picture, so the upload must replace both the bytes and
    // FileLength.
    db().exec("insert into StdPic (STID, Picture, FileLength) values (2, ?, 3)", {QByteArray("old")});

    const ImageTransferResult r = uploadStudentImages(db(), admissionClerk(), folder());
    // Only the two real pictures count as written and the text file as the single skip. No row is
    // made for pupil 3.
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(db().lookup("select Picture from StdPic where STID = 1").value.toByteArray(), one);
    EXPECT_EQ(db().lookup("select Picture from StdPic where STID = 2").value.toByteArray(), two);
    EXPECT_EQ(db().lookup("select FileLength from StdPic where STID = 2").toInt(), two.size());
    EXPECT_FALSE(db().lookup("select STID from StdPic where STID = 3").found());
    // The message reports the one skipped file and the two reasons a file is skipped.
    EXPECT_EQ(uploadMessage(r), "Images upload completed.\n1 file(s) were skipped: not a picture, or larger than 5 MB.");
}

TEST_P(ImageTransferTest, UploadNeedsTheRights)
{
    QDir().mkpath(folder());
    school::test::writePicture(file(1));
    UserRights viewer;
    viewer.set(Section::AdmissionWithdrawal, Right::View, true);
    viewer.set(Section::AdmissionWithdrawal, Right::Save, true);
    // The upload throws RightsError before it writes any row.
    EXPECT_THROW(uploadStudentImages(db(), viewer, folder()), RightsError);
    EXPECT_FALSE(db().lookup("select STID from StdPic").found());
}

TEST_P(ImageTransferTest, DownloadWritesOneFilePerStoredPicture)
{
    const QByteArray one = school::test::writePicture(dir.filePath("a.jpg"), Qt::red);
    db().exec("insert into StdPic (STID, Picture, FileLength) values (1, ?, ?)", {one, one.size()});
    // A row with a null picture produces no file, so only pupil 1 counts as written.
    db().exec("insert into StdPic (STID, Picture, FileLength) values (3, ?, 0)", {nullOf(QMetaType::QByteArray)});
    QDir().mkpath(folder());
    // A stale file of the same name is overwritten with the stored bytes.
    school::test::writeFile(file(1), "stale");

    const ImageTransferResult r = downloadStudentImages(db(), folder());
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(school::test::readFile(file(1)), one);
    EXPECT_FALSE(QFile::exists(file(3)));
    EXPECT_TRUE(downloadMessage(r).startsWith("Downloaded to : "));
    // The message ends with the student images folder in native separators.
    EXPECT_TRUE(downloadMessage(r).endsWith(QDir::toNativeSeparators("/Student Images/")));

    // Staff: active ones only.
    db().execMany("insert into Emp (EID, Name, ACT) values (?, ?, ?)", {{7, "A", 1}, {8, "B", 0}});
    db().execMany("insert into EmpPic (EID, Picture, FileLength) values (?, ?, ?)", {{7, one, one.size()}, {8, one, one.size()}});
    const QString staff = staffImagesFolder(dir.path());
    // Both employees have pictures, but only employee 7 is active (ACT 1), so one file is written.
    EXPECT_EQ(downloadStaffImages(db(), staff).written, 1);
    EXPECT_TRUE(QFile::exists(QDir(staff).filePath("7.jpg")));
    EXPECT_FALSE(QFile::exists(QDir(staff).filePath("8.jpg")));
}

INSTANTIATE_DB_TEST_SUITE_P(ImageTransferTest);

TEST(PictureFileStem, OnlySafeCharacters)
{
    // After trimming, each character other than ASCII letters, digits, '-' and '_' becomes '_'. So
    // the six characters of "../../" give six underscores, an empty id gives "_", ".." gives "__",
    // and the ë in "Zoë" is replaced too.
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(42), "42"}, {QVariant(QString("  17 ")), "17"}, {QVariant(QString("../../etc/passwd")), "______etc_passwd"},
        {QVariant(QString("a b\\c:d")), "a_b_c_d"}, {QVariant(QString("")), "_"}, {QVariant(QString("..")), "__"},
        {QVariant(QString("Zoë-1_x")), "Zo_-1_x"},
    };
    for (const auto& [id, stem] : cases)
        EXPECT_EQ(pictureFileStem(id), stem) << id.toString().toStdString();
}

} // namespace
