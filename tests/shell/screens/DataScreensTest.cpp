// The clearing, exchange and spreadsheet screens: driven by their controls' names, on both
// databases, with the message boxes answered by a recorder.
#include "../ExchangeSchool.h"
#include "../ShellTestSupport.h"
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "shell/DataClearing.h"
#include "shell/ImportExport.h"
#include "shell/Users.h"
#include "shell/screens/DataClearingScreen.h"
#include "shell/screens/ImportExportScreen.h"
#include "shell/screens/PupilImportScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace school::test {
namespace {

// Seeds the exchange school, sets the administrator password "secret" and builds a screen context
// on a second connection with every right and session "2026-27".
class DataScreensTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The counts the tests compare against come from this data: 5 Student rows, 10 MonthFee
        // rows, 1 StdSMS row and 1 session.
        makeExchangeSchool(db());
        setFirstAdminPassword(db(), QStringLiteral("secret"));
        // Export and import files are written in this temporary folder, so it has to exist.
        ASSERT_TRUE(dir.isValid());
        ctx.db = secondConnection();
        ctx.rights = UserRights::all();
        ctx.currentSession = QStringLiteral("2026-27");
        screen = std::make_unique<ScreenContext>(ScreenContext{ctx, nullptr});
    }
    qint64 count(const char* table)
    {
        // The table name is pasted into the SQL, so it is called only with literal names.
        return db().scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))).toLongLong();
    }
    QTemporaryDir dir;
    AppContext ctx;
    std::unique_ptr<ScreenContext> screen;
};

// ---- deleteData

TEST_P(DataScreensTest, ClearingShowsItsGroupsOnlyBehindTheAdministratorPassword)
{
    MessageRecorder messages;
    ui::DataClearingScreen w(*screen);
    // isVisible is false for every child of a window never shown, so this test shows the screen;
    // the others check isEnabled or isChecked instead.
    w.show();
    auto* panel = child<QGroupBox>(w, "fraGroups");
    auto* password = child<QLineEdit>(w, "txtPassword");
    EXPECT_TRUE(child<QLabel>(w, "lblPrompt")->text() == QStringLiteral("To Manage Data tables Please enter Adminintrator Password"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "cmdDelete")->isVisible());

    password->setText(QStringLiteral("secret"));
    // Return in the password box performs the login, as the button would.
    QTest::keyClick(password, Qt::Key_Return);   // Enter presses Login
    EXPECT_TRUE(panel->isVisible());
    // Every group, in the order they are deleted, ticked, saying what it takes.
    for (const ClearGroupInfo& g : clearGroups()) {
        auto* box = child<QCheckBox>(w, qPrintable(g.objectName));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), g.caption);
        EXPECT_TRUE(box->isChecked()) << g.objectName.toStdString();
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblTakes_") + g.objectName)->text(), g.takes);
    }
    EXPECT_EQ(child<QCheckBox>(w, "chkExam")->text(), QStringLiteral("Examination "));

    // A wrong password after a good one hides the groups again and says why.
    password->setText(QStringLiteral("wrong"));
    clickButton(&w, "cmdLogin");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(messages.lastText(), QStringLiteral("Password Invalid. Can not login"));
}

TEST_P(DataScreensTest, ClearingOneGroupAsksFirstAndTakesOnlyThatGroup)
{
    // The recorder starts by answering No to questions.
    MessageRecorder messages(false);
    ui::DataClearingScreen w(*screen);
    child<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("secret"));
    clickButton(&w, "cmdLogin");
    for (const ClearGroupInfo& g : clearGroups())
        child<QCheckBox>(&w, g.objectName)->setChecked(g.group == ClearGroup::Sms);

    clickButton(&w, "cmdDelete");   // answered No
    EXPECT_EQ(messages.lastTitle(), QStringLiteral("Delete"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Are you sure to delete the selected records?"));
    // Answered No: no run starts and the SMS row is still there.
    EXPECT_FALSE(w.running());
    EXPECT_EQ(count("StdSMS"), 1);

    messages.setAnswer(true);
    clickButton(&w, "cmdDelete");
    // The delete runs in the background; its button stays disabled until it ends, and qWaitFor
    // keeps events flowing for up to 30 seconds.
    EXPECT_TRUE(w.running());
    EXPECT_FALSE(child<QPushButton>(w, "cmdDelete")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 30000));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Task Completed."));
    // Only the ticked group went; pupils and fee rows are untouched.
    EXPECT_EQ(count("StdSMS"), 0);
    EXPECT_EQ(count("Student"), 5);
    EXPECT_EQ(count("MonthFee"), 10);
    EXPECT_TRUE(child<QPushButton>(w, "cmdDelete")->isEnabled());
}

TEST_P(DataScreensTest, ClearingSessionsWithoutTheAttendanceSaysWhyAndDeletesNothing)
{
    // An attendance row for the current session; unticking attendance while sessions stay ticked
    // makes the run refuse with an error and delete nothing.
    db().exec(QStringLiteral("insert into StdAttendance (STID, CNO, SchSession, Mont) values (1, 1, '2026-27', 'Apr-2026')"));
    MessageRecorder messages(true);
    ui::DataClearingScreen w(*screen);
    child<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("secret"));
    clickButton(&w, "cmdLogin");
    child<QCheckBox>(w, "chkAttendance")->setChecked(false);
    clickButton(&w, "cmdDelete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 30000));
    EXPECT_NE(messages.lastText(), QStringLiteral("Task Completed."));
    EXPECT_EQ(messages.messages.back().icon, ui::MessageIcon::Error);
    EXPECT_EQ(count("Student"), 5);
    // Both counts are unchanged, so nothing was deleted before the refusal.
    EXPECT_EQ(count("Sessions"), 1);
}

// ---- frmImportExport

TEST_P(DataScreensTest, ExchangeSidesFollowTheOptionAndNothingTickedSaysSo)
{
    MessageRecorder messages;
    ui::ImportExportScreen w(*screen);
    auto* source = child<QGroupBox>(w, "fraSource");
    auto* destination = child<QGroupBox>(w, "fraDestination");
    // Import is the default: the source side is enabled and the destination side not, and choosing
    // export swaps them.
    EXPECT_TRUE(child<QRadioButton>(w, "optImport")->isChecked());
    EXPECT_TRUE(source->isEnabled());
    EXPECT_FALSE(destination->isEnabled());
    child<QRadioButton>(w, "optExport")->setChecked(true);
    EXPECT_FALSE(source->isEnabled());
    EXPECT_TRUE(destination->isEnabled());
    // Users are never exported: no box for them on that side.
    EXPECT_EQ(w.findChild<QCheckBox*>(QStringLiteral("chkExportUsers")), nullptr);
    EXPECT_NE(w.findChild<QCheckBox*>(QStringLiteral("chkImportUsers")), nullptr);
    EXPECT_EQ(child<QCheckBox>(w, "chkExportStudents")->text(),
              QStringLiteral("Students (Classes, Sections, Sibling, Groups, Sessions, Withdawal)"));

    // With nothing ticked, each direction gives its own message before anything else is checked.
    clickButton(&w, "cmdExport");
    EXPECT_EQ(messages.lastTitle(), QStringLiteral("Record"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Select record to export."));
    child<QRadioButton>(w, "optImport")->setChecked(true);
    clickButton(&w, "cmdImport");
    EXPECT_EQ(messages.lastText(), QStringLiteral("Select record to Import."));

    child<QRadioButton>(w, "optExport")->setChecked(true);
    child<QCheckBox>(w, "chkExportSMS")->setChecked(true);
    // A destination in a folder that does not exist is refused even with the right password.
    child<QLineEdit>(w, "txtDestination")->setText(dir.filePath(QStringLiteral("missing/folder/x.sdb")));
    child<QLineEdit>(w, "txtAdminPassword")->setText(QStringLiteral("secret"));
    clickButton(&w, "cmdExport");
    EXPECT_EQ(messages.lastTitle(), QStringLiteral("Distination"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Distination does not exist."));
    // A valid path with a wrong password: no run starts and no file is written.
    child<QLineEdit>(w, "txtAdminPassword")->setText(QStringLiteral("wrong"));
    child<QLineEdit>(w, "txtDestination")->setText(dir.filePath(QStringLiteral("x.sdb")));
    clickButton(&w, "cmdExport");
    EXPECT_EQ(messages.lastText(), QStringLiteral("Password Invalid. Can not login"));
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.sdb"))));
}

TEST_P(DataScreensTest, ExportThenImportThroughTheScreenBringsTheGroupBack)
{
    MessageRecorder messages(true);
    ui::ImportExportScreen w(*screen);
    const QString file = dir.filePath(QStringLiteral("school.sdb"));
    // Snapshots taken before export; the import must bring back exactly these rows.
    const QStringList pupils = tableRows(db(), QStringLiteral("Student"));
    const QStringList pictures = tableRows(db(), QStringLiteral("StdPic"));
    child<QLineEdit>(w, "txtAdminPassword")->setText(QStringLiteral("secret"));
    child<QRadioButton>(w, "optExport")->setChecked(true);
    child<QCheckBox>(w, "chkExportStudents")->setChecked(true);
    child<QLineEdit>(w, "txtDestination")->setText(file);
    clickButton(&w, "cmdExport");
    // The run is on its own thread: the window is free and offers Cancel meanwhile.
    EXPECT_TRUE(w.running());
    EXPECT_TRUE(child<QPushButton>(w, "cmdCancel")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(w, "fraDestination")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 60000));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Task Completed.")) << messages.lastText().toStdString();
    EXPECT_FALSE(child<QPushButton>(w, "cmdCancel")->isEnabled());
    // The bar ends at 1000 when the run completes.
    EXPECT_EQ(child<QProgressBar>(w, "prgExchange")->value(), 1000);

    // One pupil changed and one picture removed after the export, so the import has something to
    // restore.
    db().exec(QStringLiteral("update Student set Name = 'Changed' where sTID = 2"));
    db().exec(QStringLiteral("delete from StdPic where STID = 3"));
    child<QRadioButton>(w, "optImport")->setChecked(true);
    child<QCheckBox>(w, "chkImportStudents")->setChecked(true);
    child<QLineEdit>(w, "txtSource")->setText(file);
    clickButton(&w, "cmdImport");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 60000));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Task Completed.")) << messages.lastText().toStdString();
    EXPECT_EQ(tableRows(db(), QStringLiteral("Student")), pupils);
    EXPECT_EQ(tableRows(db(), QStringLiteral("StdPic")), pictures);
    // The student import leaves the fee rows of those pupils in place.
    EXPECT_EQ(count("MonthFee"), 10);   // the fee rows of the pupils stayed
}

TEST_P(DataScreensTest, UsersAreImportedOnlyWhenTheAdministratorConfirms)
{
    MessageRecorder messages(true);
    ui::ImportExportScreen w(*screen);
    const QString file = dir.filePath(QStringLiteral("users.sdb"));
    // An exchange file with one user of another school.
    {
        ConnectionSettings s;
        s.sqlitePath = file;
        auto x = Db::open(s);
        x->exec(QStringLiteral("create table USR (UID integer, UName text, PW text)"));
        x->exec(QStringLiteral("insert into USR (UID, UName, PW) values (7, 'Visitor', 'pw')"));
        x->exec(QStringLiteral("create table UsrRight (UID integer, Sec integer)"));
    }
    const qint64 before = count("USR");
    child<QLineEdit>(w, "txtAdminPassword")->setText(QStringLiteral("secret"));
    child<QCheckBox>(w, "chkImportUsers")->setChecked(true);
    child<QLineEdit>(w, "txtSource")->setText(file);
    // The Users question is answered No: no run starts and no USR row is added.
    messages.setAnswer(false);
    clickButton(&w, "cmdImport");
    EXPECT_EQ(messages.lastTitle(), QStringLiteral("Users"));
    EXPECT_FALSE(w.running());
    EXPECT_EQ(count("USR"), before);
}

// ---- frmImportPupils

void writeCsv(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Student ID,Name,Father Name,Class,Section,DOB\n"
            "101,Amna Khan,Imran Khan,One,A,03/04/2016\n"
            "102,Bilal Shah,Asif Shah,Nine,,05/06/2016\n"
            "103,Sara Malik,Tariq Malik,One,A,31/02/2016\n"
            "104,\"Omar, Jr\",Hamid,One,A,\n"
            "2,Duplicate Pupil,Someone,One,A,01/01/2016\n");
}

TEST_P(DataScreensTest, SpreadsheetPreviewListsEveryRefusedRowAndImportsTheOthers)
{
    MessageRecorder messages(true);
    const QString path = dir.filePath(QStringLiteral("register.csv"));
    writeCsv(path);
    ui::PupilImportScreen w(*screen);
    child<QLineEdit>(w, "txtFile")->setText(path);
    clickButton(&w, "cmdRead");
    // The columns are guessed from the headings.
    EXPECT_EQ(child<QComboBox>(w, "cboMapName")->currentText(), QStringLiteral("Name"));
    EXPECT_EQ(child<QComboBox>(w, "cboMapDateOfBirth")->currentText(), QStringLiteral("DOB"));
    EXPECT_EQ(child<QComboBox>(w, "cboMapGender")->currentData().toInt(), -1);
    EXPECT_EQ(child<QComboBox>(w, "cboSession")->currentText(), QStringLiteral("2026-27"));
    // Import stays disabled until a preview has run.
    EXPECT_FALSE(child<QPushButton>(w, "cmdImport")->isEnabled());

    clickButton(&w, "cmdPreview");
    auto* grid = child<QTableWidget>(w, "grdPreview");
    ASSERT_EQ(grid->rowCount(), 5);
    // The refused rows first, each with its reason.
    QMap<int, QString> refused;
    // Column 0 is the file line, column 1 the verdict and column 2 the reason; refused rows come
    // first.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->item(r, 1)->text(), QStringLiteral("Refused"));
        refused[grid->item(r, 0)->text().toInt()] = grid->item(r, 2)->text();
    }
    EXPECT_EQ(refused.keys(), (QList<int>{3, 4, 6}));
    EXPECT_TRUE(refused[3].contains(QStringLiteral("Nine"))) << refused[3].toStdString();
    EXPECT_TRUE(refused[4].contains(QStringLiteral("31/02/2016"))) << refused[4].toStdString();
    EXPECT_TRUE(refused[6].contains(QStringLiteral("Duplicate ID 2"))) << refused[6].toStdString();
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("Accepted"));
    EXPECT_TRUE(child<QLabel>(w, "lblSummary")->text().startsWith(QStringLiteral("2 rows will be imported; 3 are refused")));
    child<QCheckBox>(w, "chkRefusedOnly")->setChecked(true);
    // The filter hides the two accepted rows.
    EXPECT_EQ(grid->rowCount(), 3);

    clickButton(&w, "cmdImport");
    EXPECT_EQ(messages.lastText(), QStringLiteral("2 pupils imported."));
    // 5 pupils before, plus the 2 accepted lines.
    EXPECT_EQ(count("Student"), 7);
    // The quoted field keeps its comma, and pupils take the session chosen in the box.
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from Student where sTID = 104")).toString(), QStringLiteral("Omar, Jr"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SchSession from Student where sTID = 101")).toString(), QStringLiteral("2026-27"));
    // Imported once: the preview is gone and the button with it.
    EXPECT_FALSE(child<QPushButton>(w, "cmdImport")->isEnabled());
}

TEST_P(DataScreensTest, SpreadsheetImportNeedsTheSaveRightOfAdmission)
{
    MessageRecorder messages(true);
    const QString path = dir.filePath(QStringLiteral("register.csv"));
    writeCsv(path);
    // Viewing admissions is allowed but not saving, so the preview works while import stays
    // disabled and no pupil is added.
    ctx.rights = UserRights();
    ctx.rights.set(Section::AdmissionWithdrawal, Right::View, true);
    ui::PupilImportScreen w(*screen);
    child<QLineEdit>(w, "txtFile")->setText(path);
    clickButton(&w, "cmdRead");
    clickButton(&w, "cmdPreview");
    EXPECT_EQ(child<QTableWidget>(w, "grdPreview")->rowCount(), 5);
    EXPECT_FALSE(child<QPushButton>(w, "cmdImport")->isEnabled());
    EXPECT_EQ(count("Student"), 5);
}

TEST_P(DataScreensTest, AFileThatIsNotASpreadsheetIsRefusedWithItsReason)
{
    MessageRecorder messages(true);
    const QString path = dir.filePath(QStringLiteral("register.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    ui::PupilImportScreen w(*screen);
    child<QLineEdit>(w, "txtFile")->setText(path);
    // The .xlsx name alone is not enough: loadFile reads the content, returns false and names the
    // reason.
    EXPECT_FALSE(w.loadFile());
    EXPECT_EQ(messages.lastTitle(), QStringLiteral("Import"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("The file is not an .xlsx workbook."));
}

// ---- pictures for the guide

TEST_P(DataScreensTest, Screenshots)
{
    // Only SQLite takes the pictures; mkpath makes sure their folder exists.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    MessageRecorder messages(true);
    QDir().mkpath(screenshotPath(QString()));

    ui::DataClearingScreen clearing(*screen);
    child<QLineEdit>(clearing, "txtPassword")->setText(QStringLiteral("secret"));
    clickButton(&clearing, "cmdLogin");
    // Two groups unticked so the picture shows both states.
    child<QCheckBox>(clearing, "chkSessions")->setChecked(false);
    child<QCheckBox>(clearing, "chkStaff")->setChecked(false);
    EXPECT_TRUE(grabScreen(&clearing, QStringLiteral("deleteData.png"), QSize(900, 640)));

    ui::ImportExportScreen exchange(*screen);
    child<QLineEdit>(exchange, "txtAdminPassword")->setText(QStringLiteral("secret"));
    child<QLineEdit>(exchange, "txtSource")->setText(QStringLiteral("/home/office/Transfer/branch-school.sdb"));
    child<QCheckBox>(exchange, "chkImportStudents")->setChecked(true);
    child<QCheckBox>(exchange, "chkImportFees")->setChecked(true);
    // The bar is set by hand so the picture shows a run in progress.
    child<QProgressBar>(exchange, "prgExchange")->setValue(400);
    EXPECT_TRUE(grabScreen(&exchange, QStringLiteral("frmImportExport.png"), QSize(1100, 560)));

    const QString path = dir.filePath(QStringLiteral("register.csv"));
    writeCsv(path);
    ui::PupilImportScreen pupils(*screen);
    child<QLineEdit>(pupils, "txtFile")->setText(path);
    clickButton(&pupils, "cmdRead");
    clickButton(&pupils, "cmdPreview");
    EXPECT_TRUE(grabScreen(&pupils, QStringLiteral("frmImportPupils.png"), QSize(1200, 560)));
}

// Each test runs once for each database dialect.
INSTANTIATE_DB_TEST_SUITE_P(DataScreensTest);

} // namespace
} // namespace school::test
