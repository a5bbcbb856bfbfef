/*
 * Keeps the Exams table and the StdExam marks rows of one session in step. saveExam checks its
 * input, then, in one transaction, adds or renames the exam row, moves and drops marks rows after
 * pupils changed, and calls buildMarksRows to add what is missing, telling an optional callback
 * after each step. activeExam reads the Act = 1 row; saveExam refuses a new exam while one exists,
 * closeActiveExam clears it, and deleteExam removes an active exam with its StdExam and
 * StdExamSummary rows. The list functions only read.
 */
#include "exams/Exams.h"

#include "core/InputLimits.h"
#include "core/Refusal.h"

namespace school::exams {

namespace {

// Every right checked in this file, apart from Delete's own right, is taken against this one
// section.
constexpr Section kExamSection = Section::ExaminationBasics;

// Reads only the first row, in the column order SNO, EXID, Exam, SchSession, Act that every caller
// selects; any non-zero Act counts as active, and no row gives nullopt.
std::optional<ExamRow> examFrom(const std::vector<Row>& rows)
{
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    return ExamRow{r[0].toLongLong(), r[1].toLongLong(), r[2].toString(), r[3].toString(), r[4].toLongLong() != 0};
}

// Any text that is not a whole number after trimming gives 0, so " 12 " is 12 while "12a" and ""
// are 0; callers treat 0 as no number typed.
qint64 typedNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace

std::optional<ExamRow> activeExam(Db& db)
{
    // Ordered by SNO, so if more than one row had Act = 1, the one with the lowest serial would be
    // returned, whatever its session.
    return examFrom(db.rows(QStringLiteral("select SNO, EXID, Exam, SchSession, Act from Exams where Act = 1 order by SNO")));
}

std::optional<ExamRow> findExam(Db& db, const QString& session, qint64 exid)
{
    return examFrom(db.rows(QStringLiteral("select SNO, EXID, Exam, SchSession, Act from Exams where SchSession = ? and EXID = ?"),
                            {session, exid}));
}

qint64 nextExamId(Db& db, const QString& session)
{
    // EXID counts within a session, so two sessions can each have exam 1, while SNO below counts
    // over the whole table.
    return NextNumberWhere(db, QStringLiteral("Exams"), QStringLiteral("EXID"), QStringLiteral("SchSession = ?"), {session});
}

qint64 nextExamSerial(Db& db)
{
    return NextNumber(db, QStringLiteral("Exams"), QStringLiteral("SNO"));
}

int buildMarksRows(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 sbid)
{
    // The pupils of each class with the class's subjects: what ExClassSubj lists, for this
    // session and exam. A row exists when the exam, session, pupil, class and subject match.
    QString filter;
    // Bind order follows the placeholders: the exam and session cast in the select list, the
    // session of the subject filter, then the optional class and subject, and last the exam of the
    // not-exists check appended at the call.
    QVariantList binds{exid, session, session};
    if (classId > 0) {
        filter += QStringLiteral(" and c.ClassID = ?");
        binds << classId;
    }
    if (sbid > 0) {
        filter += QStringLiteral(" and s.SBID = ?");
        binds << sbid;
    }
    // Pupils reach a class through their section (Sect), and only active pupils and subjects of
    // this session are joined.
    const QString from = QStringLiteral(
        " from Classes c inner join Subjects s on s.ClassID = c.ClassID "
        "inner join Sect x on x.ClassID = c.ClassID inner join Student p on p.SecID = x.SecID "
        "where p.ACT = 1 and s.SchSession = ?");
    // New rows start with obtained marks '0', words 'Zero', a practical obtained of '0' only where
    // the subject has a practical ('-' otherwise), a roll number falling back to STID, and a grand
    // total of theory plus practical, e.g. 75 + 25 = 100. The not-exists check keeps a rerun from
    // adding a second row for the same exam, session, pupil, class and subject.
    const int added = db.execAffected(
        QStringLiteral("insert into StdExam (EXID, STID, RollNo, ClassID, SecID, SchSession, SBID, Subject, ShortName, "
                       "Mtotal, MObt, MPass, inWords, PrExist, PMTotal, PMObt, PMPass, GMTotal, GMObt) "
                       "select cast(? as integer), p.sTID, coalesce(p.RollNo, p.sTID), c.ClassID, p.SecID, cast(? as varchar(10)), "
                       "s.SBID, s.Subject, s.ShortName, s.MTotal, '0', s.MPass, 'Zero', s.PrExist, coalesce(s.PMTotal, 0), "
                       "case when s.PrExist = 1 then '0' else '-' end, coalesce(s.PMPass, 0), "
                       "s.MTotal + coalesce(s.PMTotal, 0), '0'") +
            from + filter +
            QStringLiteral(" and not exists (select 1 from StdExam e where e.EXID = ? and e.SchSession = s.SchSession "
                           "and e.STID = p.sTID and e.ClassID = c.ClassID and e.SBID = s.SBID)"),
        binds + QVariantList{exid});
    // Existing rows take the subject's description; the marks stay as typed. One join with the
    // subjects (a correlated read of the subject for each column and row cost a probe per column
    // and row, nearly all of them finding nothing to change).
    QString rowFilter;
    // Same optional filter as the insert, but on StdExam's own columns, bound after the exam and
    // session.
    QVariantList updateBinds{exid, session};
    if (classId > 0) {
        rowFilter += QStringLiteral(" and StdExam.ClassID = ?");
        updateBinds << classId;
    }
    if (sbid > 0) {
        rowFilter += QStringLiteral(" and StdExam.SBID = ?");
        updateBinds << sbid;
    }
    // Only rows whose description differs are written, nulls compared through -1 so a null on one
    // side alone counts as a change; a row's null practical total or pass mark is compared with 0,
    // so it is set to 0 like inserted rows. Obtained marks are never touched.
    db.exec(QStringLiteral("update StdExam set Subject = s.Subject, ShortName = s.ShortName, Mtotal = s.MTotal, MPass = s.MPass, "
                           "PrExist = s.PrExist, PMTotal = coalesce(s.PMTotal, 0), PMPass = coalesce(s.PMPass, 0) "
                           "from Subjects s where StdExam.EXID = ? and StdExam.SchSession = ?%1 "
                           "and s.SchSession = StdExam.SchSession and s.ClassID = StdExam.ClassID and s.SBID = StdExam.SBID "
                           "and (coalesce(StdExam.Subject, '') <> coalesce(s.Subject, '') "
                           "or coalesce(StdExam.ShortName, '') <> coalesce(s.ShortName, '') "
                           "or coalesce(StdExam.Mtotal, -1) <> coalesce(s.MTotal, -1) "
                           "or coalesce(StdExam.MPass, -1) <> coalesce(s.MPass, -1) "
                           "or coalesce(StdExam.PrExist, -1) <> coalesce(s.PrExist, -1) "
                           "or coalesce(StdExam.PMTotal, -1) <> coalesce(s.PMTotal, 0) "
                           "or coalesce(StdExam.PMPass, -1) <> coalesce(s.PMPass, 0))")
                .arg(rowFilter),
            updateBinds);
    // Only inserted rows are counted; rows updated above are not.
    return added;
}

ExamSaved saveExam(Db& db, const UserRights& rights, const ExamInput& in, const QString& currentSession,
                   const ExamProgress& progress)
{
    // The checks run in this order, each throwing a Refusal that names the field to go back to.
    if (in.exid.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Exam SNO"), QStringLiteral("Subject SNO is missing."), QStringLiteral("txtEXID"));
    const QString name = in.name.trimmed();
    // The placeholder text "Exam Name" counts as no name.
    if (name.isEmpty() || name == QStringLiteral("Exam Name"))
        throw Refusal(QStringLiteral("Exam Name"), QStringLiteral("Enter Exam Name Please."), QStringLiteral("txtExam"));
    checkLength(name, 100, QStringLiteral("Exam Name"), QStringLiteral("txtExam"));
    // Only the current session can be saved; an empty session is refused the same way.
    if (in.session.isEmpty() || in.session != currentSession)
        throw Refusal(QStringLiteral("Session"), QStringLiteral("Examinations of an earlier session cannot be changed."));
    requireRight(rights, kExamSection, Right::Save);

    constexpr int kSteps = 6;
    // Called after each step; a callback returning false throws a notice-level Refusal, which for
    // steps 1 to 5 happens before the commit.
    auto step = [&](int done) {
        if (progress && !progress(done, kSteps))
            throw Refusal(QStringLiteral("Exam"), QStringLiteral("Cancelled: the examination was not saved."),
                          {}, Refusal::Severity::Notice);
    };

    Transaction tx(db);
    ExamSaved saved;
    // Read before either branch: the new-exam branch refuses while any exam of any session is
    // active.
    const std::optional<ExamRow> active = activeExam(db);
    if (in.editing) {
        // Editing goes by the typed serial; the row must exist in the chosen session and still be
        // active.
        const qint64 sno = typedNumber(in.sno);
        const std::optional<ExamRow> row = examFrom(db.rows(
            QStringLiteral("select SNO, EXID, Exam, SchSession, Act from Exams where SNO = ?"), {sno}));
        if (!row || row->session != in.session)
            throw Refusal(QStringLiteral("ID"), QStringLiteral("Enter Exam ID."), QStringLiteral("txtSNO"));
        if (!row->active)
            throw Refusal(QStringLiteral("Exam"), QStringLiteral("This Examination is already closed."));
        // Names are unique case-insensitively within the session, leaving out the exam's own row
        // so keeping its name is allowed.
        if (db.lookup(QStringLiteral("select 1 from Exams where SchSession = ? and lower(Exam) = lower(?) and SNO <> ?"),
                      {in.session, name, sno})
                .found())
            throw Refusal(QStringLiteral("Duplication"),
                          QStringLiteral("Exam with this name already exist for this class. Can not add."),
                          QStringLiteral("txtExam"));
        // Renaming needs the Edit right on top of the Save right checked above.
        requireRight(rights, kExamSection, Right::Edit);
        saved.sno = row->sno;
        saved.exid = row->exid;
        // The exam keeps its SNO and EXID; only its name changes.
        db.exec(QStringLiteral("update Exams set Exam = ? where SNO = ?"), {name, sno});
    } else {
        if (db.lookup(QStringLiteral("select 1 from Exams where SchSession = ? and lower(Exam) = lower(?)"), {in.session, name})
                .found())
            throw Refusal(QStringLiteral("Duplication"),
                          QStringLiteral("Exam with this name already exist for this class. Can not add."),
                          QStringLiteral("txtExam"));
        // The typed serial must be positive, but the numbers saved are taken again below.
        if (typedNumber(in.sno) <= 0)
            throw Refusal(QStringLiteral("ID"), QStringLiteral("Enter Exam ID."), QStringLiteral("txtSNO"));
        if (active)
            throw Refusal(QStringLiteral("Exam"),
                          QStringLiteral("The examination \"%1\" is still active. Close it before a new one is saved.")
                              .arg(active->name));
        // The numbers shown were proposals: they are taken here, under the table's keys.
        saved.sno = nextExamSerial(db);
        saved.exid = nextExamId(db, in.session);
        db.exec(QStringLiteral("insert into Exams (SNO, EXID, Exam, SchSession, Act) values (?, ?, ?, ?, 1)"),
                {saved.sno, saved.exid, name, in.session});
    }
    step(1);
    // Every pupil in the whole Student table without a roll number gets his STID as one, not only
    // this session's pupils.
    db.exec(QStringLiteral("update Student set RollNo = sTID where RollNo is null"));
    step(2);
    // Marks rows follow pupils who changed class or section (where the new class has no row of
    // the subject yet; result compiling drops a pupil's rows of his old class).
    db.exec(QStringLiteral("update StdExam set SecID = (select p.SecID from Student p where p.sTID = StdExam.STID) "
                           "where EXID = ? and SchSession = ? and exists (select 1 from Student p where p.sTID = StdExam.STID "
                           "and p.ACT = 1 and p.ClassID = StdExam.ClassID and coalesce(p.SecID, -1) <> coalesce(StdExam.SecID, -1))"),
            {saved.exid, in.session});
    // A pupil whose class changed has a row moved only when no row of that subject exists yet in
    // his new class, so the move never makes a second row for one pupil, subject and class; rows
    // not moved stay with the old class.
    db.exec(QStringLiteral("update StdExam set ClassID = (select p.ClassID from Student p where p.sTID = StdExam.STID), "
                           "SecID = (select p.SecID from Student p where p.sTID = StdExam.STID) "
                           "where EXID = ? and SchSession = ? and exists (select 1 from Student p where p.sTID = StdExam.STID "
                           "and p.ACT = 1 and p.ClassID <> StdExam.ClassID) "
                           "and not exists (select 1 from StdExam o inner join Student p on p.sTID = o.STID "
                           "where o.EXID = StdExam.EXID and o.SchSession = StdExam.SchSession and o.STID = StdExam.STID "
                           "and o.SBID = StdExam.SBID and o.ClassID = p.ClassID)"),
            {saved.exid, in.session});
    step(3);
    // Pupils who left (or are gone from the register).
    saved.marksRowsDropped = db.execAffected(
        QStringLiteral("delete from StdExam where EXID = ? and SchSession = ? and not exists "
                       "(select 1 from Student p where p.sTID = StdExam.STID and p.ACT = 1)"),
        {saved.exid, in.session});
    step(4);
    // Runs after rows were moved and dropped, so only rows still missing are added; with no class
    // or subject given it covers the whole session.
    saved.marksRowsAdded = buildMarksRows(db, in.session, saved.exid);
    step(5);
    tx.commit();
    step(kSteps);
    return saved;
}

void closeActiveExam(Db& db, const UserRights& rights)
{
    // Needs Save, not Delete; every row with Act = 1 is closed, in any session.
    requireRight(rights, kExamSection, Right::Save);
    Transaction tx(db);
    db.exec(QStringLiteral("update Exams set Act = 0 where Act = 1"));
    tx.commit();
}

void deleteExam(Db& db, const UserRights& rights, const QString& session, qint64 sno, qint64 exid)
{
    // The right is checked before the transaction; the exam must match serial, number and session
    // together.
    requireRight(rights, kExamSection, Right::Delete);
    Transaction tx(db);
    const Lookup act = db.lookup(QStringLiteral("select Act from Exams where SNO = ? and EXID = ? and SchSession = ?"),
                                 {sno, exid, session});
    if (!act.found())
        throw Refusal(QStringLiteral("Delete"), QStringLiteral("There is no such examination."));
    // Only an active exam can be deleted.
    if (act.toInt() == 0)
        throw Refusal(QStringLiteral("Delete"), QStringLiteral("This Examination is already closed. Cannot delete."));
    // Marks and summary rows go first, matched by exam number and session, then the exam row by
    // its serial.
    db.exec(QStringLiteral("delete from StdExam where EXID = ? and SchSession = ?"), {exid, session});
    db.exec(QStringLiteral("delete from StdExamSummary where EXID = ? and SchSession = ?"), {exid, session});
    db.exec(QStringLiteral("delete from Exams where SNO = ?"), {sno});
    tx.commit();
}

Query examGrid(const QString& session)
{
    // Only builds the statement and its bind; nothing is read here.
    return {QStringLiteral("select EXID, SNO, Exam, Act from Exams where SchSession = ? order by EXID, SNO"), {session}};
}

std::vector<ListItem> examItems(Db& db, const QString& session)
{
    // Newest first by EXID.
    return FillListItems(db, QStringLiteral("select EXID, Exam from Exams where SchSession = ? order by EXID desc"), {session},
                         true, false);
}

} // namespace school::exams
