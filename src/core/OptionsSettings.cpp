/*
 * Reads and writes the options screen's settings in the SysOP table, addressed by row number (SNO)
 * and column. placeOf maps each switch to the cell that loadOptionsState reads for it. Each setter
 * checks rights and then writes one cell through Options::write. prepareOptionsRows runs before
 * loading, so rows 26 and 27 exist and their Valu2 cells hold values.
 */
#include "core/OptionsSettings.h"

#include "core/Options.h"

namespace school {

namespace {

using Col = Options::Column;

// The SysOP row number and the column that hold one switch's flag.
struct SwitchPlace {
    int row;
    Col column;
};

// Must agree with the cells loadOptionsState reads; the return after the switch is reached only
// for a value outside the enum.
SwitchPlace placeOf(OptionSwitch s)
{
    switch (s) {
    case OptionSwitch::PrincipalSign: return {2, Col::CHK};
    case OptionSwitch::AdmissionSign: return {3, Col::CHK};
    case OptionSwitch::AccountantSign: return {4, Col::CHK};
    case OptionSwitch::ExamSign: return {5, Col::CHK};
    case OptionSwitch::SmsOnFee: return {3, Col::Valu2};
    case OptionSwitch::SmsOnAttendance: return {4, Col::Valu2};
    case OptionSwitch::ReminderNote: return {26, Col::Valu2};
    }
    return {2, Col::CHK};
}

// Only a stored 1 counts as on; any other value, including the default 0 passed here, reads as
// off.
bool flag(Db& db, int row, Col column)
{
    return Options::number(db, row, column, 0) == 1;
}

// Save is checked before Edit, so a user lacking both gets the Save message; each requireRight
// rereads live rights.
void requireGeneral(const UserRights& rights)
{
    requireRight(rights, Section::GeneralSections, Right::Save);
    requireRight(rights, Section::GeneralSections, Right::Edit);
}

} // namespace

bool OptionsState::get(OptionSwitch s) const
{
    switch (s) {
    case OptionSwitch::PrincipalSign: return principalSign;
    case OptionSwitch::AdmissionSign: return admissionSign;
    case OptionSwitch::AccountantSign: return accountantSign;
    case OptionSwitch::ExamSign: return examSign;
    case OptionSwitch::SmsOnFee: return smsOnFee;
    case OptionSwitch::SmsOnAttendance: return smsOnAttendance;
    case OptionSwitch::ReminderNote: return reminderNote;
    }
    return false;
}

// Each of rows 26 and 27 is inserted with its default Des and Valu when absent, or has both
// rewritten when Valu is NULL; NULL Valu2 cells are filled afterwards. commit is reached only
// after every step returns.
void prepareOptionsRows(Db& db)
{
    Transaction tx(db);
    for (int row : {26, 27}) {
        if (!db.lookup(QStringLiteral("select SNO from SysOP where SNO = ?"), {row}).found())
            db.exec(QStringLiteral("insert into SysOP (SNO, Des, Valu) values (?, ?, ?)"),
                    {row, Options::defaultValue(row, Col::Des), Options::defaultValue(row, Col::Valu)});
        else if (Options::read(db, row, Col::Valu).isNull())
            db.exec(QStringLiteral("update SysOP set Des = ?, Valu = ? where SNO = ?"),
                    {Options::defaultValue(row, Col::Des), Options::defaultValue(row, Col::Valu), row});
    }
    Options::setDefaultIfNull(db, 26, Col::Valu2, QStringLiteral("0"));
    Options::setDefaultIfNull(db, 27, Col::Valu2, QStringLiteral(".."));
    tx.commit();
}

// Rows 3 and 4 each hold two switches: a sign flag in CHK and an SMS flag in Valu2.
OptionsState loadOptionsState(Db& db)
{
    OptionsState s;
    s.principalSign = flag(db, 2, Col::CHK);
    s.admissionSign = flag(db, 3, Col::CHK);
    s.accountantSign = flag(db, 4, Col::CHK);
    s.examSign = flag(db, 5, Col::CHK);
    s.smsOnFee = flag(db, 3, Col::Valu2);
    s.smsOnAttendance = flag(db, 4, Col::Valu2);
    s.reminderNote = flag(db, 26, Col::Valu2);
    s.reminderText = Options::text(db, 27, Col::Valu2);
    s.schoolCode = int(Options::number(db, 6, Col::CHK, 0));
    s.smsSignature = Options::text(db, 18, Col::Valu, QStringLiteral("VEMA"));
    return s;
}

bool canChangeGeneralOptions(const UserRights& rights)
{
    return rights.can(Section::GeneralSections, Right::Save) && rights.can(Section::GeneralSections, Right::Edit);
}

bool canChangeSmsSwitches(const UserRights& rights)
{
    return rights.can(Section::SmsManagement, Right::Save) || rights.can(Section::SmsManagement, Right::Edit);
}

// Example: a user with only the SMS Management Edit right may change SmsOnFee but not
// ReminderNote.
bool canChangeSwitch(const UserRights& rights, OptionSwitch s)
{
    if (s == OptionSwitch::SmsOnFee || s == OptionSwitch::SmsOnAttendance)
        return canChangeSmsSwitches(rights);
    return canChangeGeneralOptions(rights);
}

// Rights are reread first, so a live user's current rows decide. A refused SMS switch throws the
// Save error; for any other switch, requireGeneral throws for whichever of Save or Edit is
// missing.
void setOptionSwitch(Db& db, const UserRights& rights, OptionSwitch s, bool on)
{
    rights.reload();
    if (!canChangeSwitch(rights, s)) {
        if (s == OptionSwitch::SmsOnFee || s == OptionSwitch::SmsOnAttendance)
            throw RightsError(Right::Save);
        requireGeneral(rights);
    }
    const SwitchPlace p = placeOf(s);
    // Flags live as numbers in CHK and as the text "0"/"1" in Valu2.
    Options::write(db, p.row, p.column, p.column == Col::CHK ? QVariant(on ? 1 : 0) : QVariant(on ? "1" : "0"));
}

void setSchoolCode(Db& db, const UserRights& rights, int code)
{
    requireGeneral(rights);
    Options::write(db, 6, Col::CHK, code);
}

// Blank input returns false before any rights check; the stored text is trimmed and cut to 200
// characters.
bool setReminderText(Db& db, const UserRights& rights, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    requireGeneral(rights);
    Options::write(db, 27, Col::Valu2, t.left(200));
    return true;
}

// Works like setReminderText but writes row 18 Valu and cuts the text to 250 characters.
bool setSmsSignature(Db& db, const UserRights& rights, const QString& tag)
{
    const QString t = tag.trimmed();
    if (t.isEmpty())
        return false;
    requireGeneral(rights);
    Options::write(db, 18, Col::Valu, t.left(250));
    return true;
}

} // namespace school
