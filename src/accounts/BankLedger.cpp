/*
 * Keeps the bank list (Bank) and each bank's statement of entries (BStat), where every entry
 * stores a running balance. Each entry writer takes the ledger lock inside a transaction and
 * writes the entry with Bal 0 or unchanged. recomputeBankBalances then rewrites the balances of
 * each bank touched from the amounts, in date-then-number order. A withdrawal whose tax is not
 * zero gets a companion tax entry numbered right after it, and editing and deleting keep the two
 * in step. Amounts are held to two decimals through bankCents. checkBankLedgers redoes the running
 * sums to report any drift.
 */
#include "accounts/BankLedger.h"
#include "core/AuditTrail.h"

#include "core/InputLimits.h"
#include "store/ColumnLimits.h"

#include <tuple>

namespace school::accounts {

namespace {

// Serialises the writers of the ledger on PostgreSQL (SQLite's write transaction already does):
// entry numbers are unique over every bank, and the balances are rewritten from the rows read.
void lockBankLedger(Db& db)
{
    if (db.isPostgres())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(current_schema() || ':bankledger'), 0)"));
}

qint64 bankCents(Money m)
{
    // Rounds scaled money to hundredths, dividing by the scale steps per paisa; 12.34 becomes
    // 1234.
    return Money::roundDiv(m.scaled(), Money::kScale / 100);
}

Money fromCents(qint64 cents)
{
    // The inverse of bankCents: 1234 becomes 12.34 exactly.
    return Money::fromScaled(cents * (Money::kScale / 100));
}

// What the REAL columns receive: the amount in units with at most two decimals.
QVariant bankValue(Money m)
{
    return QVariant(double(bankCents(m)) / 100.0);
}

Refusal bankBoxRefusal(const QString& title, const QString& field)
{
    return Refusal(title, QStringLiteral("Enter the Box please"), field);
}

BankEntry entryOf(const Row& r)
{
    BankEntry e;
    e.nbr = Money::unitsOf(r[0]);
    e.bsno = Money::unitsOf(r[1]);
    e.date = toDate(r[2]);
    // An unrecognised W_D reads as a deposit here; checkBankLedgers reports such entries on their
    // own.
    e.kind = entryKindFromText(r[3].toString()).value_or(EntryKind::Deposit);
    e.detail = r[4].toString();
    // Amount and balance are rounded to the paisa on reading, matching how bankValue writes them.
    e.amount = paisaOf(r[5]);
    e.balance = paisaOf(r[6]);
    e.user = r[7].toString();
    return e;
}

// entryOf reads these by position, so the list and entryOf must change together.
const char* const kEntryColumns = "Nbr, BSNO, Dat, W_D, Detail, Amount, Bal, USR";

// A withdrawal's tax entry is the entry numbered right after it: a withdrawal whose detail is the
// tax text (it is booked so, with the withdrawal's bank and date). Returns its number, 0 when the
// entry `nbr` (as stored: kind and detail) has none.
qint64 taxEntryOf(Db& db, qint64 nbr, const QString& kind, const QString& detail)
{
    // A tax line never has a tax entry of its own, so two tax lines in a row are not taken as a
    // pair.
    if (entryKindFromText(kind) != EntryKind::Withdrawal || detail.trimmed() == withdrawalTaxDetail())
        return 0;
    const auto r = db.rows(QStringLiteral("select W_D, Detail from BStat where Nbr = ?"), {nbr + 1});
    // The next number counts only when it is a withdrawal carrying the tax text; any other entry
    // there, or none, means no tax entry.
    if (r.empty() || entryKindFromText(r[0][0].toString()) != EntryKind::Withdrawal
        || r[0][1].toString().trimmed() != withdrawalTaxDetail())
        return 0;
    return nbr + 1;
}

} // namespace

QString entryKindText(EntryKind kind)
{
    return kind == EntryKind::Deposit ? QStringLiteral("Deposite") : QStringLiteral("Withdrawal");
}

std::optional<EntryKind> entryKindFromText(const QString& text)
{
    const QString t = text.trimmed();
    // Matching ignores case and surrounding spaces and accepts only the two texts entryKindText
    // writes; anything else gives no kind.
    if (t.compare(QLatin1String("Deposite"), Qt::CaseInsensitive) == 0)
        return EntryKind::Deposit;
    if (t.compare(QLatin1String("Withdrawal"), Qt::CaseInsensitive) == 0)
        return EntryKind::Withdrawal;
    return std::nullopt;
}

QString withdrawalTaxDetail()
{
    return QStringLiteral("3% Bank Tax on withdrwal");
}

Money toPaisa(Money amount)
{
    return fromCents(bankCents(amount));
}

Money paisaOf(const QVariant& stored)
{
    return toPaisa(Money::fromDb(stored));
}

Money withdrawalTax(Money amount)
{
    // Below kWithdrawalTaxFrom whole units the tax is zero. Example: 10,000.00 is 1,000,000
    // hundredths, times 3 over 1000 gives 3,000 hundredths, so 30.00.
    if (amount < Money::units(kWithdrawalTaxFrom))
        return {};
    // 0.3 % = 3 / 1000, rounded once to the paisa.
    return fromCents(Money::roundDiv(bankCents(amount) * 3, 1000));
}

Money parseBankAmount(const QString& text, const QString& field)
{
    // Empty and zero amounts raise the same "Null Value" refusal, built once here.
    const Refusal none(QStringLiteral("Null Value"), QStringLiteral("Enter the Amount, please"), field);
    if (text.trimmed().isEmpty())
        throw none;
    const std::optional<Money> m = Money::parse(text.trimmed());
    if (!m)
        throw Refusal(QStringLiteral("Invalid Amount"), QStringLiteral("The amount is not a number."), field);
    // More than two decimals is refused rather than rounded, so the saved amount is exactly what
    // was typed.
    if (m->scaled() % (Money::kScale / 100) != 0)
        throw Refusal(QStringLiteral("Invalid Amount"), QStringLiteral("The amount may have at most two decimals."), field);
    if (m->isZero())
        throw none;
    if (*m < Money())
        throw Refusal(QStringLiteral("Invalid Amount"), QStringLiteral("The amount must be more than 0."), field);
    // The range check applies to the whole units, after sign and decimals are settled.
    checkTypedAmount(m->wholeUnits(), QStringLiteral("Amount"), field);
    return *m;
}

// ---- banks ----------------------------------------------------------------------------------

namespace {

// The trail's line of a bank added, changed or removed (`before`/`after` empty when absent).
void auditBank(Db& db, const char* action, qint64 bsno, const std::optional<BankRow>& before, const std::optional<BankRow>& after)
{
    audit::Entry line = audit::Entry::about(audit::kind::Bank, action, QStringLiteral("Bank"), QStringLiteral("BSNO %1").arg(bsno));
    line.docNo = bsno;
    const BankRow none;
    const BankRow& b = before ? *before : none;
    const BankRow& a = after ? *after : none;
    for (const auto& [name, was, now] : {std::tuple{QStringLiteral("Name"), b.name, a.name},
                                         std::tuple{QStringLiteral("AccNo"), b.accountNo, a.accountNo},
                                         std::tuple{QStringLiteral("Contact"), b.contact, a.contact}}) {
        // Only the sides that exist are written: a new bank's line has values but no "was", and a
        // deleted bank's line has the reverse.
        if (before)
            line.was(name, was);
        if (after)
            line.value(name, now);
    }
    audit::record(db, line);
}

} // namespace

void saveBank(Db& db, const UserRights& rights, const BankInput& in)
{
    // Every box is checked before the transaction opens, and the code must parse as a whole
    // number.
    if (in.code.trimmed().isEmpty())
        throw bankBoxRefusal(QStringLiteral("SNO"), QStringLiteral("txtCode"));
    bool ok = false;
    const qint64 bsno = in.code.trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("SNO"), QStringLiteral("Enter a valid Bank  please"), QStringLiteral("txtCode"));
    checkNumber(bsno, QStringLiteral("Code"), QStringLiteral("txtCode"));
    if (in.name.trimmed().isEmpty())
        throw bankBoxRefusal(QStringLiteral("Name"), QStringLiteral("txtName"));
    if (in.accountNo.trimmed().isEmpty())
        throw bankBoxRefusal(QStringLiteral("Ac/No"), QStringLiteral("txtAccNo"));
    if (in.contact.trimmed().isEmpty())
        throw bankBoxRefusal(QStringLiteral("Contact"), QStringLiteral("txtContact"));
    // Lengths are checked on the trimmed texts, which are also what is stored.
    checkTextLengths(QStringLiteral("Bank"), {{"Name", in.name.trimmed(), QStringLiteral("Name"), QStringLiteral("txtName")},
                                              {"AccNo", in.accountNo.trimmed(), QStringLiteral("Account No."), QStringLiteral("txtAccNo")},
                                              {"Contact", in.contact.trimmed(), QStringLiteral("Contact #"), QStringLiteral("txtContact")}});
    Transaction tx(db);
    const std::optional<BankRow> before = loadBank(db, bsno);
    const bool existing = before.has_value();
    // Whether the code already exists decides the right needed: Edit for an existing bank, Save
    // for a new one.
    requireRight(rights, kBankSection, existing ? Right::Edit : Right::Save);
    if (existing)
        db.exec(QStringLiteral("update Bank set Name = ?, AccNo = ?, Contact = ? where BSNO = ?"),
                {in.name.trimmed(), in.accountNo.trimmed(), in.contact.trimmed(), bsno});
    else
        db.exec(QStringLiteral("insert into Bank (BSNO, Name, AccNo, Contact) values (?, ?, ?, ?)"),
                {bsno, in.name.trimmed(), in.accountNo.trimmed(), in.contact.trimmed()});
    // The after image is read back from the database, so the trail records what was actually
    // stored.
    auditBank(db, existing ? "Update" : "Insert", bsno, before, loadBank(db, bsno));
    tx.commit();
}

void deleteBank(Db& db, const UserRights& rights, qint64 bsno)
{
    Transaction tx(db);
    requireRight(rights, kBankSection, Right::Delete);
    // This is the same lock saveBankEntry takes, taken before the entries are counted, so counting
    // and deleting see the same ledger.
    lockBankLedger(db);
    const std::optional<BankRow> before = loadBank(db, bsno);
    if (!before)
        throw Refusal(QStringLiteral("Bank"), QStringLiteral("Enter a valid Bank  please"), QStringLiteral("txtCode"));
    // A bank with any entry is refused rather than leaving its entries without a bank.
    if (db.scalar(QStringLiteral("select count(*) from BStat where BSNO = ?"), {bsno}).toLongLong() > 0)
        throw Refusal(QStringLiteral("Bank"), QStringLiteral("Bank Can not be deleted. Some records are attached to the Bank."));
    db.exec(QStringLiteral("delete from Bank where BSNO = ?"), {bsno});
    auditBank(db, "Delete", bsno, before, std::nullopt);
    tx.commit();
}

std::optional<BankRow> loadBank(Db& db, qint64 bsno)
{
    const auto r = db.rows(QStringLiteral("select BSNO, Name, AccNo, Contact from Bank where BSNO = ?"), {bsno});
    if (r.empty())
        return std::nullopt;
    return BankRow{Money::unitsOf(r[0][0]), r[0][1].toString(), r[0][2].toString(), r[0][3].toString()};
}

std::vector<BankRow> banks(Db& db)
{
    std::vector<BankRow> out;
    for (const Row& r : db.rows(QStringLiteral("select BSNO, Name, AccNo, Contact from Bank order by BSNO")))
        out.push_back({Money::unitsOf(r[0]), r[1].toString(), r[2].toString(), r[3].toString()});
    return out;
}

std::vector<ListItem> bankList(Db& db)
{
    return FillListItems(db, QStringLiteral("select BSNO, Name from Bank order by BSNO"), {}, true, false);
}

Query bankGrid()
{
    return {QStringLiteral("select BSNO, Name, AccNo, Contact from Bank order by BSNO"), {}};
}

// ---- entries --------------------------------------------------------------------------------

int recomputeBankBalances(Db& db, qint64 bsno)
{
    // One statement per bank: the running sum of the entries in whole hundredths (each amount
    // rounded to the paisa first, so the sum is exact), written back as units only where the
    // stored balance differs.
    Transaction tx(db);
    lockBankLedger(db);
    // Example: a deposit of 100.00, then a later withdrawal of 30.50, sum to 10000 and then 10000
    // - 3050 = 6950 hundredths, stored as 69.5. Entries on the same date go by Nbr, the order
    // bankEntries and checkBankLedgers use. Only rows whose balance differs or is null are
    // updated, so a consistent bank returns 0.
    const int changed = db.execAffected(
        QStringLiteral("update BStat set Bal = r.bal "
                       "from (select Nbr, cast(sum(case when lower(trim(W_D)) = 'withdrawal' "
                       "                                then -cast(round(coalesce(Amount, 0) * 100) as bigint) "
                       "                                else cast(round(coalesce(Amount, 0) * 100) as bigint) end) "
                       "                       over (order by Dat, Nbr rows between unbounded preceding and current row) "
                       "                   as double precision) / 100 as bal "
                       "      from BStat where BSNO = ?) r "
                       "where BStat.Nbr = r.Nbr and (BStat.Bal is null or BStat.Bal <> r.bal)"),
        {bsno});
    tx.commit();
    return changed;
}

namespace {

QString bankEntryFigures(const std::optional<BankEntry>& e)
{
    if (!e)
        return {};
    // A compact text of the figures the trail compares; an absent entry gives an empty string.
    return QStringLiteral("Bank=%1; Dat=%2; W_D=%3; Amount=%4; Detail=%5")
        .arg(e->bsno)
        .arg(e->date.toString(Qt::ISODate), entryKindText(e->kind), e->amount.text(), e->detail);
}

void auditBankEntry(Db& db, const char* action, qint64 nbr, const std::optional<BankEntry>& before,
                    const std::optional<BankEntry>& after)
{
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::BankEntry);
    line.action = QString::fromLatin1(action);
    line.table = QStringLiteral("BStat");
    line.key = QStringLiteral("Nbr %1").arg(nbr);
    line.docNo = nbr;
    // The new date, or the old one for a deletion.
    line.docDate = after ? after->date : (before ? before->date : QDate());
    line.before = bankEntryFigures(before);
    line.after = bankEntryFigures(after);
    audit::record(db, line);
}

} // namespace

SavedBankEntry saveBankEntry(Db& db, const UserRights& rights, const BankEntryInput& in)
{
    // Everything that needs no database is checked first, before the transaction opens.
    const Money amount = parseBankAmount(in.amount, QStringLiteral("txtAmount"));
    if (in.detail.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Details"), QStringLiteral("Fill the box Please"), QStringLiteral("txtDetail"));
    checkTextLengths(QStringLiteral("BStat"), {{"Detail", in.detail.trimmed(), QStringLiteral("Details"), QStringLiteral("txtDetail")},
                                               {"USR", in.user, QStringLiteral("User")}});
    checkDate(in.date, QStringLiteral("Date"), QStringLiteral("dtpDate"));
    if (in.bsno <= 0)
        throw Refusal(QStringLiteral("Bank ?"), QStringLiteral("Bank does not exist. Enter the Bank Name, please"),
                      QStringLiteral("cboBank"));

    Transaction tx(db);
    // A positive Nbr edits that entry and needs Edit; 0 or below books a new one and needs Save.
    requireRight(rights, kBankSection, in.nbr > 0 ? Right::Edit : Right::Save);
    lockBankLedger(db);
    // The bank is checked again after the lock, since the list may have changed since the screen
    // was filled.
    if (!db.lookup(QStringLiteral("select BSNO from Bank where BSNO = ?"), {in.bsno}).found())
        throw Refusal(QStringLiteral("Bank ?"), QStringLiteral("Bank does not exist. Enter the Bank Name, please"),
                      QStringLiteral("cboBank"));

    SavedBankEntry out;
    // The before image is loaded before any write so the trail shows the entry as it was.
    const std::optional<BankEntry> before = in.nbr > 0 ? loadBankEntry(db, in.nbr) : std::nullopt;
    if (in.nbr > 0) {
        const auto old = db.rows(QStringLiteral("select BSNO, W_D, Detail from BStat where Nbr = ?"), {in.nbr});
        if (old.empty())
            throw Refusal(QStringLiteral("Bank"),
                          QStringLiteral("Entry %1 is no longer in the ledger (another workstation may have deleted it). "
                                         "Clear the screen and enter it again.").arg(in.nbr));
        const qint64 oldBank = Money::unitsOf(old[0][0]);
        // The old tax entry is found from the stored kind and detail before the update overwrites
        // them.
        const qint64 oldTaxNbr = taxEntryOf(db, in.nbr, old[0][1].toString(), old[0][2].toString());
        std::optional<qint64> oldTaxBank;
        if (oldTaxNbr > 0)
            oldTaxBank = Money::unitsOf(db.scalar(QStringLiteral("select BSNO from BStat where Nbr = ?"), {oldTaxNbr}));
        db.exec(QStringLiteral("update BStat set BSNO = ?, Dat = ?, W_D = ?, Detail = ?, Amount = ?, USR = ? where Nbr = ?"),
                {in.bsno, in.date, entryKindText(in.kind), in.detail.trimmed(), bankValue(amount), in.user, in.nbr});
        out.nbr = in.nbr;
        // The tax follows its withdrawal: recomputed (bank and date too), removed below the
        // threshold or when the entry is no longer a withdrawal, booked when raised to it and
        // the number after the withdrawal is free.
        const bool isTaxEntry = in.detail.trimmed() == withdrawalTaxDetail();
        const Money tax = in.kind == EntryKind::Withdrawal && !isTaxEntry ? withdrawalTax(amount) : Money();
        // Three cases. If the tax is now zero, an existing tax entry is deleted, for example when
        // a 10,000.00 withdrawal is changed to a deposit. An existing tax entry is moved to the
        // new bank, date and amount. With none, a tax is booked at Nbr + 1 only if that number is
        // free; otherwise the entry stays without one.
        if (oldTaxNbr > 0 && tax.isZero()) {
            db.exec(QStringLiteral("delete from BStat where Nbr = ?"), {oldTaxNbr});
        } else if (oldTaxNbr > 0) {
            db.exec(QStringLiteral("update BStat set BSNO = ?, Dat = ?, Amount = ?, USR = ? where Nbr = ?"),
                    {in.bsno, in.date, bankValue(tax), in.user, oldTaxNbr});
            out.taxNbr = oldTaxNbr;
            out.tax = tax;
        } else if (!tax.isZero()
                   && !db.lookup(QStringLiteral("select Nbr from BStat where Nbr = ?"), {in.nbr + 1}).found()) {
            checkNumber(in.nbr + 1, QStringLiteral("TSNO."));
            db.exec(QStringLiteral("insert into BStat (Nbr, BSNO, Dat, W_D, Detail, Amount, Bal, USR) values (?, ?, ?, ?, ?, ?, 0, ?)"),
                    {in.nbr + 1, in.bsno, in.date, entryKindText(EntryKind::Withdrawal), withdrawalTaxDetail(),
                     bankValue(tax), in.user});
            out.taxNbr = in.nbr + 1;
            out.tax = tax;
        }
        // The old bank loses the entry, so its balances are redone; the new bank is redone after
        // the branches on every path.
        if (oldBank != in.bsno)
            recomputeBankBalances(db, oldBank);
        // The old tax bank is redone only when it is neither the new bank nor the old one, which
        // are covered already.
        if (oldTaxBank && *oldTaxBank != in.bsno && *oldTaxBank != oldBank)
            recomputeBankBalances(db, *oldTaxBank);
    } else {
        // A new entry takes the next number; its Bal is written as 0 and set by the recompute
        // below.
        out.nbr = NextNumber(db, QStringLiteral("BStat"), QStringLiteral("Nbr"));
        db.exec(QStringLiteral("insert into BStat (Nbr, BSNO, Dat, W_D, Detail, Amount, Bal, USR) values (?, ?, ?, ?, ?, ?, 0, ?)"),
                {out.nbr, in.bsno, in.date, entryKindText(in.kind), in.detail.trimmed(), bankValue(amount), in.user});
        if (in.kind == EntryKind::Withdrawal) {
            out.tax = withdrawalTax(amount);
            if (!out.tax.isZero()) {
                // The tax takes the following number, the position taxEntryOf looks at, with the
                // same bank, date and user.
                out.taxNbr = out.nbr + 1;
                checkNumber(out.taxNbr, QStringLiteral("TSNO."));
                db.exec(QStringLiteral("insert into BStat (Nbr, BSNO, Dat, W_D, Detail, Amount, Bal, USR) "
                                       "values (?, ?, ?, ?, ?, ?, 0, ?)"),
                        {out.taxNbr, in.bsno, in.date, entryKindText(EntryKind::Withdrawal), withdrawalTaxDetail(),
                         bankValue(out.tax), in.user});
            }
        }
    }
    // On every path the tax entry now sits on in.bsno, so this recompute covers it too.
    recomputeBankBalances(db, in.bsno);
    // The balance reported back is the saved entry's own running balance after the recompute.
    out.balance = paisaOf(db.scalar(QStringLiteral("select Bal from BStat where Nbr = ?"), {out.nbr}));
    auditBankEntry(db, before ? "Update" : "Insert", out.nbr, before, loadBankEntry(db, out.nbr));
    tx.commit();
    return out;
}

void deleteBankEntry(Db& db, const UserRights& rights, qint64 nbr)
{
    Transaction tx(db);
    requireRight(rights, kBankSection, Right::Delete);
    lockBankLedger(db);
    const auto r = db.rows(QStringLiteral("select BSNO, W_D, Detail from BStat where Nbr = ?"), {nbr});
    if (r.empty())
        throw Refusal(QStringLiteral("Bank"), QStringLiteral("There is no entry %1 to delete.").arg(nbr));
    // The trail line is written first, since loadBankEntry needs the entry to still exist.
    auditBankEntry(db, "Delete", nbr, loadBankEntry(db, nbr), std::nullopt);
    // A withdrawal takes its tax entry with it.
    const qint64 taxNbr = taxEntryOf(db, nbr, r[0][1].toString(), r[0][2].toString());
    std::optional<qint64> taxBank;
    if (taxNbr > 0) {
        // The tax entry's bank is read before the delete so it can be redone if it differs from
        // the withdrawal's.
        taxBank = Money::unitsOf(db.scalar(QStringLiteral("select BSNO from BStat where Nbr = ?"), {taxNbr}));
        db.exec(QStringLiteral("delete from BStat where Nbr = ?"), {taxNbr});
    }
    db.exec(QStringLiteral("delete from BStat where Nbr = ?"), {nbr});
    // The withdrawal's bank is redone; the tax's bank is redone only when it is another bank.
    recomputeBankBalances(db, Money::unitsOf(r[0][0]));
    if (taxBank && *taxBank != Money::unitsOf(r[0][0]))
        recomputeBankBalances(db, *taxBank);
    tx.commit();
}

qint64 proposedEntryNumber(Db& db)
{
    // Reads the same next number saveBankEntry draws, but outside any transaction or lock, so a
    // later save may get a different number.
    return NextNumber(db, QStringLiteral("BStat"), QStringLiteral("Nbr"));
}

std::optional<BankEntry> loadBankEntry(Db& db, qint64 nbr)
{
    const auto r = db.rows(QStringLiteral("select %1 from BStat where Nbr = ?").arg(QLatin1String(kEntryColumns)), {nbr});
    if (r.empty())
        return std::nullopt;
    return entryOf(r[0]);
}

std::vector<BankEntry> bankEntries(Db& db, qint64 bsno, const EntryFilter& filter)
{
    QString sql = QStringLiteral("select %1 from BStat where BSNO = ?").arg(QLatin1String(kEntryColumns));
    QVariantList binds{bsno};
    // An unset part adds no condition. The kind is matched against the exact text entryKindText
    // gives, and both date ends are inclusive.
    if (filter.kind) {
        sql += QStringLiteral(" and W_D = ?");
        binds << entryKindText(*filter.kind);
    }
    if (filter.from.isValid()) {
        sql += QStringLiteral(" and Dat >= ?");
        binds << filter.from;
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" and Dat <= ?");
        binds << filter.to;
    }
    std::vector<BankEntry> out;
    // Date, then number, is the order balances are summed in, so with no kind filter each Balance
    // follows on from the row above.
    for (const Row& r : db.rows(sql + QStringLiteral(" order by Dat, Nbr"), binds))
        out.push_back(entryOf(r));
    return out;
}

Money currentBalance(Db& db, qint64 bsno)
{
    // The latest entry by date, then number, carries the running sum of all the bank's entries, so
    // its balance is the bank's balance.
    return paisaOf(db.lookup(QStringLiteral("select Bal from BStat where BSNO = ? order by Dat desc, Nbr desc limit 1"),
                             {bsno}).value);
}

Money openingBalance(Db& db, qint64 bsno, const QDate& from)
{
    // Strictly before from: the last balance before the range starts, which bankStatementReport
    // prints as the opening.
    return paisaOf(db.lookup(QStringLiteral("select Bal from BStat where BSNO = ? and Dat < ? "
                                            "order by Dat desc, Nbr desc limit 1"),
                             {bsno, from}).value);
}

std::vector<LedgerProblem> checkBankLedgers(Db& db)
{
    std::vector<LedgerProblem> out;
    // Starting at -1 makes the first row reset the sum, unless a bank is numbered -1.
    qint64 bank = -1;
    qint64 cents = 0;
    // Same order as recomputeBankBalances, so the sums compared are the ones it would write.
    for (const Row& r : db.rows(QStringLiteral("select BSNO, Nbr, W_D, Amount, Bal from BStat order by BSNO, Dat, Nbr"))) {
        const qint64 bsno = Money::unitsOf(r[0]);
        if (bsno != bank) {
            bank = bsno;
            cents = 0;
        }
        const qint64 nbr = Money::unitsOf(r[1]);
        const auto kind = entryKindFromText(r[2].toString());
        // An entry of no known kind is reported and left out of the sum, so the entries after it
        // are checked as if it were absent.
        if (!kind) {
            out.push_back({bsno, nbr, QStringLiteral("Entry %1 is neither a deposit nor a withdrawal (\"%2\").")
                                          .arg(nbr).arg(r[2].toString())});
            continue;
        }
        const qint64 amount = bankCents(paisaOf(r[3]));
        cents += *kind == EntryKind::Withdrawal ? -amount : amount;
        const qint64 stored = bankCents(paisaOf(r[4]));
        // A null balance is always reported; otherwise the comparison is in hundredths. Example:
        // 100.00 deposited, 30.50 withdrawn and 69.40 stored reports 69.40 against 69.50.
        if (r[4].isNull() || stored != cents)
            out.push_back({bsno, nbr, QStringLiteral("Bank %1, entry %2: the balance is %3, the running sum of the entries %4.")
                                          .arg(bsno).arg(nbr).arg(fromCents(stored).plainText(2), fromCents(cents).plainText(2))});
    }
    // Entries whose bank is missing from Bank are reported once per bank, with entry number 0.
    for (const Row& r : db.rows(QStringLiteral("select distinct BStat.BSNO from BStat left join Bank on Bank.BSNO = BStat.BSNO "
                                               "where Bank.BSNO is null")))
        out.push_back({Money::unitsOf(r[0]), 0, QStringLiteral("Entries of bank %1, which is not in the list of banks.")
                                                    .arg(Money::unitsOf(r[0]))});
    return out;
}

} // namespace school::accounts
