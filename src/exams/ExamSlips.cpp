/*
 * Builds the exam roll number slips and examination cards, both as HTML pages and as report jobs,
 * along with a section's award list and the slip settings kept in options rows 21 and 22. Pupils
 * are chosen through a SlipSelection, which slipFilter turns into a where fragment with positional
 * binds. Cards can instead use a per-computer list in TempExamCard, kept by the add, remove and
 * clear calls. Slips refuse unless the active exam belongs to the current session. Cards only need
 * a non-empty school name.
 */
#include "exams/ExamSlips.h"

#include "core/InputLimits.h"
#include "core/Options.h"
#include "core/Refusal.h"
#include "exams/Exams.h"
#include "reports/StudentPictures.h"

#include <QDate>

namespace school::exams {

namespace {

// The school's monogram (options row 1) as an inline picture: no file is written for it.
QString slipMonogramSource(Db& db)
{
    // The monogram goes straight into the img src as a base64 data URI. An empty picture returns
    // an empty source, so the slip shows an image with no source.
    const QByteArray bytes = Options::picture(db, 1);
    if (bytes.isEmpty())
        return {};
    // The MIME type comes from the leading bytes. The PNG or GIF signature is recognised, and any
    // other content is labelled JPEG.
    const char* type = bytes.startsWith("\x89PNG") ? "image/png" : (bytes.startsWith("GIF") ? "image/gif" : "image/jpeg");
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

// Refuses both when no exam is active and when the active exam belongs to another session. So a
// slip is never printed against an exam of an older session.
ExamRow slipActiveExam(Db& db, const QString& currentSession)
{
    const std::optional<ExamRow> exam = activeExam(db);
    if (!exam || exam->session != currentSession)
        throw Refusal(QStringLiteral("Exam"), QStringLiteral("Exam is not defined. Please define exam first"));
    return *exam;
}

// Appends conditions to `binds` in the same order as the placeholders it writes. Each condition
// starts with " and ", so the caller's where clause must already hold a condition.
QString slipFilter(const SlipSelection& s, QVariantList& binds, const QString& alias)
{
    QString where;
    // A positive STID selects that one pupil and returns at once, so any class or section in the
    // selection is ignored.
    if (s.stid > 0) {
        where += QStringLiteral(" and %1.sTID = ?").arg(alias);
        binds << s.stid;
        return where;
    }
    // Class and section filter independently, and a value of zero or less leaves that level open.
    // For example, class 5 with section 0 selects every section of class 5.
    if (s.classId > 0) {
        where += QStringLiteral(" and %1.ClassID = ?").arg(alias);
        binds << s.classId;
    }
    if (s.secId > 0) {
        where += QStringLiteral(" and %1.SecID = ?").arg(alias);
        binds << s.secId;
    }
    return where;
}

// The pupils of slips and cards with their class, section and the balance of the fee month.
const QString kSlipPupilColumns = QStringLiteral(
    "p.sTID, p.Name, p.FName, c.Name, x.NAME, p.RollNo, p.ClassID, p.SecID, p.Gender, "
    "(select m.Bal from MonthFee m where m.STID = p.sTID and m.Mont = ?) ");
const QString kSlipPupilFrom = QStringLiteral(
    " from Student p inner join Sect x on x.SecID = p.SecID inner join Classes c on c.ClassID = x.ClassID ");

// A null or unparsable date prints as "00-00-0000" instead of an empty cell.
QString slipDate(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd-MMM-yyyy")) : QStringLiteral("00-00-0000");
}

} // namespace

// Searches active pupils by name with a LIKE pattern from likeContains, using '!' as the escape
// character. Equal names are ordered by STID so the list stays stable.
Query pupilSearch(const QString& text)
{
    return {QStringLiteral("select p.sTID as StID, p.Name, p.FName, c.Name as ClassName, x.NAME as SecName") + kSlipPupilFrom +
                QStringLiteral("where p.ACT = 1 and lower(p.Name) like ? escape '!' order by p.Name, p.sTID"),
            {likeContains(text.trimmed())}};
}

// Counts the active pupils the selection covers, whether or not they have a roll number.
qint64 selectedPupils(Db& db, const SlipSelection& s)
{
    QVariantList binds;
    const QString where = slipFilter(s, binds, QStringLiteral("p"));
    return db.scalar(QStringLiteral("select count(*) from Student p where p.ACT = 1") + where, binds).toLongLong();
}

// Prints one bordered slip per active pupil with a roll number, ordered by class, section and roll
// number. Each slip shows the pupil's details, the fee balance of `feeMonth` and the date sheet of
// their class.
HtmlDocument rollNumberSlipsHtml(Db& db, const SlipSelection& s, const QString& currentSession, const QString& feeMonth,
                                 int blankLines)
{
    const ExamRow exam = slipActiveExam(db, currentSession);
    // feeMonth must be the first bind, because the balance subquery's placeholder in the select
    // list comes before the filter's placeholders in the where clause.
    QVariantList binds{feeMonth};
    const QString where = slipFilter(s, binds, QStringLiteral("p"));
    const std::vector<Row> pupils = db.rows(QStringLiteral("select ") + kSlipPupilColumns + kSlipPupilFrom +
                                                QStringLiteral("where p.ACT = 1 and p.RollNo is not null") + where +
                                                QStringLiteral(" order by p.ClassID, p.SecID, p.RollNo, p.sTID"),
                                            binds);
    // An empty selection is refused rather than yielding a blank page.
    if (pupils.empty())
        throw Refusal(QStringLiteral("No Record"), QStringLiteral("No record found"));
    const QString school = Options::text(db, 2, Options::Column::Valu);
    const QString mono = slipMonogramSource(db);

    HtmlDocument html;
    html.line(QStringLiteral("<HEAD><STYLE>div.slip {border: 2px solid; border-radius: 10px; width: 600px; padding: 6px;}"
                             "</STYLE></HEAD><BODY>"));
    for (const Row& p : pupils) {
        html.line(QStringLiteral("<div class=\"slip\">"));
        html.line(QStringLiteral("<table width=\"600\"><tr><td><img src=\"%1\" width=\"40\" height=\"50\"></td>"
                                 "<td align=\"center\"><font size=\"4\"><b>%2</b></font><br>Roll # Slip for %3</td>"
                                 "<td align=\"right\"><img src=\"%4\" width=\"45\" height=\"50\"></td></tr></table>"),
                  {mono, school, exam.name, pictureFileName(p[0])});
        // Row indices follow kSlipPupilColumns: 0 STID, 1 Name, 2 FName, 3 class, 4 section, 5
        // RollNo, 6 ClassID, 9 balance. A pupil with no MonthFee row for the month shows a fee of
        // 0.
        html.line(QStringLiteral("<table width=\"600\"><tr><td>Name    : %1</td><td>STID :  %2</td>"
                                 "<td rowspan=\"3\" align=\"right\">Roll No: <font size=\"6\"><b>%3</b></font></td></tr>"
                                 "<tr><td>F.Name :  %4</td><td>Class :  %5</td></tr>"
                                 "<tr><td>Fee :  %6</td><td>Section :  %7</td></tr></table>"),
                  {p[1].toString().toUpper(), p[0], p[5], p[2].toString().toUpper(), p[3],
                   p[9].isNull() ? QVariant(0) : p[9], p[4]});
        html.line(QStringLiteral("<table width=\"600\" border=\"1\" cellpadding=\"2\"><tr><th>Date</th><th>Day</th>"
                                 "<th>Subject</th><th>From Time</th><th>To Time</th></tr>"));
        // The date sheet is read again for every pupil, using that pupil's class. Undated papers
        // are listed last, and papers on the same date are ordered by SBID.
        for (const Row& d : db.rows(QStringLiteral("select Dat, DY, Subject, FromTime, ToTime from DateSheet "
                                                   "where SchSession = ? and ExID = ? and ClassID = ? "
                                                   "order by case when Dat is null then 1 else 0 end, Dat, SBID"),
                                    {exam.session, exam.exid, p[6]}))
            html.line(QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>"),
                      {slipDate(d[0]), d[1].isNull() ? QStringLiteral("00") : d[1].toString(), d[2], d[3], d[4]});
        html.line(QStringLiteral("</table></div>"));
        // The spacing is clamped to 0–50 line breaks. For example, 4 gives four "<br>" after the
        // slip, and -3 gives none.
        html.line(QStringLiteral("<br>").repeated(std::clamp(blankLines, 0, 50)));
    }
    return html;
}

ExamReportJob rollNumberSlipReport(Db& db, const SlipSelection& s, const QString& currentSession, const QString& feeMonth)
{
    const ExamRow exam = slipActiveExam(db, currentSession);
    // The bind order follows the query text: the three cast constants in the select list, then the
    // balance month, then slipFilter's values.
    QVariantList binds{exam.session, exam.name, exam.exid, feeMonth};
    const QString where = slipFilter(s, binds, QStringLiteral("p"));
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptRollNumberSlip"), QStringLiteral("Roll Number Slip"));
    r.detail.field(QStringLiteral("Name"), 300, 0, 3600).bold();
    r.detail.label(QStringLiteral("Roll No:"), 4400, 0, 1000);
    r.detail.field(QStringLiteral("RollNo"), 5400, 0, 1400).bold().fontSize(14);
    r.detail.label(QStringLiteral("F.Name :"), 300, 320, 900);
    r.detail.field(QStringLiteral("FName"), 1200, 320, 3000);
    r.detail.label(QStringLiteral("Class :"), 300, 620, 900);
    r.detail.field(QStringLiteral("ClassName"), 1200, 620, 1500);
    r.detail.field(QStringLiteral("SecName"), 2800, 620, 1500);
    r.detail.label(QStringLiteral("Fee :"), 4400, 620, 800);
    r.detail.field(QStringLiteral("Balance"), 5200, 620, 1400, report::kRowHeight, report::FieldFormat::money());
    r.detail.height = 1000;
    // The child date-sheet query is bound by name from each parent row. That is why the parent
    // query selects the session and exam id as columns named SchSession and EXID, alongside
    // ClassID.
    report::ChildReport& lines = r.nested(QStringLiteral("select Dat, DY, Subject, FromTime, ToTime from DateSheet "
                                                         "where SchSession = ? and ExID = ? and ClassID = ? "
                                                         "order by case when Dat is null then 1 else 0 end, Dat, SBID"),
                                          {QStringLiteral("SchSession"), QStringLiteral("EXID"), QStringLiteral("ClassID")});
    lines.columns({{QStringLiteral("Date"), 1500, report::FieldFormat::date(QStringLiteral("dd-MMM-yyyy"))},
                   {QStringLiteral("Day"), 1400},
                   {QStringLiteral("Subject"), 3000},
                   {QStringLiteral("From Time"), 1300},
                   {QStringLiteral("To Time"), 1300}},
                  300);
    // Same pupils and order as rollNumberSlipsHtml; the date sheet comes from the nested report
    // instead of a query per pupil.
    return {r,
            {QStringLiteral("select p.RollNo, p.ClassID, p.SecID, p.sTID as StID, p.Name, p.FName, p.Gender, c.Name as ClassName, "
                            "x.NAME as SecName, cast(? as varchar(10)) as SchSession, cast(? as varchar(100)) as Exam, "
                            "cast(? as integer) as EXID, p.ACT, "
                            "(select m.Bal from MonthFee m where m.STID = p.sTID and m.Mont = ?) as Balance") +
                 kSlipPupilFrom + QStringLiteral("where p.ACT = 1 and p.RollNo is not null") + where +
                 QStringLiteral(" order by p.ClassID, p.SecID, p.RollNo, p.sTID"),
             binds}};
}

void addExamCardPupil(Db& db, const QString& computer, qint64 stid)
{
    // The existence check, duplicate check and insert run in one transaction, so a refusal leaves
    // the list unchanged.
    Transaction tx(db);
    if (!db.lookup(QStringLiteral("select 1 from Student where sTID = ? and ACT = 1"), {stid}).found())
        throw Refusal(QStringLiteral("Exam Card"), QStringLiteral("There is no such student."));
    if (db.lookup(QStringLiteral("select 1 from TempExamCard where STID = ? and CompN = ?"), {stid, computer}).found())
        throw Refusal(QStringLiteral("Duplicate"), QStringLiteral("This student is already exist in the list."));
    db.exec(QStringLiteral("insert into TempExamCard (STID, CompN) values (?, ?)"), {stid, computer});
    tx.commit();
}

// Both keys are matched, so only this workstation's list changes, even if another computer listed
// the same pupil.
void removeExamCardPupil(Db& db, const QString& computer, qint64 stid)
{
    db.exec(QStringLiteral("delete from TempExamCard where STID = ? and CompN = ?"), {stid, computer});
}

void clearExamCardPupils(Db& db, const QString& computer)
{
    db.exec(QStringLiteral("delete from TempExamCard where CompN = ?"), {computer});
}

// Lists this computer's chosen pupils by STID. A listed pupil without a matching section or class
// row is left out by the inner joins.
Query examCardList(const QString& computer)
{
    return {QStringLiteral("select p.sTID as STID, p.Name, p.FName, c.Name as ClassName, x.NAME as SecName "
                           "from TempExamCard t inner join Student p on p.sTID = t.STID") +
                QStringLiteral(" inner join Sect x on x.SecID = p.SecID inner join Classes c on c.ClassID = x.ClassID "
                               "where t.CompN = ? order by p.sTID"),
            {computer}};
}

// Cards cover either this computer's TempExamCard list or the slip selection. Unlike slips, they
// do not require a roll number or an active exam. The school name is checked before anything is
// read.
HtmlDocument examCardsHtml(Db& db, bool byList, const QString& computer, const SlipSelection& s, const QString& schoolName,
                           const QString& feeMonth, const QString& currentSession)
{
    const QString school = schoolName.trimmed();
    if (school.isEmpty())
        throw Refusal(QStringLiteral("School Name"), QStringLiteral("Enter school Name, Please."), QStringLiteral("txtSchool"));
    (void)currentSession;
    QVariantList binds{feeMonth};
    QString where;
    // The list subquery's placeholder follows feeMonth, which keeps the bind order matching the
    // text.
    if (byList) {
        where = QStringLiteral(" and p.sTID in (select t.STID from TempExamCard t where t.CompN = ?)");
        binds << computer;
    } else {
        where = slipFilter(s, binds, QStringLiteral("p"));
    }
    const std::vector<Row> pupils = db.rows(QStringLiteral("select ") + kSlipPupilColumns + kSlipPupilFrom +
                                                QStringLiteral("where p.ACT = 1") + where + QStringLiteral(" order by p.sTID"),
                                            binds);
    if (pupils.empty())
        throw Refusal(QStringLiteral("No Record"), QStringLiteral("No record found"));
    HtmlDocument html;
    html.line(QStringLiteral("<HEAD><STYLE>div.card {border: 2px solid; width: 300px; padding: 4px; margin: 4px;}"
                             "div.left {float: left;} div.right {float: right;} div.row {clear: both; width: 640px;}"
                             "</STYLE></HEAD><BODY>"));
    // Cards are laid out two to a row: an even index opens a row div and floats left, and an odd
    // index floats right.
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        const Row& p = pupils[i];
        if (i % 2 == 0)
            html.line(QStringLiteral("<div class=\"row\">"));
        html.line(QStringLiteral("<div class=\"card %1\">").arg(i % 2 == 0 ? QStringLiteral("left") : QStringLiteral("right")));
        html.line(QStringLiteral("<p style=\"background-color: yellow; text-align: center\"><b>%1</b></p>"
                                 "<p align=\"center\"><b>EXAMINATION CARD</b></p>"),
                  {school});
        html.line(QStringLiteral("<table width=\"300\"><tr><td><img src=\"%1\" width=\"90\" height=\"100\"></td>"
                                 "<td align=\"center\">Roll #<br><font size=\"6\"><b>%2</b></font></td></tr></table>"),
                  {pictureFileName(p[0]), p[5]});
        html.line(QStringLiteral("<table width=\"300\"><tr><td>Name </td><td>%1</td></tr><tr><td>F.Name </td><td>%2</td></tr>"
                                 "<tr><td>GR.No:  </td><td>%3</td></tr><tr><td>Class: </td><td>%4-%5</td></tr>"
                                 "<tr><td>Arrears: </td><td>%6</td></tr></table></div>"),
                  {p[1], p[2], p[0], p[3], p[4], p[9].isNull() ? QVariant(0) : p[9]});
        // The row closes after each right card, and after the last card when the count is odd. For
        // example, with 3 pupils, i=0 opens, i=1 closes, and i=2 opens and closes.
        if (i % 2 == 1 || i + 1 == pupils.size())
            html.line(QStringLiteral("</div>"));
    }
    return html;
}

// An empty or non-numeric value gives the default of 4. A number outside the range is clamped, so
// "75" gives 50.
int slipBlankLines(Db& db)
{
    const Lookup v = Options::read(db, 21, Options::Column::Valu2);
    bool ok = false;
    const int n = v.text().trimmed().toInt(&ok);
    return ok ? std::clamp(n, 0, 50) : 4;
}

namespace {
// When Options::write reports false, the SysOP row is inserted with the value instead. The write
// or insert runs in one transaction.
void writeSlipOption(Db& db, int row, const QString& value)
{
    Transaction tx(db);
    if (!Options::write(db, row, Options::Column::Valu2, value))
        db.exec(QStringLiteral("insert into SysOP (SNO, Valu2) values (?, ?)"), {row, value});
    tx.commit();
}
} // namespace

// Unlike slipBlankLines, an out-of-range value is refused here rather than clamped.
void setSlipBlankLines(Db& db, const UserRights& rights, int lines)
{
    requireRight(rights, Section::ExaminationBasics, Right::Save);
    if (lines < 0 || lines > 50)
        throw Refusal(QStringLiteral("Blank Lines"), QStringLiteral("Blank lines must lie between 0 and 50."),
                      QStringLiteral("txtLines"));
    writeSlipOption(db, 21, QString::number(lines));
}

// Falls back to the school name in row 2, upper-cased, when row 22 is empty or only spaces.
QString examCardSchoolName(Db& db)
{
    const QString name = Options::text(db, 22, Options::Column::Valu2).trimmed();
    return name.isEmpty() ? Options::text(db, 2, Options::Column::Valu).trimmed().toUpper() : name;
}

// The name is stored trimmed and upper-cased, and is refused if empty or longer than 200
// characters.
void setExamCardSchoolName(Db& db, const UserRights& rights, const QString& name)
{
    requireRight(rights, Section::ExaminationBasics, Right::Save);
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty())
        throw Refusal(QStringLiteral("School Name"), QStringLiteral("Enter school Name, Please."), QStringLiteral("txtSchool"));
    checkLength(n, 200, QStringLiteral("School Name"), QStringLiteral("txtSchool"));
    writeSlipOption(db, 22, n);
}

// Lists the section's active pupils by roll number, then STID, under three caption rows for the
// exam, the class and section, and the subject.
ExamReportJob awardListReport(qint64 classId, qint64 secId, const QString& className, const QString& sectionName,
                              const QString& subject, const QString& examCaption)
{
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptAwardList"), QStringLiteral("Award List"));
    r.captionRow(QStringLiteral("Label3"), examCaption);
    r.captionRow(QStringLiteral("Label10"), QStringLiteral("Class : ") + className + QStringLiteral(" ( ") + sectionName +
                                                QStringLiteral(" )"));
    r.captionRow(QStringLiteral("Label1"), QStringLiteral("Subject: ") + subject);
    r.columns({{QStringLiteral("Roll No"), 1000, report::FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("STID"), 900, report::FieldFormat::integer()},
               {QStringLiteral("Name"), 3000},
               {QStringLiteral("Father Name"), 3000},
               {QStringLiteral("Marks"), 1200}},
              300);
    // Marks is selected as an empty string, so the column prints blank for every pupil.
    return {r,
            {QStringLiteral("select RollNo, sTID as STID, Name, FName, '' as Marks from Student where ClassID = ? and SecID = ? "
                            "and ACT = 1 order by RollNo, sTID"),
             {classId, secId}}};
}

} // namespace school::exams
