#pragma once

namespace tolvane {

// Texts that many screens share.
inline constexpr auto cancelText = u"Cancel";

} // namespace tolvane
