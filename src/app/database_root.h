#pragma once

#include <QString>

#include <optional>

namespace tolvane {

inline constexpr auto databaseRootMarkerFileName = u"tolvane-database-root.txt";
inline constexpr auto databaseRootMarkerInvalidSentence = u"The database-root marker must contain an absolute path.";

// The folder named by the marker file beside the executable, created when
// missing and normalized; nothing when there is no marker. Throws a
// StateError when the marker is empty or relative.
std::optional<QString> databaseRootOverride(const QString& executableFolder);

} // namespace tolvane
