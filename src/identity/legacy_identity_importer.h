#pragma once

namespace tolvane {

class SecureLocalIdentityRepository;
class SqlCipherLocalIdentityRepository;

// Moves the accounts an earlier release kept in the secure credential storage
// into the database, once: only while the database has no account.
class LegacyIdentityImporter {
public:
    LegacyIdentityImporter(SecureLocalIdentityRepository& source,
                           SqlCipherLocalIdentityRepository& target);

    // The number of accounts imported; 0 when the database already has
    // accounts (the old store is then not read) or the old store has none.
    // Imports all accounts in one transaction, checks each one back by id,
    // login name and hash before its commit, and only then removes the
    // entries it read. Any
    // failure propagates, and nothing is removed from the old store unless
    // every account arrived.
    int importIfRequired();

private:
    SecureLocalIdentityRepository& m_source;
    SqlCipherLocalIdentityRepository& m_target;
};

} // namespace tolvane
