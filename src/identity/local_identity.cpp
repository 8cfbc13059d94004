#include "identity/local_identity.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

QString fromJsonText(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

Json optionalInstantJson(const std::optional<Instant>& instant) {
    return instant ? Json(instantText(*instant).toStdString()) : Json(nullptr);
}

const Json& requiredMember(const Json& json, const char* key,
                           bool (Json::*hasType)() const noexcept) {
    const auto found = json.find(key);
    if (found == json.end() || !((*found).*hasType)())
        throw FormatError(u"The account field \"%1\" is missing or has the wrong type."_s.arg(
            QLatin1StringView(key)));
    return *found;
}

QString requiredText(const Json& json, const char* key) {
    return fromJsonText(requiredMember(json, key, &Json::is_string));
}

bool requiredFlag(const Json& json, const char* key) {
    return requiredMember(json, key, &Json::is_boolean).get<bool>();
}

// Only the string items of a permissions array are kept; absent or null is empty.
QStringList permissionsFrom(const Json& json) {
    const auto found = json.find("permissions");
    if (found == json.end() || found->is_null())
        return {};
    if (!found->is_array())
        throw FormatError(u"The account field \"permissions\" is not a list."_s);
    QStringList permissions;
    for (const auto& item : *found)
        if (item.is_string())
            permissions.append(fromJsonText(item));
    return permissions;
}

std::optional<Instant> optionalInstantFrom(const Json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return parseInstant(fromJsonText(*found));
}

} // namespace

LocalIdentity LocalIdentity::copyWith(const LocalIdentityChanges& changes) const {
    LocalIdentity copy = *this;
    if (changes.enabled)
        copy.enabled = *changes.enabled;
    if (changes.lastTrustedAt)
        copy.lastTrustedAt = changes.lastTrustedAt;
    if (changes.passwordHash)
        copy.passwordHash = *changes.passwordHash;
    if (changes.passwordSalt)
        copy.passwordSalt = *changes.passwordSalt;
    return copy;
}

nlohmann::ordered_json LocalIdentity::toJson() const {
    Json permissionList = Json::array();
    for (const auto& permission : permissions)
        permissionList.push_back(permission.toStdString());
    return Json{
        {"userId", userId.toStdString()},
        {"loginName", loginName.toStdString()},
        {"displayName", displayName.toStdString()},
        {"role", role.toStdString()},
        {"mode", accountMode.toStdString()},
        {"enabled", enabled},
        {"passwordSalt", passwordSalt.toStdString()},
        {"passwordHash", passwordHash.toStdString()},
        {"extensionGranted", extensionGranted},
        {"permissions", permissionList},
        {"serverVerifiedAt", optionalInstantJson(serverVerifiedAt)},
        {"lastTrustedAt", optionalInstantJson(lastTrustedAt)},
    };
}

LocalIdentity LocalIdentity::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object())
        throw FormatError(u"An account is not a JSON object."_s);
    return LocalIdentity{
        .userId = requiredText(json, "userId"),
        .loginName = requiredText(json, "loginName"),
        .displayName = requiredText(json, "displayName"),
        .role = requiredText(json, "role"),
        .accountMode = requiredText(json, "mode"),
        .enabled = requiredFlag(json, "enabled"),
        .passwordSalt = requiredText(json, "passwordSalt"),
        .passwordHash = requiredText(json, "passwordHash"),
        .extensionGranted = requiredFlag(json, "extensionGranted"),
        .permissions = permissionsFrom(json),
        .serverVerifiedAt = optionalInstantFrom(json, "serverVerifiedAt"),
        .lastTrustedAt = optionalInstantFrom(json, "lastTrustedAt"),
    };
}

QString normalizedLoginName(const QString& loginName) {
    return loginName.trimmed().toLower();
}

} // namespace tolvane
