#pragma once

#include <QString>

namespace tolvane {

inline constexpr auto applicationDataUnavailableSentence =
    u"The Windows application-data directory is unavailable.";

// The per-user folder under which the program keeps its data. Throws a
// StateError with applicationDataUnavailableSentence when there is none.
QString applicationDataFolder();

} // namespace tolvane
