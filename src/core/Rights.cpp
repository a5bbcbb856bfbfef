/*
 * Stores a user's rights as sixteen SectionRights indexed by section number minus one, and answers
 * the can and require checks from them. A fixed set is filled once by all or load. A live set
 * keeps the connection and the user id, and reload rereads its rows; every require function calls
 * reload before checking.
 */
#include "core/Rights.h"

namespace school {

QString sectionCaption(Section s)
{
    static const char* const captions[kSectionCount] = {
        "Admission and Withdrawal", "Fee Defining", "Fee Creation", "Fee Collection", "General Sections",
        "SMS Management", "Fee Concession", "Expenses", "Examination Basics", "Exam Results", "Test Management",
        "Staff Basics", "Staff Accounts", "Attendance/Complaints", "Hostel", "Other Accounts"};
    // Sections are numbered from 1, so the array index is one less; out-of-range values give an
    // empty caption.
    const int i = int(s) - 1;
    return (i >= 0 && i < kSectionCount) ? QString::fromLatin1(captions[i]) : QString();
}

QString rightsMessage(Right r)
{
    switch (r) {
    case Right::View: return QStringLiteral("You do not have the rights to view this Section.");
    case Right::Save: return QStringLiteral("You do not have the rights to Save in this Section.");
    case Right::Edit: return QStringLiteral("You do not have the rights to edit in this Section.");
    case Right::Delete: return QStringLiteral("You do not have the rights to delete from this Section.");
    }
    return {};
}

UserRights UserRights::all()
{
    UserRights u;
    for (auto& s : u.m_sections)
        s = SectionRights{true, true, true, true};
    return u;
}

namespace {

// The user's rows; none when the user no longer exists.
std::array<SectionRights, kSectionCount> readRightRows(Db& db, int userId)
{
    std::array<SectionRights, kSectionCount> out{};
    // The join with USR returns no rows for a deleted user, which leaves every flag false.
    const auto rows = db.rows(QStringLiteral("select UsrRight.Sect, UsrRight.SaV, UsrRight.Edt, UsrRight.DLT, UsrRight.Rpt "
                                             "from UsrRight inner join USR on USR.USRID = UsrRight.UsrID "
                                             "where UsrRight.UsrID = ? order by UsrRight.Sect"),
                              {userId});
    for (const Row& r : rows) {
        const int sect = r[0].toInt();
        // Rows outside sections 1 to 16 are ignored; a repeated section lets its last row win.
        if (sect < 1 || sect > kSectionCount)
            continue;
        auto& s = out[std::size_t(sect - 1)];
        s.save = r[1].toInt() == 1;
        s.edit = r[2].toInt() == 1;
        s.del = r[3].toInt() == 1;
        // The Rpt column is what grants View.
        s.view = r[4].toInt() == 1;
    }
    return out;
}

} // namespace

UserRights UserRights::live(Db& db, int userId)
{
    UserRights u;
    u.m_db = &db;
    u.m_userId = userId;
    u.reload();
    return u;
}

void UserRights::reload() const
{
    // Assigns inside a const method because m_sections is mutable; a fixed set has no connection
    // and stays unchanged.
    if (m_db)
        m_sections = readRightRows(*m_db, m_userId);
}

UserRights UserRights::load(Db& db, int userId)
{
    UserRights u;
    // Unlike the live read, this does not join USR to check that the user still exists.
    const auto rows = db.rows(QStringLiteral("select Sect, SaV, Edt, DLT, Rpt from UsrRight where UsrID = ? order by Sect"),
                              {userId});
    for (const Row& r : rows) {
        const int sect = r[0].toInt();
        if (sect < 1 || sect > kSectionCount)
            continue;
        auto& s = u.m_sections[std::size_t(sect - 1)];
        s.save = r[1].toInt() == 1;
        s.edit = r[2].toInt() == 1;
        s.del = r[3].toInt() == 1;
        s.view = r[4].toInt() == 1;
    }
    return u;
}

bool UserRights::can(Section s, Right r) const
{
    // Sections outside 1 to 16 are never allowed.
    const int i = int(s) - 1;
    if (i < 0 || i >= kSectionCount)
        return false;
    const SectionRights& x = m_sections[std::size_t(i)];
    switch (r) {
    case Right::Save: return x.save;
    case Right::Edit: return x.edit;
    case Right::Delete: return x.del;
    case Right::View: return x.view;
    }
    return false;
}

void UserRights::set(Section s, Right r, bool allowed)
{
    const int i = int(s) - 1;
    if (i < 0 || i >= kSectionCount)
        return;
    SectionRights& x = m_sections[std::size_t(i)];
    switch (r) {
    case Right::Save: x.save = allowed; break;
    case Right::Edit: x.edit = allowed; break;
    case Right::Delete: x.del = allowed; break;
    case Right::View: x.view = allowed; break;
    }
}

void requireRight(const UserRights& rights, Section s, Right r)
{
    rights.reload();
    if (!rights.can(s, r))
        throw RightsError(r);
}

void requireEither(const UserRights& rights, Section s, Right a, Right b)
{
    rights.reload();
    // Fails only when both rights are missing, and then reports `a`.
    if (!rights.can(s, a) && !rights.can(s, b))
        throw RightsError(a);
}

void requireSaveRights(const UserRights& rights, Section s, bool existing)
{
    requireRight(rights, s, Right::Save);
    // Save is checked first, with a reload; Edit is then checked against the rows that reload just
    // read.
    if (existing && !rights.can(s, Right::Edit))
        throw RightsError(Right::Edit);
}

QString rightsTitle()
{
    return QStringLiteral("User Rights");
}

} // namespace school
