// The fee structure: validation of the boxes, one structure per class and session, rights,
// read-only past sessions, the copy into a new session.
#include "FeeFixture.h"

#include "fees/FeeStructure.h"
#include "fees/FeeStructureReport.h"
#include "core/AuditTrail.h"
#include "core/Options.h"

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;

namespace {

// One text per fee column, all the same. The default "100" lets any box a case changes stand out
// against the rest.
std::array<QString, kFeeColumnCount> filledBoxes(const QString& value = QStringLiteral("100"))
{
    std::array<QString, kFeeColumnCount> t;
    t.fill(value);
    return t;
}

TEST(FeeAmountsTest, EmptyAndTypedBoxes)
{
    struct Case {
        const char* name;
        std::map<FeeColumn, QString> boxes;    // changes to all-"100"
        std::optional<FeeColumn> refused;      // none: accepted
        QString message;
    };
    // Blank or space-only boxes for tuition, hostel promotion, late, misc, stationery, hostel
    // admission, sports and Bise read as 0. Blank promotion, admission, computer, event or hostel
    // fee is refused. Where two are blank, the case fixes which one is named: promotion before
    // admission, admission before event, computer before hostel fee.
    const Case cases[] = {
        {"all filled", {}, std::nullopt, {}},
        {"empty tuition, hostel promotion, late, misc, stationery are 0",
         {{FeeColumn::Tuition, ""}, {FeeColumn::HostelProm, " "}, {FeeColumn::Late, ""}, {FeeColumn::Misc, ""},
          {FeeColumn::Stationery, ""}, {FeeColumn::HostelAdm, ""}, {FeeColumn::Sports, ""}, {FeeColumn::Bise, ""}},
         std::nullopt, {}},
        {"empty promotion", {{FeeColumn::Promotion, ""}, {FeeColumn::Admission, ""}}, FeeColumn::Promotion, "Enter Fee Please"},
        {"empty admission", {{FeeColumn::Admission, ""}, {FeeColumn::Event, ""}}, FeeColumn::Admission, "Enter Fee Please"},
        {"empty computer", {{FeeColumn::Computer, ""}, {FeeColumn::HostelFee, ""}}, FeeColumn::Computer, "Enter Fee Please"},
        {"empty event", {{FeeColumn::Event, ""}}, FeeColumn::Event, "Enter Fee Please"},
        {"empty hostel fee", {{FeeColumn::HostelFee, ""}}, FeeColumn::HostelFee, "Enter Hostel Fee Please"},
        {"text is refused before empties", {{FeeColumn::Exam, "two hundred"}, {FeeColumn::Promotion, ""}}, FeeColumn::Exam,
         "Enter Exam Fee in whole figures Please"},
        {"negative", {{FeeColumn::Tuition, "-5"}}, FeeColumn::Tuition, "Enter Tution Fee in whole figures Please"},
        {"decimal", {{FeeColumn::Tuition, "1.5"}}, FeeColumn::Tuition, "Enter Tution Fee in whole figures Please"},
        {"too long", {{FeeColumn::Tuition, "1234567890123"}}, FeeColumn::Tuition, "Enter Tution Fee in whole figures Please"},
        {"quote", {{FeeColumn::Misc, "1'0"}}, FeeColumn::Misc, "Enter Miscellaneous in whole figures Please"},
    };
    for (const Case& c : cases) {
        // The case name is attached to every failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        auto boxes = filledBoxes();
        for (const auto& [col, text] : c.boxes)
            boxes[std::size_t(col)] = text;
        if (!c.refused) {
            const FeeAmounts a = parseFeeAmounts(boxes);
            for (FeeColumn col : kFeeColumns)
                EXPECT_EQ(a[std::size_t(col)], c.boxes.count(col) ? 0 : 100) << feeColumnName(col).toStdString();
            continue;
        }
        try {
            parseFeeAmounts(boxes);
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& e) {
            // The refusal names the box by feeBoxName and carries the exact message listed for the
            // case.
            EXPECT_EQ(e.field(), feeBoxName(*c.refused));
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Spaces around a number are trimmed, so " 2500 " reads as 2500.
    EXPECT_EQ(parseFeeAmounts(filledBoxes(" 2500 "))[0], 2500);
}

// Adds past session 2014-15, a Nursery class and a class whose apostrophe must come back intact,
// and gives the user every right unless a test narrows it.
class StructureTest : public FeeDbTest {
protected:
    void SetUp() override
    {
        FeeDbTest::SetUp();
        if (IsSkipped())
            return;
        addSession(QStringLiteral("2014-15"), false, 0);
        addClass(1, QStringLiteral("Nursery"));
        addClass(2, QStringLiteral("Prep O'Level"));
        rights = UserRights::all();
    }

    // A form for the current session with every box at "10" except tuition, so a test can tell
    // tuition apart from the other heads.
    FeeStructureForm form(qint64 classId, const QString& tuition = QStringLiteral("1000"))
    {
        FeeStructureForm f;
        f.classId = classId;
        f.session = QString::fromLatin1(kSession);
        f.text = filledBoxes(QStringLiteral("10"));
        f.box(FeeColumn::Tuition) = tuition;
        return f;
    }

    // Counts structures in every session, not only the current one.
    int feeRows() { return db().scalar("select count(*) from Fee").toInt(); }

    UserRights rights;
};

TEST_P(StructureTest, NewStructureTakesNextIdAndClassName)
{
    EXPECT_EQ(FeeStructures::nextId(db()), 1);
    auto f = form(2);
    f.box(FeeColumn::Stationery) = "";
    // The first structure takes ID 1, and the blank stationery box is stored as 0.
    const FeeStructure s = FeeStructures::save(db(), rights, kSession, f);
    EXPECT_EQ(s.id, 1);
    const auto back = FeeStructures::byId(db(), 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className, "Prep O'Level");
    EXPECT_EQ(back->session, "2015-16");
    EXPECT_EQ(back->amount(FeeColumn::Tuition), 1000);
    EXPECT_EQ(back->amount(FeeColumn::Stationery), 0);
    EXPECT_EQ(back->amount(FeeColumn::Bise), 10);
    EXPECT_EQ(FeeStructures::nextId(db()), 2);
    EXPECT_EQ(FeeStructures::forClass(db(), 2, kSession)->id, 1);
}

TEST_P(StructureTest, SecondStructureForAClassAndSessionIsRefused)
{
    const FeeStructure first = FeeStructures::save(db(), rights, kSession, form(1));
    try {
        // A second structure for the same class and session is refused. The message names the
        // class and the existing ID, and the table keeps the first one unchanged.
        FeeStructures::save(db(), rights, kSession, form(1, "2000"));
        ADD_FAILURE() << "a second structure was saved";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.title(), "Fee Structure");
        EXPECT_TRUE(e.message().startsWith("Class : Nursery already has a fee structure (Fee ID 1)")) << e.message().toStdString();
    }
    EXPECT_EQ(feeRows(), 1);
    EXPECT_EQ(FeeStructures::byId(db(), first.id)->amount(FeeColumn::Tuition), 1000);

    // Editing the structure itself is fine; moving another one onto the class is not.
    auto edit = form(1, "1500");
    edit.editingId = first.id;
    // Saving with editingId set to the structure's own ID updates it in place; it is not taken as
    // a duplicate.
    FeeStructures::save(db(), rights, kSession, edit);
    EXPECT_EQ(FeeStructures::byId(db(), first.id)->amount(FeeColumn::Tuition), 1500);
    const FeeStructure second = FeeStructures::save(db(), rights, kSession, form(2));
    auto move = form(1);
    move.editingId = second.id;
    // Pointing the class-2 structure at class 1 is refused, and it stays on class 2.
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, move), Refusal);
    EXPECT_EQ(FeeStructures::byId(db(), second.id)->classId, 2);

    // The same class in another session is another structure.
    setFee(1, {{FeeColumn::Tuition, 900}}, QStringLiteral("2014-15"));
    // A row for class 1 in 2014-15 is accepted alongside the current one, making three rows.
    EXPECT_EQ(feeRows(), 3);
}

// What a class is charged is money: each change of a structure is one line of the trail with the
// heads before and after; a refused one writes none.
TEST_P(StructureTest, EachChangeOfAStructureIsOneTrailLine)
{
    // Reads only the trail lines of the fee-structure kind.
    const auto trail = [&] { return audit::read(db(), {.kind = QString::fromLatin1(audit::kind::FeeStructure)}); };
    const QString tuition = feeColumnName(FeeColumn::Tuition);
    const FeeStructure first = FeeStructures::save(db(), rights, kSession, form(1));
    auto got = trail();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].action, "Insert");
    EXPECT_EQ(got[0].key, "ID 1, Nursery, 2015-16");
    EXPECT_TRUE(got[0].before.isEmpty());
    EXPECT_TRUE(got[0].after.contains(tuition + "=1000")) << got[0].after.toStdString();

    // Neither the refused duplicate nor the remove refused for lack of Delete adds a line; the
    // count stays at 1.
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, form(1, "2000")), Refusal);
    UserRights noDelete = UserRights::all();
    noDelete.set(Section::FeeDefining, Right::Delete, false);
    EXPECT_THROW(FeeStructures::remove(db(), noDelete, kSession, first.id), RightsError);
    EXPECT_EQ(trail().size(), 1u);

    auto edit = form(1, "1500");
    edit.editingId = first.id;
    FeeStructures::save(db(), rights, kSession, edit);
    got = trail();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].action, "Update");
    // The exact equality shows an update line lists only the heads that changed, here tuition
    // alone.
    EXPECT_EQ(got[1].before, tuition + "=1000");
    EXPECT_EQ(got[1].after, tuition + "=1500");

    EXPECT_EQ(FeeStructures::copyToSession(db(), kSession, QStringLiteral("2016-17")), 1);
    got = trail();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].action, "Run");
    // The copy is logged as a Run with the number of structures copied, here 1.
    EXPECT_EQ(got[2].after, "Copied=1");

    FeeStructures::remove(db(), rights, kSession, first.id);
    got = trail();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].action, "Delete");
    // A delete keeps the last amounts in before, including the 1500 tuition, and leaves after
    // empty.
    EXPECT_TRUE(got[3].before.contains(tuition + "=1500")) << got[3].before.toStdString();
    EXPECT_TRUE(got[3].after.isEmpty());
}

TEST_P(StructureTest, RightsAreCheckedWhereTheStructureIsWritten)
{
    struct Case {
        const char* name;
        Right missing;
        bool editing;
        Right refused;
    };
    // Save is needed both for a new structure and for an edit; an edit also needs Edit. e.right()
    // names the right that was missing.
    const Case cases[] = {
        {"new without Save", Right::Save, false, Right::Save},
        {"edit without Save", Right::Save, true, Right::Save},
        {"edit without Edit", Right::Edit, true, Right::Edit},
    };
    const FeeStructure existing = FeeStructures::save(db(), rights, kSession, form(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserRights r = UserRights::all();
        r.set(Section::FeeDefining, c.missing, false);
        auto f = form(c.editing ? 1 : 2, "7");
        if (c.editing)
            f.editingId = existing.id;
        try {
            FeeStructures::save(db(), r, kSession, f);
            ADD_FAILURE() << "saved";
        } catch (const RightsError& e) {
            EXPECT_EQ(e.right(), c.refused);
        }
    }
    // Another section's rights do not help.
    UserRights other;
    other.set(Section::FeeCreation, Right::Save, true);
    // Save on FeeCreation does not stand in for FeeDefining.
    EXPECT_THROW(FeeStructures::save(db(), other, kSession, form(2)), RightsError);
    UserRights noDelete = UserRights::all();
    noDelete.set(Section::FeeDefining, Right::Delete, false);
    EXPECT_THROW(FeeStructures::remove(db(), noDelete, kSession, existing.id), RightsError);
    // After every refusal the one structure is still there with its 1000 tuition.
    EXPECT_EQ(feeRows(), 1);
    EXPECT_EQ(FeeStructures::byId(db(), existing.id)->amount(FeeColumn::Tuition), 1000);
}

TEST_P(StructureTest, PastSessionsAreReadOnly)
{
    // Structure ID 5 belongs to 2014-15, a session added here as not current.
    setFee(1, {{FeeColumn::Tuition, 900}}, QStringLiteral("2014-15"), 5);
    auto f = form(1);
    f.session = QStringLiteral("2014-15");
    // A form for the past session is refused, whether it is new or edits ID 5.
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, f), Refusal);
    f.editingId = 5;
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, f), Refusal);
    // Nor can a current-session form overwrite the past row by its ID.
    auto g = form(1);
    g.editingId = 5;
    // Aiming a current-session form at the past row's ID is refused too, and so is removing that
    // row; its 900 tuition survives.
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, g), Refusal);
    EXPECT_THROW(FeeStructures::remove(db(), rights, kSession, 5), Refusal);
    EXPECT_EQ(FeeStructures::byId(db(), 5)->amount(FeeColumn::Tuition), 900);
    EXPECT_EQ(feeRows(), 1);

    // A structure of the current session can be saved and removed again, leaving only the past
    // row.
    FeeStructures::remove(db(), rights, kSession, FeeStructures::save(db(), rights, kSession, form(1)).id);
    EXPECT_EQ(feeRows(), 1);
}

TEST_P(StructureTest, AClassMustBeChosen)
{
    // Class 0 means none chosen, and 42 is a class that was never added; both are refused before
    // anything is written.
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, form(0)), Refusal);
    EXPECT_THROW(FeeStructures::save(db(), rights, kSession, form(42)), Refusal);
    EXPECT_EQ(feeRows(), 0);
}

TEST_P(StructureTest, CopyIntoANewSessionCarriesEveryHead)
{
    std::map<FeeColumn, qint64> all;
    qint64 v = 1;
    // Every head gets a distinct amount (100, 200, ...), so a head copied into the wrong column
    // would be caught.
    for (FeeColumn c : kFeeColumns)
        all[c] = 100 * v++;
    setFee(1, all, kSession);
    setFee(2, {{FeeColumn::Tuition, 5}}, kSession);
    addSession(QStringLiteral("2016-17"), false, 2);
    setFee(2, {{FeeColumn::Tuition, 6}}, QStringLiteral("2016-17"));   // already set up there

    // Only class 1 is copied, because class 2 already has a 2016-17 structure; that one keeps its
    // 6.
    EXPECT_EQ(FeeStructures::copyToSession(db(), kSession, QStringLiteral("2016-17")), 1);
    const auto copied = FeeStructures::forClass(db(), 1, QStringLiteral("2016-17"));
    ASSERT_TRUE(copied);
    for (FeeColumn c : kFeeColumns)
        EXPECT_EQ(copied->amount(c), all[c]) << feeColumnName(c).toStdString();
    EXPECT_EQ(FeeStructures::forClass(db(), 2, QStringLiteral("2016-17"))->amount(FeeColumn::Tuition), 6);
    // A second copy finds both classes already set up in 2016-17 and copies nothing.
    EXPECT_EQ(FeeStructures::copyToSession(db(), kSession, QStringLiteral("2016-17")), 0);
}

TEST_P(StructureTest, GridAndReportRowsOfASession)
{
    FeeStructures::save(db(), rights, kSession, form(1));
    setFee(2, {{FeeColumn::Tuition, 900}}, QStringLiteral("2014-15"));
    // The grid shows only the current session, so the 2014-15 row for class 2 is left out. Column
    // 2 holds the class name.
    const auto grid = FeeStructures::gridRows(db(), kSession);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].size(), FeeStructures::gridHeaders().size());
    EXPECT_EQ(grid[0][2].toString(), "Nursery");
    const auto report = FeeStructures::reportRows(db(), kSession);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].size(), FeeStructures::reportHeaders().size());
    // Sessions are listed with 2015-16 before 2014-15.
    EXPECT_EQ(FeeStructures::sessions(db()), QStringList({"2015-16", "2014-15"}));
}

TEST_P(StructureTest, PrintedStructureOfTheSession)
{
    Options::write(db(), 2, Options::Column::Valu, "Green Valley School");
    // Class 2 is given structure ID 1 and class 1 ID 2, so ordering by ID puts Prep O'Level above
    // Nursery, the reverse of class order.
    setFee(2, {{FeeColumn::Tuition, 2500}, {FeeColumn::Stationery, 1200}, {FeeColumn::Late, 100}}, kSession, 1);
    setFee(1, {{FeeColumn::Tuition, 1800}}, kSession, 2);
    setFee(1, {{FeeColumn::Tuition, 999}}, QStringLiteral("2014-15"), 3);
    const report::ReportDocument doc = runFeeStructureReport(db(), kSession);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.name, "rptFee");
    EXPECT_GT(doc.pageSize.width(), doc.pageSize.height());   // landscape
    // The page is landscape, with the school name read from options row 2 and the session label on
    // the first page.
    EXPECT_EQ(doc.textsNamed(0, "Label2"), QStringList{"Session : 2015-16"});
    EXPECT_GE(doc.pageOfText("Green Valley School"), 0);
    const QStringList texts = doc.texts(0);
    EXPECT_TRUE(texts.contains("Prep O'Level"));
    EXPECT_TRUE(texts.contains("2,500"));
    // Amounts print with thousands separators, and a head as small as stationery is still printed.
    EXPECT_TRUE(texts.contains("1,200"));    // stationery is printed too
    EXPECT_FALSE(texts.contains("999"));     // another session
    EXPECT_LT(doc.pageOfText("Prep O'Level"), 1);
    const auto* prep = doc.findText(0, "Prep O'Level");
    const auto* nursery = doc.findText(0, "Nursery");
    ASSERT_TRUE(prep && nursery);
    EXPECT_LT(prep->rect.top(), nursery->rect.top());   // by ID
}

INSTANTIATE_DB_TEST_SUITE_P(StructureTest);

} // namespace
