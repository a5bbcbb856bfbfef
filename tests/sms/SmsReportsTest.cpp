/*
 * Checks the SMS report query and its heading against rows written straight into the tables. The
 * fixture's sentRow adds a message header once per SMID and one detail row per pupil, copying that
 * pupil's name, number, class and section from Student. listed runs the SQL and binds built by
 * smsReportQuery with every right and reduces each result row to one number. The tests compare
 * those numbers for each filter, then check the heading text, the View right and the printed
 * layout.
 */
#include "sms/SmsFixture.h"

#include "sms/SmsReports.h"

using namespace school;
using namespace school::sms;
using school::test::SmsTest;

namespace {

class SmsReportsTest : public SmsTest {
protected:
    // Message `smid` of type `typ` to pupil `stid`, in state `done`, sent on `day`.
    void sentRow(qint64 smid, int typ, qint64 stid, const QDate& day, int done = 1)
    {
        // The header is added only for the first pupil of a message, so several calls with one
        // SMID share one StdSMS row; its Typ is what the type filters match.
        if (!db().lookup("select SMID from StdSMS where SMID = ?", {smid}).found())
            db().exec("insert into StdSMS (SMID, Dat, Typ, ClassID, SecID, TxtMain, txtSup, done) values (?, ?, ?, -99, -99, 'x', '', 0)",
                      {smid, day, typ});
        // front() assumes the pupil was added with addPupil first; the detail row copies its name,
        // number, class and section at the time of the call.
        const Row p = db().rows("select Name, CellNo, ClassID, SecID from Student where STID = ?", {stid}).front();
        db().exec("insert into StdSMSDet (SMID, STID, Name, CellNo, TxtMain, smsDone, Dat, Classid, SecID) "
                  "values (?, ?, ?, ?, 'text', ?, ?, ?, ?)",
                  {smid, stid, p.at(0), p.at(1), done, day, p.at(2), p.at(3)});
    }
    QList<qint64> listed(const SmsReportFilter& f)
    {
        const Query q = smsReportQuery(UserRights::all(), f);
        QList<qint64> out;
        for (const Row& r : db().rows(q.sql, q.binds))
            out << r.at(0).toLongLong() * 100 + r.at(2).toLongLong();   // SMID * 100 + STID
        return out;
    }
};

TEST_P(SmsReportsTest, FiltersAndInclusiveEndDate)
{
    addPupil(1, 1, 11);
    addPupil(2, 1, 12);
    addPupil(3, 2, 21);
    const QDate d1(2025, 3, 10), d2(2025, 3, 12), d3(2025, 3, 14);
    sentRow(1, 0, 1, d1);
    sentRow(1, 0, 2, d1);
    sentRow(2, 5, 3, d2);
    sentRow(3, 2, 1, d3);          // Basic: only under All
    sentRow(4, 0, 2, d3, 0);       // pending: never listed
    sentRow(5, 0, 3, d3, 2);       // failed: never listed

    // Only the dates are set, so this lists every row in state 1 from d1 to d3, including message
    // 3 of type 2.
    SmsReportFilter all;
    all.from = d1;
    all.to = d3;
    EXPECT_EQ(listed(all), (QList<qint64>{101, 102, 203, 301}));

    // The braces fill the filter's fields in order: from, to, class ID and name, section ID and
    // name, pupil text, report type. The pupil text " 1 " still matches STID 1, and text that is
    // not a number matches no pupil.
    const struct {
        const char* name;
        SmsReportFilter f;
        QList<qint64> expected;
    } cases[] = {
        {"end date inclusive", {d1, d2}, {101, 102, 203}},
        {"one day", {d3, d3}, {301}},
        {"class", {d1, d3, 1, "One"}, {101, 102, 301}},
        {"section", {d1, d3, 1, "One", 12, "B"}, {102}},
        {"pupil", {d1, d3, 0, {}, 0, {}, " 1 "}, {101, 301}},
        {"not a number", {d1, d3, 0, {}, 0, {}, "abc"}, {}},
        {"attendance", {d1, d3, 0, {}, 0, {}, {}, ReportType::Attendance}, {203}},
        {"custom", {d1, d3, 0, {}, 0, {}, {}, ReportType::Custom}, {101, 102}},
        {"results", {d1, d3, 0, {}, 0, {}, {}, ReportType::Results}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.f), c.expected) << c.name;
}

TEST_P(SmsReportsTest, HeadingAndViewRight)
{
    SmsReportFilter f{QDate(2025, 3, 7), QDate(2025, 3, 14), 1, "One", 12, "B", "5", ReportType::FeeBalance};
    // Each set field adds its own part to the heading; with none set it ends in "Type : ALL".
    EXPECT_EQ(smsReportHeading(f), "From :07-Mar-2025  To Date : 14-Mar-2025,  Class : One, Sec : B, STID=5, Type : Fee Balance");
    SmsReportFilter plain{QDate(2025, 3, 7), QDate(2025, 3, 14)};
    EXPECT_EQ(smsReportHeading(plain), "From :07-Mar-2025  To Date : 14-Mar-2025, Type : ALL");
    UserRights u = UserRights::all();
    u.set(Section::SmsManagement, Right::View, false);
    // Without the View right in SmsManagement no query is built; the call throws RightsError.
    EXPECT_THROW(smsReportQuery(u, plain), RightsError);
    EXPECT_NE(smsReportLayout(f).item("Label10"), nullptr);
}

INSTANTIATE_DB_TEST_SUITE_P(SmsReportsTest);

} // namespace
