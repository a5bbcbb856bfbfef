/*
 * Tests user accounts against each database the suite is instantiated for: adding, editing and
 * deleting users, their per-section rights, the administrator password, a user's own password, and
 * what a logged-in user meets once his account is gone. Each parameterised test starts from a
 * database made by the first-start routine, which leaves one user with id 1 and an administrator
 * session kept in the fixture. A second connection stands for another workstation, so changes
 * written through db() must reach it through the database at its next check. The last two suites
 * need no database and cover password hashing and the first-start input checks.
 */
#include "common/DbFixture.h"

#include <set>

#include "core/DataHelpers.h"
#include "shell/Login.h"
#include "shell/Users.h"
#include "core/Options.h"
#include "store/Schema.h"

using namespace school;
using school::test::DbTest;

namespace {

// Fixture that builds the first-start database and keeps the administrator session every test
// passes to the user routines.
class UsersTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When the base skipped this run there is no database, so nothing is created.
        if (IsSkipped())
            return;
        // Arguments in order: administrator password, its confirmation, user name, user password,
        // its confirmation, the order FirstStartInputTest checks. The session goes into an
        // optional because a skipped run never makes one.
        admin.emplace(createFirstStart(db(), FirstStartInput{"Adm1n", "Adm1n", "Clerk", "s3cret", "s3cret"}));
    }
    int addUser(const QString& name, const QString& password)
    {
        UserInput in;
        in.name = name;
        in.password = password;
        // An input without an id adds a user. EXPECT rather than ASSERT because a helper returning
        // a value cannot use ASSERT.
        const SaveUserResult r = saveUser(db(), *admin, in);
        EXPECT_EQ(r.status, SaveUserResult::Status::Added);
        return r.id;
    }
    // The user logged in on this connection, as the running program has him.
    AppContext loggedIn(int id)
    {
        AppContext ctx;
        // The second connection stands for another workstation, so later writes through db() reach
        // this context only through the database.
        ctx.db = secondConnection();
        ctx.currentUser = findUser(*ctx.db, id)->name;
        ctx.currentUserId = id;
        // Rights are read once here; the deletion test shows checkRight still sees grants saved
        // after this point.
        ctx.rights = loadUserRights(*ctx.db, id);
        return ctx;
    }
    std::optional<AdminSession> admin;
};

TEST_P(UsersTest, NewUserGetsAClerksSetOfRights)
{
    UserInput in;
    // Both values are padded: the name is expected back trimmed, while the password is hashed as
    // typed, its spaces included.
    in.name = "  Fatima Noor ";
    in.password = " pw ";
    const SaveUserResult r = saveUser(db(), *admin, in);
    ASSERT_EQ(r.status, SaveUserResult::Status::Added);
    // The first-start user holds id 1, so the first added user gets 2.
    EXPECT_EQ(r.id, 2);
    const auto u = findUser(db(), 2);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, "Fatima Noor");
    // A blank address and phone are stored as these fillers.
    EXPECT_EQ(u->address, "ABC");
    EXPECT_EQ(u->phone, "00");
    EXPECT_TRUE(verifyPassword(db().scalar("select PW from USR where USRID = 2").toString(), " pw "));

    const UserRights rights = loadUserRights(db(), 2);
    // View and save in the daily work; no edit, no delete, and nothing in the sections of fee
    // runs, concessions, expenses, salaries or the other accounts.
    const std::set<Section> daily{Section::AdmissionWithdrawal, Section::FeeCollection, Section::GeneralSections,
                                  Section::ExamResults,         Section::TestManagement, Section::AttendanceComplaints};
    // Sections are numbered 1 to kSectionCount; each daily section grants View and Save only,
    // every other section grants nothing.
    for (int s = 1; s <= kSectionCount; ++s) {
        SCOPED_TRACE(s);
        const bool isDaily = daily.count(Section(s)) > 0;
        EXPECT_EQ(rights.can(Section(s), Right::Save), isDaily);
        EXPECT_FALSE(rights.can(Section(s), Right::Edit));
        EXPECT_FALSE(rights.can(Section(s), Right::Delete));
        EXPECT_EQ(rights.can(Section(s), Right::View), isDaily);
    }
    EXPECT_FALSE(rights.can(Section::StaffAccounts, Right::View));
    EXPECT_FALSE(rights.can(Section::FeeCreation, Right::Save));
    // One rights row per section, so a new user starts with a full set of rows.
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {2}), kSectionCount);
}

TEST_P(UsersTest, SavingAUserChecksTheNameAndKeepsThePasswordUnlessOneIsTyped)
{
    const int id = addUser("Ali", "first");
    UserInput empty;
    empty.name = "   ";
    // A name of spaces counts as empty once trimmed.
    EXPECT_EQ(saveUser(db(), *admin, empty).status, SaveUserResult::Status::NameEmpty);
    EXPECT_EQ(saveUserMessage(SaveUserResult::Status::NameEmpty), "Enter User Name Please");
    UserInput twin;
    twin.name = "ALI ";
    // Differs from the existing name only in case and a trailing space, yet is refused; a count of
    // 2 (the first-start user plus the one just added) shows nothing was added.
    EXPECT_EQ(saveUser(db(), *admin, twin).status, SaveUserResult::Status::NameTaken);
    EXPECT_EQ(CountRows(db(), "USR"), 2);

    UserInput edit;
    edit.id = id;
    edit.name = "Ali Raza";
    edit.address = "House 4, Street 'B'";
    edit.phone = "0300-1234567";
    // An input with an id updates; its password is left empty, so the stored hash stays and the
    // old password still verifies.
    ASSERT_EQ(saveUser(db(), *admin, edit).status, SaveUserResult::Status::Updated);
    const auto u = findUser(db(), id);
    EXPECT_EQ(u->name, "Ali Raza");
    EXPECT_EQ(u->address, "House 4, Street 'B'");
    const QString hash = db().scalar("select PW from USR where USRID = ?", {id}).toString();
    EXPECT_TRUE(verifyPassword(hash, "first"));

    // A typed password replaces the hash: the old one fails, the new one passes.
    edit.password = "second";
    ASSERT_EQ(saveUser(db(), *admin, edit).status, SaveUserResult::Status::Updated);
    const QString hash2 = db().scalar("select PW from USR where USRID = ?", {id}).toString();
    EXPECT_FALSE(verifyPassword(hash2, "first"));
    EXPECT_TRUE(verifyPassword(hash2, "second"));
    // Editing keeps the user's rights as they are.
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {id}), kSectionCount);
}

TEST_P(UsersTest, DeletingAUserTakesHisRightsToo)
{
    const int id = addUser("Temp", "x");
    EXPECT_TRUE(deleteUser(db(), *admin, id));
    EXPECT_FALSE(findUser(db(), id));
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {id}), 0);
    // A second delete of the same id returns false; user 1 is untouched.
    EXPECT_FALSE(deleteUser(db(), *admin, id));
    EXPECT_TRUE(findUser(db(), 1));
}

TEST_P(UsersTest, RightsAreSavedRowByRowAndMissingRowsAreAdded)
{
    const int id = addUser("Bilal", "x");
    // Drops the rows of sections above 10 so saveRights meets an incomplete set; the full count
    // afterwards shows missing rows are inserted, not only updated.
    db().exec("delete from UsrRight where UsrID = ? and Sect > 10", {id});
    UserRights r;
    r.set(Section::FeeCollection, Right::Edit, true);
    r.set(Section::Hostel, Right::View, true);
    r.set(Section::OtherAccounts, Right::Delete, true);
    ASSERT_TRUE(saveRights(db(), *admin, id, r));
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {id}), kSectionCount);
    // Every section and right read back, false ones included, must equal what was set.
    const UserRights back = UserRights::load(db(), id);
    for (int s = 1; s <= kSectionCount; ++s)
        for (Right x : {Right::Save, Right::Edit, Right::Delete, Right::View})
            EXPECT_EQ(back.can(Section(s), x), r.can(Section(s), x)) << s;
    // The user's other rows were not touched.
    EXPECT_TRUE(UserRights::load(db(), 1).can(Section::FeeCollection, Right::Save));

    deleteUser(db(), *admin, id);
    // For a user that no longer exists saveRights returns false and inserts no rows.
    EXPECT_FALSE(saveRights(db(), *admin, id, r));
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {id}), 0);
}

TEST_P(UsersTest, AdministratorPasswordChangesTakeEffectAtOnce)
{
    struct Case {
        const char* old;
        const char* fresh;
        const char* confirm;
        AdminPasswordChange expected;
        const char* message;
    };
    // The cases run in order on one database: the first three fail and leave the password
    // unchanged, so the fourth still gives the old one. The old password is trimmed before
    // comparing, so " Adm1n " passes, and a new password of spaces counts as empty.
    const Case cases[] = {
        {"wrong", "n1", "n1", AdminPasswordChange::OldIncorrect, "Administrator Password in incorrect. Re-try please."},
        {"Adm1n", "n1", "n2", AdminPasswordChange::ConfirmMismatch, "Confirm password does not match. Retry it please"},
        {"Adm1n", "  ", "  ", AdminPasswordChange::Empty, "The administrator password may not be empty."},
        {" Adm1n ", "N3w pass", "N3w pass", AdminPasswordChange::Changed, "Login Changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const AdminPasswordChange r = changeAdminPassword(db(), *admin, c.old, c.fresh, c.confirm);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(adminPasswordChangeMessage(r), c.message);
    }
    // The old password no longer opens; the new one does, with outer spaces trimmed at entry but
    // case kept, and an empty entry never opens.
    EXPECT_FALSE(enterAdmin(db(), "Adm1n"));
    EXPECT_TRUE(enterAdmin(db(), "N3w pass"));
    EXPECT_TRUE(enterAdmin(db(), "  N3w pass "));   // the administrator entry trims
    EXPECT_FALSE(enterAdmin(db(), "n3w pass"));
    EXPECT_FALSE(enterAdmin(db(), ""));
    // Option row 5 holds the administrator password (clearing its Valu2 later unsets it); after a
    // change its Des2 is expected to read this marker.
    EXPECT_EQ(Options::text(db(), 5, Options::Column::Des2), "ADP");
}

TEST_P(UsersTest, ChangingOwnPasswordTouchesOnlyThatUser)
{
    // Same password as user 1, so changing the wrong row would show in the last check.
    const int other = addUser("Other", "s3cret");   // the same password as Clerk
    // Unlike the administrator entry, the previous password is not trimmed: a trailing space
    // fails. The confirmation is case-sensitive and inner spaces are kept.
    EXPECT_EQ(changeOwnPassword(db(), 1, "s3cret ", "new", "new"), PasswordChange::PreviousInvalid);
    EXPECT_EQ(changeOwnPassword(db(), 1, "s3cret", "new", "New"), PasswordChange::ConfirmMismatch);
    EXPECT_EQ(changeOwnPassword(db(), 1, "s3cret", "n e w", "n e w"), PasswordChange::Changed);
    EXPECT_EQ(passwordChangeMessage(PasswordChange::Changed), "Password changed successfully.");
    EXPECT_EQ(passwordChangeMessage(PasswordChange::PreviousInvalid), "Previous Password Invalid. Retype it again please.");
    EXPECT_EQ(passwordChangeMessage(PasswordChange::ConfirmMismatch), "New password did not confirme. Correct it please.");
    EXPECT_TRUE(verifyPassword(db().scalar("select PW from USR where USRID = 1").toString(), "n e w"));
    EXPECT_TRUE(verifyPassword(db().scalar("select PW from USR where USRID = ?", {other}).toString(), "s3cret"));
}

TEST_P(UsersTest, AUserDeletedElsewhereIsToldAtHisNextWrite)
{
    const int id = addUser("Zara", "pw");
    // Zara has the new-user set: Save in this daily section, no Edit.
    AppContext zara = loggedIn(id);
    EXPECT_NO_THROW(checkRight(zara, Section::AdmissionWithdrawal, Right::Save));
    EXPECT_THROW(checkRight(zara, Section::AdmissionWithdrawal, Right::Edit), RightsError);

    // The administrator, on another workstation, grants edit: it counts at once.
    UserRights r = UserRights::load(db(), id);
    r.set(Section::AdmissionWithdrawal, Right::Edit, true);
    saveRights(db(), *admin, id, r);
    // The grant counts without a new login, so checkRight reads rights from the database rather
    // than only the copy made at login.
    EXPECT_NO_THROW(checkRight(zara, Section::AdmissionWithdrawal, Right::Edit));

    deleteUser(db(), *admin, id);
    // try/catch rather than EXPECT_THROW so the error's message can be compared too.
    try {
        checkRight(zara, Section::AdmissionWithdrawal, Right::Save);
        FAIL() << "no error for a deleted user";
    } catch (const UserRemovedError& e) {
        EXPECT_EQ(e.message(), userRemovedMessage());
    }
    EXPECT_THROW(refreshCurrentUser(zara), UserRemovedError);
    EXPECT_THROW(changeOwnPassword(*zara.db, id, "pw", "x", "x"), UserRemovedError);

    // A new user who gets the same number is not mistaken for her.
    const int again = addUser("Someone Else", "pw");
    // The id is reused, yet refreshCurrentUser still throws, so a matching id alone does not let
    // the old context through.
    EXPECT_EQ(again, id);
    EXPECT_THROW(refreshCurrentUser(zara), UserRemovedError);
}

// The first administrator password is set only on a database empty of users: on one with
// users it would hand their rights to whoever pressed the Admin button.
TEST_P(UsersTest, AdministratorPasswordAloneOnlyForADatabaseWithoutUsers)
{
    // Nulling Valu2 of option 5 removes the administrator password while the first-start user
    // remains.
    Options::write(db(), 5, Options::Column::Valu2, nullOf(QMetaType::QString));
    EXPECT_FALSE(adminPasswordSet(db()));
    EXPECT_FALSE(isFirstStart(db()));   // it has a user
    EXPECT_FALSE(enterAdmin(db(), ""));   // no password opens nothing
    // A blank password is refused before the check for existing users; a real one is refused
    // because users exist.
    EXPECT_THROW(setFirstAdminPassword(db(), "   "), std::invalid_argument);
    EXPECT_THROW(setFirstAdminPassword(db(), "Chief"), std::logic_error);
    EXPECT_FALSE(enterAdmin(db(), "Chief"));

    // With no users left the database counts as a first start.
    db().exec("delete from UsrRight");
    db().exec("delete from USR");
    EXPECT_TRUE(isFirstStart(db()));
    setFirstAdminPassword(db(), "Chief");
    EXPECT_TRUE(enterAdmin(db(), "Chief"));
    // A second set is refused and the first password still opens.
    EXPECT_THROW(setFirstAdminPassword(db(), "Other"), std::logic_error);
    EXPECT_TRUE(enterAdmin(db(), "Chief"));
}

// Runs every UsersTest case once for each database parameter the fixture provides.
INSTANTIATE_DB_TEST_SUITE_P(UsersTest);

TEST(PasswordHashTest, SaltedVerifiedAndNeverTheText)
{
    // Each hash is salted, so the same password hashes differently twice, and both still verify.
    const QString a = hashPassword("Same pass");
    const QString b = hashPassword("Same pass");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("$argon2id$"));
    EXPECT_FALSE(a.contains("Same pass"));
    EXPECT_TRUE(verifyPassword(a, "Same pass"));
    EXPECT_TRUE(verifyPassword(b, "Same pass"));
    EXPECT_FALSE(verifyPassword(a, "same pass"));
    EXPECT_FALSE(verifyPassword(a, ""));
    // A non-ASCII password round-trips through hashing.
    const QString unicode = hashPassword(QString::fromUtf8("p\u00e4ss \u0648\u0631\u0688"));
    EXPECT_TRUE(verifyPassword(unicode, QString::fromUtf8("p\u00e4ss \u0648\u0631\u0688")));
    // A password kept as text by an earlier program is compared exactly.
    EXPECT_FALSE(isPasswordHash("pw1"));
    // A stored value without the hash prefix is compared as plain text, exactly, so a trailing
    // space fails.
    EXPECT_TRUE(verifyPassword("pw1", "pw1"));
    EXPECT_FALSE(verifyPassword("pw1", "pw1 "));
    // A hash prefix alone is not enough; a malformed hash verifies nothing.
    EXPECT_FALSE(verifyPassword("$argon2id$garbage", "x"));
}

TEST(FirstStartInputTest, EveryBoxIsChecked)
{
    struct Case {
        FirstStartInput in;
        bool needUser;
        const char* message;
    };
    // The first failing box decides the message, administrator boxes first; boxes of spaces count
    // as empty. With needUser false the user boxes may stay empty.
    const Case cases[] = {
        {{"", "", "U", "p", "p"}, true, "Enter the administrator password please."},
        {{"  ", "  ", "U", "p", "p"}, true, "Enter the administrator password please."},
        {{"a", "b", "U", "p", "p"}, true, "The administrator password and its confirmation do not match."},
        {{"a", "a", " ", "p", "p"}, true, "Enter User Name Please"},
        {{"a", "a", "U", "", ""}, true, "Enter the user's password please."},
        {{"a", "a", "U", "p", "q"}, true, "The user's password and its confirmation do not match."},
        {{"a", "a", "U", "p", "p"}, true, ""},
        {{"a", "a", "", "", ""}, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateFirstStart(c.in, c.needUser), QString::fromUtf8(c.message)) << c.message;
}

} // namespace
