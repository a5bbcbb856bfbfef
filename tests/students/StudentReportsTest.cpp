/*
 * Sets up two linked sibling pupils and checks the student reports built from them. One pupil is
 * admitted through the admission form with a stored photograph, the other is written straight into
 * the register with an earlier birth date. The reports checked are the profile, both
 * admission-form layouts, the blank form, the sibling list and the fee statement. Each test builds
 * a report definition, runs it through runStudentReport and inspects the page count, page texts
 * and named image items. keepPicture can also save a render of the first page for looking at by
 * eye.
 */
#include "StudentsFixture.h"

#include "fees/FeeHeads.h"
#include "core/Options.h"
#include "students/AdmissionPicture.h"
#include "reports/ReportPainter.h"
#include "students/StudentReports.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using namespace school;
using namespace school::students;

namespace {

// Encodes a 30×40 solid-colour image as PNG bytes in memory, used both as the pupil's photograph
// and as an option picture.
QByteArray png()
{
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// The first page as a picture in $SCHOOL_SCREENSHOT_DIR, when that is set (SQLite run only).
void keepPicture(const report::ReportDocument& doc, const QString& name, Dialect dialect)
{
    const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
    // Nothing is written when no directory is set, on any dialect but SQLite, or when the document
    // has no pages, since page 0 is rendered below.
    if (dir.isEmpty() || dialect != Dialect::SQLite || doc.pageCount() == 0)
        return;
    report::renderPage(doc, 0, 80).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// True only for an image item of that name whose image index is non-negative, so an image item
// without an attached image does not count; page must be a valid index, as at() is used.
bool hasImageNamed(const report::ReportDocument& doc, int page, const QString& name)
{
    for (const report::PageItem& i : doc.pages.at(std::size_t(page)).items)
        if (i.kind == report::PageItem::Kind::Image && i.name == name && i.image >= 0)
            return true;
    return false;
}

class StudentReportsDb : public test::StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        // When the base set-up skipped the test there is no database to seed.
        if (IsSkipped())
            return;
        // The admission form is expected to show row 2's value in capitals and rows 6 and 19
        // joined as "road, city"; the blank form is expected to show row 9's second value.
        Options::write(db(), 2, Options::Column::Valu, QStringLiteral("Iqra Model School"));
        Options::write(db(), 6, Options::Column::Valu, QStringLiteral("Main Road"));
        Options::write(db(), 19, Options::Column::Valu, QStringLiteral("Mardan"));
        Options::write(db(), 9, Options::Column::Valu2, QStringLiteral("01234-5678901-23"));
        // Pupil 5 goes through saveAdmission like a real admission; the apostrophes in names and
        // address must survive storing and rendering.
        AdmissionForm f = form(QStringLiteral("5"), QStringLiteral("Sean O'Brien"), QStringLiteral("Patrick O'Brien"));
        f.pupil.address = QStringLiteral("12 King's Road");
        saveAdmission(db(), allRights(), context(), f);
        // Pupil 6 is then given a 2008 birth date, earlier than pupil 5's 2010 from form(), which
        // decides their order in the sibling list.
        addPupil(6, 6, "Aoife O'Brien", "Patrick O'Brien");
        db().exec("update Student set DoB = ? where sTID = 6", {QDate(2008, 7, 1)});
        linkSiblings(db(), allRights(), 5, 6, false);
        // Pupil 5's photograph, expected as the imgPhoto item on the profile and on both admission
        // forms.
        storePicture(db(), allRights(), 5, png());
    }
};

TEST_P(StudentReportsDb, ProfileShowsThePupilHisPhotographAndSiblings)
{
    // Row 2's CHK flag and picture are set here; with them the profile is expected to carry an
    // imgPrincipal image.
    Options::write(db(), 2, Options::Column::CHK, 1);
    Options::setPicture(db(), 2, png());
    const report::ReportDocument doc = runStudentReport(db(), profileReport(db(), 5));
    ASSERT_GE(doc.pageCount(), 1);
    keepPicture(doc, "rptStdProfile", GetParam());
    const QStringList texts = doc.texts(0);
    // 01-Jan-2010 is pupil 5's birth date from form() and 01-07-2008 the sister's updated one,
    // printed in two formats; "One (R)" is the sister's class One, section Red.
    for (const char* t : {"Student Profile", "Sean O'Brien", "Patrick O'Brien", "12 King's Road", "01-Jan-2010",
                          "Brothers / Sisters studying in the school", "Aoife O'Brien", "One (R)", "01-07-2008",
                          "Principal"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texts.contains("Admission In-charge"));   // row 3 does not ask for it
    EXPECT_TRUE(hasImageNamed(doc, 0, "imgPhoto"));
    EXPECT_TRUE(hasImageNamed(doc, 0, "imgPrincipal"));
    // The older sister comes first (by date of birth).
    EXPECT_LT(texts.indexOf("Aoife O'Brien"), texts.lastIndexOf("Sean O'Brien"));
}

TEST_P(StudentReportsDb, AdmissionFormsAndTheBlankForm)
{
    QTemporaryDir mono;
    // Both layouts must give one page with the same heading, address line, pupil name and
    // photograph; SCOPED_TRACE tags any failure with the layout number.
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        const report::ReportDocument doc = runStudentReport(db(), admissionFormReport(db(), 5, layout, mono.path()));
        ASSERT_EQ(doc.pageCount(), 1);
        keepPicture(doc, layout == 1 ? "rptAdmForm" : "rptAdmForm2", GetParam());
        const QStringList texts = doc.texts(0);
        EXPECT_TRUE(texts.contains("IQRA MODEL SCHOOL"));
        EXPECT_TRUE(texts.contains("Main Road, Mardan"));
        EXPECT_TRUE(texts.contains("Sean O'Brien"));
        // The same birth date as on the profile, written out in long form.
        EXPECT_TRUE(texts.contains("1 January 2010"));
        EXPECT_TRUE(hasImageNamed(doc, 0, "imgPhoto"));
    }
    const report::ReportDocument blank = runStudentReport(db(), blankAdmissionFormReport(db(), mono.path()));
    ASSERT_EQ(blank.pageCount(), 1);
    keepPicture(blank, "rptAdmBlank", GetParam());
    EXPECT_TRUE(blank.texts(0).contains("01234-5678901-23"));
    EXPECT_TRUE(blank.texts(0).contains("ADMISSION FORM"));
}

TEST_P(StudentReportsDb, SiblingListAndFeeStatement)
{
    // Both pupils share the father's name, so the one-page sibling list shows it twice.
    const report::ReportDocument sib = runStudentReport(db(), siblingReport(siblingGroupOf(db(), 5)));
    ASSERT_EQ(sib.pageCount(), 1);
    EXPECT_EQ(sib.countText(0, "Patrick O'Brien"), 2);

    // Class One's tuition of 1200; opening Apr-2016 and generating pupil 5's fee gives a statement
    // row that prints the amount as 1,200.
    setFee(1, {{fees::FeeColumn::Tuition, 1200}});
    openMonth(QStringLiteral("Apr-2016"), {});
    generateMonthFee(db(), allRights(), context(QStringLiteral("Apr-2016")), 5, false, {});
    const report::ReportDocument fee = runStudentReport(db(), feeStatementReport(db(), 5));
    ASSERT_EQ(fee.pageCount(), 1);
    const QStringList texts = fee.texts(0);
    // The heading joins ID, name, father and "class-section" with fixed spacing, so the double
    // spaces and the comma must match exactly.
    EXPECT_TRUE(texts.contains("STID : 5  Sean O'Brien  S/O Patrick O'Brien,  One-Red"));
    EXPECT_TRUE(texts.contains("Apr-2016"));
    EXPECT_TRUE(texts.contains("1,200"));
}

// Runs every test once for each database dialect the macro instantiates, which GetParam() then
// reports.
INSTANTIATE_DB_TEST_SUITE_P(StudentReportsDb);

} // namespace
