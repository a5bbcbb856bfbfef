/*
 * Fills the demo's small registers and its store through their own save functions, adding one to a
 * field of `counts` for each record saved. Up to six active pupils are fetched by number. The
 * first four get an instruction each and the first gets one more; complaints go to the second,
 * third and fourth. Next come two contact groups and six contacts, then suppliers, two stock
 * categories and six items. Last, the purchase lines are grouped into cards by supplier and day.
 * The lines name items by code and suppliers by number, so they must come after the items and
 * suppliers are saved.
 */
#include "shell/DemoStore.h"

#include "accounts/Store.h"
#include "shell/DemoSchool.h"
#include "students/Complaints.h"
#include "students/ParentalInstructions.h"
#include "students/Persons.h"

namespace school::demo {

namespace {

// One stock item: its code and name, cost and sale price, and its category number (1 Stationery or
// 2 Sports, as saved below).
struct DemoItem {
    const char* code;
    const char* name;
    qint64 cost;
    qint64 sale;
    qint64 category;
};

} // namespace

void makeDemoStore(Db& db, const UserRights& rights, const QDate& today, DemoCounts& counts)
{
    // The first pupils of the register (active ones), by number.
    std::vector<qint64> pupils;
    // With fewer pupils, the loops below stop early rather than fail.
    for (const Row& r : db.rows(QStringLiteral("select sTID from Student where ACT = 1 order by sTID limit 6")))
        pupils.push_back(r.at(0).toLongLong());

    const char* instructions[][3] = {
        {"Father", "Goes home with his uncle on Fridays.", ""},
        {"Mother", "Allergic to peanuts: no sweets from the tuck shop.", ""},
        {"Guardian", "Is collected by the school van only; nobody else may take him.", ""},
        {"Father", "Please send the diary home every Monday.", ""},
    };
    const char* people[] = {"Bashir Ahmed", "Nasreen Bibi", "Aslam Khan", "Tariq Mehmood"};
    // Pupil i gets instruction i from person i, dated 20, 17, 14 and 11 days before today.
    for (std::size_t i = 0; i < pupils.size() && i < 4; ++i) {
        students::saveInstruction(db, rights,
                                  {pupils[i], 0, today.addDays(-20 + int(i) * 3), QString::fromLatin1(people[i]),
                                   QString::fromLatin1(instructions[i][0]), QString::fromLatin1(instructions[i][1])});
        ++counts.instructions;
    }
    // A second, recent instruction for the first pupil, dated two days back.
    if (!pupils.empty()) {
        students::saveInstruction(db, rights,
                                  {pupils[0], 0, today.addDays(-2), QString::fromLatin1(people[0]), QStringLiteral("Father"),
                                   QStringLiteral("Leaves early on the 15th for a family wedding.")});
        ++counts.instructions;
    }

    const struct {
        const char *by, *details, *referTo, *action, *resolved;
    } complaints[] = {
        {"Class teacher", "Homework not done three days running.", "Principal", "Parents called in.", "Resolved"},
        {"Mrs. Farah (mother)", "Bullied on the school van.", "Transport in-charge", "Seats changed; driver told.", "Resolved"},
        {"Sports teacher", "Left the ground without leave.", "", "", ""},
    };
    // Complaint i goes to pupil i + 1, so the first pupil gets none. With only three pupils, two
    // complaints are made. They are dated 15, 10 and 5 days back.
    for (std::size_t i = 0; i < std::size(complaints) && i + 1 < pupils.size(); ++i) {
        students::ComplaintInput c;
        // The complaint takes the pupil's number as text.
        c.stidText = QString::number(pupils[i + 1]);
        c.date = today.addDays(-15 + int(i) * 5);
        c.lodgedBy = QString::fromLatin1(complaints[i].by);
        c.details = QString::fromLatin1(complaints[i].details);
        c.referTo = QString::fromLatin1(complaints[i].referTo);
        c.actionTaken = QString::fromLatin1(complaints[i].action);
        // The third complaint has an empty referral, action and resolution.
        c.resolved = QString::fromLatin1(complaints[i].resolved);
        students::saveComplaint(db, rights, c);
        ++counts.complaints;
    }

    // The contact list: vendors and parents' committee, beside group 0 "General".
    const qint64 vendors = students::nextPersonGroupNumber(db);
    students::savePersonGroup(db, rights, vendors, QStringLiteral("Vendors"));
    students::savePersonGroup(db, rights, vendors + 1, QStringLiteral("Parents Committee"));
    const struct {
        const char *name, *address, *cell;
        qint64 group;
    } contacts[] = {
        {"Akram Electric Works", "Shop 4, Main Market, Model Town", "0300-4455667", vendors},
        {"City Printers", "12 Urdu Bazar", "042-37654321", vendors},
        {"Haji Water Supply", "Canal Road", "0321-9988776", vendors},
        {"Dr. Saima Aslam", "House 9, Street 3, Johar Town", "0333-1122334", vendors + 1},
        {"Mr. Imran Butt", "Garden Town", "0345-5566778", vendors + 1},
        {"Municipal Office", "Town Hall", "042-99201234", 0},
    };
    for (const auto& c : contacts) {
        // The next free number is asked for again on every pass, so each contact must be saved
        // before the next number is read.
        students::savePerson(db, rights, {QString::number(students::nextPersonNumber(db)), QString::fromLatin1(c.name),
                                          QString::fromLatin1(c.address), QString::fromLatin1(c.cell), c.group, true});
        ++counts.contacts;
    }

    // The store: suppliers, two categories, items, and three purchase cards.
    const char* suppliers[][3] = {{"Paper House", "12 Mall Road", "042-36301234"},
                                  {"Pen Point Stationers", "Anarkali Bazar", "042-37351122"},
                                  {"Sports Hub", "Defence Road, Sialkot", ""}};
    for (const auto& s : suppliers) {
        // As with contacts, each supplier's number is read just before it is saved.
        accounts::saveSupplier(db, rights, {QString::number(accounts::nextSupplierNumber(db)), QString::fromLatin1(s[0]),
                                            QString::fromLatin1(s[1]), QString::fromLatin1(s[2])});
        ++counts.suppliers;
    }
    accounts::saveStockCategory(db, rights, QStringLiteral("1"), QStringLiteral("Stationery"));
    accounts::saveStockCategory(db, rights, QStringLiteral("2"), QStringLiteral("Sports"));
    const DemoItem items[] = {
        {"ST-001", "Register 200 pages", 120, 150, 1}, {"ST-002", "Pencil HB (dozen)", 110, 140, 1},
        {"ST-003", "Chalk box", 60, 80, 1},            {"ST-004", "Whiteboard marker", 45, 60, 1},
        {"SP-001", "Football", 1800, 2200, 2},         {"SP-002", "Cricket bat", 2500, 3000, 2},
    };
    for (const DemoItem& it : items) {
        // Prices go in as text, the way a screen would hand them over.
        accounts::saveItem(db, rights, {{}, QString::fromLatin1(it.code), QString::fromLatin1(it.name),
                                        QString::number(it.cost), QString::number(it.sale), it.category});
        ++counts.stockItems;
    }
    // One purchase line: the supplier number, the item code, the quantity as text, and how many
    // days before today it was bought.
    const struct {
        qint64 supplier;
        const char* code;
        const char* qty;
        int daysAgo;
    } lines[] = {{1, "ST-001", "50", 25}, {1, "ST-002", "20", 25}, {2, "ST-003", "30", 18},
                 {2, "ST-004", "40", 18}, {1, "ST-001", "25", 6},  {3, "SP-001", "4", 6}};
    accounts::PurchaseCard card(db, QStringLiteral("DEMO"));
    card.refresh();
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const auto item = accounts::loadItem(db, QString::fromLatin1(lines[i].code));
        // Cost and sale prices come from the saved item, not from the line.
        card.addLine({item->code, QString::number(item->cost), QString::number(item->sale), QString::fromLatin1(lines[i].qty)});
        // A card per supplier and day: the next line starts another one.
        const bool last = i + 1 == std::size(lines);
        if (last || lines[i + 1].supplier != lines[i].supplier || lines[i + 1].daysAgo != lines[i].daysAgo) {
            // Saved under the supplier's number and the current user, dated the line's day; the
            // card is refreshed before the next lines are added.
            card.save(rights, QString::number(lines[i].supplier), rights.userId(), today.addDays(-lines[i].daysAgo));
            card.refresh();
            ++counts.purchaseCards;
        }
    }
}

} // namespace school::demo
