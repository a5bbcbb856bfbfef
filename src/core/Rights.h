// Users' rights: sixteen sections, each with Save, Edit, Delete and View flags.
// Screens check them before they open; the logic that writes checks them again.
#pragma once

#include "core/Db.h"

#include <QString>
#include <array>
#include <stdexcept>

namespace school {

enum class Section {
    AdmissionWithdrawal = 1,
    FeeDefining = 2,
    FeeCreation = 3,
    FeeCollection = 4,
    GeneralSections = 5,
    SmsManagement = 6,
    FeeConcession = 7,
    Expenses = 8,
    ExaminationBasics = 9,
    ExamResults = 10,
    TestManagement = 11,
    StaffBasics = 12,
    StaffAccounts = 13,
    AttendanceComplaints = 14,
    Hostel = 15,
    OtherAccounts = 16,
};
constexpr int kSectionCount = 16;

enum class Right { Save, Edit, Delete, View };

QString sectionCaption(Section s);
// "You do not have the rights to view this Section." and its Save/edit/delete siblings.
QString rightsMessage(Right r);
// The title of every rights message box: "User Rights".
QString rightsTitle();

struct SectionRights {
    bool save = false, edit = false, del = false, view = false;
};

class UserRights {
public:
    // No rights at all (logged out).
    UserRights() = default;
    // Every right: the administrator entry.
    static UserRights all();
    // Reads the user's sixteen rows; missing rows give no rights.
    static UserRights load(Db& db, int userId);

    bool can(Section s, Right r) const;
    void set(Section s, Right r, bool allowed);
    const SectionRights& section(Section s) const { return m_sections[std::size_t(int(s) - 1)]; }

private:
    std::array<SectionRights, kSectionCount> m_sections{};
};

// Thrown by logic that writes when the user lacks the right; carries the message to show
// (title "User Rights").
class RightsError : public std::runtime_error {
public:
    RightsError(Right r) : std::runtime_error(rightsMessage(r).toStdString()), m_right(r) {}
    QString message() const { return rightsMessage(m_right); }
    Right right() const { return m_right; }
private:
    Right m_right;
};

// Throws RightsError unless `rights` allows `r` in `s`.
void requireRight(const UserRights& rights, Section s, Right r);
// Save, and Edit as well when the row already exists: what writing a row of a section needs.
void requireSaveRights(const UserRights& rights, Section s, bool existing);

} // namespace school
