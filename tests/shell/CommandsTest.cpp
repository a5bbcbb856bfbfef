/*
 * Checks the shell's command table and the rules built on it: the table's shape, which entries ask
 * for rights, the denial text from accessDenied, and the order in which decide checks the school
 * structure and the rights. It also covers which commands commandVisible shows for the screens in
 * the global ScreenRegistry, and which menus are enabled after login. Registered and
 * NothingRegistered change that registry for one scope and undo the change in their destructors,
 * so the visibility cases do not depend on screen tests that ran earlier in the process. The last
 * suite runs schoolStructure against each backend the DbTest fixture is instantiated for.
 */
#include "common/DbFixture.h"
#include "core/AppContext.h"
#include "shell/Commands.h"
#include "shell/Users.h"
#include "ShellTables.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace school;

namespace {

// Starts from a default UserRights and sets only the listed pairs; the denial cases below rely on
// a default UserRights granting none of the rights they check.
UserRights rightsWith(std::initializer_list<RightNeed> granted)
{
    UserRights r;
    for (const RightNeed& n : granted)
        r.set(n.section, n.right, true);
    return r;
}

// Registers a factory for `screens` while it lives.
struct Registered {
    // Kept so the destructor removes exactly the names this object added.
    QStringList names;
    explicit Registered(QStringList screens) : names(std::move(screens))
    {
        // The factory returns nullptr because visibility only needs the name to be present in the
        // registry.
        for (const QString& s : names)
            ScreenRegistry::add(s, [](ScreenContext&, const OpenRequest&) -> QWidget* { return nullptr; });
    }
    // Removes each added name on scope exit, so a screen registered for one block does not leak
    // into later assertions.
    ~Registered()
    {
        for (const QString& s : names)
            ScreenRegistry::remove(s);
    }
};

// The first loop uses the set to catch a name that appears twice. The second loop gives each kind
// its own parent rule, and every entry that is not a top menu, toolbar button or dashboard button
// must hang under a top menu or a submenu.
TEST(CommandTable, NamesAreUniqueAndEveryParentExists)
{
    QSet<QString> names;
    for (const CommandEntry& e : commandTable()) {
        EXPECT_FALSE(names.contains(e.name)) << e.name.toStdString();
        names.insert(e.name);
    }
    for (const CommandEntry& e : commandTable()) {
        if (e.kind == CommandKind::TopMenu) {
            EXPECT_TRUE(e.parent.isEmpty());
            continue;
        }
        if (e.kind == CommandKind::ToolButton) {
            EXPECT_EQ(e.parent, "TbMain");
            continue;
        }
        if (e.kind == CommandKind::DashButton) {
            EXPECT_EQ(e.parent, "frmDashB");
            continue;
        }
        // findCommand gives nullptr for an unknown name; ASSERT ends the test so the dereference
        // below never runs on null.
        const CommandEntry* parent = findCommand(e.parent);
        ASSERT_NE(parent, nullptr) << e.name.toStdString();
        EXPECT_TRUE(parent->kind == CommandKind::TopMenu || parent->kind == CommandKind::SubMenu) << e.name.toStdString();
        // Reached only by entries under a menu, because toolbar and dashboard buttons continue
        // above.
        if (e.action == CommandAction::OpenScreen) {
            EXPECT_FALSE(e.screen.isEmpty()) << e.name.toStdString();
        }
    }
}

// No door to money, results or the database stands open: every entry of these menus and
// every screen behind them asks for a right.
TEST(CommandTable, MoneyResultsAndDatabaseEntriesAllAskForARight)
{
    // Entries are guarded by their parent menu here, and by the screen they open on the next line.
    const QStringList guardedMenus = {"mnuAccounts", "mnuReport", "mnuSMS", "mnuExam", "mnuResulcard", "mnuData",
                                      "mnuStore"};
    // Matching by screen also catches toolbar and dashboard buttons, whose parent is not one of
    // the guarded menus.
    const QStringList guardedScreens = {"frmEmpSal", "frmAdv",  "frmGenerate", "frmSalaryAdj", "frmSecurity",
                                        "frmStaff",  "frmSalaryRep", "frmFeeRem", "frmFeeGen", "frmFeeRep",
                                        "frmQuickFee", "frmDataSetting", "deleteData", "frmImportExport"};
    for (const CommandEntry& e : commandTable()) {
        // Menus only hold entries and are not required to ask for anything.
        if (e.kind == CommandKind::TopMenu || e.kind == CommandKind::SubMenu)
            continue;
        const bool guarded = guardedMenus.contains(e.parent) || guardedScreens.contains(e.screen);
        if (!guarded)
            continue;
        // Either a non-empty needs list or the administratorOnly flag is enough here.
        EXPECT_TRUE(!e.needs.empty() || e.administratorOnly) << e.name.toStdString() << " opens without a right";
    }
    // Under mnuData a right alone is not enough: every child must be administrator only.
    for (const CommandEntry* e : commandChildren("mnuData"))
        EXPECT_TRUE(e->administratorOnly) << e->name.toStdString();
}

// A screen reached through several doors asks at least the rights of its menu entry at each.
TEST(CommandTable, ToolbarAndDashboardAskWhatTheirMenuAsks)
{
    // Each pair is a toolbar or dashboard entry and the menu entry that opens the same screen; M9
    // and Command2 are both checked against mnuMonthFee.
    const std::pair<const char*, const char*> pairs[] = {
        {"M3", "mnuAdmis"}, {"MP", "mnuWithdrwal"}, {"M9", "mnuMonthFee"}, {"M10", "mnuClass"}, {"M11", "mnuFeeRecpt"},
        {"M4", "mnuFeeReminder"}, {"Command2", "mnuMonthFee"}, {"Command3", "mnuFeeRecpt"}, {"Command5", "mnuWithdrwal"}};
    for (const auto& [door, menu] : pairs) {
        const CommandEntry* a = findCommand(door);
        const CommandEntry* b = findCommand(menu);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->screen, b->screen) << door;
        // For each right the menu entry needs, a subject with every right except that one must be
        // refused at the other door. This proves the door's needs include the menu's needs.
        for (const RightNeed& n : b->needs) {
            // Without that one right the other door must refuse too.
            AccessSubject all;
            // Starting from all rights grants any extra right the door asks for, so only the
            // removed right can cause the refusal.
            all.rights = UserRights::all();
            all.rights.set(n.section, n.right, false);
            EXPECT_TRUE(accessDenied(*a, all).has_value()) << door << " opens without a right " << menu << " needs";
        }
    }
}

// One row of the table below: the entry name, the rights granted, the administrator flag, and the
// expected refusal text.
struct AccessCase {
    const char* entry;
    std::vector<RightNeed> granted;
    bool administrator;
    const char* message;   // nullptr: allowed
};

TEST(CommandAccess, MessagesFollowTheEntry)
{
    const char* view = "You do not have the rights to view this Section.";
    const char* form = "You do not have the rights to view this form.";
    const char* save = "You do not have the rights to Save in this Section.";
    const Section S1 = Section::AdmissionWithdrawal, S4 = Section::FeeCollection;
    // The text depends on the entry, not on the missing right. mnuBalAdj with View and Save but no
    // Edit still gets the Save text. mnuSchoolInfo opens with no rights. mnuDataUpdate refuses a
    // non-administrator with its own text. mnuClearData opens for the administrator with no rights
    // set.
    const AccessCase cases[] = {
        {"mnuAdmis", {}, false, form},
        {"mnuAdmis", {{S1, Right::View}}, false, nullptr},
        {"mnuSession", {{S1, Right::View}}, false, view},                 // needs the edit right too
        {"mnuSession", {{S1, Right::View}, {S1, Right::Edit}}, false, nullptr},
        {"mnuBalAdj", {{S4, Right::View}, {S4, Right::Save}}, false, save},   // and edit
        {"mnuBalAdj", {{S4, Right::View}, {S4, Right::Save}, {S4, Right::Edit}}, false, nullptr},
        {"mnuFeeRecpt", {{S1, Right::View}}, false, view},
        {"mnuSchoolInfo", {}, false, nullptr},
        {"mnuDataUpdate", {}, false, "Only the administrator may use the database tools."},
        {"mnuClearData", {}, true, nullptr},
        {"Command7", {{Section::SmsManagement, Right::View}}, false, view},   // the dashboard asks for save
        {"Command8", {}, false, nullptr},
    };
    for (const AccessCase& c : cases) {
        const CommandEntry* e = findCommand(c.entry);
        ASSERT_NE(e, nullptr) << c.entry;
        AccessSubject who;
        for (const RightNeed& n : c.granted)
            who.rights.set(n.section, n.right, true);
        who.administrator = c.administrator;
        // An empty optional means allowed; otherwise it holds the text shown to the user.
        const auto denied = accessDenied(*e, who);
        // value_or turns a wrong allow into the visible text "(allowed)" in the failure report.
        if (c.message)
            EXPECT_EQ(denied.value_or("(allowed)"), QString::fromUtf8(c.message)) << c.entry;
        else
            EXPECT_FALSE(denied.has_value()) << c.entry << ": " << denied.value_or("").toStdString();
    }
}

// No login is the administrator: not a user named so, and not one whose number is the
// administrator's rights number (−999) either; the database tools ask for the password.
TEST(CommandAccess, NoLoggedInUserIsTheAdministrator)
{
    // Across these three states of the context (a self-named user, the administrator's id with all
    // rights, and no user), accessSubject leaves administrator false.
    AppContext ctx;
    ctx.currentUser = "Administrator";
    ctx.currentUserId = 7;   // a user who merely calls himself so
    ctx.rights = UserRights::all();
    EXPECT_FALSE(accessSubject(ctx).administrator);
    ctx.currentUserId = kAdministratorId;
    EXPECT_FALSE(accessSubject(ctx).administrator);
    ctx.currentUser.clear();   // logged off
    EXPECT_FALSE(accessSubject(ctx).administrator);
}

TEST(CommandDecision, ToolbarChecksTheStructureBeforeTheRightMenuAfter)
{
    AccessSubject nobody;
    // Counts the calls to the structure callback, to show whether decide asked for the structure
    // at all.
    int asked = 0;
    auto noClass = [&asked] {
        ++asked;
        return SchoolStructure::NoClass;
    };

    // The toolbar entry checks the structure first: with no rights at all it still gets
    // FixStructure, pointing at tab 1 of frmAdd.
    const Decision toolbar = decide(*findCommand("M3"), nobody, noClass);
    EXPECT_EQ(toolbar.kind, Decision::Kind::FixStructure);
    EXPECT_EQ(toolbar.title, "Classes");
    EXPECT_EQ(toolbar.message, "There is no class defined. Please add classes and sections.");
    EXPECT_EQ(toolbar.open.screen, "frmAdd");
    EXPECT_EQ(toolbar.open.tab, 1);

    asked = 0;
    // The menu entry checks rights first; the refusal comes without the callback being called, so
    // asked stays 0.
    const Decision menu = decide(*findCommand("mnuAdmis"), nobody, noClass);
    EXPECT_EQ(menu.kind, Decision::Kind::Denied);
    EXPECT_EQ(menu.message, "You do not have the rights to view this form.");
    EXPECT_EQ(asked, 0);

    AccessSubject clerk;
    clerk.rights = rightsWith({{Section::AdmissionWithdrawal, Right::View}});
    // With the right granted, a school with classes but no sections leads to the sections tab.
    const Decision sections = decide(*findCommand("mnuAdmis"), clerk, [] { return SchoolStructure::NoSection; });
    EXPECT_EQ(sections.kind, Decision::Kind::FixStructure);
    EXPECT_EQ(sections.title, "Sections");
    EXPECT_EQ(sections.message, "There is no section defined. Please add sections to classes.");
    EXPECT_EQ(sections.open.tab, 3);   // the third tab of frmAdd holds the sections

    // A complete structure and the right together give Run with the entry's screen.
    const Decision ok = decide(*findCommand("mnuAdmis"), clerk, [] { return SchoolStructure::Complete; });
    EXPECT_EQ(ok.kind, Decision::Kind::Run);
    EXPECT_EQ(ok.open.screen, "frmStudent");

    // Close ends the program even without a class.
    EXPECT_EQ(decide(*findCommand("M19"), nobody, noClass).kind, Decision::Kind::Run);
}

// While it lives, no screen is registered (a screen test before this one in the same process
// may have registered them all); the registry is restored afterwards.
struct NothingRegistered {
    // Each registered name together with its factory, so the destructor can put both back.
    std::vector<std::pair<QString, ScreenFactory>> saved;
    NothingRegistered()
    {
        for (const QString& s : ScreenRegistry::names()) {
            // The factory is copied out before remove so it survives in saved.
            saved.emplace_back(s, *ScreenRegistry::find(s));
            ScreenRegistry::remove(s);
        }
    }
    ~NothingRegistered()
    {
        // Moves each factory back; saved is about to be destroyed.
        for (auto& [name, factory] : saved)
            ScreenRegistry::add(name, std::move(factory));
    }
};

TEST(CommandVisibility, ScreensShowWhenRegisteredJointReportOnlyForCode23)
{
    NothingRegistered clean;
    const CommandEntry& joint = *findCommand("mnuJointRep");
    const CommandEntry& resultCards = *findCommand("mnuResulcard");
    // With nothing registered, the joint report stays hidden even for 23.
    EXPECT_FALSE(commandVisible(joint, 23));
    EXPECT_FALSE(commandVisible(resultCards, 23));   // an empty menu is not shown
    {
        // With only frmProgReport registered, the joint report shows for 23 and not for 0 or 24.
        // mnuResulcard becomes visible because it now has a visible child.
        Registered r({"frmProgReport"});
        EXPECT_TRUE(commandVisible(joint, 23));
        EXPECT_FALSE(commandVisible(joint, 0));
        EXPECT_FALSE(commandVisible(joint, 24));
        EXPECT_TRUE(commandVisible(resultCards, 23));
    }
    {
        Registered r({"frmAddStock", "frmPurchase"});
        EXPECT_TRUE(commandVisible(*findCommand("mnuStore"), 0));   // shown once its screens exist
    }
    // Built-in commands need no screen; the hidden database commands stay hidden.
    EXPECT_TRUE(commandVisible(*findCommand("mnuexit"), 0));
    EXPECT_TRUE(commandVisible(*findCommand("mnuDataUpdate"), 0));
    EXPECT_FALSE(commandVisible(*findCommand("mnuUpdateall"), 0));
    EXPECT_FALSE(commandVisible(*findCommand("mnuCreatView"), 0));
}

TEST(CommandEnabling, WithoutClassesOnlyMainAndDatabase)
{
    // Without classes only mnuMain and mnuData are enabled, and three items are disabled, yet the
    // toolbar stays enabled. The top menus are compared as sets so their order does not matter;
    // disabledItems is compared as a list, so order counts there.
    const MenuEnabling none = menuEnablingAfterLogin(false);
    EXPECT_EQ(QSet<QString>(none.enabledTopMenus.begin(), none.enabledTopMenus.end()),
              (QSet<QString>{"mnuMain", "mnuData"}));
    EXPECT_EQ(none.disabledItems, (QStringList{"mnuTransport", "mnuSyllabus", "mnuStdIDCard"}));
    EXPECT_TRUE(none.toolbarEnabled);
    // With classes every locked top menu is enabled and nothing is disabled.
    const MenuEnabling some = menuEnablingAfterLogin(true);
    EXPECT_EQ(some.enabledTopMenus.size(), lockedTopMenus().size());
    EXPECT_TRUE(some.disabledItems.isEmpty());
}

// Parameterised by the fixture's backends; each instance gets its own db().
class StructureTest : public school::test::DbTest {};

TEST_P(StructureTest, MissingTablesCountAsNoClass)
{
    // With no tables at all the result is NoClass rather than a database error.
    EXPECT_EQ(schoolStructure(db()), SchoolStructure::NoClass);
    school::test::makeShellTables(db());
    // Tables that exist but are empty also give NoClass.
    EXPECT_EQ(schoolStructure(db()), SchoolStructure::NoClass);
    db().exec("insert into Classes (ClassID, Name) values (1, 'One')");
    EXPECT_EQ(schoolStructure(db()), SchoolStructure::NoSection);
    db().exec("insert into Sect (SecID, NAME, ClassID) values (1, 'A', 1)");
    EXPECT_EQ(schoolStructure(db()), SchoolStructure::Complete);
}

INSTANTIATE_DB_TEST_SUITE_P(StructureTest);

} // namespace
