/*
 * Builds a complete demo school in an empty database. Builder::run first checks that the database
 * holds no school, creates the tables and views, and then does everything else in one transaction.
 * In order, it creates the logins, the institution, the sessions, classes and sections, transport,
 * fee structures and families. It admits last session's pupils, promotes the school, admits this
 * session's new pupils, and generates and collects three months of fees. It then calls the other
 * demo builders for exams, tests, payroll, books, attendance, SMS, store and audit. All of the
 * Builder's random choices come from one seeded Rng drawn in a fixed order, so reordering calls
 * changes the school a seed gives. A progress callback that returns false throws Cancelled, which
 * unwinds the transaction.
 */
#include "shell/DemoSchool.h"

#include "core/Refusal.h"

#include "academics/AcademicStructure.h"
#include "academics/Holidays.h"
#include "academics/Sessions.h"
#include "academics/StudentGroups.h"
#include "academics/Transport.h"
#include "fees/Concessions.h"
#include "fees/FeeGeneration.h"
#include "fees/FeeHeads.h"
#include "fees/FeeStructure.h"
#include "fees/Receipts.h"
#include "core/DataHelpers.h"
#include "core/InstitutionInfo.h"
#include "core/OptionsSettings.h"
#include "core/Rights.h"
#include "core/SchoolImages.h"
#include "shell/Users.h"
#include "shell/DemoAttendance.h"
#include "shell/DemoAudit.h"
#include "shell/DemoSms.h"
#include "shell/DemoStore.h"
#include "shell/DemoNames.h"
#include "shell/DemoPayroll.h"
#include "shell/DemoPromotion.h"
#include "store/Schema.h"
#include "store/Views.h"
#include "students/Admission.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <cmath>
#include <random>

namespace school::demo {

namespace {

// A demo school that cannot be made: said with the title "Demo School".
Refusal demoStop(const QString& message)
{
    return Refusal(QStringLiteral("Demo School"), message);
}

// Classes are numbered 1 to kClasses; the per-class arrays below have one extra place so that they
// can be indexed by class number, and place 0 is unused.
constexpr int kClasses = 10;
// The fee months end with today's month; the last of them is left open.
constexpr int kFeeMonths = 3;

const char* const kSchoolName = "Crescent Model High School";
const char* const kCity = "Lahore";
const char* const kInitials = "CM";

// A generator whose sequence is the same on every platform: mt19937's output is fixed by the
// language; the distributions of the standard library are not, so none is used.
class Rng {
public:
    explicit Rng(quint32 seed) : m_gen(seed) {}
    // Modulo of one mt19937 draw. For n ≤ 1 it returns 0 without drawing, so that call consumes
    // nothing from the sequence.
    int below(int n) { return n <= 1 ? 0 : int(m_gen() % quint32(n)); }
    // Inclusive at both ends: between(1, 3) is 1 + below(3), which gives 1, 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Draws 0 to 99, so chance(25) is true for 25 of the 100 values.
    bool chance(int percent) { return below(100) < percent; }
    const QString& pick(const QStringList& list) { return list[below(int(list.size()))]; }
    QString digits(int count)
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }

private:
    std::mt19937 m_gen;
};

// The stop that unwinds a cancelled build.
struct Cancelled {};

// Sets how a family pays in collectFees: Regular pays 95 times in 100, Partial always pays part,
// Late pays half the time, Defaulter never pays.
enum class Habit { Regular, Partial, Late, Defaulter };

struct Child {
    QString name;
    bool girl = false;
    // A pupil in class 4 now with years 2 was admitted two sessions ago into class 2, and is
    // entered into class 3 for last session before the promotion.
    int classNo = 1;            // the class of the active session (one past the last for a leaver)
    int years = 0;              // years at the school: 0 for a pupil new this session
    int sectionIndex = 0;       // the section, by its place in the class
    QDate birth;
    qint64 stid = 0;
};

struct Family {
    QString familyName, father, mother, occupation, qualification, religion;
    QString address, contact, cell, cnic;
    int area = -1;              // index into demoAreas(); -1: an area no route serves
    qint64 vehicle = 0;         // 0: no transport
    Habit habit = Habit::Regular;
    bool paysTogether = false;  // one receipt for all the children (sibling payment)
    std::vector<Child> children;
    // Read after this session's admissions from the sibling records of firstAdmitted; 0 when the
    // family has one child.
    qint64 siblingGroup = 0;
    qint64 firstAdmitted = 0;   // the child the others join as brothers and sisters
};

// One section of a class: pupils counts the planned pupils placed in it so far, which sectionFor
// uses to balance the sections.
struct SectionSlot {
    qint64 secId = 0;
    QString gender;   // "Boys", "Girls", "Mixed"
    int pupils = 0;
};

const char* const kClassNames[kClasses] = {"One", "Two", "Three", "Four", "Five",
                                           "Six", "Seven", "Eight", "Nine", "Ten"};

int levelOfClass(int classNo)
{
    // Classes 1–5 give level 1, classes 6–8 level 2 and classes 9–10 level 3. Anything above 8,
    // including the leavers' class 11, gives 3.
    return classNo <= 5 ? 1 : (classNo <= 8 ? 2 : 3);
}

qint64 tuitionOfClass(int classNo)
{
    // Rises with the class, with a step at each level.
    return 2000 + 200 * (classNo - 1) + (levelOfClass(classNo) - 1) * 500;
}

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

class Builder {
public:
    Builder(Db& db, const DemoOptions& options, const DemoProgress& progress)
        : m_db(db), m_opt(options), m_progress(progress), m_rng(options.seed)
    {
    }

    DemoResult run();

private:
    void step(const QString& stage, int count = 1);
    void setStage(const QString& stage);

    void makeLogins();
    void makeInstitution();
    void makeSessions();
    void makeClasses();
    void makeTransport();
    void makeFeeStructures();
    void makeHolidaysAndGroups();
    Family newFamily();
    Child newChild(const Family& f, int classNo);
    void planFamilies();
    int leaverCount() const;
    void planLeavers();
    void admitPupils(bool lastSession);
    void admitChild(Family& f, std::size_t k, int classNo);
    void promoteSchool();
    void fillGroups();
    void runFeeMonth(int index);
    void collectFees(const QString& month, const QDate& monthStart, bool open);
    void countWhatWasMade();

    int sectionFor(int classNo, bool girl, bool count = true);

    Db& m_db;
    DemoOptions m_opt;
    DemoProgress m_progress;
    Rng m_rng;
    UserRights m_rights = UserRights::all();
    DemoResult m_res;
    QString m_stage;
    int m_done = 0;
    int m_total = 0;

    QDate m_today;
    int m_sessionYear = 0;               // first year of the active session
    QDate m_firstMonth;                  // first day of the first fee month
    // Filled by makeClasses and indexed by class number 1 to 10; place 0 stays 0.
    std::array<qint64, kClasses + 1> m_classIds{};
    std::array<std::vector<SectionSlot>, kClasses + 1> m_sections;
    std::vector<std::vector<qint64>> m_vehiclesOfArea;
    std::vector<qint64> m_groupIds;
    std::vector<Family> m_families;
    std::vector<Family> m_leavers;       // last session's final class: they leave at the promotion
    // A cache keyed by session and class. An empty optional means the structure has not been found
    // yet, so it is read again on the next use. Last session and the new one have separate keys.
    std::map<std::pair<QString, int>, std::optional<fees::FeeStructure>> m_structures;
    // 0 until admitPupils first asks the database for the next ID; after that the builder hands
    // out consecutive IDs itself.
    qint64 m_nextStid = 0;
    qint64 m_nextReceipt = 1;
};

void Builder::setStage(const QString& stage)
{
    // Moves the bar by 0 steps, so the callback sees the new stage name without progress
    // advancing.
    m_stage = stage;
    step(stage, 0);
}

void Builder::step(const QString& stage, int count)
{
    // The count is clamped to m_total, so overshooting steps keep the bar at its end. A callback
    // that returns false throws Cancelled, which run catches after the transaction has rolled
    // back.
    m_done = qMin(m_total, m_done + count);
    if (m_progress && !m_progress(m_done, m_total, stage.isEmpty() ? m_stage : stage))
        throw Cancelled{};
}

// ---- the school's frame --------------------------------------------------------------------

void Builder::makeLogins()
{
    // Empty passwords are replaced by random ones; the result returns them, because they are not
    // saved anywhere else by this code.
    m_res.adminPassword = m_opt.adminPassword.isEmpty() ? randomPassword() : m_opt.adminPassword;
    m_res.userName = m_opt.userName.trimmed().isEmpty() ? QStringLiteral("demo") : m_opt.userName.trimmed();
    m_res.userPassword = m_opt.userPassword.isEmpty() ? randomPassword() : m_opt.userPassword;
    createFirstStart(m_db, FirstStartInput{m_res.adminPassword, m_res.adminPassword, m_res.userName,
                                           m_res.userPassword, m_res.userPassword});
}

void Builder::makeInstitution()
{
    InstitutionFields f;
    f.name = QString::fromLatin1(kSchoolName);
    f.head = QStringLiteral("Mrs. Nasreen Akhtar");
    f.contact = QStringLiteral("042-35761234");
    f.headContact = QStringLiteral("03004567812");
    f.address = QStringLiteral("27-C Canal Bank Road");
    f.type = QStringLiteral("Secondary School (Matric)");
    f.website = QStringLiteral("www.crescent-school.example");
    f.email = QStringLiteral("office@crescent-school.example");
    f.city = QString::fromLatin1(kCity);
    saveInstitution(m_db, m_rights, f);
    m_res.schoolName = f.name;
    m_res.city = f.city;
    // The signature the SMS to parents carry.
    setSmsSignature(m_db, m_rights, QStringLiteral("CMHS"));

    // The logo goes through the options screen's own path: a picture file, checked and stored.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw demoStop(QStringLiteral("No temporary folder could be made for the school's logo."));
    const QString file = scratch.filePath(QStringLiteral("logo.png"));
    QFile out(file);
    // A zero-length write counts as a failure, like a failed open.
    if (!out.open(QIODevice::WriteOnly) || out.write(demoLogoPng(QString::fromLatin1(kInitials))) <= 0)
        throw demoStop(QStringLiteral("The school's logo could not be written to %1.").arg(file));
    out.close();
    const QString folder = m_opt.imageFolder.isEmpty() ? scratch.filePath(QStringLiteral("images")) : m_opt.imageFolder;
    storeSchoolImage(m_db, m_rights, 1, file, folder);
}

void Builder::makeSessions()
{
    // The school year starts in April: the active session is the one today falls in, with the
    // two before it on record. The school is built in last session first and promoted into this
    // one, so the build opens sessions only up to last session.
    m_sessionYear = m_today.month() >= 4 ? m_today.year() : m_today.year() - 1;
    academics::ensureFirstSession(m_db, QDate(m_sessionYear - 2, 6, 1));
    m_res.session = academics::openNextSession(m_db).text;
}

void Builder::makeClasses()
{
    const char* levels[] = {"Primary", "Middle", "Secondary"};
    for (int l = 1; l <= 3; ++l)
        academics::saveLevel(m_db, m_rights, {QString::number(l), QString::fromLatin1(levels[l - 1])});

    // About 35 pupils a section, at most eight sections a class.
    const int perClass = (m_opt.pupils + kClasses - 1) / kClasses;
    const int sections = std::clamp((perClass + 34) / 35, 1, 8);
    for (int c = 1; c <= kClasses; ++c) {
        m_classIds[std::size_t(c)] = academics::saveClass(
            m_db, m_rights,
            {QString::number(academics::nextClassId(m_db)), QString::fromLatin1(kClassNames[c - 1]), levelOfClass(c)});
        for (int s = 0; s < sections; ++s) {
            // From class six on boys and girls sit apart where there are two sections or more.
            const QString gender = (c >= 6 && sections >= 2) ? (s % 2 == 0 ? QStringLiteral("Boys") : QStringLiteral("Girls"))
                                                             : QStringLiteral("Mixed");
            academics::SectionInput in;
            in.classId = m_classIds[std::size_t(c)];
            in.id = QString::number(academics::nextSectionId(m_db));
            // Letters from A, at most to H.
            in.name = QString(QChar(u'A' + s));
            in.gender = gender;
            m_sections[std::size_t(c)].push_back({academics::saveSection(m_db, m_rights, in), gender, 0});
        }
    }
}

void Builder::makeTransport()
{
    const auto& areas = demoAreas();
    m_vehiclesOfArea.assign(areas.size(), {});
    for (const DemoArea& a : areas)
        academics::saveRoute(m_db, m_rights,
                             {QString::number(academics::nextRouteId(m_db)), a.name, QString::number(a.routeFee)});
    // One vehicle for about every 90 pupils, at least one a route.
    const int vehicles = std::max(int(areas.size()), std::min(60, m_opt.pupils / 90));
    for (int v = 0; v < vehicles; ++v) {
        const int area = v % int(areas.size());
        academics::VehicleInput in;
        const qint64 vid = academics::nextVehicleId(m_db);
        in.id = QString::number(vid);
        in.regNo = QStringLiteral("LE%1-%2").arg(QChar(u'A' + m_rng.below(8))).arg(m_rng.between(1000, 9999));
        in.type = m_rng.pick(vehicleTypes());
        in.driver = m_rng.pick(boysNames()) + QLatin1Char(' ') + m_rng.pick(familyNames());
        in.contact = QStringLiteral("03") + m_rng.digits(9);
        // The route is given as the area's index plus 1.
        in.route = QString::number(area + 1);
        academics::saveVehicle(m_db, m_rights, in);
        academics::saveTiming(m_db, m_rights,
                              {in.id, areas[std::size_t(area)].name + QStringLiteral(" Chowk"),
                               QStringLiteral("6.%1 AM").arg(30 + 5 * m_rng.below(4)), QStringLiteral("2.15 PM")});
        m_vehiclesOfArea[std::size_t(area)].push_back(vid);
    }
}

void Builder::makeFeeStructures()
{
    using fees::FeeColumn;
    for (int c = 1; c <= kClasses; ++c) {
        fees::FeeStructureForm form;
        form.classId = m_classIds[std::size_t(c)];
        form.session = m_res.session;
        auto set = [&](FeeColumn col, qint64 v) { form.box(col) = QString::number(v); };
        // Every column is set to 0 first, so any column not named below is saved as 0 and not left
        // blank.
        for (FeeColumn col : fees::kFeeColumns)
            set(col, 0);
        set(FeeColumn::Tuition, tuitionOfClass(c));
        set(FeeColumn::Admission, 5000);
        set(FeeColumn::Promotion, 2000);
        set(FeeColumn::Late, 200);
        set(FeeColumn::Event, 300);
        set(FeeColumn::Security, 3000);
        set(FeeColumn::Computer, c <= 5 ? 200 : 400);
        set(FeeColumn::Exam, c >= 9 ? 800 : 500);
        set(FeeColumn::Sports, 150);
        set(FeeColumn::HostelAdm, 5000);
        set(FeeColumn::HostelFee, 9000);
        set(FeeColumn::HostelProm, 2000);
        set(FeeColumn::Bise, c >= 9 ? 1500 : 0);
        // Saved for last session: m_res.session still names it here, before the promotion.
        fees::FeeStructures::save(m_db, m_rights, m_res.session, form);
    }
    // Sibling discounts as the school grants them (the eldest pays in full).
    fees::SiblingDiscounts::save(m_db, m_rights, {0, 10, 15, 20, 25, 25, 25, 25, 25, 25});
}

void Builder::makeHolidaysAndGroups()
{
    // The holidays run from May of the session year to March of the next; they are saved after the
    // promotion, under the new session.
    const int y = m_sessionYear;
    struct Day {
        const char* name;
        QDate from, to;
    };
    const Day days[] = {
        {"Labour Day", QDate(y, 5, 1), QDate(y, 5, 1)},
        {"Summer Vacation", QDate(y, 6, 1), QDate(y, 7, 31)},
        {"Independence Day", QDate(y, 8, 14), QDate(y, 8, 14)},
        {"Iqbal Day", QDate(y, 11, 9), QDate(y, 11, 9)},
        {"Quaid-e-Azam Day", QDate(y, 12, 25), QDate(y, 12, 25)},
        {"Winter Vacation", QDate(y, 12, 26), QDate(y + 1, 1, 4)},
        {"Kashmir Solidarity Day", QDate(y + 1, 2, 5), QDate(y + 1, 2, 5)},
        {"Pakistan Day", QDate(y + 1, 3, 23), QDate(y + 1, 3, 23)},
    };
    for (const Day& d : days)
        academics::saveHoliday(m_db, m_rights, {m_res.session, 0, QString::fromLatin1(d.name), d.from, d.to});
    academics::setWeeklyHoliday(m_db, m_rights, QStringLiteral("Sunday"));

    for (const char* name : {"Science Club", "Debating Society", "Cricket Team", "Art & Craft", "Naat Khawani"})
        m_groupIds.push_back(academics::saveGroup(m_db, m_rights, academics::nextGroupId(m_db), QString::fromLatin1(name)));
}

// ---- families and pupils ---------------------------------------------------------------------

Family Builder::newFamily()
{
    const auto& areas = demoAreas();
    Family f;
    f.familyName = m_rng.pick(familyNames());
    const QString fatherGiven = m_rng.pick(boysNames());
    // A prefix comes before the father's given name 55 times in 100. The mother's name ends in "
    // Bibi" or in the family name, each half the time.
    f.father = (m_rng.chance(55) ? m_rng.pick(fatherNamePrefixes()) + QLatin1Char(' ') : QString()) + fatherGiven
               + QLatin1Char(' ') + f.familyName;
    f.mother = m_rng.pick(girlsNames()) + (m_rng.chance(50) ? QStringLiteral(" Bibi") : QLatin1Char(' ') + f.familyName);
    f.occupation = m_rng.pick(occupations());
    f.qualification = m_rng.pick(qualifications());
    f.religion = m_rng.chance(96) ? QStringLiteral("Islam") : QStringLiteral("Christianity");
    QString areaName;
    // Three families in four live in an area with a route. Of those, 45 in 100 use a van, picked
    // from the vehicles makeTransport gave that area.
    if (m_rng.chance(75)) {
        f.area = m_rng.below(int(areas.size()));
        areaName = areas[std::size_t(f.area)].name;
        if (m_rng.chance(45)) {
            const auto& vans = m_vehiclesOfArea[std::size_t(f.area)];
            f.vehicle = vans[std::size_t(m_rng.below(int(vans.size())))];
        }
    } else {
        areaName = m_rng.pick(nearbyAreas());
    }
    f.address = QStringLiteral("House %1, Street %2, %3, %4")
                    .arg(m_rng.between(1, 450))
                    .arg(m_rng.between(1, 30))
                    .arg(areaName, QString::fromLatin1(kCity));
    f.contact = QStringLiteral("042-35") + m_rng.digits(6);
    // An eleven-digit number: "03", two digits from 00 to 49, then seven random digits.
    f.cell = QStringLiteral("03") + QString::number(m_rng.between(0, 49)).rightJustified(2, QLatin1Char('0'))
             + m_rng.digits(7);
    f.cnic = QStringLiteral("35202-") + m_rng.digits(7) + QLatin1Char('-') + m_rng.digits(1);
    const int roll = m_rng.below(100);
    // A draw of 0–69 gives Regular (70 in 100), 70–84 Partial, 85–94 Late, and 95–99 Defaulter.
    f.habit = roll < 70 ? Habit::Regular : roll < 85 ? Habit::Partial : roll < 95 ? Habit::Late : Habit::Defaulter;
    return f;
}

Child Builder::newChild(const Family& f, int classNo)
{
    Child ch;
    ch.girl = m_rng.chance(48);
    ch.name = m_rng.pick(ch.girl ? girlsNames() : boysNames()) + QLatin1Char(' ') + f.familyName;
    ch.classNo = classNo;
    // Six years old in class one at the start of the session; a year older now and then.
    ch.birth = QDate(m_sessionYear - 5 - classNo - (m_rng.chance(30) ? 1 : 0), m_rng.between(1, 12), m_rng.between(1, 28));
    return ch;
}

void Builder::planFamilies()
{
    int planned = 0;
    while (planned < m_opt.pupils) {
        Family f = newFamily();
        // Children: one (55 in 100), two, three or four; the eldest first, each younger one a
        // class or three below (twins now and then).
        const int r = m_rng.below(100);
        // Clipped to the pupils still to plan, so planned never passes m_opt.pupils and the loop
        // ends exactly on it.
        int wanted = r < 55 ? 1 : r < 85 ? 2 : r < 97 ? 3 : 4;
        wanted = std::min(wanted, m_opt.pupils - planned);
        // The eldest starts at least as high as the number of children wanted. A step of up to 3
        // can still drop below class 1, and the family then gets fewer children.
        int classNo = m_rng.between(std::min(kClasses, wanted), kClasses);
        for (int k = 0; k < wanted && classNo >= 1; ++k) {
            Child ch = newChild(f, classNo);
            // Most pupils came years ago, in the class their age gave them then; a quarter are
            // new this session (all of class one).
            ch.years = m_rng.chance(25) ? 0 : m_rng.below(classNo);
            ch.sectionIndex = sectionFor(classNo, ch.girl);
            f.children.push_back(ch);
            // Five times in 100 the next child stays in the same class; otherwise the next child
            // is one to three classes lower.
            classNo -= m_rng.chance(5) ? 0 : m_rng.between(1, 3);
        }
        f.paysTogether = f.children.size() > 1 && m_rng.chance(50);
        planned += int(f.children.size());
        m_families.push_back(std::move(f));
    }
}

int Builder::leaverCount() const
{
    // About half a class finished the school last session.
    return std::max(1, (m_opt.pupils + kClasses - 1) / kClasses / 2);
}

void Builder::planLeavers()
{
    for (int i = 0; i < leaverCount(); ++i) {
        Family f = newFamily();
        // In the final class last session: "class eleven" now, as far as ages and admission
        // classes go.
        Child ch = newChild(f, kClasses + 1);
        // A leaver has 1 to 10 years at the school. 10 years gives admission class "One" and 1
        // year gives "Ten", so the index into kClassNames stays in range.
        ch.years = m_rng.between(1, kClasses);
        // The index comes from class 10's sections without counting, so leavers do not weigh on
        // this session's balance.
        ch.sectionIndex = sectionFor(kClasses, ch.girl, false);
        f.children.push_back(ch);
        m_leavers.push_back(std::move(f));
    }
}

int Builder::sectionFor(int classNo, bool girl, bool count)
{
    // Picks the least-filled section that takes the pupil's sex; ties go to the first. A boy in a
    // class with Boys A (10), Girls B (12) and Boys C (9) goes to C. When no section fits, section
    // 0 is used.
    auto& places = m_sections[std::size_t(classNo)];
    int best = -1;
    for (int i = 0; i < int(places.size()); ++i) {
        const SectionSlot& s = places[std::size_t(i)];
        const bool fits = s.gender == QLatin1String("Mixed") || (girl == (s.gender == QLatin1String("Girls")));
        if (fits && (best < 0 || s.pupils < places[std::size_t(best)].pupils))
            best = i;
    }
    if (best < 0)
        best = 0;
    if (count)
        ++places[std::size_t(best)].pupils;
    return best;
}

void Builder::admitPupils(bool lastSession)
{
    setStage(lastSession ? QStringLiteral("Admitting last session's pupils") : QStringLiteral("Admitting pupils"));
    if (m_nextStid == 0)
        m_nextStid = students::proposedStudentId(m_db);
    // Last session: every pupil who was at the school then, a class below the one he is in now
    // (and in the section at the same place, which the promotion keeps), with the final class
    // that leaves. This session: the pupils new this year.
    if (lastSession)
        for (Family& f : m_leavers)
            admitChild(f, 0, kClasses);
    for (Family& f : m_families) {
        for (std::size_t k = 0; k < f.children.size(); ++k) {
            const Child& ch = f.children[k];
            // Last session admits each pupil with years > 0, one class below his present class.
            // This session admits only the new pupils (years 0), in their own class. Each child is
            // therefore admitted exactly once.
            if ((ch.years > 0) == lastSession)
                admitChild(f, k, lastSession ? ch.classNo - 1 : ch.classNo);
        }
        if (!lastSession && f.children.size() > 1)
            f.siblingGroup = students::siblingGroupOf(m_db, f.firstAdmitted);
    }
}

void Builder::admitChild(Family& f, std::size_t k, int classNo)
{
    Child& ch = f.children[k];
    ch.stid = m_nextStid++;
    students::AdmissionForm form;
    form.idText = QString::number(ch.stid);
    students::StudentRecord& r = form.pupil;
    r.name = ch.name;
    r.fatherName = f.father;
    r.motherName = f.mother;
    r.guardian = f.father;
    r.guardianContact = f.cell;
    r.birth = ch.birth;
    r.gender = ch.girl ? QStringLiteral("Female") : QStringLiteral("Male");
    r.religion = f.religion;
    r.address = f.address;
    r.contact = f.contact;
    r.cellNo = f.cell;
    r.cnic = f.cnic;
    r.fatherOccupation = f.occupation;
    r.fatherQualification = f.qualification;
    r.classId = m_classIds[std::size_t(classNo)];
    // sectionIndex was planned for the pupil's present class. It is used unchanged in the class
    // below, which has the same number of sections.
    r.sectionId = m_sections[std::size_t(classNo)][std::size_t(ch.sectionIndex)].secId;

    if (ch.years == 0) {
        // New this session: most admitted as it began, a few later in the year (always
        // before the first fee month).
        const QDate sessionStart(m_sessionYear, 3, 20);
        r.admission = m_rng.chance(70) ? sessionStart.addDays(m_rng.between(0, 25)) : m_firstMonth.addDays(-m_rng.between(5, 60));
        if (r.admission >= m_firstMonth)
            r.admission = m_firstMonth.addDays(-m_rng.between(5, 20));
        r.newAdmission = true;
        if (ch.classNo > 1 && m_rng.chance(60)) {
            r.lastSchool = QStringLiteral("Govt. Model School No. %1").arg(m_rng.between(1, 9));
            r.lastClass = QString::fromLatin1(kClassNames[ch.classNo - 2]);
        }
    } else {
        // An earlier pupil is admitted in March of the session year minus his years at the school.
        r.admission = QDate(m_sessionYear - ch.years, 3, m_rng.between(10, 28));
        r.newAdmission = false;
    }
    // The present class minus the years at the school: a pupil now in class 4 with 2 years gets
    // "Two"; a new pupil gets his own class.
    r.admissionClass = QString::fromLatin1(kClassNames[ch.classNo - 1 - ch.years]);
    // For example, "CM-" followed by the admission year, a slash and the STID.
    r.regNo = QStringLiteral("CM-%1/%2").arg(r.admission.year()).arg(ch.stid);
    // Only pupils without a van, in class 6 or higher, and then 4 times in 100.
    r.hostel = f.vehicle == 0 && ch.classNo >= 6 && m_rng.chance(4);

    form.availTransport = f.vehicle != 0;
    form.vehicle = f.vehicle;
    if (f.firstAdmitted != 0)
        form.siblingOf = f.firstAdmitted;

    // Concessions: orphans study free, teachers' children pay half, a few scholars and third
    // children pay less; worked on the tuition of the class the pupil is in now.
    const int feeClass = std::min(ch.classNo, kClasses);
    auto& structure = m_structures[{m_res.session, feeClass}];
    if (!structure)
        structure = fees::FeeStructures::forClass(m_db, m_classIds[std::size_t(feeClass)], m_res.session);
    const qint64 tuition = structure ? structure->amount(fees::FeeColumn::Tuition) : 0;
    // A draw from 0 to 999. Values 0–14 make an orphan (1.5%), 15–44 a teacher's child (3%), and
    // 45–74 a merit scholar, but only from class 5 up. Otherwise a third or later child gets a
    // fifth off. With a tuition of 3500, a scholar's typed amount is 875 and a third child's is
    // 700.
    const int roll = m_rng.below(1000);
    QString type, reason;
    double typed = 0;
    if (roll < 15) {
        type = QStringLiteral("Full"), reason = QStringLiteral("Orphan");
        r.orphan = true;
    } else if (roll < 45) {
        type = QStringLiteral("Half"), reason = QStringLiteral("Teacher's child");
        r.teachersChild = true;
    } else if (roll < 75 && ch.classNo >= 5) {
        type = QStringLiteral("Optional"), reason = QStringLiteral("Merit scholarship");
        typed = double(tuition / 4);
        r.scholarship = true;
    } else if (k >= 2) {
        type = QStringLiteral("Optional"), reason = QStringLiteral("Third child at the school");
        typed = double(tuition / 5);
    }
    if (!type.isEmpty()) {
        form.availConcession = true;
        form.concession.reason = reason;
        form.concession.head(fees::ConcessionHead::Tuition) = {type, fees::concessionAmountForType(type, tuition, typed)};
        if (f.vehicle != 0 && type == QLatin1String("Full"))
            form.concession.head(fees::ConcessionHead::Transport) = {QStringLiteral("Optional"), 500};
    }
    const students::AdmissionContext ctx{m_res.session, QString(), m_today};
    students::saveAdmission(m_db, m_rights, ctx, form);
    if (f.firstAdmitted == 0)
        f.firstAdmitted = ch.stid;
    // One step of the bar for each admission, as counted in m_total.
    step(QString());
}

void Builder::promoteSchool()
{
    setStage(QStringLiteral("Promoting the school into the new session"));
    // The office closes last session in the middle of March, before the new admissions.
    const QDate day = std::min(m_today, QDate(m_sessionYear, 3, 15));
    const DemoPromotionCounts p = makeDemoPromotion(m_db, m_rights, m_res.session, m_res.userName, day);
    // From here on, m_res.session names the new session, and every later step writes under it.
    m_res.session = p.newSession;
    m_res.counts.promoted = p.promoted;
    m_res.counts.leavers = p.withdrawn;
}

void Builder::fillGroups()
{
    for (const Family& f : m_families)
        for (const Child& ch : f.children)
            if (ch.classNo >= 4 && m_rng.chance(15))
                academics::assignToGroup(m_db, m_rights, ch.stid, m_groupIds[std::size_t(m_rng.below(int(m_groupIds.size())))]);
}

// ---- three months of fees ----------------------------------------------------------------------

void Builder::runFeeMonth(int index)
{
    // Index 0 is the month two before today's month, and index 2 is today's month, the open one.
    const QDate start = firstOfMonth(m_today).addMonths(index - (kFeeMonths - 1));
    const QString month = fees::monthText(start.month(), start.year());
    const bool open = index == kFeeMonths - 1;
    m_res.feeMonths << month;

    setStage(QStringLiteral("Generating the fee of %1").arg(month));
    fees::GenerationRequest q;
    q.month = month;
    q.heads.transport = true;
    q.heads.hostelFee = true;
    q.heads.sports = index == 0;       // the sports fee once a term
    q.heads.exam = index == 1;         // the mid-term examination
    q.heads.event = index == 2;        // the annual function
    q.heads.bise = index == 2;         // board registration of classes nine and ten
    q.transportDays = 30;
    // The month's full days are read from the database, after the holidays and weekly off day have
    // been saved.
    q.fullDays = fees::fullMonthDays(m_db, month);
    q.lateFine = index > 0;            // a fine on last month's balance from the second month on
    q.finePercent = 2;
    q.fineThreshold = 1000;
    q.dueDate = start.addDays(9);
    const fees::GenerationContext ctx{m_res.session, start, m_rights};
    int reported = 0;
    // The generator reports a running total, which is turned into a step size for the shared bar.
    // Returning false asks it to stop, and a Cancelled status is then thrown up to run.
    const fees::GenerationResult r = fees::generateFees(m_db, ctx, q, [&](int done, int) {
        const int delta = done - reported;
        reported = done;
        m_done = qMin(m_total, m_done + delta);
        return !m_progress || m_progress(m_done, m_total, m_stage);
    });
    if (r.status == fees::GenerationResult::Status::Cancelled)
        throw Cancelled{};
    if (!r.ok())
        throw demoStop(r.message);

    // The whole school is one transaction: PostgreSQL would otherwise plan the receipts and
    // everything after them as if these tables were empty.
    m_db.refreshPlannerStatistics({QStringLiteral("Student"), QStringLiteral("MonthFee"), QStringLiteral("RecDetail"),
                                   QStringLiteral("SessionFee"), QStringLiteral("Sibling")});
    collectFees(month, start, open);

    // Only after its receipts are posted is a month closed; the open month stays open.
    if (!open) {
        const fees::CloseResult closed = fees::closeMonth(m_db, m_rights, month);
        if (!closed.closed)
            throw demoStop(closed.message);
    }
}

void Builder::collectFees(const QString& month, const QDate& monthStart, bool open)
{
    setStage(QStringLiteral("Receiving the fee of %1").arg(month));
    // Who pays this month, and when: paid around the due date (the 10th); in the open month only
    // up to today.
    struct Visit {
        QDate date;
        const Family* family;
        bool partial;
    };
    std::vector<Visit> visits;
    for (const Family& f : m_families) {
        bool pays = true, partial = false;
        switch (f.habit) {
        case Habit::Regular: pays = m_rng.chance(95); break;
        case Habit::Partial: partial = true; break;
        case Habit::Late: pays = m_rng.chance(50); break;
        case Habit::Defaulter: pays = false; break;
        }
        // Regular payers come before the due date (the 10th) or just after; the others later.
        const QDate date = monthStart.addDays(f.habit == Habit::Regular ? m_rng.between(0, 12) : m_rng.between(3, 24));
        if (pays && (!open || date <= m_today))
            visits.push_back({date, &f, partial});
    }
    // A stable sort keeps family order within a day, so the receipt numbers follow the same order
    // for a given seed.
    std::stable_sort(visits.begin(), visits.end(), [](const Visit& a, const Visit& b) { return a.date < b.date; });

    // Starts from whichever is higher, the builder's own counter or the database's next number, so
    // the months' receipts never share a number.
    m_nextReceipt = std::max(m_nextReceipt, fees::nextReceiptNumber(m_db));
    // Nothing is booked before the last visit has been worked out: each child pays once a month
    // and a family's receipts touch only its children, so what the window would show each of them
    // at his visit is what the month holds now, read at once.
    std::vector<qint64> pupils, groups;
    for (const Visit& v : visits) {
        // The same test as in the booking loop below. A family goes either into the group read or
        // into the pupil read, matching the path it is booked by.
        if (v.family->paysTogether && !v.partial && v.family->siblingGroup != 0)
            groups.push_back(v.family->siblingGroup);
        else
            for (const Child& ch : v.family->children)
                pupils.push_back(ch.stid);
    }
    const fees::FeeContext shown{m_res.session, month, m_today};
    // Read once, before any receipt is posted, as the comment above explains.
    const auto accounts = fees::loadMonthFigures(m_db, shown, pupils);
    const auto families = fees::siblingMembersOfGroups(m_db, groups, month);

    std::vector<fees::ReceiptBatchItem> receipts;
    for (const Visit& v : visits) {
        const fees::FeeContext ctx{m_res.session, month, v.date};
        if (v.family->paysTogether && !v.partial && v.family->siblingGroup != 0) {
            // The family pays for all its children at once: one receipt, shared out.
            qint64 owed = 0;
            const auto members = families.find(v.family->siblingGroup);
            if (members != families.end())
                for (const fees::SiblingMember& m : members->second)
                    owed += std::max<qint64>(0, m.balance);
            if (owed > 0) {
                fees::SiblingPaymentInput in;
                in.group = v.family->siblingGroup;
                in.mont = month;
                in.amount = owed;
                in.receiptNo = m_nextReceipt++;
                in.date = v.date;
                receipts.push_back({ctx, std::nullopt, in});
            }
            step(QString(), int(v.family->children.size()));
            continue;
        }
        for (const Child& ch : v.family->children) {
            // As the receipt window does: what it shows of the pupil's month is sent back with
            // the amount received.
            const auto found = accounts.find(ch.stid);
            const fees::MonthAccount* account = found == accounts.end() ? nullptr : &found->second;
            if (!account || !account->hasRow || account->balance <= 0) {
                step(QString());
                continue;
            }
            qint64 amount = account->balance;
            if (v.partial)
                amount = std::max<qint64>(100, amount * m_rng.between(40, 80) / 100 / 100 * 100);
            fees::PaymentInput in;
            in.stid = ch.stid;
            in.mont = month;
            in.amount = amount;
            in.receiptNo = m_nextReceipt++;
            in.date = v.date;
            // The month's charges and discount are sent back as loaded, as the receipt window
            // sends what it shows.
            in.misc = account->charges[fees::MonthBox::Misc];
            in.stationery = account->charges[fees::MonthBox::Stationery];
            in.lateFine = account->charges[fees::MonthBox::LateFine];
            in.discount = account->charges[fees::MonthBox::Discount];
            in.discountReason = account->discountReason;
            receipts.push_back({ctx, in, std::nullopt});
            step(QString());
        }
    }
    // All of the month's receipts are posted in one batch.
    fees::postReceipts(m_db, m_rights, receipts);
}

// ---- the result --------------------------------------------------------------------------------

void Builder::countWhatWasMade()
{
    auto count = [&](const char* sql, const QVariantList& binds = {}) {
        // Each count is read through Money::unitsOf and cast to int.
        return int(Money::unitsOf(m_db.scalar(QString::fromLatin1(sql), binds)));
    };
    DemoCounts& c = m_res.counts;
    c.sessions = count("select count(*) from Sessions");
    c.levels = count("select count(*) from ELevels");
    c.classes = count("select count(*) from Classes");
    c.sections = count("select count(*) from Sect");
    c.pupils = count("select count(*) from Student where ACT = 1");
    c.families = count("select count(distinct SBGID) from Sibling");
    c.routes = count("select count(*) from TripFee");
    c.vehicles = count("select count(*) from Transport");
    c.feeStructures = count("select count(*) from Fee where SchSession = ?", {m_res.session});
    c.concessions = count("select count(*) from Concession");
    c.holidays = count("select count(*) from Holidays where SchSession = ?", {m_res.session});
    c.groups = count("select count(*) from STGroup where GID <> 0");
    c.groupMembers = count("select count(*) from Student where GID <> 0");
    c.feeMonths = count("select count(*) from FeeMonthCrt");
    c.monthRows = count("select count(*) from MonthFee");
    c.receipts = count("select count(*) from RecDetail");
    c.receiptNumbers = count("select count(distinct RecNo) from RecDetail");
    c.received = Money::unitsOf(m_db.scalar(QStringLiteral("select coalesce(sum(Rec), 0) from RecDetail")));
    // Sums the positive balances of the last fee month, which is the open one.
    c.outstanding = Money::unitsOf(m_db.scalar(QStringLiteral("select coalesce(sum(Bal), 0) from MonthFee where Mont = ? and Bal > 0"),
                                        {m_res.feeMonths.value(m_res.feeMonths.size() - 1)}));
}

DemoResult Builder::run()
{
    // Fewer than 10 pupils are refused before anything is written.
    if (m_opt.pupils < 10)
        throw demoStop(QStringLiteral("A demo school needs at least 10 pupils."));
    m_today = m_opt.today.isValid() ? m_opt.today : QDate::currentDate();
    // The same month that runFeeMonth(0) starts on; new admissions are dated before it.
    m_firstMonth = firstOfMonth(m_today).addMonths(-(kFeeMonths - 1));
    // The steps the bar moves by: the frame, each pupil's admission, each pupil's row in each
    // month's run, each payment.
    m_total = 12 + leaverCount() + m_opt.pupils * (1 + 2 * kFeeMonths) + 2 * m_opt.pupils;

    // The emptiness check comes before any table is created.
    const QString refused = demoRefusal(m_db);
    if (!refused.isEmpty())
        throw demoStop(refused);

    try {
        setStage(QStringLiteral("Preparing the database"));
        // The tables and views first, each in its own transaction (an empty database keeps them).
        ensureSchema(m_db);
        CreateViews(m_db);

        // One transaction for the whole school: every logic function's own guard joins it, so a
        // cancel or a failure anywhere leaves nothing behind (the guard rolls back as the
        // exception passes).
        Transaction tx(m_db);
        JoinNestedTransactions join(m_db);
        // Lives until the end of the try block, so every row that the build writes to the trail
        // names the demo's user unless a step names someone else.
        const DemoTrailActor trailActor(m_db, m_opt.userName);
        setStage(QStringLiteral("Logins and the school's name"));
        makeLogins();
        makeInstitution();
        step(QString());
        setStage(QStringLiteral("Sessions, classes and sections"));
        makeSessions();
        makeClasses();
        step(QString(), 2);
        setStage(QStringLiteral("Transport routes and vehicles"));
        makeTransport();
        step(QString(), 2);
        setStage(QStringLiteral("Fee structure"));
        makeFeeStructures();
        step(QString(), 2);
        planFamilies();
        planLeavers();
        // Last session's pupils are admitted first and then promoted; only after that are the new
        // pupils admitted. This leaves them in their planned classes with a promotion history.
        admitPupils(true);
        promoteSchool();
        setStage(QStringLiteral("Holidays and student groups"));
        makeHolidaysAndGroups();
        step(QString(), 2);
        admitPupils(false);
        fillGroups();
        step(QString(), 3);
        for (int m = 0; m < kFeeMonths; ++m)
            runFeeMonth(m);
        setStage(QStringLiteral("Subjects, examinations and results"));
        m_res.counts.exams = makeDemoExams(m_db, m_rights, m_res.session, m_opt.seed, [this] { step(QString()); });
        m_res.counts.tests = makeDemoTests(m_db, m_rights, m_res.session, m_today, m_opt.seed);
        setStage(QStringLiteral("Staff and salaries"));
        const DemoPayrollCounts staff = makeDemoPayroll(m_db, m_res.session, m_today, m_res.userName);
        setStage(QStringLiteral("Bank accounts, expenses and assets"));
        m_res.counts.books = makeDemoBooks(m_db, m_rights, m_today, m_opt.seed, m_res.userName);
        setStage(QStringLiteral("Attendance of the open month"));
        makeDemoAttendance(m_db, m_rights, m_res.session, m_today, m_res.counts);
        makeDemoSms(m_db, m_rights, m_res.session, m_res.feeMonths.value(m_res.feeMonths.size() - 1), m_today, m_res.counts);
        makeDemoStore(m_db, m_rights, m_today, m_res.counts);
        m_res.counts.auditEdits = makeDemoAudit(m_db, m_rights, m_res.session, m_res.feeMonths.value(m_res.feeMonths.size() - 1),
                                                m_today, m_res.adminPassword, m_res.userName);
        countWhatWasMade();
        m_res.counts.staff = staff.staff;
        m_res.counts.salaryRows = staff.salaryRows;
        // Brings the bar to its end before the last stage, whatever the steps added up to.
        m_done = m_total;
        setStage(QStringLiteral("Saving"));
        tx.commit();
    } catch (const Cancelled&) {
        DemoResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    return m_res;
}

} // namespace

QString demoRefusal(Db& db)
{
    const auto has = [&](const char* table) {
        const QString t = QString::fromLatin1(table);
        // A table counts only if it exists and holds at least one row; its name is quoted through
        // identifier.
        return db.tableExists(t) && Money::unitsOf(db.scalar(QStringLiteral("select count(*) from ") + identifier(t))) > 0;
    };
    if (has("Student") || has("Classes") || has("FeeMonthCrt"))
        return QStringLiteral("This database already holds a school. A demo school is made only in a new, empty database.");
    // A database with an administrator password set, even without users, is also refused.
    if (has("USR") || (db.tableExists(QStringLiteral("SysOP")) && adminPasswordSet(db)))
        return QStringLiteral("This database already has its users. A demo school is made only in a new, empty database.");
    return {};
}

DemoResult createDemoSchool(Db& db, const DemoOptions& options, const DemoProgress& progress)
{
    Builder b(db, options, progress);
    return b.run();
}

QString newDemoFilePath(const QString& folder)
{
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("Demo School.sqlite"));
    // Tries "Demo School.sqlite" first, then "Demo School 2.sqlite", "Demo School 3.sqlite" and so
    // on, and returns the first name that does not exist.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("Demo School %1.sqlite").arg(n));
    return path;
}

QString randomPassword(int length)
{
    // Letters and digits that look alike (l, 1, I, o, O, 0) are not in the alphabet. The system
    // generator is used rather than the seed, so passwords differ between runs with the same seed.
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return out;
}

QByteArray demoLogoPng(const QString& initials)
{
    QImage img(240, 240, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A shield in dark green with a gold border.
        QPainterPath shield;
        shield.moveTo(30, 24);
        shield.lineTo(210, 24);
        shield.lineTo(210, 120);
        // The shield's lower edge is two cubic curves that meet at the point (120, 228) at the
        // bottom centre.
        shield.cubicTo(210, 180, 160, 212, 120, 228);
        shield.cubicTo(80, 212, 30, 180, 30, 120);
        shield.closeSubpath();
        p.setPen(QPen(QColor(0xd4, 0xa0, 0x17), 8));
        p.setBrush(QColor(0x0b, 0x5d, 0x3b));
        p.drawPath(shield);
        // The crescent and the star.
        QPainterPath moon;
        moon.addEllipse(QPointF(104, 84), 42, 42);
        QPainterPath bite;
        bite.addEllipse(QPointF(122, 74), 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // A white disc minus an overlapping disc shifted up and right leaves a crescent.
        p.drawPath(moon.subtracted(bite));
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points alternate between radius 15 and radius 6, every 36 degrees from the top,
            // around (146, 72). The y term is subtracted because image y grows downwards.
            const double r = i % 2 == 0 ? 15 : 6;
            const double a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(146 + r * std::cos(a), 72 - r * std::sin(a));
        }
        p.drawPolygon(star);
        // The initials, where fonts can be drawn (a GUI application is running).
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(50);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(0xd4, 0xa0, 0x17));
            p.drawText(QRectF(30, 130, 180, 64), Qt::AlignCenter, initials);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

QStringList describeDemo(const DemoResult& r)
{
    const DemoCounts& c = r.counts;
    // The English locale groups thousands, so 12345 is shown as "12,345".
    const QLocale en(QLocale::English);
    const auto n = [&](qint64 v) { return en.toString(v); };
    QStringList out;
    out << QStringLiteral("%1, %2: session %3").arg(r.schoolName, r.city, r.session);
    out << QStringLiteral("%1 sessions, %2 levels, %3 classes, %4 sections").arg(c.sessions).arg(c.levels).arg(c.classes).arg(c.sections);
    out << QStringLiteral("%1 pupils, %2 families with brothers or sisters at the school").arg(n(c.pupils)).arg(c.families);
    out << QStringLiteral("%1 pupils promoted from last session, %2 left with their course completed").arg(n(c.promoted)).arg(c.leavers);
    out << QStringLiteral("%1 transport routes, %2 vehicles").arg(c.routes).arg(c.vehicles);
    out << QStringLiteral("%1 fee structures, %2 concessions").arg(c.feeStructures).arg(c.concessions);
    out << QStringLiteral("%1 holidays, %2 student groups with %3 members").arg(c.holidays).arg(c.groups).arg(c.groupMembers);
    out << QStringLiteral("%1 fee months (%2), %3 month rows").arg(c.feeMonths).arg(r.feeMonths.join(QStringLiteral(", "))).arg(n(c.monthRows));
    out << QStringLiteral("%1 receipts on %2 receipt numbers, Rs. %3 received").arg(n(c.receipts), n(c.receiptNumbers), n(c.received));
    out << QStringLiteral("%1 subjects, %2 examinations, %3 results").arg(c.exams.subjects).arg(c.exams.exams).arg(n(c.exams.results));
    out << QStringLiteral("Rs. %1 outstanding in %2").arg(n(c.outstanding), r.feeMonths.value(r.feeMonths.size() - 1));
    out << QStringLiteral("%1 bank accounts with %2 entries, %3 expenses (Rs. %4), %5 fixed assets")
               .arg(c.books.banks).arg(c.books.bankEntries).arg(c.books.expenses).arg(n(c.books.expensesTotal)).arg(c.books.assets);
    return out;
}

} // namespace school::demo
