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
    // The logged-in user's rights: loaded now, and read again from `db` by every requireRight,
    // so that rights the administrator removes (or a user he deletes) stop working at once,
    // not at the next login. `db` must outlive the object (the program's connection).
    static UserRights live(Db& db, int userId);

    bool can(Section s, Right r) const;
    void set(Section s, Right r, bool allowed);
    const SectionRights& section(Section s) const { return m_sections[std::size_t(int(s) - 1)]; }

    // The user whose rows a live object rereads; 0 for a fixed set.
    int userId() const { return m_db ? m_userId : 0; }
    bool isLive() const { return m_db != nullptr; }
    // A live object: the rows as they stand now (no rights at all when the user is gone). A
    // fixed set is left as it is. Errors are raised.
    void reload() const;

private:
    mutable std::array<SectionRights, kSectionCount> m_sections{};
    Db* m_db = nullptr;
    int m_userId = 0;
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

// Throws RightsError unless `rights` allows `r` in `s`. Live rights are read again first, on the
// same connection (inside the write's transaction when the caller has opened it).
void requireRight(const UserRights& rights, Section s, Right r);
// Throws RightsError (for `a`) unless `rights` allows `a` or `b` in `s`; live rights read again.
void requireEither(const UserRights& rights, Section s, Right a, Right b);
// Save, and Edit as well when the row already exists: what writing a row of a section needs.
void requireSaveRights(const UserRights& rights, Section s, bool existing);

} // namespace school
