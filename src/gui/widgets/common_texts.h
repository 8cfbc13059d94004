#pragma once

namespace tolvane {

// Texts that many screens share.
inline constexpr auto cancelText = u"Cancel";
inline constexpr auto retryText = u"Retry";
inline constexpr auto creatingText = u"Creating…";
inline constexpr auto addressFallbackLabel = u"Address";

} // namespace tolvane
