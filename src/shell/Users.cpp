/*
 * Keeps the administrator password and the users' passwords, the users themselves and each user's
 * rights per section, and writes an audit line for every change inside the same transaction.
 * Passwords are stored as libsodium argon2 strings. Stored values that are not such strings are
 * compared as plain text, and the administrator's may also be Base64 of UTF-16LE. enterAdmin and
 * hashLegacyPasswords replace these with hashes. A new database goes through isFirstStart,
 * prepareAdminEntry and then createFirstStart or setFirstAdminPassword. Once a user is logged in,
 * refreshCurrentUser rereads the user's name and rights before each rights check.
 */
#include "shell/Users.h"
#include "core/AuditTrail.h"

#include "core/DataHelpers.h"
#include "core/InputLimits.h"
#include "core/Options.h"
#include "store/ColumnLimits.h"
#include "store/Schema.h"

#include <sodium.h>

namespace school {

namespace {

// This options row holds the administrator password: Des2 carries the tag "ADP" and Valu2 carries
// the password.
constexpr int kAdminOptionsRow = 5;

void ensureSodium()
{
    // The library is started only once. After a failure `ready` stays false, so every later call
    // throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not be started.");
}

bool sameText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // The lengths are compared first, then equal-length byte strings with sodium_memcmp, whose
    // time does not depend on where the bytes differ. Two empty texts count as equal.
    if (x.size() != y.size())
        return false;
    return x.isEmpty() || sodium_memcmp(x.constData(), y.constData(), std::size_t(x.size())) == 0;
}

// The administrator password of an earlier program: Base64 of its UTF-16LE bytes.
QString decodeLegacyAdminPassword(const QString& stored)
{
    // Decoding is strict. Text that is not valid Base64, or decodes to an odd number of bytes, is
    // returned as it stands and treated as plain text.
    const auto decoded = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % 2 != 0)
        return stored;
    const QByteArray& b = decoded.decoded;
    QString s;
    s.reserve(b.size() / 2);
    for (int i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(char16_t(quint8(b[i]) | (quint8(b[i + 1]) << 8))));
    return s;
}

// The stored administrator password; "" on a database without an options table. Any error
// is raised: a password that could not be read is never "no password".
QString storedAdminPassword(Db& db)
{
    // Without SysOP there is no password, so adminPasswordSet is false and enterAdmin refuses.
    if (!db.tableExists(QStringLiteral("SysOP")))
        return {};
    return db.lookup(QStringLiteral("select Valu2 from SysOP where SNO = ?"), {kAdminOptionsRow}).text();
}

bool legacyOptionsTable(Db& db)
{
    return db.tableExists(QStringLiteral("Sysinfo")) || db.tableExists(QStringLiteral("Info"));
}

qint64 userCount(Db& db)
{
    if (!db.tableExists(QStringLiteral("USR")))
        return 0;
    return CountRows(db, QStringLiteral("USR"));
}

void storeAdminPassword(Db& db, const QString& password)
{
    Transaction tx(db);
    // If row 5 does not exist yet, the options rows are seeded first so that the two writes have a
    // row to change.
    if (!db.lookup(QStringLiteral("select SNO from SysOP where SNO = ?"), {kAdminOptionsRow}).found())
        Options::seedRows(db);
    Options::write(db, kAdminOptionsRow, Options::Column::Des2, QStringLiteral("ADP"));
    // The password is trimmed before hashing. enterAdmin and changeAdminPassword trim what is
    // typed too, so leading and trailing spaces never matter.
    Options::write(db, kAdminOptionsRow, Options::Column::Valu2, hashPassword(password.trimmed()));
    tx.commit();
}

void insertRights(Db& db, int userId, int save, int edit, int del, int view)
{
    std::vector<QVariantList> rows;
    rows.reserve(kSectionCount);
    for (int s = 1; s <= kSectionCount; ++s)
        rows.push_back({userId, s, save, edit, del, view});
    // "do nothing" on conflict keeps any row already there. Called with zeros, this only fills in
    // sections that are missing and never lowers existing rights.
    db.execMany(QStringLiteral("insert into UsrRight (UsrID, Sect, SaV, Edt, DLT, Rpt) values (?, ?, ?, ?, ?, ?) "
                               "on conflict (UsrID, Sect) do nothing"),
                rows);
}

bool userNameTaken(Db& db, const QString& name, int exceptId)
{
    // Names are compared without regard to case. The user's own ID is excluded, so saving a user
    // under his current name is not refused.
    return db.lookup(QStringLiteral("select USRID from USR where lower(Name) = lower(?) and USRID <> ?"),
                     {name, exceptId})
        .found();
}

} // namespace

// ---- Password hashes ------------------------------------------------------------------------

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Each call makes a new string, carrying its own salt and limits, so verifyPassword needs
    // nothing else. The same password therefore hashes to a different text each time.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("There is not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool verifyPassword(const QString& stored, const QString& password)
{
    // A stored value without the argon2 prefix is compared with the typed password as plain text,
    // exactly and without trimming.
    if (!isPasswordHash(stored))
        return sameText(stored, password);
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

namespace {

// A line about a user or his rights: the user concerned is named in the key.
void auditUser(Db& db, const char* kind, const char* action, int userId, const QString& name, const QString& before,
               const QString& after)
{
    audit::Entry line;
    line.kind = QString::fromLatin1(kind);
    line.action = QString::fromLatin1(action);
    // Rights lines go to table UsrRight and all other lines to USR.
    line.table = QString::fromLatin1(kind == audit::kind::Rights ? "UsrRight" : "USR");
    // For example, user 7 named "clerk" gives the key "USRID 7 clerk". With userId 0, used for the
    // administrator, the key is the name alone.
    line.key = userId > 0 ? QStringLiteral("USRID %1 %2").arg(userId).arg(name).trimmed() : name;
    line.docNo = userId;
    line.before = before;
    line.after = after;
    audit::record(db, line);
}

// "SE-V": the rights of a section, a dash for each one missing.
QString rightLetters(const SectionRights& r)
{
    // For example, save and view only gives "S--V".
    return QString(r.save ? QLatin1Char('S') : QLatin1Char('-')) + (r.edit ? QLatin1Char('E') : QLatin1Char('-'))
           + (r.del ? QLatin1Char('D') : QLatin1Char('-')) + (r.view ? QLatin1Char('V') : QLatin1Char('-'));
}

} // namespace

// ---- The administrator ----------------------------------------------------------------------

bool adminPasswordSet(Db& db)
{
    return !storedAdminPassword(db).trimmed().isEmpty();
}

std::optional<AdminSession> enterAdmin(Db& db, const QString& typed)
{
    // An empty stored password never lets anyone in; it is set through the first-start steps
    // instead.
    const QString stored = storedAdminPassword(db).trimmed();
    if (stored.isEmpty())
        return std::nullopt;
    if (isPasswordHash(stored)) {
        if (!verifyPassword(stored, typed.trimmed()))
            return std::nullopt;
        return AdminSession();
    }
    // An old-style password is decoded and compared trimmed. On a match, the typed password is
    // stored again as a hash, so the next entry takes the hash path.
    if (!sameText(decodeLegacyAdminPassword(stored).trimmed(), typed.trimmed()))
        return std::nullopt;
    storeAdminPassword(db, typed);
    return AdminSession();
}

AdminPasswordChange changeAdminPassword(Db& db, const AdminSession&, const QString& oldPassword,
                                        const QString& newPassword, const QString& confirm)
{
    const QString stored = storedAdminPassword(db).trimmed();
    // The old password is checked in the same two forms as in enterAdmin, but here nothing is
    // rehashed.
    const bool oldOk = isPasswordHash(stored) ? verifyPassword(stored, oldPassword.trimmed())
                                              : sameText(decodeLegacyAdminPassword(stored).trimmed(), oldPassword.trimmed());
    if (!oldOk)
        return AdminPasswordChange::OldIncorrect;
    // The checks run in order: the old password, then the confirmation, then emptiness. The
    // results are reported in that order.
    if (newPassword != confirm)
        return AdminPasswordChange::ConfirmMismatch;
    if (newPassword.trimmed().isEmpty())
        return AdminPasswordChange::Empty;
    Transaction tx(db);
    storeAdminPassword(db, newPassword);
    // The audit records only that the password changed, never its text.
    auditUser(db, audit::kind::User, "Update", 0, QStringLiteral("Administrator"), {}, QStringLiteral("Password=changed"));
    tx.commit();
    return AdminPasswordChange::Changed;
}

QString adminPasswordChangeMessage(AdminPasswordChange result)
{
    switch (result) {
    case AdminPasswordChange::Changed: return QStringLiteral("Login Changed");
    case AdminPasswordChange::OldIncorrect: return QStringLiteral("Administrator Password in incorrect. Re-try please.");
    case AdminPasswordChange::ConfirmMismatch: return QStringLiteral("Confirm password does not match. Retry it please");
    case AdminPasswordChange::Empty: return QStringLiteral("The administrator password may not be empty.");
    }
    return {};
}

// ---- First start ----------------------------------------------------------------------------

bool isFirstStart(Db& db)
{
    // An options table of an earlier program means an older database, never a new one.
    if (legacyOptionsTable(db))
        return false;
    // A first start needs all three conditions: no older options table, no administrator password,
    // and no users.
    return !adminPasswordSet(db) && userCount(db) == 0;
}

bool prepareAdminEntry(Db& db, const std::function<bool()>& confirmOldVersion, QString* why)
{
    if (!legacyOptionsTable(db))
        return true;
    QString message;
    // The older table is converted only after confirmOldVersion agrees. A refusal or a failure
    // returns false, with Options' message in `why` when a place for it is given.
    if (!Options::renameLegacyTable(db, confirmOldVersion, &message)) {
        if (why)
            *why = message;
        return false;
    }
    return true;
}

QString adminPasswordMissingMessage()
{
    return QStringLiteral("This database has users but no administrator password. The administrator password "
                          "can be set only on a new database; restore the database from a backup to get it back.");
}

QString validateFirstStart(const FirstStartInput& in, bool needUser)
{
    // Only the administrator password is trimmed for the empty check. The user's password must
    // merely be non-empty and match its confirmation.
    if (in.adminPassword.trimmed().isEmpty())
        return QStringLiteral("Enter the administrator password please.");
    if (in.adminPassword != in.adminConfirm)
        return QStringLiteral("The administrator password and its confirmation do not match.");
    // With needUser false, only the administrator password and its confirmation are checked.
    if (!needUser)
        return {};
    if (in.userName.trimmed().isEmpty())
        return QStringLiteral("Enter User Name Please");
    if (in.userPassword.isEmpty())
        return QStringLiteral("Enter the user's password please.");
    if (in.userPassword != in.userConfirm)
        return QStringLiteral("The user's password and its confirmation do not match.");
    return {};
}

AdminSession createFirstStart(Db& db, const FirstStartInput& input)
{
    const QString problem = validateFirstStart(input);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    Transaction tx(db);
    // The schema is made and first start is checked again inside the transaction. If another
    // workstation finished first, this throws before commit and nothing of this call is kept.
    ensureSchema(db);
    if (!isFirstStart(db))
        throw std::logic_error("The administrator password or a user was set up meanwhile on another workstation. "
                               "Log in with them.");
    storeAdminPassword(db, input.adminPassword);
    const int id = int(NextNumber(db, QStringLiteral("USR"), QStringLiteral("USRID")));
    db.exec(QStringLiteral("insert into USR (USRID, Name, Address, PhNo, PW) values (?, ?, ?, ?, ?)"),
            {id, input.userName.trimmed(), QStringLiteral("ABC"), QStringLiteral("00"), hashPassword(input.userPassword)});
    // The first user gets save, edit, delete and view in every section.
    insertRights(db, id, 1, 1, 1, 1);
    auditUser(db, audit::kind::User, "Insert", id, input.userName.trimmed(), {},
              QStringLiteral("Name=%1; Rights=every right; Administrator password=set").arg(input.userName.trimmed()));
    tx.commit();
    return AdminSession();
}

AdminSession setFirstAdminPassword(Db& db, const QString& password)
{
    if (password.trimmed().isEmpty())
        throw std::invalid_argument("Enter the administrator password please.");
    Transaction tx(db);
    // Only a new database, empty of users, takes a first administrator password: on any other
    // it would hand users and rights to whoever found the Admin button.
    if (legacyOptionsTable(db))
        throw std::logic_error("This database was made by an older version of the program. Log in first, so that it "
                               "is upgraded, then enter the administrator password.");
    if (adminPasswordSet(db))
        throw std::logic_error("An administrator password is set already.");
    if (userCount(db) != 0)
        throw std::logic_error(adminPasswordMissingMessage().toStdString());
    // The schema is made only when SysOP or USR is missing.
    if (!db.tableExists(QStringLiteral("SysOP")) || !db.tableExists(QStringLiteral("USR")))
        ensureSchema(db);
    storeAdminPassword(db, password);
    tx.commit();
    return AdminSession();
}

// ---- Users ----------------------------------------------------------------------------------

std::vector<UserRecord> listUsers(Db& db)
{
    std::vector<UserRecord> out;
    const auto rows = db.rows(QStringLiteral("select USRID, Name, Address, PhNo from USR order by USRID"));
    for (const Row& r : rows)
        out.push_back({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString()});
    return out;
}

int nextUserId(Db& db)
{
    return int(NextNumber(db, QStringLiteral("USR"), QStringLiteral("USRID")));
}

std::optional<UserRecord> findUser(Db& db, int id)
{
    const auto rows = db.rows(QStringLiteral("select USRID, Name, Address, PhNo from USR where USRID = ?"), {id});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    return UserRecord{r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString()};
}

SaveUserResult saveUser(Db& db, const AdminSession&, const UserInput& input)
{
    SaveUserResult result;
    const QString name = input.name.trimmed();
    if (name.isEmpty()) {
        result.status = SaveUserResult::Status::NameEmpty;
        return result;
    }
    // An empty address is stored as "ABC" and an empty phone as "00". Non-empty ones are stored
    // untrimmed, while the name is always trimmed.
    const QString address = input.address.trimmed().isEmpty() ? QStringLiteral("ABC") : input.address;
    // A password made only of spaces is refused. An empty password means "keep the old one" when
    // updating and is refused when adding.
    if (!input.password.isEmpty() && input.password.trimmed().isEmpty()) {
        result.status = SaveUserResult::Status::PasswordEmpty;
        return result;
    }
    const QString phone = input.phone.trimmed().isEmpty() ? QStringLiteral("00") : input.phone;
    if (input.id != 0)
        checkNumber(input.id, QStringLiteral("The user number"), QStringLiteral("txtSNO"));
    // Lengths are checked before the transaction starts, so an input that is too long never opens
    // one.
    checkTextLengths(QStringLiteral("USR"), {{"Name", name, QStringLiteral("User Name"), QStringLiteral("txtName")},
                                             {"Address", address, QStringLiteral("Address"), QStringLiteral("txtAddress")},
                                             {"PhNo", phone, QStringLiteral("Phone Number"), QStringLiteral("txtPhNo")}});

    Transaction tx(db);
    // A given ID is used as it stands. When no user has that ID, a new user is inserted under it.
    const int id = input.id > 0 ? input.id : nextUserId(db);
    result.id = id;
    // This returns without commit, so nothing from the transaction is kept.
    if (userNameTaken(db, name, id)) {
        result.status = SaveUserResult::Status::NameTaken;
        return result;
    }
    const auto was = findUser(db, id);
    if (was) {
        db.exec(QStringLiteral("update USR set Name = ?, Address = ?, PhNo = ? where USRID = ?"), {name, address, phone, id});
        if (!input.password.isEmpty())
            db.exec(QStringLiteral("update USR set PW = ? where USRID = ?"), {hashPassword(input.password), id});
        result.status = SaveUserResult::Status::Updated;
        audit::Entry figures;
        figures.change(QStringLiteral("Name"), was->name, name).change(QStringLiteral("Address"), was->address, address)
            .change(QStringLiteral("PhNo"), was->phone, phone);
        if (!input.password.isEmpty())
            figures.value(QStringLiteral("Password"), QStringLiteral("changed"));
        auditUser(db, audit::kind::User, "Update", id, name, figures.before, figures.after);
    } else {
        if (input.password.isEmpty()) {
            result.status = SaveUserResult::Status::PasswordEmpty;
            return result;
        }
        db.exec(QStringLiteral("insert into USR (USRID, Name, Address, PhNo, PW) values (?, ?, ?, ?, ?)"),
                {id, name, address, phone, hashPassword(input.password)});
        // A new user gets the clerk's set of rights, never every right.
        ADDRights(db, id);
        result.status = SaveUserResult::Status::Added;
        auditUser(db, audit::kind::User, "Insert", id, name, {},
                  QStringLiteral("Name=%1; Address=%2; PhNo=%3; Rights=a clerk's set").arg(name, address, phone));
    }
    tx.commit();
    return result;
}

QString saveUserMessage(SaveUserResult::Status status)
{
    switch (status) {
    case SaveUserResult::Status::Added: return QStringLiteral("User saved.");
    case SaveUserResult::Status::Updated: return QStringLiteral("User saved.");
    case SaveUserResult::Status::NameEmpty: return QStringLiteral("Enter User Name Please");
    case SaveUserResult::Status::NameTaken: return QStringLiteral("A user with this name already exists.");
    case SaveUserResult::Status::PasswordEmpty: return QStringLiteral("Enter the user's password please.");
    }
    return {};
}

bool deleteUser(Db& db, const AdminSession&, int id)
{
    Transaction tx(db);
    const auto was = findUser(db, id);
    // The user's rights rows are deleted with the user. The result says whether a USR row was
    // removed, and the audit line is written only when the user existed.
    const int n = db.execAffected(QStringLiteral("delete from USR where USRID = ?"), {id});
    db.exec(QStringLiteral("delete from UsrRight where UsrID = ?"), {id});
    if (was)
        auditUser(db, audit::kind::User, "Delete", id, was->name, QStringLiteral("Name=%1").arg(was->name), {});
    tx.commit();
    return n > 0;
}

// ---- Rights rows ----------------------------------------------------------------------------

bool isDailySection(int section)
{
    // These six sections are the daily work that ADDRights opens to a new clerk.
    switch (Section(section)) {
    case Section::AdmissionWithdrawal:
    case Section::FeeCollection:
    case Section::GeneralSections:
    case Section::ExamResults:
    case Section::TestManagement:
    case Section::AttendanceComplaints:
        return true;
    default:
        return false;
    }
}

void ADDRights(Db& db, int userId)
{
    // A clerk's set: view and save in the daily work, nothing else until the administrator
    // grants it (no edit, no delete, no fee runs, no salaries, no database tools).
    std::vector<QVariantList> rows;
    rows.reserve(kSectionCount);
    for (int s = 1; s <= kSectionCount; ++s) {
        // For example, a daily section gets the row (save 1, edit 0, delete 0, view 1), and every
        // other section gets all zeros.
        const int daily = isDailySection(s) ? 1 : 0;
        rows.push_back({userId, s, daily, 0, 0, daily});
    }
    db.execMany(QStringLiteral("insert into UsrRight (UsrID, Sect, SaV, Edt, DLT, Rpt) values (?, ?, ?, ?, ?, ?) "
                               "on conflict (UsrID, Sect) do nothing"),
                rows);
}

void ADDRights2(Db& db, int userId, int section)
{
    // Section numbers outside 1 to kSectionCount are ignored without any error.
    if (section < 1 || section > kSectionCount)
        return;
    db.exec(QStringLiteral("insert into UsrRight (UsrID, Sect, SaV, Edt, DLT, Rpt) values (?, ?, 0, 0, 0, 0) "
                           "on conflict (UsrID, Sect) do nothing"),
            {userId, section});
}

UserRights loadUserRights(Db& db, int userId)
{
    {
        Transaction tx(db);
        // Rows for missing sections are filled in with zeros and committed before the read, so
        // every section has a row to read.
        insertRights(db, userId, 0, 0, 0, 0);
        tx.commit();
    }
    return UserRights::live(db, userId);
}

bool saveRights(Db& db, const AdminSession&, int userId, const UserRights& rights)
{
    Transaction tx(db);
    if (!db.lookup(QStringLiteral("select USRID from USR where USRID = ?"), {userId}).found())
        return false;
    // Missing rows are filled in first, so the update below reaches every section and `before`
    // shows zeros for sections that had no row.
    insertRights(db, userId, 0, 0, 0, 0);
    const UserRights before = UserRights::load(db, userId);
    std::vector<QVariantList> rows;
    for (int s = 1; s <= kSectionCount; ++s) {
        const SectionRights& r = rights.section(Section(s));
        // The values come first and the keys last, matching the order of the statement's
        // parameters.
        rows.push_back({int(r.save), int(r.edit), int(r.del), int(r.view), userId, s});
    }
    db.execMany(QStringLiteral("update UsrRight set SaV = ?, Edt = ?, DLT = ?, Rpt = ? where UsrID = ? and Sect = ?"),
                rows);
    audit::Entry figures;
    for (int s = 1; s <= kSectionCount; ++s) {
        const QString was = rightLetters(before.section(Section(s)));
        const QString now = rightLetters(rights.section(Section(s)));
        // Only sections whose letters changed are logged, and nothing is logged when none changed.
        if (was != now)
            figures.change(sectionCaption(Section(s)), was, now);
    }
    if (!figures.after.isEmpty()) {
        const auto who = findUser(db, userId);
        auditUser(db, audit::kind::Rights, "Update", userId, who ? who->name : QString(), figures.before, figures.after);
    }
    tx.commit();
    return true;
}

// ---- The logged-in user ---------------------------------------------------------------------

QString userRemovedMessage()
{
    return QStringLiteral("Your user name no longer exists: the administrator has deleted or renamed it. "
                          "Please log in again.");
}

UserRemovedError::UserRemovedError() : Refusal(QStringLiteral("Login"), userRemovedMessage()) {}

void refreshCurrentUser(AppContext& ctx)
{
    if (!ctx.db || !ctx.loggedIn())
        return;
    const Lookup name = ctx.db->lookup(QStringLiteral("select Name from USR where USRID = ?"), {ctx.currentUserId});
    // The user is found by ID, and the stored name must equal the logged-in name exactly, case
    // included. A deleted or renamed user loses all rights before the error is thrown.
    if (!name.found() || name.text() != ctx.currentUser) {
        ctx.rights = UserRights();
        throw UserRemovedError();
    }
    // Rights are reread on every call, so a change the administrator saves takes effect at the
    // user's next check.
    ctx.rights = UserRights::live(*ctx.db, ctx.currentUserId);
}

void checkRight(AppContext& ctx, Section section, Right right)
{
    // Each rights check rereads the database first, so it can throw UserRemovedError as well as a
    // rights error.
    refreshCurrentUser(ctx);
    requireRight(ctx.rights, section, right);
}

PasswordChange changeOwnPassword(Db& db, int userId, const QString& previous, const QString& newPassword,
                                 const QString& confirm)
{
    const Lookup stored = db.lookup(QStringLiteral("select PW from USR where USRID = ?"), {userId});
    if (!stored.found())
        throw UserRemovedError();
    // A NULL stored password can never be matched. The previous password is compared as typed,
    // without trimming.
    if (!stored.hasValue() || !verifyPassword(stored.text(), previous))
        return PasswordChange::PreviousInvalid;
    if (newPassword != confirm)
        return PasswordChange::ConfirmMismatch;
    if (newPassword.trimmed().isEmpty())
        return PasswordChange::Empty;
    Transaction tx(db);
    // The confirmation is hashed; it equals the new password by this point. If no row is changed,
    // the user was deleted after the lookup above.
    if (db.execAffected(QStringLiteral("update USR set PW = ? where USRID = ?"), {hashPassword(confirm), userId}) == 0)
        throw UserRemovedError();
    const auto who = findUser(db, userId);
    auditUser(db, audit::kind::User, "Update", userId, who ? who->name : QString(), {}, QStringLiteral("Password=changed"));
    tx.commit();
    return PasswordChange::Changed;
}

QString passwordChangeMessage(PasswordChange result)
{
    switch (result) {
    case PasswordChange::Changed: return QStringLiteral("Password changed successfully.");
    case PasswordChange::PreviousInvalid: return QStringLiteral("Previous Password Invalid. Retype it again please.");
    case PasswordChange::ConfirmMismatch: return QStringLiteral("New password did not confirme. Correct it please.");
    case PasswordChange::Empty: return QStringLiteral("Enter the new password please.");
    }
    return {};
}

int hashLegacyPasswords(Db& db)
{
    int changed = 0;
    Transaction tx(db);
    // Rows whose password is NULL are skipped. Those that are not hashes yet are hashed from their
    // plain text.
    const auto rows = db.rows(QStringLiteral("select USRID, PW from USR where PW is not null"));
    for (const Row& r : rows) {
        const QString pw = r[1].toString();
        if (isPasswordHash(pw))
            continue;
        db.exec(QStringLiteral("update USR set PW = ? where USRID = ?"), {hashPassword(pw), r[0]});
        ++changed;
    }
    const QString admin = storedAdminPassword(db).trimmed();
    if (!admin.isEmpty() && !isPasswordHash(admin)) {
        // The administrator password is decoded from its old form first, so the hash is made from
        // the password itself. A second run finds only hashes and returns 0.
        storeAdminPassword(db, decodeLegacyAdminPassword(admin));
        ++changed;
    }
    tx.commit();
    return changed;
}

} // namespace school
