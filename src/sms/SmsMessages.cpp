/*
 * Saves SMS messages for students and staff and composes their text when they are sent. Each save
 * checks rights and input first, then works inside one transaction. If the message can be reused,
 * it clears the unsent message and keeps its number; otherwise it takes a new number from the
 * SMSNumber counter. It then writes the header row (StdSMS or EmpSMS) and queues one detail row
 * per recipient (StdSMSDet or EmpSMSDet) with smsDone 0. Recipients come from a per-type query
 * filtered by keepValid. At send time, studentText rebuilds each student's text from the header,
 * the student row and the tables of that type, or returns a skip reason.
 */
#include "sms/SmsMessages.h"

#include "core/Money.h"
#include "core/Refusal.h"
#include "core/RowWriter.h"
#include "sms/SmsGateway.h"
#include "sms/SmsQueue.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace school::sms {

namespace {

// Separates the lines of the Basic verification text.
const QString kCrLf = QStringLiteral("\r\n");

// Every audience other than Students maps to the staff table.
QString msgTable(Audience who) { return who == Audience::Students ? QStringLiteral("StdSMS") : QStringLiteral("EmpSMS"); }

// The C locale keeps month abbreviations in English whatever the system locale is, and an invalid
// date gives an empty string.
QString dmy(const QDate& d) { return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")) : QString(); }

// Appends " AND <column> = ?" unless the value is "All".
void whereIs(QString& sql, QVariantList& binds, const char* column, qint64 value)
{
    // With kAll the filter is left off entirely. Otherwise the column name comes from the caller's
    // literal and the value is bound as a parameter.
    if (value == kAll)
        return;
    sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
    binds << value;
}

// Expects columns in the order id, name, mobile, class, section and (only when withMark is set)
// the attendance mark. The SQL order is kept. With selected set, only ids in chosen pass. An id is
// recorded as seen only after its mobile passes isValidMobile, so a later row with the same id can
// still be kept when the first one had a bad number.
std::vector<Recipient> keepValid(const std::vector<Row>& rows, bool selected, const QSet<qint64>& chosen, bool withMark)
{
    std::vector<Recipient> out;
    QSet<qint64> seen;
    for (const Row& r : rows) {
        const qint64 id = r.at(0).toLongLong();
        if (selected && !chosen.contains(id))
            continue;
        const QString mobile = r.at(2).toString().trimmed();
        if (!isValidMobile(mobile) || seen.contains(id))
            continue;
        seen.insert(id);
        Recipient p;
        p.id = id;
        p.name = r.at(1).toString();
        p.mobile = mobile;
        p.classId = r.value(3).toLongLong();
        p.secId = r.value(4).toLongLong();
        if (withMark)
            p.mark = r.value(5).toString();
        out.push_back(p);
    }
    return out;
}

// The next message number: above every number handed out before and every message there is.
// Runs inside the caller's transaction; the counter row is updated first, so a second
// workstation waits for this one on PostgreSQL (SQLite's write lock is already held).
qint64 takeMessageId(Db& db, Audience who)
{
    const int kind = int(who);
    // Creates the counter row for this kind on first use, so the UPDATE below always has a row to
    // change.
    db.exec(QStringLiteral("INSERT INTO SMSNumber (Kind, LastID) VALUES (?, 0) ON CONFLICT (Kind) DO NOTHING"), {kind});
    db.exec(QStringLiteral("UPDATE SMSNumber SET LastID = LastID + 1 WHERE Kind = ?"), {kind});
    qint64 next = db.scalar(QStringLiteral("SELECT LastID FROM SMSNumber WHERE Kind = ?"), {kind}).toLongLong();
    const qint64 top = db.scalar(QStringLiteral("SELECT COALESCE(MAX(SMID), 0) FROM %1").arg(msgTable(who))).toLongLong();
    // Moves the counter past numbers already in the message table; for example, LastID 4 and
    // MAX(SMID) 9 make the increment yield 5, so 10 is used and stored.
    if (next <= top) {
        next = top + 1;
        db.exec(QStringLiteral("UPDATE SMSNumber SET LastID = ? WHERE Kind = ?"), {next, kind});
    }
    return next;
}

// Before a message is saved over: Edit as well, and nobody reached yet.
void prepareResave(Db& db, const UserRights& rights, Audience who, qint64 smid)
{
    // Saving over an existing message needs Edit on top of the caller's Save right.
    requireRight(rights, Section::SmsManagement, Right::Edit);
    const QueueCounts c = queueCounts(db, who, smid);
    // Any recipient already reached blocks the resave; with 30 queued and 28 pending, the text
    // reads "sent to 2 of its 30 recipients".
    if (c.total > c.pending)
        throw Refusal(QStringLiteral("Save"),
                      QStringLiteral("This message has already been sent to %1 of its %2 recipients; it cannot be "
                                     "saved again. Make a New SMS instead.")
                          .arg(c.total - c.pending)
                          .arg(c.total));
    const QString det = who == Audience::Students ? QStringLiteral("StdSMSDet") : QStringLiteral("EmpSMSDet");
    // Details go before the header, and the caller then reinserts both under the same SMID within
    // its transaction.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE SMID = ?").arg(det), {smid});
    db.exec(QStringLiteral("DELETE FROM %1 WHERE SMID = ?").arg(msgTable(who)), {smid});
}

bool exists(Db& db, Audience who, qint64 smid)
{
    // A zero or negative SMID counts as new, so the caller takes a fresh number.
    return smid > 0 && db.lookup(QStringLiteral("SELECT SMID FROM %1 WHERE SMID = ?").arg(msgTable(who)), {smid}).found();
}

QString number(double v)
{
    // Two decimals are formatted first, then trailing zeros and a bare dot are stripped: 45.50
    // becomes "45.5" and 300.00 becomes "300".
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

QString typeName(int typ)
{
    static const char* const names[] = {"Custom", "Balance", "Basic", "Results", "Home Work", "Attendance", "Assessment"};
    // Any type outside 0 to 6 is shown as "Other" rather than indexing past the table.
    if (typ < 0 || typ > 6)
        return QStringLiteral("Other");
    return QString::fromLatin1(names[typ]);
}

QString lengthCounter(const QString& mainText, const QString& extraText)
{
    const int n = int(mainText.size() + extraText.size());
    // Shown as full 160-character parts, then the characters left over; 350 characters in all give
    // "2-30".
    return QStringLiteral("%1-%2").arg(n / 160).arg(n % 160);
}

QString attendanceStatus(const QString& mark)
{
    if (mark == QLatin1String("A"))
        return QStringLiteral("absent");
    if (mark == QLatin1String("S"))
        return QStringLiteral("not present due to illness");
    // Any mark other than "A" or "S", including "L" and an empty mark, reads as on leave.
    return QStringLiteral("on leave");
}

std::vector<Recipient> studentRecipients(Db& db, const SmsContext& ctx, MessageType type, const StudentTarget& target)
{
    QVariantList binds;
    QString sql;
    switch (type) {
    // Balance messages go to active students with a fee row for ctx.feeMonth and a mobile starting
    // "03". The binds follow placeholder order: the month, then class and section, then the
    // minimum.
    case MessageType::Balance: {
        sql = QStringLiteral("SELECT Student.STID, Student.Name, Student.CellNo, Student.ClassID, Student.SecID "
                             "FROM Student INNER JOIN MonthFee ON MonthFee.STID = Student.STID "
                             "WHERE Student.ACT = 1 AND MonthFee.Mont = ? AND Student.CellNo LIKE '03%'");
        binds << ctx.feeMonth;
        whereIs(sql, binds, "Student.ClassID", target.classId);
        whereIs(sql, binds, "Student.SecID", target.secId);
        // A minimum of zero or less means any positive balance; otherwise the balance must reach
        // the minimum.
        if (target.minBalance <= 0)
            sql += QStringLiteral(" AND MonthFee.Bal > 0");
        else {
            sql += QStringLiteral(" AND MonthFee.Bal >= ?");
            binds << target.minBalance;
        }
        sql += QStringLiteral(" ORDER BY Student.Name, Student.STID");
        break;
    }
    // Only students with at least one StdExam row for the active exam and session are included.
    case MessageType::Results:
        sql = QStringLiteral("SELECT Student.STID, Student.Name, Student.CellNo, Student.ClassID, Student.SecID "
                             "FROM Student WHERE Student.ACT = 1 AND Student.CellNo LIKE '03%' AND EXISTS "
                             "(SELECT 1 FROM StdExam WHERE StdExam.STID = Student.STID AND StdExam.EXID = ? "
                             "AND StdExam.SchSession = ?)");
        binds << ctx.activeExamId << ctx.session;
        whereIs(sql, binds, "Student.ClassID", target.classId);
        whereIs(sql, binds, "Student.SecID", target.secId);
        sql += QStringLiteral(" ORDER BY Student.STID");
        break;
    case MessageType::Attendance: {
        const QDate day = ctx.today;
        // Attendance is stored one column per day of the month, so the day number picks the
        // column, for example D7 for the 7th.
        const QString col = identifier(QStringLiteral("D%1").arg(day.day()));
        // 'A' is always included, and the leave and sickness marks are added only on request;
        // these are literals in the SQL, so they take no binds.
        QStringList marks{QStringLiteral("'A'")};
        if (target.onLeave)
            marks << QStringLiteral("'L'");
        if (target.sickLeave)
            marks << QStringLiteral("'S'");
        sql = QStringLiteral("SELECT Student.STID, Student.Name, Student.CellNo, Student.ClassID, Student.SecID, "
                             "StdAttendance.%1 FROM StdAttendance INNER JOIN Student ON Student.STID = StdAttendance.STID "
                             "WHERE Student.ACT = 1 AND StdAttendance.Mont = ? AND StdAttendance.%1 IN (%2) "
                             "AND Student.CellNo LIKE '03%'")
                  .arg(col, marks.join(QLatin1Char(',')));
        binds << QLocale::c().toString(day, QStringLiteral("MMM-yyyy"));
        whereIs(sql, binds, "Student.ClassID", target.classId);
        whereIs(sql, binds, "Student.SecID", target.secId);
        sql += QStringLiteral(" ORDER BY Student.Name, Student.STID");
        // Only this branch asks keepValid for the mark, which is column 5 here.
        return keepValid(db.rows(sql, binds), target.selected, target.chosen, true);
    }
    // The other types reach every active student of the class and section, with no "03" prefix
    // filter in SQL; keepValid alone checks the mobile.
    default:
        sql = QStringLiteral("SELECT Student.STID, Student.Name, Student.CellNo, Student.ClassID, Student.SecID "
                             "FROM Student WHERE Student.ACT = 1");
        whereIs(sql, binds, "Student.ClassID", target.classId);
        whereIs(sql, binds, "Student.SecID", target.secId);
        sql += QStringLiteral(" ORDER BY Student.STID");
        break;
    }
    return keepValid(db.rows(sql, binds), target.selected, target.chosen, false);
}

std::vector<Recipient> staffRecipients(Db& db, const StaffTarget& target)
{
    // A non-blank PhNo is used; otherwise the query falls back to SMSContact.
    QString sql = QStringLiteral("SELECT EID, Name, CASE WHEN LENGTH(TRIM(COALESCE(PhNo, ''))) > 0 THEN PhNo "
                                 "ELSE SMSContact END, CID, Dgid FROM Emp WHERE ACT = 1");
    QVariantList binds;
    whereIs(sql, binds, "CID", target.categoryId);
    whereIs(sql, binds, "Dgid", target.designationId);
    sql += QStringLiteral(" ORDER BY EID");
    return keepValid(db.rows(sql, binds), target.selected, target.chosen, false);
}

// The number is previewed without being reserved. It equals max(LastID + 1, MAX(SMID) + 1), which
// is what takeMessageId would return unless another save takes it first. A missing counter row
// counts as 0.
qint64 proposedMessageId(Db& db, Audience who)
{
    const qint64 last = db.lookup(QStringLiteral("SELECT LastID FROM SMSNumber WHERE Kind = ?"), {int(who)}).toInt(0);
    const qint64 top = db.scalar(QStringLiteral("SELECT COALESCE(MAX(SMID), 0) FROM %1").arg(msgTable(who))).toLongLong();
    return std::max(last, top) + 1;
}

SavedMessage saveStudentMessage(Db& db, const UserRights& rights, const SmsContext& ctx, const StudentMessage& m)
{
    requireRight(rights, Section::SmsManagement, Right::Save);
    // Only Custom messages need text, since the other types build their text at send time.
    if (m.type == MessageType::Custom && m.mainText.trimmed().isEmpty() && m.extraText.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Message"), QStringLiteral("Type Text please"), QStringLiteral("txtMain"));
    // Choosing individual students with none ticked is refused before the transaction opens.
    if (m.target.selected && m.target.chosen.isEmpty())
        throw Refusal(QStringLiteral("Selection"),
                      QStringLiteral("Students are not selected on the selected option, please"));

    Transaction t(db);
    SavedMessage saved;
    if (exists(db, Audience::Students, m.smid)) {
        prepareResave(db, rights, Audience::Students, m.smid);
        saved.smid = m.smid;
    } else {
        saved.smid = takeMessageId(db, Audience::Students);
    }
    const bool general = !m.target.selected;
    // A message sent to hand-picked students stores kAll for class and section, because only
    // general sends are defined by them.
    db.exec(QStringLiteral("INSERT INTO StdSMS (SMID, Dat, Typ, ClassID, SecID, TxtMain, txtSup, done) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
            {saved.smid, ctx.today, int(m.type), general ? m.target.classId : kAll, general ? m.target.secId : kAll,
             m.mainText, m.extraText});
    std::vector<QVariantList> rows;
    // All recipient queries finish before the BulkInsert is created. Each row starts with smsDone
    // 0, and Valu holds the attendance mark or NULL.
    for (const Recipient& r : studentRecipients(db, ctx, m.type, m.target))
        rows.push_back({saved.smid, r.id, r.name, r.mobile, 0, r.classId, r.secId,
                        r.mark.isEmpty() ? QVariant() : QVariant(r.mark)});
    BulkInsert queue(db, QStringLiteral("StdSMSDet"),
                     {QStringLiteral("SMID"), QStringLiteral("STID"), QStringLiteral("Name"), QStringLiteral("CellNo"),
                      QStringLiteral("smsDone"), QStringLiteral("Classid"), QStringLiteral("SecID"), QStringLiteral("Valu")});
    for (const QVariantList& r : rows)
        queue.add(r);
    queue.flush();
    // A message with no matching recipients is still saved, with a count of 0.
    saved.recipients = int(rows.size());
    t.commit();
    return saved;
}

SavedMessage saveStaffMessage(Db& db, const UserRights& rights, const StaffMessage& m)
{
    requireRight(rights, Section::SmsManagement, Right::Save);
    // Unlike student messages, staff messages need text for every save.
    if (m.mainText.trimmed().isEmpty() && m.extraText.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Message"), QStringLiteral("Type Text please"), QStringLiteral("txtMain"));
    if (m.target.selected && m.target.chosen.isEmpty())
        throw Refusal(QStringLiteral("Selection"),
                      QStringLiteral("Employees are not selected on the selected option, please"));

    Transaction t(db);
    SavedMessage saved;
    if (exists(db, Audience::Staff, m.smid)) {
        prepareResave(db, rights, Audience::Staff, m.smid);
        saved.smid = m.smid;
    } else {
        saved.smid = takeMessageId(db, Audience::Staff);
    }
    const bool general = !m.target.selected;
    // The two texts are joined with a space into txtMain, and the header date is the current date
    // rather than a context date.
    db.exec(QStringLiteral("INSERT INTO EmpSMS (SMID, Dat, txtMain, CID, DgiD, Done) VALUES (?, ?, ?, ?, ?, 0)"),
            {saved.smid, QDate::currentDate(), m.mainText + QLatin1Char(' ') + m.extraText,
             general ? m.target.categoryId : kAll, general ? m.target.designationId : kAll});
    std::vector<QVariantList> rows;
    for (const Recipient& r : staffRecipients(db, m.target))
        rows.push_back({saved.smid, r.id, r.name, r.mobile, 0});
    BulkInsert queue(db, QStringLiteral("EmpSMSDet"),
                     {QStringLiteral("SMID"), QStringLiteral("EID"), QStringLiteral("Name"), QStringLiteral("CellNo"),
                      QStringLiteral("smsDone")});
    for (const QVariantList& r : rows)
        queue.add(r);
    queue.flush();
    saved.recipients = int(rows.size());
    t.commit();
    return saved;
}

void deleteMessage(Db& db, const UserRights& rights, Audience who, qint64 smid)
{
    // The detail and header rows are removed together in one transaction, detail rows first.
    requireRight(rights, Section::SmsManagement, Right::Delete);
    Transaction t(db);
    const QString det = who == Audience::Students ? QStringLiteral("StdSMSDet") : QStringLiteral("EmpSMSDet");
    db.exec(QStringLiteral("DELETE FROM %1 WHERE SMID = ?").arg(det), {smid});
    db.exec(QStringLiteral("DELETE FROM %1 WHERE SMID = ?").arg(msgTable(who)), {smid});
    t.commit();
}

ComposedText studentText(Db& db, const SmsContext& ctx, qint64 smid, qint64 stid)
{
    ComposedText out;
    const std::vector<Row> msg = db.rows(QStringLiteral("SELECT Typ, TxtMain, txtSup, Dat FROM StdSMS WHERE SMID = ?"), {smid});
    // A header that is gone turns into a skip reason with no text.
    if (msg.empty()) {
        out.skipReason = QStringLiteral("The message has been deleted");
        return out;
    }
    const Row& m = msg.front();
    const int typ = m.at(0).toInt();
    const QString main = m.at(1).toString();
    const QString extra = m.at(2).toString();
    const QString tag = ctx.signature;
    const std::vector<Row> pupilRows = db.rows(
        QStringLiteral("SELECT Student.Name, Student.FName, Student.Guardian, Student.DoB, Classes.Name, Student.RollNo "
                       "FROM Student LEFT JOIN Classes ON Classes.ClassID = Student.ClassID WHERE Student.STID = ?"),
        {stid});
    // A missing student gives a row of six null values, so the at() calls below stay in range and
    // produce empty fields.
    const Row pupil = pupilRows.empty() ? Row{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}
                                        : pupilRows.front();
    const QString name = pupil.at(0).toString();
    const QString fname = pupil.at(1).toString();
    const QString className = pupil.at(4).toString();

    switch (MessageType(typ)) {
    case MessageType::Custom:
        // Custom text is sent as typed, without the signature.
        out.text = (main + QLatin1Char(' ') + extra).trimmed();
        break;
    case MessageType::Balance: {
        const Lookup bal = db.lookup(QStringLiteral("SELECT Bal FROM MonthFee WHERE STID = ? AND Mont = ?"),
                                     {stid, ctx.feeMonth});
        const qint64 balance = bal.hasValue() ? Money::unitsOf(bal.value) : 0;
        // The amount must be above 10 units; 10 is skipped and 11 is sent. A missing fee row
        // counts as 0 and is skipped.
        if (balance <= 10) {
            out.skipReason = QStringLiteral("No Balanace, Msg not sent");
            break;
        }
        // The message is addressed to the guardian (column 2) and names the student.
        out.text = (tag + QStringLiteral(": Dear ") + pupil.at(2).toString() + QStringLiteral(" Sb F/G/O ") + name
                    + QStringLiteral(". Total Balance against your child is Rs.:") + QString::number(balance)
                    + QLatin1Char(' ') + extra)
                       .trimmed();
        break;
    }
    case MessageType::Basic:
        out.text = (tag + QStringLiteral(": ") + kCrLf + QStringLiteral("Plz Verify: ") + kCrLf + QStringLiteral("Name: ")
                    + name + QStringLiteral(", ") + kCrLf + QStringLiteral("F.Name: ") + fname + QStringLiteral(", ") + kCrLf
                    + QStringLiteral("DOB: ") + dmy(toDate(pupil.at(3))) + QStringLiteral(", ") + kCrLf
                    + QStringLiteral("Class: ") + className)
                       .trimmed();
        break;
    case MessageType::Results: {
        const std::vector<Row> marks = db.rows(
            QStringLiteral("SELECT RollNo, ShortName, GMObt, GMTotal FROM StdExam WHERE STID = ? AND EXID = ? "
                           "AND SchSession = ? ORDER BY SBID"),
            {stid, ctx.activeExamId, ctx.session});
        if (marks.empty()) {
            out.skipReason = QStringLiteral("No result, Msg not sent");
            break;
        }
        double obtained = 0, total = 0;
        QString subjects;
        // A non-numeric obtained mark is shown as typed but adds nothing to the obtained sum,
        // while its total still counts. For example, 45/50 and Abs/50 give " Mat:45/50 Eng:Abs/50"
        // and "Total: 45/100".
        for (const Row& r : marks) {
            const QString obt = r.at(2).toString().trimmed();
            bool numeric = false;
            const double o = obt.toDouble(&numeric);
            if (numeric)
                obtained += o;
            total += r.at(3).toDouble();
            subjects += QLatin1Char(' ') + r.at(1).toString().trimmed().left(3) + QLatin1Char(':') + obt
                        + QLatin1Char('/') + r.at(3).toString();
        }
        // The roll number comes from the first exam row, or from the student row when that is
        // null.
        const QString roll = marks.front().at(0).isNull() ? pupil.at(5).toString() : marks.front().at(0).toString();
        out.text = tag.trimmed() + QStringLiteral(": RNo:") + roll + QStringLiteral(", Name:") + name + QLatin1Char(' ')
                   + subjects + QStringLiteral(" Total: ") + number(obtained) + QLatin1Char('/') + number(total);
        break;
    }
    case MessageType::Attendance: {
        // The mark is read from the detail row written when the message was saved. The date shown
        // is the header's Dat, the day of that save.
        const Lookup mark = db.lookup(QStringLiteral("SELECT Valu FROM StdSMSDet WHERE SMID = ? AND STID = ?"), {smid, stid});
        out.text = tag + QStringLiteral(": Dear ") + fname + QStringLiteral(" Your child: ") + name
                   + QStringLiteral(", class : ") + className + QStringLiteral(" is ")
                   + attendanceStatus(mark.text()) + QStringLiteral(" today on ") + dmy(toDate(m.at(3)))
                   + QStringLiteral(" from the school. Please Note ") + extra;
        out.text = out.text.trimmed();
        break;
    }
    case MessageType::HomeWork:
    case MessageType::Assessment:
    default:
        // HomeWork, Assessment and any unlisted type send the signature followed by both texts.
        out.text = (tag + QStringLiteral(": ") + main + QLatin1Char(' ') + extra).trimmed();
        break;
    }
    return out;
}

ComposedText staffText(Db& db, qint64 smid)
{
    ComposedText out;
    // Only the stored txtMain, trimmed, is returned, and no skip reason is ever set.
    out.text = db.lookup(QStringLiteral("SELECT txtMain FROM EmpSMS WHERE SMID = ?"), {smid}).text().trimmed();
    return out;
}

} // namespace school::sms
