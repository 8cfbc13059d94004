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
    // Checked back inside the import's own transaction.
    m_target.importAccounts(read.identities);
    m_source.deleteRead(read);
    return static_cast<int>(read.identities.size());
}

} // namespace tolvane
