/*
 * Tests the admission screen's logic. It covers the ordered field checks of Save, small display
 * rules and, against each database, saving, editing, deleting and browsing pupils. It also covers
 * the first month's fee row, the concession and transport tabs, sibling groups and the rights each
 * action needs. Pure checks take a fixed today, so the date rules do not depend on the clock.
 * Database tests build data with the fixture helpers (addPupil, setFee, openMonth, form, context),
 * read results back with SQL, and mostly also check that a refused or failing save writes nothing.
 */
#include "StudentsFixture.h"

#include "core/Refusal.h"
#include "fees/Concessions.h"

#include <functional>

using namespace school;
using namespace school::students;
using school::Refusal;
using school::fees::ConcessionHead;
using school::fees::FeeColumn;

namespace {

// Fixed "today" passed to checkAdmission, so the age and admission-date checks do not depend on
// the clock.
const QDate kToday(2016, 5, 10);

// ---- the checks of Save, in their order ----------------------------------------------------------

// Starting from a form where every checked field is wrong, each row mends one field: the message
// must always be that of the first field still wrong, so the rows fix the order of the checks.
TEST(AdmissionChecks, MessagesComeInTheOrderOfTheFields)
{
    struct Step {
        const char* input;                                     // what the row changes
        std::function<void(AdmissionForm&)> mend;              // applied before the check
        const char* title;
        const char* message;                                   // empty: the form passes
        const char* field;
    };
    // The form starts with every checked field wrong: an empty ID, a blank name, a null father
    // name, a birth less than two years back, an admission after today, and a concession with no
    // reason.
    AdmissionForm f;
    f.idText = QStringLiteral("");
    f.pupil.name = QStringLiteral("  ");
    f.pupil.fatherName = QString();
    f.pupil.birth = kToday.addMonths(-23);
    f.pupil.admission = kToday.addDays(1);
    f.pupil.gender = QStringLiteral("Male");
    f.availConcession = true;
    // The values "12a", "0" and "-4" all stay invalid, while " 17 " passes once trimmed. A birth
    // 23 months and 20 days back is still refused and one exactly 24 months back passes, so the
    // rule counts two years back from today.
    const Step steps[] = {
        {"everything wrong", [](AdmissionForm&) {}, "Save", "Student ID is invalid", "txtStID"},
        {"ID with a letter", [](AdmissionForm& f) { f.idText = QStringLiteral("12a"); }, "Save", "Student ID is invalid", "txtStID"},
        {"ID zero", [](AdmissionForm& f) { f.idText = QStringLiteral("0"); }, "Save", "Student ID is invalid", "txtStID"},
        {"ID negative", [](AdmissionForm& f) { f.idText = QStringLiteral("-4"); }, "Save", "Student ID is invalid", "txtStID"},
        {"ID 17", [](AdmissionForm& f) { f.idText = QStringLiteral(" 17 "); }, "Save", "Student Name is invalid", "txtName"},
        {"name", [](AdmissionForm& f) { f.pupil.name = QStringLiteral("Ahmed"); }, "Save", "Student Father Name is invalid", "txtFName"},
        {"father", [](AdmissionForm& f) { f.pupil.fatherName = QStringLiteral("Bashir"); }, "Save",
         "Date of birth must be atleast 2 years ago the current year", "dtpDoB"},
        {"born 23 months ago", [](AdmissionForm& f) { f.pupil.birth = kToday.addMonths(-23).addDays(-20); }, "Save",
         "Date of birth must be atleast 2 years ago the current year", "dtpDoB"},
        {"born exactly 24 months ago", [](AdmissionForm& f) { f.pupil.birth = kToday.addMonths(-24); }, "Save",
         "Date of Admission must less than current Date.", "dtpDOA"},
        {"admitted today", [](AdmissionForm& f) { f.pupil.admission = kToday; }, "Concession",
         "Enter reason for concession please.", "txtReason"},
        {"reason given", [](AdmissionForm& f) { f.concession.reason = QStringLiteral("Orphan"); }, "", "", ""},
    };
    // The mends accumulate in f and are never undone, so each row checks the form with all earlier
    // fixes applied.
    for (const Step& s : steps) {
        s.mend(f);
        SCOPED_TRACE(s.input);
        // A passing form must return the parsed ID, 17, and its row must expect an empty message.
        // A refused form must match the row's title, message and the name of the field to focus.
        try {
            EXPECT_EQ(checkAdmission(f, kToday), 17);
            EXPECT_STREQ(s.message, "");
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), s.title);
            EXPECT_EQ(r.message(), s.message);
            EXPECT_EQ(r.field(), s.field);
        }
    }
}

TEST(AdmissionChecks, MobileNumberColours)
{
    // An empty entry or a lone 0 gets no colour, and a prefix still consistent with "03" stays
    // white. A wrong prefix, or more than 11 digits, turns light red. Exactly 11 digits starting
    // "03" turns light green.
    const std::pair<const char*, CellColour> cases[] = {
        {"", CellColour::Plain},          {"0", CellColour::Plain},        {"03", CellColour::White},
        {"0300123", CellColour::White},   {"0400123", CellColour::LightRed}, {"03001234567", CellColour::LightGreen},
        {"04001234567", CellColour::LightRed}, {"030012345678", CellColour::LightRed},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(cellNoColour(QString::fromLatin1(text)), colour) << text;
}

TEST(AdmissionChecks, ConcessionHalfRoundsHalfAwayFromZero)
{
    const struct {
        const char* type;
        qint64 structure;
        double typed;
        double expected;
    } cases[] = {
        {"Half", 1501, 0, 751}, {"Half", 1499, 0, 750}, {"Half", 1500, 0, 750}, {"Half", 1, 0, 1},
        {"Full", 1501, 0, 1501}, {"Non", 1501, 300, 0}, {"Optional", 1501, 300, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fees::concessionAmountForType(QString::fromLatin1(c.type), c.structure, c.typed), c.expected)
            << c.type << " of " << c.structure;
}

// ---- saving -----------------------------------------------------------------------------------------

class AdmissionDb : public test::StudentsTest {};

TEST_P(AdmissionDb, EmptyFieldsAreWrittenWithTheirDefaults)
{
    AdmissionForm f = form(QStringLiteral("1234"));
    // The first save into an empty table reports a new pupil with serial number 1.
    const SaveOutcome out = saveAdmission(db(), allRights(), context(), f);
    EXPECT_TRUE(out.isNew);
    EXPECT_EQ(out.sno, 1);
    const auto row = db().rows("select MName, Guardian, GRDContact, Nationality, Address, Contact, CellNo, CNIC, FormB, "
                               "FOccupation, FQual, MQual, LastSchool, LastClass, Remarks, ADNo1, ADNo2, ADNo3, ADNo4, "
                               "ADNo5, ACT, SchSession, GID, SMStmp, BusID, Hostel, Conc, SNO, AdmClass, Gender "
                               "from Student where sTID = 1234")
                         .at(0);
    // Listed in the select's column order. Blank text fields get placeholder defaults, the
    // guardian takes the father's name, and ADNo1 takes the ID. ACT is 1 and the session comes
    // from context(), while GID, BusID, Hostel and Conc are 0 for a pupil with none of them.
    const QStringList expected = {" ",   "Bashir", " ",    "PAKISTANI", "abc", "000", "00", "000", "000", " ",
                                  " ",   "..",     "Nill", "Nill",      "Nill", "1234", "0", "0",  "0",   "0",
                                  "1",   "2016-17", "0",   "0",         "0",   "0",    "0", "1",  "One", "Male"};
    ASSERT_EQ(row.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row[i].toString(), expected[i]) << "column " << i;
}

TEST_P(AdmissionDb, NoWriteWithoutTheRightOrWithARefusedField)
{
    // One save is refused by rights, the next by a missing father name, and neither writes a row.
    EXPECT_THROW(saveAdmission(db(), allBut(Section::AdmissionWithdrawal, Right::Save), context(), form("")), RightsError);
    AdmissionForm bad = form(QStringLiteral("5"));
    bad.pupil.fatherName.clear();
    EXPECT_THROW(saveAdmission(db(), allRights(), context(), bad), Refusal);
    EXPECT_EQ(count("select count(*) from Student"), 0);
    // Editing the pupil shown needs the Edit right.
    saveAdmission(db(), allRights(), context(), form("5"));
    AdmissionForm edit = form(QStringLiteral("5"), QStringLiteral("Changed"));
    edit.loadedStid = 5;
    EXPECT_THROW(saveAdmission(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), context(), edit), RightsError);
    EXPECT_EQ(value("select Name from Student where sTID = 5").toString(), "Ahmed");
}

TEST_P(AdmissionDb, AnApostropheIsStoredAsTyped)
{
    // Apostrophes, and an address that looks like SQL, must come back exactly as typed, both
    // through the raw row and through loadPupil.
    AdmissionForm f = form(QStringLiteral("7"), QStringLiteral("Sean O'Brien"), QStringLiteral("Patrick O'Brien"));
    f.pupil.address = QStringLiteral("12 King's Road'); drop table Student; --");
    f.pupil.remarks = QStringLiteral("it's 'quoted'");
    f.pupil.motherName = QStringLiteral("Mary D'Souza");
    saveAdmission(db(), allRights(), context(), f);
    const auto row = db().rows("select Name, FName, Address, Remarks, MName, Guardian from Student where sTID = 7").at(0);
    EXPECT_EQ(row, (Row{"Sean O'Brien", "Patrick O'Brien", "12 King's Road'); drop table Student; --", "it's 'quoted'",
                        "Mary D'Souza", "Patrick O'Brien"}));
    const auto pupil = loadPupil(db(), 7);
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->pupil.name, "Sean O'Brien");
    // Found by the search box and by part of the name typed into "Student ID:".
    const SearchQuery q = searchQuery(QStringLiteral("o'bri"), false);
    EXPECT_EQ(db().rows(q.sql, q.binds).size(), 1u);
    const IdLookup byName = lookupTypedId(db(), QStringLiteral("O'Brien"));
    EXPECT_EQ(byName.kind, IdLookup::Kind::ByName);
    EXPECT_EQ(byName.stid, 7);
}

TEST_P(AdmissionDb, SearchTreatsWildcardsAsText)
{
    addPupil(1, 1, "Ali_Khan", "Umar");
    addPupil(2, 2, "Ali Raza", "Umar 100%");
    // Collects the second column of each result row for a search on the pupil's name, or on the
    // father's name when father is true.
    const auto names = [&](const QString& text, bool father) {
        const SearchQuery q = searchQuery(text, father);
        QStringList out;
        for (const Row& r : db().rows(q.sql, q.binds))
            out << r[1].toString();
        return out;
    };
    EXPECT_EQ(names("ali", false), (QStringList{"Ali Raza", "Ali_Khan"}));
    // Wildcards match literally. "_" finds only the name containing an underscore, "0%" finds only
    // the father name with "100%", and "%" alone matches nothing. Results come back ordered by
    // name.
    EXPECT_EQ(names("_", false), (QStringList{"Ali_Khan"}));
    EXPECT_EQ(names("0%", true), (QStringList{"Ali Raza"}));
    EXPECT_EQ(names("%", false), QStringList());
}

TEST_P(AdmissionDb, EditingKeepsSerialSessionAndStudentGroup)
{
    // The group and an older session are set directly in the table because the form does not carry
    // them. The edit must not reset them.
    db().exec("insert into STGroup (GID, GroupName) values (3, 'Hafiz')");
    saveAdmission(db(), allRights(), context(), form("5"));
    addPupil(6, 2, "Other", "Father");
    db().exec("update Student set GID = 3, SchSession = '2015-16' where sTID = 5");
    AdmissionForm edit = form(QStringLiteral("5"), QStringLiteral("Ahmed Ali"));
    edit.loadedStid = 5;
    // A serial number typed on the edited form is ignored, and the row keeps 1.
    edit.pupil.sno = 99;
    const SaveOutcome out = saveAdmission(db(), allRights(), context(), edit);
    EXPECT_FALSE(out.isNew);
    EXPECT_EQ(db().rows("select SNO, GID, SchSession, Name from Student where sTID = 5").at(0),
              (Row{1, 3, "2015-16", "Ahmed Ali"}));
}

TEST_P(AdmissionDb, ANewPupilNeverOverwritesOneOnFile)
{
    saveAdmission(db(), allRights(), context(), form("5"));
    // A new form (or another pupil's) with his ID is refused, his row untouched.
    for (qint64 shown : {qint64(0), qint64(8)}) {
        AdmissionForm other = form(QStringLiteral("5"), QStringLiteral("Intruder"));
        other.loadedStid = shown;
        try {
            saveAdmission(db(), allRights(), context(), other);
            ADD_FAILURE() << "saved over pupil 5";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), "txtStID");
            EXPECT_TRUE(r.message().contains("belongs to Ahmed")) << r.message().toStdString();
        }
    }
    EXPECT_EQ(value("select Name from Student where sTID = 5").toString(), "Ahmed");
}

TEST_P(AdmissionDb, AWithdrawnPupilIsNamedAndNeverOverwritten)
{
    // The last argument false makes the pupil inactive, and the leaving date is set so the lookup
    // message can show it.
    addPupil(9, 1, "Withdrawn Boy", "Father", false);
    db().exec("update Student set DateSLC = ? where sTID = 9", {QDate(2016, 3, 5)});

    // Typing a withdrawn pupil's ID reports kind Withdrawn, with a message naming him, giving the
    // leaving date and pointing to Re-Admission.
    const IdLookup typed = lookupTypedId(db(), QStringLiteral("9"));
    EXPECT_EQ(typed.kind, IdLookup::Kind::Withdrawn);
    EXPECT_TRUE(typed.message.contains("Withdrawn Boy"));
    EXPECT_TRUE(typed.message.contains("05-Mar-2016"));
    EXPECT_TRUE(typed.message.contains("Re-Admission"));

    // Neither a new form nor his own loaded form may save over a withdrawn pupil. His row stays
    // inactive and unchanged.
    for (qint64 shown : {qint64(0), qint64(9)}) {
        AdmissionForm f = form(QStringLiteral("9"), QStringLiteral("New Boy"));
        f.loadedStid = shown;
        try {
            saveAdmission(db(), allRights(), context(), f);
            ADD_FAILURE() << "saved over a withdrawn pupil";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), "Withdrawn");
        }
    }
    EXPECT_EQ(db().rows("select Name, ACT from Student where sTID = 9").at(0), (Row{"Withdrawn Boy", 0}));
    EXPECT_FALSE(loadPupil(db(), 9)->active);
}

TEST_P(AdmissionDb, TypedIdsAndNames)
{
    addPupil(3, 1, "Zainab Bibi", "Umar");
    addPupil(4, 2, "Zainab Noor", "Ali");
    const struct {
        const char* typed;
        IdLookup::Kind kind;
        qint64 stid;
    } cases[] = {
        {"3", IdLookup::Kind::Active, 3},      {"44", IdLookup::Kind::Free, 44},
        {"noor", IdLookup::Kind::ByName, 4},   {"zainab", IdLookup::Kind::ManyByName, 0},
        {"nobody", IdLookup::Kind::ManyByName, 0}, {"  ", IdLookup::Kind::Invalid, 0},
    };
    for (const auto& c : cases) {
        const IdLookup l = lookupTypedId(db(), QString::fromLatin1(c.typed));
        EXPECT_EQ(l.kind, c.kind) << c.typed;
        if (c.stid)
            EXPECT_EQ(l.stid, c.stid) << c.typed;
    }
}

TEST_P(AdmissionDb, BrowsingSkipsInactivePupils)
{
    // Browsing goes by the serial number, addPupil's second argument, and returns an ID. Forward
    // from serial 1 skips the inactive serial 2 and lands on ID 13. From serial 5, which nobody
    // holds yet, backward gives ID 13.
    addPupil(11, 1, "A", "F");
    addPupil(12, 2, "B", "F", false);
    addPupil(13, 3, "C", "F");
    addPupil(14, 4, "D", "F", false);
    EXPECT_EQ(nextActive(db(), 1), 13);
    EXPECT_EQ(previousActive(db(), 3), 11);
    EXPECT_EQ(nextActive(db(), 3), std::nullopt);        // the last active pupil: nothing
    EXPECT_EQ(previousActive(db(), 1), std::nullopt);
    EXPECT_EQ(previousActive(db(), 5), 13);               // from a new pupil's serial number
}

TEST_P(AdmissionDb, DeleteTakesConcessionAndSiblingLink)
{
    // The save writes a concession row, and the link below adds sibling rows, so deletion has both
    // to remove.
    AdmissionForm f = form(QStringLiteral("5"));
    f.availConcession = true;
    f.concession.reason = QStringLiteral("Orphan");
    saveAdmission(db(), allRights(), context(), f);
    addPupil(6, 2, "Brother", "Bashir");
    linkSiblings(db(), allRights(), 5, 6, false);
    EXPECT_THROW(deleteAdmission(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 5), RightsError);
    // Returns true when the pupil was deleted and false on the second call, when nothing is left.
    // His concession and sibling rows go with him.
    EXPECT_TRUE(deleteAdmission(db(), allRights(), 5));
    EXPECT_FALSE(deleteAdmission(db(), allRights(), 5));
    EXPECT_EQ(count("select count(*) from Concession"), 0);
    EXPECT_EQ(count("select count(*) from Sibling where STID = 5"), 0);
}

// ---- the first month's fee ---------------------------------------------------------------------------

TEST_P(AdmissionDb, SavingANewPupilBuildsHisMonthRow)
{
    // Class 1's structure includes an admission fee, but the month opened below switches on only
    // hostel and transport, so RegF stays 0.
    setFee(1, {{FeeColumn::Tuition, 1500}, {FeeColumn::Computer, 200}, {FeeColumn::HostelFee, 4000},
               {FeeColumn::Admission, 3001}});
    addVehicle(7, 2, 800);
    fees::HeadSwitches month;
    month.hostelFee = true;
    month.transport = true;
    openMonth(QStringLiteral("Apr-2016"), month);

    struct Case {
        const char* who;
        qint64 stid;
        bool hostel;
        bool transport;
        bool concession;
        qint64 runningBalance;
        // Expected net charges and totals.
        qint64 tuition, transportFee, hostelFee, total, gtotal;
    };
    // Day scholar: 1500 tuition plus 200 computer is 1700. Hostel and transport add 4000 and 800,
    // giving 6500. Half tuition gives 750, and 300 off the 800 fare leaves 500, so 750 + 500 +
    // 4000 + 200 is 5450. A brought-forward 1000 enters only the grand total, 2700, and the
    // balance equals the grand total.
    const Case cases[] = {
        {"day scholar", 1, false, false, false, 0, 1500, 0, 0, 1700, 1700},
        {"hostel, transport", 2, true, true, false, 0, 1500, 800, 4000, 6500, 6500},
        {"half tuition, 300 off transport", 3, true, true, true, 0, 750, 500, 4000, 5450, 5450},
        {"brought 1000 forward", 4, false, false, false, 1000, 1500, 0, 0, 1700, 2700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        AdmissionForm f = form(QString::number(c.stid));
        f.pupil.hostel = c.hostel;
        f.availTransport = c.transport;
        f.vehicle = 7;
        // The month's head switches are read from the opened month into the form.
        f.month.heads = monthHeadSwitches(db(), QStringLiteral("Apr-2016"));
        f.month.runningBalance = c.runningBalance;
        if (c.concession) {
            f.availConcession = true;
            f.concession.reason = QStringLiteral("Teacher's son");
            f.concession.head(ConcessionHead::Tuition) = {QStringLiteral("Half"), 750};
            f.concession.head(ConcessionHead::Transport) = {QStringLiteral("Optional"), 300};
        }
        const SaveOutcome out = saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), f);
        EXPECT_TRUE(out.monthRowBuilt);
        EXPECT_EQ(out.monthRowMont, "Apr-2016");
        const auto row = db().rows("select TutionF, TransF, HostelFee, CompF, RegF, Total, Gtotal, Bal, SNO, Conc, "
                                   "TutionCT, TutionC from MonthFee where STID = ? and Mont = 'Apr-2016'",
                                   {c.stid});
        ASSERT_EQ(row.size(), 1u);
        const Row& r = row.front();
        EXPECT_EQ(Money::unitsOf(r[0]), c.tuition);
        EXPECT_EQ(Money::unitsOf(r[1]), c.transportFee);
        EXPECT_EQ(Money::unitsOf(r[2]), c.hostelFee);
        EXPECT_EQ(Money::unitsOf(r[3]), 200);
        EXPECT_EQ(Money::unitsOf(r[4]), 0);   // admission fee not switched on this month
        EXPECT_EQ(Money::unitsOf(r[5]), c.total);
        EXPECT_EQ(Money::unitsOf(r[6]), c.gtotal);
        EXPECT_EQ(Money::unitsOf(r[7]), c.gtotal);
        EXPECT_EQ(Money::unitsOf(r[8]), 1);
        EXPECT_EQ(Money::unitsOf(r[9]), c.concession ? 1 : 0);
        // The row records the tuition concession type, "None" when none is granted. Each save also
        // adds exactly one SessionFee row for the pupil.
        EXPECT_EQ(r[11].toString(), c.concession ? "Half" : "None");
        EXPECT_EQ(count("select count(*) from SessionFee where STID = ?", {c.stid}), 1);
    }
}

TEST_P(AdmissionDb, NoMonthRowWithoutAnOpenMonthOrAFeeStructure)
{
    // No month open: the pupil is saved, no row.
    SaveOutcome out = saveAdmission(db(), allRights(), context(), form("1"));
    EXPECT_FALSE(out.monthRowBuilt);
    EXPECT_EQ(count("select count(*) from MonthFee"), 0);
    // A month open but no structure for the class: saved, and told why there is no fee.
    openMonth(QStringLiteral("Apr-2016"), {});
    out = saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), form("2"));
    EXPECT_FALSE(out.monthRowBuilt);
    EXPECT_EQ(out.feeTitle, "Fee Structure");
    EXPECT_EQ(out.feeMessage, "Fee Structure for ClassID : 1 is not defined. Please define it and then try");
    EXPECT_EQ(count("select count(*) from Student"), 2);
    EXPECT_EQ(count("select count(*) from MonthFee"), 0);
}

TEST_P(AdmissionDb, AFailureInTheMiddleOfSaveLeavesNothing)
{
    // Every part of the save gets something to write: a structure and an open month for the fee
    // row, a concession, and a sibling link to pupil 6.
    setFee(1, {{FeeColumn::Tuition, 1500}});
    openMonth(QStringLiteral("Apr-2016"), {});
    addPupil(6, 6, "Sister", "Bashir");
    AdmissionForm f = form(QStringLiteral("5"));
    f.availConcession = true;
    f.concession.reason = QStringLiteral("Orphan");
    f.siblingOf = 6;
    // The month row is the last thing written; make it fail there.
    db().exec("alter table MonthFee rename to MonthFeeGone");
    // The DbError must leave no pupil, concession, sibling or session-fee row, so all of the
    // save's writes succeed or fail together.
    EXPECT_THROW(saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), f), DbError);
    db().exec("alter table MonthFeeGone rename to MonthFee");
    EXPECT_EQ(count("select count(*) from Student where sTID = 5"), 0);
    EXPECT_EQ(count("select count(*) from Concession"), 0);
    EXPECT_EQ(count("select count(*) from Sibling"), 0);
    EXPECT_EQ(count("select count(*) from SessionFee"), 0);
    // With the table back the same form goes through whole.
    const SaveOutcome out = saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), f);
    EXPECT_TRUE(out.monthRowBuilt);
    EXPECT_EQ(count("select count(*) from Concession where STID = 5"), 1);
    // Linking the new pupil to pupil 6 gives two sibling rows, one per pupil.
    EXPECT_EQ(count("select count(*) from Sibling"), 2);
}

TEST_P(AdmissionDb, MonthFeesTabGeneratesAndRefuses)
{
    // Pupil 9 is inactive, so generating his fee is refused as if he did not exist.
    addPupil(9, 9, "Gone", "F", false);
    addPupil(5, 5, "Ahmed", "Bashir");
    openMonth(QStringLiteral("Apr-2016"), {});
    MonthFeeChoice choice;
    choice.mont = QStringLiteral("Apr-2016");
    // Stationery is added to the generated row: 1000 tuition plus 350 gives the total of 1350.
    choice.stationery = 350;
    const auto refusal = [&](qint64 stid) {
        try {
            generateMonthFee(db(), allRights(), context(QStringLiteral("Apr-2016")), stid, false, choice);
        } catch (const Refusal& r) {
            return r.title() + QLatin1Char('|') + r.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(9), "Student|Student with ID :9 does not exists");
    EXPECT_EQ(refusal(5), "Fee Structure|Fee Structure for ClassID : 1 is not defined. Please define it and then try");
    setFee(1, {{FeeColumn::Tuition, 1000}});
    EXPECT_EQ(generateMonthFee(db(), allRights(), context(QStringLiteral("Apr-2016")), 5, false, choice),
              "Fee for the Student :Ahmed generated");
    EXPECT_EQ(Money::unitsOf(value("select Total from MonthFee where STID = 5")), 1350);
    EXPECT_EQ(monthRowCount(db(), 5), 1);
    // Without the Save right of Fee Creation the generate call is refused by rights.
    EXPECT_THROW(generateMonthFee(db(), allBut(Section::FeeCreation, Right::Save), context("Apr-2016"), 5,
                                  false, choice),
                 RightsError);
}

TEST_P(AdmissionDb, ConcessionAndTransportTabsBringTheOpenMonthUpToDate)
{
    // Tuition 1501 makes the half rounding visible, and the form switches the admission fee on for
    // this first row.
    setFee(1, {{FeeColumn::Tuition, 1501}, {FeeColumn::Admission, 2000}});
    addVehicle(7, 2, 800);
    fees::HeadSwitches s;
    s.transport = true;
    openMonth(QStringLiteral("Apr-2016"), s);
    AdmissionForm f = form(QStringLiteral("5"));
    f.month.heads.admission = true;   // charged on his first row only
    saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), f);
    // 1501 tuition plus 2000 admission is 3501. Transport is switched on for the month, but this
    // pupil takes none.
    EXPECT_EQ(Money::unitsOf(value("select Total from MonthFee where STID = 5")), 3501);

    // Half tuition: the structure amount 1501 halves to 751.
    const ConcessionBase base = concessionBase(db(), 1, QString::fromLatin1(kSession), 800);
    fees::Concession c;
    c.reason = QStringLiteral("Sibling");
    c.head(ConcessionHead::Tuition) = {QStringLiteral("Half"),
                                       fees::concessionAmountForType("Half", base.amount[std::size_t(ConcessionHead::Tuition)], 0)};
    EXPECT_EQ(c.head(ConcessionHead::Tuition).amount, 751);
    // A concession with no reason is refused.
    EXPECT_THROW(saveConcession(db(), allRights(), context("Apr-2016"), 5, true, fees::Concession{}), Refusal);
    saveConcession(db(), allRights(), context(QStringLiteral("Apr-2016")), 5, true, c);
    // The row's tuition is 1501 minus the 751 concession, which is 750. The admission fee is not
    // affected.
    EXPECT_EQ(Money::unitsOf(value("select TutionF from MonthFee where STID = 5")), 750);
    EXPECT_EQ(Money::unitsOf(value("select RegF from MonthFee where STID = 5")), 2000);   // still charged
    EXPECT_EQ(Money::unitsOf(value("select Conc from Student where sTID = 5")), 1);

    // Taking transport on vehicle 7 stores the bus and adds its 800 fare, so the total becomes
    // 3550.
    saveTransport(db(), allRights(), context(QStringLiteral("Apr-2016")), 5, true, 7, false);
    EXPECT_EQ(Money::unitsOf(value("select BusID from Student where sTID = 5")), 7);
    EXPECT_EQ(Money::unitsOf(value("select TransF from MonthFee where STID = 5")), 800);
    EXPECT_EQ(Money::unitsOf(value("select Total from MonthFee where STID = 5")), 750 + 2000 + 800);

    // Withdrawing the concession deletes its row and restores the full 1501 tuition on the open
    // month.
    saveConcession(db(), allRights(), context(QStringLiteral("Apr-2016")), 5, false, c);
    EXPECT_EQ(count("select count(*) from Concession"), 0);
    EXPECT_EQ(Money::unitsOf(value("select TutionF from MonthFee where STID = 5")), 1501);
}

TEST_P(AdmissionDb, SavingAPupilWhoseChargesChangedRebuildsTheOpenMonth)
{
    setFee(1, {{FeeColumn::Tuition, 1000}});
    setFee(2, {{FeeColumn::Tuition, 2500}});
    addVehicle(7, 2, 800);
    fees::HeadSwitches s;
    s.transport = true;
    openMonth(QStringLiteral("Apr-2016"), s);
    saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), form("5"));
    // A receipt of 300 is set directly so the rebuild below can be seen to keep it.
    db().exec("update MonthFee set Rec = 300 where STID = 5");
    EXPECT_EQ(Money::unitsOf(value("select Total from MonthFee where STID = 5")), 1000);

    // Only the address changed: the row is left as it is.
    AdmissionForm edit = form(QStringLiteral("5"));
    edit.loadedStid = 5;
    edit.pupil.address = QStringLiteral("New address");
    // The total is set to 999 so a row left alone can be told apart from a rebuilt one.
    db().exec("update MonthFee set Total = 999 where STID = 5");
    saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), edit);
    EXPECT_EQ(Money::unitsOf(value("select Total from MonthFee where STID = 5")), 999);

    // Moved to class Nine with transport: the open month charges the new class and the route,
    // and keeps what was received.
    edit.pupil.classId = 2;
    edit.pupil.sectionId = 3;
    edit.availTransport = true;
    edit.vehicle = 7;
    saveAdmission(db(), allRights(), context(QStringLiteral("Apr-2016")), edit);
    const Row r = db().rows("select TutionF, TransF, Total, Rec, Bal from MonthFee where STID = 5").at(0);
    EXPECT_EQ(Money::unitsOf(r[0]), 2500);
    EXPECT_EQ(Money::unitsOf(r[1]), 800);
    EXPECT_EQ(Money::unitsOf(r[2]), 3300);
    EXPECT_EQ(Money::unitsOf(r[3]), 300);
    EXPECT_EQ(Money::unitsOf(r[4]), 3000);
}

// ---- siblings --------------------------------------------------------------------------------------------

TEST_P(AdmissionDb, SiblingsAreGroupedByTheirFathersName)
{
    addPupil(1, 1, "Ali", "Muhammad Aslam");
    // This father name differs from pupil 1's only in letter case and surrounding spaces.
    addPupil(2, 2, "Sara", "  MUHAMMAD aslam ");
    addPupil(3, 3, "Omar", "Khalid");
    addPupil(4, 4, "Hina", "Khalid");

    // Letter case and spaces do not count; another name needs the user's yes.
    EXPECT_EQ(linkSiblings(db(), allRights(), 1, 2, false), SiblingLink::Linked);
    const qint64 group = siblingGroupOf(db(), 1);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(siblingGroupOf(db(), 2), group);
    // The fathers differ and nothing was confirmed, so no link is made and pupil 3 keeps group 0.
    EXPECT_EQ(linkSiblings(db(), allRights(), 3, 1, false), SiblingLink::FathersDiffer);
    EXPECT_EQ(siblingGroupOf(db(), 3), 0);
    EXPECT_EQ(linkSiblings(db(), allRights(), 3, 4, false), SiblingLink::Linked);
    EXPECT_EQ(siblingGroupOf(db(), 3), 2);   // a new group: largest + 1

    // Confirmed: the pupil joins the other pupil's group.
    EXPECT_EQ(linkSiblings(db(), allRights(), 3, 1, true), SiblingLink::Linked);
    EXPECT_EQ(siblingGroupOf(db(), 3), group);
    // Moving pupil 3 leaves pupil 4 alone in group 2.
    EXPECT_EQ(siblingGroupOf(db(), 4), 2);

    // The grid for group 1 lists three pupils: 1, 2 and the newly joined 3.
    const SearchQuery grid = siblingGridQuery(group);
    EXPECT_EQ(db().rows(grid.sql, grid.binds).size(), 3u);

    // The two refusals say which side is missing: the other pupil, or the one in the main form.
    try {
        linkSiblings(db(), allRights(), 1, 77, false);
        ADD_FAILURE();
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "No Record");
        EXPECT_EQ(r.message(), "Student with ID : 77 does not exist.");
    }
    try {
        linkSiblings(db(), allRights(), 77, 1, false);
        ADD_FAILURE();
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "Student with ID : 77 in main form does not exist.");
    }
    // Removing pupil 3's link puts him back at group 0.
    removeSibling(db(), allRights(), 3);
    EXPECT_EQ(siblingGroupOf(db(), 3), 0);
}

TEST_P(AdmissionDb, ANewPupilJoinsHisSiblingsGroupOnSave)
{
    addPupil(1, 1, "Ali", "Aslam");
    addPupil(2, 2, "Sara", "Aslam");
    linkSiblings(db(), allRights(), 1, 2, false);
    AdmissionForm f = form(QStringLiteral("3"), QStringLiteral("Bilal"), QStringLiteral("Aslam"));
    // siblingOf is the pupil chosen on the unsaved form. On save, the new pupil joins that pupil's
    // group.
    f.siblingOf = 2;
    saveAdmission(db(), allRights(), context(), f);
    EXPECT_EQ(siblingGroupOf(db(), 3), siblingGroupOf(db(), 1));
    // siblingGridQueryFor finds the pupil's group itself and lists the same three pupils.
    const SearchQuery q = siblingGridQueryFor(db(), 3);
    EXPECT_EQ(db().rows(q.sql, q.binds).size(), 3u);
}

// Money typed on the admission screen needs the fee sections' rights: a user with only the
// Admission and Withdrawal rights can neither grant a concession nor make a month row with a
// balance brought forward; the admission save makes the first month row only for a user with
// the Save right of Fee Creation, and says why otherwise.
TEST_P(AdmissionDb, MoneyOnTheAdmissionScreenNeedsTheFeeRights)
{
    setFee(1, {{FeeColumn::Tuition, 1500}, {FeeColumn::Computer, 200}});
    openMonth(QStringLiteral("Apr-2016"), fees::HeadSwitches());
    // The clerk holds all four admission rights and no fee rights.
    UserRights clerk;
    for (Right r : {Right::Save, Right::Edit, Right::Delete, Right::View})
        clerk.set(Section::AdmissionWithdrawal, r, true);
    const auto ctx = context(QStringLiteral("Apr-2016"));

    AdmissionForm f = form("5");
    f.availConcession = true;
    f.concession.reason = QStringLiteral("Friend of the clerk");
    f.concession.head(ConcessionHead::Tuition) = {QStringLiteral("Optional"), 1350};
    // A concession on the form needs the concession right. The whole save is refused and no pupil
    // row is written.
    EXPECT_THROW(saveAdmission(db(), clerk, ctx, f), RightsError);
    EXPECT_EQ(count("select count(*) from Student"), 0);

    f.availConcession = false;
    // A nonzero running balance likewise needs the fee-creation right.
    f.month.runningBalance = 50000;
    EXPECT_THROW(saveAdmission(db(), clerk, ctx, f), RightsError);
    EXPECT_EQ(count("select count(*) from Student"), 0);

    f.month.runningBalance = 0;
    // Without money on the form the save goes through. The month row is skipped, and feeTitle
    // carries the reason.
    const SaveOutcome out = saveAdmission(db(), clerk, ctx, f);
    EXPECT_FALSE(out.monthRowBuilt);
    EXPECT_EQ(out.feeTitle, "Fee");
    EXPECT_EQ(count("select count(*) from Student"), 1);
    EXPECT_EQ(count("select count(*) from MonthFee"), 0);

    MonthFeeChoice prev;
    prev.mont = QStringLiteral("Apr-2016");
    prev.runningBalance = 50000;
    EXPECT_THROW(generateMonthFee(db(), clerk, ctx, 5, false, prev), RightsError);
    EXPECT_THROW(saveConcession(db(), clerk, ctx, 5, true, f.concession), RightsError);
    EXPECT_EQ(count("select count(*) from MonthFee"), 0);
    EXPECT_EQ(count("select count(*) from Concession"), 0);

    // With the fee rights the same writes go through, through the one concession write: a
    // blank type is stored as "Non".
    UserRights office = clerk;
    office.set(Section::FeeConcession, Right::Save, true);
    office.set(Section::FeeCreation, Right::Save, true);
    // A blank type on a head is stored as "Non".
    f.concession.head(ConcessionHead::Computer) = {QStringLiteral(" "), 0};
    saveConcession(db(), office, ctx, 5, true, f.concession);
    EXPECT_EQ(db().scalar("select TComp from Concession where STID = 5").toString(), "Non");
    generateMonthFee(db(), office, ctx, 5, false, prev);
    EXPECT_EQ(count("select Prev from MonthFee where STID = 5"), 50000);

    // An unchanged concession is not written again, so editing the pupil needs no concession right.
    AdmissionForm edit = form("5");
    edit.loadedStid = 5;
    edit.availConcession = true;
    // The concession reloaded from the table counts as unchanged, so it is not written and needs
    // no concession right. Changing an amount, or dropping the concession, is a write and is
    // refused for the clerk.
    edit.concession = *fees::Concessions::load(db(), 5);
    EXPECT_NO_THROW(saveAdmission(db(), clerk, ctx, edit));
    edit.concession.head(ConcessionHead::Tuition).amount = 1500;
    EXPECT_THROW(saveAdmission(db(), clerk, ctx, edit), RightsError);
    edit.availConcession = false;
    EXPECT_THROW(saveAdmission(db(), clerk, ctx, edit), RightsError);
    EXPECT_EQ(count("select count(*) from Concession"), 1);
}

// The screen's rules, kept in the logic: what it offers each user.
TEST(AdmissionScreenRules, ActionsFollowTheRightsTheLogicChecks)
{
    UserRights u;
    u.set(Section::AdmissionWithdrawal, Right::Save, true);
    EXPECT_FALSE(admissionActions(u, false, AdmissionTab::Transport, 0).save);   // a new pupil: Save and Edit
    u.set(Section::AdmissionWithdrawal, Right::Edit, true);
    AdmissionActions a = admissionActions(u, false, AdmissionTab::Transport, 0);
    EXPECT_TRUE(a.save);
    EXPECT_TRUE(a.tabSave);
    EXPECT_TRUE(a.addSibling);
    EXPECT_FALSE(a.removeSibling);
    EXPECT_TRUE(a.picture);
    // For a pupil on file, the Concession and Month Fees tab saves need the fee rights. Month Fees
    // also needs at most one month row, the last argument. The Siblings tab gets no tab save.
    EXPECT_FALSE(admissionActions(u, true, AdmissionTab::Concession, 0).tabSave);
    EXPECT_FALSE(admissionActions(u, true, AdmissionTab::MonthFees, 0).tabSave);
    u.set(Section::FeeConcession, Right::Edit, true);
    u.set(Section::FeeCreation, Right::Save, true);
    EXPECT_TRUE(admissionActions(u, true, AdmissionTab::Concession, 0).tabSave);
    EXPECT_TRUE(admissionActions(u, true, AdmissionTab::MonthFees, 1).tabSave);
    EXPECT_FALSE(admissionActions(u, true, AdmissionTab::MonthFees, 2).tabSave);   // more than one month row
    EXPECT_FALSE(admissionActions(u, true, AdmissionTab::Siblings, 0).tabSave);
    u.set(Section::AdmissionWithdrawal, Right::Save, false);
    EXPECT_TRUE(admissionActions(u, true, AdmissionTab::Transport, 0).save);   // a pupil on file: Edit
}

TEST(AdmissionScreenRules, ConcessionHeadsThatApply)
{
    using H = ConcessionHead;
    const struct {
        H head;
        bool transport, hostel, applies;
    } cases[] = {
        {H::Tuition, false, false, true},   {H::Transport, false, true, false}, {H::Transport, true, false, true},
        {H::HostelFee, true, false, false}, {H::HostelAdm, false, true, true},  {H::HostelProm, false, true, true},
        {H::Misc, false, false, true},
    };
    // Tuition and Misc always apply, transport heads need transport, and hostel heads need hostel.
    // The second check shows that without an availed concession no head applies, even with both
    // transport and hostel.
    for (const auto& c : cases) {
        EXPECT_EQ(concessionHeadApplies(c.head, true, c.transport, c.hostel), c.applies) << int(c.head);
        EXPECT_FALSE(concessionHeadApplies(c.head, false, true, true));
    }
}

TEST_P(AdmissionDb, ASiblingForAnUnsavedPupilMustBeActive)
{
    addPupil(1, 1, "Ali", "Aslam");
    addPupil(2, 2, "Sara", "Qasim", false);
    // Fathers are compared after trimming and ignoring letter case. A different father is flagged,
    // not refused.
    const PendingSibling same = checkPendingSibling(db(), 1, QStringLiteral(" aslam "));
    EXPECT_EQ(same.other.name, "Ali");
    EXPECT_FALSE(same.fathersDiffer);
    EXPECT_TRUE(checkPendingSibling(db(), 1, QStringLiteral("Qasim")).fathersDiffer);
    // An inactive pupil, ID 0 and an unknown ID are all refused with the same "does not exist"
    // message.
    for (qint64 id : {2, 0, 77}) {
        try {
            checkPendingSibling(db(), id, QStringLiteral("Aslam"));
            ADD_FAILURE() << id;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.message(), QStringLiteral("Student with ID : %1 does not exist.").arg(id));
        }
    }
}

// Runs the database suite once for each database the macro instantiates.
INSTANTIATE_DB_TEST_SUITE_P(AdmissionDb);

} // namespace
