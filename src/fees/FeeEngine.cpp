#include "fees/FeeEngine.h"

#include <map>
#include <optional>

namespace school::fees {

namespace {

QString join(const QStringList& parts)
{
    return parts.join(QStringLiteral(", "));
}

// "RegF + TutionF + ... " is summed in code (exactly); this is the list read for it.
QString netColumnsSelect()
{
    QStringList cols;
    for (const QString& c : monthRowNetColumns())
        cols << identifier(c);
    return join(cols);
}

// Total of a month row: the net charges, plus fine and late fine, less the discount.
// `r` holds the net columns in monthRowNetColumns() order from `offset`, then Fine, Disc, LtFine.
qint64 rowTotal(const Row& r, int offset)
{
    const int n = int(monthRowNetColumns().size());
    Money sum;
    for (int i = 0; i < n; ++i)
        sum += Money::fromDb(r[offset + i]);
    sum += Money::fromDb(r[offset + n]);        // Fine
    sum -= Money::fromDb(r[offset + n + 1]);    // Disc
    sum += Money::fromDb(r[offset + n + 2]);    // LtFine
    return sum.wholeUnits();
}

QDate receiptDate(const QVariant& v)
{
    QDate d = toDate(v);
    if (!d.isValid() && !v.isNull())
        d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd-MMM-yyyy"));
    return d;
}

QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : nullOf(QMetaType::QDate);
}

struct HeadCharge {
    QVariant structure;    // whole units, or a fraction for pro-rated transport
    QString label;
    QVariant concession;
    qint64 net = 0;
};

HeadCharge notCharged()
{
    return {qint64(0), QStringLiteral("None"), 0.0, 0};
}

} // namespace

QString BuildResult::message() const
{
    if (status == BuildStatus::NoFeeStructure)
        return QStringLiteral("Class : ") + className + QStringLiteral(" does not have fee structure. plz define it and then try.");
    return {};
}

// ---- carrying balances --------------------------------------------------------------------

void recalcFee(Db& db, qint64 stid)
{
    Transaction tx(db);
    const qint64 last = Money::unitsOf(db.scalar(QStringLiteral("select max(SNO) from MonthFee where STID = ?"), {stid}));
    if (last <= 0) {
        tx.commit();
        return;
    }
    // The window: the last three rows; older rows are final.
    const qint64 first = last > 2 ? last - 2 : 1;
    const auto rows = db.rows(QStringLiteral("select SNO, Prev, Rec, %1, Fine, Disc, LtFine from MonthFee "
                                             "where STID = ? and SNO >= ? and SNO <= ? order by SNO")
                                  .arg(netColumnsSelect()),
                              {stid, first, last});
    std::map<qint64, const Row*> bySno;
    for (const Row& r : rows)
        bySno[Money::unitsOf(r[0])] = &r;

    std::optional<qint64> carried;   // the balance of the row just walked; none after a gap
    for (qint64 sno = first; sno <= last; ++sno) {
        const auto it = bySno.find(sno);
        if (it == bySno.end()) {
            carried.reset();
            continue;
        }
        const Row& r = *it->second;
        const qint64 total = rowTotal(r, 3);
        const bool firstOfWalk = sno == first;
        const qint64 prev = firstOfWalk ? Money::fromDb(r[1]).wholeUnits() : carried.value_or(0);
        const qint64 gtotal = total + prev;
        const qint64 rec = Money::fromDb(r[2]).wholeUnits();
        const qint64 bal = gtotal - rec;
        if (firstOfWalk)
            db.exec(QStringLiteral("update MonthFee set Total = ?, Gtotal = ?, Rec = ?, Bal = ? where STID = ? and SNO = ?"),
                    {total, gtotal, rec, bal, stid, sno});
        else
            db.exec(QStringLiteral("update MonthFee set Total = ?, Prev = ?, Gtotal = ?, Rec = ?, Bal = ? "
                                   "where STID = ? and SNO = ?"),
                    {total, prev, gtotal, rec, bal, stid, sno});
        carried = bal;
    }
    tx.commit();
}

HeadSwitches monthSwitches(Db& db, const QString& mont)
{
    const auto rows = db.rows(QStringLiteral("select Adm, Prom, Exam, Sport, Event, Transp, Misc, HAdm, HFee, HProm, BISE, "
                                             "Stat, Security from FeeMonthCrt where Mont = ? order by SNO"),
                              {mont});
    HeadSwitches s;
    if (rows.empty())
        return s;
    const Row& r = rows.front();
    auto on = [&](int i) { return Money::unitsOf(r[i]) == 1; };
    s.admission = on(0);
    s.promotion = on(1);
    s.exam = on(2);
    s.sports = on(3);
    s.event = on(4);
    s.transport = on(5);
    s.misc = on(6);
    s.hostelAdm = on(7);
    s.hostelFee = on(8);
    s.hostelProm = on(9);
    s.bise = on(10);
    s.stationery = on(11);
    s.security = on(12);
    return s;
}

// ---- the engine -----------------------------------------------------------------------------

FeeEngine::FeeEngine(Db& db, FeeContext context) : m_db(db), m_ctx(std::move(context))
{
}

void FeeEngine::recalcFee(qint64 stid)
{
    fees::recalcFee(m_db, stid);
}

BuildResult FeeEngine::buildOpenMonthRow(qint64 stid)
{
    BuildResult result;
    if (m_ctx.feeMonth.isEmpty()) {
        result.status = BuildStatus::NoOpenMonth;
        return result;
    }
    MonthRowRequest req;
    req.stid = stid;
    req.mont = m_ctx.feeMonth;
    req.heads = monthSwitches(m_db, m_ctx.feeMonth);
    req.lateFine = LateFineRule::keep();
    return buildMonthRow(req);
}

BuildResult FeeEngine::buildMonthRow(const MonthRowRequest& req)
{
    BuildResult result;
    const int monthNo = monthNumberOf(req.mont);
    if (monthNo == 0)
        throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(req.mont));

    Transaction tx(m_db);

    // The pupil, active only, with his class.
    const auto pupil = m_db.rows(QStringLiteral("select Student.ClassID, Student.SecID, Student.Hostel, Student.BusID, "
                                                "Classes.Name from Student left join Classes on Classes.ClassID = "
                                                "Student.ClassID where Student.STID = ? and Student.ACT = 1"),
                                 {req.stid});
    if (pupil.empty()) {
        result.status = BuildStatus::NotActive;
        tx.commit();
        return result;
    }
    const Row& p = pupil.front();
    const QVariant classId = p[0];
    const QVariant secId = p[1];
    const bool hostel = Money::unitsOf(p[2]) == 1;
    const qint64 busId = Money::unitsOf(p[3]);
    result.classId = Money::unitsOf(classId);
    result.className = p[4].toString();

    // The class's structure for the session (the first, should there ever be more than one).
    const auto fee = m_db.rows(QStringLiteral("select %1 from Fee where ClassID = ? and SchSession = ? order by ID limit 1")
                                   .arg(feeColumnList()),
                               {classId, m_ctx.session});
    if (fee.empty()) {
        result.status = BuildStatus::NoFeeStructure;
        tx.commit();
        return result;
    }
    const Row& f = fee.front();
    auto feeAmount = [&](FeeColumn c) { return Money::fromDb(f[int(c)]); };

    // The concession, if any; the pupil's Conc mark follows it.
    QStringList concCols;
    for (ConcessionHead h : kConcessionHeads) {
        const auto& n = concessionHeadNames(h);
        concCols << identifier(QString::fromLatin1(n.amountColumn)) << identifier(QString::fromLatin1(n.labelColumn));
    }
    const auto conc = m_db.rows(QStringLiteral("select %1 from Concession where STID = ?").arg(join(concCols)), {req.stid});
    const bool hasConcession = !conc.empty();
    m_db.exec(QStringLiteral("update Student set Conc = ? where STID = ?"), {hasConcession ? 1 : 0, req.stid});

    // The month row: found, or created at the end of the pupil's account.
    const auto existing = m_db.rows(QStringLiteral("select SNO, StatF, Fine, Disc, LtFine, Prev, Rec from MonthFee "
                                                   "where STID = ? and Mont = ?"),
                                    {req.stid, req.mont});
    qint64 sno = 0;
    Money oldStat, fine, disc, ltFine, prev, rec;
    if (existing.empty()) {
        sno = Money::unitsOf(m_db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from MonthFee where STID = ?"), {req.stid})) + 1;
        m_db.exec(QStringLiteral("insert into MonthFee (STID, SNO, Mont, MonthNo, Dat, SecID, FRecpt) values (?, ?, ?, ?, ?, ?, 0)"),
                  {req.stid, sno, req.mont, monthNo, m_ctx.today, secId});
        result.created = true;
    } else {
        const Row& e = existing.front();
        sno = Money::unitsOf(e[0]);
        oldStat = Money::fromDb(e[1]);
        fine = Money::fromDb(e[2]);
        disc = Money::fromDb(e[3]);
        ltFine = Money::fromDb(e[4]);
        prev = Money::fromDb(e[5]);
        rec = Money::fromDb(e[6]);
    }
    result.sno = int(sno);

    // Transport: the fee of the route of the pupil's vehicle, pro-rated over the days charged.
    const bool proRate = req.fullDays > 0 && req.transportDays < req.fullDays;
    const qint64 days = proRate ? qMax(0, req.transportDays) : 1;
    const qint64 fullDays = proRate ? req.fullDays : 1;
    auto transportFee = [&]() -> Money {
        return Money::fromDb(m_db.scalar(QStringLiteral("select TripFee.Fee from Transport inner join TripFee on "
                                                 "Transport.Rout = TripFee.ID where Transport.VID = ?"),
                                  {busId}));
    };

    auto applies = [&](ConcessionHead h) {
        const HeadSwitches& s = req.heads;
        switch (h) {
        case ConcessionHead::Tuition:
        case ConcessionHead::Computer: return true;
        case ConcessionHead::Admission: return s.admission;
        case ConcessionHead::Promotion: return s.promotion;
        case ConcessionHead::Exam: return s.exam;
        case ConcessionHead::Event: return s.event;
        case ConcessionHead::Misc: return s.misc;
        case ConcessionHead::Transport: return s.transport && busId != 0;
        case ConcessionHead::HostelAdm: return s.hostelAdm && hostel;
        case ConcessionHead::HostelFee: return s.hostelFee && hostel;
        case ConcessionHead::HostelProm: return s.hostelProm && hostel;
        }
        return false;
    };

    QStringList sets;
    QVariantList binds;
    auto set = [&](const char* column, const QVariant& value) {
        sets << identifier(QString::fromLatin1(column)) + QStringLiteral(" = ?");
        binds << value;
    };

    qint64 netSum = 0;   // whole units
    for (int i = 0; i < kConcessionHeadCount; ++i) {
        const ConcessionHead h = kConcessionHeads[std::size_t(i)];
        const auto& names = concessionHeadNames(h);
        HeadCharge c = notCharged();
        if (applies(h)) {
            const bool transport = h == ConcessionHead::Transport;
            const Money structure = transport ? transportFee() : feeAmount(*names.feeColumn);
            const Money concAmount = hasConcession ? Money::fromDb(conc.front()[2 * i]) : Money();
            QString label = QStringLiteral("None");
            if (hasConcession) {
                const QVariant l = conc.front()[2 * i + 1];
                if (!l.isNull() && !l.toString().trimmed().isEmpty())
                    label = l.toString();
            }
            if (transport) {
                // Pro-rated amounts keep their fractions; only the net charge is rounded.
                c.structure = structure.mulDiv(days, fullDays).toDouble();
                c.concession = concAmount.mulDiv(days, fullDays).toDouble();
                c.net = (structure - concAmount).mulDivWhole(days, fullDays);
            } else {
                c.structure = structure.wholeUnits();
                c.concession = concAmount.toDouble();
                c.net = (structure - concAmount).wholeUnits();
            }
            c.label = label;
        }
        set(names.rowStructure, c.structure);
        set(names.rowLabel, c.label);
        set(names.rowConcession, c.concession);
        set(names.rowNet, c.net);
        netSum += c.net;
    }

    // Heads without concession.
    const qint64 sport = req.heads.sports ? feeAmount(FeeColumn::Sports).wholeUnits() : 0;
    const qint64 bise = req.heads.bise ? feeAmount(FeeColumn::Bise).wholeUnits() : 0;
    const qint64 security = req.heads.security ? feeAmount(FeeColumn::Security).wholeUnits() : 0;
    // Stationery already on the row stays; otherwise it is charged when switched on.
    qint64 stat = oldStat.wholeUnits();
    if (stat == 0)
        stat = req.heads.stationery ? feeAmount(FeeColumn::Stationery).wholeUnits() : 0;
    set("SportF", sport);
    set("BISERegFee", bise);
    set("SecurityF", security);
    set("StatF", stat);
    netSum += sport + bise + security + stat;

    // Late fine on the balance brought forward from the previous row.
    switch (req.lateFine.mode) {
    case LateFineRule::Mode::Keep:
        break;
    case LateFineRule::Mode::Zero:
        ltFine = Money();
        break;
    case LateFineRule::Mode::OnBalance: {
        const qint64 balance =
            sno > 1 ? Money::unitsOf(m_db.scalar(QStringLiteral("select Bal from MonthFee where STID = ? and SNO = ?"), {req.stid, sno - 1}))
                    : 0;
        ltFine = balance > req.lateFine.threshold
                     ? Money::units(balance).percentWhole(Money::fromDouble(req.lateFine.percent))
                     : Money();
        break;
    }
    }

    const qint64 total = (Money::units(netSum) + fine - disc + ltFine).wholeUnits();
    const qint64 prevWhole = prev.wholeUnits();
    const qint64 gtotal = total + prevWhole;
    const qint64 recWhole = rec.wholeUnits();
    set("SchSession", m_ctx.session);
    set("ClassID", classId);
    set("SecID", secId);
    set("Conc", hasConcession ? 1 : 0);
    set("Fine", fine.wholeUnits());
    set("Disc", disc.wholeUnits());
    set("LtFine", ltFine.toDouble());
    set("Prev", prevWhole);
    set("Total", total);
    set("Gtotal", gtotal);
    set("Rec", recWhole);
    set("Bal", gtotal - recWhole);
    binds << req.stid << sno;
    m_db.exec(QStringLiteral("update MonthFee set %1 where STID = ? and SNO = ?").arg(join(sets)), binds);

    fees::recalcFee(m_db, req.stid);
    rechainReceipts(req.stid);
    refreshSessionPivot(req.stid);
    tx.commit();
    return result;
}

// ---- receipts and pivot -------------------------------------------------------------------

void FeeEngine::rechainReceipts(qint64 stid)
{
    if (m_ctx.feeMonth.isEmpty())
        return;
    Transaction tx(m_db);
    const Lookup g = m_db.lookup(QStringLiteral("select Gtotal from MonthFee where STID = ? and Mont = ?"), {stid, m_ctx.feeMonth});
    if (!g.found()) {
        tx.commit();
        return;
    }
    qint64 due = Money::fromDb(g.value).wholeUnits();
    const auto receipts = m_db.rows(QStringLiteral("select SNO, Rec from RecDetail where STID = ? and SchSession = ? and Mont = ? "
                                                   "order by dat, SNO"),
                                    {stid, m_ctx.session, m_ctx.feeMonth});
    for (const Row& r : receipts) {
        const qint64 paid = Money::fromDb(r[1]).wholeUnits();
        m_db.exec(QStringLiteral("update RecDetail set Gtotal = ?, Bal = ? where STID = ? and SNO = ?"),
                  {due, due - paid, stid, r[0]});
        due -= paid;
    }
    tx.commit();
}

void FeeEngine::refreshSessionPivot(qint64 stid)
{
    if (m_ctx.feeMonth.isEmpty())
        return;
    refreshSessionPivot(stid, m_ctx.feeMonth, QString());
}

void FeeEngine::refreshSessionPivot(qint64 stid, const QString& mont, const QString& session)
{
    const PivotColumns cols = pivotColumnsOf(mont);
    if (!cols.isValid())
        throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(mont));
    Transaction tx(m_db);
    const auto rows = m_db.rows(QStringLiteral("select SchSession, Gtotal, Rec, Bal from MonthFee where STID = ? and Mont = ? "
                                               "order by SNO"),
                                {stid, mont});
    const QString update = QStringLiteral("update SessionFee set %1 = ?, %2 = ?, %3 = ? where STID = ? and SchSession = ?")
                               .arg(identifier(cols.due), identifier(cols.received), identifier(cols.balance));
    for (const Row& r : rows) {
        QString sess = session;
        if (sess.isEmpty())
            sess = r[0].isNull() || r[0].toString().isEmpty() ? m_ctx.session : r[0].toString();
        m_db.exec(QStringLiteral("insert into SessionFee (STID, SchSession) values (?, ?) on conflict (STID, SchSession) do nothing"),
                  {stid, sess});
        m_db.exec(update, {Money::unitsOf(r[1]), Money::unitsOf(r[2]), Money::unitsOf(r[3]), stid, sess});
    }
    tx.commit();
}

int FeeEngine::backfillReceipts()
{
    Transaction tx(m_db);
    const auto rows = m_db.rows(QStringLiteral(
        "select MonthFee.STID, MonthFee.Mont, MonthFee.RecDate, MonthFee.Gtotal, MonthFee.Rec, sum(RecDetail.Rec) "
        "from MonthFee left outer join RecDetail on MonthFee.STID = RecDetail.STID and MonthFee.Mont = RecDetail.Mont "
        "group by MonthFee.STID, MonthFee.SNO, MonthFee.Mont, MonthFee.Rec, MonthFee.RecDate, MonthFee.Gtotal "
        "having MonthFee.Rec > 0 and sum(RecDetail.Rec) is null "
        "order by MonthFee.STID, MonthFee.SNO"));
    for (const Row& r : rows) {
        const qint64 stid = Money::unitsOf(r[0]);
        const qint64 sno = Money::unitsOf(m_db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from RecDetail where STID = ?"), {stid})) + 1;
        const qint64 gtotal = Money::unitsOf(r[3]);
        const qint64 rec = Money::unitsOf(r[4]);
        m_db.exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                                 "values (?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                  {sno, stid, r[1], dateOrNull(receiptDate(r[2])), gtotal, rec, gtotal - rec, m_ctx.session});
    }
    tx.commit();
    return int(rows.size());
}

} // namespace school::fees
