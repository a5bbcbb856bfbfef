// A fresh database with a session, classes, sections and pupils, and short ways to add
// subjects, an exam and marks for the examination tests.
#pragma once

#include "common/DbFixture.h"
#include "core/Rights.h"
#include "exams/Exams.h"
#include "exams/Marks.h"
#include "exams/ResultCompile.h"
#include "exams/Subjects.h"
#include "store/Schema.h"

#include <QString>

namespace school::test {

// Each test gets the schema and two sessions: kOldSession (SNID 1, Act 0) and the active kSession
// (SNID 2, Act 1).
class ExamsTest : public DbTest {
protected:
    static inline const QString kSession = QStringLiteral("2016-17");
    static inline const QString kOldSession = QStringLiteral("2015-16");

    void SetUp() override
    {
        DbTest::SetUp();
        // Nothing is set up when the base fixture skipped the test.
        if (IsSkipped())
            return;
        ensureSchema(db());
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 15, ?, 0)", {kOldSession});
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (2, 16, ?, 1)", {kSession});
    }

    static UserRights allRights() { return UserRights::all(); }
    // Full rights minus one right of one section, so a test can show that this right is required.
    static UserRights allBut(Section s, Right r)
    {
        UserRights u = UserRights::all();
        u.set(s, r, false);
        return u;
    }

    void addClass(qint64 id, const QString& name)
    {
        db().exec("insert into Classes (ClassID, Name, CLevel) values (?, ?, 'S')", {id, name});
    }
    void addSection(qint64 id, qint64 classId, const QString& name)
    {
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (?, ?, ?, 'Boys')", {id, name, classId});
    }
    void addPupil(qint64 stid, qint64 classId, qint64 secId, bool active = true, const QString& name = QStringLiteral("Pupil"))
    {
        // SNO equals stid and RollNo is stid + 1000 (pupil 2 → 1002); an inactive pupil is stored
        // with ACT 0.
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, RollNo) values (?, ?, ?, 'Father', ?, ?, ?, ?)",
                  {stid, stid, name, classId, secId, active ? 1 : 0, stid + 1000});
    }
    void addSubject(qint64 classId, qint64 sbid, const QString& name, qint64 total, qint64 passing = 0,
                    qint64 pTotal = 0, const QString& session = kSession)
    {
        // Passing 0 means total / 3 (100 → 33); PrExist is 1 only when pTotal > 0, the practical
        // pass mark is pTotal / 3 (25 → 8), and ShortName keeps the first 10 characters.
        db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass, PrExist, PMTotal, PMPass) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {session, classId, sbid, name, name.left(10), total, passing ? passing : total / 3, pTotal > 0 ? 1 : 0,
                   pTotal, pTotal / 3});
    }
    // A new active exam of the current session with its marks rows; its EXID.
    qint64 newExam(const QString& name = QStringLiteral("First Term"))
    {
        // Proposes EXID 1 and SNO 1; saveExam takes its own numbers, so the returned EXID can be
        // higher when an exam already exists.
        exams::ExamInput in;
        in.session = kSession;
        in.exid = QStringLiteral("1");
        in.sno = QStringLiteral("1");
        in.name = name;
        return exams::saveExam(db(), allRights(), in, kSession).exid;
    }
    exams::MarksKey key(qint64 exid, qint64 stid, qint64 classId, qint64 sbid)
    {
        // Field order: session, exid, pupil, class, subject.
        return {kSession, exid, stid, classId, sbid};
    }
    void mark(qint64 exid, qint64 stid, qint64 classId, qint64 sbid, const QString& theory,
              const QString& practical = QString())
    {
        exams::saveMarks(db(), allRights(), key(exid, stid, classId, sbid), exams::Paper::Theory, theory);
        // Only a null string skips the practical paper; an empty but non-null string is still
        // saved.
        if (!practical.isNull())
            exams::saveMarks(db(), allRights(), key(exid, stid, classId, sbid), exams::Paper::Practical, practical);
    }
    exams::CompileOutcome compile(qint64 exid, qint64 passing = 33)
    {
        // The pass value defaults to 33.
        return exams::compileResults(db(), allRights(), kSession, exid, passing);
    }
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        // The query's first value as a number; text below returns the same value as a string.
        return db().scalar(sql, binds).toLongLong();
    }
    QString text(const QString& sql, const QVariantList& binds = {})
    {
        return db().scalar(sql, binds).toString();
    }
    // PinSec, PinClass, PinSch, Result of a pupil's summary, joined by "|".
    QString standing(qint64 exid, qint64 stid)
    {
        const std::vector<Row> r = db().rows(
            "select PinSec, PinClass, PinSch, Result from StdExamSummary where EXID = ? and SchSession = ? and STID = ?",
            {exid, kSession, stid});
        // "none" when the pupil has no summary row, as before compiling.
        if (r.empty())
            return QStringLiteral("none");
        return r[0][0].toString() + '|' + r[0][1].toString() + '|' + r[0][2].toString() + '|' + r[0][3].toString();
    }
};

} // namespace school::test
