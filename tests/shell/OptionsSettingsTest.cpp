/*
 * Exercises the school options layer against a live database. Option switches, the school code,
 * reminder and signature texts, institution fields and the card school name are written through
 * rights-checked setters and read back, often over a second connection to show another workstation
 * sees the change. Images chosen for numbered rows must land both in the SysOP row and under a
 * fixed file name in a picture folder, while bad files are refused and unrelated files are left
 * alone. The database suites call ensureSchema after the fixture's own setup; the printer test
 * only round-trips a temporary INI file through QSettings.
 */
#include "common/DbFixture.h"
#include "core/InstitutionInfo.h"
#include "core/OptionsSettings.h"
#include "core/PrinterSettings.h"
#include "core/SchoolImages.h"
#include "core/Options.h"
#include "store/Schema.h"
#include "ShellTables.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace school;
using school::test::DbTest;
using Col = Options::Column;

namespace {

// Grants Save and Edit on the general sections plus Edit on SMS management; the tests use it as a
// user allowed to perform every write shown here.
UserRights generalAndSms()
{
    UserRights r;
    r.set(Section::GeneralSections, Right::Save, true);
    r.set(Section::GeneralSections, Right::Edit, true);
    r.set(Section::SmsManagement, Right::Edit, true);
    return r;
}

class OptionsSettingsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped fixture returns before touching the database, so ensureSchema only runs on a
        // usable connection.
        if (IsSkipped())
            return;
        ensureSchema(db());
    }
};

TEST_P(OptionsSettingsTest, EverySettingRoundTripsAndAnotherWorkstationSeesIt)
{
    const UserRights r = generalAndSms();
    // The option rows are prepared before any switch or text is written.
    prepareOptionsRows(db());
    setOptionSwitch(db(), r, OptionSwitch::PrincipalSign, true);
    setOptionSwitch(db(), r, OptionSwitch::AccountantSign, true);
    setOptionSwitch(db(), r, OptionSwitch::SmsOnAttendance, true);
    setOptionSwitch(db(), r, OptionSwitch::ReminderNote, true);
    setSchoolCode(db(), r, 23);
    // Outer spaces are trimmed on save while apostrophes and inner punctuation are kept, as the
    // reads below confirm.
    EXPECT_TRUE(setReminderText(db(), r, "  Please pay before the 10th, O'Neil's rule.  "));
    EXPECT_TRUE(setSmsSignature(db(), r, " St. Mary's "));

    // A separate connection shows the values were committed, not just held in the writing session.
    auto other = secondConnection();
    const OptionsState s = loadOptionsState(*other);
    EXPECT_TRUE(s.principalSign);
    // Switches that were never set read back false, so each setter changes only its own flag.
    EXPECT_FALSE(s.admissionSign);
    EXPECT_TRUE(s.accountantSign);
    EXPECT_FALSE(s.examSign);
    EXPECT_FALSE(s.smsOnFee);
    EXPECT_TRUE(s.smsOnAttendance);
    EXPECT_TRUE(s.reminderNote);
    EXPECT_EQ(s.schoolCode, 23);
    EXPECT_EQ(s.reminderText, "Please pay before the 10th, O'Neil's rule.");
    EXPECT_EQ(s.smsSignature, "St. Mary's");

    // Flags keep their stored forms: a number in CHK, "0"/"1" in Valu2.
    EXPECT_EQ(Options::read(db(), 2, Col::CHK).toInt(), 1);
    EXPECT_EQ(Options::text(db(), 4, Col::Valu2), "1");

    // A fresh load on the other connection sees the cleared flag, so clearing is stored the same
    // way as setting.
    setOptionSwitch(db(), r, OptionSwitch::PrincipalSign, false);
    EXPECT_FALSE(loadOptionsState(*other).principalSign);
}

TEST_P(OptionsSettingsTest, BlankTagAndNoteAreNotSaved)
{
    const UserRights r = generalAndSms();
    prepareOptionsRows(db());
    ASSERT_TRUE(setSmsSignature(db(), r, "ABC"));
    // A signature of only spaces trims to empty, is refused with false, and the earlier "ABC"
    // stays stored.
    EXPECT_FALSE(setSmsSignature(db(), r, "   "));
    EXPECT_EQ(loadOptionsState(db()).smsSignature, "ABC");
    // An empty reminder is refused as well, leaving the ".." placeholder that preparation seeds.
    EXPECT_FALSE(setReminderText(db(), r, ""));
    EXPECT_EQ(loadOptionsState(db()).reminderText, "..");
}

TEST_P(OptionsSettingsTest, WritesCheckTheRights)
{
    UserRights smsOnly;
    smsOnly.set(Section::SmsManagement, Right::Save, true);
    // Save on SMS management is enough for an SMS switch, but general switches, the school code
    // and the signature are refused with RightsError.
    EXPECT_NO_THROW(setOptionSwitch(db(), smsOnly, OptionSwitch::SmsOnFee, true));
    EXPECT_THROW(setOptionSwitch(db(), smsOnly, OptionSwitch::PrincipalSign, true), RightsError);
    EXPECT_THROW(setSchoolCode(db(), smsOnly, 23), RightsError);
    EXPECT_THROW(setSmsSignature(db(), smsOnly, "X"), RightsError);

    UserRights saveOnly;
    saveOnly.set(Section::GeneralSections, Right::Save, true);
    // Save without Edit on the general sections is still refused, and it grants nothing for SMS
    // switches.
    EXPECT_THROW(setOptionSwitch(db(), saveOnly, OptionSwitch::ExamSign, true), RightsError);
    EXPECT_THROW(setOptionSwitch(db(), saveOnly, OptionSwitch::SmsOnFee, true), RightsError);

    // Only the one permitted write landed, and the school code stays at its 0 default.
    const OptionsState s = loadOptionsState(db());
    EXPECT_TRUE(s.smsOnFee);
    EXPECT_FALSE(s.principalSign);
    EXPECT_FALSE(s.examSign);
    EXPECT_EQ(s.schoolCode, 0);
}

TEST_P(OptionsSettingsTest, PrepareAddsRows26And27AndTheirDefaults)
{
    // With both rows deleted, preparation inserts them again with their descriptions, file paths
    // and Valu2 defaults.
    db().exec("delete from SysOP where SNO in (26, 27)");
    prepareOptionsRows(db());
    EXPECT_EQ(Options::text(db(), 26, Col::Des), "Data File 1");
    EXPECT_EQ(Options::text(db(), 27, Col::Valu), "D:\\KELB\\Database\\KELB_SYS.LDF");
    EXPECT_EQ(Options::text(db(), 26, Col::Valu2), "0");
    EXPECT_EQ(Options::text(db(), 27, Col::Valu2), "..");

    // On a second run the customised Valu2 text is kept but the nulled Valu is refilled, so
    // preparation restores what is missing rather than resetting whole rows.
    Options::write(db(), 27, Col::Valu2, "Pay soon");
    db().exec("update SysOP set Valu = null where SNO = 26");
    prepareOptionsRows(db());
    EXPECT_EQ(Options::text(db(), 27, Col::Valu2), "Pay soon");
    EXPECT_EQ(Options::text(db(), 26, Col::Valu), "D:\\KELB\\Database\\KELB_SYS.MDF");
}

// ---- Images

class SchoolImagesTest : public OptionsSettingsTest {
protected:
    // Holds both the source pictures and the SchMono folder, and is removed when the fixture is
    // destroyed.
    QTemporaryDir dir;
    QString mono() const { return dir.filePath("SchMono"); }
    QString source(const QString& name) const { return dir.filePath(name); }
};

TEST_P(SchoolImagesTest, ChoosingTheLogoStoresItAndLeavesOtherFilesAlone)
{
    // The picture folder must exist before the pre-existing files are written into it.
    QDir().mkpath(mono());
    // Files whose names contain the chosen file's stem, and other signatures.
    const QByteArray principal = school::test::writePicture(QDir(mono()).filePath("Principal.jpg"), Qt::red);
    school::test::writeFile(QDir(mono()).filePath("crest notes.txt"), "keep me");
    const QByteArray oldCrest = school::test::writePicture(QDir(mono()).filePath("crest.jpg"), Qt::green);
    // The logo under a different letter case counts as the same slot and is expected to be
    // replaced.
    school::test::writeFile(QDir(mono()).filePath("schoolmono.JPG"), "an older spelling of the logo");

    const QByteArray crest = school::test::writePicture(source("crest.jpg"), Qt::blue);
    // Row 1 is the logo slot, stored as SchoolMono.jpg whatever the source file is called.
    storeSchoolImage(db(), generalAndSms(), 1, source("crest.jpg"), mono());

    EXPECT_EQ(Options::picture(db(), 1), crest);
    EXPECT_EQ(Options::read(db(), 1, Col::Des).text(), "Logo");
    EXPECT_EQ(Options::number(db(), 1, Col::Valu2), 600);   // the row's other slot untouched
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("SchoolMono.jpg")), crest);
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("Principal.jpg")), principal);
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("crest.jpg")), oldCrest);
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("crest notes.txt")), "keep me");
    // The differently cased logo is gone, and the new SchoolMono.jpg joins the three kept files
    // for four in all.
    EXPECT_FALSE(QFile::exists(QDir(mono()).filePath("schoolmono.JPG")));
    EXPECT_EQ(QDir(mono()).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(QFileInfo(findImageFile(mono(), 1)).fileName(), "SchoolMono.jpg");
}

TEST_P(SchoolImagesTest, ABadFileChangesNothing)
{
    // A first good picture for row 2 is the baseline that every refused case must leave intact.
    const QByteArray first = school::test::writePicture(source("sign.jpg"));
    storeSchoolImage(db(), generalAndSms(), 2, source("sign.jpg"), mono());

    school::test::writeFile(source("notes.jpg"), "this is text, not a picture");
    school::test::writeFile(source("empty.jpg"), "");
    QByteArray huge = first;
    // Appending kMaxPictureBytes zero bytes to a valid picture makes the file exceed the limit
    // while it still starts as an image.
    huge.append(QByteArray(int(kMaxPictureBytes), '\0'));
    school::test::writeFile(source("huge.jpg"), huge);

    struct Case {
        const char* file;
        const char* words;
    } cases[] = {{"notes.jpg", "is not a picture"}, {"empty.jpg", "is empty"}, {"huge.jpg", "larger than 5 MB"},
                 {"missing.jpg", "does not exist"}};
    // Each case must throw Refusal with a message naming the problem; reaching ADD_FAILURE means
    // the bad file was accepted.
    for (const Case& c : cases) {
        try {
            storeSchoolImage(db(), generalAndSms(), 2, source(c.file), mono());
            ADD_FAILURE() << c.file << " was taken";
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().contains(c.words)) << e.message().toStdString();
        }
        // Both the stored picture and row 2's file, Principal.jpg, must still hold the first
        // picture after every refusal.
        EXPECT_EQ(Options::picture(db(), 2), first) << c.file;
        EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("Principal.jpg")), first) << c.file;
    }
}

TEST_P(SchoolImagesTest, WithoutTheRightsNothingIsStored)
{
    school::test::writePicture(source("sign.jpg"));
    UserRights saveOnly;
    saveOnly.set(Section::GeneralSections, Right::Save, true);
    // Save alone on the general sections is not enough, so neither row 3's picture nor its file
    // Admninch.jpg is created.
    EXPECT_THROW(storeSchoolImage(db(), saveOnly, 3, source("sign.jpg"), mono()), RightsError);
    EXPECT_TRUE(Options::picture(db(), 3).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(mono()).filePath("Admninch.jpg")));
}

TEST_P(SchoolImagesTest, AMissingRowIsAdded)
{
    // With row 6 deleted, storing its picture inserts a bare row, and PNG input is accepted.
    db().exec("delete from SysOP where SNO = 6");
    const QByteArray heading = school::test::writePicture(source("heading.png"), Qt::gray, "PNG");
    storeSchoolImage(db(), generalAndSms(), 6, source("heading.png"), mono());
    EXPECT_EQ(Options::picture(db(), 6), heading);
    // The -1 fallback is returned, showing the new row's Valu2 is empty.
    EXPECT_EQ(Options::number(db(), 6, Col::Valu2, -1), -1);   // a new row has nothing else
}

TEST_P(SchoolImagesTest, SavingFromTheDatabaseWritesEveryStoredImage)
{
    const QByteArray logo = school::test::writePicture(source("a.jpg"), Qt::blue);
    const QByteArray exam = school::test::writePicture(source("b.jpg"), Qt::red);
    // Pictures are put straight into rows 1 and 5 with no file checks and no rights argument.
    Options::setPicture(db(), 1, logo);
    Options::setPicture(db(), 5, exam);
    QDir().mkpath(mono());
    school::test::writeFile(QDir(mono()).filePath("Other.jpg"), "other");

    // Only rows that hold a picture are written, listed in ascending order; Other.jpg survives,
    // and no Principal.jpg appears because row 2 is empty.
    EXPECT_EQ(writeImagesFromDatabase(db(), mono()), (std::vector<int>{1, 5}));
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("SchoolMono.jpg")), logo);
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("ExamCont.jpg")), exam);
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("Other.jpg")), "other");
    EXPECT_FALSE(QFile::exists(QDir(mono()).filePath("Principal.jpg")));
}

TEST(SchoolImageFiles, FoundWithoutRegardToCaseAndExamGifFallback)
{
    QTemporaryDir dir;
    // Names match without regard to case, and row 5 falls back to a .gif until examcont.jpg
    // appears, which then takes precedence.
    school::test::writeFile(dir.filePath("PRINCIPAL.JPG"), "p");
    school::test::writeFile(dir.filePath("ExamCont.gif"), "g");
    EXPECT_EQ(QFileInfo(findImageFile(dir.path(), 2)).fileName(), "PRINCIPAL.JPG");
    EXPECT_EQ(QFileInfo(findImageFile(dir.path(), 5)).fileName(), "ExamCont.gif");
    // An empty string means the slot has no file.
    EXPECT_EQ(findImageFile(dir.path(), 1), "");
    school::test::writeFile(dir.filePath("examcont.jpg"), "j");
    EXPECT_EQ(QFileInfo(findImageFile(dir.path(), 5)).fileName(), "examcont.jpg");
}

// ---- Institution

TEST_P(OptionsSettingsTest, InstitutionRowsAreAddedUpTo20WhateverIsMissing)
{
    // Deleting row 4 and every row above 12 leaves gaps both in the middle and at the end for
    // ensureInstitutionRows to fill.
    db().exec("delete from SysOP where SNO > 12 or SNO = 4");
    ensureInstitutionRows(db());
    for (int row = 1; row <= 20; ++row)
        EXPECT_TRUE(db().lookup("select SNO from SysOP where SNO = ?", {row}).found()) << row;
    EXPECT_EQ(Options::text(db(), 4, Col::Des), "Inst Contact:");
    // Rows past the named ones get a single space as their description.
    EXPECT_EQ(Options::text(db(), 13, Col::Des), " ");
    EXPECT_EQ(Options::text(db(), 20, Col::Des), " ");
    EXPECT_EQ(Options::text(db(), 7, Col::Valu2), "01-Apr-2018");   // existing rows untouched
    // No row beyond 20 is added.
    EXPECT_FALSE(db().lookup("select SNO from SysOP where SNO = 21").found());
}

TEST_P(OptionsSettingsTest, InstitutionSaveTrimsChecksNameAndRights)
{
    InstitutionFields f;
    f.name = "  St. Mary's High School ";
    f.head = "Mrs O'Hara";
    f.address = "12 Canal Road";
    f.city = "Lahore";
    f.email = "office@example.org";
    // Only the name carries outer spaces, and the unset contact reads back empty.
    saveInstitution(db(), generalAndSms(), f);
    const InstitutionFields back = loadInstitution(*secondConnection());
    EXPECT_EQ(back.name, "St. Mary's High School");
    EXPECT_EQ(back.head, "Mrs O'Hara");
    EXPECT_EQ(back.city, "Lahore");
    EXPECT_EQ(back.contact, "");
    // The title joins the name and the city with two spaces.
    EXPECT_EQ(institutionTitle(back), "St. Mary's High School  Lahore");

    InstitutionFields blank = f;
    blank.name = "   ";
    // A blank name yields the prompt from institutionProblem, and saveInstitution throws
    // invalid_argument for the same input.
    EXPECT_EQ(institutionProblem(blank).value_or(""), "Enter institution Name Please");
    EXPECT_THROW(saveInstitution(db(), generalAndSms(), blank), std::invalid_argument);
    // Empty rights throw RightsError, and neither failed save alters the stored name.
    EXPECT_THROW(saveInstitution(db(), UserRights(), f), RightsError);
    EXPECT_EQ(loadInstitution(db()).name, "St. Mary's High School");
}

TEST_P(OptionsSettingsTest, CardSchoolNameTreatsZeroAsUnset)
{
    // Row 2's Valu supplies the name used whenever row 22 has no usable value.
    Options::write(db(), 2, Col::Valu, "Crescent School");
    const struct {
        QVariant row22;
        const char* expected;
    } cases[] = {
        {nullOf(QMetaType::QString), "Crescent School"},
        {QString("0"), "Crescent School"},            // the dashboard's default
        {QString("  "), "Crescent School"},
        {QString("Crescent School, Boys Campus"), "Crescent School, Boys Campus"},
    };
    for (const auto& c : cases) {
        // Null, "0" and blank values in row 22's Valu2 all fall back to row 2's name; only real
        // text overrides it.
        db().exec("update SysOP set Valu2 = ? where SNO = 22", {c.row22});
        EXPECT_EQ(cardSchoolName(db()), c.expected) << c.row22.toString().toStdString();
    }
}

INSTANTIATE_DB_TEST_SUITE_P(OptionsSettingsTest);
INSTANTIATE_DB_TEST_SUITE_P(SchoolImagesTest);

// ---- Printer

TEST(PrinterSettingsTest, CodesAndRoundTripThroughTheProgramsOwnSettings)
{
    // Choices 0, 1 and 2 map to codes 9, 5 and 1; code 8 is named A3 but has no choice (-1), and
    // unknown codes such as 70 read as "(Custom)".
    EXPECT_EQ(paperCodeForChoice(0), 9);
    EXPECT_EQ(paperCodeForChoice(1), 5);
    EXPECT_EQ(paperCodeForChoice(2), 1);
    EXPECT_EQ(paperSizeText(8), "A3");
    EXPECT_EQ(paperSizeText(9), "A4");
    EXPECT_EQ(paperSizeText(5), "Legal");
    EXPECT_EQ(paperSizeText(1), "Letter");
    EXPECT_EQ(paperSizeText(70), "(Custom)");
    EXPECT_EQ(paperChoiceForCode(8), -1);

    QTemporaryDir dir;
    const QString file = dir.filePath("printer.ini");
    {
        // The inner scope destroys this QSettings, flushing it to the file, before a fresh
        // instance reads it back.
        QSettings s(file, QSettings::IniFormat);
        EXPECT_EQ(PrinterSettings::load(s).paperSize, kPaperA4);   // nothing stored yet
        PrinterSettings p;
        p.printerName = "Office Laser";
        p.paperSize = kPaperLegal;
        p.orientation = kLandscape;
        p.save(s);
    }
    QSettings s(file, QSettings::IniFormat);
    const PrinterSettings back = PrinterSettings::load(s);
    EXPECT_EQ(back.printerName, "Office Laser");
    EXPECT_EQ(back.paperSize, kPaperLegal);
    EXPECT_EQ(back.orientation, kLandscape);

    // Out-of-range stored values load as the A4 and portrait defaults rather than being passed
    // through.
    s.setValue("Printer/PaperSize", 77);
    s.setValue("Printer/Orientation", 9);
    EXPECT_EQ(PrinterSettings::load(s).paperSize, kPaperA4);
    EXPECT_EQ(PrinterSettings::load(s).orientation, kPortrait);
}

} // namespace
