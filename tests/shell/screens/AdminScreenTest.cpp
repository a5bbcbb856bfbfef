/*
 * Drives the administrator screen and the change-password screen offscreen, finding every widget
 * by its object name, against a database that SetUp seeds with a first start: administrator
 * password "Adm1n" and one user "Clerk" with password "s3cret". Most tests first open the locked
 * screen through the unlock helper, then click buttons and compare widget state with the rows read
 * back through the user, rights and password helpers. The fixture's MessageRecorder captures each
 * message box, so lastTitle and lastText check what was shown and setAnswer picks the reply to a
 * question box. INSTANTIATE_DB_TEST_SUITE_P runs every test once for each database dialect.
 */
#include "common/ScreenTest.h"
#include "../ShellTestSupport.h"

#include "core/DataHelpers.h"
#include "shell/Login.h"
#include "shell/Users.h"
#include "shell/screens/AdminScreen.h"
#include "shell/screens/ChangePasswordScreen.h"
#include "shell/screens/FirstStartDialog.h"
#include "core/Options.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace school;
using school::test::DbTest;
using school::test::MessageRecorder;
using school::ui::AdminScreen;

namespace {

using school::test::child;

void setText(QWidget* w, const char* name, const QString& text)
{
    // The result of child is dereferenced unchecked, so a wrong object name crashes here rather
    // than failing an expectation.
    child<QLineEdit>(w, name)->setText(text);
}

void click(QWidget* w, const QString& name)
{
    auto* b = child<QAbstractButton>(w, name);
    // ASSERT_NE in a void helper returns only from this helper, so a missing button fails the test
    // while the caller goes on.
    ASSERT_NE(b, nullptr);
    b->click();
}

// Each test gets a freshly seeded database plus a message recorder.
class AdminScreenTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A dialect the base fixture skipped has no database to seed.
        if (IsSkipped())
            return;
        // Tests rely on this order: user 1 is the seeded user, so the next free user number is 2.
        createFirstStart(db(), FirstStartInput{"Adm1n", "Adm1n", "Clerk", "s3cret", "s3cret"});
    }
    void unlock(AdminScreen& screen)
    {
        // Spaces around the password are accepted, so the unlock check trims the box; case is not
        // ignored, as the first test shows.
        setText(&screen, "txtAdminPW", " Adm1n ");
        click(&screen, "cmdAdminLogin");
        // On failure the last message text is printed, saying why the unlock was refused.
        ASSERT_TRUE(screen.unlocked()) << messages.lastText().toStdString();
    }
    // Lives as long as the fixture, so the messages of every screen in a test land in one list.
    MessageRecorder messages;
};

TEST_P(AdminScreenTest, TabsStayHiddenUntilTheAdministratorPasswordIsGiven)
{
    AdminScreen screen(db());
    EXPECT_EQ(screen.windowTitle(), "Administrator");
    auto* tabs = child<QTabWidget>(&screen, "tabAdmin");
    EXPECT_TRUE(tabs->isHidden());
    // The locked screen already holds three tabs in this order; tab index 2 is used later to reach
    // the rights page.
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Users");
    EXPECT_EQ(tabs->tabText(1), "Administrator Login");
    EXPECT_EQ(tabs->tabText(2), "User Rights");
    // One user exists after SetUp, so the form starts on the next free number.
    EXPECT_EQ(child<QLineEdit>(&screen, "txtSNO")->text(), "2");

    // Differs from the seeded password only in the case of the first letter, and is refused.
    setText(&screen, "txtAdminPW", "adm1n");
    click(&screen, "cmdAdminLogin");
    EXPECT_FALSE(screen.unlocked());
    EXPECT_TRUE(tabs->isHidden());
    EXPECT_EQ(messages.lastTitle(), "Login");
    EXPECT_EQ(messages.lastText(), "Password Invalid. Can not login");
    // Nothing can be written while locked.
    setText(&screen, "txtName", "Intruder");
    // click reaches the button even while its tab is hidden, so a user count still at 1 shows that
    // the screen itself refuses to write while locked.
    click(&screen, "cmdSave");
    EXPECT_EQ(CountRows(db(), "USR"), 1);

    unlock(screen);
    EXPECT_FALSE(tabs->isHidden());
}

TEST_P(AdminScreenTest, UsersAreAddedEditedAndDeletedOnTheUsersTab)
{
    AdminScreen screen(db());
    unlock(screen);
    auto* grid = child<QTableView>(&screen, "grdUsers");
    // Only the user seeded by SetUp.
    EXPECT_EQ(grid->model()->rowCount(), 1);

    // An empty name is refused with an error icon before anything is written.
    click(&screen, "cmdSave");   // no name
    EXPECT_EQ(messages.lastTitle(), "Name");
    EXPECT_EQ(messages.lastText(), "Enter User Name Please");
    EXPECT_EQ(messages.messages.back().icon, ui::MessageIcon::Error);

    // The surrounding spaces are trimmed on save (checked below) and the apostrophe is stored as
    // typed; the password keeps its inner space.
    setText(&screen, "txtName", " Sana O'Neil ");
    setText(&screen, "txtPassword", "pw 1");
    click(&screen, "cmdSave");
    // ASSERT, because the index-based steps below need the new row.
    ASSERT_EQ(grid->model()->rowCount(), 2) << messages.lastText().toStdString();
    EXPECT_EQ(child<QLineEdit>(&screen, "txtSNO")->text(), "2");
    // Address and phone were left blank, and after the save the form shows "ABC" and "00" in them.
    EXPECT_EQ(child<QLineEdit>(&screen, "txtAddress")->text(), "ABC");
    EXPECT_EQ(child<QLineEdit>(&screen, "txtPhNo")->text(), "00");
    EXPECT_EQ(findUser(db(), 2)->name, "Sana O'Neil");
    // A new user starts with a default rights set: save in fee collection but no edit there.
    EXPECT_TRUE(loadUserRights(db(), 2).can(Section::FeeCollection, Right::Save));
    EXPECT_FALSE(loadUserRights(db(), 2).can(Section::FeeCollection, Right::Edit));

    // A double click brings the row back; the password box stays empty and keeps the password.
    click(&screen, "cmdClear");
    // Clear moves the form to the next free number: 2 is taken now, so 3.
    EXPECT_EQ(child<QLineEdit>(&screen, "txtSNO")->text(), "3");
    // Row 1 is the new user and row 0 the seeded one; the signal is emitted directly instead of
    // simulating the mouse.
    emit grid->doubleClicked(grid->model()->index(1, 1));
    EXPECT_EQ(child<QLineEdit>(&screen, "txtSNO")->text(), "2");
    EXPECT_EQ(child<QLineEdit>(&screen, "txtName")->text(), "Sana O'Neil");
    EXPECT_EQ(child<QLineEdit>(&screen, "txtPassword")->text(), "");
    setText(&screen, "txtPhNo", "0300-1234567");
    // Saved with the password box still empty.
    click(&screen, "cmdSave");
    EXPECT_EQ(findUser(db(), 2)->phone, "0300-1234567");
    // The stored PW still verifies against "pw 1", so an empty box on an edit keeps the old
    // password.
    EXPECT_TRUE(verifyPassword(db().scalar("select PW from USR where USRID = 2").toString(), "pw 1"));

    // "Show Characters".
    auto* pw = child<QLineEdit>(&screen, "txtPassword");
    // The box masks by default; the check box switches it to plain echo.
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    click(&screen, "chkShowChars");
    EXPECT_EQ(pw->echoMode(), QLineEdit::Normal);

    // Delete asks first; No keeps the user.
    messages.setAnswer(false);
    click(&screen, "cmdDelete");
    // The first attempt is answered No, so the user must still exist afterwards.
    EXPECT_EQ(messages.lastText(), "Are you sure to delete this user?");
    EXPECT_TRUE(messages.messages.back().question);
    EXPECT_TRUE(findUser(db(), 2));
    messages.setAnswer(true);
    click(&screen, "cmdDelete");
    EXPECT_FALSE(findUser(db(), 2));
    // The delete also removes the user's UsrRight rows, and the grid drops back to the seeded user
    // alone.
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {2}), 0);
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_P(AdminScreenTest, RightsAreSavedFromTheCheckBoxes)
{
    // The second user is made through the data layer, not the screen; dereferencing enterAdmin
    // assumes the seeded administrator password is accepted.
    UserInput in;
    in.name = "Bilal";
    in.password = "x";
    ASSERT_EQ(saveUser(db(), *enterAdmin(db(), "Adm1n"), in).status, SaveUserResult::Status::Added);

    AdminScreen screen(db());
    unlock(screen);
    // Index 2 is the "User Rights" tab.
    child<QTabWidget>(&screen, "tabAdmin")->setCurrentIndex(2);
    auto* users = child<QComboBox>(&screen, "cboUser");
    ASSERT_EQ(users->count(), 2);
    // Each entry is the user number, a run of spaces, then the name.
    EXPECT_EQ(users->itemText(1), "2      Bilal");
    users->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so the test
    // emits it to load the user's boxes.
    emit users->activated(1);
    // The label now holds the chosen user's number, the user whose rights the save below writes.
    EXPECT_EQ(child<QLabel>(&screen, "lblUserNo")->text(), "2");
    // A new user: a clerk's set (save and view in the daily sections, no edit, no delete).
    EXPECT_TRUE(child<QCheckBox>(&screen, "chkSave5")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&screen, "chkSave2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&screen, "chkDelete5")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&screen, "chkEdit5")->isChecked());

    // The box suffixes are section numbers; the chkAll boxes set a whole column, suffix 1 for
    // sections 1 to 8 and suffix 2 for 9 to 16.
    click(&screen, "chkEdit3");          // one box
    click(&screen, "chkAllEdit2");       // edit in sections 9 to 16
    click(&screen, "chkAllView1");       // view in 1 to 8
    click(&screen, "chkSave1");          // off
    // Two clicks leave the all-delete box off again, and that last change clears delete in every
    // section from 9 to 16.
    click(&screen, "chkAllDelete2");     // the all-down box starts off: on...
    click(&screen, "chkAllDelete2");     // ...and off: no delete in 9 to 16
    // The all-edit box already ticked each edit box of 9 to 16 on screen, before any save.
    for (int s = 9; s <= 16; ++s)
        EXPECT_TRUE(child<QCheckBox>(&screen, QStringLiteral("chkEdit%1").arg(s))->isChecked()) << s;
    click(&screen, "cmdSaveRights");
    EXPECT_EQ(messages.lastTitle(), "Rights");
    EXPECT_EQ(messages.lastText(), "User Right saved.");

    // Loaded anew from the database, so the checks below test what was stored, not the boxes.
    const UserRights r = UserRights::load(db(), 2);
    EXPECT_FALSE(r.can(Section::AdmissionWithdrawal, Right::Save));
    EXPECT_FALSE(r.can(Section::FeeDefining, Right::Save));   // not in a clerk's set, and not ticked
    EXPECT_TRUE(r.can(Section::FeeCreation, Right::Edit));
    // Fee collection's edit box was never touched, so it keeps the default of no edit.
    EXPECT_FALSE(r.can(Section::FeeCollection, Right::Edit));
    for (int s = 1; s <= 8; ++s) {
        // Section(s) turns the number straight into the enum, so these loops rely on sections
        // being numbered 1 to 16.
        EXPECT_TRUE(r.can(Section(s), Right::View)) << s;
        EXPECT_FALSE(r.can(Section(s), Right::Delete)) << s;
    }
    for (int s = 9; s <= 16; ++s) {
        EXPECT_TRUE(r.can(Section(s), Right::Edit)) << s;
        EXPECT_FALSE(r.can(Section(s), Right::Delete)) << s;
    }
    // The first user's rights are untouched.
    EXPECT_TRUE(UserRights::load(db(), 1).can(Section::OtherAccounts, Right::Delete));

    // Choosing the other user shows his boxes, not the ones left on screen.
    users->setCurrentIndex(0);
    // Picking user 1 reloads the boxes from that user's stored rights, even though user 2's
    // chkSave1 and chkDelete12 were left unticked on screen.
    emit users->activated(0);
    EXPECT_TRUE(child<QCheckBox>(&screen, "chkSave1")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&screen, "chkDelete12")->isChecked());
}

TEST_P(AdminScreenTest, AdministratorPasswordIsChangedOnItsTab)
{
    AdminScreen screen(db());
    unlock(screen);
    // New and confirm already match here, so only the wrong old password can cause this refusal.
    setText(&screen, "txtOldPW", "wrong");
    setText(&screen, "txtNewPW", "Next1");
    setText(&screen, "txtConfirmPW", "Next1");
    click(&screen, "cmdSavePW");
    EXPECT_EQ(messages.lastTitle(), "Password");
    EXPECT_EQ(messages.lastText(), "Administrator Password in incorrect. Re-try please.");
    setText(&screen, "txtOldPW", "Adm1n");
    // Old password right now, confirmation different: the second check answers.
    setText(&screen, "txtConfirmPW", "Next2");
    click(&screen, "cmdSavePW");
    EXPECT_EQ(messages.lastText(), "Confirm password does not match. Retry it please");
    setText(&screen, "txtConfirmPW", "Next1");
    click(&screen, "cmdSavePW");
    EXPECT_EQ(messages.lastTitle(), "Login");
    EXPECT_EQ(messages.lastText(), "Login Changed");
    // A successful change also clears the old-password box.
    EXPECT_EQ(child<QLineEdit>(&screen, "txtOldPW")->text(), "");

    // A new screen reads the stored password: the old one is refused and the new one opens it.
    AdminScreen again(db());
    setText(&again, "txtAdminPW", "Adm1n");
    click(&again, "cmdAdminLogin");
    EXPECT_FALSE(again.unlocked());
    setText(&again, "txtAdminPW", "Next1");
    click(&again, "cmdAdminLogin");
    EXPECT_TRUE(again.unlocked());
}

TEST_P(AdminScreenTest, WithoutAnAdministratorPasswordOneIsChosenFirst)
{
    // Writes a null into row 5, column Valu2 of the options; after this, login on a database that
    // has users reports adminPasswordMissingMessage.
    Options::write(db(), 5, Options::Column::Valu2, nullOf(QMetaType::QString));
    {
        // A database with users: no first password, whatever is typed.
        AdminScreen withUsers(db());
        // Nothing was typed; the login is refused with the missing-password message and no prompt
        // for a new one.
        click(&withUsers, "cmdAdminLogin");
        EXPECT_FALSE(withUsers.unlocked());
        EXPECT_EQ(messages.lastText(), adminPasswordMissingMessage());
    }
    // UsrRight rows go first, then the users, leaving the database with no user at all.
    db().exec("delete from UsrRight");
    db().exec("delete from USR");
    AdminScreen screen(db());
    // With no users the login opens the first-start dialog modally, so the click below blocks in
    // its event loop; this zero-delay timer runs inside that loop, finds the dialog and fills it
    // in. ASSERT here returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<ui::FirstStartDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->adminOnly());
        // Asked for the administrator password only, so the user group stays hidden.
        EXPECT_TRUE(d->findChild<QWidget*>("grpUser")->isHidden());
        d->findChild<QLineEdit*>("txtAdminPW")->setText("Chief");
        d->findChild<QLineEdit*>("txtAdminConfirm")->setText("Chief");
        d->findChild<QPushButton*>("cmdSave")->click();
    });
    click(&screen, "cmdAdminLogin");
    // The dialog's save leads straight into an unlocked screen, and enterAdmin accepts the
    // password just chosen.
    EXPECT_TRUE(screen.unlocked()) << messages.lastText().toStdString();
    EXPECT_TRUE(enterAdmin(db(), "Chief"));
}

TEST_P(AdminScreenTest, ChangePasswordScreen)
{
    // A context of its own on a second connection, naming the user seeded by SetUp (id 1).
    AppContext ctx;
    ctx.db = secondConnection();
    ctx.currentUser = "Clerk";
    ctx.currentUserId = 1;
    ui::ChangePasswordScreen screen(ctx);
    EXPECT_EQ(screen.objectName(), "frmChangePW");
    EXPECT_EQ(screen.windowTitle(), "Change Password");
    EXPECT_EQ(child<QLabel>(&screen, "lblUser")->text(), "Clerk");
    // Counts emissions of userRemoved, checked at the end.
    QSignalSpy removed(&screen, &ui::ChangePasswordScreen::userRemoved);

    // A trailing space makes the previous password wrong: unlike the administrator login, this
    // screen does not trim.
    setText(&screen, "txtPrevPW", "s3cret ");
    setText(&screen, "txtNewPW", "n1");
    setText(&screen, "txtConfirmPW", "n1");
    click(&screen, "cmdSave");
    EXPECT_EQ(messages.lastTitle(), "Password");
    EXPECT_EQ(messages.lastText(), "Previous Password Invalid. Retype it again please.");
    setText(&screen, "txtPrevPW", "s3cret");
    setText(&screen, "txtConfirmPW", "n2");
    click(&screen, "cmdSave");
    EXPECT_EQ(messages.lastText(), "New password did not confirme. Correct it please.");
    setText(&screen, "txtConfirmPW", "n1");
    click(&screen, "cmdSave");
    EXPECT_EQ(messages.lastText(), "Password changed successfully.");
    // Read through the test's own connection, so the new password was stored, not just accepted.
    EXPECT_TRUE(verifyPassword(db().scalar("select PW from USR where USRID = 1").toString(), "n1"));

    // User 1 is deleted underneath the open screen; its next save reports the removed-user message
    // and emits userRemoved once.
    deleteUser(db(), *enterAdmin(db(), "Adm1n"), 1);
    setText(&screen, "txtPrevPW", "n1");
    setText(&screen, "txtNewPW", "n3");
    setText(&screen, "txtConfirmPW", "n3");
    click(&screen, "cmdSave");
    EXPECT_EQ(messages.lastText(), userRemovedMessage());
    EXPECT_EQ(removed.count(), 1);
}

// Runs each test once for each database dialect.
INSTANTIATE_DB_TEST_SUITE_P(AdminScreenTest);

} // namespace
