#pragma once

#include <QString>

#include <cstdint>

namespace tolvane {

// Elsewhere than Windows: the program's folder among the current user's
// configuration (`$XDG_CONFIG_HOME/tolvane-services`, else
// `$HOME/.config/tolvane-services`); it may not exist yet. Throws a
// PlatformError with the given code when neither variable is set.
QString userConfigFolder(std::int32_t failureCode);

} // namespace tolvane
