/*
 * Keeps each session's and class's subject list in Subjects and copies subject details onto the
 * StdExam marks rows that use them. saveSubject checks the session, the typed fields and the
 * rights, then in one transaction inserts or updates the subject and rewrites the description of
 * every marks row of that session, class and SBID. deleteSubject refuses a subject that still has
 * marks rows, and copySubjectsFromClassBelow fills an empty class from the next lower ClassID.
 * synchronizeSubjects recomputes the practical and grand columns of one session's marks rows from
 * their subjects. Only synchronizeSubjects accepts a session other than the current one.
 */
#include "exams/Subjects.h"

#include "exams/ExamRules.h"
#include "core/Refusal.h"

#include <QRegularExpression>

namespace school::exams {

namespace {

// All rights in this file are checked against this one section.
constexpr Section kSubjectSection = Section::ExaminationBasics;

// An empty session is refused even when the current session is empty too.
void requireCurrentSession(const QString& session, const QString& currentSession)
{
    if (session.isEmpty() || session != currentSession)
        throw Refusal(QStringLiteral("Session"),
                      QStringLiteral("Subjects of an earlier session cannot be changed."));
}

// A marks box: digits only (the box filters keys); blank is 0.
qint64 typedMarks(const QString& text)
{
    // Blank gives 0, so callers treat 0 as "not entered". Negative values and values above 100000
    // are refused.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v < 0 || v > 100000)
        throw Refusal(QStringLiteral("Marks"), QStringLiteral("\"%1\" is not a number of marks.").arg(t));
    return v;
}

} // namespace

qint64 subjectCount(Db& db, const QString& session, qint64 classId)
{
    return db.scalar(QStringLiteral("select count(*) from Subjects where SchSession = ? and ClassID = ?"),
                     {session, classId})
        .toLongLong();
}

// Returns the first gap in the ascending SBIDs, counting from 1: ids 1, 2, 4 → 3; ids 1, 2, 3 → 4;
// no subjects → 1.
qint64 nextSubjectId(Db& db, const QString& session, qint64 classId)
{
    const QVariantList ids = db.column(
        QStringLiteral("select SBID from Subjects where SchSession = ? and ClassID = ? order by SBID"), {session, classId});
    qint64 n = 1;
    for (const QVariant& v : ids) {
        if (v.toLongLong() != n)
            return n;
        ++n;
    }
    return n;
}

// The name must be 1 to 10 characters long. The first is a letter or underscore and the rest are
// letters, digits or underscores: "Maths_2" passes, while "2Maths" and "Eng-Lit" fail.
bool isValidShortName(const QString& shortName)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,9}$"));
    return re.match(shortName).hasMatch();
}

qint64 saveSubject(Db& db, const UserRights& rights, const SubjectInput& in, const QString& currentSession)
{
    // Every check before the transaction needs no database access, so bad input is refused without
    // opening one.
    requireCurrentSession(in.session, currentSession);
    const QString sbidText = in.sbid.trimmed();
    bool ok = false;
    // The ID must be a positive whole number no larger than kMaxSubjects.
    const qint64 sbid = sbidText.toLongLong(&ok);
    if (sbidText.isEmpty() || !ok || sbid < 1)
        throw Refusal(QStringLiteral("Subject ID"), QStringLiteral("Subject ID is missing."), QStringLiteral("txtSBID"));
    if (sbid > kMaxSubjects)
        throw Refusal(QStringLiteral("Maximum Subjects"), QStringLiteral("You can not add more than 15 subjects for a class."),
                      QStringLiteral("txtSBID"));
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        throw Refusal(QStringLiteral("Subject Name"), QStringLiteral("Enter Subject Name Please."), QStringLiteral("txtSubject"));
    const QString shortName = in.shortName.trimmed();
    if (shortName.isEmpty())
        throw Refusal(QStringLiteral("Subject Short Name"), QStringLiteral("Enter Subject Short Name Please."),
                      QStringLiteral("txtShortName"));
    // The short name becomes a column name of the cross-tab reports.
    if (!isValidShortName(shortName))
        throw Refusal(QStringLiteral("Subject Short Name"),
                      QStringLiteral("The short name may hold only letters, digits and \"_\", begin with a letter "
                                     "and be at most 10 characters long."),
                      QStringLiteral("txtShortName"));
    // An apostrophe or more than 50 characters is refused with the same message as an empty name.
    if (name.contains(QLatin1Char('\'')) || name.size() > 50)
        throw Refusal(QStringLiteral("Subject Name"), QStringLiteral("Enter Subject Name Please."), QStringLiteral("txtSubject"));

    // The Save right is always needed; the Edit right is also needed when the subject already
    // exists.
    requireRight(rights, kSubjectSection, Right::Save);
    Transaction tx(db);
    // The existence test decides between update and insert, and whether the duplicate checks leave
    // this SBID out.
    const bool exists = db.lookup(QStringLiteral("select 1 from Subjects where SchSession = ? and ClassID = ? and SBID = ?"),
                                  {in.session, in.classId, sbid})
                            .found();
    // Another subject of the class may not share the name or the short name (in edit mode the
    // subject itself is left out; the short name is a unique key of the table).
    const QString other = in.editing || exists ? QStringLiteral(" and SBID <> ?") : QString();
    QVariantList binds{in.session, in.classId};
    // Compares case-insensitively, so "maths" clashes with an existing "Maths" of the same class
    // and session.
    auto dup = [&](const char* column, const QString& value) {
        QVariantList b = binds;
        b << value;
        if (!other.isEmpty())
            b << sbid;
        return db.lookup(QStringLiteral("select 1 from Subjects where SchSession = ? and ClassID = ? and lower(%1) = lower(?)%2")
                             .arg(QString::fromLatin1(column), other),
                         b)
            .found();
    };
    if (dup("Subject", name))
        throw Refusal(QStringLiteral("Duplication"),
                      QStringLiteral("Subject with this name already exist for this class. Can not add."),
                      QStringLiteral("txtSubject"));
    if (dup("ShortName", shortName))
        throw Refusal(QStringLiteral("Duplication"),
                      QStringLiteral("Subject ShortName already exist for this class. Can not add."),
                      QStringLiteral("txtShortName"));
    // A blank or zero total is refused, since typedMarks turns blank into 0.
    const qint64 total = typedMarks(in.total);
    if (total == 0)
        throw Refusal(QStringLiteral("Max marks"), QStringLiteral("Enter maximum marks for the subject."),
                      QStringLiteral("txtMTotal"));
    const qint64 passing = typedMarks(in.passing);
    if (passing == 0)
        throw Refusal(QStringLiteral("Passing marks"), QStringLiteral("Enter Passing marks for the subject."),
                      QStringLiteral("txtMPass"));
    // Passing marks equal to the total are allowed; only greater ones are refused.
    if (passing > total)
        throw Refusal(QStringLiteral("Marks"), QStringLiteral("Passing marks should not be greater that total Marks."),
                      QStringLiteral("txtMPass"));
    qint64 pTotal = 0;
    qint64 pPassing = 0;
    // Practical fields are read only when the box is ticked; otherwise both practical figures are
    // stored as 0.
    if (in.practical) {
        pTotal = typedMarks(in.practicalTotal);
        if (pTotal == 0)
            throw Refusal(QStringLiteral("Total marks"), QStringLiteral("Enter Total marks for the subject practical/ Oral Test."),
                          QStringLiteral("txtPMTotal"));
        pPassing = typedMarks(in.practicalPassing);
        if (pPassing == 0)
            throw Refusal(QStringLiteral("Passing marks"),
                          QStringLiteral("Enter Passing marks for the subject practical/ Oral Test."),
                          QStringLiteral("txtPMPass"));
        if (pPassing > pTotal)
            throw Refusal(QStringLiteral("Marks"), QStringLiteral("Passing marks should not be greater that total Marks."),
                          QStringLiteral("txtPMPass"));
    }
    if (exists)
        requireRight(rights, kSubjectSection, Right::Edit);
    // The count limit applies only to new subjects, on top of the SBID cap checked earlier.
    if (!exists && subjectCount(db, in.session, in.classId) >= kMaxSubjects)
        throw Refusal(QStringLiteral("Maximum Subjects"), QStringLiteral("You can not add more than 15 subjects for a class."),
                      QStringLiteral("txtSBID"));

    // The order matches the placeholders of both the update and the insert.
    const QVariantList values{name, shortName, total, passing, in.practical ? 1 : 0, pTotal, pPassing,
                              in.session, in.classId, sbid};
    if (exists)
        db.exec(QStringLiteral("update Subjects set Subject = ?, ShortName = ?, MTotal = ?, MPass = ?, PrExist = ?, "
                               "PMTotal = ?, PMPass = ? where SchSession = ? and ClassID = ? and SBID = ?"),
                values);
    else
        db.exec(QStringLiteral("insert into Subjects (Subject, ShortName, MTotal, MPass, PrExist, PMTotal, PMPass, "
                               "SchSession, ClassID, SBID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
    // The marks rows of the subject carry its description, passing marks included.
    db.exec(QStringLiteral("update StdExam set Subject = ?, ShortName = ?, Mtotal = ?, MPass = ?, PrExist = ?, "
                           "PMTotal = ?, PMPass = ?, GMTotal = ? where SchSession = ? and ClassID = ? and SBID = ?"),
            {name, shortName, total, passing, in.practical ? 1 : 0, pTotal, pPassing, total + pTotal, in.session,
             in.classId, sbid});
    tx.commit();
    return sbid;
}

void deleteSubject(Db& db, const UserRights& rights, const QString& session, qint64 classId, qint64 sbid,
                   const QString& currentSession)
{
    requireCurrentSession(session, currentSession);
    requireRight(rights, kSubjectSection, Right::Delete);
    Transaction tx(db);
    // Counts marks rows across every exam of the session.
    const qint64 marks = db.scalar(QStringLiteral("select count(*) from StdExam where SchSession = ? and ClassID = ? and SBID = ?"),
                                   {session, classId, sbid})
                             .toLongLong();
    // Marks are never deleted with their subject.
    if (marks > 0)
        throw Refusal(QStringLiteral("delete"), QStringLiteral("The subject is in use. Cannot delete."));
    db.exec(QStringLiteral("delete from Subjects where SchSession = ? and ClassID = ? and SBID = ?"), {session, classId, sbid});
    tx.commit();
}

qint64 classBelow(Db& db, qint64 classId)
{
    // max over no rows is null, which toLongLong turns into 0; the caller reads 0 as "no lower
    // class".
    return db.scalar(QStringLiteral("select max(ClassID) from Classes where ClassID < ?"), {classId}).toLongLong();
}

int copySubjectsFromClassBelow(Db& db, const UserRights& rights, const QString& session, qint64 classId,
                               const QString& currentSession)
{
    requireCurrentSession(session, currentSession);
    requireRight(rights, kSubjectSection, Right::Save);
    Transaction tx(db);
    // Copying only fills a class that has no subjects, so existing SBIDs can never clash.
    if (subjectCount(db, session, classId) > 0)
        throw Refusal(QStringLiteral("Compy Subjects"), QStringLiteral("The class has subjects already."));
    const qint64 below = classBelow(db, classId);
    // For the lowest class nothing is copied, and the call still succeeds, returning 0.
    if (below == 0) {
        tx.commit();
        return 0;
    }
    // The same SBIDs are kept. The cast types the bound class id for the select, and the result is
    // the number of subjects inserted.
    const int n = db.execAffected(
        QStringLiteral("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass, PrExist, PMTotal, PMPass) "
                       "select SchSession, cast(? as integer), SBID, Subject, ShortName, MTotal, MPass, PrExist, PMTotal, PMPass "
                       "from Subjects where SchSession = ? and ClassID = ? order by SBID"),
        {classId, session, below});
    tx.commit();
    return n;
}

int synchronizeSubjects(Db& db, const UserRights& rights, const QString& session)
{
    requireRight(rights, kSubjectSection, Right::Edit);
    Transaction tx(db);
    // The inner join leaves out marks rows whose subject no longer exists; those rows are never
    // touched.
    const std::vector<Row> rows = db.rows(
        QStringLiteral("select e.EXID, e.STID, e.ClassID, e.SBID, s.PrExist, s.PMTotal, s.PMPass, e.Mtotal, e.MObt, "
                       "e.PMObt, e.PrExist, e.PMTotal, e.PMPass, e.GMTotal, e.GMObt "
                       "from StdExam e inner join Subjects s on s.SchSession = e.SchSession and s.ClassID = e.ClassID "
                       "and s.SBID = e.SBID where e.SchSession = ?"),
        {session});
    PreparedStatement update(db, QStringLiteral(
        "update StdExam set PrExist = ?, PMTotal = ?, PMPass = ?, PMObt = ?, GMTotal = ?, GMObt = ? "
        "where EXID = ? and SchSession = ? and STID = ? and ClassID = ? and SBID = ?"));
    int changed = 0;
    for (const Row& r : rows) {
        // Whether the practical exists comes from the subject, not from the marks row.
        const bool practical = r[4].toLongLong() != 0;
        const qint64 pTotal = practical ? r[5].toLongLong() : 0;
        const qint64 pPass = practical ? r[6].toLongLong() : 0;
        // A null practical mark becomes empty. With a practical, an empty value or kNoPractical
        // becomes "0"; without one, the mark becomes kNoPractical.
        QString pObt = r[9].isNull() ? QString() : r[9].toString().trimmed();
        if (practical && (pObt.isEmpty() || pObt == kNoPractical))
            pObt = QStringLiteral("0");
        if (!practical)
            pObt = kNoPractical;
        // The row's own theory total plus the subject's practical total: Mtotal 75 and PMTotal 25
        // → 100.
        const qint64 gTotal = r[7].toLongLong() + pTotal;
        const QString gObt = grandObtained(r[8].toString(), pObt);
        // A null stored value always counts as different, so it gets filled. The stored practical
        // mark is compared untrimmed, so a value with spaces is rewritten trimmed.
        const bool same = (r[10].toLongLong() != 0) == practical && !r[11].isNull() && r[11].toLongLong() == pTotal &&
                          !r[12].isNull() && r[12].toLongLong() == pPass && r[9].toString() == pObt &&
                          !r[13].isNull() && r[13].toLongLong() == gTotal && r[14].toString() == gObt;
        if (same)
            continue;
        // The row is found by its full key (EXID, session, STID, ClassID, SBID); `changed` counts
        // only rewritten rows.
        update.exec({practical ? 1 : 0, pTotal, pPass, pObt, gTotal, gObt, r[0], session, r[1], r[2], r[3]});
        ++changed;
    }
    tx.commit();
    return changed;
}

Query subjectGrid(const QString& session, qint64 classId)
{
    // Any PrExist value other than 1 shows as "No".
    return {QStringLiteral("select SBID, Subject, ShortName, MTotal, MPass, "
                           "case when PrExist = 1 then 'Yes' else 'No' end as PrExist, PMTotal, PMPass "
                           "from Subjects where SchSession = ? and ClassID = ? order by SBID"),
            {session, classId}};
}

Query subjectReportQuery(const QString& session, qint64 classId)
{
    // Same rows as the grid, but the practical column is named Prc.
    return {QStringLiteral("select SBID, Subject, ShortName, MTotal, MPass, "
                           "case when PrExist = 1 then 'Yes' else 'No' end as Prc, PMTotal, PMPass "
                           "from Subjects where SchSession = ? and ClassID = ? order by SBID"),
            {session, classId}};
}

} // namespace school::exams
