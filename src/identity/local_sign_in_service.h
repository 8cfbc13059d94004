#pragma once

#include "identity/local_identity.h"
#include "identity/local_password_hasher.h"
#include "identity/offline_access_policy.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "storage/instant.h"

#include <exception>
#include <optional>

namespace tolvane {

enum class LocalSignInStatus {
    allowed,
    warning,
    extended,
    invalidCredentials,
    disabled,
    expired,
    clockRollback
};

// The text shown for a sign-in status; none for a plain allowed sign-in.
std::optional<QString> localSignInMessage(LocalSignInStatus status);

struct LocalSignInResult {
    LocalSignInStatus status = LocalSignInStatus::invalidCredentials;
    // The signed-in account as saved, only for an admitted sign-in.
    std::optional<LocalIdentity> identity = std::nullopt;

    bool isAllowed() const;
};

// The current password given for a change was wrong.
class LocalPasswordChangeException : public std::exception {
public:
    const char* what() const noexcept override { return "LocalPasswordChangeException"; }
};

// Shortest password a new account or a password change accepts, in UTF-16 units.
inline constexpr int minimumPasswordLength = 6;

// Decides sign-in attempts, creates the first administrator and changes
// standalone passwords. Refused sign-ins are results and write nothing.
class LocalSignInService {
public:
    LocalSignInService(SqlCipherLocalIdentityRepository& repository, LocalPasswordHasher hasher,
                       const Clock& clock);

    bool hasAccounts();

    // Signs in at the clock's current instant.
    LocalSignInResult signIn(const QString& loginName, const QString& password);
    LocalSignInResult signIn(const QString& loginName, const QString& password, Instant now);

    // Only while no account exists: StateError otherwise; InvalidArgument
    // ("password") for a password shorter than minimumPasswordLength.
    LocalIdentity createInitialStandaloneAdministrator(const QString& displayName,
                                                       const QString& loginName,
                                                       const QString& password,
                                                       const QString& userId);
    // Hashes the password and saves a new enabled standalone system administrator.
    LocalIdentity createAccount(const QString& displayName, const QString& loginName,
                                const QString& password, const QString& userId);

    // Checks the current password against the stored account and replaces
    // only its salt and hash. StateError for a server-managed identity or an
    // account that no longer exists; InvalidArgument ("newPassword") for a
    // short new password; LocalPasswordChangeException for a wrong current
    // password. Returns the stored account with the new salt and hash.
    LocalIdentity changeStandalonePassword(const QString& currentPassword,
                                           const LocalIdentity& identity,
                                           const QString& newPassword);

private:
    SqlCipherLocalIdentityRepository& m_repository;
    LocalPasswordHasher m_hasher;
    const Clock& m_clock;
};

} // namespace tolvane
