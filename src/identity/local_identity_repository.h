#pragma once

#include "identity/local_identity.h"

#include <optional>
#include <vector>

namespace tolvane {

// What the sign-in and the legacy account import need from a store of accounts.
class LocalIdentityRepository {
public:
    virtual ~LocalIdentityRepository() = default;

    // Every account, in alphabetical order of login name.
    virtual std::vector<LocalIdentity> listAccounts() = 0;
    // The account with that login name (surrounding blanks and letter case
    // ignored), or none.
    virtual std::optional<LocalIdentity> findByLoginName(const QString& loginName) = 0;
};

} // namespace tolvane
