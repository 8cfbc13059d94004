#pragma once

#include "storage/instant.h"

#include <QString>

#include <chrono>
#include <optional>

namespace tolvane {

enum class OfflineAccessDecision { allowed, warning, extended, expired };

// How long a server-managed account may be used without a server. Standalone
// accounts are always allowed.
class OfflineAccessPolicy {
public:
    static constexpr std::chrono::seconds offlinePeriod{30 * 24 * 60 * 60};
    static constexpr std::chrono::seconds warningWindow{7 * 24 * 60 * 60};
    static constexpr std::chrono::seconds emergencyExtension{7 * 24 * 60 * 60};

    // Pure: reads and writes nothing.
    static OfflineAccessDecision evaluate(bool extensionGranted,
                                          std::optional<Instant> serverVerifiedAt,
                                          const QString& accountMode, Instant now);
};

} // namespace tolvane
