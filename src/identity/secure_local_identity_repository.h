#pragma once

#include "identity/local_identity_repository.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace tolvane {

class SecureCredentialStorage;

inline constexpr auto legacyIdentityIndexKey = u"local.identity.index";

// The accounts found in one pass over the earlier release's entries, with
// what is needed to remove exactly those entries afterwards.
struct LegacyAccountsRead {
    std::vector<LocalIdentity> identities;
    // The keys of the entries that held those identities, in index order.
    QStringList entryKeys;
    // An entry named by the index was present but held no account object; the
    // index must then stay, so that the entry is never orphaned.
    bool unreadableEntryPresent = false;
};

// The accounts an earlier release kept in the secure credential storage: an
// index entry holding a JSON array of login names, and one entry per login
// name holding the account's JSON form. Store failures and entries that are
// objects but not accounts (FormatError) propagate.
class SecureLocalIdentityRepository final : public LocalIdentityRepository {
public:
    explicit SecureLocalIdentityRepository(SecureCredentialStorage& storage);

    // The entry key of a login name: trimmed and in lower case after the prefix.
    static QString key(const QString& loginName);

    // The identities named by the index, in index order; empty when the index
    // is absent or not an array. Names without an entry, and entries that are
    // not JSON objects, are skipped; each entry is read once.
    LegacyAccountsRead readAccounts();
    std::vector<LocalIdentity> listAccounts() override;
    std::optional<LocalIdentity> findByLoginName(const QString& loginName) override;

    // Removes the entries that were read, then the index unless an unreadable
    // entry was present. A failure leaves the rest in place.
    void deleteRead(const LegacyAccountsRead& read);

private:
    SecureCredentialStorage& m_storage;
};

} // namespace tolvane
