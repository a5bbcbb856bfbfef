/*
 * Records a short, fixed series of edits in the audit trail of a freshly built demo school.
 * DemoTrailActor names the demo user at the front desk on the connection for as long as it lives.
 * makeDemoAudit runs inside its own Transaction and switches the named actor between the
 * administrator at the office and the user at the front desk before each edit, which it makes
 * through the rights and fee functions. It counts the trail rows before and after, and returns the
 * difference as the number of rows its edits added. At the end it names the user at the front desk
 * again, so anything that runs after it is recorded as that user.
 */
#include "shell/DemoAudit.h"

#include "core/AuditTrail.h"
#include "core/Money.h"
#include "fees/Concessions.h"
#include "fees/Receipts.h"
#include "shell/Users.h"

namespace school::demo {

namespace {

const QString kFrontDesk = QStringLiteral("FRONT-DESK");
const QString kOffice = QStringLiteral("OFFICE-SERVER");

} // namespace

DemoTrailActor::DemoTrailActor(Db& db, const QString& userName) : m_db(db)
{
    // A blank or all-space user name is recorded as "demo", the same fallback the builder uses for
    // the login name.
    audit::setActor(db, {userName.trimmed().isEmpty() ? QStringLiteral("demo") : userName.trimmed(), kFrontDesk});
}

DemoTrailActor::~DemoTrailActor()
{
    // Drops the actor that the constructor set on the same connection.
    audit::forgetActor(m_db);
}

int makeDemoAudit(Db& db, const UserRights& rights, const QString& session, const QString& openMonth, const QDate& today,
                  const QString& adminPassword, const QString& userName)
{
    Transaction tx(db);
    // The trail is counted before and after, not call by call, so the result covers every row that
    // the rights and fee functions write, however many that is.
    const qint64 before = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from AuditTrail")));
    const auto admin = enterAdmin(db, adminPassword);
    const auto userId = db.lookup(QStringLiteral("select USRID from USR where Name = ?"), {userName});
    // Two pupils of the open month that owe something, the first by number.
    const QVariantList pupils = db.column(QStringLiteral("select MonthFee.STID from MonthFee inner join Student on "
                                                         "Student.STID = MonthFee.STID where MonthFee.Mont = ? and "
                                                         "Student.ACT = 1 and MonthFee.Bal > 1000 order by MonthFee.STID limit 2"),
                                          {openMonth});
    // If the administrator cannot be entered, the user is not found, or fewer than two active
    // pupils owe more than 1000 in the open month, nothing is edited. The transaction is still
    // committed and 0 is returned.
    if (!admin || !userId.hasValue() || pupils.size() < 2) {
        tx.commit();
        return 0;
    }
    const int uid = int(userId.toInt());
    const fees::FeeContext ctx{session, openMonth, today};
    const auto as = [&](const QString& who, const QString& where) { audit::setActor(db, {who, where}); };

    // The administrator lets the clerk give discounts and concessions.
    as(QStringLiteral("Administrator"), kOffice);
    UserRights granted = UserRights::load(db, uid);
    granted.set(Section::FeeCollection, Right::Edit, true);
    granted.set(Section::FeeConcession, Right::Save, true);
    granted.set(Section::FeeConcession, Right::Edit, true);
    granted.set(Section::FeeConcession, Right::View, true);
    saveRights(db, *admin, uid, granted);

    // The clerk grants a discount on the first pupil's month, and a concession to the second.
    as(userName, kFrontDesk);
    const qint64 first = Money::unitsOf(pupils[0]);
    const qint64 second = Money::unitsOf(pupils[1]);
    auto account = fees::loadMonthAccount(db, ctx, first);
    if (account && account->hasRow) {
        fees::AdjustmentInput in{first, openMonth, account->charges, QStringLiteral("Father lost his job: waiver for this month")};
        // The charges are sent back as loaded, with only the discount box raised by 500.
        in.charges[fees::MonthBox::Discount] += 500;
        fees::adjustMonth(db, rights, ctx, in);
    }
    // A pupil with no concession on record starts from an empty one.
    fees::Concession c = fees::Concessions::load(db, second).value_or(fees::Concession{});
    c.head(fees::ConcessionHead::Exam) = {QStringLiteral("Half"), 150};
    c.reason = QStringLiteral("Staff child");
    fees::Concessions::save(db, rights, second, c);

    // The administrator withdraws the discount: the waiver was not approved.
    as(QStringLiteral("Administrator"), kOffice);
    account = fees::loadMonthAccount(db, ctx, first);
    if (account && account->hasRow) {
        fees::AdjustmentInput in{first, openMonth, account->charges, QStringLiteral("Waiver not approved by the principal")};
        // Takes the 500 off again, clamped at 0: a discount of 300 becomes 0, not −200.
        in.charges[fees::MonthBox::Discount] = qMax<qint64>(0, in.charges[fees::MonthBox::Discount] - 500);
        fees::adjustMonth(db, rights, ctx, in);
    }
    // Leaves the trail naming the user at the front desk again, as DemoTrailActor set it.
    as(userName, kFrontDesk);
    const qint64 after = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from AuditTrail")));
    tx.commit();
    return int(after - before);
}

} // namespace school::demo
