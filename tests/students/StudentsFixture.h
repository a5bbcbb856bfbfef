// A small school for the admission tests: the program's tables and views, one session, two
// classes with sections, and short ways to add fee structures, fee months, vehicles and pupils.
#pragma once

#include "common/DbFixture.h"
#include "fees/FeeHeads.h"
#include "core/Rights.h"
#include "store/Schema.h"
#include "store/Views.h"
#include "students/Admission.h"

#include <QDate>
#include <map>

namespace school::test {

// Base for the students tests: after DbTest connects, SetUp creates the schema and views and seeds
// one active session, class One with sections Red (1) and Blue (2), and class Nine with section
// Green (3); tests refer to these ids directly.
class StudentsTest : public DbTest {
protected:
    // Session text stored on every seeded pupil and fee row and passed in context(); tests compare
    // stored values against it.
    static constexpr const char* kSession = "2016-17";
    // A fixed "today" used by context() and the withdrawal inputs, so stored dates can be compared
    // exactly.
    static QDate today() { return QDate(2016, 5, 10); }

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The schema is created before the views, which are defined over its tables.
        ensureSchema(db());
        createViews(db());
        db().exec("insert into ELevels (ELID, LevelName) values (3, 'High Level')");
        // Session 1 is stored with Act = 1 and year 16.
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 16, ?, 1)", {QString::fromLatin1(kSession)});
        addClass(1, "One", 1, "S");
        addClass(2, "Nine", 3, "H");
        addSection(1, 1, "Red");
        addSection(2, 1, "Blue");
        addSection(3, 2, "Green");
    }

    static UserRights allRights() { return UserRights::all(); }
    // All rights except one right in one section, for tests that expect a RightsError or a rights
    // message.
    static UserRights allBut(Section s, Right r)
    {
        UserRights u = UserRights::all();
        u.set(s, r, false);
        return u;
    }

    // Session, fee month (empty unless a test has opened one) and today's date, in the order
    // AdmissionContext takes them.
    students::AdmissionContext context(const QString& feeMonth = {}) const
    {
        return {QString::fromLatin1(kSession), feeMonth, today()};
    }

    void addClass(qint64 id, const char* name, int level, const char* clevel)
    {
        db().exec("insert into Classes (ClassID, Name, CLevel, ELID) values (?, ?, ?, ?)",
                  {id, QString::fromLatin1(name), QString::fromLatin1(clevel), level});
    }
    void addSection(qint64 id, qint64 classId, const char* name)
    {
        db().exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (?, ?, ?, 'Boys')",
                  {id, QString::fromLatin1(name), classId});
    }
    // The class's structure for the session (other heads 0).
    void setFee(qint64 classId, const std::map<fees::FeeColumn, qint64>& amounts)
    {
        // Next Fee ID as max + 1, which gives 1 on an empty table.
        const qint64 id = Money::unitsOf(db().scalar("select coalesce(max(ID), 0) + 1 from Fee"));
        QVariantList binds{id, classId, QStringLiteral("Class"), QString::fromLatin1(kSession)};
        // One bind per column in kFeeColumns order, matching feeColumnList(); any head missing
        // from amounts gets 0, so {Tuition: 1200} stores 1200 for tuition and 0 for every other
        // head.
        for (fees::FeeColumn c : fees::kFeeColumns) {
            const auto it = amounts.find(c);
            binds << (it == amounts.end() ? qint64(0) : it->second);
        }
        // %2 adds one ", ?" per fee column after the four fixed placeholders, so placeholder and
        // bind counts agree.
        db().exec(QStringLiteral("insert into Fee (ID, ClassID, Classes, SchSession, %1) values (?, ?, ?, ?%2)")
                      .arg(fees::feeColumnList(), QStringLiteral(", ?").repeated(fees::kFeeColumnCount)),
                  binds);
    }
    void openMonth(const QString& mont, const fees::HeadSwitches& s)
    {
        // Stores the month with Clos 0 and TrDays 30; year and month number come from the month
        // text, and each head switch is written as 0 or 1.
        db().exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, Adm, Prom, Exam, Sport, Event, Misc, Transp, "
                  "HFee, HAdm, HProm, BISE, Stat, Security, TrDays) values (1, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, 30)",
                  {fees::yearOf(mont), mont, fees::monthNumberOf(mont), int(s.admission), int(s.promotion), int(s.exam),
                   int(s.sports), int(s.event), int(s.misc), int(s.transport), int(s.hostelFee), int(s.hostelAdm),
                   int(s.hostelProm), int(s.bise), int(s.stationery), int(s.security)});
    }
    void addVehicle(qint64 vid, qint64 routeId, qint64 routeFee)
    {
        // Writes the route's trip fee row and then a van on that route; vid and routeId are chosen
        // by the caller and must not repeat within a test.
        db().exec("insert into TripFee (ID, Name, Fee) values (?, ?, ?)", {routeId, QStringLiteral("Route %1").arg(routeId), routeFee});
        db().exec("insert into Transport (VID, VType, VRegNo, DriverName, Rout) values (?, 'Van', 'LEA-1', 'Aslam', ?)",
                  {vid, routeId});
    }
    // A pupil written straight into the register.
    void addPupil(qint64 stid, qint64 sno, const QString& name, const QString& father, bool active = true,
                  qint64 classId = 1, qint64 secId = 1)
    {
        // Skips every admission check: GID 0, no bus, hostel or concession, born 4 March 2010,
        // male and in kSession; by default the pupil is active and in class One, section Red.
        db().exec("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, GID, DoB, Gender, SchSession, BusID, "
                  "Hostel, Conc) values (?, ?, ?, ?, ?, ?, ?, 0, ?, 'Male', ?, 0, 0, 0)",
                  {sno, stid, name, father, classId, secId, active ? 1 : 0, QDate(2010, 3, 4),
                   QString::fromLatin1(kSession)});
    }

    // A form that passes every check: a new pupil of class One, section Red.
    static students::AdmissionForm form(const QString& id, const QString& name = QStringLiteral("Ahmed"),
                                        const QString& father = QStringLiteral("Bashir"))
    {
        students::AdmissionForm f;
        f.idText = id;
        f.pupil.name = name;
        f.pupil.fatherName = father;
        // Reports built from such a form print these dates, for example the birth date as
        // 01-Jan-2010.
        f.pupil.birth = QDate(2010, 1, 1);
        f.pupil.admission = QDate(2016, 4, 1);
        f.pupil.religion = QStringLiteral("ISLAM");
        f.pupil.classId = 1;
        f.pupil.sectionId = 1;
        f.pupil.admissionClass = QStringLiteral("One");
        return f;
    }

    // Integer result of a one-value query such as select count(*).
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return Money::unitsOf(db().scalar(sql, binds)); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds); }
};

} // namespace school::test
