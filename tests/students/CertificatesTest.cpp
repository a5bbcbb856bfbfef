// The certificates: words of a date of birth, gendered wording, the picker's search, the
// printed certificates and the rights they need.
#include "StudentsFixture.h"

#include "core/Options.h"
#include "reports/ReportPainter.h"
#include "students/Certificates.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace school::test {
namespace {

using namespace school::students;

// Builds a small PNG in memory: a solid colour with a white ellipse. With the default 60x72 size
// the ellipse's box is (15, 12, 30, 36).
QByteArray pngOf(const QColor& colour, QSize size = {60, 72})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(size.width() / 4, size.height() / 6, size.width() / 2, size.height() / 2));
    // The painter is ended so the drawing is finished before the image is encoded.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG never touches a file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

class CertificatesTest : public StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        // The option rows are seeded first so the writes that follow have rows to land in. Their
        // texts are what the printed certificates are later searched for.
        Options::seedRows(db());
        Options::write(db(), 2, Options::Column::Valu, QStringLiteral("Crescent Model School"));
        Options::write(db(), 6, Options::Column::Valu, QStringLiteral("12 Canal Road"));
        Options::write(db(), 4, Options::Column::Valu, QStringLiteral("042-111222"));
        Options::write(db(), 19, Options::Column::Valu, QStringLiteral("Lahore"));
        addPupil(1, 1, QStringLiteral("Ahmed Ali"), QStringLiteral("Bashir Ali"));
        addPupil(2, 2, QStringLiteral("Sara Khan"), QStringLiteral("Imran Khan"), false);
        // Pupil 2 becomes female, born 5 Mar 2009, with admission numbers A-101 and C-303 that the
        // number choices below print.
        db().exec("update Student set Gender = 'Female', DoB = ?, DOA = ?, AdmClass = 'One', RegNo = 'R-22', "
                  "ADNo1 = 'A-101', ADNo3 = 'C-303' where sTID = 2",
                  {QDate(2009, 3, 5), QDate(2014, 4, 1)});
        // A withdrawal dated 30 Sep 2016 makes pupil 2 the only withdrawn pupil.
        db().exec("insert into Withdraw (SNO, STID, Name, FName, ClassID, SecID, DOW, WD, SchSession) "
                  "values (1, 2, 'Sara Khan', 'Imran Khan', 1, 1, ?, 1, ?)",
                  {QDate(2016, 9, 30), QString::fromLatin1(kSession)});
        // A picture for pupil 2, which the printed certificates draw from.
        db().exec("insert into StdPic (STID, Picture, FileLength) values (2, ?, 10)", {pngOf(QColor(120, 60, 140))});
    }
};

TEST(CertificateWordingTest, DateOfBirthInWords)
{
    const struct {
        QDate date;
        const char* words;
    } cases[] = {
        {QDate(2009, 3, 5), "Five March Two Thousand Nine"},
        {QDate(2010, 12, 21), "Twenty One December Two Thousand Ten"},
        {QDate(2000, 1, 1), "One January Two Thousand"},
        {QDate(1999, 8, 30), "Thirty August One Thousand Nine Hundred Ninety Nine"},
    };
    // The day and year are spelled out in words and the month is named. An invalid date gives an
    // empty string.
    for (const auto& c : cases)
        EXPECT_EQ(dateInWords(c.date), QString::fromLatin1(c.words)) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(dateInWords(QDate()), QString());
}

TEST(CertificateWordingTest, GenderedWording)
{
    EXPECT_EQ(toWhomText("Ahmed", "Male", "Bashir", "Nine", "Crescent School"),
              "It is certified that Ahmed S/O Bashir is studying in class Nine in our institute, Crescent School.");
    // Both "Female" and an empty gender give D/O; the next line shows lower-case "male" still
    // gives S/O.
    for (const char* g : {"Female", ""})
        EXPECT_TRUE(toWhomText("Sara", g, "Imran", "One", "X").contains(" D/O Imran ")) << g;
    EXPECT_TRUE(toWhomText("Sara", "male", "Imran", "One", "X").contains(" S/O Imran "));

    // An end date that is not valid prints "till Date" in place of a second date.
    const ExperienceWording man = experienceWording("Male", "Aslam", "Akram", "Teacher", QDate(2010, 4, 1), QDate());
    EXPECT_EQ(man.opening, "This is to Certify that Mr.");
    EXPECT_EQ(man.relation, "son of:");
    EXPECT_EQ(man.period, "01-Apr-2010   till Date");
    EXPECT_TRUE(man.remark1.startsWith("He is hard working"));
    EXPECT_TRUE(man.remark2.contains("his devotion") && man.remark2.contains("wish him"));

    const ExperienceWording woman = experienceWording("Female", "Nadia", "Karim", "Clerk", QDate(2011, 1, 3), QDate(2015, 6, 30));
    EXPECT_EQ(woman.opening, "This is to Certify that Mst.");
    EXPECT_EQ(woman.relation, "doughter of:");
    EXPECT_EQ(woman.period, "03-Jan-2011   till   30-Jun-2015");
    EXPECT_TRUE(woman.remark1.startsWith("She is hard working") && woman.remark1.contains("her job"));
}

TEST_P(CertificatesTest, PickerListsWithdrawnPupilsForTheLeavingCertificateOnly)
{
    CertificateSearch s;
    s.session = QString::fromLatin1(kSession);
    s.kind = CertificateKind::SchoolLeaving;
    // A search with no query (std::nullopt) gives no rows rather than running anything.
    auto rows = [&] {
        const auto q = certificateSearchQuery(s);
        return q ? db().rows(q->sql, q->binds) : std::vector<Row>{};
    };
    auto ids = [&] {
        QList<qint64> out;
        for (const Row& r : rows())
            out << r[0].toLongLong();
        return out;
    };
    // The leaving certificate lists only withdrawn pupils, so only pupil 2 appears; the character
    // certificate lists both.
    EXPECT_EQ(ids(), (QList<qint64>{2}));
    s.kind = CertificateKind::Character;
    EXPECT_EQ(ids(), (QList<qint64>{1, 2}));
    // The match ignores case, so "khan" finds Sara Khan.
    s.text = "khan";
    EXPECT_EQ(ids(), (QList<qint64>{2}));
    s.field = CertificateSearchField::FatherName;
    s.text = "bashir";
    EXPECT_EQ(ids(), (QList<qint64>{1}));
    // Wildcards are looked for as typed.
    for (const char* t : {"%", "_", "'"}) {
        s.text = t;
        EXPECT_TRUE(ids().isEmpty()) << t;
    }
    // "Use first 3 letters": two letters empty the grid, the third fills it.
    s.field = CertificateSearchField::Name;
    s.firstThreeLetters = true;
    s.text = "Sa";
    // With the three-letter option, fewer than three letters give no query at all.
    EXPECT_FALSE(certificateSearchQuery(s).has_value());
    s.text = "Sar";
    EXPECT_EQ(ids(), (QList<qint64>{2}));
    // A different session empties the grid.
    s.session = "2015-16";
    EXPECT_TRUE(ids().isEmpty());
}

TEST_P(CertificatesTest, UseFirstThreeLettersNeedsTheEditRight)
{
    // Without the Edit right the setting is refused and stays off.
    EXPECT_THROW(setUseFirstThreeLetters(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), true), RightsError);
    EXPECT_FALSE(useFirstThreeLetters(db()));
    setUseFirstThreeLetters(db(), allRights(), true);
    EXPECT_TRUE(useFirstThreeLetters(db()));
}

TEST_P(CertificatesTest, LeavingCertificatePrintsTheWithdrawalAndTheChosenNumber)
{
    const struct {
        int choice;
        const char* number;
    } cases[] = {{0, "2"}, {1, "A-101"}, {3, "C-303"}};
    for (const auto& c : cases) {
        const Certificate cert = schoolLeavingCertificate(db(), 2, c.choice, 0, QDate(2016, 10, 2));
        ASSERT_EQ(cert.rows.rows.size(), 1u);
        const report::ReportDocument doc = runCertificate(db(), cert);
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.page.orientation, QPageLayout::Landscape);
        const QStringList t = doc.texts(0);
        // Each number appears twice on the page: once on the certificate and once on the
        // counterfoil.
        EXPECT_EQ(doc.countText(0, QString::fromLatin1(c.number)), 2) << c.number;   // certificate and counterfoil
        EXPECT_TRUE(t.contains("Sara Khan"));
        EXPECT_TRUE(t.contains("30-Sep-2016"));
        EXPECT_TRUE(t.contains("Five March Two Thousand Nine"));
        EXPECT_TRUE(t.contains("CRESCENT MODEL SCHOOL LAHORE"));
        EXPECT_TRUE(t.contains("02-Oct-2016"));
    }
    // A pupil who never left gives no certificate; a second withdrawal gives one, the latest.
    EXPECT_TRUE(schoolLeavingCertificate(db(), 1, 1, 0, QDate(2016, 10, 2)).rows.isEmpty());
    // A second, later withdrawal of pupil 2; the certificate must print this one, the latest.
    db().exec("insert into Withdraw (SNO, STID, Name, FName, ClassID, SecID, DOW, WD, SchSession) "
              "values (2, 2, 'Sara Khan', 'Imran Khan', 1, 1, ?, 1, ?)",
              {QDate(2017, 2, 1), QString::fromLatin1(kSession)});
    const Certificate again = schoolLeavingCertificate(db(), 2, 1, 32, QDate(2017, 2, 2));
    // Layout argument 32 picks rptSLC32, which prints in portrait, where 0 above printed in
    // landscape.
    EXPECT_EQ(again.layout.name, "rptSLC32");
    ASSERT_EQ(again.rows.rows.size(), 1u);
    const report::ReportDocument doc = runCertificate(db(), again);
    EXPECT_TRUE(doc.texts(0).contains("01-Feb-2017"));
    EXPECT_EQ(doc.page.orientation, QPageLayout::Portrait);
}

TEST_P(CertificatesTest, EveryPupilCertificatePrints)
{
    const report::ReportDocument character = runCertificate(db(), characterCertificate(db(), 2, 1, "17"));
    EXPECT_TRUE(character.texts(0).contains("CHARACTER CERTIFICATE"));
    EXPECT_TRUE(character.texts(0).contains("Session : 2016-17"));
    EXPECT_TRUE(character.texts(0).contains("17"));
    EXPECT_TRUE(character.texts(0).contains("A-101"));

    const report::ReportDocument birth = runCertificate(db(), birthCertificate(db(), 2, 3));
    EXPECT_TRUE(birth.texts(0).contains("Five March Two Thousand Nine"));
    EXPECT_TRUE(birth.texts(0).contains("C-303"));
    EXPECT_TRUE(birth.texts(0).contains("05-Mar-2009"));

    SportsWording w{"Sara Khan", "Imran Khan", "One", "Red", "Inter-school athletics", "Player", "2016-17"};
    const report::ReportDocument sports = runCertificate(db(), sportsCertificate(db(), 2, w));
    EXPECT_TRUE(sports.texts(0).contains("Inter-school athletics"));
    EXPECT_TRUE(sports.texts(0).contains("compitition"));

    const QString text = toWhomText("Sara Khan", "Female", "Imran Khan", "One", "Crescent Model School");
    const report::ReportDocument toWhom = runCertificate(db(), toWhomCertificate(db(), 2, text, QDate(2016, 10, 2)));
    EXPECT_TRUE(toWhom.texts(0).contains(text));
    EXPECT_TRUE(toWhom.texts(0).contains("Dated : 02-Oct-2016"));
    // A pupil deleted meanwhile gives nothing.
    EXPECT_TRUE(toWhomCertificate(db(), 99, text, QDate(2016, 10, 2)).rows.isEmpty());
    EXPECT_FALSE(certificatePupilExists(db(), 99));
}

TEST_P(CertificatesTest, ExperienceCertificateNeedsStaffRightsAndCanLeaveTheHeadingsOut)
{
    db().exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
    db().exec("insert into Designations (DgID, Designation, CID) values (1, 'Senior Teacher', 1)");
    db().exec("insert into Emp (EID, Name, FName, Gender, ACT, CID, Dgid, DOA, Address) "
              "values (7, 'Nadia Karim', 'Karim Bux', 'Female', 1, 1, 1, ?, 'Canal 100%_ Road')",
              {QDate(2011, 1, 3)});
    StaffSearch s;
    // The address holds "100%_" literally, so this search finds it, while "100__" must not: the
    // underscore is not a wildcard.
    s.address = "100%_";
    const Query q = staffSearchQuery(s);
    EXPECT_EQ(db().rows(q.sql, q.binds).size(), 1u);
    s.address = "100__";
    const Query none = staffSearchQuery(s);
    EXPECT_TRUE(db().rows(none.sql, none.binds).empty());

    // Employee 7 joined on 3 Jan 2011 and has no leaving date, hence "till Date".
    const auto wording = experienceWordingFor(db(), 7);
    ASSERT_TRUE(wording.has_value());
    EXPECT_EQ(wording->period, "03-Jan-2011   till Date");
    // The experience certificate needs the View right on staff accounts.
    EXPECT_THROW(experienceCertificate(db(), allBut(Section::StaffAccounts, Right::View), 7, *wording, true), RightsError);
    const report::ReportDocument with = runCertificate(db(), experienceCertificate(db(), allRights(), 7, *wording, true));
    EXPECT_TRUE(with.texts(0).contains("NADIA KARIM"));
    EXPECT_TRUE(with.texts(0).contains("CRESCENT MODEL SCHOOL"));
    // Passing false leaves out the headings: neither the school's name nor its address is printed.
    const report::ReportDocument without = runCertificate(db(), experienceCertificate(db(), allRights(), 7, *wording, false));
    EXPECT_TRUE(without.texts(0).contains("NADIA KARIM"));
    EXPECT_FALSE(without.texts(0).contains("CRESCENT MODEL SCHOOL"));
    EXPECT_FALSE(without.texts(0).contains("12 Canal Road"));
}

TEST_P(CertificatesTest, LeavingCertificateScreenshot)
{
    // The screenshot is taken only on SQLite.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    Options::setPicture(db(), 1, pngOf(QColor(20, 90, 40), {80, 80}));
    const report::ReportDocument doc = runCertificate(db(), schoolLeavingCertificate(db(), 2, 1, 0, QDate(2016, 10, 2)));
    // Written to SCHOOL_SCREENSHOT_DIR when that is set, otherwise to the temp directory.
    const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    EXPECT_TRUE(report::renderPage(doc, 0, 96).save(dir + QStringLiteral("/rptSLC.png")));
}

INSTANTIATE_DB_TEST_SUITE_P(CertificatesTest);

} // namespace
} // namespace school::test
