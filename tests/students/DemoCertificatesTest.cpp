// Every certificate and card printed from the demo school, to pages and to PDF.
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "academics/Sessions.h"
#include "reports/ReportPainter.h"
#include "shell/DemoSchool.h"
#include "students/Certificates.h"
#include "students/IdCards.h"
#include "students/Withdrawal.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace school::test {
namespace {

using namespace school::students;

// Each test runs once per database dialect; GetParam() gives the dialect for the current run.
class DemoCertificatesTest : public DbTest {};

TEST_P(DemoCertificatesTest, EveryCertificateAndCardPrintsFromTheDemoSchool)
{
    // The demo school is built from fixed options so every run sees the same data. The one fixed
    // "today" is reused below for the withdrawal, the certificates and the card validity.
    demo::DemoOptions o;
    o.pupils = 40;
    o.today = QDate(2026, 12, 14);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil-pass");
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    // A cancelled build leaves no pupils or staff, so the test stops here rather than failing on
    // every print.
    ASSERT_FALSE(r.cancelled);
    const UserRights rights = UserRights::all();
    const QString session = academics::activeSession(db());
    const QDate today = o.today;

    QTemporaryDir dir;
    // Shared check for each document. It needs at least one page and, unless mustShow is empty,
    // that text on some page. It also needs a PDF of more than 1000 bytes written under the given
    // name in the temporary directory.
    const auto print = [&](const report::ReportDocument& doc, const QString& name, const QString& mustShow) {
        ASSERT_GE(doc.pageCount(), 1) << name.toStdString();
        if (!mustShow.isEmpty())
            EXPECT_GE(doc.pageOfText(mustShow), 0) << name.toStdString() << ": " << mustShow.toStdString();
        const QString pdf = dir.filePath(name + ".pdf");
        report::writePdf(doc, pdf);
        EXPECT_GT(QFileInfo(pdf).size(), 1000) << name.toStdString();
        // Page 0 is saved as a PNG only on SQLite and only when SCHOOL_DEMO_PAGES is set, so runs
        // on other dialects never write pictures with the same names.
        if (GetParam() == Dialect::SQLite && !qEnvironmentVariableIsEmpty("SCHOOL_DEMO_PAGES"))
            report::renderPage(doc, 0, 80).save(QDir(qEnvironmentVariable("SCHOOL_DEMO_PAGES")).filePath(name + ".png"));
    };

    // A pupil leaves, and gets his certificate.
    const auto pupils = db().rows(QStringLiteral("select StID, Name, FName, Gender, ClassName, SecName from QStudent "
                                                 "where ACT = 1 order by StID limit 2"));
    // These are the two active pupils with the lowest StID: the first one leaves, the second gets
    // the in-school certificates. Columns 1 to 5 are Name, FName, Gender, ClassName and SecName,
    // in the order of the select.
    ASSERT_EQ(pupils.size(), 2u);
    const qint64 leaver = pupils[0][0].toLongLong();
    WithdrawalInput w;
    w.stid = leaver;
    w.date = today;
    w.issuedBy = QStringLiteral("Office");
    w.approvedBy = QStringLiteral("Principal");
    w.session = session;
    // The withdrawal comes first, so both leaving certificates below are printed for a pupil who
    // has already been withdrawn.
    withdrawPupil(db(), rights, w);
    // The leaving certificate is printed twice with different numeric arguments, saved as rptSLC
    // and rptSLC32, and both must show the leaver's name.
    print(runCertificate(db(), schoolLeavingCertificate(db(), leaver, 1, 0, today)), "rptSLC", pupils[0][1].toString());
    print(runCertificate(db(), schoolLeavingCertificate(db(), leaver, 0, 32, today)), "rptSLC32", pupils[0][1].toString());

    const qint64 stid = pupils[1][0].toLongLong();
    const QString name = pupils[1][1].toString();
    print(runCertificate(db(), characterCertificate(db(), stid, 1, QStringLiteral("12"))), "rptCharacter", name);
    print(runCertificate(db(), birthCertificate(db(), stid, 0)), "rptBirthCer", name);
    // SportsWording is filled by position: name, father's name (column 2), class (4), section (5),
    // then the event, the role and the session.
    SportsWording sw{name, pupils[1][2].toString(), pupils[1][4].toString(), pupils[1][5].toString(),
                     QStringLiteral("Inter-school athletics"), QStringLiteral("Player"), session};
    print(runCertificate(db(), sportsCertificate(db(), stid, sw)), "rptSportCert", name);
    // The generated wording itself is the text each page must show, so the certificate has to
    // carry it unchanged.
    const QString text = toWhomText(name, pupils[1][3].toString(), pupils[1][2].toString(), pupils[1][4].toString(),
                                    QStringLiteral("Demo School"));
    print(runCertificate(db(), toWhomCertificate(db(), stid, text, today)), "rptToWhom", text);

    // The experience certificate uses the first active employee by EID. Wording must be found for
    // that employee, and the page must show the name in upper case.
    const auto staff = db().column(QStringLiteral("select EID from Emp where ACT = 1 order by EID limit 1"));
    ASSERT_FALSE(staff.isEmpty());
    const auto wording = experienceWordingFor(db(), staff.front().toLongLong());
    ASSERT_TRUE(wording.has_value());
    print(runCertificate(db(), experienceCertificate(db(), rights, staff.front().toLongLong(), *wording, true)), "rptExpCert",
          wording->name.toUpper());

    // Cards: a whole class, the staff, and the four slots.
    CardSelection byClass;
    // The smallest ClassID among active pupils is used, so the class is sure to yield at least one
    // card.
    byClass.classId = db().scalar(QStringLiteral("select min(ClassID) from Student where ACT = 1")).toLongLong();
    const std::vector<CardData> classCards = cardPeople(db(), CardPerson::Pupil, byClass);
    ASSERT_FALSE(classCards.empty());
    // The second argument of cardSchoolLine is the fallback used when no school line is stored.
    // The card validity is worked out from the session and today.
    const CardSchool school = cardSchool(db(), cardSchoolLine(db(), QStringLiteral("DEMO SCHOOL")), session,
                                         cardValidity(db(), session, today));
    // The HTML check searches for the escaped name because cardsHtml escapes every value it
    // writes.
    EXPECT_TRUE(cardsHtml(CardPerson::Pupil, classCards, school).text().contains(htmlEscape(classCards.front().name)));
    print(cardSheet(CardPerson::Pupil, classCards, school), "rptIDCardSheet", classCards.front().name);
    const std::vector<CardData> staffCards = cardPeople(db(), CardPerson::Staff, {});
    ASSERT_FALSE(staffCards.empty());
    EXPECT_TRUE(cardsHtml(CardPerson::Staff, staffCards, school).text().contains("Staff ID Card "));
    print(cardSheet(CardPerson::Staff, staffCards, school), "rptStaffIDCardSheet", staffCards.front().name);
    // Only the first of the four slots holds a pupil; the zeros are empty slots. Templates 1 to 3
    // are printed with offset 0, then template 2 with 10 is printed as rptCard2.
    const std::array<qint64, 4> four{classCards.front().id, 0, 0, 0};
    for (int t : {1, 2, 3})
        print(runSlotCards(db(), slotCardLayout(db(), four, t, 0)), QStringLiteral("rptIDCard%1").arg(t), classCards.front().name);
    print(runSlotCards(db(), slotCardLayout(db(), four, 2, 10)), "rptCard2", classCards.front().name);
}

// Creates one instance of the suite per database dialect.
INSTANTIATE_DB_TEST_SUITE_P(DemoCertificatesTest);

} // namespace
} // namespace school::test
