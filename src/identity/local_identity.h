#pragma once

#include "storage/instant.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace tolvane {

// Role names, exactly as the rows of local_role.
inline constexpr auto customerRole = u"customer";
inline constexpr auto agencyRole = u"agency";
inline constexpr auto employeeRole = u"employee";
inline constexpr auto jobAdministratorRole = u"job_administrator";
inline constexpr auto systemAdministratorRole = u"system_administrator";
inline constexpr auto developerRole = u"developer";
inline constexpr std::array<const char16_t*, 6> localRoleNames = {
    customerRole, agencyRole, employeeRole, jobAdministratorRole, systemAdministratorRole,
    developerRole};

// Account modes. The stored mode is kept as text: an imported account may
// carry any text, and the offline policy treats every unknown mode as expired.
inline constexpr auto standaloneAccountMode = u"standalone";
inline constexpr auto serverManagedAccountMode = u"server_managed";

// The fields copyWith may replace; the ones left empty are copied unchanged.
struct LocalIdentityChanges {
    std::optional<bool> enabled = std::nullopt;
    std::optional<Instant> lastTrustedAt = std::nullopt;
    std::optional<QString> passwordHash = std::nullopt;
    std::optional<QString> passwordSalt = std::nullopt;
};

// One account that can sign in to this installation (a row of local_user).
struct LocalIdentity {
    QString userId = {};                                    // user_id
    QString loginName = {};                                 // login_name
    QString displayName = {};                               // display_name
    QString role = {};                                      // role
    QString accountMode = {};                               // account_mode
    bool enabled = true;                                    // enabled
    QString passwordSalt = {};                              // password_salt, base64
    QString passwordHash = {};                              // password_hash, base64
    bool extensionGranted = false;                          // extension_granted
    QStringList permissions = {};                           // permissions_json
    std::optional<Instant> serverVerifiedAt = std::nullopt; // server_verified_at
    std::optional<Instant> lastTrustedAt = std::nullopt;    // last_trusted_at

    bool operator==(const LocalIdentity&) const = default;

    bool isStandalone() const { return accountMode == standaloneAccountMode; }

    LocalIdentity copyWith(const LocalIdentityChanges& changes) const;

    // The twelve keys "userId", "loginName", "displayName", "role", "mode",
    // "enabled", "passwordSalt", "passwordHash", "extensionGranted",
    // "permissions", "serverVerifiedAt", "lastTrustedAt", in that order.
    nlohmann::ordered_json toJson() const;
    // Throws FormatError when a required key is missing or has the wrong type.
    static LocalIdentity fromJson(const nlohmann::ordered_json& json);
};

// How a login name is stored and looked up: trimmed and in lower case.
QString normalizedLoginName(const QString& loginName);

} // namespace tolvane
