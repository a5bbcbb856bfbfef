/*
 * Builds the layouts of the student screen's printed reports and pairs each layout with its select
 * statement and bound values in a StudentReport. runStudentReport then hands that triple to
 * RunReport to lay out pages. The helpers in the anonymous namespace place caption and field
 * pairs, ruled blank lines and the shared admission-form header on Bands. Each row moves a running
 * y down by kLine or a little more. Fields name columns of the paired select, either by name or by
 * ColumnRef position, so a layout and its query must change together. Options rows supply the
 * header text, the signature switches and the signature pictures.
 */
#include "students/StudentReports.h"

#include "reports/ReportRun.h"
#include "core/Options.h"
#include "students/AdmissionPicture.h"

#include <QDir>
#include <QFileInfo>

namespace school::students {

using namespace school::report;

namespace {

// Profile rows move y down by exactly this amount; the filled admission form adds 60 more per line
// and the blank form adds 120 more.
constexpr int kLine = 330;   // one line of a form with its spacing

// An empty byte array gives a null QImage without any decoding, so a pupil or option with no
// stored picture gets an empty picture item.
QImage imageOf(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

// The file in `folder` whose name matches `fileName` in any letter case; "" when none.
QString findInFolder(const QString& folder, const QString& fileName)
{
    // An empty folder returns early, because QDir treats an empty path as the current directory
    // and would otherwise search there.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Scans every file name and returns the first case-insensitive match in entryList order, so
    // SLCHeading.JPG or slcheading.jpg also match.
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return {};
}

// "Caption :" and the field under it to the right, on one line of the band.
void pair(Band& band, const QString& caption, const ColumnRef& column, int x, int y, int captionWidth, int fieldWidth,
          const FieldFormat& format = {})
{
    // The caption fills x to x+captionWidth and the field starts right after it at the same y,
    // left-aligned and kRowHeight tall; in the profile's left column, captions take 0–2250 and
    // fields 2250–4650.
    band.label(caption, x, y, captionWidth).bold();
    band.field(column, x + captionWidth, y, fieldWidth, kRowHeight, format).align(Align::Left);
}

// A caption and a ruled line to write on (the blank form).
void blankLine(Band& band, const QString& caption, int x, int y, int captionWidth, int lineWidth)
{
    band.label(caption, x, y, captionWidth).bold();
    // The rule sits 30 units above the row's bottom edge and runs lineWidth units to the right of
    // the caption.
    band.line(x + captionWidth, y + kRowHeight - 30, x + captionWidth + lineWidth, y + kRowHeight - 30);
}

// The header of the admission forms: monogram (image1), the heading picture when there is
// one, the two header lines and the title.
void formHeader(Db& db, ReportLayout& r, const QString& monoFolder, const QString& title)
{
    Band& h = r.reportHeader;
    // The monogram item image1 gets no image here; its 1200×1200 box at the left is what the title
    // below has to clear.
    h.picture(QStringLiteral("image1"), 0, 0, 1200, 1200);
    const QString heading = findInFolder(monoFolder, QStringLiteral("SLCHeading.jpg"));
    // A missing file gives an empty path, and an empty path gives a null image, so the header is
    // then laid out as if there were no heading picture.
    const QImage headingImage = heading.isEmpty() ? QImage() : QImage(heading);
    int y = 0;
    // With a heading picture, the two text lines move below it: y becomes 850, which is 50 units
    // under the 800-tall picture.
    if (!headingImage.isNull()) {
        h.picture(QStringLiteral("imgHeading"), 1300, 0, stretch(1300), 800, headingImage);
        y = 850;
    }
    h.label(admissionHeaderLine1(db), 1300, y, stretch(1300), 450).named(QStringLiteral("lblHead1")).bold().fontSize(16)
        .align(Align::Center);
    h.label(admissionHeaderLine2(db), 1300, y + 450, stretch(1300), 300).named(QStringLiteral("lblHead2")).fontSize(10)
        .align(Align::Center);
    // Keeps the title below both the monogram and the header lines. Without a heading y is 0, so
    // top is 1250. With one y is 850, so top is 1650, just under lblHead2's bottom at 850+450+300
    // = 1600.
    const int top = std::max(1250, y + 800);
    h.label(title, 0, top, kFullWidth, 400).named(QStringLiteral("lblTitle")).bold().underline().fontSize(14)
        .align(Align::Center);
    // Leaves 100 units under the 400-tall title, so the header is 1750 tall without the heading
    // picture and 2150 with it.
    h.height = top + 500;
}

QString optionValue(Db& db, int row)
{
    // Trims the Valu column of the given options row; the header-line logic below depends on a
    // blank row reading as an empty string.
    return Options::text(db, row, Options::Column::Valu).trimmed();
}

} // namespace

QString admissionHeaderLine1(Db& db)
{
    // The school's name from option row 2, upper-cased for the first header line.
    return optionValue(db, 2).toUpper();
}

QString admissionHeaderLine2(Db& db)
{
    // Joins the address (row 6) and city (row 19) without repeating the city. Address "12 Park
    // Road, Greentown" with city "greentown" gives the address alone, while "12 Park Road" gives
    // "12 Park Road, Greentown". With no address, the city alone is returned, and it may be empty.
    const QString address = optionValue(db, 6);
    const QString city = optionValue(db, 19);
    if (address.isEmpty())
        return city;
    if (city.isEmpty() || address.contains(city, Qt::CaseInsensitive))
        return address;
    return address + QStringLiteral(", ") + city;
}

StudentReport profileReport(Db& db, qint64 stid)
{
    // The detail band holds one pupil's fields beside his photograph; the main query set at the
    // end returns that pupil's QStudent row with his sibling group ID, which the nested sibling
    // list binds to.
    ReportLayout r(QStringLiteral("rptStdProfile"), QStringLiteral("Student Profile"));
    r.schoolHeader();

    Band& d = r.detail;
    const int photoW = 1700;
    // The photograph box starts at x 8766 and is 1700 wide and 2000 tall; the field columns stop
    // at 8600 so they stay left of it.
    d.picture(QStringLiteral("imgPhoto"), 8766, 0, photoW, 2000,
              imageOf(loadPicture(db, stid)))
        .boxed();
    const int cw = 2250;   // caption width
    const int fw = 2400;   // field width
    // The second column starts at 2250 + 2400 + 100 = 4750; its captions are 1500 wide and its
    // fields are 8600 − 4750 − 1500 = 2350 wide, ending at 8600.
    const int x2 = cw + fw + 100;
    int y = 0;
    // Lays one or two pairs at the current y and then moves y down by kLine. An empty second
    // caption leaves the right column blank. fmt1 applies to the left field and fmt2 to the right
    // one.
    const auto row = [&](const QString& c1, const ColumnRef& f1, const QString& c2, const ColumnRef& f2,
                         const FieldFormat& fmt1 = {}, const FieldFormat& fmt2 = {}) {
        pair(d, c1, f1, 0, y, cw, fw, fmt1);
        if (!c2.isEmpty())
            pair(d, c2, f2, x2, y, 1500, 8600 - x2 - 1500, fmt2);
        y += kLine;
    };
    const FieldFormat date = FieldFormat::date(QStringLiteral("dd-MMM-yyyy"));
    row(QStringLiteral("Student ID :"), "StID", QStringLiteral("S.No :"), "SNO", FieldFormat::integer(),
        FieldFormat::integer());
    row(QStringLiteral("Student Name :"), "Name", QStringLiteral("Gender :"), "Gender");
    row(QStringLiteral("Father Name :"), "FName", QStringLiteral("Religion :"), "Religion");
    row(QStringLiteral("Date of Birth :"), "DOB", QStringLiteral("Session :"), "SchSession", date);
    row(QStringLiteral("Date of Admission :"), "DOA", QStringLiteral("Admitted to :"), "AdmClass", date);
    row(QStringLiteral("Present Class :"), "ClassName", QStringLiteral("Section :"), "SecName");
    row(QStringLiteral("Guardian :"), "Guardian", QString(), {});
    row(QStringLiteral("Guardian Contact :"), "GRDContact", QString(), {});
    row(QStringLiteral("Father Occupation :"), "FOccupation", QString(), {});
    row(QStringLiteral("Contact Number :"), "Contact", QStringLiteral("Mobile :"), "CellNo");
    // The address gets a wider 8000-unit field on its own row.
    pair(d, QStringLiteral("Address :"), "Address", 0, y, cw, 8000);
    // pair adds the caption first and the field last, so back() is the address field; grow lets a
    // long address take more than one row.
    d.items.back().grow();
    y += kLine;
    row(QStringLiteral("Last School :"), "LastSchool", QStringLiteral("Last Class :"), "LastClass");
    // Thirteen rows give y = 13 × 330 = 4290, so the height is 4490; the 2200 floor keeps the
    // 2000-tall photograph inside the band if rows are ever removed.
    d.height = std::max(y + 200, 2200);

    // The sibling group under the pupil.
    ChildReport& sib = r.nested(QStringLiteral("select STID, Name, FName, ClassName || ' (' || upper(substr(SecName, 1, 1)) "
                                               "|| ')', substr(Gender, 1, 1), DoB from StdSibling where SBGID = ? "
                                               "order by DoB, STID"),
                                {ColumnRef("SBGID")});
    // The nested select lists the group bound to this row's SBGID column, showing the class as the
    // class name with the section's first letter in brackets and the gender as its first letter.
    sib.header.label(QStringLiteral("Brothers / Sisters studying in the school"), 0, 0, kFullWidth).bold().underline();
    sib.header.height = kLine;
    sib.columns({{QStringLiteral("ID"), 800, FieldFormat::integer()},
                 {QStringLiteral("Name"), 2600},
                 {QStringLiteral("Father Name"), 2600},
                 {QStringLiteral("Class"), 1800},
                 {QStringLiteral("G"), 500},
                 {QStringLiteral("D.O.B"), 1300, FieldFormat::date(QStringLiteral("dd-MM-yyyy"))}});
    // Set so that no sibling block is printed for a pupil whose group query returns no rows.
    sib.printWhenEmpty = false;

    // Signatures asked for by the options.
    Band& f = r.reportFooter;
    const int sy = 500;
    // A signature block is printed only when the CHK column of its options row is 1; the picture
    // comes from the same row, row 2 for the principal and row 3 for the admission in-charge.
    if (Options::number(db, 2, Options::Column::CHK) == 1) {
        f.picture(QStringLiteral("imgPrincipal"), 300, sy, 2200, 800, imageOf(Options::picture(db, 2)));
        f.label(QStringLiteral("Principal"), 300, sy + 850, 2200).bold().align(Align::Center);
    }
    if (Options::number(db, 3, Options::Column::CHK) == 1) {
        f.picture(QStringLiteral("imgAdmin"), 7000, sy, 2200, 800, imageOf(Options::picture(db, 3)));
        f.label(QStringLiteral("Admission In-charge"), 7000, sy + 850, 2200).bold().align(Align::Center);
    }
    r.pageNumbers();

    // The layout is moved into the result, so r must not be used after this; the only bound value
    // is the pupil's ID.
    StudentReport out{std::move(r), {}, {stid}};
    // SBGID is coalesced to 0 so a pupil outside any group still yields a number for the nested
    // query, and the left join keeps the pupil when no Sibling row exists.
    out.sql = QStringLiteral(
        "select QStudent.StID, QStudent.SNO, QStudent.AdmClass, QStudent.ClassName, QStudent.DOA, QStudent.SecName, "
        "QStudent.Name, QStudent.DOB, QStudent.Gender, QStudent.Religion, QStudent.FName, QStudent.Contact, "
        "QStudent.Guardian, QStudent.GRDContact, QStudent.FOccupation, QStudent.CellNo, QStudent.Address, "
        "QStudent.LastSchool, QStudent.LastClass, QStudent.SchSession, coalesce(Sibling.SBGID, 0) as SBGID "
        "from QStudent left join Sibling on Sibling.STID = QStudent.StID where QStudent.StID = ?");
    return out;
}

StudentReport admissionFormReport(Db& db, qint64 stid, int layoutNo, const QString& monoFolder)
{
    // Only layoutNo 2 selects the second form; 1 and any other value give the first.
    const bool second = layoutNo == 2;
    ReportLayout r(second ? QStringLiteral("rptAdmForm2") : QStringLiteral("rptAdmForm"),
                   QStringLiteral("Admission Form"));
    formHeader(db, r, monoFolder, QStringLiteral("ADMISSION FORM"));

    Band& d = r.detail;
    d.picture(QStringLiteral("imgPhoto"), 8566, 0, 1800, 2100, imageOf(loadPicture(db, stid))).boxed();
    const int cw = 2600;
    const int fw = 5600;
    int y = 0;
    const FieldFormat date = FieldFormat::date(QStringLiteral("dd-MMM-yyyy"));
    const FieldFormat words = FieldFormat::date(QStringLiteral("d MMMM yyyy"));
    // Lays one filled line: the caption, the field, and a rule 20 units above the row's bottom,
    // then moves y down by kLine + 60 = 390. A width of 0 means the default 5600-unit field.
    const auto line = [&](const QString& caption, const ColumnRef& col, const FieldFormat& fmt = {}, int width = 0) {
        pair(d, caption, col, 0, y, cw, width > 0 ? width : fw, fmt);
        d.line(cw, y + kRowHeight - 20, cw + (width > 0 ? width : fw), y + kRowHeight - 20);
        y += kLine + 60;
    };
    QString sql;
    if (!second) {
        line(QStringLiteral("Student ID :"), "StID", FieldFormat::integer(), 2000);
        line(QStringLiteral("Name of Student :"), "Name");
        line(QStringLiteral("Father's Name :"), "FName");
        line(QStringLiteral("Gender :"), "Gender", {}, 2000);
        line(QStringLiteral("Date of Birth :"), "DOB", date, 2500);
        // ColumnRef(5) is position 5 of the select below, counting from 0, which is DOB2, the copy
        // of DOB. This lets the same date print both as dd-MMM-yyyy and with the month spelled
        // out.
        line(QStringLiteral("Date of Birth (words) :"), ColumnRef(5), words);
        line(QStringLiteral("Residential Address :"), "Address");
        line(QStringLiteral("Father's Occupation :"), "FOccupation");
        line(QStringLiteral("Religion :"), "Religion", {}, 2500);
        line(QStringLiteral("Mobile Number :"), "CellNo", {}, 2500);
        line(QStringLiteral("Class Admitted to :"), "ClassName", {}, 2500);
        line(QStringLiteral("Previous Class :"), "LastClass", {}, 2500);
        line(QStringLiteral("Previous School :"), "LastSchool");
        line(QStringLiteral("Vehicle No. :"), "BusID", FieldFormat::integer(), 2000);
        line(QStringLiteral("Date of Admission :"), "DOA", date, 2500);
        // The order of the selected columns matters because of the positional ColumnRef above;
        // putting a column before DOB2 would shift what position 5 reads.
        sql = QStringLiteral("select StID, Name, FName, Gender, DOB, DOB as DOB2, Address, FOccupation, Religion, "
                                 "CellNo, ClassName, LastClass, LastSchool, BusID, DOA from QStudent where StID = ?");
    } else {
        line(QStringLiteral("Admission No :"), "ADNO1", {}, 2000);
        line(QStringLiteral("Class :"), "ClassName", {}, 2500);
        line(QStringLiteral("Session :"), "SchSession", {}, 2000);
        line(QStringLiteral("Name of Student :"), "Name");
        line(QStringLiteral("Father's Name :"), "FName");
        // In this layout, positions 5, 6 and 9 are DOB, DOB2 and DOB3, one date in three formats.
        // Positions 14, 15 and 16, used below, are FName2, Name2 and Religion for the undertaking.
        line(QStringLiteral("Date of Birth (figures) :"), ColumnRef(5), date, 2500);
        line(QStringLiteral("Date of Birth (words) :"), ColumnRef(6), words);
        line(QStringLiteral("Nationality :"), "Nationality", {}, 2500);
        line(QStringLiteral("Father's Occupation :"), "FOccupation");
        line(QStringLiteral("Date of Birth (register) :"), ColumnRef(9), FieldFormat::date(QStringLiteral("dd/MM/yyyy")),
             2500);
        line(QStringLiteral("Previous Class :"), "LastClass", {}, 2500);
        line(QStringLiteral("Residential Address :"), "Address");
        line(QStringLiteral("Mobile Number :"), "CellNo", {}, 2500);
        line(QStringLiteral("Contact Number :"), "Contact", {}, 2500);
        // In the undertaking, the father's name, the pupil's name and his religion are printed
        // inside the sentence, and the long text on the right may grow past its two rows.
        y += 200;
        d.label(QStringLiteral("Undertaking"), 0, y, kFullWidth).bold().underline();
        y += kLine;
        d.label(QStringLiteral("I,"), 0, y, 300);
        d.field(ColumnRef(14), 300, y, 3000).bold();
        d.label(QStringLiteral("father / guardian of"), 3300, y, 1900);
        d.field(ColumnRef(15), 5200, y, 3000).bold();
        y += kLine;
        d.label(QStringLiteral("religion"), 0, y, 900);
        d.field(ColumnRef(16), 900, y, 1800).bold();
        d.label(QStringLiteral(", undertake that the particulars above are correct and that my child will abide by "
                               "the rules of the school."),
                2700, y, stretch(0), 2 * kRowHeight)
            .grow();
        // Leaves three lines of space for signing; the rules are drawn 30 units above the captions
        // so each caption sits under its line.
        y += 3 * kLine;
        d.label(QStringLiteral("Signature of Father / Guardian"), 0, y, 3500).bold();
        d.label(QStringLiteral("Principal"), 7000, y, 2500).bold().align(Align::Center);
        d.line(0, y - 30, 3500, y - 30);
        d.line(7000, y - 30, 9500, y - 30);
        y += kLine;
        sql = QStringLiteral("select ADNO1, ClassName, SchSession, Name, FName, DOB, DOB as DOB2, Nationality, "
                                 "FOccupation, DOB as DOB3, LastClass, Address, CellNo, Contact, FName as FName2, "
                                 "Name as Name2, Religion from QStudent where StID = ?");
    }
    // Adds 200 units of margin under the last item in either layout.
    d.height = y + 200;
    return {std::move(r), sql, {stid}};
}

StudentReport blankAdmissionFormReport(Db& db, const QString& monoFolder)
{
    ReportLayout r(QStringLiteral("rptAdmBlank"), QStringLiteral("Admission Form"));
    formHeader(db, r, monoFolder, QStringLiteral("ADMISSION FORM"));
    Band& d = r.detail;
    // An empty frame marks where the photograph is pasted, at the same place and size as the
    // filled forms' photo box.
    d.box(8566, 0, 1800, 2100);
    d.label(QStringLiteral("Photograph"), 8566, 900, 1800).align(Align::Center);
    const int cw = 2600;
    int y = 0;
    // Blank lines are 450 apart (kLine + 120) to leave room for handwriting; the default rule is
    // 5600 wide.
    const auto line = [&](const QString& caption, int width = 5600) {
        blankLine(d, caption, 0, y, cw, width);
        y += kLine + 120;
    };
    line(QStringLiteral("Admission No :"), 2500);
    line(QStringLiteral("Class :"), 2500);
    line(QStringLiteral("Name of Student :"));
    line(QStringLiteral("Father's Name :"));
    line(QStringLiteral("Mother's Name :"));
    line(QStringLiteral("Date of Birth :"), 2500);
    line(QStringLiteral("Date of Birth (words) :"));
    line(QStringLiteral("Gender :"), 2500);
    line(QStringLiteral("Religion :"), 2500);
    line(QStringLiteral("Nationality :"), 2500);
    line(QStringLiteral("Father's CNIC :"), 4000);
    line(QStringLiteral("Father's Occupation :"));
    line(QStringLiteral("Residential Address :"), 7766);
    // An empty caption gives a second ruled line for the address.
    line(QStringLiteral(""), 7766);
    line(QStringLiteral("Contact Number :"), 4000);
    line(QStringLiteral("Mobile Number for SMS :"), 4000);
    line(QStringLiteral("Guardian Name :"));
    line(QStringLiteral("Guardian Contact # :"), 4000);
    line(QStringLiteral("Previous School :"), 7766);
    line(QStringLiteral("Previous Class :"), 2500);
    y += 150;
    d.label(QStringLiteral("Bank Account # :"), 0, y, cw).bold();
    // The only data on the blank form: Valu2, position 0 and the single column of the query
    // returned below.
    d.field(ColumnRef(0), cw, y, 4000).bold();
    y += 3 * kLine;
    d.line(0, y - 30, 3500, y - 30);
    d.line(6800, y - 30, 10300, y - 30);
    d.label(QStringLiteral("Signature of Father / Guardian"), 0, y, 3500).bold();
    d.label(QStringLiteral("Principal"), 6800, y, 3500).bold().align(Align::Center);
    d.height = y + kLine;
    // Always one row, also when the options table lacks row 9.
    return {std::move(r), QStringLiteral("select coalesce((select Valu2 from SysOP where SNO = 9), '') as Valu2"), {}};
}

// Needs no database to build; the group ID is only bound to the query, which orders members by
// date of birth and breaks ties by ID.
StudentReport siblingReport(qint64 group)
{
    ReportLayout r(QStringLiteral("rptSibling"), QStringLiteral("Sibling Report"));
    r.schoolHeader();
    r.columns({{QStringLiteral("ID"), 900, FieldFormat::integer()},
               {QStringLiteral("Name"), 2800},
               {QStringLiteral("Father Name"), 2800},
               {QStringLiteral("Date of Birth"), 1400, FieldFormat::date(QStringLiteral("dd-MMM-yyyy"))},
               {QStringLiteral("Gender"), 900},
               {QStringLiteral("Class"), 1600}});
    r.pageNumbers();
    return {std::move(r),
            QStringLiteral("select STID, Name, FName, DoB, Gender, ClassName from StdSibling where SBGID = ? "
                           "order by DoB, STID"),
            {group}};
}

StudentReport feeStatementReport(Db& db, qint64 stid)
{
    // Reads the name, father's name, class and section once to build the heading. The left joins
    // keep the pupil when his class or section is missing, and a missing value then prints as an
    // empty part.
    const auto p = db.rows(QStringLiteral("select Student.Name, Student.FName, Classes.Name, Sect.NAME from Student "
                                          "left join Classes on Classes.ClassID = Student.ClassID "
                                          "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?"),
                           {stid});
    QString heading = QStringLiteral("STID : ") + QString::number(stid);
    // If no pupil is found, the heading for ID 42 is just "STID : 42"; otherwise the name, father,
    // class and section are appended in the order shown.
    if (!p.empty())
        heading += QStringLiteral("  ") + p.front()[0].toString() + QStringLiteral("  S/O ") + p.front()[1].toString()
                   + QStringLiteral(",  ") + p.front()[2].toString() + QLatin1Char('-') + p.front()[3].toString();
    ReportLayout r(QStringLiteral("rptFeeStatement"), QStringLiteral("Fee Statement"));
    r.schoolHeader();
    r.reportHeader.textRow(QStringLiteral("lblHeading"), heading).bold();
    const FieldFormat money = FieldFormat::number(0, true);
    r.columns({{QStringLiteral("S.No"), 700, FieldFormat::integer()},
               {QStringLiteral("Month"), 1300},
               {QStringLiteral("Total"), 1300, money},
               {QStringLiteral("Previous"), 1300, money},
               {QStringLiteral("G.Total"), 1300, money},
               {QStringLiteral("Received"), 1300, money},
               {QStringLiteral("Balance"), 1300, money},
               {QStringLiteral("Receipt #"), 1100, FieldFormat::integer()}});
    // Totals column position 5, which is Received when the column list above is counted from 0.
    r.totals({5});
    r.pageNumbers();
    // GTotal is computed in the query with a missing Total or Prev counted as 0, so Total 1500 and
    // Prev null give 1500.
    return {std::move(r),
            QStringLiteral("select SNO, Mont, Total, Prev, coalesce(Total, 0) + coalesce(Prev, 0) as GTotal, Rec, Bal, "
                           "FRecpt from MonthFee where STID = ? order by SNO"),
            {stid}};
}

ReportDocument runStudentReport(Db& db, const StudentReport& r)
{
    // Runs the layout against its own query and bound values; the StudentReport is only read.
    return RunReport(db, r.layout, r.sql, r.binds);
}

} // namespace school::students
