/*
 * Maps database column names to readable headings and a money flag through one lookup table, and
 * turns cell values into the text a grid shows. columnCaption and isMoneyColumn both go through
 * infoOf, which normalises the name first. cellText tries a date first, then a money amount for
 * money columns, then formats by the value's type.
 */
#include "core/GridText.h"

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace school {

namespace {

// One entry of the table: the heading shown, and whether the column's values are read and
// formatted as Money.
struct ColumnInfo {
    const char* caption;
    bool money;
};

const QHash<QString, ColumnInfo>& columns()
{
    // Built once, on the first call; C++ runs the initialisation of a function-local static only
    // once, even when several threads make that first call at the same time.
    static const QHash<QString, ColumnInfo> table = [] {
        // Keys must be lower case with no surrounding spaces, because infoOf lowers and trims the
        // name before looking it up; several names share one heading (classes, classname and cname
        // all show as "Class").
        const std::pair<const char*, ColumnInfo> entries[] = {
            // Pupils and families.
            {"stid", {"Student ID", false}}, {"cno", {"Class No.", false}}, {"eid", {"Employee ID", false}}, {"sno", {"S.No", false}}, {"regno", {"Reg. No.", false}},
            {"fname", {"Father Name", false}}, {"mname", {"Mother Name", false}}, {"foccupation", {"Father's Occupation", false}},
            {"dob", {"Date of Birth", false}}, {"dob2", {"Age", false}}, {"doa", {"Date of Admission", false}},
            {"sbgid", {"Sibling Group", false}}, {"act", {"Active", false}}, {"newstd", {"New", false}},
            // Academic structure.
            {"elid", {"Level ID", false}}, {"levelname", {"Level", false}}, {"classid", {"Class ID", false}},
            {"classes", {"Class", false}}, {"classname", {"Class", false}}, {"cname", {"Class", false}},
            {"secid", {"Section ID", false}}, {"secname", {"Section", false}}, {"secgender", {"Gender", false}},
            {"schsession", {"Session", false}}, {"gid", {"Group ID", false}}, {"groupname", {"Group", false}},
            {"sbid", {"Subject No.", false}}, {"holidayname", {"Holiday", false}}, {"datf", {"From", false}},
            {"datt", {"To", false}}, {"datefrom", {"From", false}}, {"dateto", {"To", false}},
            // Transport.
            {"vid", {"Vehicle ID", false}}, {"vregno", {"Reg. No.", false}}, {"vtype", {"Vehicle Type", false}},
            {"drivername", {"Driver", false}}, {"rout", {"Route", false}}, {"routname", {"Route", false}},
            {"routename", {"Route", false}},
            // Months and receipts.
            {"mont", {"Month", false}}, {"yr", {"Year", false}}, {"dat", {"Date", false}}, {"recdate", {"Received on", false}},
            {"recno", {"Receipt No.", false}}, {"frecpt", {"First Receipt", false}}, {"crno", {"Receipt Nos.", false}},
            {"clos", {"Closed", false}},
            // Examinations.
            {"rollno", {"Roll No.", false}}, {"rno", {"Roll No.", false}}, {"mtotal", {"Total Marks", false}},
            {"mobt", {"Theory", false}}, {"pmobt", {"Prac/Oral", false}}, {"pmtotal", {"Prac/Oral Total", false}},
            {"gmtotal", {"Total", false}}, {"gmobt", {"Obtained", false}}, {"inwords", {"In Words", false}},
            {"mpass", {"Pass Marks", false}}, {"sbname", {"Subject", false}}, {"shortname", {"Short Name", false}},
            {"examname", {"Examination", false}}, {"perc", {"Percentage", false}}, {"pos", {"Position", false}},
            // Amounts.
            {"fee", {"Fee", true}}, {"tutionf", {"Tution Fee", true}}, {"admnf", {"Admission Fee", true}},
            {"regf", {"Admission Fee", true}}, {"promotf", {"Promotion Fee", true}}, {"latef", {"Late Fee", true}},
            {"eventf", {"Event Fee", true}}, {"securityf", {"Security Fee", true}}, {"compf", {"Computer Fee", true}},
            {"examf", {"Examination Fee", true}}, {"sportf", {"Sports Fee", true}}, {"hosteladm", {"Hostel Admission", true}},
            {"hostelfee", {"Hostel Fee", true}}, {"hostelprom", {"Hostel Promotion", true}}, {"otherf", {"Miscellaneous", true}},
            {"bise", {"Board Reg. Fee", true}}, {"biseregfee", {"Board Reg. Fee", true}}, {"statf", {"Stationery", true}},
            {"transf", {"Transport Fee", true}}, {"fine", {"Fine", true}}, {"ltfine", {"Late Fine", true}},
            {"disc", {"Discount", true}}, {"prev", {"Previous Balance", true}}, {"total", {"Total", true}},
            {"gtotal", {"Grand Total", true}}, {"rec", {"Received", true}}, {"bal", {"Balance", true}},
            {"amount", {"Amount", true}}, {"balance", {"Balance", true}}, {"received", {"Received", true}},
            // The store.
            {"costp", {"Cost Price", true}}, {"salep", {"Sale Price", true}}, {"net", {"Net Amount", true}},
            {"credit", {"Credit", true}}, {"debit", {"Debit", true}}, {"billtot", {"Bill Total", true}},
            {"pqty", {"Pr.Qty", false}},
        };
        QHash<QString, ColumnInfo> t;
        // QHash::insert replaces an existing value, so a name listed twice keeps its last entry.
        for (const auto& [name, info] : entries)
            t.insert(QString::fromLatin1(name), info);
        return t;
    }();
    return table;
}

// Returns a pointer into the static table, valid for the whole run, or nullptr for an unknown
// name; " TutionF " finds the "tutionf" entry.
const ColumnInfo* infoOf(const QString& column)
{
    const auto& t = columns();
    const auto it = t.constFind(column.trimmed().toLower());
    return it == t.constEnd() ? nullptr : &it.value();
}

} // namespace

QString columnCaption(const QString& column)
{
    const ColumnInfo* i = infoOf(column);
    return i ? QString::fromLatin1(i->caption) : column;
}

bool isMoneyColumn(const QString& column)
{
    const ColumnInfo* i = infoOf(column);
    return i && i->money;
}

// Only these three types can hold a date here; a number, or a text in any other form, gives an
// invalid date.
QDate dateInValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString: {
        // Accepts yyyy-mm-dd, optionally followed by a space or T and a midnight time of 00:00:00
        // or 00:00:00.000; any other time fails to match, so a timestamp text is not shown as a
        // date.
        static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]00:00:00(?:\\.000)?)?$"));
        const QRegularExpressionMatch m = iso.match(value.toString());
        if (!m.hasMatch())
            return {};
        // Digits that match but name no real day, such as month 13, give an invalid QDate, which
        // cellText then treats as not a date.
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    default: return {};
    }
}

QString cellText(const QVariant& value, const QString& column, const QString& nullText)
{
    if (!value.isValid() || value.isNull())
        return nullText;
    // The date check comes before the column's kind, so a date value in a money column still shows
    // as a date.
    const QDate d = dateInValue(value);
    if (d.isValid())
        return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy"));
    if (isMoneyColumn(column)) {
        // A value that Money cannot read falls through to the plain formatting below.
        if (const std::optional<Money> m = Money::tryFromDb(value))
            return m->text(m->isWhole() ? 0 : 2);
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    // Fixed notation with the fewest digits that read back as the same double, so 0.1 shows as
    // "0.1" rather than a long expansion.
    case QMetaType::Float: return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    // Binary values show only their size, for example "<3 bytes>".
    case QMetaType::QByteArray: return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default: return value.toString();
    }
}

} // namespace school
