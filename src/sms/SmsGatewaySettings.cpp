/*
 * Reads, checks and writes the SMS gateway settings held in the Options table. load() reads the
 * kind and each setting through setting(), which turns blanks and the placeholder "0" into empty
 * strings. missingForSending and missingForSaving then return the first absent field for the
 * chosen kind, and settingsFieldName turns that field into the name of its box in the window.
 * saveGatewaySettings checks the Save right and missingForSaving before it opens its transaction.
 * It then writes only the rows that belong to the chosen kind and reads everything back through
 * load().
 */
#include "sms/SmsGatewaySettings.h"

#include "core/Options.h"
#include "core/Refusal.h"

namespace school::sms {

namespace {

using Field = SettingsProblem::Field;

// The value is trimmed before the test, so both " 0 " and "   " come back as an empty string; any
// other value is returned trimmed.
QString setting(Db& db, int sno)
{
    const QString v = Options::text(db, sno, Options::Column::Valu2).trimmed();
    return isSet(v) ? v : QString();
}

SettingsProblem problem(Field f, const char* message, const char* title)
{
    return {f, QString::fromUtf8(message), QString::fromUtf8(title)};
}

// A false return from Options::write is taken as a missing row and raised as a DbError, which ends
// the caller before its commit.
void writeRow(Db& db, int sno, const QString& value)
{
    if (!Options::write(db, sno, Options::Column::Valu2, value))
        throw DbError(QStringLiteral("Options row %1 is missing.").arg(sno));
}

} // namespace

// Only the exact trimmed text "0" is the placeholder, so "00" or "0.0" count as set.
bool isSet(const QString& value)
{
    const QString t = value.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

GatewayKind GatewaySettings::loadKind(Db& db)
{
    // Any stored number other than 1 or 2, including the default 0 passed here, maps to None.
    switch (Options::number(db, rows::Mode, Options::Column::Valu, 0)) {
    case 1: return GatewayKind::Smartphone;
    case 2: return GatewayKind::Provider;
    default: return GatewayKind::None;
    }
}

GatewaySettings GatewaySettings::loadForSettings(Db& db, const UserRights& rights)
{
    // The right is checked before anything is read, because load() itself checks no rights.
    requireRight(rights, Section::SmsManagement, Right::View);
    return load(db);
}

bool sentInClear(const QString& address)
{
    return address.trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

GatewaySettings GatewaySettings::load(Db& db)
{
    GatewaySettings s;
    s.kind = loadKind(db);
    s.phoneUser = setting(db, rows::PhoneUser);
    s.phonePassword = setting(db, rows::PhonePassword);
    s.phoneAddress = setting(db, rows::PhoneAddress);
    s.providerBrand = setting(db, rows::ProviderBrand);
    s.providerSecret = setting(db, rows::ProviderSecret);
    s.providerToken = setting(db, rows::ProviderToken);
    s.providerUrl = setting(db, rows::ProviderUrl);
    return s;
}

std::optional<SettingsProblem> missingForSending(const GatewaySettings& s)
{
    if (s.kind == GatewayKind::None)
        return std::nullopt;
    // Both kinds run the same three checks in the same order (user, password, address or token),
    // and the kind picks the field; for example, a Provider with brand and secret set but token
    // "0" yields ProviderToken with "Enter API/Port.".
    const bool phone = s.kind == GatewayKind::Smartphone;
    if (!isSet(phone ? s.phoneUser : s.providerBrand))
        return problem(phone ? Field::PhoneUser : Field::ProviderBrand, "User Name is not specified.", "User Name");
    if (!isSet(phone ? s.phonePassword : s.providerSecret))
        return problem(phone ? Field::PhonePassword : Field::ProviderSecret, "User password is not specified.",
                       "User Password");
    if (!isSet(phone ? s.phoneAddress : s.providerToken))
        return problem(phone ? Field::PhoneAddress : Field::ProviderToken, "Enter API/Port.", "API/Port");
    // Only the provider needs a URL, so a smartphone gateway is complete after the three checks
    // above.
    if (!phone && !isSet(s.providerUrl))
        return problem(Field::ProviderUrl, "Enter API URL.", "API URL");
    return std::nullopt;
}

std::optional<SettingsProblem> missingForSaving(const GatewaySettings& s)
{
    switch (s.kind) {
    case GatewayKind::None:
        return std::nullopt;
    case GatewayKind::Smartphone:
        if (!isSet(s.phoneUser))
            return problem(Field::PhoneUser, "Enter User Name please.", "User Name");
        if (!isSet(s.phonePassword))
            return problem(Field::PhonePassword, "Enter User Password please.", "User Password");
        if (!isSet(s.phoneAddress))
            return problem(Field::PhoneAddress, "Enter Mobile API/Port please.", "API/ Port");
        return std::nullopt;
    // No URL check is made for Provider here; saveGatewaySettings stores "0" for a blank URL
    // instead.
    case GatewayKind::Provider:
        if (!isSet(s.providerBrand))
            return problem(Field::ProviderBrand, "Enter Brand Name please.", "Brand Name");
        if (!isSet(s.providerSecret))
            return problem(Field::ProviderSecret, "Enter User Password please.", "User Password");
        if (!isSet(s.providerToken))
            return problem(Field::ProviderToken, "Enter Mobile API text please.", "API Text");
        return std::nullopt;
    }
    // Reached only for a value outside the three enumerators.
    return std::nullopt;
}

void saveGatewayKind(Db& db, const UserRights& rights, GatewayKind kind)
{
    requireRight(rights, Section::SmsManagement, Right::Save);
    // The kind is stored as its enumerator number (0, 1 or 2) in the Valu column, which is the
    // mapping loadKind reads back.
    if (!Options::write(db, rows::Mode, Options::Column::Valu, QString::number(int(kind))))
        throw DbError(QStringLiteral("Options row %1 is missing.").arg(rows::Mode));
}

QString settingsFieldName(SettingsProblem::Field f)
{
    using F = SettingsProblem::Field;
    switch (f) {
    case F::PhoneUser: return QStringLiteral("txtUserName");
    case F::PhonePassword: return QStringLiteral("txtPassword");
    case F::PhoneAddress: return QStringLiteral("txtIPAddress");
    case F::ProviderBrand: return QStringLiteral("txtBrandName");
    case F::ProviderSecret: return QStringLiteral("txtApiPassword");
    case F::ProviderToken: return QStringLiteral("txtApiText");
    case F::ProviderUrl: return QStringLiteral("txtApiUrl");
    }
    // Reached only for a value outside the enumerators, and the empty name then names no box.
    return {};
}

GatewaySettings saveGatewaySettings(Db& db, const UserRights& rights, const GatewaySettings& s)
{
    requireRight(rights, Section::SmsManagement, Right::Save);
    // The check runs before the transaction opens, so a refused save writes nothing.
    if (auto p = missingForSaving(s))
        throw Refusal(p->title, p->message, settingsFieldName(p->field), Refusal::Severity::Warning);
    Transaction tx(db);
    // The rights are checked a second time inside this call, and the kind row is written in the
    // same transaction as the rows below.
    saveGatewayKind(db, rights, s.kind);
    switch (s.kind) {
    case GatewayKind::Smartphone:
        // Only rows 12 to 14 are written, so the provider rows keep whatever they held before.
        writeRow(db, rows::PhoneUser, s.phoneUser.trimmed());
        writeRow(db, rows::PhonePassword, s.phonePassword.trimmed());
        writeRow(db, rows::PhoneAddress, s.phoneAddress.trimmed());
        break;
    case GatewayKind::Provider:
        writeRow(db, rows::ProviderBrand, s.providerBrand.trimmed());
        writeRow(db, rows::ProviderSecret, s.providerSecret.trimmed());
        writeRow(db, rows::ProviderToken, s.providerToken.trimmed());
        // An empty URL is stored as the placeholder, so it reads back as "not set".
        writeRow(db, rows::ProviderUrl, isSet(s.providerUrl) ? s.providerUrl.trimmed() : QStringLiteral("0"));
        break;
    case GatewayKind::None:
        // This loop relies on ProviderBrand through ProviderUrl being consecutive rows; the
        // smartphone rows 12 to 14 stay as they were.
        for (int sno = rows::ProviderBrand; sno <= rows::ProviderUrl; ++sno)
            writeRow(db, sno, QStringLiteral("0"));
        break;
    }
    tx.commit();
    // Reading back returns trimmed values with "0" turned empty, exactly as a later load() would
    // see them.
    return GatewaySettings::load(db);
}

} // namespace school::sms
