/*
 * Builds student and staff ID cards. Per-computer pick lists choose who gets a card, and stored
 * options hold the school line, the validity date and the layout number. cardPeople reads the
 * people, from the picks or from class/section/category filters, together with their photo bytes.
 * cardSchool gathers the shared header, and both then go to cardsHtml for an HTML page or to
 * cardSheet for a two-sided A4 sheet of cut-out cards. A separate four-slot path uses
 * findSlotPupils and checkSlotFree to fill four ids; slotCardLayout then builds every slot's data
 * and images into a layout, which runSlotCards runs once. Options rows 22, 23 and 17 are read and
 * written here, and their readers store a default when the value is empty or unusable.
 */
#include "students/IdCards.h"

#include "core/Options.h"
#include "core/Refusal.h"
#include "reports/ReportHeader.h"
#include "reports/ReportRun.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLocale>

namespace school::students {

using namespace school::report;

namespace {

// Day, English month abbreviation and year, e.g. 31-Mar-2024. cardValidity parses the stored
// validity with this same pattern, so writing and reading must keep using it.
const QString kCardDate = QStringLiteral("dd-MMM-yyyy");

QString cardDate(const QDate& d)
{
    // An invalid date gives an empty string. The English locale keeps month names the same
    // whatever the system language, which matters because cardValidity parses the stored option
    // back with the English locale.
    return d.isValid() ? QLocale(QLocale::English).toString(d, kCardDate) : QString();
}

// Each computer keeps its own pick rows, keyed by CompN, in one of these two tables; pupils and
// staff never share a table.
QString pickTable(CardPerson who)
{
    return who == CardPerson::Pupil ? QStringLiteral("TempStIDCard") : QStringLiteral("TempEmpIDCard");
}

// The id column of the table that pickTable returns for the same person kind; the two helpers must
// be called with the same value.
QString pickColumn(CardPerson who)
{
    return who == CardPerson::Pupil ? QStringLiteral("STID") : QStringLiteral("EID");
}

// Shared gate for the options setters. It is called before any write, except in setCardSchoolLine,
// where blank input returns first.
void requireCardOptionsRight(const UserRights& rights)
{
    requireRight(rights, Section::AdmissionWithdrawal, Right::Edit);
}

// The picture as a data: URL the HTML shows without any file beside it; "" when there is none.
QString dataUrl(const QByteArray& bytes)
{
    // No picture gives an empty string, and the img tag is left with an empty src.
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    // QImageReader guesses the format from the bytes themselves, so PNG bytes become image/png.
    // Bytes it cannot recognise give an empty format and no URL at all.
    QImageReader reader(&buffer);
    QString format = QString::fromLatin1(reader.format()).toLower();
    if (format.isEmpty())
        return {};
    // Qt reports JPEG data as jpg, so the name is rewritten to give a data:image/jpeg;base64,...
    // prefix.
    if (format == QLatin1String("jpg"))
        format = QStringLiteral("jpeg");
    return QStringLiteral("data:image/%1;base64,").arg(format) + QString::fromLatin1(bytes.toBase64());
}

QImage cardImage(const QByteArray& bytes)
{
    // Empty bytes short-cut to a null image; callers test isNull() to decide whether to register
    // an image at all.
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

QImage solid(const QColor& colour)
{
    // A 4x4 solid swatch is enough because every use stretches it across a band or strip
    // rectangle.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Maps a row in exactly the column order noted below. Callers must select these eleven columns
// first and may append more; cardPeople adds the picture as column 11. CellNo fills both emergency
// and mobile.
CardData pupilCard(const Row& r)
{
    // StID, Name, FName, ClassName, SecName, SchSession, Address, CellNo, DOB, GroupName, RegNo
    CardData c;
    c.id = r[0].toLongLong();
    c.name = r[1].toString();
    c.fatherName = r[2].toString();
    c.className = r[3].toString();
    c.section = r[4].toString();
    c.session = r[5].toString();
    c.address = r[6].toString();
    c.emergency = r[7].toString();
    c.mobile = r[7].toString();
    c.birth = toDate(r[8]);
    c.group = r[9].toString();
    c.regNo = r[10].toString();
    return c;
}

// Same contract as pupilCard, for the nine staff columns. PhNo becomes the mobile number and
// SMSContact the emergency number, and a selected picture follows as column 9.
CardData staffCard(const Row& r)
{
    // EID, Name, Designation, FName, DoB, PhNo, Address, CategName, SMSContact
    CardData c;
    c.id = r[0].toLongLong();
    c.name = r[1].toString();
    c.designation = r[2].toString();
    c.fatherName = r[3].toString();
    c.birth = toDate(r[4]);
    c.mobile = r[5].toString();
    c.address = r[6].toString();
    c.category = r[7].toString();
    c.emergency = r[8].toString();
    return c;
}

} // namespace

// ---- pick lists ----------------------------------------------------------------------------

void addCardPick(Db& db, CardPerson who, const QString& computer, qint64 id)
{
    const bool pupil = who == CardPerson::Pupil;
    // The existence check, the duplicate check and the insert share one transaction, and commit is
    // reached only when both checks pass.
    Transaction tx(db);
    const QString exists = pupil ? QStringLiteral("select 1 from Student where sTID = ? and ACT = 1")
                                 : QStringLiteral("select 1 from Emp where EID = ? and ACT = 1");
    // Only active people (ACT = 1) may be picked; an unknown or inactive id is refused.
    if (!db.lookup(exists, {id}).found())
        throw Refusal(QStringLiteral("ID Cards"), pupil ? QStringLiteral("There is no such student.")
                                                        : QStringLiteral("There is no such employee."));
    const QString table = pickTable(who);
    const QString column = pickColumn(who);
    // A person may appear only once in a computer's list; a second add is refused with Warning
    // severity rather than as an error.
    if (db.lookup(QStringLiteral("select 1 from %1 where %2 = ? and CompN = ?").arg(table, column), {id, computer}).found())
        throw Refusal(QStringLiteral("Duplicate"),
                      pupil ? QStringLiteral("This student is already exist in the list.")
                            : QStringLiteral("This Employee is already exist in the list."),
                      {}, Refusal::Severity::Warning);
    db.exec(QStringLiteral("insert into %1 (%2, CompN) values (?, ?)").arg(table, column), {id, computer});
    tx.commit();
}

void removeCardPick(Db& db, CardPerson who, const QString& computer, qint64 id)
{
    // Deletes only this computer's entry for the id; an id that is not in the list deletes nothing
    // and raises nothing.
    db.exec(QStringLiteral("delete from %1 where %2 = ? and CompN = ?").arg(pickTable(who), pickColumn(who)), {id, computer});
}

void clearCardPicks(Db& db, CardPerson who, const QString& computer)
{
    // Empties this computer's list only; other computers' picks stay.
    db.exec(QStringLiteral("delete from %1 where CompN = ?").arg(pickTable(who)), {computer});
}

Query cardPickList(CardPerson who, const QString& computer)
{
    // The inner join drops picks whose person no longer appears in the view. Ordering by name and
    // then id keeps people with the same name in a stable order.
    if (who == CardPerson::Pupil)
        return {QStringLiteral("select t.STID, q.Name, q.FName, q.ClassName, q.SecName from TempStIDCard t "
                               "inner join QStudent q on t.STID = q.StID where t.CompN = ? order by q.Name, t.STID"),
                {computer}};
    return {QStringLiteral("select t.EID, q.Name, q.Designation, q.CategName, q.FName from TempEmpIDCard t "
                           "inner join QStaff2 q on t.EID = q.EID where t.CompN = ? order by q.Name, t.EID"),
            {computer}};
}

Query cardPupilSource(qint64 classId, qint64 sectionId, const QString& name)
{
    QString sql = QStringLiteral("select Student.sTID as StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                                 "Sect.NAME as SecName from Student inner join Sect on Student.SecID = Sect.SecID "
                                 "inner join Classes on Sect.ClassID = Classes.ClassID where Student.ACT = 1");
    QVariantList binds;
    // Both filters are optional: an id of 0 or below means all, and section and class may be given
    // together.
    if (sectionId > 0) {
        sql += QStringLiteral(" and Student.SecID = ?");
        binds << sectionId;
    }
    if (classId > 0) {
        sql += QStringLiteral(" and Sect.ClassID = ?");
        binds << classId;
    }
    if (!name.trimmed().isEmpty()) {
        // Contains-match on the lowered name. The pattern comes from likeContains, and the
        // statement declares '!' as its escape character, so the two must agree.
        sql += QStringLiteral(" and lower(Student.Name) like ? escape '!'");
        binds << likeContains(name.trimmed());
    }
    sql += QStringLiteral(" order by Student.Name, Student.sTID");
    return {sql, binds};
}

Query cardStaffSource(qint64 categoryId, const QString& name)
{
    // Selects more columns than the pick list shows; a category id of 0 or below means every
    // category.
    QString sql = QStringLiteral("select EID, Name, Designation, CategName, FName, NIC, DoB, PhNo, Address, Gender "
                                 "from QStaff2 where ACT = 1");
    QVariantList binds;
    if (categoryId > 0) {
        sql += QStringLiteral(" and CID = ?");
        binds << categoryId;
    }
    if (!name.trimmed().isEmpty()) {
        sql += QStringLiteral(" and lower(Name) like ? escape '!'");
        binds << likeContains(name.trimmed());
    }
    sql += QStringLiteral(" order by Name, EID");
    return {sql, binds};
}

// ---- options -------------------------------------------------------------------------------

QString cardSchoolLine(Db& db, const QString& schoolName)
{
    // The row's documented default (and what the start-up writes into an empty one) is "0".
    const QString v = Options::text(db, 22, Options::Column::Valu2).trimmed();
    // Empty or the default "0" falls back to the passed school name, which is stored so that later
    // reads return it directly.
    if (!v.isEmpty() && v != QLatin1String("0"))
        return v;
    Options::write(db, 22, Options::Column::Valu2, schoolName.trimmed());
    return schoolName.trimmed();
}

void setCardSchoolLine(Db& db, const UserRights& rights, const QString& text)
{
    // Blank input is ignored before the rights check, so an empty box never raises a refusal. The
    // 32-character limit is counted after trimming.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    requireCardOptionsRight(rights);
    if (t.size() > 32)
        throw Refusal(QStringLiteral("School Name"), QStringLiteral("The school name may have at most 32 characters."),
                      QStringLiteral("txtSchool"));
    Options::write(db, 22, Options::Column::Valu2, t);
}

QDate defaultCardValidity(const QString& session, const QDate& today)
{
    const QString s = session.trimmed();
    bool ok = false;
    // Reads the last two characters of the session as a year after 2000: "2023-24" gives 24 and so
    // 31 March 2024. A tail that is not a number, or a session shorter than two characters, falls
    // back to 31 March of the year after today.
    const int yy = s.size() >= 2 ? s.right(2).toInt(&ok) : 0;
    if (ok && yy >= 0)
        return QDate(2000 + yy, 3, 31);
    return QDate(today.year() + 1, 3, 31);
}

QDate cardValidity(Db& db, const QString& session, const QDate& today)
{
    const QString stored = Options::text(db, 23, Options::Column::Valu2).trimmed();
    // Two stored forms are accepted: the card pattern written by this file first, then ISO
    // yyyy-MM-dd.
    QDate d = QLocale(QLocale::English).toDate(stored, kCardDate);
    if (!d.isValid())
        d = QDate::fromString(stored, Qt::ISODate);
    if (d.isValid())
        return d;
    // Nothing parseable, including an empty value: the derived default is written back in card
    // format so the next call finds a valid date.
    d = defaultCardValidity(session, today);
    Options::write(db, 23, Options::Column::Valu2, cardDate(d));
    return d;
}

QDate setCardValidity(Db& db, const UserRights& rights, const QDate& chosen, const QString& session, const QDate& today)
{
    requireCardOptionsRight(rights);
    // A chosen date counts only if it lies strictly after today. Today, a past date or an invalid
    // date is replaced by the session default, and the stored date is returned to the caller.
    const QDate d = chosen.isValid() && chosen > today ? chosen : defaultCardValidity(session, today);
    Options::write(db, 23, Options::Column::Valu2, cardDate(d));
    return d;
}

int cardTemplate(Db& db)
{
    // Only an empty value seeds the default layout 2. A non-numeric value goes through toInt as 0,
    // a number setCardTemplate itself never stores.
    const QString v = Options::text(db, 17, Options::Column::Valu).trimmed();
    if (v.isEmpty()) {
        Options::write(db, 17, Options::Column::Valu, QStringLiteral("2"));
        return 2;
    }
    return v.toInt();
}

void setCardTemplate(Db& db, const UserRights& rights, int number)
{
    requireCardOptionsRight(rights);
    // Only layouts 1 to 3 exist. The rights check runs first, so an unauthorised caller is refused
    // even when the number is also bad.
    if (number < 1 || number > 3)
        throw Refusal(QStringLiteral("ID Card"), QStringLiteral("Choose layout 1, 2 or 3."));
    // The description and the value of row 17 are written in one transaction, so the row is never
    // left half-updated.
    Transaction tx(db);
    Options::write(db, 17, Options::Column::Des, QStringLiteral("IDCard"));
    Options::write(db, 17, Options::Column::Valu, QString::number(number));
    tx.commit();
}

// ---- the cards -----------------------------------------------------------------------------

std::vector<CardData> cardPeople(Db& db, CardPerson who, const CardSelection& s)
{
    // Both branches build the same shape of query: a view left-joined to a picture table, so a
    // person without a picture still appears, with empty photo bytes.
    std::vector<CardData> out;
    if (who == CardPerson::Pupil) {
        QString sql = QStringLiteral(
            "select q.StID, q.Name, q.FName, q.ClassName, q.SecName, q.SchSession, q.Address, q.CellNo, q.DOB, "
            "q.GroupName, q.RegNo, p.Picture from QStudent q left join StdPic p on p.STID = q.StID");
        QVariantList binds;
        // In pick mode the class and section filters are ignored; only this computer's picks that
        // are still active are returned.
        if (s.byPicks) {
            sql += QStringLiteral(" inner join TempStIDCard t on t.STID = q.StID where t.CompN = ? and q.ACT = 1");
            binds << s.computer;
        } else {
            sql += QStringLiteral(" where q.ACT = 1");
            // Outside pick mode, class and section ids of 0 or below mean all.
            if (s.classId > 0) {
                sql += QStringLiteral(" and q.ClassID = ?");
                binds << s.classId;
            }
            if (s.sectionId > 0) {
                sql += QStringLiteral(" and q.SecID = ?");
                binds << s.sectionId;
            }
        }
        sql += QStringLiteral(" order by q.Name, q.StID");
        for (const Row& r : db.rows(sql, binds)) {
            CardData c = pupilCard(r);
            // The picture is the twelfth column, after the eleven that pupilCard reads.
            c.photo = r[11].toByteArray();
            out.push_back(std::move(c));
        }
        return out;
    }
    QString sql = QStringLiteral("select q.EID, q.Name, q.Designation, q.FName, q.DoB, q.PhNo, q.Address, q.CategName, "
                                 "q.SMSContact, p.Picture from QStaff2 q left join EmpPic p on p.EID = q.EID");
    QVariantList binds;
    if (s.byPicks) {
        sql += QStringLiteral(" inner join TempEmpIDCard t on t.EID = q.EID where t.CompN = ? and q.ACT = 1");
        binds << s.computer;
    } else {
        sql += QStringLiteral(" where q.ACT = 1");
        if (s.categoryId > 0) {
            sql += QStringLiteral(" and q.CID = ?");
            binds << s.categoryId;
        }
    }
    sql += QStringLiteral(" order by q.Name, q.EID");
    for (const Row& r : db.rows(sql, binds)) {
        CardData c = staffCard(r);
        // The picture sits after the nine columns that staffCard reads.
        c.photo = r[9].toByteArray();
        out.push_back(std::move(c));
    }
    return out;
}

CardSchool cardSchool(Db& db, const QString& line, const QString& session, const QDate& validUpTo)
{
    // Address and phone come from the school header. The logo bytes from Options::picture stay
    // undecoded until a renderer needs them.
    const SchoolHeader h = SchoolHeader::read(db);
    CardSchool s;
    s.line = line.trimmed();
    s.address = h.address;
    s.phone = h.phone;
    s.session = session;
    s.validUpTo = validUpTo;
    s.logo = Options::picture(db, 1);
    return s;
}

HtmlDocument cardsHtml(CardPerson who, const std::vector<CardData>& people, const CardSchool& school)
{
    // Checked before any markup is produced, so a blank school line returns no partial page. The
    // Notice severity and the txtSchool field name go with the refusal.
    if (school.line.isEmpty())
        throw Refusal(QStringLiteral("School Name"), QStringLiteral("Enter school Name, Please."), QStringLiteral("txtSchool"),
                      Refusal::Severity::Notice);
    const bool pupil = who == CardPerson::Pupil;
    // This one colour fills the school-name band and the footers on both faces, so it differs only
    // by person kind.
    const QString dark = pupil ? QStringLiteral("7D0953") : QStringLiteral("110773");
    // The logo is encoded once for all cards, while each card's photo is encoded inside the loop;
    // each card also gets its own style block and outer table.
    const QString logo = dataUrl(school.logo);
    HtmlDocument html;
    for (const CardData& c : people) {
        const QString photo = dataUrl(c.photo);
        html.line(QStringLiteral("<style>table {border-collapse: collapse;}"));
        html.line(QStringLiteral("table, td, th {}"));
        html.line(QStringLiteral("table#t01 {width: 600;     border: 0px solid black;}"));
        html.line(QStringLiteral("table#t02 {width: 600;     border: 1px solid black;}</style>"));
        html.line(QStringLiteral("<table border=0 width=730 align=center style=\"font-family:Arial;font-size:13px\"><tr><td>"));
        // Front.
        html.line(QStringLiteral("<table border=1 width=350 style=\"float:left\"><tr><td>"
                                 "<table width=340 style=\"font-family:Arial;font-size:10px\">"));
        // html.line fills %1, %2, ... from the list in order. Pupil cards use font size 2 for the
        // school line and staff cards size 3.
        html.line(QStringLiteral("<tr><td rowspan=2 width=50><img src=\"%1\" width=50 height=50 alt=\"\"></td>"
                                 "<td colspan=3 bgcolor=\"#%2\"><font color=white size=%3>%4</font></td></tr>"),
                  {logo, dark, pupil ? 2 : 3, school.line});
        html.line(QStringLiteral("<tr><td colspan=3 bgcolor=\"#%1\"><font color=\"#EFFA0A\" size=2>%2</font></td></tr>"),
                  {pupil ? QStringLiteral("1E37ED") : QStringLiteral("0F4D05"), school.address});
        // Pupils show the validity date in this strip; staff show the session instead.
        if (pupil)
            html.line(QStringLiteral("<tr bgcolor=\"#C8FC92\"><td colspan=2>Student ID Card </td><td colspan=2 align=right>"
                                     "<b><font size=1>Valid up to : %1</font></b></td></tr>"),
                      {cardDate(school.validUpTo)});
        else
            html.line(QStringLiteral("<tr bgcolor=\"#84C1E2\"><td colspan=2>Staff ID Card </td><td colspan=2 align=right>"
                                     "<b><font size=1>Session : %1</font></b></td></tr>"),
                      {school.session});
        html.line(QStringLiteral("<tr><td colspan=4><table width=340>"));
        // The photo cell spans five rows, so the caption rows added next sit to its right.
        html.line(QStringLiteral("<tr><td colspan=2 rowspan=5 width=%1><img src=\"%2\" alt=\"Pic\" width=80 height=90></td></tr>"),
                  {pupil ? 80 : 50, photo});
        // Adds one caption/value row to the front's inner table. It captures html by reference, so
        // rows appear in call order.
        const auto row = [&](const QString& caption, const QString& value) {
            html.line(QStringLiteral("<tr><td align=right><b><font size=1>%1</font></b></td>"
                                     "<td><b><font size=2 color=\"#7D0953\">%2</font></b></td></tr>"),
                      {caption, value});
        };
        if (pupil) {
            row(QStringLiteral("STID:"), QString::number(c.id));
            row(QStringLiteral("Name:"), c.name);
            row(QStringLiteral("F.Name:"), c.fatherName);
            row(QStringLiteral("Class:"), c.className + QLatin1Char('(') + c.section + QLatin1Char(')'));
        } else {
            row(QStringLiteral("Name:"), c.name);
            row(QStringLiteral("F.Name:"), c.fatherName);
            row(QStringLiteral("Designation:"), c.designation);
        }
        html.line(QStringLiteral("</table></td></tr>"));
        html.line(QStringLiteral("<tr bgcolor=\"#%1\"><td colspan=4 align=right height=20><b><font color=white size=1>"
                                 "Issuing Authority</font></b></td></tr></table></td></tr></table>"),
                  {dark});
        // Back.
        html.line(QStringLiteral("<table border=1 width=350 style=\"float:right\"><tr><td><table width=340>"));
        html.line(QStringLiteral("<tr><td width=30><img src=\"%1\" width=30 height=30 alt=\"\"></td>"
                                 "<td colspan=3 bgcolor=\"#%2\"><font color=white size=%3>%4</font></td></tr>"),
                  {logo, dark, pupil ? 2 : 3, school.line});
        html.line(QStringLiteral("<tr><td colspan=4 height=10></td></tr>"));
        html.line(QStringLiteral("<tr><td colspan=4><table width=340>"));
        // Only the first back row carries the photo cell, spanning four rows. Each branch
        // therefore passes first = true exactly once, on its opening row.
        const auto back = [&](const QString& caption, const QString& value, bool first) {
            if (first)
                html.line(QStringLiteral("<tr height=25><td width=100><b><font size=1>%1</font></b></td><td>%2</td>"
                                         "<td rowspan=4><img src=\"%3\" alt=\"Pic\" width=60 height=70></td></tr>"),
                          {caption, value, photo});
            else
                html.line(QStringLiteral("<tr height=25><td width=100><b><font size=1>%1</font></b></td><td>%2</td></tr>"),
                          {caption, value});
        };
        if (pupil) {
            back(QStringLiteral("Group Name:"), c.group, true);
            back(QStringLiteral("Reg #:"), c.regNo, false);
            back(QStringLiteral("D.O.B:"), cardDate(c.birth), false);
            back(QStringLiteral("Emergency Call:"), c.emergency, false);
        } else {
            back(QStringLiteral("Category:"), c.category, true);
            back(QStringLiteral("D.O.B:"), cardDate(c.birth), false);
            back(QStringLiteral("Mobile #:"), c.mobile, false);
            back(QStringLiteral("Emergency #:"), c.emergency, false);
        }
        // The address row closes the inner table opened above; the coloured footer after it closes
        // the back card.
        html.line(QStringLiteral("<tr height=25><td><b><font size=1>Home Address:</font></b></td>"
                                 "<td colspan=2><font size=1>%1</font></td></tr></table></td></tr>"),
                  {c.address});
        html.line(QStringLiteral("<tr bgcolor=\"#%1\" height=25><td colspan=4><b><font color=white size=1>School Contact: %2"
                                 "</font></b></td></tr></table></td></tr></table>"),
                  {dark, school.phone});
        // Closes the 730-wide outer table that holds front and back side by side.
        html.line(QStringLiteral("</td></tr></table><br>"));
    }
    return html;
}

namespace {

// Card geometry in twips: 85.6 by 54 mm.
constexpr int kCardW = 4853;
// 54 mm × 1440 / 25.4 ≈ 3061 twips; in the same way, 85.6 mm gives the 4853 used for the width.
constexpr int kCardH = 3061;
// Each sheet holds a grid of two columns by five rows of cards; cutMarks and cardSheet both lay
// out against it.
constexpr int kSheetCols = 2;
constexpr int kSheetRows = 5;
constexpr int kMark = 280;      // length of a cut mark
constexpr int kMarkGap = 90;    // between a mark and the cards

// Adds drawing items to pages and registers fonts and images in the shared ReportDocument. Items
// refer to fonts and images by index into those lists, so the document must outlive the painter
// and the lists may only grow.
class SheetPainter {
public:
    explicit SheetPainter(ReportDocument& doc) : m_doc(doc) {}

    int font(double size, bool bold)
    {
        // Fonts are de-duplicated: an equal family, size and weight returns the existing index, so
        // the font list stays short however many text items are drawn.
        FontSpec f{QStringLiteral("DejaVu Sans"), size, bold};
        for (std::size_t i = 0; i < m_doc.fonts.size(); ++i)
            if (m_doc.fonts[i] == f)
                return int(i);
        m_doc.fonts.push_back(f);
        return int(m_doc.fonts.size() - 1);
    }
    int image(const QImage& img)
    {
        // Images are never de-duplicated; each call appends a new entry and returns its index.
        m_doc.images.push_back(img);
        return int(m_doc.images.size() - 1);
    }
    void text(ReportPage& p, const QRect& r, const QString& t, double size, bool bold = false, Align a = Align::Left,
              bool wrap = false, const QString& name = {})
    {
        PageItem it;
        it.kind = PageItem::Kind::Text;
        it.rect = r;
        it.text = t;
        // The font index is narrowed to quint16 to fit the item's field.
        it.font = quint16(font(size, bold));
        it.align = a;
        it.wrap = wrap;
        it.name = name;
        p.items.push_back(it);
    }
    void picture(ReportPage& p, const QRect& r, int img)
    {
        // A negative index means no image, as in SheetImages, and the call adds nothing.
        if (img < 0)
            return;
        PageItem it;
        it.kind = PageItem::Kind::Image;
        it.rect = r;
        it.image = img;
        p.items.push_back(it);
    }
    void box(ReportPage& p, const QRect& r, int width = 10)
    {
        PageItem it;
        it.kind = PageItem::Kind::Box;
        it.rect = r;
        it.lineWidth = width;
        p.items.push_back(it);
    }
    void line(ReportPage& p, int x1, int y1, int x2, int y2)
    {
        PageItem it;
        it.kind = PageItem::Kind::Line;
        it.line = QLine(x1, y1, x2, y2);
        it.lineWidth = 8;
        p.items.push_back(it);
    }

private:
    ReportDocument& m_doc;
};

// Draws marks outside the grid on all four sides, at each of the three vertical and six horizontal
// cut lines. With kMarkGap 90 and kMark 280, a top mark runs from oy - 370 to oy - 90, clear of
// the cards.
void cutMarks(SheetPainter& sp, ReportPage& page, int ox, int oy)
{
    const int right = ox + kSheetCols * kCardW;
    const int bottom = oy + kSheetRows * kCardH;
    for (int c = 0; c <= kSheetCols; ++c) {
        const int x = ox + c * kCardW;
        sp.line(page, x, oy - kMarkGap - kMark, x, oy - kMarkGap);
        sp.line(page, x, bottom + kMarkGap, x, bottom + kMarkGap + kMark);
    }
    for (int r = 0; r <= kSheetRows; ++r) {
        const int y = oy + r * kCardH;
        sp.line(page, ox - kMarkGap - kMark, y, ox - kMarkGap, y);
        sp.line(page, right + kMarkGap, y, right + kMarkGap + kMark, y);
    }
}

// Indexes into the document's images; -1 means absent, and picture() skips it.
struct SheetImages {
    int band = -1;
    int strip = -1;
    int logo = -1;
};

void cardHeader(SheetPainter& sp, ReportPage& p, const QRect& card, const SheetImages& im, const CardSchool& school)
{
    // The band is 640 twips high across the full card, with the logo and two text lines on it. The
    // text starts at x + 620 and leaves 60 twips on the right: 4853 - 680 = 4173 wide.
    const QRect band(card.x(), card.y(), card.width(), 640);
    sp.picture(p, band, im.band);
    sp.picture(p, QRect(card.x() + 60, card.y() + 60, 520, 520), im.logo);
    sp.text(p, QRect(card.x() + 620, card.y() + 40, card.width() - 680, 330), school.line, 9, true, Align::Center, false,
            QStringLiteral("Sch"));
    sp.text(p, QRect(card.x() + 620, card.y() + 360, card.width() - 680, 250), school.address, 6, false, Align::Center, false,
            QStringLiteral("SchAdd"));
}

// Lays out from the top down: header, a 260-high strip at +660, then the photo and rows 330 lower,
// and a footer strip pinned to the bottom. The 12-wide card frame is added after the fills.
void cardFront(SheetPainter& sp, ReportPage& p, const QRect& card, CardPerson who, const CardData& c, int photo,
               const SheetImages& im, const CardSchool& school)
{
    const bool pupil = who == CardPerson::Pupil;
    cardHeader(sp, p, card, im, school);
    const int x = card.x();
    int y = card.y() + 660;
    sp.picture(p, QRect(x, y, card.width(), 260), im.strip);
    sp.text(p, QRect(x + 80, y + 10, 2000, 240), pupil ? QStringLiteral("Student ID Card") : QStringLiteral("Staff ID Card"),
            7.5, true);
    sp.text(p, QRect(x + 2000, y + 20, card.width() - 2080, 240),
            pupil ? QStringLiteral("Valid up to : ") + cardDate(school.validUpTo) : QStringLiteral("Session : ") + school.session,
            6, true, Align::Right);
    y += 330;
    const QRect photoRect(x + 100, y, 1250, 1450);
    // The frame around the photo area is drawn even without a photo, leaving an empty box.
    if (photo >= 0)
        sp.picture(p, photoRect, photo);
    sp.box(p, photoRect);
    const int lx = x + 1450;
    const int vx = lx + 950;
    // For a card at x = 0, right() is 4852 and vx is 2400, so vw = 4852 - 2400 - 60 = 2392.
    const int vw = card.right() - vx - 60;
    // Each row moves y down by 350, so four rows use 1400 twips, which fits inside the 1450-high
    // photo beside them.
    const auto row = [&](const QString& caption, const QString& value, const QString& name) {
        sp.text(p, QRect(lx, y + 20, 920, 300), caption, 6, true, Align::Right);
        sp.text(p, QRect(vx, y, vw, 330), value, 7.5, true, Align::Left, false, name);
        y += 350;
    };
    if (pupil) {
        row(QStringLiteral("STID:"), QString::number(c.id), QStringLiteral("StID"));
        row(QStringLiteral("Name:"), c.name, QStringLiteral("StName"));
        row(QStringLiteral("F.Name:"), c.fatherName, QStringLiteral("StFN"));
        row(QStringLiteral("Class:"), c.className + QLatin1Char('(') + c.section + QLatin1Char(')'), QStringLiteral("StCl"));
    } else {
        row(QStringLiteral("EID:"), QString::number(c.id), QStringLiteral("EID"));
        row(QStringLiteral("Name:"), c.name, QStringLiteral("StName"));
        row(QStringLiteral("F.Name:"), c.fatherName, QStringLiteral("StFN"));
        row(QStringLiteral("Designation:"), c.designation, QStringLiteral("Desig"));
    }
    const QRect foot(x, card.bottom() - 300, card.width(), 300);
    sp.picture(p, foot, im.strip);
    sp.text(p, QRect(x, foot.y() + 30, card.width() - 120, 260), QStringLiteral("Issuing Authority"), 6.5, true, Align::Right);
    sp.box(p, card, 12);
}

// Uses the same header as the front, then the photo on the right, four caption rows on the left,
// the wrapping home address, and the school phone in the bottom strip.
void cardBack(SheetPainter& sp, ReportPage& p, const QRect& card, CardPerson who, const CardData& c, int photo,
              const SheetImages& im, const CardSchool& school)
{
    const bool pupil = who == CardPerson::Pupil;
    cardHeader(sp, p, card, im, school);
    const int x = card.x();
    int y = card.y() + 760;
    const QRect photoRect(card.right() - 1000, y, 880, 1000);
    if (photo >= 0)
        sp.picture(p, photoRect, photo);
    sp.box(p, photoRect);
    // Values fill the space between x + 1500 and the photo. At x = 0 the photo starts at 3852, so
    // vw = 3852 - 1500 - 60 = 2292.
    const int vw = photoRect.x() - (x + 1500) - 60;
    const auto row = [&](const QString& caption, const QString& value) {
        sp.text(p, QRect(x + 100, y + 20, 1400, 280), caption, 6, true);
        sp.text(p, QRect(x + 1500, y, vw, 300), value, 7);
        y += 340;
    };
    if (pupil) {
        row(QStringLiteral("Group Name:"), c.group);
        row(QStringLiteral("Reg #:"), c.regNo);
        row(QStringLiteral("D.O.B:"), cardDate(c.birth));
        row(QStringLiteral("Emergency Call:"), c.emergency);
    } else {
        row(QStringLiteral("Category:"), c.category);
        row(QStringLiteral("D.O.B:"), cardDate(c.birth));
        row(QStringLiteral("Mobile #:"), c.mobile);
        row(QStringLiteral("Emergency #:"), c.emergency);
    }
    sp.text(p, QRect(x + 100, y + 20, 1400, 280), QStringLiteral("Home Address:"), 6, true);
    // Only the address is allowed to wrap, within a box 560 twips high.
    sp.text(p, QRect(x + 1500, y, card.right() - x - 1560, 560), c.address, 6.5, false, Align::Left, true);
    const QRect foot(x, card.bottom() - 300, card.width(), 300);
    sp.picture(p, foot, im.strip);
    sp.text(p, QRect(x + 100, foot.y() + 30, card.width() - 200, 260), QStringLiteral("School Contact: ") + school.phone, 6.5,
            true);
    sp.box(p, card, 12);
}

} // namespace

ReportDocument cardSheet(CardPerson who, const std::vector<CardData>& people, const CardSchool& school)
{
    const bool pupil = who == CardPerson::Pupil;
    ReportDocument doc;
    doc.name = pupil ? QStringLiteral("rptIDCardSheet") : QStringLiteral("rptStaffIDCardSheet");
    doc.title = pupil ? QStringLiteral("Student ID Cards") : QStringLiteral("Staff ID Cards");
    doc.page.paper = QPageSize::A4;
    doc.page.orientation = QPageLayout::Portrait;
    // Zero margins let the grid be centred on the whole page by the offsets computed below.
    doc.page.topMargin = doc.page.bottomMargin = doc.page.leftMargin = doc.page.rightMargin = 0;
    doc.pageSize = doc.page.pageSize();
    SheetPainter sp(doc);
    // Registers the 9-point regular font before any other, so it takes index 0.
    sp.font(9, false);
    SheetImages im;
    // Every card on every page shares the two colour swatches; only their indexes are kept in
    // SheetImages.
    im.band = sp.image(solid(pupil ? QColor(0xE9, 0xD5, 0xE6) : QColor(0xD6, 0xD3, 0xF0)));
    im.strip = sp.image(solid(pupil ? QColor(0xDD, 0xF7, 0xC6) : QColor(0xCC, 0xE4, 0xF2)));
    const QImage logo = cardImage(school.logo);
    // A logo that fails to decode stays at -1 and is not drawn.
    im.logo = logo.isNull() ? -1 : sp.image(logo);

    // Centres the grid: half of what the page leaves beyond 2 × 4853 by 5 × 3061 goes on each
    // side. cutMarks uses the same origin, so the marks line up with the cards.
    const int ox = (doc.pageSize.width() - kSheetCols * kCardW) / 2;
    const int oy = (doc.pageSize.height() - kSheetRows * kCardH) / 2;
    // People are taken kCardsPerSheet at a time. Each batch adds a front page followed by its back
    // page, so the pages alternate front and back.
    for (std::size_t first = 0; first < people.size(); first += kCardsPerSheet) {
        ReportPage front;
        ReportPage back;
        cutMarks(sp, front, ox, oy);
        cutMarks(sp, back, ox, oy);
        for (std::size_t i = first; i < std::min(people.size(), first + kCardsPerSheet); ++i) {
            const int n = int(i - first);
            // Cards fill rows from left to right; for example, the fourth card in a batch (n = 3)
            // lands in column 1, row 1.
            const int col = n % kSheetCols;
            const int row = n / kSheetCols;
            const QImage photoImage = cardImage(people[i].photo);
            // Each photo is decoded once, and the front and back share its image index.
            const int photo = photoImage.isNull() ? -1 : sp.image(photoImage);
            const QRect f(ox + col * kCardW, oy + row * kCardH, kCardW, kCardH);
            // The back of a card lies behind its front when the sheet is turned over its long edge.
            const QRect b(ox + (kSheetCols - 1 - col) * kCardW, oy + row * kCardH, kCardW, kCardH);
            // Mirrored column: a front in column 0 has its back drawn in column 1 and the reverse,
            // on the same row.
            cardFront(sp, front, f, who, people[i], photo, im, school);
            cardBack(sp, back, b, who, people[i], photo, im, school);
        }
        doc.pages.push_back(std::move(front));
        doc.pages.push_back(std::move(back));
    }
    return doc;
}

// ---- "Student ID Card 2" -------------------------------------------------------------------

std::vector<CardData> findSlotPupils(Db& db, const QString& numberOrName)
{
    // Blank input returns nothing. A whole number is tried first as an active student id; if that
    // finds no one, or the text is not a number, the text is matched against names, so "123" with
    // no student 123 still searches names containing 123.
    const QString t = numberOrName.trimmed();
    if (t.isEmpty())
        return {};
    bool isNumber = false;
    const qint64 id = t.toLongLong(&isNumber);
    const QString columns = QStringLiteral("select StID, Name, FName, ClassName, SecName, SchSession, Address, CellNo, DOB, "
                                           "GroupName, RegNo from QStudent ");
    std::vector<CardData> out;
    std::vector<Row> rows;
    if (isNumber)
        rows = db.rows(columns + QStringLiteral("where StID = ? and ACT = 1"), {id});
    if (rows.empty())
        rows = db.rows(columns + QStringLiteral("where lower(Name) like ? escape '!' and ACT = 1 order by Name, StID"),
                       {likeContains(t)});
    // Photos are not loaded here; slotCardLayout fetches them when it builds the layout.
    for (const Row& r : rows)
        out.push_back(pupilCard(r));
    return out;
}

void checkSlotFree(const std::array<qint64, 4>& slotIds, int slot, qint64 stid)
{
    // Id 0 marks an empty slot and never clashes. The slot being filled is skipped, so loading the
    // same student into the same slot again is allowed.
    for (int i = 0; i < 4; ++i)
        if (i != slot && stid != 0 && slotIds[std::size_t(i)] == stid)
            throw Refusal(QStringLiteral("Already Exists"), QStringLiteral("Record already loaded. Please select another student."));
}

ReportLayout slotCardLayout(Db& db, const std::array<qint64, 4>& slotIds, int templateNo, int institutionCode)
{
    // Code 10 selects rptCard2. Every other code picks one of three names by template number,
    // clamped to 1 to 3, so 0 maps to rptIDCard and 7 to rptIDCardC.
    const bool card2 = institutionCode == 10;
    static const char* const kNames[] = {"rptIDCard", "rptIDCardB", "rptIDCardC"};
    ReportLayout r(card2 ? QStringLiteral("rptCard2")
                         : QString::fromLatin1(kNames[std::clamp(templateNo, 1, 3) - 1]),
                   QStringLiteral("Student ID Card"));
    r.page.topMargin = r.page.bottomMargin = 500;
    const SchoolHeader h = SchoolHeader::read(db);
    const QImage logo = h.logo;
    // Only the rptCard2 branch places the signature picture.
    const QImage signature = cardImage(Options::picture(db, 2));
    Band& d = r.detail;
    const int gap = 300;
    // Four slots are stacked down the page, each with its front at x 0 and its back at 4853 + 300
    // = 5153. Slot n starts at (n - 1) × (3061 + 300), so slot 4 starts at 10083.
    for (int n = 1; n <= 4; ++n) {
        const qint64 stid = slotIds[std::size_t(n - 1)];
        std::vector<Row> rows;
        // An empty slot (id 0) or an id that is no longer active gives no rows, so the slot is
        // laid out with empty data and then hidden.
        if (stid > 0)
            rows = db.rows(QStringLiteral("select StID, Name, FName, ClassName, SecName, SchSession, Address, CellNo, DOB, "
                                          "GroupName, RegNo from QStudent where StID = ? and ACT = 1"),
                           {stid});
        const bool used = !rows.empty();
        const CardData c = used ? pupilCard(rows.front()) : CardData{};
        const QImage photo = used ? cardImage(db.lookup(QStringLiteral("select Picture from StdPic where STID = ?"), {stid})
                                                  .value.toByteArray())
                                  : QImage();
        const QString s = QString::number(n);
        const int fx = 0;
        const int bx = kCardW + gap;
        const int y = (n - 1) * (kCardH + gap);
        // Every item added for this slot is collected here, so its visibility can be set in one
        // pass at the end.
        std::vector<ReportItem*> items;
        // Labels default to 7 point and 260 twips high; the returned reference lets callers chain
        // named, bold, align and so on.
        const auto lab = [&](const QString& text, int x, int yy, int w, int hgt = 260) -> ReportItem& {
            ReportItem& it = d.label(text, x, yy, w, hgt).fontSize(7);
            items.push_back(&it);
            return it;
        };
        const auto pic = [&](const QString& name, int x, int yy, int w, int hgt, const QImage& img) {
            items.push_back(&d.picture(name, x, yy, w, hgt, img).boxed());
        };
        items.push_back(&d.box(fx, y, kCardW, kCardH));
        items.push_back(&d.box(bx, y, kCardW, kCardH));
        if (card2) {
            pic(QStringLiteral("Pic") + s, fx + 100, y + 200, 1200, 1400, photo);
            int yy = y + 200;
            const auto pair = [&](const QString& caption, const QString& name, const QString& value) {
                lab(caption, fx + 1400, yy, 1100).bold();
                // Item names get the slot number appended, e.g. StFN3, so the four slots' fields
                // keep distinct names.
                lab(value, fx + 2500, yy, kCardW - 2600).named(name + s);
                yy += 330;
            };
            lab(c.name, fx + 1400, yy, kCardW - 1500, 330).named(QStringLiteral("StName") + s).bold().fontSize(9);
            yy += 400;
            pair(QStringLiteral("F.Name"), QStringLiteral("StFN"), c.fatherName);
            lab(c.className, fx + 1400, yy, 1500).named(QStringLiteral("StCl") + s);
            lab(c.section, fx + 3000, yy, kCardW - 3100).named(QStringLiteral("StSec") + s);
            yy += 330;
            pair(QStringLiteral("Reg #"), QStringLiteral("Reg"), c.regNo);
            pair(QStringLiteral("Birth Date"), QStringLiteral("DOB"), cardDate(c.birth).toUpper());
            int by = y + 200;
            const auto back = [&](const QString& caption, const QString& name, const QString& value) {
                lab(caption, bx + 100, by, 1300).bold();
                lab(value, bx + 1400, by, kCardW - 1500, 500).named(name + s).grow();
                by += 400;
            };
            back(QStringLiteral("Contact #"), QStringLiteral("CT"), c.mobile);
            back(QStringLiteral("Address"), QStringLiteral("AdR"), c.address);
            // This validity is recomputed from the pupil's session rather than read from the
            // stored option, and it is printed as dd-MM-yyyy; empty slots get an empty string.
            back(QStringLiteral("Valid Upto"), QStringLiteral("VLD"),
                 used ? QLocale(QLocale::English).toString(defaultCardValidity(c.session), QStringLiteral("dd-MM-yyyy"))
                      : QString());
            items.push_back(&d.picture(QStringLiteral("Sg") + s, bx + kCardW - 2100, y + kCardH - 900, 2000, 500, signature));
            lab(QStringLiteral("Issuing Authority"), bx + kCardW - 2100, y + kCardH - 380, 2000).bold().align(Align::Center);
        } else {
            // Front: school, identity card, photograph and the pupil.
            items.push_back(&d.picture(QStringLiteral("Mono") + s, fx + 80, y + 80, 600, 600, logo));
            // The school name here comes from the header, upper-cased, not from the stored card
            // line.
            lab(h.name.toUpper(), fx + 750, y + 60, kCardW - 850, 330).named(QStringLiteral("Sch") + s).bold().fontSize(9)
                .align(Align::Center);
            lab(h.address, fx + 750, y + 390, kCardW - 850).named(QStringLiteral("SchAdd") + s).fontSize(6).align(Align::Center);
            lab(QStringLiteral("IDENTITY CARD"), fx, y + 700, kCardW, 300).bold().fontSize(9).align(Align::Center);
            // The same photo appears on the front, with name suffix a, and on the back, with
            // suffix b.
            pic(QStringLiteral("St") + s + QStringLiteral("a"), fx + 100, y + 1050, 1150, 1350, photo);
            int yy = y + 1050;
            const auto pair = [&](const QString& caption, const QString& name, const QString& value) {
                lab(caption, fx + 1350, yy, 1250).bold();
                lab(value, fx + 2600, yy, kCardW - 2700).named(name + s);
                yy += 300;
            };
            pair(QStringLiteral("Student ID :"), QStringLiteral("StID"), used ? QString::number(c.id) : QString());
            pair(QStringLiteral("Name  :"), QStringLiteral("StName"), c.name);
            pair(QStringLiteral("Father Name :"), QStringLiteral("StFN"), c.fatherName);
            pair(QStringLiteral("Class :"), QStringLiteral("StCl"),
                 used ? c.className + QStringLiteral(" (") + c.section + QLatin1Char(')') : QString());
            lab(used ? QStringLiteral("Session : ") + c.session : QString(), fx + 100, y + kCardH - 330, 2500)
                .named(QStringLiteral("SN") + s).bold();
            lab(QStringLiteral("Issuing Authority"), fx + kCardW - 2000, y + kCardH - 330, 1900).bold().align(Align::Right);
            // Back: the rest of the pupil and the school's contact.
            pic(QStringLiteral("St") + s + QStringLiteral("b"), bx + kCardW - 1000, y + 150, 880, 1000, photo);
            int by = y + 150;
            const auto back = [&](const QString& caption, const QString& name, const QString& value) {
                lab(caption, bx + 100, by, 1500).bold();
                lab(value, bx + 1600, by, kCardW - 2700).named(name + s);
                by += 300;
            };
            back(QStringLiteral("Group Name:"), QStringLiteral("grp"), c.group);
            back(QStringLiteral("Registration #:"), QStringLiteral("Rg"), c.regNo);
            back(QStringLiteral("Date of Birth :"), QStringLiteral("DOB"), cardDate(c.birth).toUpper());
            // The emergency caption shows c.mobile, which pupilCard fills from CellNo just as it
            // fills emergency.
            back(QStringLiteral("Emergency Call :"), QStringLiteral("Em"), c.mobile);
            by += 100;
            lab(QStringLiteral("Residential Address:"), bx + 100, by, 2000).bold();
            lab(c.address, bx + 100, by + 280, kCardW - 200, 500).named(QStringLiteral("StAdd") + s).grow();
            // Template 3 puts the school phone in the bottom block. Templates 1 and 2 put the
            // address there, and template 2 also adds the phone on the right.
            const bool contact = templateNo == 3;
            lab(contact ? QStringLiteral("School Contact:") : QStringLiteral("School Address:"), bx + 100, y + kCardH - 700, 2000)
                .bold();
            lab(contact ? h.phone : h.address, bx + 100, y + kCardH - 420, kCardW - 200, 350)
                .named(contact ? QStringLiteral("ScPh") + s : QStringLiteral("SchAdd") + s + QStringLiteral("b"));
            if (templateNo == 2)
                lab(h.phone, bx + kCardW - 2100, y + kCardH - 700, 2000).named(QStringLiteral("ScPh") + s).align(Align::Right);
        }
        // Unused slots keep all their items, only hidden, so the page geometry is the same
        // whichever slots are filled.
        for (ReportItem* it : items)
            it->visible = used;
    }
    return r;
}

ReportDocument runSlotCards(Db& db, const ReportLayout& layout)
{
    // The layout already holds every value and image, so it is run against a one-row table with a
    // single sno column, just to drive it once.
    ReportTable one;
    one.columns = {QStringLiteral("sno")};
    one.rows.push_back({1});
    return RunLayout(db, layout, one);
}

} // namespace school::students
