/*
 * Builds the result cards of an examination: the Detailed Marks Certificate, as a report layout or
 * as HTML, and the session's progress report. Pupils come from StdExamSummary through one shared
 * filter and column list. Each pupil's subject lines come from StdExam, either through nested
 * child reports bound by the parent's column names or through one query per pupil. The heading
 * texts and the logo and signature pictures are read from the options table; a signature appears
 * only when its options row is flagged. The file also keeps the spacing between HTML certificates
 * and starts compiling the active exam's results.
 */
#include "exams/ResultCards.h"

#include "core/Options.h"
#include "core/Refusal.h"
#include "exams/ExamRules.h"
#include "exams/Exams.h"
#include "reports/NumberInWords.h"
#include "reports/ReportRun.h"
#include "reports/StudentPictures.h"

#include <QImage>

namespace school::exams {

using report::Align;
using report::FieldFormat;
using report::ReportLayout;

namespace {

using Col = Options::Column;

// Builds the where clause for StdExamSummary aliased s, appending binds in placeholder order.
// Session is always filtered. Exam is filtered only when withExam is set and exid is positive;
// class, section and pupil only when positive.
QString cardFilter(const CardSelection& s, QVariantList& binds, bool withExam)
{
    QString where = QStringLiteral(" where s.SchSession = ?");
    binds << s.session;
    if (withExam && s.exid > 0) {
        where += QStringLiteral(" and s.EXID = ?");
        binds << s.exid;
    }
    if (s.classId > 0) {
        where += QStringLiteral(" and s.ClassID = ?");
        binds << s.classId;
    }
    if (s.secId > 0) {
        where += QStringLiteral(" and s.SecID = ?");
        binds << s.secId;
    }
    if (s.stid > 0) {
        where += QStringLiteral(" and s.STID = ?");
        binds << s.stid;
    }
    return where;
}

QImage cardImage(Db& db, int row)
{
    // An empty picture gives a null QImage, which is handed to the report as it is.
    const QByteArray bytes = Options::picture(db, row);
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

bool signaturePrinted(Db& db, int row)
{
    // A picture is printed only when the CHK column of its row holds exactly 1; a missing value
    // counts as 0.
    return Options::number(db, row, Col::CHK, 0) == 1;
}

// Turns picture bytes into a data URL for an img tag. The type is taken from the leading bytes:
// PNG and GIF signatures are recognised, and anything else is labelled JPEG. Empty bytes give an
// empty string, which leaves the img source empty.
QString inlinePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const char* type = bytes.startsWith("\x89PNG") ? "image/png" : (bytes.startsWith("GIF") ? "image/gif" : "image/jpeg");
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

// Lbsc, the address line and the three pictures, the same on both reports.
void cardHeader(Db& db, ReportLayout& r, const QString& addressLabel)
{
    // The address line is written only when the caller passes Lbladdress; the progress report
    // passes an empty label and fills its own lines.
    const QString name = Options::text(db, 2, Col::Valu);
    const QString city = Options::text(db, 19, Col::Valu);
    const QString address = Options::text(db, 6, Col::Valu);
    const QString phone = Options::text(db, 4, Col::Valu);
    // Trimmed so that an empty city leaves no trailing space.
    r.setText(QStringLiteral("Lbsc"), (name + QLatin1Char(' ') + city).trimmed());
    if (addressLabel == QStringLiteral("Lbladdress"))
        r.setText(addressLabel, (address + QLatin1Char(' ') + city + QLatin1Char(' ') + phone).simplified());
    r.setImage(QStringLiteral("image1"), cardImage(db, 1));
    // Each signature is set only when its own row is flagged, so one may print without the other.
    if (signaturePrinted(db, 2))
        r.setImage(QStringLiteral("imgPrincipal"), cardImage(db, 2));
    if (signaturePrinted(db, 5))
        r.setImage(QStringLiteral("imgController"), cardImage(db, 5));
}

// The signatures at the foot of a card: pictures above the two captions.
void signatureRows(report::Band& b, int y)
{
    // Each picture is 576 high from y. The line sits at y + 600, just below it, and the caption at
    // y + 620. The controller is on the left and the principal on the right.
    b.picture(QStringLiteral("imgController"), 300, y, 2880, 576);
    b.picture(QStringLiteral("imgPrincipal"), 7000, y, 2880, 576);
    b.label(QStringLiteral("CONTROLLER OF EXAMINATION"), 300, y + 620, 3200).bold();
    b.label(QStringLiteral("PRINCIPAL / ADMINISTRATOR "), 7000, y + 620, 3200).bold();
    b.line(300, y + 600, 3200, y + 600);
    b.line(7000, y + 600, 9900, y + 600);
}

// dmcHtml reads these columns by index: 0 StID, 1 RollNo, 2 EXID, 3 SchSession, 4 ClassID, 6 Name,
// 7 FName, 8 ClassName, 15 Percentage, 16 to 18 the section, class and school positions, 19
// Result, 20 Remarks, 21 Grade. SecStdNo and ClassStdNo count the exam's summary rows in the
// pupil's section and class. The left joins keep a summary whose section or class row is missing.
const QString kCardParentColumns = QStringLiteral(
    "select s.STID as StID, s.RollNo, s.EXID, s.SchSession, s.ClassID, s.SecID, p.Name, p.FName, "
    "c.Name || ' ( ' || x.NAME || ' ) ' as ClassName, s.Mtotal, s.MObt, s.PMTotal, s.PMObt, s.GMTotal, s.GMObt, "
    "s.Percentage, s.PinSec, s.PinClass, s.PinSch, s.Result, s.Remarks, s.Grade, s.inWords, "
    "(select count(*) from StdExamSummary k where k.EXID = s.EXID and k.SchSession = s.SchSession and k.SecID = s.SecID) "
    "as SecStdNo, "
    "(select count(*) from StdExamSummary k where k.EXID = s.EXID and k.SchSession = s.SchSession and k.ClassID = s.ClassID) "
    "as ClassStdNo "
    "from StdExamSummary s inner join Student p on p.sTID = s.STID "
    "left join Sect x on x.SecID = s.SecID left join Classes c on c.ClassID = s.ClassID");

const FieldFormat kMarks = FieldFormat::number(2, false);

// Each pupil starts a page: a group on the pupil whose header and footer print nothing.
void pageBreakPerPupil(ReportLayout& r)
{
    // Grouping on StID with empty bands adds nothing visible. Only newPageBefore on the header has
    // an effect: it puts each new pupil on a fresh page.
    report::ReportGroup& g = r.groupBy(QStringLiteral("StID"));
    g.header.items.clear();
    g.header.height = 0;
    g.footer.items.clear();
    g.footer.height = 0;
    g.header.newPageBefore = true;
}

} // namespace

// Lists active pupils only. The search is trimmed, turned into a pattern by likeContains, and
// matched against the lower-cased name with '!' as the like escape.
Query resultCardPupils(const CardSelection& s, const QString& search)
{
    QVariantList binds;
    QString where = cardFilter(s, binds, true);
    where += QStringLiteral(" and p.ACT = 1");
    if (!search.trimmed().isEmpty()) {
        where += QStringLiteral(" and lower(p.Name) like ? escape '!'");
        binds << likeContains(search.trimmed());
    }
    // distinct collapses the repeats a pupil would have when no exam is chosen and he has
    // summaries for several exams.
    return {QStringLiteral("select distinct s.STID, s.RollNo, p.Name, p.FName, p.Gender, c.Name as ClassName, "
                           "x.NAME as SecName from StdExamSummary s inner join Student p on p.sTID = s.STID "
                           "left join Sect x on x.SecID = s.SecID left join Classes c on c.ClassID = s.ClassID") +
                where + QStringLiteral(" order by s.RollNo, s.STID"),
            binds};
}

ExamReportJob dmcReport(Db& db, const CardSelection& s, const QString& examName)
{
    // Session and exam are both required; each refusal names the control to focus.
    if (s.session.isEmpty())
        throw Refusal(QStringLiteral("Session"), QStringLiteral("Select a Session Please"), QStringLiteral("cboSession"));
    if (s.exid <= 0)
        throw Refusal(QStringLiteral("Exam"), QStringLiteral("Select an exam Please"), QStringLiteral("cboExam"));
    ReportLayout r(QStringLiteral("rptDMC"), QStringLiteral("Detailed Marks Certificate"));
    // Every certificate on a page of its own, the school's heading on each.
    report::Band& h = r.pageHeader;
    h.picture(QStringLiteral("image1"), 0, 0, 1100, 1100);
    h.label(QString(), 1300, 0, report::stretch(1300), 400).named(QStringLiteral("Lbsc")).bold().fontSize(16).align(Align::Center);
    h.label(QString(), 1300, 420, report::stretch(1300)).named(QStringLiteral("Lbladdress")).align(Align::Center);
    h.label(QStringLiteral("Detailed Marks Certificate"), 1300, 720, report::stretch(1300), 360)
        .named(QStringLiteral("lblTitle")).bold().fontSize(13).align(Align::Center);
    h.label(QStringLiteral("Exam : ") + examName + QStringLiteral("  Session : ") + s.session, 1300, 1100,
            report::stretch(1300))
        .named(QStringLiteral("LblExam")).align(Align::Center);
    // Label29 is hidden. It carries the exam's count of summary rows, set below, without printing
    // it.
    h.label(QString(), 0, 1100, 1200).named(QStringLiteral("Label29")).hidden();
    h.height = 1500;
    pageBreakPerPupil(r);

    report::Band& d = r.detail;
    d.label(QStringLiteral("Name :"), 300, 100, 1500).bold();
    d.field(QStringLiteral("Name"), 1800, 100, 4200).underline().named(QStringLiteral("txtName"));
    d.label(QStringLiteral("Roll No :"), 6200, 100, 1200).bold();
    d.field(QStringLiteral("RollNo"), 7400, 100, 1500, report::kRowHeight, FieldFormat::integer()).underline()
        .named(QStringLiteral("txtRollNo"));
    d.label(QStringLiteral("Father Name :"), 300, 450, 1500).bold();
    d.field(QStringLiteral("FName"), 1800, 450, 4200).named(QStringLiteral("txtFName"));
    d.label(QStringLiteral("Class :"), 6200, 450, 1200).bold();
    d.field(QStringLiteral("ClassName"), 7400, 450, 2800).named(QStringLiteral("txtClass"));
    d.height = 900;

    // The subject lines are a child report bound by the parent's columns EXID, SchSession, StID
    // and ClassID, in placeholder order. StID is the alias kCardParentColumns gives to s.STID.
    report::ChildReport& c = r.nested(QStringLiteral("select Subject, GMTotal, MObt, PMObt, GMObt, inWords from StdExam "
                                                     "where EXID = ? and SchSession = ? and STID = ? and ClassID = ? "
                                                     "order by SBID"),
                                      {QStringLiteral("EXID"), QStringLiteral("SchSession"), QStringLiteral("StID"),
                                       QStringLiteral("ClassID")});
    c.header.name = QStringLiteral("Level2Header");
    // Columns start at x 300 and are 2300, 1400, 1000, 1600, 1000 and 2900 wide, ending at 10500.
    // The footer fields below start at 2600, 4000, 5000, 6600 and 7600, so each sits under its
    // column.
    c.columns({{QStringLiteral("Subjects"), 2300},
               {QStringLiteral("Total Marks"), 1400, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Theory"), 1000, {}, Align::Center},
               {QStringLiteral("Practical Oral"), 1600, {}, Align::Center},
               {QStringLiteral("Total"), 1000, {}, Align::Center},
               {QStringLiteral("In words"), 2900}},
              300);
    report::Band& f = c.footer;
    f.line(300, 0, 10500, 0);
    f.label(QStringLiteral("TOTAL"), 300, 40, 2500).bold();
    f.field(QStringLiteral("GMTotal"), 2600, 40, 1400, report::kRowHeight, FieldFormat::integer()).align(Align::Center).bold();
    f.field(QStringLiteral("MObt"), 4000, 40, 1000, report::kRowHeight, kMarks).align(Align::Center).bold();
    f.field(QStringLiteral("PMObt"), 5000, 40, 1600, report::kRowHeight, FieldFormat::integer()).align(Align::Center).bold();
    f.field(QStringLiteral("GMObt"), 6600, 40, 1000, report::kRowHeight, kMarks).align(Align::Center).bold();
    f.field(QStringLiteral("inWords"), 7600, 40, 2900).grow();
    f.label(QStringLiteral("Percentage :"), 300, 500, 1500).bold();
    f.field(QStringLiteral("Percentage"), 1800, 500, 1200, report::kRowHeight, kMarks);
    f.label(QStringLiteral("Result:"), 3300, 500, 900).bold();
    f.field(QStringLiteral("Result"), 4200, 500, 1200);
    f.label(QStringLiteral("Remarks:"), 300, 820, 1500).bold();
    f.field(QStringLiteral("Remarks"), 1800, 820, 3000);
    f.label(QStringLiteral("Grade :"), 5600, 820, 900).bold();
    f.field(QStringLiteral("Grade"), 6500, 820, 800);
    f.label(QStringLiteral("POSITIONS"), 300, 1250, 1500).bold();
    f.label(QStringLiteral("In Section :  "), 1800, 1250, 1300);
    f.field(QStringLiteral("PinSec"), 3100, 1250, 600);
    f.label(QStringLiteral("of"), 3700, 1250, 300);
    f.field(QStringLiteral("SecStdNo"), 4000, 1250, 600, report::kRowHeight, FieldFormat::integer());
    f.label(QStringLiteral("In Class :  "), 4800, 1250, 1100);
    f.field(QStringLiteral("PinClass"), 5900, 1250, 600);
    f.label(QStringLiteral("of"), 6500, 1250, 300);
    f.field(QStringLiteral("ClassStdNo"), 6800, 1250, 600, report::kRowHeight, FieldFormat::integer());
    f.label(QStringLiteral("In School  :   "), 7600, 1250, 1400);
    f.field(QStringLiteral("PinSch"), 9000, 1250, 800);
    // The signatures close each certificate's subject table, 2200 below the footer's top.
    signatureRows(f, 2200);

    cardHeader(db, r, QStringLiteral("Lbladdress"));
    r.setText(QStringLiteral("Label29"),
              QString::number(db.scalar(QStringLiteral("select count(*) from StdExamSummary where SchSession = ? and EXID = ?"),
                                        {s.session, s.exid})
                                  .toLongLong()));
    QVariantList binds;
    const QString where = cardFilter(s, binds, true);
    // Rows run by class, section, roll number and pupil; pageBreakPerPupil starts a page at each
    // change of StID.
    return {r, {kCardParentColumns + where + QStringLiteral(" order by s.ClassID, s.SecID, s.RollNo, s.STID"), binds}};
}

ExamReportJob progressReport(Db& db, const CardSelection& s)
{
    if (s.session.isEmpty())
        throw Refusal(QStringLiteral("Session"), QStringLiteral("Select a Session Please"), QStringLiteral("cboSession"));
    ReportLayout r(QStringLiteral("rptProgressRep"), QStringLiteral("Progress Report"));
    // Landscape, because the exam rows below reach x 14900.
    r.page.orientation = QPageLayout::Landscape;
    report::Band& h = r.pageHeader;
    h.picture(QStringLiteral("image1"), 0, 0, 1000, 1000);
    h.label(QString(), 1200, 0, report::stretch(1200), 400).named(QStringLiteral("Lbsc")).bold().fontSize(16).align(Align::Center);
    // Label7 and Label8 are filled from two options rows further down, since cardHeader is called
    // here without an address label.
    h.label(QString(), 1200, 420, report::stretch(1200)).named(QStringLiteral("Label7")).align(Align::Center);
    h.label(QString(), 1200, 700, report::stretch(1200)).named(QStringLiteral("Label8")).align(Align::Center);
    h.label(QStringLiteral("PROGRESS REPORT"), 1200, 1000, report::stretch(1200), 360).bold().fontSize(13).align(Align::Center);
    h.label(QStringLiteral("Session : ") + s.session, 1200, 1380, report::stretch(1200)).named(QStringLiteral("Label16"))
        .align(Align::Center);
    h.height = 1750;
    pageBreakPerPupil(r);

    report::Band& d = r.detail;
    d.label(QStringLiteral("Name :"), 0, 60, 1000).bold();
    d.field(QStringLiteral("Name"), 1000, 60, 3800).underline();
    d.label(QStringLiteral("Father Name :"), 5000, 60, 1400).bold();
    d.field(QStringLiteral("FName"), 6400, 60, 3800);
    d.label(QStringLiteral("Roll No :"), 10400, 60, 1100).bold();
    d.field(QStringLiteral("RollNo"), 11500, 60, 1200, report::kRowHeight, FieldFormat::integer());
    d.label(QStringLiteral("Class :"), 0, 380, 1000).bold();
    d.field(QStringLiteral("ClassName"), 1000, 380, 1800);
    d.label(QStringLiteral("Section :"), 3000, 380, 1000).bold();
    d.field(QStringLiteral("SecName"), 4000, 380, 1200);
    d.label(QStringLiteral("Date of Birth :"), 5400, 380, 1400).bold();
    d.field(QStringLiteral("DOB"), 6800, 380, 1500, report::kRowHeight, FieldFormat::date(QStringLiteral("dd-MMM-yyyy")));
    d.label(QStringLiteral("Contact :"), 8600, 380, 1000).bold();
    d.field(QStringLiteral("CellNo"), 9600, 380, 2000);
    d.height = 780;

    // Gives one child row per exam the pupil has a summary for in the session, bound by the
    // parent's StID and SchSession. A summary without a matching Exams row is dropped by the inner
    // join. With printWhenEmpty off, a pupil left with no rows prints no exam header.
    report::ChildReport& exams = r.nested(
        QStringLiteral("select s.EXID, e.Exam, s.GMTotal, s.GMObt, s.Percentage, s.PinSec, s.PinClass, s.PinSch, s.Result, "
                       "s.Grade, s.Remarks, s.inWords, s.Mtotal, s.MObt, s.PMTotal, s.PMObt, s.STID as StID, s.SchSession "
                       "from StdExamSummary s inner join Exams e on e.EXID = s.EXID and e.SchSession = s.SchSession "
                       "where s.STID = ? and s.SchSession = ? order by s.EXID"),
        {QStringLiteral("StID"), QStringLiteral("SchSession")});
    exams.header.name = QStringLiteral("L2Header");
    exams.printWhenEmpty = false;
    report::Band& ed = exams.detail;
    ed.name = QStringLiteral("L2");
    ed.line(0, 0, report::kFullWidth, 0);
    // Fields here are placed by column index of the query above: 1 Exam, 3 GMObt over 2 GMTotal, 4
    // Percentage, 5 to 7 the section, class and school positions, 8 Result, 9 Grade and 10
    // Remarks.
    ed.field(1, 0, 40, 3000).bold().named(QStringLiteral("txtExam"));
    ed.label(QStringLiteral("Marks:"), 3100, 40, 800).bold();
    ed.field(3, 3900, 40, 900, report::kRowHeight, kMarks);
    ed.label(QStringLiteral("/"), 4800, 40, 150);
    ed.field(2, 4950, 40, 700, report::kRowHeight, FieldFormat::integer());
    ed.label(QStringLiteral("%"), 5750, 40, 300).bold();
    ed.field(4, 6050, 40, 800, report::kRowHeight, kMarks);
    ed.label(QStringLiteral("Positions:"), 7000, 40, 1100).bold();
    ed.field(5, 8100, 40, 600);
    ed.field(6, 8700, 40, 600);
    ed.field(7, 9300, 40, 600);
    ed.label(QStringLiteral("Result:"), 10000, 40, 800).bold();
    ed.field(8, 10800, 40, 700);
    ed.label(QStringLiteral("Grade:"), 11600, 40, 700).bold();
    ed.field(9, 12300, 40, 500);
    ed.field(10, 12900, 40, 2000);
    ed.height = 380;

    // Nested inside each exam row and bound by that row's EXID, StID and SchSession. This is why
    // the exam query selects StID and SchSession even though it prints neither.
    report::ChildReport& subjects = exams.nested(
        QStringLiteral("select Subject, GMTotal, MObt, PMObt, GMObt, inWords from StdExam "
                       "where EXID = ? and STID = ? and SchSession = ? order by SBID"),
        {QStringLiteral("EXID"), QStringLiteral("StID"), QStringLiteral("SchSession")});
    subjects.columns({{QStringLiteral("Subject"), 2800},
                      {QStringLiteral("Total"), 1000, FieldFormat::integer(), Align::Center},
                      {QStringLiteral("Theory"), 1000, {}, Align::Center},
                      {QStringLiteral("Practical"), 1100, {}, Align::Center},
                      {QStringLiteral("Obtained"), 1100, {}, Align::Center},
                      {QStringLiteral("In words"), 3500}},
                     600);
    subjects.header.name = QStringLiteral("L1Header");
    subjects.detail.name = QStringLiteral("L1");
    subjects.footer.height = 80;
    // Here the signatures sit in the page footer, not after each pupil's tables as on the
    // certificate.
    signatureRows(r.pageFooter, 0);

    cardHeader(db, r, QString());
    r.setText(QStringLiteral("Label7"), Options::text(db, 6, Col::Valu));
    r.setText(QStringLiteral("Label8"), Options::text(db, 4, Col::Valu));

    // The first session bind fills the cast select column and the second fills the exists filter,
    // in placeholder order. The cast column gives each parent row a SchSession for the nested exam
    // query to bind.
    QVariantList binds{s.session, s.session};
    QString where;
    // These filters use the pupil's current class, section and id in Student, not the ones stored
    // with his results.
    if (s.classId > 0) {
        where += QStringLiteral(" and p.ClassID = ?");
        binds << s.classId;
    }
    if (s.secId > 0) {
        where += QStringLiteral(" and p.SecID = ?");
        binds << s.secId;
    }
    if (s.stid > 0) {
        where += QStringLiteral(" and p.sTID = ?");
        binds << s.stid;
    }
    // Sections are joined through the pupil's SecID, and classes through the section's ClassID.
    // Only active pupils with at least one summary row in the session are listed.
    return {r,
            {QStringLiteral("select p.sTID as StID, p.Name, p.FName, c.Name as ClassName, x.NAME as SecName, p.DoB as DOB, "
                            "p.Gender, p.CellNo, p.RollNo, p.ClassID, p.SecID, cast(? as varchar(10)) as SchSession "
                            "from Student p inner join Sect x on x.SecID = p.SecID inner join Classes c on c.ClassID = x.ClassID "
                            "where p.ACT = 1 and exists (select 1 from StdExamSummary k where k.STID = p.sTID "
                            "and k.SchSession = ?)") +
                 where + QStringLiteral(" order by p.ClassID, p.SecID, p.RollNo, p.sTID"),
             binds}};
}

report::ReportDocument runResultCard(Db& db, const ExamReportJob& job)
{
    return report::RunLayout(db, job.layout, report::ReportTable::fromQuery(db, job.query.sql, job.query.binds));
}

bool subjectFailed(qint64 mPass, qint64 pmPass, const QString& grandObtained)
{
    // Failed when the two pass marks together, times 100, exceed what marksHundredths gives for
    // the grand obtained. With pass marks 33 and 0 the limit is 3300; a value equal to it passes.
    return (mPass + pmPass) * 100 > marksHundredths(grandObtained);
}

HtmlDocument dmcHtml(Db& db, const CardSelection& s, int spacing)
{
    if (s.session.isEmpty())
        throw Refusal(QStringLiteral("Session"), QStringLiteral("Select a Session Please"), QStringLiteral("cboSession"));
    if (s.exid <= 0)
        throw Refusal(QStringLiteral("Exam"), QStringLiteral("Select an exam Please"), QStringLiteral("cboExam"));
    // The school name is cut to 37 characters for the heading.
    const QString school = Options::text(db, 2, Col::Valu).left(37);
    const QString address = Options::text(db, 6, Col::Valu) + QLatin1Char(' ') + Options::text(db, 19, Col::Valu);
    const QString phone = Options::text(db, 4, Col::Valu);
    const QString mono = inlinePicture(Options::picture(db, 1));
    const QString principal = signaturePrinted(db, 2) ? inlinePicture(Options::picture(db, 2)) : QString();
    const QString controller = signaturePrinted(db, 5) ? inlinePicture(Options::picture(db, 5)) : QString();
    const QString examName = findExam(db, s.session, s.exid) ? findExam(db, s.session, s.exid)->name : QString();

    QVariantList binds;
    const QString where = cardFilter(s, binds, true);
    const std::vector<Row> pupils =
        db.rows(kCardParentColumns + where + QStringLiteral(" order by s.ClassID, s.SecID, s.RollNo, s.STID"), binds);

    HtmlDocument html;
    html.line(QStringLiteral("<BODY>"));
    // Each pupil gets the whole certificate in turn: style, heading, details, subject table,
    // results, positions and signatures, then breaks for spacing.
    for (const Row& p : pupils) {
        const QVariant stid = p[0];
        html.line(QStringLiteral(
            "<style>table {border-collapse: collapse;} table#t00, table#t01 {width: 600px;} "
            "p {width: 250px; border-bottom: thick solid red; margin: 0;} p.p1 {width: 100px;} "
            "p.p2 {width: 250px; border-bottom: none; border-top: thick solid red;} "
            "span.black {display: inline-block; width: 2.0em; height: 2.0em; line-height: 2.0em; border-radius: 50%; "
            "background: black; color: white; font-weight: bold; text-align: center;} "
            "span.white {color: black; background: white; font-weight: bold;}</style>"));
        html.line(QStringLiteral("<center><font size=\"5\"><b>%1</b></font><br><font size=\"2\">%2</font><br>"
                                 "<font size=\"1\">%3</font></center>"),
                  {school, address.trimmed(), phone});
        // The right-hand picture is the pupil's own, named by pictureFileName from his STID; p[3]
        // is the session.
        html.line(QStringLiteral("<table id=\"t00\" align=\"center\"><tr><td><img src=\"%1\" width=\"100\" height=\"100\"></td>"
                                 "<td align=\"center\"><font size=\"4\"><b>Detailed Marks Certificate</b></font><br>"
                                 "<font size=\"2\">Session : %2<br>%3</font></td>"
                                 "<td align=\"right\"><img src=\"%4\" width=\"100\" height=\"100\"></td></tr></table>"),
                  {mono, p[3], examName, pictureFileName(stid)});
        html.line(QStringLiteral("<table id=\"t01\" align=\"center\"><tr><td>Name :</td><td><p>%1</p></td>"
                                 "<td>Roll No :</td><td><p class=\"p1\">%2</p></td></tr>"
                                 "<tr><td>Father Name :</td><td><p>%3</p></td><td>Class :</td><td><p class=\"p1\">%4</p></td></tr>"
                                 "</table>"),
                  {p[6], p[1], p[7], p[8]});
        html.line(QStringLiteral("<table width=\"600\" cellpadding=\"4\" border=\"1\" align=\"center\">"
                                 "<tr><th rowspan=\"2\">Subjects</th><th rowspan=\"2\">Total Marks</th>"
                                 "<th colspan=\"4\">Marks Obtained</th></tr>"
                                 "<tr><th>Theory</th><th>Practical Oral</th><th>Total</th><th>In words</th></tr>"));
        // The totals are built from the subject rows, not taken from the summary. total adds
        // Mtotal and PMTotal; theory and practical add marksHundredths of MObt and PMObt.
        qint64 total = 0, theory = 0, practical = 0;
        for (const Row& m : db.rows(QStringLiteral("select Subject, GMTotal, MObt, PMObt, GMObt, inWords, MPass, PMPass, "
                                                   "Mtotal, PMTotal from StdExam where EXID = ? and SchSession = ? and STID = ? "
                                                   "and ClassID = ? order by SBID"),
                                    {p[2], p[3], stid, p[4]})) {
            // A failed subject shows its grand obtained in the black circle style, and a passed
            // one in the plain white style.
            const bool failed = subjectFailed(m[6].toLongLong(), m[7].toLongLong(), m[4].toString());
            html.line(QStringLiteral("<tr><td>%1</td><td align=\"center\">%2</td><td align=\"center\">%3</td>"
                                     "<td align=\"center\">%4</td><td align=\"center\"><span class=\"%7\">%5</span></td>"
                                     "<td>%6</td></tr>"),
                      {m[0], m[1], m[2], m[3], m[4], m[5],
                       failed ? QStringLiteral("black") : QStringLiteral("white")});
            total += m[8].toLongLong() + m[9].toLongLong();
            theory += marksHundredths(m[2].toString());
            practical += marksHundredths(m[3].toString());
        }
        // The grand total is theory plus practical. A practical sum of 0 prints as "-", and the
        // words are made from the grand total's text.
        const qint64 grand = theory + practical;
        html.line(QStringLiteral("<tr><th>TOTAL</th><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr></table>"),
                  {total, hundredthsText(theory), practical == 0 ? QStringLiteral("-") : hundredthsText(practical),
                   hundredthsText(grand), NumberInWords(hundredthsText(grand))});
        // The percentage is rounded to whole hundredths before printing: 72.456 becomes 7246
        // hundredths.
        html.line(QStringLiteral("<table id=\"t01\" align=\"center\"><tr><td>Percentage :</td><td>%1</td><td>Result:</td>"
                                 "<td>%2</td></tr><tr><td>Remarks:</td><td>%3</td><td>Grade :</td><td>%4</td></tr></table>"),
                  {hundredthsText(qRound64(p[15].toDouble() * 100)), p[19], p[20], p[21]});
        html.line(QStringLiteral("<table id=\"t01\" align=\"center\"><tr><td><b>POSITIONS</b></td><td>In Section :  %1</td>"
                                 "<td>In Class :  %2</td><td>In School  :   %3</td></tr></table>"),
                  {p[16], p[17], p[18]});
        html.line(QStringLiteral("<br>").repeated(8));
        // An empty source gives no img tag, so an unflagged signature leaves its cell blank.
        const auto signature = [](const QString& source) {
            return source.isEmpty() ? QString()
                                    : HtmlDocument::fill(QStringLiteral("<img src=\"%1\" width=\"200\" height=\"40\">"),
                                                         {source});
        };
        html.line(QStringLiteral("<table id=\"t01\" align=\"center\"><tr><td>") + signature(controller) +
                  QStringLiteral("</td><td align=\"right\">") + signature(principal) +
                  QStringLiteral("</td></tr><tr><td><p class=\"p2\">CONTROLLER OF EXAMINATION</p></td>"
                                 "<td align=\"right\"><p class=\"p2\">PRINCIPAL / ADMINISTRATOR </p></td></tr></table>"));
        // Spacing is clamped to 0..50 and one extra break is added. Spacing 3 gives six breaks in
        // all between certificates.
        html.line(QStringLiteral("<br><br>") + QStringLiteral("<br>").repeated(std::clamp(spacing, 0, 50) + 1));
    }
    return html;
}

int internalSpacing(Db& db)
{
    // Reads the spacing stored in Valu2 of options row 11, or 3 when there is none, and clamps it
    // to 0..50 whatever is stored.
    return int(std::clamp<qint64>(Options::number(db, 11, Col::Valu2, 3), 0, 50));
}

void setInternalSpacing(Db& db, const UserRights& rights, int spacing)
{
    requireRight(rights, Section::ExamResults, Right::Save);
    // Out-of-range values are refused rather than clamped, and the refusal names the spacing box.
    if (spacing < 0 || spacing > 50)
        throw Refusal(QStringLiteral("Internal Spacing"), QStringLiteral("Internal Spacing must lie between 0 and 50."),
                      QStringLiteral("txtSpacing"));
    Transaction tx(db);
    // When write reports false the row is inserted instead; both steps run in one transaction.
    if (!Options::write(db, 11, Col::Valu2, QString::number(spacing)))
        db.exec(QStringLiteral("insert into SysOP (SNO, Valu2) values (11, ?)"), {QString::number(spacing)});
    tx.commit();
}

CompileOutcome updateSessionResults(Db& db, const UserRights& rights, const QString& session, const QString& currentSession,
                                    const CompileProgress& progress)
{
    requireRight(rights, Section::ExamResults, Right::Save);
    requireRight(rights, Section::ExamResults, Right::Edit);
    const std::optional<ExamRow> active = activeExam(db);
    // Refused unless the session is non-empty, is the current session and is the active exam's
    // session. A database with no active exam is refused too.
    if (session.isEmpty() || session != currentSession || !active || active->session != session)
        throw Refusal(QStringLiteral("Update"),
                      QStringLiteral("Only the active examination of the current session can be compiled: "
                                     "the results of closed examinations stay as they are."));
    // Compiles only the active exam, with the pass percentage from passingPercent.
    return compileResults(db, rights, session, active->exid, passingPercent(db), progress);
}

} // namespace school::exams
