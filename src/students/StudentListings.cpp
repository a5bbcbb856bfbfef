/*
 * Builds the SQL and printed layouts of the pupil listings. Each filter becomes a Query, SQL text
 * with its binds in placeholder order: a select list, a fixed from or join clause, a base where
 * condition, the filter's conditions, then an order. Each report builder pairs a ReportLayout
 * whose columns follow the select list of its query, so a column added to one must be added to the
 * other in the same place. The id-only queries, enrolledIds and specialIds, share their conditions
 * with the lists and feed refreshAges, which writes the Student.StAge text that the age list and
 * rptStudList2 print.
 */
#include "students/StudentListings.h"

#include "core/QueryFilter.h"
#include "reports/ReportFormat.h"

#include <QSet>
#include <algorithm>

namespace school::students {

using report::ColumnSpec;
using report::FieldFormat;
using report::ReportLayout;

namespace {

// Qt date patterns: 5 March 2016 prints as "05-Mar-2016" with kListDate and "05 Mar 16" with
// kShortDate.
const FieldFormat kListDate = FieldFormat::date(QStringLiteral("dd-MMM-yyyy"));
const FieldFormat kShortDate = FieldFormat::date(QStringLiteral("dd MMM yy"));

// The gender to list, or blank for both.
QString chosenGender(const QString& g)
{
    // Trimmed, then compared without regard to case, so " both " and "BOTH" give blank while "
    // Male " gives "Male"; the filters treat blank as no gender condition.
    const QString t = g.trimmed();
    return t.compare(QStringLiteral("Both"), Qt::CaseInsensitive) == 0 ? QString() : t;
}

// ActiveOnly adds "= 1", NonActive adds "= 0", and All adds nothing. The column is spliced into
// the SQL as text rather than bound, so only the fixed column names of this file are passed.
void addActivity(Query& q, Activity a, const char* column)
{
    if (a == Activity::ActiveOnly)
        q.sql += QStringLiteral(" and %1 = 1").arg(QString::fromLatin1(column));
    else if (a == Activity::NonActive)
        q.sql += QStringLiteral(" and %1 = 0").arg(QString::fromLatin1(column));
}

// The Student row must match both the section and its class, so a pupil whose SecID is not a
// section of his ClassID drops out of every enrolled list, as does one without a class or section
// row.
const char* const kEnrolledFrom =
    " from Classes inner join Sect on Classes.ClassID = Sect.ClassID inner join Student on Sect.SecID = Student.SecID "
    "and Classes.ClassID = Student.ClassID";
// Matches only the admission row of the pupil's own current session, so the admission of an
// earlier session does not count.
const char* const kAdmittedJoin =
    " inner join StdAdmission on Student.sTID = StdAdmission.STID and Student.SchSession = StdAdmission.SchSession";

// The conditions of the "Enrolled Students" tab after "Student.ACT = 1".
void addEnrolledConditions(Query& q, const EnrolledFilter& f)
{
    // The slc placeholder is appended between these conditions and the flags, in the same order as
    // its bind, so text and binds stay aligned.
    QueryFilter(q)
        .id("Student.ClassID", f.classId)
        .id("Student.SecID", f.sectionId)
        .text("Student.Gender", chosenGender(f.gender));
    // Only 0 and 1 filter; -1 or any other value adds nothing. The coalesce counts a NULL SLCRec
    // as 0, so with slc 0 the pupils with no entry are listed as not received.
    if (f.slc == 0 || f.slc == 1) {
        q.sql += QStringLiteral(" and coalesce(Student.SLCRec, 0) = ?");
        q.binds << f.slc;
    }
    QueryFilter(q)
        .flag("Student.isSchol", f.scholarship)
        .flag("Student.isOrph", f.orphan)
        .flag("Student.IsTSon", f.teacherSon);
}

// Converts the Latin-1 report name and title of the calls below into the layout.
ReportLayout listLayout(const char* name, const char* title, bool landscape = false)
{
    return ReportLayout::list(QString::fromLatin1(name), QString::fromLatin1(title), landscape);
}

} // namespace

// ---- Enrolled

Query enrolledQuery(const EnrolledFilter& f, EnrolledList list)
{
    Query q;
    // The default order is by ID; only the general list replaces it.
    QString order = QStringLiteral(" order by Student.sTID, Student.ClassID, Student.SecID");
    switch (list) {
    case EnrolledList::Grid:
    case EnrolledList::Report:
        q.sql = QStringLiteral("select Student.sTID as StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                               "Sect.NAME as SectionName, Student.CellNo as Contact");
        break;
    case EnrolledList::Age:
        q.sql = QStringLiteral("select Student.sTID as StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                               "Sect.NAME as SectionName, Student.DoB as DOB, Student.StAge");
        break;
    case EnrolledList::Bise:
        q.sql = QStringLiteral("select Student.Name, Student.FName, Student.DoB as DOB, Student.Gender, Student.sTID as StID");
        break;
    case EnrolledList::General:
        // SrNo is numbered in the same order the general list is sorted (name, then ID), so the
        // serial numbers run 1, 2, 3 down the printed page.
        q.sql = QStringLiteral("select row_number() over (order by Student.Name, Student.sTID) as SrNo, Student.ADNo1 as AdNo1, "
                               "Student.Name, Student.FName, Student.DoB as DOB, Student.CellNo, Student.CNIC, "
                               "Student.FormB, Student.Address");
        order = QStringLiteral(" order by Student.Name, Student.sTID");
        break;
    }
    // The admission options change the grid and the general report only.
    const bool admissionApplies = list == EnrolledList::Grid || list == EnrolledList::General;
    // The join must come before the where clause. The not-exists test below has no binds, so it
    // can follow the filter conditions without shifting any placeholder.
    q.sql += QString::fromLatin1(kEnrolledFrom);
    if (admissionApplies && f.admitted == Admitted::AdmittedOnly)
        q.sql += QString::fromLatin1(kAdmittedJoin);
    // Every enrolled list starts with active pupils; the filter only narrows further.
    q.sql += QStringLiteral(" where Student.ACT = 1");
    addEnrolledConditions(q, f);
    if (admissionApplies && f.admitted == Admitted::NotAdmitted)
        q.sql += QStringLiteral(" and not exists (select 1 from StdAdmission A where A.STID = Student.sTID "
                                "and A.SchSession = Student.SchSession)");
    q.sql += order;
    return q;
}

Query enrolledIds(const EnrolledFilter& f)
{
    // Reads Student alone, without the class and section joins and without the admission option,
    // so it can list pupils the enrolled lists leave out, such as one whose section is not in his
    // class.
    Query q{QStringLiteral("select Student.sTID from Student where Student.ACT = 1"), {}};
    addEnrolledConditions(q, f);
    return q;
}

// Each part carries its leading spaces, and the final trim removes the spaces of the first part
// present: with only gender "Male" the line becomes "Gender : Male".
QString enrolledCriteriaLine(const QString& className, const QString& sectionName, const QString& gender,
                             const QString& slcText)
{
    QString out;
    if (!className.isEmpty())
        out += QStringLiteral("Class : ") + className;
    if (!sectionName.isEmpty())
        out += QStringLiteral("   Sec : ") + sectionName;
    if (!gender.isEmpty())
        out += QStringLiteral("   Gender : ") + gender;
    if (!slcText.isEmpty())
        out += QStringLiteral("   SLC : ") + slcText;
    return out.trimmed();
}

// With scholarship and teacherSon ticked the result is "Scholarship Students  , Teacher Sons";
// with none ticked it is empty.
QString enrolledFlagsLine(const EnrolledFilter& f)
{
    QStringList parts;
    if (f.scholarship)
        parts << QStringLiteral("Scholarship Students");
    if (f.orphan)
        parts << QStringLiteral("Orphan Students");
    if (f.teacherSon)
        parts << QStringLiteral("Teacher Sons");
    return parts.join(QStringLiteral("  , "));
}

ListingReport enrolledReport(const EnrolledFilter& f, EnrolledList list, const QString& criteria, const QString& flags)
{
    // In every case below, the columns follow the order of the select list that enrolledQuery
    // builds for that case.
    ListingReport out;
    switch (list) {
    case EnrolledList::Grid:
    case EnrolledList::Report:
        out.layout = listLayout("rptStud", "Student List");
        out.layout.columns({{QStringLiteral("ID"), 800, FieldFormat::integer()},
                            {QStringLiteral("Student Name"), 2800},
                            {QStringLiteral("Father Name"), 2700},
                            {QStringLiteral("Class"), 1300},
                            {QStringLiteral("Section"), 1100},
                            {QStringLiteral("Contact"), 1500}});
        break;
    case EnrolledList::Age:
        out.layout = listLayout("rptStdAge", "Students Age List");
        out.layout.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()},
                            {QStringLiteral("Student Name"), 2500},
                            {QStringLiteral("Father Name"), 2400},
                            {QStringLiteral("Class"), 1100},
                            {QStringLiteral("Section"), 1000},
                            {QStringLiteral("Birth Date"), 1300, kListDate},
                            {QStringLiteral("Age"), 1400}});
        break;
    case EnrolledList::Bise:
        out.layout = listLayout("rptStudBISE", "Students List for the Board", true);
        out.layout.columns({{QStringLiteral("Student Name"), 3600},
                            {QStringLiteral("Father Name"), 3600},
                            {QStringLiteral("Date of Birth"), 1800, kListDate},
                            {QStringLiteral("Gender"), 1200},
                            {QStringLiteral("ID"), 1000, FieldFormat::integer()}});
        // Both the layout and the ListingReport are marked landscape; the general case below does
        // the same.
        out.landscape = true;
        break;
    case EnrolledList::General:
        out.layout = listLayout("rptStudGen", "General List of Students", true);
        out.layout.columns({{QStringLiteral("Sr#"), 600, FieldFormat::integer()},
                            {QStringLiteral("Adm #"), 900},
                            {QStringLiteral("Student Name"), 2400},
                            {QStringLiteral("Father Name"), 2400},
                            {QStringLiteral("Birth Date"), 1300, kListDate},
                            {QStringLiteral("Cell No"), 1400},
                            {QStringLiteral("CNIC"), 1600},
                            {QStringLiteral("Form B"), 1400},
                            {QStringLiteral("Address"), 3200}});
        out.landscape = true;
        break;
    }
    out.layout.captionRow(QStringLiteral("Label10"), criteria);
    // The board and general lists get no flags line, although the ticked flags still filter their
    // rows.
    if (list == EnrolledList::Report || list == EnrolledList::Age || list == EnrolledList::Grid)
        out.layout.captionRow(QStringLiteral("Label1"), flags);
    // The printed Grid list is built from the Report query, which is the same select list without
    // the admission option, so Admitted does not narrow the printed list.
    out.query = enrolledQuery(f, list == EnrolledList::Grid ? EnrolledList::Report : list);
    return out;
}

// pupils.sql must select a single column of pupil IDs, since it is placed inside "in (...)"; its
// binds are passed along unchanged.
int refreshAges(Db& db, const Query& pupils, const QDate& today)
{
    Transaction tx(db);
    std::vector<QVariantList> rows;
    for (const Row& r : db.rows(QStringLiteral("select sTID, DoB from Student where sTID in (") + pupils.sql
                                    + QStringLiteral(")"),
                                pupils.binds))
        rows.push_back({AgeText(toDate(r[1]), today).left(20), r[0]});
    // An empty selection skips the update but still commits and returns 0.
    if (!rows.empty())
        db.execMany(QStringLiteral("update Student set StAge = ? where sTID = ?"), rows);
    tx.commit();
    return int(rows.size());
}

// ---- All students

Query allStudentsQuery(const AllStudentsFilter& f, bool forReport)
{
    // The same three-way choice picks the column heading in allStudentsReport; both must change
    // together.
    const char* contact = "Student.Contact";
    if (f.contact == ContactKind::Sms)
        contact = "Student.CellNo";
    else if (f.contact == ContactKind::Guardian)
        contact = "Student.GRDContact";
    Query q;
    // Without StID the select list has nine columns, matching rptStudList. Student joins Sect only
    // on SecID, so the class shown is the class its section belongs to. "1 = 1" lets every
    // condition start with " and".
    q.sql = QStringLiteral("select Student.RegNo, ") + (forReport ? QString() : QStringLiteral("Student.sTID as StID, "))
        + QStringLiteral("Student.Name, Student.FName, Student.Gender, Student.DoB as DOB, Classes.Name as ClassNm, "
                         "Sect.NAME as Sec, %1, Student.Address from Sect inner join Classes on Sect.ClassID = "
                         "Classes.ClassID inner join Student on Sect.SecID = Student.SecID where 1 = 1")
              .arg(QString::fromLatin1(contact));
    QueryFilter(q)
        .text("Student.SchSession", f.session)
        .id("Student.ClassID", f.classId)
        .id("Student.SecID", f.sectionId)
        .text("Student.Gender", chosenGender(f.gender))
        .text("Student.AdmClass", f.admittedToClass)
        .year("Student.DOA", f.admittedYear)
        .contains("Student.Address", f.address);
    // The activity default here is All, so inactive pupils are listed unless the filter narrows
    // it.
    addActivity(q, f.activity, "Student.ACT");
    q.sql += QStringLiteral(" order by Student.ClassID, Student.SecID, Student.Name, Student.sTID");
    return q;
}

ListingReport allStudentsReport(const AllStudentsFilter& f)
{
    ListingReport out;
    out.layout = listLayout("rptStudList", "Students Contact List");
    const QString contact = f.contact == ContactKind::Sms        ? QStringLiteral("Cell No")
                            : f.contact == ContactKind::Guardian ? QStringLiteral("Guardian Contact")
                                                                 : QStringLiteral("Contact");
    out.layout.columns({{QStringLiteral("Reg #"), 800},
                        {QStringLiteral("Student Name"), 1900},
                        {QStringLiteral("Father Name"), 1900},
                        {QStringLiteral("Gender"), 700},
                        {QStringLiteral("Birth Date"), 1100, kListDate},
                        {QStringLiteral("Class"), 800},
                        {QStringLiteral("Sec"), 600},
                        {contact, 1300},
                        {QStringLiteral("Address"), 1700}});
    out.query = allStudentsQuery(f, true);
    return out;
}

// ---- Special

namespace {

// Returns only the from and where part with its binds; callers put the select list in front and
// may add an order. Since all binds belong to the where part, prepending text does not shift them.
Query specialFrom(const SpecialFilter& f)
{
    Query q{QStringLiteral(" from QStudent where 1 = 1"), {}};
    QueryFilter(q)
        .year("DOA", f.year)
        .id("ClassID", f.classId)
        .id("SecID", f.sectionId)
        .text("Gender", chosenGender(f.gender));
    addActivity(q, f.activity, "ACT");
    return q;
}

} // namespace

Query specialQuery(const SpecialFilter& f)
{
    Query q = specialFrom(f);
    // Ten columns, ordered by admission date with ID breaking ties.
    q.sql = QStringLiteral("select ADNo1 as AdNo1, Name, FName, ClassName, SecName, DOB, CellNo, DOA, CNIC, FormB") + q.sql
        + QStringLiteral(" order by DOA, StID");
    return q;
}

Query specialIds(const SpecialFilter& f)
{
    Query q = specialFrom(f);
    // No order, because the query is only used inside refreshAges' "in (...)".
    q.sql = QStringLiteral("select StID") + q.sql;
    return q;
}

QString specialCaption(int year, const QString& className, const QString& sectionName, const QString& gender)
{
    // The year always appears, and the comma goes only before the class: 2016 with class "One"
    // gives "Year of Admission : 2016,  Class : One"; with section "Red" alone it gives "Year of
    // Admission : 2016   Sec : Red".
    QString out = QStringLiteral("Year of Admission : %1").arg(year);
    if (!className.isEmpty())
        out += QStringLiteral(",  Class : ") + className;
    if (!sectionName.isEmpty())
        out += QStringLiteral("   Sec : ") + sectionName;
    if (!gender.isEmpty())
        out += QStringLiteral("   Gender : ") + gender;
    return out;
}

ListingReport specialReport(const SpecialFilter& f, const QString& caption)
{
    ListingReport out;
    out.layout = listLayout("rptStudList2", "Students by Year of Admission", true);
    out.layout.captionRow(QStringLiteral("Label10"), caption);
    out.layout.columns({{QStringLiteral("Adm #"), 900},
                        {QStringLiteral("Student Name"), 2300},
                        {QStringLiteral("Father Name"), 2300},
                        {QStringLiteral("Class"), 1600},
                        {QStringLiteral("Birth Date"), 1100, kShortDate},
                        {QStringLiteral("Cell No"), 1400},
                        {QStringLiteral("Admitted"), 1100, kShortDate},
                        {QStringLiteral("CNIC"), 1600},
                        {QStringLiteral("Form B"), 1400},
                        {QStringLiteral("Age"), 1300},
                        {QStringLiteral("Adm # 2"), 800}});
    Query q = specialFrom(f);
    // Unlike specialQuery, it merges class and section into one column ("One" and "Red" give "One(
    // Red)") and adds StAge and ADNo2, making the eleven values the eleven columns above expect.
    // StAge shows what refreshAges last wrote.
    q.sql = QStringLiteral("select ADNo1, Name, FName, ClassName || '( ' || SecName || ')' as CL, DOB, CellNo, DOA, "
                           "CNIC, FormB, StAge, ADNo2")
        + q.sql + QStringLiteral(" order by DOA, StID");
    out.query = q;
    out.landscape = true;
    return out;
}

QList<int> admissionYears(Db& db)
{
    QSet<int> years;
    // Distinct dates, not years, come back, so the set collapses them: 2015-03-01, 2016-04-02 and
    // 2015-09-09 give 2016 and 2015. Invalid dates are skipped.
    for (const QVariant& v : db.column(QStringLiteral("select distinct DOA from Student where DOA is not null"))) {
        const QDate d = toDate(v);
        if (d.isValid())
            years.insert(d.year());
    }
    QList<int> out(years.begin(), years.end());
    // Sorted descending, so the latest year comes first.
    std::sort(out.begin(), out.end(), std::greater<int>());
    return out;
}

// ---- Main-window reports

ListingReport classStrengthReport()
{
    ListingReport out;
    out.layout = listLayout("rptStdStrength", "Class Wise Student Strength");
    // The outer rows are every class from Classes, including classes without active pupils.
    out.layout.columns({{QStringLiteral("Class"), 3000}}, 600);
    // Only sections with at least one active pupil appear, since the count starts from Student
    // with inner joins.
    auto& c = out.layout.nested(QStringLiteral("select Sect.NAME, count(Student.sTID) as Std, Student.ClassID from "
                                               "Student inner join Sect on Student.SecID = Sect.SecID where "
                                               "Student.ACT = 1 group by Student.ClassID, Student.SecID, Sect.NAME "
                                               "order by Student.ClassID, Student.SecID"));
    // Each class row shows the nested rows with the same ClassID, which is why the nested select
    // keeps Student.ClassID.
    c.relate(QStringLiteral("ClassID"), QStringLiteral("ClassID"));
    c.columns({{QStringLiteral("Section"), 2500}, {QStringLiteral("Students"), 1500, FieldFormat::integer()}}, 1800);
    // Column 1 of the nested columns, counting from 0, is Students, so each class prints the sum
    // of its sections' counts.
    c.totals({1}, QStringLiteral("Class Total"));
    out.query = {QStringLiteral("select Name, ClassID from Classes order by ClassID"), {}};
    return out;
}

ListingReport siblingGroupReport()
{
    ListingReport out;
    out.layout = listLayout("rptSiblingGrp", "Sibling Groups", true);
    out.layout.columns({{QStringLiteral("ID"), 800, FieldFormat::integer(), {}, QStringLiteral("txtSTID")},
                        {QStringLiteral("Student Name"), 2400, {}, {}, QStringLiteral("txtName")},
                        {QStringLiteral("Class"), 1600, {}, {}, QStringLiteral("txtClassName")},
                        {QStringLiteral("Gender"), 900, {}, {}, QStringLiteral("txtGender")},
                        {QStringLiteral("Birth Date"), 1300, kListDate, {}, QStringLiteral("txtDOB")},
                        {QStringLiteral("Address"), 3600, {}, {}, QStringLiteral("txtAddress")},
                        {QStringLiteral("Cell No"), 1500, {}, {}, QStringLiteral("txtCellNo")}});
    // Rows are grouped on SBGID, so the query must order by SBGID first, as it does.
    auto& g = out.layout.groupBy(QStringLiteral("SBGID"), QStringLiteral("Sibling Group : "));
    // The key field is renamed and resized only when the group header has a txtGroup1 field;
    // otherwise nothing changes.
    if (auto* key = g.header.find(QStringLiteral("txtGroup1")))
        key->named(QStringLiteral("txtCNIC")).width = 1000;
    g.header.label(QStringLiteral("Father Name : "), 3200, 60, 1500).bold();
    g.header.field(QStringLiteral("GFName"), 4700, 60, report::stretch(0)).bold().named(QStringLiteral("txtFN"));
    // Groups by their number alone; the father's name is the group's (its first member's).
    const QString active = QStringLiteral("select SBGID from StdSibling where ACT = 1 group by SBGID having count(STID) > 1");
    // GFName is the least FName among all of the group's StdSibling rows, active or not, so every
    // member of a group carries the same heading.
    out.query = {QStringLiteral("select StdSibling.STID, StdSibling.Name, StdSibling.ClassName || '(' || StdSibling.SecName "
                                "|| ')' as ClSc, StdSibling.Gender, StdSibling.DoB as DOB, Student.Address, Student.CellNo, "
                                "StdSibling.SBGID, (select min(F.FName) from StdSibling F where F.SBGID = StdSibling.SBGID) "
                                "as GFName from StdSibling inner join Student on Student.sTID = StdSibling.STID "
                                "where Student.ACT = 1 and StdSibling.SBGID in (")
                     + active + QStringLiteral(") order by StdSibling.SBGID, StdSibling.STID"),
                 {}};
    out.landscape = true;
    return out;
}

// ---- Withdrawal reports

QString withdrawalDateCaption(const QDate& from, const QDate& to)
{
    const QString pattern = QStringLiteral("dd-MMM-yyyy");
    // From 1 March 2016 to 31 March 2016 this gives "From Date : 01-Mar-2016  To Date :
    // 31-Mar-2016".
    return QStringLiteral("From Date : ") + from.toString(pattern) + QStringLiteral("  To Date : ") + to.toString(pattern);
}

ListingReport withdrawalReport(const WithdrawalFilter& f, const QString& classCaption, const QString& sessionCaption)
{
    ListingReport out;
    out.layout = listLayout("rptWDList", "Withdrawal Report");
    // The date caption is printed only when both dates are valid; with one missing, no date line
    // appears.
    if (f.from.isValid() && f.to.isValid())
        out.layout.captionRow(QStringLiteral("lblDates"), withdrawalDateCaption(f.from, f.to));
    if (!classCaption.isEmpty())
        out.layout.captionRow(QStringLiteral("lblClass"), classCaption);
    if (!sessionCaption.isEmpty())
        out.layout.captionRow(QStringLiteral("lblSession"), sessionCaption);
    out.layout.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()},
                        {QStringLiteral("Student Name"), 2300},
                        {QStringLiteral("Father Name"), 2200},
                        {QStringLiteral("Class"), 1500},
                        {QStringLiteral("Withdrawn"), 1200, kListDate},
                        {QStringLiteral("Session"), 900},
                        {QStringLiteral("Reason"), 1700}});
    out.query = withdrawalReportQuery(f);
    return out;
}

ListingReport withdrawalBalanceReport(const WithdrawalFilter& f, const QString& classCaption,
                                      const QString& sessionCaption)
{
    ListingReport out;
    // Unlike withdrawalReport, this report prints no date caption.
    out.layout = listLayout("rptWDBal", "Withdrawal Balance Report", true);
    if (!classCaption.isEmpty())
        out.layout.captionRow(QStringLiteral("lblClass"), classCaption);
    if (!sessionCaption.isEmpty())
        out.layout.captionRow(QStringLiteral("lblSession"), sessionCaption);
    out.layout.columns({{QStringLiteral("ID"), 700, FieldFormat::integer()},
                        {QStringLiteral("Student Name"), 2300},
                        {QStringLiteral("Class"), 1500},
                        {QStringLiteral("Withdrawn"), 1200, kListDate},
                        {QStringLiteral("Cell No"), 1400},
                        {QStringLiteral("Reason"), 1600},
                        {QStringLiteral("Balance"), 1300, FieldFormat::number(0, true)},
                        {QStringLiteral("Contact"), 1300},
                        {QStringLiteral("Address"), 3000}});
    // Column 6, counting from 0, is Balance, so the report totals the withdrawn pupils' balances.
    out.layout.totals({6});
    out.query = withdrawalBalanceQuery(f);
    out.landscape = true;
    return out;
}

} // namespace school::students
