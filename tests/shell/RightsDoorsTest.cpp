// Every logic function that writes, called by a user who holds every right except the one it
// needs, is refused and writes nothing; with every right the same call gets past the check.
// The user's rights are live: the rights row is changed in the database between the cases, as
// the administrator would change it while the user is logged in.
#include "common/DbFixture.h"

#include "academics/AcademicStructure.h"
#include "academics/Holidays.h"
#include "academics/StudentGroups.h"
#include "academics/Syllabus.h"
#include "academics/Transport.h"
#include "core/InstitutionInfo.h"
#include "core/OptionsSettings.h"
#include "fees/Concessions.h"
#include "fees/FeeGeneration.h"
#include "fees/FeeStructure.h"
#include "fees/Receipts.h"
#include "shell/DemoSchool.h"
#include "shell/ImageTransfer.h"
#include "shell/Users.h"
#include "sms/SmsGatewaySettings.h"
#include "students/Admission.h"
#include "students/AdmissionPicture.h"
#include "students/Register.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

using namespace school;
using school::test::DbTest;

namespace {

// The one fixed day used as the demo school's today and as the date in every fee context,
// admission context, payment and holiday below, so all cases work in the same session and month.
const QDate kDoorsToday(2026, 12, 14);
// Id of the extra user that SetUp inserts. Every rights change and every live rights lookup in
// this file goes through this id.
constexpr int kNarrowUser = 900;

using Need = std::pair<Section, Right>;

// One write function under test. It holds a label for the failure trace, the section and right
// pairs to switch off before the refused call, and the call itself. Where two pairs are listed,
// both are switched off together, so the case only proves that the call is refused when neither
// right is held.
struct DoorCase {
    const char* door;
    std::vector<Need> needs;                          // removed together from the user
    // The call takes the rights object as an argument, so the same lambda runs once with every
    // right and once with the needs removed. It captures the test's locals by reference, so it is
    // only valid inside the test body.
    std::function<void(const UserRights&)> call;
};

// Reads one scalar and passes it through Money::unitsOf. Here it is used for ids and counts as
// well as amounts. The ASSERT_GT checks after the lookups stop the test when an id it needs came
// back as zero or less.
qint64 number(Db& db, const QString& sql, const QVariantList& binds = {})
{
    return Money::unitsOf(db.scalar(sql, binds));
}

// What the school's tables hold, as one hash: any write shows.
QByteArray fingerprint(Db& db)
{
    // Only these tables are hashed, so a write to a table not listed here, such as USR or
    // UsrRight, leaves the fingerprint unchanged.
    static const char* const tables[] = {
        "Student",  "Concession", "MonthFee", "RecDetail", "Sibling", "SiblingDisc", "SysOP",   "TripFee",
        "Transport", "TranspTime", "Holidays", "STGroup",  "ELevels", "Classes",     "Sect",    "Fee",
        "FeeMonthCrt", "StdPic",  "Syllabus", "StdAdmission", "SessionFee"};
    // Each table adds its name, a newline and then its rows, so the same rows in two different
    // tables still give different input to the hash.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char* t : tables) {
        QStringList lines;
        // Each cell is written as its string value, or as "<null>" when null, so a null and an
        // empty string hash differently. Cells are joined with '|' and rows with newlines.
        for (const Row& r : db.rows(QStringLiteral("select * from %1").arg(QString::fromLatin1(t)))) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
        // The select has no order by, so the rows are sorted before hashing. Otherwise a change in
        // row order alone could change the hash.
        lines.sort();
        h.addData(QByteArray(t) + '\n' + lines.join(QLatin1Char('\n')).toUtf8());
    }
    return h.result();
}

// A 4×4 blue image encoded as PNG. The QBuffer writes straight into the returned byte array. It
// serves as the picture bytes for storePicture.
QByteArray smallPng()
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

class RightsDoorsTest : public DbTest {
protected:
    // Builds the demo school with 12 pupils at kDoorsToday. It then adds the narrow user with a
    // hashed password and one UsrRight row for each section, numbered 1 to kSectionCount, with all
    // four rights switched on.
    void SetUp() override
    {
        DbTest::SetUp();
        demo::DemoOptions o;
        o.pupils = 12;
        o.today = kDoorsToday;
        o.adminPassword = QStringLiteral("Adm1n-doors");
        o.userPassword = QStringLiteral("doors-pass");
        demo = demo::createDemoSchool(db(), o);
        // The deleted-user test later removes this row while the UsrRight rows stay in place.
        db().exec(QStringLiteral("insert into USR (USRID, Name, Address, PhNo, PW) values (?, ?, ?, ?, ?)"),
                  {kNarrowUser, QStringLiteral("narrow"), QStringLiteral("ABC"), QStringLiteral("00"),
                   hashPassword(QStringLiteral("narrow-pass"))});
        // holdAllBut addresses these rows by int(Section), so the Section values must match the
        // numbers written here.
        for (int s = 1; s <= kSectionCount; ++s)
            db().exec(QStringLiteral("insert into UsrRight (UsrID, Sect, SaV, Edt, DLT, Rpt) values (?, ?, 1, 1, 1, 1)"),
                      {kNarrowUser, s});
    }

    // Every right, then the needed ones taken away in the database.
    void holdAllBut(const std::vector<Need>& needs)
    {
        // Resets all four rights in every section first, so rights removed for the previous case
        // do not carry over into the next one.
        db().exec(QStringLiteral("update UsrRight set SaV = 1, Edt = 1, DLT = 1, Rpt = 1 where UsrID = ?"), {kNarrowUser});
        for (const Need& n : needs) {
            // Indexed by int(Right), which relies on Save, Edit, Delete and Report being 0 to 3 in
            // that order. For example, {FeeConcession, Edit} becomes "set Edt = 0" on the row
            // whose Sect equals int(Section::FeeConcession).
            static const char* const cols[] = {"SaV", "Edt", "DLT", "Rpt"};
            db().exec(QStringLiteral("update UsrRight set %1 = 0 where UsrID = ? and Sect = ?")
                          .arg(QString::fromLatin1(cols[int(n.second)])),
                      {kNarrowUser, int(n.first)});
        }
    }

    // The result of createDemoSchool. The tests take the session and the fee months from it.
    demo::DemoResult demo;
};

TEST_P(RightsDoorsTest, EveryWriteIsRefusedWithoutItsRightAndWritesNothing)
{
    Db& d = db();
    const QString session = demo.session;
    // The last of the demo's fee months. Payments, fee generation, closing and the month rows all
    // target this month.
    const QString month = demo.feeMonths.last();
    const fees::FeeContext feeCtx{session, month, kDoorsToday};
    const students::AdmissionContext admCtx{session, month, kDoorsToday};

    // The lowest active pupil who has a concession. It is used by the cases that edit or remove an
    // existing concession.
    const qint64 stidConc = number(d, QStringLiteral("select min(Concession.STID) from Concession inner join Student "
                                                     "on Student.sTID = Concession.STID where Student.ACT = 1"));
    // An active pupil with neither a concession nor a sibling link. Cases that add a concession, a
    // sibling link, transport or a group therefore start from nothing on this pupil.
    const qint64 stidPlain = number(d, QStringLiteral("select min(sTID) from Student where ACT = 1 and sTID not in "
                                                      "(select STID from Concession) and sTID not in (select STID from Sibling)"));
    // The lowest sibling group and its lowest member. They are used for sibling payment, linking
    // and removal.
    const qint64 siblingGroup = number(d, QStringLiteral("select min(SBGID) from Sibling"));
    const qint64 sibling = number(d, QStringLiteral("select min(STID) from Sibling where SBGID = ?"), {siblingGroup});
    // The class is taken from Fee for this session, so that structureForm finds a fee structure
    // for it. Its result is dereferenced without a check.
    const qint64 classId = number(d, QStringLiteral("select min(ClassID) from Fee where SchSession = ?"), {session});
    const qint64 secId = number(d, QStringLiteral("select min(SecID) from Sect where ClassID = ?"), {classId});
    const qint64 levelId = number(d, QStringLiteral("select min(ELID) from ELevels"));
    const qint64 routeId = number(d, QStringLiteral("select min(ID) from TripFee"));
    const qint64 vehicleId = number(d, QStringLiteral("select min(VID) from TranspTime"));
    const qint64 holiday = number(d, QStringLiteral("select min(SNO) from Holidays where SchSession = ?"), {session});
    const qint64 groupId = number(d, QStringLiteral("select min(GID) from STGroup where GID > 0"));
    // A fixed receipt number shared by the single and sibling payments.
    const qint64 receiptNo = 9000001;
    ASSERT_GT(stidConc, 0);
    ASSERT_GT(stidPlain, 0);
    ASSERT_GT(sibling, 0);
    ASSERT_GT(vehicleId, 0);

    // A payment as the receipt window sends it: the boxes as stored.
    auto payment = [&](qint64 stid) {
        // Reads the stored boxes of the pupil's row for this month, so the payment differs from
        // what is stored only by its amount of 100 and by each case's tweak. front() requires that
        // the row exists.
        const Row r = d.rows(QStringLiteral("select OtherF, StatF, LtFine, Disc from MonthFee where STID = ? and Mont = ?"),
                             {stid, month})
                          .front();
        fees::PaymentInput in;
        in.stid = stid;
        in.mont = month;
        in.amount = 100;
        in.receiptNo = receiptNo;
        in.date = kDoorsToday;
        in.misc = Money::unitsOf(r[0]);
        in.stationery = Money::unitsOf(r[1]);
        in.lateFine = Money::unitsOf(r[2]);
        in.discount = Money::unitsOf(r[3]);
        return in;
    };
    // Loads the pupil's file and fills the form as the admission screen would when it edits that
    // pupil. Transport is taken as available when busId is non-zero, and the concession is copied
    // only when the file has one.
    auto form = [&](qint64 stid) {
        const auto file = students::loadPupil(d, stid);
        students::AdmissionForm f;
        f.idText = QString::number(stid);
        f.loadedStid = stid;
        f.pupil = file->pupil;
        f.availTransport = file->pupil.busId != 0;
        f.vehicle = file->pupil.busId;
        f.availConcession = file->concession.has_value();
        if (file->concession)
            f.concession = *file->concession;
        return f;
    };
    // Starts from the plain pupil's form but zeroes the loaded id, stid and sno, and asks for the
    // next proposed student id, so the save takes the path for a new pupil. The concession is
    // dropped so that this path needs no concession right.
    auto newPupil = [&] {
        students::AdmissionForm f = form(stidPlain);
        f.loadedStid = 0;
        f.pupil.stid = 0;
        f.pupil.sno = 0;
        f.idText = QString::number(students::proposedStudentId(d));
        f.availConcession = false;
        return f;
    };
    // A concession on the tuition head only, with the given amount. Cases pass 300 or 9000.
    auto concession = [&](double tuition) {
        fees::Concession c;
        c.head(fees::ConcessionHead::Tuition) = {QStringLiteral("Optional"), tuition};
        c.reason = QStringLiteral("Orphan");
        return c;
    };
    // Copies the class's existing structure into form text, one entry per fee column, with
    // editingId set. The "save" and "save existing" cases therefore build the same form and differ
    // only in the right that is removed.
    auto structureForm = [&] {
        const auto s = fees::FeeStructures::forClass(d, classId, session);
        fees::FeeStructureForm f;
        f.editingId = s->id;
        f.classId = classId;
        f.session = session;
        for (int i = 0; i < fees::kFeeColumnCount; ++i)
            f.text[std::size_t(i)] = QString::number(s->amount(fees::FeeColumn(i)));
        return f;
    };
    // An empty temporary folder given to uploadStudentImages. It is removed when the test ends.
    QTemporaryDir pictures;
    auto institution = [] {
        InstitutionFields f;
        f.name = QStringLiteral("City School");
        return f;
    };

    using A = academics::RouteInput;
    using S = Section;
    using R = Right;
    // Each lambda builds its input inside the call, so values such as nextRouteId or nextGroupId
    // are read fresh on both runs of a case.
    const std::vector<DoorCase> cases = {
        // Transport (General Sections).
        {"saveRoute new", {{S::GeneralSections, R::Save}},
         [&](const UserRights& u) { academics::saveRoute(d, u, A{QString::number(academics::nextRouteId(d)), "North", "900"}); }},
        {"saveRoute existing", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) { academics::saveRoute(d, u, A{QString::number(routeId), "Renamed", "950"}); }},
        {"saveVehicle new", {{S::GeneralSections, R::Save}},
         [&](const UserRights& u) {
             // The new vehicle gets the next free id and is placed on the existing route.
             academics::saveVehicle(d, u, {QString::number(academics::nextVehicleId(d)), "LES-1", "Van", "Aslam", "", QString::number(routeId)});
         }},
        {"saveVehicle existing", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) {
             academics::saveVehicle(d, u, {QString::number(vehicleId), "LES-2", "Bus", "Aslam", "", QString::number(routeId)});
         }},
        {"saveTiming", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) { academics::saveTiming(d, u, {QString::number(vehicleId), "Gate", "7.00 AM", "2.00 PM"}); }},
        {"deleteRoute", {{S::GeneralSections, R::Delete}}, [&](const UserRights& u) { academics::deleteRoute(d, u, routeId); }},
        {"deleteVehicle", {{S::GeneralSections, R::Delete}}, [&](const UserRights& u) { academics::deleteVehicle(d, u, vehicleId); }},
        // Student groups, classes and sections (Admission and Withdrawal).
        {"saveGroup new", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { academics::saveGroup(d, u, academics::nextGroupId(d), "Choir"); }},
        {"saveGroup existing", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { academics::saveGroup(d, u, groupId, "Renamed"); }},
        {"deleteGroup", {{S::AdmissionWithdrawal, R::Delete}}, [&](const UserRights& u) { academics::deleteGroup(d, u, groupId); }},
        {"assignToGroup", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { academics::assignToGroup(d, u, stidPlain, groupId); }},
        {"removeFromGroup", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { academics::removeFromGroup(d, u, stidPlain); }},
        {"saveLevel new", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { academics::saveLevel(d, u, {QString::number(academics::nextLevelId(d)), "Higher"}); }},
        {"saveLevel existing", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { academics::saveLevel(d, u, {QString::number(levelId), "Renamed"}); }},
        {"saveClass new", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { academics::saveClass(d, u, {QString::number(academics::nextClassId(d)), "Eleven", levelId}); }},
        {"saveClass existing", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { academics::saveClass(d, u, {QString::number(classId), "Renamed", levelId}); }},
        {"saveSection new", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { academics::saveSection(d, u, {classId, QString::number(academics::nextSectionId(d)), "Z"}); }},
        {"saveSection existing", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { academics::saveSection(d, u, {classId, QString::number(secId), "Renamed"}); }},
        {"deleteLevel", {{S::AdmissionWithdrawal, R::Delete}}, [&](const UserRights& u) { academics::deleteLevel(d, u, levelId); }},
        {"deleteClass", {{S::AdmissionWithdrawal, R::Delete}}, [&](const UserRights& u) { academics::deleteClass(d, u, classId); }},
        {"deleteSection", {{S::AdmissionWithdrawal, R::Delete}}, [&](const UserRights& u) { academics::deleteSection(d, u, secId); }},
        // Holidays (Attendance/Complaints).
        {"saveHoliday new", {{S::AttendanceComplaints, R::Save}},
         [&](const UserRights& u) { academics::saveHoliday(d, u, {session, 0, "Founders' Day", kDoorsToday, kDoorsToday}); }},
        {"saveHoliday existing", {{S::AttendanceComplaints, R::Edit}},
         [&](const UserRights& u) { academics::saveHoliday(d, u, {session, holiday, "Renamed", kDoorsToday, kDoorsToday}); }},
        {"deleteHoliday", {{S::AttendanceComplaints, R::Delete}},
         [&](const UserRights& u) { academics::deleteHoliday(d, u, session, holiday); }},
        {"setWeeklyHoliday", {{S::AttendanceComplaints, R::Edit}},
         [&](const UserRights& u) { academics::setWeeklyHoliday(d, u, QStringLiteral("Saturday")); }},
        // Syllabus (Examination Basics).
        {"setSyllabusMonth", {{S::ExaminationBasics, R::Save}},
         [&](const UserRights& u) { academics::setSyllabusMonth(d, u, session, classId, 1, "April", "Chapter 1"); }},
        // Fee structure (Fee Defining).
        {"FeeStructures::save", {{S::FeeDefining, R::Save}},
         [&](const UserRights& u) { fees::FeeStructures::save(d, u, session, structureForm()); }},
        {"FeeStructures::save existing", {{S::FeeDefining, R::Edit}},
         [&](const UserRights& u) { fees::FeeStructures::save(d, u, session, structureForm()); }},
        {"FeeStructures::remove", {{S::FeeDefining, R::Delete}},
         [&](const UserRights& u) { fees::FeeStructures::remove(d, u, session, structureForm().editingId.value()); }},
        // Fee generation (Fee Creation).
        {"generateFees (save)", {{S::FeeCreation, R::Save}},
         [&](const UserRights& u) {
             // Only the month is set, and the user's rights travel in the generation context
             // rather than as a separate argument.
             fees::GenerationRequest r;
             r.month = month;
             fees::generateFees(d, {session, kDoorsToday, u}, r);
         }},
        {"generateFees (edit)", {{S::FeeCreation, R::Edit}},
         [&](const UserRights& u) {
             fees::GenerationRequest r;
             r.month = month;
             fees::generateFees(d, {session, kDoorsToday, u}, r);
         }},
        {"closeMonth (save)", {{S::FeeCreation, R::Save}}, [&](const UserRights& u) { fees::closeMonth(d, u, month); }},
        {"closeMonth (edit)", {{S::FeeCreation, R::Edit}}, [&](const UserRights& u) { fees::closeMonth(d, u, month); }},
        {"saveFineThreshold", {{S::FeeCreation, R::Edit}}, [&](const UserRights& u) { fees::saveFineThreshold(d, u, 500); }},
        {"setQuickSearchFirstThree", {{S::FeeCreation, R::Edit}},
         [&](const UserRights& u) { fees::setQuickSearchFirstThree(d, u, true); }},
        // Concessions (Fee Concession), whichever screen they come from.
        {"Concessions::save new", {{S::FeeConcession, R::Save}},
         [&](const UserRights& u) { fees::Concessions::save(d, u, stidPlain, concession(300)); }},
        {"Concessions::save existing", {{S::FeeConcession, R::Edit}},
         [&](const UserRights& u) { fees::Concessions::save(d, u, stidConc, concession(300)); }},
        {"Concessions::remove", {{S::FeeConcession, R::Delete}},
         [&](const UserRights& u) { fees::Concessions::remove(d, u, stidConc); }},
        {"SiblingDiscounts::save", {{S::FeeConcession, R::Edit}},
         [&](const UserRights& u) { fees::SiblingDiscounts::save(d, u, fees::SiblingRatios{0, 25, 25}); }},
        {"SiblingDiscounts::apply", {{S::FeeConcession, R::Edit}},
         [&](const UserRights& u) {
             // One text per sibling position, each "10 %".
             std::array<QString, fees::kSiblingPositions> texts;
             texts.fill(QStringLiteral("10 %"));
             fees::SiblingDiscounts::apply(d, u, session, texts);
         }},
        {"admission tab saveConcession new", {{S::FeeConcession, R::Save}},
         [&](const UserRights& u) { students::saveConcession(d, u, admCtx, stidPlain, true, concession(9000)); }},
        {"admission tab saveConcession existing", {{S::FeeConcession, R::Edit}},
         [&](const UserRights& u) { students::saveConcession(d, u, admCtx, stidConc, true, concession(9000)); }},
        {"admission tab saveConcession off", {{S::FeeConcession, R::Delete}},
         [&](const UserRights& u) { students::saveConcession(d, u, admCtx, stidConc, false, {}); }},
        {"saveAdmission with a new concession", {{S::FeeConcession, R::Save}},
         [&](const UserRights& u) {
             students::AdmissionForm f = form(stidPlain);
             f.availConcession = true;
             f.concession = concession(9000);
             students::saveAdmission(d, u, admCtx, f);
         }},
        {"saveAdmission with a changed concession", {{S::FeeConcession, R::Edit}},
         [&](const UserRights& u) {
             students::AdmissionForm f = form(stidConc);
             f.concession = concession(9000);
             students::saveAdmission(d, u, admCtx, f);
         }},
        {"saveAdmission dropping the concession", {{S::FeeConcession, R::Delete}},
         [&](const UserRights& u) {
             students::AdmissionForm f = form(stidConc);
             f.availConcession = false;
             students::saveAdmission(d, u, admCtx, f);
         }},
        // Month rows (Fee Creation), whichever screen they come from.
        {"generateMonthFee", {{S::FeeCreation, R::Save}},
         [&](const UserRights& u) {
             students::MonthFeeChoice c;
             c.mont = month;
             // A balance brought forward and a stationery amount, so this month row carries more
             // than the plain fee.
             c.runningBalance = 50000;
             c.stationery = 700;
             students::generateMonthFee(d, u, admCtx, stidPlain, false, c);
         }},
        {"saveAdmission new with a balance brought forward", {{S::FeeCreation, R::Save}},
         [&](const UserRights& u) {
             students::AdmissionForm f = newPupil();
             f.month.runningBalance = 50000;
             students::saveAdmission(d, u, admCtx, f);
         }},
        // Receipts (Fee Collection); a reduction of what is owed needs the discount's right.
        {"postPayment", {{S::FeeCollection, R::Save}}, [&](const UserRights& u) { fees::postPayment(d, u, feeCtx, payment(stidPlain)); }},
        {"postPayment with a discount", {{S::FeeCollection, R::Edit}},
         [&](const UserRights& u) {
             fees::PaymentInput in = payment(stidPlain);
             // Raises the discount by 500 above the stored value. This reduction of what is owed
             // is what requires Edit rather than Save.
             in.discount += 500;
             in.discountReason = QStringLiteral("Poor family");
             fees::postPayment(d, u, feeCtx, in);
         }},
        {"postPayment with negative miscellaneous", {{S::FeeCollection, R::Edit}},
         [&](const UserRights& u) {
             fees::PaymentInput in = payment(stidPlain);
             // A negative box also lowers what is owed, so it too needs Edit. The next two cases
             // do the same for the late fine and stationery.
             in.misc = -5000;
             fees::postPayment(d, u, feeCtx, in);
         }},
        {"postPayment with a negative late fine", {{S::FeeCollection, R::Edit}},
         [&](const UserRights& u) {
             fees::PaymentInput in = payment(stidPlain);
             in.lateFine = -5000;
             fees::postPayment(d, u, feeCtx, in);
         }},
        {"postPayment with negative stationery", {{S::FeeCollection, R::Edit}},
         [&](const UserRights& u) {
             fees::PaymentInput in = payment(stidPlain);
             in.stationery = -5000;
             fees::postPayment(d, u, feeCtx, in);
         }},
        {"postSiblingPayment", {{S::FeeCollection, R::Save}},
         [&](const UserRights& u) {
             // Pays 100 for the whole sibling group under the same receipt number. The last field
             // is left empty.
             fees::postSiblingPayment(d, u, feeCtx, {siblingGroup, month, 100, receiptNo, kDoorsToday, {}});
         }},
        // SMS gateway (SMS Management).
        {"saveGatewayKind", {{S::SmsManagement, R::Save}},
         [&](const UserRights& u) { sms::saveGatewayKind(d, u, sms::GatewayKind::None); }},
        {"saveGatewaySettings", {{S::SmsManagement, R::Save}},
         [&](const UserRights& u) {
             sms::GatewaySettings s;
             s.kind = sms::GatewayKind::Provider;
             s.providerBrand = "School";
             s.providerSecret = "secret";
             s.providerToken = "token";
             s.providerUrl = "api.example.test/send";
             // Switches to the provider kind with filled-in credentials, so the call has real
             // settings to store.
             sms::saveGatewaySettings(d, u, s);
         }},
        // The pupil's file (Admission and Withdrawal).
        {"saveAdmission new", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { students::saveAdmission(d, u, admCtx, newPupil()); }},
        {"saveAdmission existing", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { students::saveAdmission(d, u, admCtx, form(stidPlain)); }},
        {"deleteAdmission", {{S::AdmissionWithdrawal, R::Delete}},
         [&](const UserRights& u) { students::deleteAdmission(d, u, stidPlain); }},
        {"setHostel", {{S::AdmissionWithdrawal, R::Save}, {S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { students::setHostel(d, u, stidPlain, true); }},
        {"saveTransport", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { students::saveTransport(d, u, admCtx, stidPlain, true, vehicleId, false); }},
        {"linkSiblings", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { students::linkSiblings(d, u, stidPlain, sibling, true); }},
        {"removeSibling", {{S::AdmissionWithdrawal, R::Delete}},
         [&](const UserRights& u) { students::removeSibling(d, u, sibling); }},
        {"writeStudent existing", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { students::writeStudent(d, u, form(stidPlain).pupil, session, kDoorsToday); }},
        {"deleteStudent", {{S::AdmissionWithdrawal, R::Delete}},
         [&](const UserRights& u) { students::deleteStudent(d, u, stidPlain); }},
        {"storePicture", {{S::AdmissionWithdrawal, R::Save}, {S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { students::storePicture(d, u, stidPlain, smallPng()); }},
        {"deletePicture", {{S::AdmissionWithdrawal, R::Delete}},
         [&](const UserRights& u) { students::deletePicture(d, u, stidPlain); }},
        {"uploadStudentImages (save)", {{S::AdmissionWithdrawal, R::Save}},
         [&](const UserRights& u) { uploadStudentImages(d, u, pictures.path()); }},
        {"uploadStudentImages (edit)", {{S::AdmissionWithdrawal, R::Edit}},
         [&](const UserRights& u) { uploadStudentImages(d, u, pictures.path()); }},
        // School settings (General Sections; the SMS switches SMS Management).
        {"saveInstitution (save)", {{S::GeneralSections, R::Save}},
         [&](const UserRights& u) { saveInstitution(d, u, institution()); }},
        {"saveInstitution (edit)", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) { saveInstitution(d, u, institution()); }},
        {"setOptionSwitch", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) { setOptionSwitch(d, u, OptionSwitch::PrincipalSign, true); }},
        {"setOptionSwitch SMS", {{S::SmsManagement, R::Save}, {S::SmsManagement, R::Edit}},
         [&](const UserRights& u) { setOptionSwitch(d, u, OptionSwitch::SmsOnFee, true); }},
        {"setSchoolCode", {{S::GeneralSections, R::Save}}, [&](const UserRights& u) { setSchoolCode(d, u, 77); }},
        {"setReminderText", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) { setReminderText(d, u, QStringLiteral("Pay by the 10th")); }},
        {"setSmsSignature", {{S::GeneralSections, R::Edit}},
         [&](const UserRights& u) { setSmsSignature(d, u, QStringLiteral("CITY")); }},
    };

    // One rights object serves every case. holdAllBut changes the rows after it is made, so each
    // case depends on it reading the current rows at every check.
    const UserRights narrow = UserRights::live(d, kNarrowUser);
    for (const DoorCase& c : cases) {
        // Failures inside the loop are labelled with the case's name.
        SCOPED_TRACE(c.door);
        // With every right the call gets past the check (its writes are rolled back).
        holdAllBut({});
        {
            // The braces close the transaction's scope before the rights change and the
            // fingerprint, so the fingerprint below is taken after the writes of the full-rights
            // run are undone.
            Transaction outer(d);
            try {
                // RightsError is caught before std::exception, so a refusal on rights is always
                // reported as a failure. Any other exception is accepted, because it can only come
                // after the rights check.
                c.call(narrow);
            } catch (const RightsError& e) {
                ADD_FAILURE() << c.door << " refused with every right: " << e.what();
            } catch (const std::exception&) {
                // Refused for another reason: the rights were checked first.
            }
        }
        // Exactly the case's needs are now off, and every other right is on.
        holdAllBut(c.needs);
        const QByteArray before = fingerprint(d);
        // Requires the refusal to be a RightsError and not some other exception.
        EXPECT_THROW(c.call(narrow), RightsError) << c.door;
        // Catches a function that writes first and checks the rights only afterwards.
        EXPECT_EQ(fingerprint(d), before) << c.door << " wrote although refused";
    }
}

// Showing the syllabus of the current session makes its rows only for a user who may.
TEST_P(RightsDoorsTest, ShowingTheSyllabusWritesNothingWithoutTheRight)
{
    // A subject is added for the lowest class so that prepareSyllabus has something to make rows
    // for.
    const qint64 classId = number(db(), QStringLiteral("select min(ClassID) from Classes"));
    db().exec(QStringLiteral("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName) values (?, ?, 15, 'Urdu', 'URD15')"),
              {demo.session, classId});
    // Only Save in Examination Basics is removed. Showing must still succeed, but it must write
    // nothing.
    holdAllBut({{Section::ExaminationBasics, Right::Save}});
    const UserRights narrow = UserRights::live(db(), kNarrowUser);
    const QByteArray before = fingerprint(db());
    EXPECT_TRUE(academics::prepareSyllabus(db(), narrow, demo.session, classId, demo.session));
    EXPECT_EQ(fingerprint(db()), before);
    holdAllBut({});
    // With every right back, the same call must change the fingerprint, which includes the
    // Syllabus table.
    EXPECT_TRUE(academics::prepareSyllabus(db(), narrow, demo.session, classId, demo.session));
    EXPECT_NE(fingerprint(db()), before);
}

// A user whose every right the administrator removes while he is logged in, or whom he
// deletes, is refused at the next write, without logging in again.
TEST_P(RightsDoorsTest, RightsRemovedDuringTheSessionStopWorkingAtOnce)
{
    // SetUp left every right on, so the first saveGroup is expected to pass.
    const UserRights clerk = UserRights::live(db(), kNarrowUser);
    ASSERT_TRUE(clerk.can(Section::GeneralSections, Right::Save));
    EXPECT_NO_THROW(academics::saveGroup(db(), clerk, academics::nextGroupId(db()), "Debate"));

    // Clears only Save in Admission and Withdrawal, the right that saveGroup needs for a new group
    // in the cases above. The clerk object is not built again.
    db().exec(QStringLiteral("update UsrRight set SaV = 0 where UsrID = ? and Sect = ?"),
              {kNarrowUser, int(Section::AdmissionWithdrawal)});
    EXPECT_THROW(academics::saveGroup(db(), clerk, academics::nextGroupId(db()), "Chess"), RightsError);
    EXPECT_FALSE(clerk.can(Section::AdmissionWithdrawal, Right::Save));   // the screens see it too

    // Deleted: no right at all, even where his rows were left behind.
    db().exec(QStringLiteral("delete from USR where USRID = ?"), {kNarrowUser});
    // The UsrRight row for General Sections still says Save, so this refusal can only come from
    // the missing USR row.
    EXPECT_THROW(setSchoolCode(db(), clerk, 12), RightsError);
    // Confirms that the refused "Chess" group was never stored.
    EXPECT_EQ(number(db(), QStringLiteral("select count(*) from STGroup where GroupName = ?"), {"Chess"}), 0);
}

// Supplies the parameters that TEST_P needs, so every test here runs once for each instantiated
// fixture.
INSTANTIATE_DB_TEST_SUITE_P(RightsDoorsTest);
