#pragma once

#include <QByteArray>

#include <cstdint>

namespace tolvane {

// Protection of small secrets for the current operating-system user: only the
// same user on the same machine can unprotect what was protected. Both throw
// a PlatformError carrying the failure's code (an HRESULT on Windows).
QByteArray protectForCurrentUser(const QByteArray& plain);
QByteArray unprotectForCurrentUser(const QByteArray& blob);

// Failure codes the non-Windows implementation reports, in HRESULT form so
// that callers see the same kind of code on every system.
namespace data_protection_code {
inline constexpr std::int32_t masterKeyMissing = static_cast<std::int32_t>(0x80070002u);
inline constexpr std::int32_t invalidData = static_cast<std::int32_t>(0x8007000Du);
inline constexpr std::int32_t badData = static_cast<std::int32_t>(0x80090005u);
inline constexpr std::int32_t masterKeyUnavailable = static_cast<std::int32_t>(0x80070005u);
} // namespace data_protection_code

} // namespace tolvane
