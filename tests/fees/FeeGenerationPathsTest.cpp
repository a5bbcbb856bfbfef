// The two ways a generation run builds its month rows, pupil by pupil (the single-pupil path of
// the screens) and in batches (the whole-school path), leave the same rows: every column of
// MonthFee, RecDetail and SessionFee, and the pupils' concession marks. Each case starts from
// the same school, runs one path inside a transaction that is then rolled back, runs the
// other, and compares what each left behind.
#include "FeeFixture.h"

#include "fees/FeeGeneration.h"

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;
using school::test::PupilSpec;
using school::test::RawMonthRow;

namespace {

const QString kPathsDec = QStringLiteral("Dec-2015");
const QString kPathsJan = QStringLiteral("Jan-2016");
const QString kPathsFeb = QStringLiteral("Feb-2016");

using PathsSnapshot = std::map<QString, std::vector<QStringList>>;

// A school whose accounts take every turn the engine knows: concessions (a fraction among
// them), vans with pro-rated fees, hostel pupils, balances brought forward and late fines, a
// gap in an account, an account whose rows run past the month, receipts in the month, a class
// without a structure, a pupil who has left, and more pupils than one batch holds.
class FeeGenerationPathsTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        Transaction tx(db());
        addClass(1, QStringLiteral("One"));
        addClass(2, QStringLiteral("Two"));
        addClass(3, QStringLiteral("Three"));   // no structure
        addSection(1, 1, QStringLiteral("A"));
        addSection(2, 1, QStringLiteral("B"));
        addSection(3, 2, QStringLiteral("A"));
        addSection(4, 3, QStringLiteral("A"));
        setFee(1, {{FeeColumn::Tuition, 1000}, {FeeColumn::Admission, 500}, {FeeColumn::Exam, 300}, {FeeColumn::Sports, 50},
                   {FeeColumn::Stationery, 200}, {FeeColumn::Computer, 150}, {FeeColumn::HostelFee, 2500},
                   {FeeColumn::Security, 700}, {FeeColumn::Bise, 90}});
        setFee(2, {{FeeColumn::Tuition, 1500}, {FeeColumn::Exam, 300}, {FeeColumn::Sports, 50}, {FeeColumn::Event, 75},
                   {FeeColumn::Misc, 40}});
        addVehicle(1, 1, 900);
        addVehicle(2, 2, 1234);
        for (qint64 stid = 1; stid <= kPupils; ++stid) {
            PupilSpec p;
            p.stid = stid;
            p.classId = stid % 7 == 0 ? 3 : (stid % 3 == 0 ? 2 : 1);
            p.secId = p.classId == 3 ? 4 : (p.classId == 2 ? 3 : 1 + stid % 2);
            p.active = stid % 41 != 0;
            p.hostel = stid % 9 == 0;
            p.busId = stid % 4 == 0 ? QVariant(1 + stid % 2) : QVariant(0);
            addPupil(p);
            if (stid % 5 == 0)
                addConcession(stid, {{ConcessionHead::Tuition, {stid % 10 == 0 ? QVariant(333.3333) : QVariant(250),
                                                                 QStringLiteral("Half")}},
                                     {ConcessionHead::Transport, {100, QStringLiteral("Optional")}},
                                     {ConcessionHead::Exam, {50, QString()}}});
            // History: one or two months with balances, some fined, some with a gap.
            if (stid % 2 == 0)
                addMonthRow(stid, {1, QStringLiteral("Nov-2015"), 1000, 0, 0, 0, 0, 0, 1000, 1000, 400});
            if (stid % 3 != 1)
                addMonthRow(stid, {stid % 6 == 4 ? 3 : 2, kPathsDec, 1000, stid % 8 == 0 ? 30 : 0, stid % 10 == 0 ? 20 : 0, 0,
                                   stid % 2 == 0 ? QVariant(400) : QVariant(), stid % 4 == 0 ? 900 : 0, 1000, 1400,
                                   stid % 4 == 0 ? 500 : 1400});
        }
        // An account whose rows run past the month: its January row is not its last.
        addMonthRow(19, {1, kPathsJan, 1000, 0, 0, 0, 0, 0, 1000, 1000, 1000});
        addMonthRow(19, {2, kPathsFeb, 1000, 0, 0, 0, 0, 0, 1000, 1000, 1000});
        // Some pupils already have their session pivot.
        db().exec("insert into SessionFee (STID, SchSession, DecF, DecR, DecB) select STID, SchSession, Gtotal, Rec, Bal "
                  "from MonthFee where Mont = 'Dec-2015' and STID < 60");
        tx.commit();
    }

    static constexpr qint64 kPupils = 230;   // more than two batches

    GenerationRequest request(const QString& month)
    {
        GenerationRequest q;
        q.month = month;
        q.dueDate = QDate(yearOf(month), monthNumberOf(month), 10);
        return q;
    }

    GenerationResult run(GenerationRequest q, bool pupilByPupil)
    {
        q.pupilByPupil = pupilByPupil;
        return generateFees(db(), GenerationContext{QString::fromLatin1(kSession), QDate(2016, 1, 5), UserRights::all()}, q);
    }

    std::vector<QStringList> table(const QString& sql)
    {
        std::vector<QStringList> out;
        for (const Row& r : db().rows(sql)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out.push_back(cells);
        }
        return out;
    }

    PathsSnapshot snapshot()
    {
        return {{"MonthFee", table("select * from MonthFee order by STID, SNO")},
                {"RecDetail", table("select * from RecDetail order by STID, SNO")},
                {"SessionFee", table("select * from SessionFee order by STID, SchSession")},
                {"Student.Conc", table("select STID, Conc from Student order by STID")},
                {"FeeMonthCrt", table("select * from FeeMonthCrt order by SNO")}};
    }

    // Runs the request both ways from the same state and compares; the state after the batch
    // run stays for the next step of the case.
    void expectSameRows(const GenerationRequest& q)
    {
        PathsSnapshot byPupil;
        GenerationResult one;
        {
            Transaction discarded(db());
            one = run(q, true);
            byPupil = snapshot();
        }
        const GenerationResult batch = run(q, false);
        ASSERT_EQ(one.status, GenerationResult::Status::Generated) << one.message.toStdString();
        ASSERT_EQ(batch.status, GenerationResult::Status::Generated) << batch.message.toStdString();
        EXPECT_EQ(batch.built, one.built);
        EXPECT_EQ(batch.pupils, one.pupils);
        ASSERT_EQ(batch.skippedClasses.size(), one.skippedClasses.size());
        const PathsSnapshot byBatch = snapshot();
        for (const auto& [name, rows] : byPupil) {
            SCOPED_TRACE(name.toStdString());
            const auto& other = byBatch.at(name);
            ASSERT_EQ(other.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(other[i].join(QLatin1Char('|')).toStdString(), rows[i].join(QLatin1Char('|')).toStdString())
                    << "row " << i;
        }
    }
};

TEST_P(FeeGenerationPathsTest, BothPathsLeaveTheSameRows)
{
    // Opening January: every head, pro-rated transport, the late fine above a threshold.
    GenerationRequest jan = request(kPathsJan);
    jan.heads.admission = jan.heads.exam = jan.heads.sports = jan.heads.transport = jan.heads.stationery = true;
    jan.heads.hostelFee = jan.heads.security = jan.heads.bise = jan.heads.event = jan.heads.misc = true;
    jan.transportDays = 17;
    jan.fullDays = 30;
    jan.lateFine = true;
    jan.finePercent = 2.5;
    jan.fineThreshold = 450;
    {
        SCOPED_TRACE("opening the month");
        expectSameRows(jan);
    }
    ASSERT_GT(Money::unitsOf(db().scalar("select count(*) from MonthFee where Mont = ? and LtFine > 0", {kPathsJan})), 0);

    // Receipts in the open month, some pupils paying twice; the fine edited by hand for one.
    db().exec("update MonthFee set LtFine = 77, Disc = 15, Fine = 12 where STID = 8 and Mont = ?", {kPathsJan});
    for (qint64 stid = 2; stid <= kPupils; stid += 3) {
        addReceipt(stid, 1, kPathsJan, QDate(2016, 1, 12), stid * 10, 300);
        if (stid % 2 == 0)
            addReceipt(stid, 2, kPathsJan, QDate(2016, 1, 3), stid * 10 + 1, 200);
        db().exec("update MonthFee set Rec = ? where STID = ? and Mont = ?", {stid % 2 == 0 ? 500 : 300, stid, kPathsJan});
    }
    // A structure changed, a new concession, a pupil whose concession went.
    db().exec("update Fee set TutionF = 1100 where ClassID = 1");
    addConcession(13, {{ConcessionHead::Tuition, {100, QStringLiteral("Optional")}}});
    db().exec("delete from Concession where STID = 15");

    GenerationRequest again = jan;
    again.heads.admission = false;
    again.transportDays = 30;
    again.updateFine = false;   // the edited fine stays
    {
        SCOPED_TRACE("generating the open month again");
        expectSameRows(again);
    }
    again.updateFine = true;
    again.finePercent = 4;
    {
        SCOPED_TRACE("generating it again with the fine updated");
        expectSameRows(again);
    }
    GenerationRequest section = again;
    section.classId = 1;
    section.secId = 2;
    section.heads.exam = false;
    {
        SCOPED_TRACE("one class and section");
        expectSameRows(section);
    }
}

INSTANTIATE_DB_TEST_SUITE_P(FeeGenerationPathsTest);

} // namespace
