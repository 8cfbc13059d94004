#include "identity/local_sign_in_service.h"
#include "identity/identity_messages.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

LocalSignInStatus admittedStatus(OfflineAccessDecision decision) {
    switch (decision) {
    case OfflineAccessDecision::allowed:
        return LocalSignInStatus::allowed;
    case OfflineAccessDecision::warning:
        return LocalSignInStatus::warning;
    case OfflineAccessDecision::extended:
        return LocalSignInStatus::extended;
    case OfflineAccessDecision::expired:
        break;
    }
    return LocalSignInStatus::expired;
}

void requireMinimumLength(const QString& password, const QString& argumentName) {
    // The password itself never goes into the error: error texts can be shown.
    if (password.size() < minimumPasswordLength)
        throw InvalidArgument(argumentName, QString::fromUtf16(passwordTooShortReason));
}

} // namespace

std::optional<QString> localSignInMessage(LocalSignInStatus status) {
    switch (status) {
    case LocalSignInStatus::allowed:
        return std::nullopt;
    case LocalSignInStatus::warning:
        return QString::fromUtf16(signInWarningMessage);
    case LocalSignInStatus::extended:
        return QString::fromUtf16(signInExtendedMessage);
    case LocalSignInStatus::invalidCredentials:
        return QString::fromUtf16(signInInvalidCredentialsMessage);
    case LocalSignInStatus::disabled:
        return QString::fromUtf16(signInDisabledMessage);
    case LocalSignInStatus::expired:
        return QString::fromUtf16(signInExpiredMessage);
    case LocalSignInStatus::clockRollback:
        return QString::fromUtf16(signInClockRollbackMessage);
    }
    return std::nullopt;
}

bool LocalSignInResult::isAllowed() const {
    return status == LocalSignInStatus::allowed || status == LocalSignInStatus::warning ||
           status == LocalSignInStatus::extended;
}

LocalSignInService::LocalSignInService(SqlCipherLocalIdentityRepository& repository,
                                       LocalPasswordHasher hasher, const Clock& clock)
    : m_repository(repository)
    , m_hasher(std::move(hasher))
    , m_clock(clock) {}

bool LocalSignInService::hasAccounts() {
    return m_repository.hasAccounts();
}

LocalSignInResult LocalSignInService::signIn(const QString& loginName, const QString& password) {
    return signIn(loginName, password, m_clock.now());
}

LocalSignInResult LocalSignInService::signIn(const QString& loginName, const QString& password,
                                             Instant now) {
    const auto account = m_repository.findByLoginName(normalizedLoginName(loginName));
    // An unknown name costs no derivation, and a wrong password is checked
    // before anything else so that refusals reveal nothing about the account.
    if (!account || !m_hasher.verify(password, account->passwordSalt, account->passwordHash))
        return {LocalSignInStatus::invalidCredentials, std::nullopt};
    if (!account->enabled)
        return {LocalSignInStatus::disabled, std::nullopt};
    if (account->lastTrustedAt && now < *account->lastTrustedAt)
        return {LocalSignInStatus::clockRollback, std::nullopt};
    const auto decision = OfflineAccessPolicy::evaluate(
        account->extensionGranted, account->serverVerifiedAt, account->accountMode, now);
    if (decision == OfflineAccessDecision::expired)
        return {LocalSignInStatus::expired, std::nullopt};
    const LocalIdentity trusted = account->copyWith({.lastTrustedAt = now});
    m_repository.save(trusted);
    return {admittedStatus(decision), trusted};
}

LocalIdentity LocalSignInService::createInitialStandaloneAdministrator(const QString& displayName,
                                                                       const QString& loginName,
                                                                       const QString& password,
                                                                       const QString& userId) {
    if (m_repository.hasAccounts())
        throw StateError(QString::fromUtf16(initialSetupUnavailableSentence));
    requireMinimumLength(password, u"password"_s);
    return createAccount(displayName, loginName, password, userId);
}

LocalIdentity LocalSignInService::createAccount(const QString& displayName,
                                                const QString& loginName, const QString& password,
                                                const QString& userId) {
    const HashedPassword hashed = m_hasher.create(password);
    const LocalIdentity identity{
        .userId = userId,
        .loginName = normalizedLoginName(loginName),
        .displayName = displayName,
        .role = QString::fromUtf16(systemAdministratorRole),
        .accountMode = QString::fromUtf16(standaloneAccountMode),
        .enabled = true,
        .passwordSalt = hashed.salt,
        .passwordHash = hashed.hash,
        .extensionGranted = false,
        .permissions = {},
        .serverVerifiedAt = std::nullopt,
        .lastTrustedAt = std::nullopt,
    };
    m_repository.save(identity);
    return identity;
}

LocalIdentity LocalSignInService::changeStandalonePassword(const QString& currentPassword,
                                                           const LocalIdentity& identity,
                                                           const QString& newPassword) {
    if (!identity.isStandalone())
        throw StateError(QString::fromUtf16(standalonePasswordsOnlySentence));
    requireMinimumLength(newPassword, u"newPassword"_s);
    // The caller's copy may be stale: an administrator may have reset the
    // password or disabled the account since it was read.
    const auto stored = m_repository.findByUserId(identity.userId);
    if (!stored)
        throw StateError(QString::fromUtf16(localUserNotFoundSentence));
    if (!m_hasher.verify(currentPassword, stored->passwordSalt, stored->passwordHash))
        throw LocalPasswordChangeException();
    const HashedPassword hashed = m_hasher.create(newPassword);
    m_repository.setPassword(stored->userId, hashed);
    return stored->copyWith({.passwordHash = hashed.hash, .passwordSalt = hashed.salt});
}

} // namespace tolvane
