#include "identity/offline_access_policy.h"
#include "identity/local_identity.h"

namespace tolvane {

OfflineAccessDecision OfflineAccessPolicy::evaluate(bool extensionGranted,
                                                    std::optional<Instant> serverVerifiedAt,
                                                    const QString& accountMode, Instant now) {
    if (accountMode == standaloneAccountMode)
        return OfflineAccessDecision::allowed;
    if (accountMode != serverManagedAccountMode || !serverVerifiedAt)
        return OfflineAccessDecision::expired;
    // Each boundary belongs to the later band.
    const Instant offlineEnd = *serverVerifiedAt + offlinePeriod;
    if (now >= offlineEnd + emergencyExtension)
        return OfflineAccessDecision::expired;
    if (now >= offlineEnd)
        return extensionGranted ? OfflineAccessDecision::extended : OfflineAccessDecision::expired;
    if (now >= offlineEnd - warningWindow)
        return OfflineAccessDecision::warning;
    return OfflineAccessDecision::allowed;
}

} // namespace tolvane
