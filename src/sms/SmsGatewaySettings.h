// Settings of the SMS gateway, kept in options rows 12 to 18 (Valu2) and 22 (Valu): which kind
// of gateway is used and how to reach it. Reading treats an empty value and the placeholder "0"
// the same way: not set.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace school::sms {

// Options row 22: 0 no SMS, 1 the smartphone gateway, 2 a network provider's API.
enum class GatewayKind { None = 0, Smartphone = 1, Provider = 2 };

// Options rows of the gateway settings.
namespace rows {
inline constexpr int PhoneUser = 12;
inline constexpr int PhonePassword = 13;
inline constexpr int PhoneAddress = 14;
inline constexpr int ProviderBrand = 15;
inline constexpr int ProviderSecret = 16;
inline constexpr int ProviderToken = 17;
inline constexpr int ProviderUrl = 18;
inline constexpr int Mode = 22;
} // namespace rows

struct GatewaySettings {
    GatewayKind kind = GatewayKind::None;
    // Smartphone gateway: an SMS-forwarding application on a phone of the school's network.
    QString phoneUser;
    QString phonePassword;   // secret: masked on screen, never shown in messages
    QString phoneAddress;    // base URL with host and port, e.g. "http://192.168.1.20:8090"
    // Network provider's API.
    QString providerBrand;   // sender name
    QString providerSecret;  // secret
    QString providerToken;   // secret
    QString providerUrl;     // the API's URL

    // Reads the settings; "0" and empty come back empty. Only where a message is sent: the
    // secrets are not read for anyone else.
    static GatewaySettings load(Db& db);
    // The settings window: a user with the View right of "SMS Management" (RightsError).
    static GatewaySettings loadForSettings(Db& db, const UserRights& rights);
    // The kind stored in row 22 (anything but 1 or 2 is None).
    static GatewayKind loadKind(Db& db);

    bool operator==(const GatewaySettings&) const = default;
};

// True when the address would send the secrets unencrypted (typed with "http://"). An address
// without a scheme is sent as https.
bool sentInClear(const QString& address);

// True when an options value counts as set: not empty and not the placeholder "0".
bool isSet(const QString& value);

// A setting that is missing: the text and title to show and the field it concerns.
struct SettingsProblem {
    enum class Field { PhoneUser, PhonePassword, PhoneAddress, ProviderBrand, ProviderSecret, ProviderToken, ProviderUrl };
    Field field;
    QString message;
    QString title;
};

// What sending needs and does not have ("User Name is not specified." ...), for the kind chosen;
// nothing for None and for complete settings.
std::optional<SettingsProblem> missingForSending(const GatewaySettings& s);
// What the settings window requires before saving ("Enter User Name please." ...).
std::optional<SettingsProblem> missingForSaving(const GatewaySettings& s);

// The object name of the settings window's box a problem names ("txtUserName" ...).
QString settingsFieldName(SettingsProblem::Field f);

// Writes row 22 (the kind). Needs the Save right of "SMS Management" (throws RightsError).
void saveGatewayKind(Db& db, const UserRights& rights, GatewayKind kind);

// Saves the settings of `s.kind` in one transaction, trimmed, with the kind in row 22:
// Smartphone rows 12-14, Provider rows 15-18, None "0" in rows 15-18. Needs the Save right of
// "SMS Management" (RightsError); a missing value throws a Refusal (warning, naming its box) and writes nothing.
// Returns what was stored (trimmed), as load() would read it back.
GatewaySettings saveGatewaySettings(Db& db, const UserRights& rights, const GatewaySettings& s);

} // namespace school::sms
