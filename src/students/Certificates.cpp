/*
 * Builds printable certificates as a report layout plus the data rows that fill it: school
 * leaving, character, birth, sports and "to whom it may concern" for pupils, and experience
 * certificates for staff. The file also builds the search queries that list pupils and staff.
 * Layout positions are in twips. certPair and certFilled place a caption and an underlined blank
 * and return where the blank ends, so several can be chained on one line. certHeader and
 * certSignatures add the school header, the photograph and the signatures. A field names its value
 * by column index, so each select's column order must match the indices used in its layout.
 * runCertificate hands layout and rows to RunLayout.
 */
#include "students/Certificates.h"

#include "core/Options.h"
#include "reports/NumberInWords.h"
#include "reports/ReportHeader.h"
#include "reports/ReportRun.h"
#include "students/AdmissionPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>

namespace school::students {

using namespace school::report;

namespace {

// Every prose line is 420 twips high, and its underline is drawn 60 twips above the bottom of the
// line.
constexpr int kCertLine = 420;   // one line of certificate prose with its spacing
// Gives dates such as 05-Mar-2016.
const QString kDay = QStringLiteral("dd-MMM-yyyy");

QImage certImage(const QByteArray& bytes)
{
    // Empty bytes, and bytes Qt cannot decode, both give a null image.
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

QString englishDate(const QDate& d)
{
    // The English locale keeps month abbreviations the same whatever the system language.
    return QLocale(QLocale::English).toString(d, kDay);
}

// The width a caption of the certificate's prose takes, in twips, with a little air after it.
int captionTwips(const QString& text, double pointSize)
{
    QImage device(1, 1, QImage::Format_RGB32);
    // Setting the resolution to twips per inch (one inch is 0.0254 m) makes one device pixel equal
    // one twip, so the font metrics below come out in twips.
    device.setDotsPerMeterX(qRound(kTwipsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(kTwipsPerInch / 0.0254));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pointSize);
    // Adds 8% and then 150 twips. A caption measured at 2000 twips takes 2160 + 150 = 2310.
    return int(QFontMetricsF(f, &device).horizontalAdvance(text) * 1.08) + 150;
}

// Where a caption ends and its blank begins: the caption's own width at least, the blank ending
// where it was planned (x + captionWidth + fieldWidth) unless that leaves it too short.
std::pair<int, int> certBlank(const QString& caption, int x, int captionWidth, int fieldWidth)
{
    // The caption gets its planned width or its measured width, whichever is larger. With x = 0, a
    // planned width of 1100 and a field of 2000, a caption measured at 900 keeps 1100 and 2000.
    // One measured at 1500 gets 1500, and its blank is max(3100 − 1500, 1700) = 1700, ending at
    // 3200, 100 twips past the planned end.
    const int cw = std::max(captionWidth, captionTwips(caption, 11));
    const int end = x + captionWidth + fieldWidth;
    return {cw, std::max(end - x - cw, 1700)};
}

// A caption followed by a field underlined as a blank filled in.
int certPair(Band& band, const QString& caption, const ColumnRef& column, int x, int y, int captionWidth, int fieldWidth,
             const FieldFormat& format = {})
{
    const auto [cw, fw] = certBlank(caption, x, captionWidth, fieldWidth);
    band.label(caption, x, y, cw, kCertLine).fontSize(11);
    // `column` indexes the certificate's row query. The value prints bold over the underline drawn
    // next.
    band.field(column, x + cw, y, fw, kCertLine, format).fontSize(11).bold();
    band.line(x + cw, y + kCertLine - 60, x + cw + fw, y + kCertLine - 60);
    // The returned x is where the next item on the same line starts, plus whatever gap the caller
    // adds.
    return x + cw + fw;
}

// A caption followed by a label the program fills (blank underlined).
int certFilled(Band& band, const QString& caption, const QString& name, const QString& text, int x, int y,
               int captionWidth, int fieldWidth)
{
    const auto [cw, fw] = certBlank(caption, x, captionWidth, fieldWidth);
    band.label(caption, x, y, cw, kCertLine).fontSize(11);
    // The text is fixed when the layout is built, not read from the rows.
    band.label(text, x + cw, y, fw, kCertLine).named(name).fontSize(11).bold();
    band.line(x + cw, y + kCertLine - 60, x + cw + fw, y + kCertLine - 60);
    return x + cw + fw;
}

// The principal's signature (`Prpl`, row 2) and, when asked, the admission in-charge's (`adm`,
// row 3), each printed when its switch is on, with their captions under them.
void certSignatures(Db& db, Band& band, int y, int left, int right, bool admission)
{
    const int w = 2400;
    if (admission) {
        // Options row 3 with CHK = 1 prints the admission in-charge's signature image. The line
        // and caption under it print either way.
        if (Options::number(db, 3, Options::Column::CHK) == 1)
            band.picture(QStringLiteral("adm"), left, y, w, 700, certImage(Options::picture(db, 3)));
        band.line(left, y + 760, left + w, y + 760);
        band.label(QStringLiteral("Admission Incharge"), left, y + 800, w).bold().align(Align::Center);
    }
    if (Options::number(db, 2, Options::Column::CHK) == 1)
        band.picture(QStringLiteral("Prpl"), right - w, y, w, 700, certImage(Options::picture(db, 2)));
    band.line(right - w, y + 760, right, y + 760);
    band.label(QStringLiteral("Principal"), right - w, y + 800, w).bold().align(Align::Center);
    // The band grows to hold the signatures: 700 twips of picture, then the line and caption below
    // it.
    band.height = std::max(band.height, y + 1200);
}

// The school's header with the title, and the photograph `image2` at its right.
void certHeader(Db& db, ReportLayout& r, const QByteArray& photo)
{
    r.schoolHeader();
    Band& h = r.reportHeader;
    if (auto* t = h.find(QStringLiteral("lblTitle")))
        t->fontSize(18);
    const int w = r.page.printableWidth();
    // The photograph is 1300 × 1500 twips, flush with the right edge of the printable width.
    h.picture(QStringLiteral("image2"), w - 1300, 0, 1300, 1500, certImage(photo)).boxed();
    // Keep the header lines clear of the photograph.
    for (const char* n : {"Lbsc", "Lbadr", "Lbph"})
        if (auto* it = h.find(QString::fromLatin1(n)))
            it->width = stretch(1400);
    // At least 1800 twips high, so the 1500-twip photograph fits inside the header.
    h.height = std::max(h.height, 1800);
    SetReportHeader(db, r);
}

QString admissionColumnOnView(int choice)
{
    // Used for the QStudent view. Choice 3 gives "ADNo3"; 0, negative values and anything above 5
    // give "StID".
    return choice <= 0 || choice > 5 ? QStringLiteral("StID") : QStringLiteral("ADNo%1").arg(choice);
}

QString optionText(Db& db, int row)
{
    return Options::text(db, row, Options::Column::Valu).trimmed();
}

ReportTable oneRow(const QString& column, const QVariant& value)
{
    // A table with one column and one row holding `value`.
    ReportTable t;
    t.columns = {column};
    t.rows.push_back({value});
    return t;
}

} // namespace

QString certificateCaption(CertificateKind kind)
{
    switch (kind) {
    case CertificateKind::SchoolLeaving: return QStringLiteral("School Leaving Certificate");
    case CertificateKind::Character: return QStringLiteral("Character Certificate");
    case CertificateKind::Sports: return QStringLiteral("Sports Certificate");
    case CertificateKind::Birth: return QStringLiteral("Birth Certificate");
    case CertificateKind::ToWhom: return QStringLiteral("To Whom it may concern");
    }
    // Reached only for a value outside the five kinds; the caption is then empty.
    return {};
}

CertificateKind certificateKindOf(int number)
{
    // The number is cast straight to the enum, so it relies on the enumerators' own values.
    // Anything outside 1 to 5 gives SchoolLeaving.
    return number >= 1 && number <= 5 ? CertificateKind(number) : CertificateKind::SchoolLeaving;
}

QStringList admissionNumberChoices()
{
    // The list index is the choice number that admissionNumberColumn and admissionColumnOnView
    // take: 0 is StID, 1 to 5 are AdNo 1 to 5.
    return {QStringLiteral("StID"), QStringLiteral("AdNo 1"), QStringLiteral("AdNo 2"), QStringLiteral("AdNo 3"),
            QStringLiteral("AdNo 4"), QStringLiteral("AdNo 5")};
}

QString admissionNumberColumn(int choice)
{
    // Qualified with Student because the queries that use it join Sect and Classes, which have
    // columns of their own.
    return choice <= 0 || choice > 5 ? QStringLiteral("Student.sTID") : QStringLiteral("Student.ADNo%1").arg(choice);
}

std::optional<Query> certificateSearchQuery(const CertificateSearch& s)
{
    const QString text = s.text.trimmed();
    // When the three-letter option is on, text shorter than three characters after trimming gives
    // no query. Without the option, empty text lists the whole session.
    if (s.firstThreeLetters && text.size() < 3)
        return std::nullopt;
    QString sql = QStringLiteral(
        "select Student.sTID as StID, Student.ADNo1, Student.ADNo2, Student.ADNo3, Student.ADNo4, Student.ADNo5, "
        "Student.RegNo, Student.Name, Student.FName, Student.Gender, Student.DoB as DOB, Student.DOA, Student.Address, "
        "Student.Contact, Student.SLC, Classes.Name as Class, Sect.NAME as Sec, Student.SchSession, Student.RollNo "
        "from Student inner join Sect on Student.SecID = Sect.SecID inner join Classes on Sect.ClassID = Classes.ClassID "
        "where ");
    if (s.kind == CertificateKind::SchoolLeaving)
        sql += QStringLiteral("Student.ACT = 0 and ");
    sql += QStringLiteral("Student.SchSession = ?");
    QVariantList binds{s.session};
    if (!text.isEmpty()) {
        QString column;
        switch (s.field) {
        case CertificateSearchField::Name: column = QStringLiteral("Student.Name"); break;
        case CertificateSearchField::FatherName: column = QStringLiteral("Student.FName"); break;
        case CertificateSearchField::ClassName: column = QStringLiteral("Classes.Name"); break;
        case CertificateSearchField::Address: column = QStringLiteral("Student.Address"); break;
        }
        // Compares the lowercased column with the pattern from likeContains, using '!' as the
        // escape character of the like.
        sql += QStringLiteral(" and lower(%1) like ? escape '!'").arg(column);
        binds << likeContains(text);
    }
    // Ordering by ID after name keeps pupils with the same name in a fixed order.
    sql += QStringLiteral(" order by Student.Name, Student.sTID");
    return Query{sql, binds};
}

bool useFirstThreeLetters(Db& db)
{
    // Options row 7 with CHK = 1 turns on the three-letter minimum of certificateSearchQuery.
    return Options::number(db, 7, Options::Column::CHK) == 1;
}

void setUseFirstThreeLetters(Db& db, const UserRights& rights, bool on)
{
    requireRight(rights, Section::AdmissionWithdrawal, Right::Edit);
    Options::write(db, 7, Options::Column::CHK, on ? 1 : 0);
}

QStringList certificateSessions(Db& db)
{
    QStringList out;
    // Sessions come in SNID order.
    for (const QVariant& v : db.column(QStringLiteral("select SchSession from Sessions order by SNID")))
        out << v.toString();
    return out;
}

QString dateInWords(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Day and year are spelled by NumberInWords with runs of spaces collapsed; the month is its
    // English full name. 5 March 2016 becomes the words for five, then "March", then the words for
    // the year. An invalid date gives "".
    return NumberInWords(qint64(date.day())).simplified() + QLatin1Char(' ') +
           QLocale(QLocale::English).standaloneMonthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           NumberInWords(qint64(date.year())).simplified();
}

QString toWhomText(const QString& name, const QString& gender, const QString& father, const QString& className,
                   const QString& schoolName)
{
    // The trimmed gender is compared without regard to letter case. Only "Male" gives "S/O"; any
    // other value, blank included, gives "D/O".
    const bool male = gender.trimmed().compare(QStringLiteral("Male"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("It is certified that ") + name + QLatin1Char(' ') +
           (male ? QStringLiteral("S/O ") : QStringLiteral("D/O ")) + father + QStringLiteral(" is studying in class ") +
           className + QStringLiteral(" in our institute, ") + schoolName + QLatin1Char('.');
}

bool certificatePupilExists(Db& db, qint64 stid)
{
    return CountRows(db, QStringLiteral("Student"), QStringLiteral("sTID = ?"), {stid}) > 0;
}

Certificate schoolLeavingCertificate(Db& db, qint64 stid, int admissionChoice, int institutionCode, const QDate& today)
{
    const QString adm = admissionNumberColumn(admissionChoice);
    const Lookup dob = db.lookup(QStringLiteral("select DoB from Student where sTID = ?"), {stid});
    // The date of birth is read separately because its words go into a fixed label, not a field.
    const QString dobWords = dateInWords(toDate(dob.value));
    // The latest withdrawal of the pupil: one certificate even when he left twice.
    const QString from = QStringLiteral(
        " from Student inner join Withdraw on Withdraw.STID = Student.sTID "
        "inner join Sect on Sect.SecID = Student.SecID inner join Classes on Classes.ClassID = Sect.ClassID "
        "where Student.sTID = ? and Withdraw.SNO = (select max(w2.SNO) from Withdraw w2 where w2.STID = Student.sTID)");
    // Column indices 0 to 8: admission number, RegNo, Name, FName, DOA, AdmClass, DOW, class name,
    // DOB. The layout's certPair calls use these numbers.
    const QString certColumns = adm + QStringLiteral(", Student.RegNo, Student.Name, Student.FName, Student.DOA, "
                                                     "Student.AdmClass, Withdraw.DOW, Classes.Name as Clas, Student.DoB as DOB");
    const FieldFormat date = FieldFormat::date(kDay);
    // Institution code 32 gets the rptSLC32 layout: portrait, no header or photograph of its own,
    // no counterfoil, colons after two captions, and a "%D" print-date label. Every other code
    // gets a landscape page with a counterfoil.
    const bool is32 = institutionCode == 32;

    Certificate c{ReportLayout(is32 ? QStringLiteral("rptSLC32") : QStringLiteral("rptSLC"),
                               QStringLiteral("School Leaving Certificate")),
                  {}};
    ReportLayout& r = c.layout;
    r.page.paper = QPageSize::A4;
    if (!is32)
        r.page.orientation = QPageLayout::Landscape;
    Band& d = r.detail;
    const int width = r.page.printableWidth();
    const int left = is32 ? 0 : 4700;        // the certificate; the counterfoil is left of it
    const int w = width - left;
    int y = 0;

    if (!is32) {
        // The certificate's own header in the detail band: logo, school, address, phone, photograph.
        d.picture(QStringLiteral("image1"), left, 0, 1200, 1200, certImage(Options::picture(db, 1)));
        QString school = optionText(db, 2);
        const QString city = optionText(db, 19);
        if (!city.isEmpty())
            school += QLatin1Char(' ') + city;
        d.label(school.toUpper(), left + 1300, 0, w - 2800, 450).named(QStringLiteral("Lbsc")).bold().fontSize(16)
            .align(Align::Center);
        d.label(optionText(db, 6), left + 1300, 450, w - 2800).named(QStringLiteral("Lbadr")).fontSize(10).align(Align::Center);
        d.label(optionText(db, 4), left + 1300, 750, w - 2800).named(QStringLiteral("Lbph")).fontSize(10).align(Align::Center);
        d.picture(QStringLiteral("image2"), width - 1300, 0, 1300, 1500, certImage(loadPicture(db, stid))).boxed();
        y = 1250;
    }
    // In landscape the title stops 1400 twips short of the edge, leaving room for the 1300-twip
    // photograph.
    d.label(QStringLiteral("School Leaving Certificate"), left, y, w - (is32 ? 0 : 1400), 500).named(QStringLiteral("lblTitle"))
        .bold().underline().fontSize(18).align(Align::Center);
    y += 700;
    certPair(d, QStringLiteral("Reg. No:"), 1, left, y, 1100, 2000);
    // Column 0, the chosen admission number, sits on the right of the same line as Reg. No.
    certPair(d, QStringLiteral("Admission #"), 0, left + w - 3800, y, 1800, 2000);
    y += kCertLine + 150;
    certPair(d, QStringLiteral("This is to certify that Mr./Miss"), 2, left, y, 3400, w - 3400);
    y += kCertLine + 80;
    certPair(d, QStringLiteral("Son/Daughter of Mr."), 3, left, y, 2200, w - 2200);
    y += kCertLine + 80;
    int x = certPair(d, is32 ? QStringLiteral("was admitted to this school on :") : QStringLiteral("was admitted to this school on"),
                     4, left, y, 3400, 1900, date);
    // The class pair starts 100 twips after the date blank. Its field, left + w − x − 1100, takes
    // what remains after that gap and its planned 1000-twip caption, so the blank ends at the
    // certificate's right edge.
    certPair(d, is32 ? QStringLiteral("in class :") : QStringLiteral("in class"), 5, x + 100, y, 1000, left + w - x - 1100);
    y += kCertLine + 80;
    x = certPair(d, QStringLiteral("He/She left this school on"), 6, left, y, 2900, 1900, date);
    certPair(d, QStringLiteral("while studying in /promoted to class"), 7, x + 100, y, 3700, left + w - x - 3800);
    y += kCertLine + 80;
    // The character is always printed as "Good".
    certFilled(d, QStringLiteral("His/her character during this school was"), QStringLiteral("lblCharacter"),
               QStringLiteral("Good"), left, y, 4200, 1700);
    y += kCertLine + 80;
    certPair(d, QStringLiteral("His/her Date of Birth according to the school Record is"), 8, left, y, 5600, 1900, date);
    y += kCertLine + 80;
    certFilled(d, QStringLiteral("in words"), QStringLiteral("Label13"), dobWords, left, y, 1000, w - 1000);
    y += kCertLine + 150;
    if (is32) {
        // Only this layout leaves the date to the "%D" text; the other prints today's date, fixed
        // when the layout is built.
        d.label(QStringLiteral("Print Date: %D"), left, y, 3500).named(QStringLiteral("lblPrintDate"));
    } else {
        d.label(QStringLiteral("Printed Date"), left, y, 1400).bold();
        d.label(englishDate(today), left + 1400, y, 1800).named(QStringLiteral("Label11"));
    }
    // The only certificate in this file with the admission in-charge's signature beside the
    // principal's is this one, along with character and birth.
    certSignatures(db, d, y + 300, left, left + w, true);

    if (!is32) {
        // The counterfoil the school keeps, with a cut line beside it.
        const int cw = 4300;
        int cy = 0;
        d.label(optionText(db, 2) + QLatin1Char(' ') + optionText(db, 6), 0, cy, cw, 600).named(QStringLiteral("Label12"))
            .bold().grow().align(Align::Center);
        cy += 700;
        d.label(QStringLiteral("School Leaving Certificate"), 0, cy, cw).bold().underline().align(Align::Center);
        cy += 450;
        // Each counterfoil row is a caption 1600 twips wide and a field from the same row, then
        // moves down 380 twips.
        const auto foil = [&](const QString& caption, int column, const FieldFormat& fmt = {}) {
            d.label(caption, 0, cy, 1600).bold();
            d.field(column, 1600, cy, cw - 1600, kRowHeight, fmt);
            cy += 380;
        };
        // Columns 9 to 16 are the second copy of the pupil's values, which the query appends only
        // for this layout.
        foil(QStringLiteral("Adm #"), 9);
        foil(QStringLiteral("Name:"), 10);
        foil(QStringLiteral("Father's Name:"), 11);
        foil(QStringLiteral("Admn.Date:"), 12, date);
        foil(QStringLiteral("Class:"), 13);
        foil(QStringLiteral("Leaving Date:"), 14, date);
        foil(QStringLiteral("Present Class:"), 15);
        foil(QStringLiteral("Date of Birth:"), 16, date);
        cy += 200;
        d.label(QStringLiteral("Printed Date"), 0, cy, 1600).bold();
        d.label(englishDate(today), 1600, cy, 1800).named(QStringLiteral("Label23"));
        cy += 900;
        d.line(cw - 2200, cy, cw, cy);
        d.label(QStringLiteral("Principal"), cw - 2200, cy + 40, 2200).bold().align(Align::Center);
        // The cut line at 4500 lies between the counterfoil (0 to 4300) and the certificate (from
        // 4700). It runs to the detail band's height or 400 past the counterfoil's end, whichever
        // is lower on the page.
        d.line(4500, 0, 4500, std::max(d.height, cy + 400));   // cut here
    }

    QString sql = QStringLiteral("select ") + certColumns;
    if (!is32)
        sql += QStringLiteral(", ") + adm + QStringLiteral(", Student.Name, Student.FName, Student.DOA, Student.AdmClass, "
                                                          "Withdraw.DOW, Classes.Name as Clas, Student.DoB as Exp1");
    sql += from;
    // The inner join with Withdraw leaves no row for a pupil who was never withdrawn.
    c.rows = ReportTable::fromQuery(db, sql, {stid});
    return c;
}

Certificate characterCertificate(Db& db, qint64 stid, int admissionChoice, const QString& rollNo)
{
    Certificate c{ReportLayout(QStringLiteral("rptCharacter"), QStringLiteral("CHARACTER CERTIFICATE")), {}};
    ReportLayout& r = c.layout;
    r.page.orientation = QPageLayout::Landscape;
    certHeader(db, r, loadPicture(db, stid));
    const QString session = db.lookup(QStringLiteral("select SchSession from Student where sTID = ?"), {stid}).text();
    // The session is read separately and printed under the title as fixed text.
    r.reportHeader.textRow(QStringLiteral("lblSession"), QStringLiteral("Session : ") + session, Align::Center).bold();

    Band& d = r.detail;
    const int w = r.page.printableWidth();
    int y = 300;
    certPair(d, QStringLiteral("This is to certify that Mr./ Miss"), 0, 0, y, 3500, w - 3500);
    y += kCertLine + 100;
    certPair(d, QStringLiteral("Son/Daughter of Mr."), 1, 0, y, 2200, w - 2200);
    y += kCertLine + 100;
    int x = certPair(d, QStringLiteral("Admission. No:"), 2, 0, y, 1700, 1800);
    // The roll number comes from the caller as fixed text, trimmed, and is not read from the row
    // query.
    x = certFilled(d, QStringLiteral("Roll No:"), QStringLiteral("Label6"), rollNo.trimmed(), x + 200, y, 1000, 1200);
    x = certPair(d, QStringLiteral("Class:"), 3, x + 200, y, 800, 2600);
    // The section blank fills to the page edge: w − x − 1200 is what remains after the 200-twip
    // gap and the 1000-twip caption.
    certPair(d, QStringLiteral("Section:"), 4, x + 200, y, 1000, w - x - 1200);
    y += kCertLine + 100;
    d.label(QStringLiteral("has been"), 0, y, 1000, kCertLine).fontSize(11);
    d.label(QStringLiteral("a regular student of  this institution. He /She bears good moral character."), 1000, y, w - 1000,
            kCertLine)
        .fontSize(11);
    certSignatures(db, d, y + 1000, 0, w, true);

    const QString adm = admissionColumnOnView(admissionChoice);
    c.rows = ReportTable::fromQuery(
        db, QStringLiteral("select Name, FName, %1, ClassName, SecName, RollNo from QStudent where StID = ?").arg(adm), {stid});
    return c;
}

Certificate birthCertificate(Db& db, qint64 stid, int admissionChoice)
{
    Certificate c{ReportLayout(QStringLiteral("rptBirthCer"), QStringLiteral("BIRTH CERTIFICATE")), {}};
    ReportLayout& r = c.layout;
    certHeader(db, r, loadPicture(db, stid));
    const Lookup dob = db.lookup(QStringLiteral("select DoB from Student where sTID = ?"), {stid});

    Band& d = r.detail;
    const int w = r.page.printableWidth();
    int y = 400;
    certPair(d, QStringLiteral("This is to certify that  Mr./Miss"), 0, 0, y, 3500, w - 3500);
    y += kCertLine + 120;
    certPair(d, QStringLiteral("Son/Daughter of Mr."), 1, 0, y, 2200, w - 2200);
    y += kCertLine + 120;
    certPair(d, QStringLiteral("has been a regular student of this institution of class"), 2, 0, y, 5400, w - 5400);
    y += kCertLine + 120;
    certPair(d, QStringLiteral("under Admission No:"), 3, 0, y, 2200, 2400);
    y += kCertLine + 120;
    certPair(d, QStringLiteral("According to school record  his/her date of birth is"), 4, 0, y, 5200, 2200,
             FieldFormat::date(kDay));
    y += kCertLine + 120;
    // The date in words uses the DoB read above, not the DOB column of the rows.
    certFilled(d, QStringLiteral("in words"), QStringLiteral("Label13"), dateInWords(toDate(dob.value)), 0, y, 1000, w - 1000);
    certSignatures(db, d, y + 1200, 0, w, true);

    const QString adm = admissionColumnOnView(admissionChoice);
    c.rows = ReportTable::fromQuery(
        db, QStringLiteral("select Name, FName, ClassName, %1, DOB from QStudent where StID = ?").arg(adm), {stid});
    return c;
}

Certificate sportsCertificate(Db& db, qint64 stid, const SportsWording& s)
{
    Certificate c{ReportLayout(QStringLiteral("rptSportCert"), QStringLiteral("SPORTS CERTIFICATE")), {}};
    ReportLayout& r = c.layout;
    r.page.orientation = QPageLayout::Landscape;
    certHeader(db, r, loadPicture(db, stid));

    Band& d = r.detail;
    const int w = r.page.printableWidth();
    int y = 300;
    // Every value of the sports certificate is fixed text taken from `s`; nothing is read from the
    // row query.
    certFilled(d, QStringLiteral("This is to certify that Mr./ Miss"), QStringLiteral("Label2"), s.name, 0, y, 3500, w - 3500);
    y += kCertLine + 100;
    int x = certFilled(d, QStringLiteral("Son/Daughter of Mr."), QStringLiteral("Label7"), s.fatherName, 0, y, 2200, 5200);
    x = certFilled(d, QStringLiteral("Class:"), QStringLiteral("Label8"), s.className, x + 200, y, 800, 2600);
    certFilled(d, QStringLiteral("Section:"), QStringLiteral("Label9"), s.section, x + 200, y, 1000, w - x - 1200);
    y += kCertLine + 100;
    x = certFilled(d, QStringLiteral("He/She has actively participated in the"), QStringLiteral("Label10"), s.competition, 0, y,
                   4300, w - 4300 - 1500);
    d.label(QStringLiteral("compitition"), x + 100, y, 1400, kCertLine).fontSize(11);
    y += kCertLine + 100;
    certFilled(d, QStringLiteral("In Recognition of the best and meritorious rendered by him / her as a member /Player"),
               QStringLiteral("Label11"), s.role, 0, y, 8800, w - 8800);
    y += kCertLine + 100;
    certFilled(d, QStringLiteral("During Session:"), QStringLiteral("Label12"), s.session, 0, y, 1800, 2000);
    // Only the principal signs; the admission in-charge's place is left out.
    certSignatures(db, d, y + 900, 0, w, false);

    // The query gives one row when the pupil exists and none otherwise.
    c.rows = ReportTable::fromQuery(db, QStringLiteral("select sTID from Student where sTID = ?"), {stid});
    return c;
}

Certificate toWhomCertificate(Db& db, qint64 stid, const QString& text, const QDate& today)
{
    Certificate c{ReportLayout(QStringLiteral("rptToWhom"), QStringLiteral("To whom it may concern")), {}};
    ReportLayout& r = c.layout;
    certHeader(db, r, loadPicture(db, stid));

    Band& d = r.detail;
    const int w = r.page.printableWidth();
    d.label(QStringLiteral("Dated : ") + englishDate(today), w - 3200, 200, 3200).named(QStringLiteral("Label5"))
        .align(Align::Right);
    d.label(text, 0, 900, w, 1800).named(QStringLiteral("Label4")).fontSize(12).grow();
    d.label(QStringLiteral("Thank You !"), 0, 3000, 3000).fontSize(11);
    d.label(QStringLiteral("Sincerely,"), 0, 3500, 3000).fontSize(11);
    certSignatures(db, d, 4100, 0, w, false);

    // One row with SNO = 1 when the pupil exists. Otherwise the table has the SNO column and no
    // rows.
    if (certificatePupilExists(db, stid))
        c.rows = oneRow(QStringLiteral("SNO"), 1);
    else
        c.rows.columns = {QStringLiteral("SNO")};
    return c;
}

// ---- staff ---------------------------------------------------------------------------------

Query staffSearchQuery(const StaffSearch& s)
{
    QString sql = QStringLiteral(
        "select Emp.EID, Emp.Name, Emp.FName, Emp.Gender, Emp.PhNo, Emp.Address, Emp.BPS, StaffCateg.CategName, "
        "Designations.Designation, Emp.DOA, Emp.DORet "
        "from Emp inner join Designations on Emp.Dgid = Designations.DgID inner join StaffCateg on Emp.CID = StaffCateg.CID "
        "where 1 = 1");
    QVariantList binds;
    // Any other activity value adds no filter.
    if (s.activity == StaffActivity::Active)
        sql += QStringLiteral(" and Emp.ACT = 1");
    else if (s.activity == StaffActivity::NonActive)
        sql += QStringLiteral(" and Emp.ACT = 0");
    if (s.gender != StaffGender::All) {
        sql += QStringLiteral(" and Emp.Gender = ?");
        // The gender is bound as the exact text "Male" or "Female".
        binds << (s.gender == StaffGender::Male ? QStringLiteral("Male") : QStringLiteral("Female"));
    }
    // Name and address filters use the trimmed text; blank text adds no filter.
    if (!s.name.trimmed().isEmpty()) {
        sql += QStringLiteral(" and lower(Emp.Name) like ? escape '!'");
        binds << likeContains(s.name.trimmed());
    }
    if (!s.address.trimmed().isEmpty()) {
        sql += QStringLiteral(" and lower(Emp.Address) like ? escape '!'");
        binds << likeContains(s.address.trimmed());
    }
    sql += QStringLiteral(" order by Emp.Name, Emp.EID");
    return {sql, binds};
}

ExperienceWording experienceWording(const QString& gender, const QString& name, const QString& fatherName,
                                    const QString& designation, const QDate& joined, const QDate& retired)
{
    const bool male = gender.trimmed().compare(QStringLiteral("Male"), Qt::CaseInsensitive) == 0;
    ExperienceWording w;
    w.opening = male ? QStringLiteral("This is to Certify that Mr.") : QStringLiteral("This is to Certify that Mst.");
    w.relation = male ? QStringLiteral("son of:") : QStringLiteral("doughter of:");
    w.name = name;
    w.fatherName = fatherName;
    w.designation = designation;
    const QString from = englishDate(joined);
    // With no valid retirement date the period ends "till Date". Both dates are formatted like
    // 05-Mar-2016.
    w.period = retired.isValid() ? from + QStringLiteral("   till   ") + englishDate(retired)
                                 : from + QStringLiteral("   till Date");
    if (male) {
        w.remark1 = QStringLiteral("He is hard working, talented, punctual and dedicated to his job. He has command on his subjects.");
        w.remark2 = QStringLiteral("We acknowlwdge his devotion and dedication towards duties and I wish him all successes in his "
                                   "future life.");
    } else {
        w.remark1 = QStringLiteral("She is hard working, talented, punctual and dedicated to her job. She has command on her subjects.");
        w.remark2 = QStringLiteral("We acknowlwdge her devotion and dedication towards duties and I wish her all successes in her "
                                   "future life.");
    }
    return w;
}

std::optional<ExperienceWording> experienceWordingFor(Db& db, qint64 eid)
{
    // The left join keeps an employee without a designation; the designation then reads as empty.
    // staffSearchQuery's inner joins leave such an employee out.
    const auto rows = db.rows(QStringLiteral("select Emp.Gender, Emp.Name, Emp.FName, Designations.Designation, Emp.DOA, "
                                             "Emp.DORet from Emp left join Designations on Designations.DgID = Emp.Dgid "
                                             "where Emp.EID = ?"),
                              {eid});
    // An unknown EID gives no wording.
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    return experienceWording(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), toDate(r[4]),
                             toDate(r[5]));
}

QByteArray staffPhotograph(Db& db, qint64 eid)
{
    const Lookup pic = db.lookup(QStringLiteral("select Picture from EmpPic where EID = ?"), {eid});
    return pic.hasValue() ? pic.value.toByteArray() : QByteArray();
}

Certificate experienceCertificate(Db& db, const UserRights& rights, qint64 eid, const ExperienceWording& wording,
                                  bool headings)
{
    // Needs the View right of "Staff Accounts" before anything is built.
    requireRight(rights, Section::StaffAccounts, Right::View);
    Certificate c{ReportLayout(QStringLiteral("rptExpCert"), QStringLiteral("EXPERIENCE CERTIFICATE")), {}};
    ReportLayout& r = c.layout;
    certHeader(db, r, staffPhotograph(db, eid));
    if (!headings)
        for (const char* n : {"Lbsc", "Lbadr", "Lbph", "image1", "image2"})
            r.setVisible(QString::fromLatin1(n), false);

    Band& d = r.detail;
    const int w = r.page.printableWidth();
    int y = 400;
    // Each line has a caption of fixed width, a bold value filling the rest of the page width, and
    // an underline, then moves down 540 twips.
    const auto line = [&](const QString& capName, const QString& caption, int capWidth, const QString& valName,
                          const QString& value) {
        d.label(caption, 0, y, capWidth, kCertLine).named(capName).fontSize(11);
        d.label(value, capWidth, y, w - capWidth, kCertLine).named(valName).fontSize(11).bold();
        d.line(capWidth, y + kCertLine - 60, w, y + kCertLine - 60);
        y += kCertLine + 120;
    };
    line(QStringLiteral("Lb1"), wording.opening, 3200, QStringLiteral("LName"), wording.name.toUpper());
    line(QStringLiteral("Lb5"), wording.relation, 1500, QStringLiteral("LFName"), wording.fatherName.toUpper());
    line(QStringLiteral("Lb2"), QStringLiteral("has been working as a "), 2500, QStringLiteral("LDesig"),
         wording.designation.toUpper());
    line(QStringLiteral("Lb6"), QStringLiteral(" in this institution since"), 2800, QStringLiteral("LDate"),
         wording.period.trimmed());
    y += 200;
    d.label(wording.remark1, 0, y, w, 700).named(QStringLiteral("Lb3")).fontSize(11).grow();
    y += 800;
    d.label(wording.remark2, 0, y, w, 700).named(QStringLiteral("Lb4")).fontSize(11).grow();
    y += 1100;
    d.label(QStringLiteral("Date"), 0, y + 700, 800).bold();
    // Unlike the pupil certificates that take `today`, this date is the system date at build time.
    d.label(englishDate(QDate::currentDate()), 800, y + 700, 2000).named(QStringLiteral("lblDate"));
    // The signature block starts at y while the date sits 700 twips lower at the left. Without the
    // admission in-charge the left side stays free for it.
    certSignatures(db, d, y, 0, w, false);

    // One row when the employee exists, none otherwise.
    c.rows = ReportTable::fromQuery(db, QStringLiteral("select EID from Emp where EID = ?"), {eid});
    return c;
}

ReportDocument runCertificate(Db& db, const Certificate& certificate)
{
    // Renders the layout over its rows.
    return RunLayout(db, certificate.layout, certificate.rows);
}

} // namespace school::students
