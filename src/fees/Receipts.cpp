#include "fees/Receipts.h"

#include "sms/SmsGateway.h"
#include "core/Options.h"
#include "core/InputLimits.h"
#include "store/ColumnLimits.h"

#include <QLocale>
#include <QStringList>

namespace school::fees {

namespace {

const std::array<MonthBoxInfo, kMonthBoxCount> kBoxes = {{
    {MonthBox::Admission, "RegF", "Admission Fee:", "txtRegF", true},
    {MonthBox::Promotion, "PromotF", "Promotion Fee:", "txtPromotF", true},
    {MonthBox::Tuition, "TutionF", "Tution Fee:", "txtTutionF", true},
    {MonthBox::Transport, "TransF", "Transport Fee:", "txtTransF", true},
    {MonthBox::Exam, "ExamF", "Exam Fee:", "txtExamF", true},
    {MonthBox::Sports, "SportF", "Sports Fee:", "txtSportF", true},
    {MonthBox::Event, "EventF", "Event Fee:", "txtEventF", true},
    {MonthBox::Computer, "CompF", "Computer Fee:", "txtCompF", true},
    {MonthBox::Security, "SecurityF", "Security Deposite:", "txtSecurityF", true},
    {MonthBox::Misc, "OtherF", "Miscellenious Fees:", "txtOtherF", false},
    {MonthBox::Previous, "Prev", "Previous Balance:", "txtPrev", false},
    {MonthBox::Stationery, "StatF", "Stationary:", "txtStatF", false},
    {MonthBox::LateFine, "LtFine", "Fine:", "txtLtFine", false},
    {MonthBox::Discount, "Disc", "Discount:", "txtDisc", false},
    {MonthBox::HostelFee, "HostelFee", "Hostel Dues:", "txtHostelFee", true},
    {MonthBox::HostelAdm, "HostelAdm", "Hostel Admission", "txtHostelAdm", true},
    {MonthBox::HostelProm, "HostelProm", "Hostel Promotion", "txtHostelProm", true},
    {MonthBox::Bise, "BISERegFee", "BISE Reg. Fee", "txtBISERegFee", true},
}};

constexpr qint64 kReceiptNumberLock = 640401;   // PostgreSQL advisory lock: receipt numbers

QString boxColumns()
{
    QStringList cols;
    for (const MonthBoxInfo& b : kBoxes)
        cols << identifier(QString::fromLatin1(b.column));
    return cols.join(QStringLiteral(", "));
}

QString likePattern(const QString& text)
{
    QString t = text.trimmed().toLower();
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Receipt numbers are checked and taken one workstation at a time. SQLite's write transaction
// already serialises them; PostgreSQL takes a lock held to the end of the transaction.
void lockReceiptNumbers(Db& db)
{
    if (db.isPostgres())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(?)"), {kReceiptNumberLock});
}

// The pupil's month rows, locked in SNO order before any is written, so that two workstations
// working on the same account queue instead of deadlocking.
void lockPupilRows(Db& db, qint64 stid)
{
    if (db.isPostgres())
        db.exec(QStringLiteral("select SNO from MonthFee where STID = ? order by SNO for update"), {stid});
}

// The bounds every entry shares (core/InputLimits.h, core/Money.h), with the receipt
// window's kind of message.
template <class Check>
void receiptBound(Check&& check)
{
    try {
        check();
    } catch (const Refusal& r) {
        throw ReceiptError(r.message(), r.title());
    }
}

void checkAmounts(std::initializer_list<std::pair<qint64, const char*>> amounts)
{
    for (const auto& [value, label] : amounts)
        receiptBound([&] { checkTypedAmount(value, QString::fromLatin1(label)); });
}

void checkReceiptNumber(Db& db, qint64 receiptNo)
{
    if (receiptNo <= 0)
        throw ReceiptError(QStringLiteral("Enter the receipt number, Please."), QStringLiteral("Receipt No"));
    receiptBound([&] { checkNumber(receiptNo, QStringLiteral("The receipt number")); });
    lockReceiptNumbers(db);
    if (receiptNumberUsed(db, receiptNo))
        throw ReceiptError(receiptNumberUsedMessage(receiptNo), QStringLiteral("Receipt No"));
}

void checkCommon(const UserRights& rights, const FeeContext& ctx, qint64 amount, const QDate& date)
{
    requireRight(rights, Section::FeeCollection, Right::Save);
    if (amount <= 0)
        throw ReceiptError(QStringLiteral("Enter received amount, Please"), QStringLiteral("Save"));
    if (!date.isValid())
        throw ReceiptError(QStringLiteral("Enter a valid receipt date, Please."), QStringLiteral("Date"));
    receiptBound([&] {
        checkTypedAmount(amount, QStringLiteral("The received amount"));
        checkDate(date, QStringLiteral("The receipt date"));
    });
    if (date != ctx.today)
        requireRight(rights, Section::FeeCollection, Right::Edit);
}

QString discountReasonToStore(qint64 discount, const QString& reason)
{
    if (discount <= 0)
        return QStringLiteral("..");
    const QString r = reason.trimmed();
    if (r.size() < 3)
        throw ReceiptError(QStringLiteral("Enter a valid Reason for discount Please."), QStringLiteral("Discount"));
    return r;
}

// CRNO (every receipt number of the month, in receipt order) and FRecpt (the first of them).
void writeReceiptNumbers(Db& db, qint64 stid, const QString& mont)
{
    const QVariantList numbers = db.column(QStringLiteral("select RecNo from RecDetail where STID = ? and Mont = ? "
                                                          "order by dat, SNO"),
                                           {stid, mont});
    QStringList parts;
    for (const QVariant& n : numbers)
        parts << QString::number(Money::unitsOf(n));
    const qint64 first = numbers.isEmpty() ? 0 : Money::unitsOf(numbers.front());
    db.exec(QStringLiteral("update MonthFee set CRNO = ?, FRecpt = ? where STID = ? and Mont = ?"),
            {parts.isEmpty() ? nullOf(QMetaType::QString) : QVariant(parts.join(QLatin1Char(','))), first, stid, mont});
}

struct Booked {
    qint64 receiptSno = 0;
    qint64 before = 0;
    qint64 after = 0;
};

// Adds the amount to the month row's Rec in the database, carries the balance forward and
// itemises the receipt. `rowUpdates` are further columns of the month row to set with it.
Booked bookAmount(Db& db, const FeeContext& ctx, qint64 stid, const QString& mont, qint64 amount, qint64 receiptNo,
                  const QDate& date, const QStringList& rowUpdates = {}, const QVariantList& rowBinds = {})
{
    QString sets = QStringLiteral("Rec = coalesce(Rec, 0) + ?, RecDate = ?");
    for (const QString& u : rowUpdates)
        sets += QStringLiteral(", ") + u;
    QVariantList binds{amount, date};
    binds += rowBinds;
    binds << stid << mont;
    if (db.execAffected(QStringLiteral("update MonthFee set %1 where STID = ? and Mont = ?").arg(sets), binds) != 1)
        throw ReceiptError(QStringLiteral("There is no fee of %1 for this student.").arg(mont), QStringLiteral("Save"));
    recalcFee(db, stid);

    Booked b;
    b.after = Money::unitsOf(db.scalar(QStringLiteral("select Bal from MonthFee where STID = ? and Mont = ?"), {stid, mont}));
    b.before = b.after + amount;
    b.receiptSno = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from RecDetail where STID = ?"), {stid}));
    db.exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {b.receiptSno, stid, mont, date, receiptNo, b.before, amount, b.after, ctx.session});
    writeReceiptNumbers(db, stid, mont);
    FeeEngine engine(db, ctx);
    if (mont == ctx.feeMonth)
        engine.rechainReceipts(stid);
    engine.refreshSessionPivot(stid, mont, ctx.session);
    return b;
}

struct PupilForSms {
    QString name;
    QString className;
    QString cellNo;
};

std::optional<PupilForSms> pupilForSms(Db& db, qint64 stid)
{
    const auto rows = db.rows(QStringLiteral("select Student.Name, Classes.Name, Student.CellNo from Student "
                                             "left join Classes on Classes.ClassID = Student.ClassID where Student.sTID = ?"),
                              {stid});
    if (rows.empty())
        return std::nullopt;
    return PupilForSms{rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString()};
}

SmsOutcome sendPaymentSms(const SmsRequest& req, qint64 stid, const PupilForSms& p, qint64 amount, qint64 balance)
{
    SmsOutcome o;
    o.stid = stid;
    if (!req.send)
        return o;
    o.text = receiptSmsText(req.signature, amount, p.name, p.className, balance);
    o.mobile = p.cellNo.trimmed();
    if (!sms::isValidMobile(o.mobile)) {
        o.problem = badMobileMessage();
        return o;
    }
    o.reply = sms::SendSms(o.text, o.mobile);
    o.queued = true;
    return o;
}

} // namespace

// ---- boxes and totals ----------------------------------------------------------------------

const std::array<MonthBoxInfo, kMonthBoxCount>& monthBoxes()
{
    return kBoxes;
}

const MonthBoxInfo& monthBoxInfo(MonthBox b)
{
    return kBoxes[std::size_t(b)];
}

qint64 MonthCharges::netTotal() const
{
    qint64 sum = hiddenFine;
    for (const MonthBoxInfo& b : kBoxes)
        sum += b.box == MonthBox::Discount ? -amount[std::size_t(b.box)] : amount[std::size_t(b.box)];
    return sum;
}

ReceiptTotals receiptTotals(const MonthCharges& charges, qint64 received, qint64 current)
{
    ReceiptTotals t;
    t.netTotal = charges.netTotal();
    t.received = received;
    t.netBalance = t.netTotal - received;
    t.current = current;
    t.balance = t.netBalance - current;
    return t;
}

// ---- open month, start-up ------------------------------------------------------------------

QString dueDateCaption(const QDate& due)
{
    return QStringLiteral("Due Date :     ") + (due.isValid() ? QLocale::c().toString(due, QStringLiteral("dd-MMM-yyyy")) : QString());
}

void prepareReceiptData(Db& db, const QString& session)
{
    Transaction tx(db);
    if (!session.isEmpty())
        db.exec(QStringLiteral("update MonthFee set SchSession = ? where SchSession is null"), {session});
    db.exec(QStringLiteral("update MonthFee set HostelFee = 0 where HostelFee is null"));
    db.exec(QStringLiteral("update MonthFee set DiscRem = '..' where DiscRem is null"));
    db.exec(QStringLiteral("update MonthFee set StatF = 0 where StatF is null"));
    tx.commit();
}

// ---- the pupil -------------------------------------------------------------------------------

std::optional<PupilSummary> pupilSummary(Db& db, qint64 stid)
{
    const auto rows = db.rows(QStringLiteral("select Student.sTID, Student.Name, Student.FName, Classes.Name, Sect.NAME, "
                                             "Student.CellNo, Student.Contact, Student.ACT, Student.ClassID, Student.SecID "
                                             "from Student left join Classes on Classes.ClassID = Student.ClassID "
                                             "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?"),
                              {stid});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows[0];
    PupilSummary p;
    p.stid = Money::unitsOf(r[0]);
    p.name = r[1].toString();
    p.fatherName = r[2].toString();
    p.className = r[3].toString();
    p.sectionName = r[4].toString();
    p.cellNo = r[5].toString();
    p.contact = r[6].toString();
    p.active = Money::unitsOf(r[7]) == 1;
    p.classId = Money::unitsOf(r[8]);
    p.secId = Money::unitsOf(r[9]);
    return p;
}

std::vector<qint64> matchingPupils(Db& db, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool isNumber = false;
    const qint64 id = t.toLongLong(&isNumber);
    const QVariantList ids = db.column(QStringLiteral("select StID from QStudent where StID = ? or lower(Name) like ? escape '\\' "
                                                      "order by StID"),
                                       {isNumber ? id : qint64(-1), likePattern(t)});
    std::vector<qint64> out;
    for (const QVariant& v : ids)
        out.push_back(Money::unitsOf(v));
    return out;
}

std::vector<Row> searchActivePupils(Db& db, const QString& text, bool byFatherName)
{
    const QString column = byFatherName ? QStringLiteral("FName") : QStringLiteral("Name");
    return db.rows(QStringLiteral("select StID, Name, FName, ClassName, SecName from QStudent "
                                  "where ACT = 1 and lower(%1) like ? escape '\\' order by Name, StID")
                       .arg(identifier(column)),
                   {likePattern(text)});
}

std::optional<qint64> neighbourPupil(Db& db, qint64 stid, bool next)
{
    const Lookup sno = db.lookup(QStringLiteral("select SNO from Student where sTID = ?"), {stid});
    if (!sno.hasValue())
        return std::nullopt;
    const QString sql = next ? QStringLiteral("select sTID from Student where ACT = 1 and SNO > ? order by SNO limit 1")
                             : QStringLiteral("select sTID from Student where ACT = 1 and SNO < ? order by SNO desc limit 1");
    const Lookup id = db.lookup(sql, {sno.value});
    if (!id.hasValue())
        return std::nullopt;
    return Money::unitsOf(id.value);
}

QString monthReceiptNumbers(Db& db, qint64 stid, const QString& mont, const QString& separator)
{
    const QVariantList numbers = db.column(QStringLiteral("select RecNo from RecDetail where STID = ? and Mont = ? "
                                                          "order by dat, SNO"),
                                           {stid, mont});
    if (numbers.isEmpty())
        return QStringLiteral("0");
    QStringList parts;
    for (const QVariant& n : numbers)
        parts << QString::number(Money::unitsOf(n));
    return parts.join(separator);
}

std::optional<MonthAccount> loadMonthAccount(Db& db, const FeeContext& ctx, qint64 stid)
{
    Transaction tx(db);
    const auto pupil = pupilSummary(db, stid);
    if (!pupil) {
        tx.commit();
        return std::nullopt;
    }
    recalcFee(db, stid);

    MonthAccount a;
    a.pupil = *pupil;
    a.mont = pupil->active ? ctx.feeMonth : QString();
    if (a.mont.isEmpty())
        a.mont = db.lookup(QStringLiteral("select Mont from MonthFee where STID = ? order by SNO desc limit 1"), {stid}).text();
    if (!a.mont.isEmpty()) {
        db.exec(QStringLiteral("update MonthFee set Rec = 0 where STID = ? and Mont = ? and Rec is null"), {stid, a.mont});
        db.exec(QStringLiteral("update MonthFee set Bal = coalesce(Gtotal, 0) - Rec where STID = ? and Mont = ? and Bal is null"),
                {stid, a.mont});
        const auto rows = db.rows(QStringLiteral("select %1, Fine, DiscRem, Rec, Gtotal, Bal from MonthFee "
                                                 "where STID = ? and Mont = ?")
                                      .arg(boxColumns()),
                                  {stid, a.mont});
        if (!rows.empty()) {
            const Row& r = rows[0];
            a.hasRow = true;
            for (int i = 0; i < kMonthBoxCount; ++i)
                a.charges.amount[std::size_t(i)] = Money::unitsOf(r[i]);
            a.charges.hiddenFine = Money::unitsOf(r[kMonthBoxCount]);
            a.discountReason = r[kMonthBoxCount + 1].toString();
            a.received = Money::unitsOf(r[kMonthBoxCount + 2]);
            a.gtotal = Money::unitsOf(r[kMonthBoxCount + 3]);
            a.balance = Money::unitsOf(r[kMonthBoxCount + 4]);
        }
        a.receiptNumbers = monthReceiptNumbers(db, stid, a.mont);
    } else {
        a.receiptNumbers = QStringLiteral("0");
    }
    a.admissionPaid = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from StdAdmission where STID = ? and SchSession = ?"),
                                        {stid, ctx.session}))
                      > 0;
    a.siblingGroup = siblingGroupOf(db, stid);
    tx.commit();
    return a;
}

QString previousRecordSql(bool)
{
    return QStringLiteral("select SNO, FRecpt as RNO, Mont, Total, Prev, Rec, Bal from MonthFee "
                          "where STID = ? and SNO >= ? order by SNO desc");
}

QVariantList previousRecordBinds(Db& db, qint64 stid, bool showAll)
{
    const qint64 last = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from MonthFee where STID = ?"), {stid}));
    return {stid, showAll ? qint64(0) : qMax<qint64>(0, last - 12)};
}

QString receiptRecordSql()
{
    return QStringLiteral("select SNO, RecNo as RNO, dat as Dat, Mont, Gtotal as GTotal, Rec, Bal from RecDetail "
                          "where STID = ? and SNO >= ? order by SNO desc");
}

QVariantList receiptRecordBinds(Db& db, qint64 stid)
{
    const qint64 last = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from RecDetail where STID = ?"), {stid}));
    return {stid, qMax<qint64>(0, last - 40)};
}

// ---- receipt numbers -----------------------------------------------------------------------------

qint64 nextReceiptNumber(Db& db)
{
    // Computed here, not by the database: max + 1 of the largest number overflows there.
    const qint64 largest = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(RecNo), 0) from RecDetail")));
    return largest >= kMaxNumber ? 0 : largest + 1;
}

bool receiptNumberUsed(Db& db, qint64 receiptNo)
{
    return Money::unitsOf(db.scalar(QStringLiteral("select count(*) from RecDetail where RecNo = ?"), {receiptNo})) > 0;
}

QString receiptNumberUsedMessage(qint64 receiptNo)
{
    return QStringLiteral("Receipt No. %1 has already been issued. Enter another receipt number.").arg(receiptNo);
}

// ---- SMS ---------------------------------------------------------------------------------------------

bool receiptSmsSwitch(Db& db)
{
    return Options::text(db, 3, Options::Column::Valu2).trimmed() == QLatin1String("1");
}

QString receiptSmsText(const QString& signature, qint64 amount, const QString& pupilName, const QString& className,
                       qint64 newBalance)
{
    return QStringLiteral("From: ") + signature.toUpper() + QStringLiteral(". Fee amount of Rs. ") + QString::number(amount)
           + QStringLiteral(" is received in account of ") + pupilName.toUpper() + QStringLiteral(" Class :") + className
           + QStringLiteral(": New Balance=") + QString::number(newBalance);
}

QString badMobileMessage()
{
    return QStringLiteral("Cell Number is not saved or is not in proper format. SMS cannot be sent.");
}

// ---- a payment -----------------------------------------------------------------------------------

PaymentResult postPayment(Db& db, const UserRights& rights, const FeeContext& ctx, const PaymentInput& in)
{
    checkCommon(rights, ctx, in.amount, in.date);
    checkAmounts({{in.misc, "Miscellaneous"}, {in.stationery, "Stationery"}, {in.lateFine, "Late fine"},
                  {in.discount, "Discount"}});
    receiptBound([&] { checkTextLengths(QStringLiteral("MonthFee"), {{"DiscRem", in.discountReason.trimmed(), QStringLiteral("Remarks")}}); });

    PaymentResult res;
    res.stid = in.stid;
    res.mont = in.mont;
    res.amount = in.amount;
    res.receiptNo = in.receiptNo;

    Transaction tx(db);
    const auto pupil = pupilForSms(db, in.stid);
    if (!pupil)
        throw ReceiptError(QStringLiteral("The student is not on roll. Can not save."), QStringLiteral("Student"));
    checkReceiptNumber(db, in.receiptNo);
    lockPupilRows(db, in.stid);

    const auto row = db.rows(QStringLiteral("select Disc, DiscRem from MonthFee where STID = ? and Mont = ?"), {in.stid, in.mont});
    if (row.empty())
        throw ReceiptError(QStringLiteral("There is no fee of %1 for this student.").arg(in.mont), QStringLiteral("Save"));
    // The discount box is always open on the window, but a discount is an adjustment: it is
    // written only with the Edit right and a reason, as the adjustment asks.
    QString reason = row[0][1].toString();
    if (in.discount != Money::unitsOf(row[0][0])) {
        requireRight(rights, Section::FeeCollection, Right::Edit);
        reason = discountReasonToStore(in.discount, in.discountReason);
    }

    const Booked b = bookAmount(db, ctx, in.stid, in.mont, in.amount, in.receiptNo, in.date,
                                {QStringLiteral("OtherF = ?"), QStringLiteral("StatF = ?"), QStringLiteral("LtFine = ?"),
                                 QStringLiteral("Disc = ?"), QStringLiteral("DiscRem = ?")},
                                {in.misc, in.stationery, double(in.lateFine), in.discount, reason});
    res.receiptSno = b.receiptSno;
    res.balanceBefore = b.before;
    res.balanceAfter = b.after;

    if (in.asAdmissionFee) {
        const bool paid = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from StdAdmission where STID = ? and SchSession = ?"),
                                            {in.stid, ctx.session}))
                          > 0;
        if (!paid) {
            db.exec(QStringLiteral("insert into StdAdmission (STID, SchSession, AdmDate, AdmFee) values (?, ?, ?, ?)"),
                    {in.stid, ctx.session, ctx.today, in.amount});
            res.admissionRecorded = true;
        }
    }
    res.receiptNumbers = db.lookup(QStringLiteral("select CRNO from MonthFee where STID = ? and Mont = ?"), {in.stid, in.mont}).text();
    tx.commit();

    // Only now that the payment is in the database does the parent hear of it.
    res.sms = sendPaymentSms(in.sms, in.stid, *pupil, in.amount, res.balanceAfter);
    return res;
}

// ---- the adjustment ------------------------------------------------------------------------------

void adjustMonth(Db& db, const UserRights& rights, const FeeContext& ctx, const AdjustmentInput& in)
{
    requireRight(rights, Section::FeeCollection, Right::Edit);
    for (const MonthBoxInfo& b : kBoxes)
        if (b.box != MonthBox::Previous)
            receiptBound([&] { checkTypedAmount(in.charges[b.box], QString::fromLatin1(b.caption)); });
    receiptBound([&] { checkTextLengths(QStringLiteral("MonthFee"), {{"DiscRem", in.discountReason.trimmed(), QStringLiteral("Remarks")}}); });
    Transaction tx(db);
    const auto pupil = pupilSummary(db, in.stid);
    if (!pupil || !pupil->active)
        throw ReceiptError(QStringLiteral("The student is not on roll. Can not save."), QStringLiteral("Student"));
    const QString reason = discountReasonToStore(in.charges[MonthBox::Discount], in.discountReason);
    lockPupilRows(db, in.stid);

    const auto stored = db.rows(QStringLiteral("select %1 from MonthFee where STID = ? and Mont = ?").arg(boxColumns()),
                                {in.stid, in.mont});
    if (stored.empty())
        throw ReceiptError(QStringLiteral("There is no fee of %1 for this student.").arg(in.mont), QStringLiteral("Update"));
    QStringList sets;
    QVariantList binds;
    for (const MonthBoxInfo& b : kBoxes) {
        if (b.box == MonthBox::Previous)
            continue;   // carried from the month before, never typed
        const qint64 value = in.charges[b.box];
        if (b.head && value != Money::unitsOf(stored[0][int(b.box)]))
            requireRight(rights, Section::FeeCreation, Right::Edit);
        sets << identifier(QString::fromLatin1(b.column)) + QStringLiteral(" = ?");
        binds << (b.box == MonthBox::LateFine ? QVariant(double(value)) : QVariant(value));
    }
    sets << QStringLiteral("DiscRem = ?");
    binds << reason << in.stid << in.mont;
    db.exec(QStringLiteral("update MonthFee set %1 where STID = ? and Mont = ?").arg(sets.join(QStringLiteral(", "))), binds);
    writeReceiptNumbers(db, in.stid, in.mont);
    recalcFee(db, in.stid);
    FeeEngine engine(db, ctx);
    if (in.mont == ctx.feeMonth)
        engine.rechainReceipts(in.stid);
    engine.refreshSessionPivot(in.stid, in.mont, ctx.session);
    tx.commit();
}

// ---- siblings ----------------------------------------------------------------------------------------

qint64 siblingGroupOf(Db& db, qint64 stid)
{
    return Money::unitsOf(db.lookup(QStringLiteral("select SBGID from Sibling where STID = ?"), {stid}).value);
}

std::vector<SiblingMember> siblingMembers(Db& db, qint64 group, const QString& mont)
{
    if (group == 0)
        return {};
    const QString sql = QStringLiteral("select StdSibling.STID, StdSibling.Name, StdSibling.FName, StdSibling.ClassName, "
                                       "StdSibling.SecName, StdSibling.cellNo, MonthFee.Bal from StdSibling "
                                       "inner join MonthFee on MonthFee.STID = StdSibling.STID "
                                       "where StdSibling.SBGID = ? and MonthFee.Mont = ? order by StdSibling.STID");
    auto rows = db.rows(sql, {group, mont});
    bool carried = false;
    for (const Row& r : rows)
        if (r[6].isNull()) {
            recalcFee(db, Money::unitsOf(r[0]));
            carried = true;
        }
    if (carried)
        rows = db.rows(sql, {group, mont});
    std::vector<SiblingMember> out;
    for (const Row& r : rows) {
        SiblingMember m;
        m.stid = Money::unitsOf(r[0]);
        m.name = r[1].toString();
        m.fatherName = r[2].toString();
        m.className = r[3].toString();
        m.sectionName = r[4].toString();
        m.cellNo = r[5].toString();
        m.balance = Money::unitsOf(r[6]);
        out.push_back(m);
    }
    return out;
}

QString SiblingTotals::caption() const
{
    return QStringLiteral("Sibling Total Fee : %1 (%2)").arg(total).arg(members.size());
}

SiblingTotals siblingLatestTotals(Db& db, qint64 group)
{
    SiblingTotals t;
    t.mont = db.lookup(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc limit 1")).text();
    if (t.mont.isEmpty() || group == 0)
        return t;
    t.members = siblingMembers(db, group, t.mont);
    for (const SiblingMember& m : t.members)
        t.total += m.balance;
    return t;
}

std::vector<qint64> splitSiblingPayment(qint64 amount, const std::vector<qint64>& balances)
{
    std::vector<qint64> shares(balances.size(), 0);
    qint64 left = qMax<qint64>(0, amount);
    for (std::size_t i = 0; i < balances.size(); ++i) {
        // A member in credit owes nothing: he must not hand his credit to the others.
        const qint64 owed = qMax<qint64>(0, balances[i]);
        const qint64 share = qMin(owed, left);
        shares[i] = share;
        left -= share;
    }
    if (!shares.empty())
        shares.back() += left;
    return shares;
}

SiblingPaymentResult postSiblingPayment(Db& db, const UserRights& rights, const FeeContext& ctx, const SiblingPaymentInput& in)
{
    checkCommon(rights, ctx, in.amount, in.date);
    if (in.group == 0)
        throw ReceiptError(QStringLiteral("This student is not in a sibling group."), QStringLiteral("Sibling"));

    SiblingPaymentResult res;
    std::vector<std::pair<PaymentResult, PupilForSms>> booked;
    Transaction tx(db);
    checkReceiptNumber(db, in.receiptNo);
    // Lock the members' rows first, then read the balances that the shares are worked out on.
    const QVariantList ids = db.column(QStringLiteral("select STID from StdSibling where SBGID = ? order by STID"), {in.group});
    for (const QVariant& id : ids)
        lockPupilRows(db, Money::unitsOf(id));
    const std::vector<SiblingMember> members = siblingMembers(db, in.group, in.mont);
    if (members.empty())
        throw ReceiptError(QStringLiteral("No member of this sibling group has a fee of %1.").arg(in.mont), QStringLiteral("Sibling"));
    std::vector<qint64> balances;
    qint64 total = 0;
    for (const SiblingMember& m : members) {
        balances.push_back(m.balance);
        total += m.balance;
    }
    const std::vector<qint64> shares = splitSiblingPayment(in.amount, balances);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (shares[i] <= 0)
            continue;
        const SiblingMember& m = members[i];
        const Booked b = bookAmount(db, ctx, m.stid, in.mont, shares[i], in.receiptNo, in.date);
        PaymentResult p;
        p.stid = m.stid;
        p.mont = in.mont;
        p.amount = shares[i];
        p.receiptNo = in.receiptNo;
        p.receiptSno = b.receiptSno;
        p.balanceBefore = b.before;
        p.balanceAfter = b.after;
        p.receiptNumbers = db.lookup(QStringLiteral("select CRNO from MonthFee where STID = ? and Mont = ?"), {m.stid, in.mont}).text();
        const auto who = pupilForSms(db, m.stid);
        booked.push_back({p, who.value_or(PupilForSms{m.name, m.className, m.cellNo})});
    }
    res.remainingBalance = total - in.amount;
    tx.commit();

    for (auto& [p, who] : booked) {
        p.sms = sendPaymentSms(in.sms, p.stid, who, p.amount, p.balanceAfter);
        res.payments.push_back(p);
    }
    return res;
}

// ---- the quick fee reference -----------------------------------------------------------------------

QStringList sessionsNewestFirst(Db& db)
{
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select SchSession from Sessions order by SNID desc")))
        out << v.toString();
    return out;
}

std::vector<Row> quickFeeSearch(Db& db, QuickSearchField field, QuickSearchStatus status, const QString& text)
{
    QString where;
    QVariantList binds;
    const QString t = text.trimmed();
    bool isNumber = false;
    const qint64 number = t.toLongLong(&isNumber);
    switch (field) {
    case QuickSearchField::Name: where = QStringLiteral("lower(Student.Name) like ? escape '\\'"); binds << likePattern(t); break;
    case QuickSearchField::FatherName:
        where = QStringLiteral("lower(Student.FName) like ? escape '\\'");
        binds << likePattern(t);
        break;
    case QuickSearchField::ClassName: where = QStringLiteral("lower(Classes.Name) like ? escape '\\'"); binds << likePattern(t); break;
    case QuickSearchField::Address:
        where = QStringLiteral("lower(Student.Address) like ? escape '\\'");
        binds << likePattern(t);
        break;
    case QuickSearchField::StudentId:
        if (!isNumber)
            return {};
        where = QStringLiteral("Student.sTID = ?");
        binds << number;
        break;
    case QuickSearchField::Contact:
        if (!isNumber)
            return {};
        where = QStringLiteral("(Student.Contact like ? or Student.CellNo like ?)");
        binds << likePattern(QString::number(number)) << likePattern(QString::number(number));
        break;
    }
    if (status == QuickSearchStatus::Active)
        where += QStringLiteral(" and Student.ACT = 1");
    else if (status == QuickSearchStatus::NonActive)
        where += QStringLiteral(" and coalesce(Student.ACT, 0) <> 1");
    return db.rows(QStringLiteral("select Student.sTID as StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                                  "Sect.NAME as SecName, Student.CellNo, Student.Contact, Student.Address from Student "
                                  "left join Classes on Classes.ClassID = Student.ClassID "
                                  "left join Sect on Sect.SecID = Student.SecID where %1 order by Student.Name, Student.sTID")
                       .arg(where),
                   binds);
}

bool quickSearchFirstThree(Db& db)
{
    return Options::number(db, 7, Options::Column::CHK, 0) == 1;
}

void setQuickSearchFirstThree(Db& db, bool on)
{
    Options::write(db, 7, Options::Column::CHK, on ? 1 : 0);
}

} // namespace school::fees
