#include "identity/local_user_administration_client.h"
#include "identity/identity_messages.h"
#include "identity/local_sign_in_service.h"
#include "platform/errors.h"
#include "storage/identifier.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// Can sign in and manage accounts: a server-managed administrator may be
// locked out by the offline policy, a disabled one cannot sign in at all.
bool canAdministerLocally(const LocalIdentity& account) {
    return account.enabled && account.isStandalone() && isAdministratorRole(account.role);
}

} // namespace

ManagedUser ManagedUser::from(const LocalIdentity& identity) {
    return {identity.userId, identity.loginName, identity.displayName, identity.role,
            identity.enabled};
}

bool isAdministratorRole(const QString& role) {
    return role == systemAdministratorRole || role == developerRole;
}

LocalUserAdministrationClient::LocalUserAdministrationClient(
    SqlCipherLocalIdentityRepository& repository, LocalPasswordHasher hasher,
    LocalIdentity signedIn)
    : m_repository(&repository)
    , m_hasher(std::move(hasher))
    , m_signedInUserId(signedIn.userId) {}

std::vector<ManagedUser> LocalUserAdministrationClient::listUsers() {
    requireAdministrator();
    std::vector<ManagedUser> users;
    for (const LocalIdentity& account : m_repository->listAccounts())
        users.push_back(ManagedUser::from(account));
    return users;
}

ManagedUser LocalUserAdministrationClient::createUser(const QString& displayName,
                                                      const QString& loginName, const QString& role,
                                                      const QString& password) {
    const QString login = normalizedLoginName(loginName);
    const QString name = displayName.trimmed();
    if (password.size() < minimumPasswordLength || login.isEmpty() || name.isEmpty())
        throw InvalidArgument(u"user"_s, QString::fromUtf16(userDetailsIncompleteSentence));
    // Hashed before the write, which then holds the database only briefly.
    const HashedPassword hashed = m_hasher.create(password);
    const LocalIdentity account{
        .userId = newIdentifier(),
        .loginName = login,
        .displayName = name,
        .role = role,
        .accountMode = QString::fromUtf16(standaloneAccountMode),
        .enabled = true,
        .passwordSalt = hashed.salt,
        .passwordHash = hashed.hash,
        .extensionGranted = false,
        .permissions = {},
        .serverVerifiedAt = std::nullopt,
        .lastTrustedAt = std::nullopt,
    };
    m_repository->inTransaction([&] {
        requireAdministrator();
        if (m_repository->findByLoginName(login))
            throw StateError(QString::fromUtf16(loginNameInUseSentence));
        m_repository->save(account);
    });
    return ManagedUser::from(account);
}

ManagedUser LocalUserAdministrationClient::updateUser(bool enabled, const QString& userId) {
    return m_repository->inTransaction([&] {
        requireAdministrator();
        const LocalIdentity account = existingAccount(userId);
        if (!enabled && isLastEnabledAdministrator(account))
            throw StateError(QString::fromUtf16(lastAdministratorSentence));
        m_repository->setEnabled(userId, enabled);
        return ManagedUser::from(account.copyWith({.enabled = enabled}));
    });
}

void LocalUserAdministrationClient::setTemporaryPassword(const QString& password,
                                                         const QString& userId) {
    if (password.size() < minimumPasswordLength)
        throw InvalidArgument(u"temporaryPassword"_s, QString::fromUtf16(passwordTooShortReason));
    const HashedPassword hashed = m_hasher.create(password);
    m_repository->inTransaction([&] {
        requireAdministrator();
        existingAccount(userId);
        m_repository->setPassword(userId, hashed);
    });
}

void LocalUserAdministrationClient::requireAdministrator() {
    const auto account = m_repository->findByUserId(m_signedInUserId);
    if (!account || !account->enabled || !isAdministratorRole(account->role))
        throw StateError(QString::fromUtf16(administratorsOnlySentence));
}

LocalIdentity LocalUserAdministrationClient::existingAccount(const QString& userId) {
    auto account = m_repository->findByUserId(userId);
    if (!account)
        throw StateError(QString::fromUtf16(localUserNotFoundSentence));
    return *std::move(account);
}

bool LocalUserAdministrationClient::isLastEnabledAdministrator(const LocalIdentity& account) {
    if (!canAdministerLocally(account))
        return false;
    const auto accounts = m_repository->listAccounts();
    return std::none_of(accounts.begin(), accounts.end(), [&](const LocalIdentity& other) {
        return other.userId != account.userId && canAdministerLocally(other);
    });
}

} // namespace tolvane
