#pragma once

#include "identity/local_identity.h"
#include "identity/local_password_hasher.h"
#include "identity/sqlcipher_local_identity_repository.h"

#include <vector>

namespace tolvane {

// The administration view of an account.
struct ManagedUser {
    QString userId;
    QString loginName;
    QString displayName;
    QString role;
    bool enabled = true;

    bool operator==(const ManagedUser&) const = default;

    static ManagedUser from(const LocalIdentity& identity);
};

// Whether the role may manage users: system administrators and developers.
bool isAdministratorRole(const QString& role);

// Lists, creates, enables, disables and sets passwords of local accounts on
// behalf of the signed-in account. Every operation is refused with a state
// error unless that account, as stored when the operation runs, is an enabled
// administrator: rights lost during the session (a disabled or demoted
// account) end it. Writes check it inside their own transaction. Copies share
// the repository.
class LocalUserAdministrationClient {
public:
    LocalUserAdministrationClient(SqlCipherLocalIdentityRepository& repository,
                                  LocalPasswordHasher hasher, LocalIdentity signedIn);

    // Every account, in alphabetical order of login name.
    std::vector<ManagedUser> listUsers();
    // A new enabled standalone account under a new id. InvalidArgument when
    // a name is blank or the password (as typed) is shorter than six
    // characters; StateError when the login name is used in any letter case.
    ManagedUser createUser(const QString& displayName, const QString& loginName,
                           const QString& role, const QString& password);
    // Sets only the enabled flag. Refuses to disable the last enabled
    // standalone administrator: nobody could sign in to manage accounts again.
    ManagedUser updateUser(bool enabled, const QString& userId);
    // Replaces only the salt and hash; mode and enabled state stay.
    void setTemporaryPassword(const QString& password, const QString& userId);

private:
    void requireAdministrator();
    LocalIdentity existingAccount(const QString& userId);
    bool isLastEnabledAdministrator(const LocalIdentity& account);

    SqlCipherLocalIdentityRepository* m_repository;
    LocalPasswordHasher m_hasher;
    QString m_signedInUserId;
};

} // namespace tolvane
