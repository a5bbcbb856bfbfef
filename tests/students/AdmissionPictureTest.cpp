/*
 * Tests the admission picture rules. The pure helpers decide the size limit, pick a file extension
 * from the bytes' real format, and turn a pupil name into a path part. Then, against each database
 * the suite is instantiated for, the tests store, replace, delete and export a pupil's picture.
 * The database tests build their pictures with the two helpers at the top, so the byte counts they
 * check are exact.
 */
#include "StudentsFixture.h"

#include "core/Refusal.h"
#include "core/SchoolImages.h"
#include "students/AdmissionPicture.h"
#include "core/FileNames.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace school;
using namespace school::students;
using school::Refusal;

namespace {

// Encodes a solid-colour image in the given Qt format into memory, giving real picture bytes
// without touching a file. pngOfSize pads this result, so it must be shorter than any size asked
// for.
QByteArray encoded(const char* format, QSize size = QSize(40, 50))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// A PNG of exactly `size` bytes (padding after the image's end, which readers skip).
QByteArray pngOfSize(qint64 size)
{
    QByteArray bytes = encoded("PNG");
    // Pads with zero bytes up to the requested total, for example 61440 minus the encoded length,
    // so the byte count hits the limit exactly while the data still reads as a PNG.
    bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    return bytes;
}

TEST(AdmissionPicture, SixtyKilobytesIsTheLimit)
{
    // The limit is judged on kilobytes shown with two decimals. 61445 / 1024 is 60.0049, which
    // rounds to 60.00 and passes. 61446 / 1024 is 60.0059, which rounds to 60.01 and is too large.
    const std::pair<qint64, bool> cases[] = {
        {1, false}, {61440, false},       // 60.00 KB
        {61445, false},                   // 60.0049 KB shows as 60.00
        {61446, true},                    // 60.0059 KB shows as 60.01
        {62464, true},                    // 61 KB
    };
    for (const auto& [bytes, tooLarge] : cases)
        EXPECT_EQ(pictureTooLarge(bytes), tooLarge) << bytes;
}

TEST(AdmissionPicture, TheExtensionFollowsTheRealFormat)
{
    // Only the bytes decide. Real JPG, PNG and BMP encodings give their extensions, while a
    // GIF-like header followed by junk, or an empty array, gives an empty extension.
    EXPECT_EQ(pictureExtension(encoded("JPG")), "jpg");
    EXPECT_EQ(pictureExtension(encoded("PNG")), "png");
    EXPECT_EQ(pictureExtension(encoded("BMP")), "bmp");
    EXPECT_EQ(pictureExtension(QByteArray("GIF89a not really")), "");
    EXPECT_EQ(pictureExtension(QByteArray()), "");
}

TEST(AdmissionPicture, NamesCannotSteerThePath)
{
    // Path separators and characters reserved in file names become underscores, and tabs and
    // newlines become spaces and are trimmed. A trailing dot is dropped. A name left empty, or
    // made only of dots and spaces, becomes a single underscore, so no name can lead outside the
    // export folder.
    const std::pair<const char*, const char*> cases[] = {
        {"Ali Khan", "Ali Khan"},
        {"O'Brien", "O'Brien"},
        {"a/b\\c", "a_b_c"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "_"},
        {" . ", "_"},
        {"", "_"},
        {"Ali\tKhan\n", "Ali Khan"},
        {"con:*?\"<>|", "con_______"},
        {"Ayesha.", "Ayesha"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safePathPart(QString::fromUtf8(name)), QString::fromUtf8(safe)) << name;
}

class AdmissionPictureDb : public test::StudentsTest {};

TEST_P(AdmissionPictureDb, StoredUpToSixtyKilobytesAndRefusedAbove)
{
    addPupil(5, 5, "Ahmed", "Bashir");
    const QByteArray sixty = pngOfSize(61440);
    // Guards the test: the padded bytes must still count as a picture, or the store below would be
    // refused for the wrong reason.
    ASSERT_TRUE(isPicture(sixty));
    storePicture(db(), allRights(), 5, sixty);
    EXPECT_EQ(loadPicture(db(), 5), sixty);
    // The stored length is the byte count, 61440, the largest size that passes.
    EXPECT_EQ(Money::unitsOf(value("select FileLength from StdPic where STID = 5")), 61440);

    // A refused store throws Refusal carrying the dialog title and message, and the picture stored
    // before must survive it.
    try {
        storePicture(db(), allRights(), 5, pngOfSize(62464));
        ADD_FAILURE() << "a 61 KB picture was stored";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Image Size");
        EXPECT_EQ(r.message(), "Image Size must not be greater than 60 KB.");
    }
    EXPECT_EQ(loadPicture(db(), 5), sixty);   // unchanged
    // Non-picture bytes and an unknown pupil are refused. An empty UserRights lacks the save
    // right, so that store throws RightsError instead.
    EXPECT_THROW(storePicture(db(), allRights(), 5, QByteArray("not a picture")), Refusal);
    EXPECT_THROW(storePicture(db(), allRights(), 77, encoded("PNG")), Refusal);
    EXPECT_THROW(storePicture(db(), UserRights(), 5, encoded("PNG")), RightsError);

    // Replacing keeps one row; deleting needs the Delete right.
    storePicture(db(), allRights(), 5, encoded("JPG"));
    // Storing a JPG over the PNG replaces the row rather than adding a second one.
    EXPECT_EQ(count("select count(*) from StdPic"), 1);
    EXPECT_THROW(deletePicture(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 5), RightsError);
    deletePicture(db(), allRights(), 5);
    EXPECT_TRUE(loadPicture(db(), 5).isEmpty());
}

TEST_P(AdmissionPictureDb, DesktopExportKeepsTheFormatAndStaysInItsFolder)
{
    // The first name tries to climb out of the folder, so the export must sanitise it before
    // building the path.
    addPupil(5, 5, "../../Evil/Name", "Bashir");
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // An empty returned path means nothing was exported.
    EXPECT_EQ(exportPictureToFolder(db(), 5, desktop.path()), "");   // no picture: nothing written

    const QByteArray png = encoded("PNG");
    storePicture(db(), allRights(), 5, png);
    const QString path = exportPictureToFolder(db(), 5, desktop.path());
    // The file goes under "Student Images" in a folder named by ID and sanitised name. Its
    // extension comes from the stored bytes' format.
    EXPECT_EQ(path, QDir(desktop.path()).filePath("Student Images/5 _.._Evil_Name/(5-_.._Evil_Name).png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), png);

    // Exactly one file was written, under "Student Images".
    QStringList files;
    // Walks every file below the temporary folder, so any stray file written anywhere in it would
    // show up in the list.
    QDirIterator it(desktop.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    EXPECT_EQ(files, QStringList{path});
}

// Runs the database tests once for each database the fixture macro provides.
INSTANTIATE_DB_TEST_SUITE_P(AdmissionPictureDb);

} // namespace
