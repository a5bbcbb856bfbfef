/*
 * Reads and writes the school's identity through rows of the SysOP options table.
 * ensureInstitutionRows inserts any missing row from 1 to 20 with its label, loadInstitution reads
 * column Valu of rows 2 to 9 and 19, and saveInstitution checks rights and the name before it
 * rewrites those same rows in one transaction. cardSchoolName and institutionTitle build display
 * text from the same rows.
 */
#include "core/InstitutionInfo.h"

#include "core/Options.h"

#include <stdexcept>

namespace school {

namespace {

using Col = Options::Column;

QString descriptionOf(int row)
{
    // Rows 10 to 20 have no label of their own and get a single space.
    switch (row) {
    case 1: return QStringLiteral("Logo");
    case 2: return QStringLiteral("Name");
    case 3: return QStringLiteral("Head Name");
    case 4: return QStringLiteral("Inst Contact:");
    case 5: return QStringLiteral("Head Contact");
    case 6: return QStringLiteral("Address");
    case 7: return QStringLiteral("Type");
    case 8: return QStringLiteral("Website");
    case 9: return QStringLiteral("email");
    default: return QStringLiteral(" ");
    }
}

} // namespace

void ensureInstitutionRows(Db& db)
{
    Transaction tx(db);
    // Each row is probed on its own, so existing rows keep their descriptions and only the gaps
    // are filled.
    for (int row = 1; row <= 20; ++row) {
        if (db.lookup(QStringLiteral("select SNO from SysOP where SNO = ?"), {row}).found())
            continue;
        db.exec(QStringLiteral("insert into SysOP (SNO, Des) values (?, ?)"), {row, descriptionOf(row)});
    }
    tx.commit();
}

InstitutionFields loadInstitution(Db& db)
{
    // Options::text with no fallback gives an empty string for a missing row or a NULL column.
    auto v = [&db](int row) { return Options::text(db, row, Col::Valu); };
    InstitutionFields f;
    f.name = v(2);
    f.head = v(3);
    f.contact = v(4);
    f.headContact = v(5);
    f.address = v(6);
    f.type = v(7);
    f.website = v(8);
    f.email = v(9);
    f.city = v(19);
    return f;
}

std::optional<QString> institutionProblem(const InstitutionFields& f)
{
    // A name of spaces only counts as blank.
    if (f.name.trimmed().isEmpty())
        return QStringLiteral("Enter institution Name Please");
    return std::nullopt;
}

bool canEditInstitution(const UserRights& rights)
{
    return rights.can(Section::GeneralSections, Right::Save) && rights.can(Section::GeneralSections, Right::Edit);
}

void saveInstitution(Db& db, const UserRights& rights, const InstitutionFields& f)
{
    // Both rights are checked before anything is validated or written; a missing one throws from
    // requireRight.
    requireRight(rights, Section::GeneralSections, Right::Save);
    requireRight(rights, Section::GeneralSections, Right::Edit);
    if (auto problem = institutionProblem(f))
        throw std::invalid_argument(problem->toStdString());
    const std::pair<int, QString> values[] = {
        {2, f.name}, {3, f.head},    {4, f.contact}, {5, f.headContact}, {6, f.address},
        {7, f.type}, {8, f.website}, {9, f.email},   {19, f.city},
    };
    Transaction tx(db);
    // The rows are added first because Options::write only updates an existing row and otherwise
    // changes nothing.
    ensureInstitutionRows(db);
    for (const auto& [row, text] : values)
        Options::write(db, row, Col::Valu, text.trimmed().left(250));
    tx.commit();
}

QString cardSchoolName(Db& db)
{
    const QString line = Options::text(db, 22, Col::Valu2).trimmed();
    // A blank or "0" in row 22 falls through to the school name in row 2, column Valu.
    if (!line.isEmpty() && line != QLatin1String("0"))
        return line;
    return Options::text(db, 2, Col::Valu).trimmed();
}

QString institutionTitle(const InstitutionFields& f)
{
    // Both parts are trimmed; with an empty city the title still ends in two spaces.
    return f.name.trimmed() + QStringLiteral("  ") + f.city.trimmed();
}

} // namespace school
