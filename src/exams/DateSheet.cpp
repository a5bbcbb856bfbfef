/*
 * Implements the date sheet of an exam: the grid query, saving one row, deleting one row, and the
 * printed report. Each row is keyed by session, exam, class and subject (SBID). The grid and the
 * save both ask isActiveExam whether the exam is the active one. The grid adds placeholder rows
 * only for the active exam, and only the active exam of the current session can be saved. Saving
 * checks its input in a fixed order before the right, then reads the subject and writes the row in
 * one transaction. In both the grid and the report, rows without a date sort after dated ones.
 */
#include "exams/DateSheet.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"
#include "exams/Exams.h"

#include <QLocale>

namespace school::exams {

namespace {

// All three rights checks here (Save, Edit, Delete) are made against Examination Basics.
constexpr Section kDateSheetSection = Section::ExaminationBasics;

// False when the exam is missing from the session as well as when it exists but is not flagged
// active.
bool isActiveExam(Db& db, const QString& session, qint64 exid)
{
    const std::optional<ExamRow> exam = findExam(db, session, exid);
    return exam && exam->active;
}

} // namespace

QString weekdayName(const QDate& date)
{
    // dayOfWeek gives 1 for Monday to 7 for Sunday, which dayName takes as is. The English locale
    // keeps the name independent of the system language, so 2024-03-04 gives "Monday". An invalid
    // date gives an empty string, and that is what the save stores in DY.
    return date.isValid() ? QLocale(QLocale::English).dayName(date.dayOfWeek(), QLocale::LongFormat) : QString();
}

Query dateSheetGrid(Db& db, const QString& session, qint64 exid, qint64 classId)
{
    // Undated is 1 where Dat is null and serves only the ordering; the outer select below drops
    // it, so callers get eight columns.
    QString sql = QStringLiteral("select Dat as Dated, coalesce(DY, '') as Dy, SBID, Subject, FromTime, ToTime, ClassID, ExID, "
                                 "case when Dat is null then 1 else 0 end as Undated from DateSheet "
                                 "where SchSession = ? and ExID = ? and ClassID = ?");
    QVariantList binds{session, exid, classId};
    // Only the active exam gets placeholders; a closed exam shows only what was stored.
    if (isActiveExam(db, session, exid)) {
        // Every subject of the class that has no DateSheet row for this exam becomes a row with a
        // null date, an empty day, the default hours and Undated 1. The casts give the bound
        // values column types the union can match.
        sql += QStringLiteral(" union all select null, '', s.SBID, s.Subject, cast(? as varchar(20)), cast(? as varchar(20)), s.ClassID, cast(? as integer), 1 "
                              "from Subjects s where s.SchSession = ? and s.ClassID = ? and not exists "
                              "(select 1 from DateSheet d where d.SchSession = s.SchSession and d.ExID = ? "
                              "and d.ClassID = s.ClassID and d.SBID = s.SBID)");
        // The order must follow the question marks in the appended text: the two times and exid of
        // the select list, then session, class and the exid of the not-exists subquery.
        binds << kDefaultFromTime << kDefaultToTime << exid << session << classId << exid;
    }
    // Wrapping the union lets one ordering cover both halves: dated rows by date, then undated
    // rows, with ties broken by SBID.
    sql = QStringLiteral("select Dated, Dy, SBID, Subject, FromTime, ToTime, ClassID, ExID from (") + sql +
          QStringLiteral(") ds order by Undated, Dated, SBID");
    return {sql, binds};
}

void saveDateSheetRow(Db& db, const UserRights& rights, const DateSheetInput& in, const QString& currentSession)
{
    const QString from = in.fromTime.trimmed();
    const QString to = in.toTime.trimmed();
    // The session and the exam's active flag are checked first, so a closed exam gets this refusal
    // before any input refusal.
    if (in.session != currentSession || !isActiveExam(db, in.session, in.exid))
        throw Refusal(QStringLiteral("Exam"), QStringLiteral("Only the active examination's date sheet can be saved."));
    if (in.classId <= 0)
        throw Refusal(QStringLiteral("Class"), QStringLiteral("Select a Class Please"), QStringLiteral("cboClass"));
    if (in.sbid <= 0)
        throw Refusal(QStringLiteral("Subject"), QStringLiteral("Select a Subject Please"), QStringLiteral("cboSubject"));
    if (from.isEmpty())
        throw Refusal(QStringLiteral("Time"), QStringLiteral("Enter starting time please."), QStringLiteral("txtFrom"));
    if (to.isEmpty())
        throw Refusal(QStringLiteral("Time"), QStringLiteral("Enter ending time please."), QStringLiteral("txtTo"));
    // Length and date checks follow the presence checks, and the right is checked last, so input
    // refusals show even to a user without Save right.
    checkLength(from, 20, QStringLiteral("From"), QStringLiteral("txtFrom"));
    checkLength(to, 20, QStringLiteral("To"), QStringLiteral("txtTo"));
    checkDate(in.date, QStringLiteral("Date"), QStringLiteral("dtpDate"));
    requireRight(rights, kDateSheetSection, Right::Save);

    Transaction tx(db);
    // The subject's name, and whether its paper has a row already, in one read.
    const std::vector<Row> subject =
        db.rows(QStringLiteral("select s.Subject, (select count(*) from DateSheet d where d.SchSession = s.SchSession "
                               "and d.ExID = ? and d.ClassID = s.ClassID and d.SBID = s.SBID) "
                               "from Subjects s where s.SchSession = ? and s.ClassID = ? and s.SBID = ?"),
                {in.exid, in.session, in.classId, in.sbid});
    // No row means the subject does not belong to this class in this session; nothing has been
    // written yet.
    if (subject.empty())
        throw Refusal(QStringLiteral("Subject"), QStringLiteral("The class has no such subject."), QStringLiteral("cboSubject"));
    const QVariantList key{in.session, in.exid, in.classId, in.sbid};
    // Both statements take values followed by key, in that order: the five data columns, then
    // session, exam, class and subject.
    const QVariantList values{subject.front()[0], in.date, weekdayName(in.date), from, to};
    // A count above zero means the paper is already scheduled. Replacing it needs Edit right as
    // well, while a first save needs Save alone.
    if (subject.front()[1].toLongLong() > 0) {
        requireRight(rights, kDateSheetSection, Right::Edit);
        db.exec(QStringLiteral("update DateSheet set Subject = ?, Dat = ?, DY = ?, FromTime = ?, ToTime = ? "
                               "where SchSession = ? and ExID = ? and ClassID = ? and SBID = ?"),
                values + key);
    } else {
        db.exec(QStringLiteral("insert into DateSheet (Subject, Dat, DY, FromTime, ToTime, SchSession, ExID, ClassID, SBID) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values + key);
    }
    tx.commit();
}

void deleteDateSheetRow(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 classId, qint64 sbid)
{
    // Deleting checks neither the session nor whether the exam is active, only the right. Deleting
    // a row that is not there changes nothing.
    requireRight(rights, kDateSheetSection, Right::Delete);
    Transaction tx(db);
    db.exec(QStringLiteral("delete from DateSheet where SchSession = ? and ExID = ? and ClassID = ? and SBID = ?"),
            {session, exid, classId, sbid});
    tx.commit();
}

ExamReportJob dateSheetReport(const QString& session, qint64 exid, qint64 classId, const QString& examName,
                              const QString& className)
{
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptDateSheet"), QStringLiteral("Date Sheet"));
    r.captionRow(QStringLiteral("Label2"), QStringLiteral("Session : ") + session + QStringLiteral(",   Examination : ") +
                                               examName + QStringLiteral(",   Class : ") + className);
    r.columns({{QStringLiteral("Date"), 1600, report::FieldFormat::date(QStringLiteral("dd-MMM-yyyy"))},
               {QStringLiteral("Day"), 1500},
               {QStringLiteral("Subject"), 3200},
               {QStringLiteral("From"), 1400},
               {QStringLiteral("To"), 1400}},
              600);
    // Only stored rows are printed, so subjects the grid shows as placeholders are left out until
    // they are saved.
    return {r,
            {QStringLiteral("select Dat as Dated, DY as Dy, Subject, FromTime, ToTime from DateSheet "
                            "where SchSession = ? and ExID = ? and ClassID = ? "
                            "order by case when Dat is null then 1 else 0 end, Dat, SBID"),
             {session, exid, classId}}};
}

} // namespace school::exams
