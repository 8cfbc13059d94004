#pragma once

#include "identity/local_identity_repository.h"
#include "identity/local_password_hasher.h"
#include "storage/transaction.h"

#include <optional>
#include <vector>

namespace tolvane {

// Accounts kept in the local_user table, of the encrypted file or of the
// office's server. Every operation takes the connection first and throws the
// "not open" state error when there is none.
class SqlCipherLocalIdentityRepository final : public LocalIdentityRepository {
public:
    explicit SqlCipherLocalIdentityRepository(DatabaseConnectionSource& database);

    bool hasAccounts();
    std::vector<LocalIdentity> listAccounts() override;
    std::optional<LocalIdentity> findByLoginName(const QString& loginName) override;
    std::optional<LocalIdentity> findByUserId(const QString& userId);

    // Inserts the account or updates it in place by userId. The login name is
    // stored trimmed and in lower case; a login name already used by another
    // account fails with the engine's unique-constraint error.
    void save(const LocalIdentity& identity);
    // Change one column pair of an existing account and nothing else; the
    // "not found" state error when no account has the id.
    void setEnabled(const QString& userId, bool enabled);
    void setPassword(const QString& userId, const HashedPassword& password);
    // Saves every identity in one transaction and reads each back by id,
    // login name and hash before the commit (the unverified-import state
    // error when one differs); the first failure rolls all of them back and
    // propagates, so a failed import has written nothing.
    void importAccounts(const std::vector<LocalIdentity>& identities);

    // Runs body() in one write transaction; the repository's calls inside it
    // read and write within that transaction. On a server the body may run
    // again after losing to another desk, so it does database work only.
    template <typename Body> decltype(auto) inTransaction(Body&& body) {
        return runInTransaction(m_database,
                                [&](DatabaseConnection&) -> decltype(auto) { return body(); });
    }

private:
    DatabaseConnectionSource& m_database;
};

} // namespace tolvane
