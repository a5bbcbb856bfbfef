// A fresh database with every table, and short ways to add the rows a test needs.
#pragma once

#include "common/DbFixture.h"
#include "core/Rights.h"
#include "store/Schema.h"

#include <QDate>

namespace school::test {

class AcademicsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped test returns here, so ensureSchema never runs for it.
        if (IsSkipped())
            return;
        ensureSchema(db());
    }

    static UserRights allRights() { return UserRights::all(); }
    // Every right except `r` in section `s`.
    static UserRights allBut(Section s, Right r)
    {
        // Starting from full rights and clearing one lets a test show that a call fails for lack
        // of just that right.
        UserRights u = UserRights::all();
        u.set(s, r, false);
        return u;
    }

    void addSession(int snid, const QString& text, bool active)
    {
        // SNYr takes characters 2 and 3 of the session text, so "2016-17" gives 16.
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (?, ?, ?, ?)",
                  {snid, text.mid(2, 2).toInt(), text, active ? 1 : 0});
    }
    void addClass(qint64 id, const QString& name, qint64 level = 1)
    {
        // Every class is written with CLevel 'S', and the level defaults to 1.
        db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (?, ?, 'S', ?)", {id, name, level});
    }
    void addSection(qint64 id, qint64 classId, const QString& name)
    {
        // Every section is written with the gender Boys.
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (?, ?, ?, 'Boys')", {id, name, classId});
    }
    void addPupil(qint64 stid, qint64 classId, qint64 secId, bool active = true, qint64 busId = 0, qint64 gid = 0,
                  const QString& name = QStringLiteral("Pupil"))
    {
        // The serial SNO is set equal to the pupil id, and every pupil's father is 'Father'. The
        // name defaults to Pupil.
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, BusID, GID) "
                  "values (?, ?, ?, 'Father', ?, ?, ?, ?, ?)",
                  {stid, stid, name, classId, secId, active ? 1 : 0, busId, gid});
    }
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        return db().scalar(sql, binds).toLongLong();
    }
};

} // namespace school::test
