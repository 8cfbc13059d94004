#include "identity/legacy_identity_importer.h"
#include "identity/identity_messages.h"
#include "identity/secure_local_identity_repository.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "platform/errors.h"

#include <QSet>

namespace tolvane {
namespace {

// Two accounts under one id would merge into one row, and the other's entry
// would then be deleted although it was never imported.
void requireDistinctUserIds(const std::vector<LocalIdentity>& identities) {
    QSet<QString> userIds;
    for (const LocalIdentity& identity : identities) {
        if (userIds.contains(identity.userId))
            throw StateError(QString::fromUtf16(legacyDuplicateUserIdSentence));
        userIds.insert(identity.userId);
    }
}

bool arrived(SqlCipherLocalIdentityRepository& target, const LocalIdentity& imported) {
    const auto stored = target.findByUserId(imported.userId);
    return stored && stored->loginName == normalizedLoginName(imported.loginName) &&
           stored->passwordHash == imported.passwordHash;
}

} // namespace

LegacyIdentityImporter::LegacyIdentityImporter(SecureLocalIdentityRepository& source,
                                               SqlCipherLocalIdentityRepository& target)
    : m_source(source)
    , m_target(target) {}

int LegacyIdentityImporter::importIfRequired() {
    if (m_target.hasAccounts())
        return 0;
    const LegacyAccountsRead read = m_source.readAccounts();
    if (read.identities.empty())
        return 0;
    requireDistinctUserIds(read.identities);
    m_target.importAccounts(read.identities);
    for (const LocalIdentity& imported : read.identities) {
        if (!arrived(m_target, imported))
            throw StateError(QString::fromUtf16(legacyImportUnverifiedSentence));
    }
    m_source.deleteRead(read);
    return static_cast<int>(read.identities.size());
}

} // namespace tolvane
