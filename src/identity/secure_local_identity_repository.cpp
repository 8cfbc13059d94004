#include "identity/secure_local_identity_repository.h"
#include "platform/secure_credential_storage.h"

#include <QSet>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

std::optional<nlohmann::ordered_json> parsedJson(const QString& text) {
    auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// One entry of the old store: absent, present without an account object, or an account.
struct LegacyEntry {
    bool present = false;
    std::optional<LocalIdentity> identity = std::nullopt;
};

LegacyEntry readEntry(SecureCredentialStorage& storage, const QString& key) {
    const auto text = storage.read(key);
    if (!text)
        return {};
    const auto json = parsedJson(*text);
    if (!json || !json->is_object())
        return {.present = true};
    return {.present = true, .identity = LocalIdentity::fromJson(*json)};
}

} // namespace

SecureLocalIdentityRepository::SecureLocalIdentityRepository(SecureCredentialStorage& storage)
    : m_storage(storage) {}

QString SecureLocalIdentityRepository::key(const QString& loginName) {
    return u"local.identity."_s + normalizedLoginName(loginName);
}

LegacyAccountsRead SecureLocalIdentityRepository::readAccounts() {
    LegacyAccountsRead read;
    const auto indexText = m_storage.read(QString::fromUtf16(legacyIdentityIndexKey));
    const auto index = indexText ? parsedJson(*indexText) : std::nullopt;
    if (!index || !index->is_array())
        return read;
    // A set: an index may name tens of thousands of accounts.
    QSet<QString> visited;
    for (const auto& item : *index) {
        if (!item.is_string())
            continue;
        const QString entryKey = key(QString::fromStdString(item.get<std::string>()));
        if (visited.contains(entryKey))
            continue;
        visited.insert(entryKey);
        LegacyEntry entry = readEntry(m_storage, entryKey);
        if (entry.identity) {
            read.identities.push_back(*std::move(entry.identity));
            read.entryKeys.append(entryKey);
        } else if (entry.present) {
            read.unreadableEntryPresent = true;
        }
    }
    return read;
}

std::vector<LocalIdentity> SecureLocalIdentityRepository::listAccounts() {
    return readAccounts().identities;
}

std::optional<LocalIdentity>
SecureLocalIdentityRepository::findByLoginName(const QString& loginName) {
    return readEntry(m_storage, key(loginName)).identity;
}

void SecureLocalIdentityRepository::deleteRead(const LegacyAccountsRead& read) {
    for (const QString& entryKey : read.entryKeys)
        m_storage.remove(entryKey);
    if (!read.unreadableEntryPresent)
        m_storage.remove(QString::fromUtf16(legacyIdentityIndexKey));
}

} // namespace tolvane
