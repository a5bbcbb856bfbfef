// A school of one session, a class with two sections, a few pupils and staff, and short ways
// to read the attendance rows back.
#pragma once

#include "attendance/AttendanceDays.h"
#include "common/DbFixture.h"
#include "core/Rights.h"
#include "store/Schema.h"

#include <QDate>

namespace school::test {

// Builds the schema before any insert, then two sessions where only 2024-25 has Act 1, matching
// kSession, then class One with sections 11 and 12 and class Two with section 21.
class AttendanceTest : public DbTest {
protected:
    static constexpr const char* kSession = "2024-25";

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ensureSchema(db());
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 23, '2023-24', 0)");
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (2, 24, '2024-25', 1)");
        addClass(1, "One");
        addClass(2, "Two");
        addSection(11, 1, "A");
        addSection(12, 1, "B");
        addSection(21, 2, "A");
    }

    static UserRights all() { return UserRights::all(); }
    // All rights except the one right named.
    static UserRights allBut(Section s, Right r)
    {
        UserRights u = UserRights::all();
        u.set(s, r, false);
        return u;
    }
    QString session() const { return QString::fromLatin1(kSession); }

    void addClass(qint64 id, const QString& name)
    {
        db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (?, ?, 'S', 1)", {id, name});
    }
    void addSection(qint64 id, qint64 classId, const QString& name)
    {
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (?, ?, ?, 'Boys')", {id, name, classId});
    }
    // stid fills both SNO and sTID; an empty name becomes "Pupil <stid>"; cno is a QVariant so a
    // test may pass null.
    void addPupil(qint64 stid, qint64 classId, qint64 secId, const QVariant& cno, bool active = true,
                  const QString& name = {}, const QString& cell = QStringLiteral("03001234567"))
    {
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, CNO, CellNo) "
                  "values (?, ?, ?, 'Father', ?, ?, ?, ?, ?)",
                  {stid, stid, name.isEmpty() ? QStringLiteral("Pupil %1").arg(stid) : name, classId, secId,
                   active ? 1 : 0, cno, cell});
    }
    // Adds a designation with the same id as the category, which addEmployee relies on by using
    // cid as Dgid.
    void addCategory(qint64 cid, const QString& name)
    {
        db().exec("insert into StaffCateg (CID, CategName) values (?, ?)", {cid, name});
        db().exec("insert into Designations (DgID, Designation, CID) values (?, ?, ?)", {cid, name + " Staff", cid});
    }
    void addEmployee(qint64 eid, qint64 cid, const QString& name, bool active = true,
                     const QString& gender = QStringLiteral("Male"), const QString& cell = QStringLiteral("03007654321"))
    {
        db().exec("insert into Emp (EID, Name, ACT, CID, Dgid, Gender, SMSContact) values (?, ?, ?, ?, ?, ?, ?)",
                  {eid, name, active ? 1 : 0, cid, cid, gender, cell});
    }
    void addHoliday(int sno, const QString& session, const QDate& from, const QDate& to)
    {
        db().exec("insert into Holidays (SNO, HolidayName, DatF, DatT, SchSession) values (?, 'Holiday', ?, ?, ?)",
                  {sno, from, to, session});
    }
    void setOffDay(const QString& day) { db().exec("update SysOP set Valu = ? where SNO = 23", {day}); }

    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
    // The column is picked from the day of the month through dayColumn and the row from the month
    // through monthOf.
    QString pupilMark(qint64 stid, const QDate& d)
    {
        return db().scalar(QStringLiteral("select %1 from StdAttendance where STID = ? and Mont = ?")
                               .arg(attendance::dayColumn(d.day())),
                           {stid, attendance::monthOf(d)})
            .toString();
    }
    QString staffMark(qint64 eid, const QDate& d)
    {
        return db().scalar(QStringLiteral("select %1 from StaffAttendance where EID = ? and Mont = ?")
                               .arg(attendance::dayColumn(d.day())),
                           {eid, attendance::monthOf(d)})
            .toString();
    }
    // Every mark of every sheet, to show that a look changed nothing.
    QString allMarks()
    {
        QString out;
        // Builds one string per row of each sheet: D1 to D31 joined with "||", with '.' for a null
        // mark. Rows are ordered by that string, so two calls compare equal only if no mark
        // changed.
        for (const char* t : {"StdAttendance", "StaffAttendance"}) {
            QStringList cols;
            for (int d = 1; d <= 31; ++d)
                cols << QStringLiteral("COALESCE(D%1, '.')").arg(d);
            for (const Row& r : db().rows(QStringLiteral("select %1 from %2 order by 1").arg(cols.join(" || "), t)))
                out += r.at(0).toString() + '\n';
        }
        return out;
    }
};

} // namespace school::test
