// The certificate and ID card screens driven offscreen by object name.
#include "../StudentsFixture.h"

#include "core/AppContext.h"
#include "core/Options.h"
#include "core/screens/Messages.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "reports/HtmlDocument.h"
#include "reports/screens/ReportPreview.h"
#include "shell/screens/ScreenRegistry.h"
#include "students/screens/CertificateScreens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace school;
using namespace school::students;

namespace {

// Opens one screen at a time over a second database connection, with an AppContext that holds all
// rights, the session, user and computer name DESK-A. Messages go to a RecordingSink whose answer
// is set to true.
class CertificateScreensTest : public test::StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        // The option rows are seeded before row 2 gets the school name.
        Options::seedRows(db());
        Options::write(db(), 2, Options::Column::Valu, QStringLiteral("Crescent Model School"));
        m_app = std::make_unique<AppContext>();
        // The screens read through this second connection, while the tests write their rows
        // through db().
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = QString::fromLatin1(kSession);
        m_app->currentUser = QStringLiteral("clerk");
        m_app->computerName = QStringLiteral("DESK-A");
        m_app->schoolName = QStringLiteral("Crescent Model School");
        // The ScreenContext refers to *m_app, so m_app must outlive it; TearDown resets them in
        // reverse order.
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        m_sink = std::make_unique<school::ui::RecordingSink>();
        m_sink->answer = true;
        // Documents the screens write, such as the ID card HTML, go into this test's temporary
        // directory.
        setDocumentRoot(m_docs.path());
        // Pupil 1 is active in One/Red, pupil 2 inactive in One/Blue with a withdrawal row dated
        // 30 Sep 2016, and pupil 3 active in Nine/Green with roll number 14.
        addPupil(1, 1, "Ali Raza", "Umar Raza", true, 1, 1);
        addPupil(2, 2, "Bilal Raza", "Umar Raza", false, 1, 2);
        addPupil(3, 3, "Saad Khan", "Zaid Khan", true, 2, 3);
        db().exec("update Student set RollNo = 14 where sTID = 3");
        db().exec("insert into Withdraw (SNO, STID, Name, FName, ClassID, SecID, DOW, WD, SchSession) "
                  "values (1, 2, 'Bilal Raza', 'Umar Raza', 1, 2, ?, 1, ?)",
                  {QDate(2016, 9, 30), QString::fromLatin1(kSession)});
    }
    void TearDown() override
    {
        // The screen goes first, while the context and app it refers to still exist; the document
        // root is then cleared so it no longer points at the removed temporary directory.
        m_screen.reset();
        m_sink.reset();
        m_ctx.reset();
        m_app.reset();
        setDocumentRoot({});
        StudentsTest::TearDown();
    }
    // Builds the screen from the context plus any extra arguments, stores it in m_screen (deleting
    // any previous screen) and shows it, so isVisible checks on its children work.
    template <typename S, typename... A>
    S& open(A&&... args)
    {
        auto* s = new S(*m_ctx, std::forward<A>(args)...);
        m_screen.reset(s);
        s->show();
        return *s;
    }
    template <typename W>
    W* child(const char* name)
    {
        // Looks up a child by object name; a missing control records a failure naming it and
        // returns null.
        W* w = m_screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    int rows(const char* grid)
    {
        auto* v = child<QTableView>(grid);
        // Returns -1 when the grid or its model is missing, so that case can't pass for an empty
        // grid.
        return v && v->model() ? v->model()->rowCount() : -1;
    }
    void selectRow(const char* grid, int row)
    {
        auto* v = child<QTableView>(grid);
        v->setCurrentIndex(v->model()->index(row, 1));
    }
    void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
        if (dir.isEmpty() || GetParam() != Dialect::SQLite)
            return;
        QDir().mkpath(dir);
        // Pending events are processed first, so the grab shows the laid-out screen.
        QApplication::processEvents();
        m_screen->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    // Takes ownership of a window a screen opened, so the test deletes it at the end of its scope.
    static std::unique_ptr<QWidget> owned(QWidget* w) { return std::unique_ptr<QWidget>(w); }

    QTemporaryDir m_docs;
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::unique_ptr<school::ui::RecordingSink> m_sink;
    std::unique_ptr<QWidget> m_screen;
};

TEST_P(CertificateScreensTest, TheScreensAreRegisteredForTheirCommands)
{
    // Every screen command name must be known to the registry after registration.
    ui::registerScreens();
    for (const char* name : {"frmStdSearch", "frmExpCert", "frmIDCards", "frmStaffIDC", "frmIDCard"})
        EXPECT_TRUE(ScreenRegistry::has(QString::fromLatin1(name))) << name;
}

TEST_P(CertificateScreensTest, PickerListsWithdrawnPupilsAndPrintsTheLeavingCertificate)
{
    CertificatePickerScreen& s = open<CertificatePickerScreen>(CertificateKind::SchoolLeaving);
    // The leaving-certificate picker hides the roll number box and lists only pupil 2, the one
    // withdrawn pupil of the current session.
    EXPECT_EQ(child<QPushButton>("cmdAction")->text(), "School Leaving Certificate");
    EXPECT_FALSE(child<QLineEdit>("txtRollNo")->isVisible());
    EXPECT_EQ(child<QComboBox>("cboSession")->currentText(), QString::fromLatin1(kSession));
    EXPECT_EQ(rows("grdStudents"), 1);
    EXPECT_EQ(child<QLabel>("lblCount")->text(), "Records : 1");
    selectRow("grdStudents", 0);
    click("cmdAction");
    // lastOpened gives the preview the action opened; the guard deletes it at the end of the test.
    auto* preview = qobject_cast<report::ReportPreview*>(s.lastOpened());
    ASSERT_NE(preview, nullptr);
    const auto guard = owned(preview);
    EXPECT_EQ(preview->document().name, "rptSLC");
    EXPECT_TRUE(preview->document().texts(0).contains("Bilal Raza"));
    QTemporaryDir dir;
    // A file over 1000 bytes shows the PDF really holds the rendered certificate.
    EXPECT_TRUE(preview->savePdf(dir.filePath("slc.pdf")));
    EXPECT_GT(QFile(dir.filePath("slc.pdf")).size(), 1000);
}

TEST_P(CertificateScreensTest, FirstThreeLettersIsKeptAndAppliedToTheSearch)
{
    open<CertificatePickerScreen>(CertificateKind::Character);
    EXPECT_TRUE(child<QLineEdit>("txtRollNo")->isVisible());
    // The character-certificate picker lists all three pupils, including inactive pupil 2.
    EXPECT_EQ(rows("grdStudents"), 3);
    // Turning on the first-three-letters box stores 1 in option row 7's CHK and hides every row
    // until three letters are typed: "Sa" shows nothing, while "Saa" shows pupil 3.
    child<QCheckBox>("chkFirst3")->click();
    EXPECT_EQ(Options::number(db(), 7, Options::Column::CHK), 1);
    EXPECT_EQ(rows("grdStudents"), 0);
    child<QLineEdit>("txtSearch")->setText("Sa");
    EXPECT_EQ(rows("grdStudents"), 0);
    child<QLineEdit>("txtSearch")->setText("Saa");
    EXPECT_EQ(rows("grdStudents"), 1);
    // Clicking pupil 3's row in the third column fills the roll number box with his 14.
    QTest::mouseClick(child<QTableView>("grdStudents")->viewport(), Qt::LeftButton, {},
                      child<QTableView>("grdStudents")->visualRect(child<QTableView>("grdStudents")->model()->index(0, 2)).center());
    EXPECT_EQ(child<QLineEdit>("txtRollNo")->text(), "14");

    // Without the Edit right the box does not change the option.
    m_app->rights = allBut(Section::AdmissionWithdrawal, Right::Edit);
    // The click is refused: the box goes back to checked, the option stays 1, and a "User Rights"
    // message is recorded.
    child<QCheckBox>("chkFirst3")->click();
    EXPECT_TRUE(child<QCheckBox>("chkFirst3")->isChecked());
    EXPECT_EQ(Options::number(db(), 7, Options::Column::CHK), 1);
    ASSERT_NE(m_sink->last(), nullptr);
    EXPECT_EQ(m_sink->last()->title, "User Rights");
}

TEST_P(CertificateScreensTest, SportsAndToWhomPassThroughTheirEditingScreens)
{
    // The To Whom picker opens an editing screen prefilled from the pupil, his father, his class
    // and the school name; the edited text, not the default, must reach the report.
    CertificatePickerScreen& s = open<CertificatePickerScreen>(CertificateKind::ToWhom);
    child<QLineEdit>("txtSearch")->setText("Saad");
    selectRow("grdStudents", 0);
    click("cmdAction");
    auto* toWhom = qobject_cast<ToWhomScreen*>(s.lastOpened());
    ASSERT_NE(toWhom, nullptr);
    const auto g1 = owned(toWhom);
    auto* text = toWhom->findChild<QPlainTextEdit*>("txtText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(),
              "It is certified that Saad Khan S/O Zaid Khan is studying in class Nine in our institute, Crescent Model School.");
    text->setPlainText("It is certified that Saad Khan has paid every fee.");
    toWhom->findChild<QPushButton*>("cmdCertificate")->click();
    auto* p1 = qobject_cast<report::ReportPreview*>(toWhom->lastOpened());
    ASSERT_NE(p1, nullptr);
    const auto g2 = owned(p1);
    EXPECT_TRUE(p1->document().texts(0).contains("It is certified that Saad Khan has paid every fee."));

    // Opening the sports picker replaces the first picker in m_screen, while the screens it opened
    // stay alive under their guards.
    CertificatePickerScreen& sp = open<CertificatePickerScreen>(CertificateKind::Sports);
    child<QLineEdit>("txtSearch")->setText("Saad");
    selectRow("grdStudents", 0);
    click("cmdAction");
    auto* sports = qobject_cast<SportCertScreen*>(sp.lastOpened());
    ASSERT_NE(sports, nullptr);
    const auto g3 = owned(sports);
    // The sports screen is prefilled with pupil 3's name and section; the competition and role are
    // typed in before printing.
    EXPECT_EQ(sports->findChild<QLineEdit*>("txtName")->text(), "Saad Khan");
    EXPECT_EQ(sports->findChild<QLineEdit*>("txtSection")->text(), "Green");
    sports->findChild<QLineEdit*>("txtCompetition")->setText("Cricket");
    sports->findChild<QLineEdit*>("txtPlayer")->setText("Captain");
    sports->findChild<QPushButton*>("cmdCertificate")->click();
    auto* p2 = qobject_cast<report::ReportPreview*>(sports->lastOpened());
    ASSERT_NE(p2, nullptr);
    const auto g4 = owned(p2);
    EXPECT_TRUE(p2->document().texts(0).contains("Cricket"));
    EXPECT_TRUE(p2->document().texts(0).contains("Captain"));
}

TEST_P(CertificateScreensTest, ExperienceCertificateFromTheStaffSearch)
{
    // Staff 5 is active and joined on 1 Apr 2010; staff 6 is inactive; both are teaching staff
    // with the designation Teacher.
    db().exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
    db().exec("insert into Designations (DgID, Designation, CID) values (1, 'Teacher', 1)");
    db().exec("insert into Emp (EID, Name, FName, Gender, ACT, CID, Dgid, DOA) values (5, 'Aslam Pervaiz', 'Akram', 'Male', "
              "1, 1, 1, ?), (6, 'Nadia Karim', 'Karim', 'Female', 0, 1, 1, ?)",
              {QDate(2010, 4, 1), QDate(2011, 1, 3)});
    ExpCertScreen& s = open<ExpCertScreen>();
    // The staff grid starts empty; "non-active" shows staff 6, "all staff" shows both, and typing
    // "aslam" narrows the list to staff 5 whatever the case.
    EXPECT_EQ(rows("grdStaff"), 0);
    child<QRadioButton>("optNonActive")->click();
    EXPECT_EQ(rows("grdStaff"), 1);
    child<QRadioButton>("optAllStaff")->click();
    EXPECT_EQ(rows("grdStaff"), 2);
    QTest::keyClicks(child<QLineEdit>("txtName"), "aslam");
    ASSERT_EQ(rows("grdStaff"), 1);
    selectRow("grdStaff", 0);
    click("cmdAction");
    // Picking a staff member moves to the second tab, turns the action button into Print and
    // prefills the certificate lines, with the period running from the joining date "till Date".
    EXPECT_EQ(child<QTabWidget>("tabCert")->currentIndex(), 1);
    EXPECT_EQ(child<QPushButton>("cmdAction")->text(), "Print");
    EXPECT_EQ(child<QLineEdit>("txtLb1")->text(), "This is to Certify that Mr.");
    EXPECT_EQ(child<QLineEdit>("txtPeriod")->text(), "01-Apr-2010   till Date");
    screenshot("frmExpCert");
    // With headings off, the printout must hold the staff name in capitals but not the school
    // name.
    child<QCheckBox>("chkHeadings")->setChecked(false);
    click("cmdAction");
    auto* preview = qobject_cast<report::ReportPreview*>(s.lastOpened());
    ASSERT_NE(preview, nullptr);
    const auto guard = owned(preview);
    EXPECT_TRUE(preview->document().texts(0).contains("ASLAM PERVAIZ"));
    EXPECT_FALSE(preview->document().texts(0).contains("CRESCENT MODEL SCHOOL"));
}

TEST_P(CertificateScreensTest, IdCardsScreenKeepsThisWorkstationsPicksAndWritesTheCards)
{
    // A pick left by workstation DESK-B, which this DESK-A screen must neither show nor delete.
    db().exec("insert into TempStIDCard (STID, CompN) values (3, 'DESK-B')");
    IdCardsScreen& s = open<IdCardsScreen>(CardPerson::Pupil);
    EXPECT_EQ(child<QLineEdit>("txtSchool")->text(), "Crescent Model School");
    // The source grid lists two pupils and the pick list starts empty.
    EXPECT_EQ(rows("grdSource"), 2);
    EXPECT_EQ(rows("grdPicks"), 0);   // DESK-B's pick is not ours
    EXPECT_FALSE(child<QLineEdit>("txtName")->isVisible());
    // Choosing the selection option shows the name box.
    child<QRadioButton>("optSelection")->click();
    EXPECT_TRUE(child<QLineEdit>("txtName")->isVisible());
    s.pickRow(0);
    EXPECT_EQ(rows("grdPicks"), 1);
    // Picking the same row again is refused with a "Duplicate" message, and the pick list stays at
    // one.
    s.pickRow(0);
    ASSERT_NE(m_sink->last(), nullptr);
    EXPECT_EQ(m_sink->last()->title, "Duplicate");
    EXPECT_EQ(m_sink->last()->text, "This student is already exist in the list.");
    EXPECT_EQ(rows("grdPicks"), 1);
    s.pickRow(1);
    EXPECT_EQ(child<QLabel>("lblPickCount")->text(), "Count : 2");
    screenshot("frmIDCards");

    // The card sheet for the two picks has two pages, with two StName texts on the first page.
    click("cmdCardSheet");
    auto* preview = qobject_cast<report::ReportPreview*>(s.lastOpened());
    ASSERT_NE(preview, nullptr);
    const auto guard = owned(preview);
    EXPECT_EQ(preview->document().pageCount(), 2);
    EXPECT_EQ(preview->document().textsNamed(0, "StName").size(), 2);

    // Removing a pick deletes only this workstation's row, so DESK-B's row remains.
    s.removeRow(0);
    EXPECT_EQ(rows("grdPicks"), 1);
    EXPECT_EQ(count("select count(*) from TempStIDCard where CompN = 'DESK-B'"), 1);

    // With an empty school name, generating stops with a message; once a name is set, the HTML
    // file holds the "Student ID Card " heading once.
    child<QLineEdit>("txtSchool")->clear();
    m_sink->clear();
    click("cmdGenerate");
    ASSERT_NE(m_sink->last(), nullptr);
    EXPECT_EQ(m_sink->last()->text, "Enter school Name, Please.");
    child<QLineEdit>("txtSchool")->setText("CRESCENT");
    click("cmdGenerate");
    ASSERT_FALSE(s.lastFile().isEmpty());
    QFile f(s.lastFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_EQ(html.count("Student ID Card "), 1);

    // Clearing empties this workstation's picks and leaves DESK-B's.
    s.clearPicks();
    EXPECT_EQ(rows("grdPicks"), 0);
    EXPECT_EQ(count("select count(*) from TempStIDCard where CompN = 'DESK-B'"), 1);
}

TEST_P(CertificateScreensTest, StudentIdCard2LoadsEachPupilOnceAndPrintsTheUsedSlots)
{
    // The slot screen starts on template 2. Each slot is filled by typing an id into its box and
    // calling loadSlot with the zero-based slot number. Ids 1 and 3 fill slots 0 and 2, id 1 again
    // is refused as "Already Exists", and id 2 (a pupil who left) leaves slot 1 at 0.
    IdCardSlotsScreen& s = open<IdCardSlotsScreen>();
    EXPECT_EQ(child<QLabel>("lblTemplate")->text(), "Selected Templete No: 2");
    child<QLineEdit>("txtCard1")->setText("1");
    s.loadSlot(0);
    child<QLineEdit>("txtCard3")->setText("3");
    s.loadSlot(2);
    child<QLineEdit>("txtCard2")->setText("1");
    s.loadSlot(1);
    ASSERT_NE(m_sink->last(), nullptr);
    EXPECT_EQ(m_sink->last()->title, "Already Exists");
    child<QLineEdit>("txtCard2")->setText("2");   // left the school
    s.loadSlot(1);
    EXPECT_EQ(s.slotPupils(), (std::array<qint64, 4>{1, 0, 3, 0}));
    // Next followed by Save Layout moves to template 3; printing then gives rptIDCardC with two
    // IDENTITY CARD texts on the first page.
    click("cmdNext");
    click("cmdSaveLayout");
    EXPECT_EQ(child<QLabel>("lblTemplate")->text(), "Selected Templete No: 3");
    screenshot("frmIDCard");
    click("cmdPrint");
    auto* preview = qobject_cast<report::ReportPreview*>(s.lastOpened());
    ASSERT_NE(preview, nullptr);
    const auto guard = owned(preview);
    EXPECT_EQ(preview->document().name, "rptIDCardC");
    EXPECT_EQ(preview->document().countText(0, "IDENTITY CARD"), 2);
}

TEST_P(CertificateScreensTest, CertificatePickerScreenshot)
{
    open<CertificatePickerScreen>(CertificateKind::Character);
    screenshot("frmStdSearch");
}

// Runs every test once for each database dialect the macro instantiates.
INSTANTIATE_DB_TEST_SUITE_P(CertificateScreensTest);

} // namespace
