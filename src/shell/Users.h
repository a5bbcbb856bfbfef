// Users, their passwords and their rights in the sixteen sections, and the administrator
// password. Passwords are kept as argon2id hashes (libsodium's encoded form), never as text.
#pragma once

#include "core/AppContext.h"
#include "core/Db.h"
#include "core/Refusal.h"
#include "core/Rights.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace school {

// ---- Password hashes ----------------------------------------------------------------------

// An argon2id hash of the password's UTF-8 bytes. Throws std::runtime_error when the hash
// cannot be computed (out of memory).
QString hashPassword(const QString& password);
// True when `stored` is a hash that `password` matches. A stored value that is not a hash
// (a database written by an earlier program keeps passwords as text) is compared as text.
bool verifyPassword(const QString& stored, const QString& password);
bool isPasswordHash(const QString& stored);

// ---- The administrator --------------------------------------------------------------------

// The rights number of the administrator entry.
constexpr int kAdministratorId = -999;

struct FirstStartInput;

// Proof that the administrator password was given on this workstation. The functions that
// change users, rights or the administrator password ask for one.
class AdminSession {
public:
    AdminSession(const AdminSession&) = default;
private:
    AdminSession() = default;
    friend std::optional<AdminSession> enterAdmin(Db& db, const QString& typed);
    friend AdminSession createFirstStart(Db& db, const FirstStartInput& input);
    friend AdminSession setFirstAdminPassword(Db& db, const QString& password);
};

// True when options row 5 holds an administrator password.
bool adminPasswordSet(Db& db);
// The administrator entry: the typed text, trimmed, against the stored password (trimmed when
// it was set). A password still in the earlier Base64 form is replaced by its hash on success.
std::optional<AdminSession> enterAdmin(Db& db, const QString& typed);

enum class AdminPasswordChange { Changed, OldIncorrect, ConfirmMismatch, Empty };
// "Administrator Password in incorrect. Re-try please.", "Confirm password does not match. Retry
// it please", or "Login Changed" (title "Login"); the others are titled "Password".
AdminPasswordChange changeAdminPassword(Db& db, const AdminSession& admin, const QString& oldPassword,
                                        const QString& newPassword, const QString& confirm);
QString adminPasswordChangeMessage(AdminPasswordChange result);

// ---- First start --------------------------------------------------------------------------

// A new database: no administrator password, no user and no options table of an earlier
// program. Every query raises on error, so a failure never reads as a new database.
bool isFirstStart(Db& db);
// Before the Admin button looks at the administrator password: an options table of an earlier
// program is renamed (`confirmOldVersion` is asked before the oldest form is converted). False,
// with the reason, when it was not.
bool prepareAdminEntry(Db& db, const std::function<bool()>& confirmOldVersion, QString* why = nullptr);
// Shown by the Admin button on a database that has users but no administrator password.
QString adminPasswordMissingMessage();

struct FirstStartInput {
    QString adminPassword;
    QString adminConfirm;
    QString userName;
    QString userPassword;
    QString userConfirm;
};
// The message to show, or "" when the input can be used.
QString validateFirstStart(const FirstStartInput& input, bool needUser = true);
// Creates the tables of a new database when missing, stores the administrator password and
// adds the first user with every right, in one transaction. Throws DbError, or
// std::invalid_argument with the message of validateFirstStart().
AdminSession createFirstStart(Db& db, const FirstStartInput& input);
// The administrator password alone, on a new database that has no user yet (throws
// std::invalid_argument when empty; std::logic_error when one is set already, when the database
// has users, or when it still has an options table of an earlier program).
AdminSession setFirstAdminPassword(Db& db, const QString& password);

// ---- Users --------------------------------------------------------------------------------

struct UserRecord {
    int id = 0;
    QString name;
    QString address;
    QString phone;
};

std::vector<UserRecord> listUsers(Db& db);
int nextUserId(Db& db);
std::optional<UserRecord> findUser(Db& db, int id);

struct UserInput {
    int id = 0;               // 0: the next number
    QString name;             // trimmed on saving; must not be empty
    QString address;          // "ABC" when empty
    QString phone;            // "00" when empty
    QString password;         // not trimmed; on an existing user an empty box keeps the password;
                              // a new user needs one, and one of blanks only is refused
};

struct SaveUserResult {
    enum class Status { Added, Updated, NameEmpty, NameTaken, PasswordEmpty };
    Status status = Status::Added;
    int id = 0;
};
// Adds or updates a user in one transaction; a new user gets ADDRights.
// "Enter User Name Please" (title "Name") for an empty name.
SaveUserResult saveUser(Db& db, const AdminSession& admin, const UserInput& input);
QString saveUserMessage(SaveUserResult::Status status);

// Deletes the user and his rights rows in one transaction. False when there was no such user.
bool deleteUser(Db& db, const AdminSession& admin, int id);

// ---- Rights rows --------------------------------------------------------------------------

// Sixteen rows for a new user: save, delete and view in every section, no edit.
// A new user's rights: a clerk's set, View and Save in the daily sections (Admission and
// Withdrawal, Fee Collection, General Sections, Exam Results, Test Management, Attendance and
// Complaints), nothing in the others.
bool isDailySection(int section);
void ADDRights(Db& db, int userId);
// One row with no rights, when the user has none for the section.
void ADDRights2(Db& db, int userId, int section);
// The user's rights, live (read again before every write); missing rows are added first, with
// no rights.
UserRights loadUserRights(Db& db, int userId);
// The administrator screen's rights tab: missing rows added, then the sixteen rows written,
// all in one transaction. False when the user no longer exists (nothing is written).
bool saveRights(Db& db, const AdminSession& admin, int userId, const UserRights& rights);

// ---- The logged-in user ------------------------------------------------------------------

// Shown to a user whom the administrator deleted while he was logged in.
QString userRemovedMessage();

// A refusal (title "Login") the screens tell apart: the user is logged off.
class UserRemovedError : public Refusal {
public:
    UserRemovedError();
};

// Reloads the logged-in user's rights from the database, so that the administrator's changes
// count at once; throws UserRemovedError when the user no longer exists.
void refreshCurrentUser(AppContext& ctx);
// refreshCurrentUser, then requireRight: the check to run before a write.
void checkRight(AppContext& ctx, Section section, Right right);

enum class PasswordChange { Changed, PreviousInvalid, ConfirmMismatch, Empty };
// The Change Password screen: the previous password must match the stored one exactly.
// Throws UserRemovedError when the user is gone.
PasswordChange changeOwnPassword(Db& db, int userId, const QString& previous, const QString& newPassword,
                                 const QString& confirm);
// "Password changed successfully.", "Previous Password Invalid. Retype it again please.",
// "New password did not confirme. Correct it please." (title "Password").
QString passwordChangeMessage(PasswordChange result);

// Replaces every password still kept as text (an older database) by its hash.
int hashLegacyPasswords(Db& db);

} // namespace school
