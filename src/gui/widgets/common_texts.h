#pragma once

namespace tolvane {

// Texts that many screens share.
inline constexpr auto cancelText = u"Cancel";
inline constexpr auto retryText = u"Retry";

} // namespace tolvane
