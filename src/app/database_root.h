#pragma once

#include <QString>

#include <optional>

namespace tolvane {

inline constexpr auto databaseRootMarkerFileName = u"tolvane-database-root.txt";
inline constexpr auto databaseRootMarkerInvalidSentence =
    u"The database-root marker must contain an absolute path.";
inline constexpr auto databaseRootNotPrivateSentence =
    u"The database-root folder must belong to the current user, and no one else may write to it.";

// The folder named by the marker file beside the executable, created when
// missing (for the current user alone) and resolved to its own path; nothing
// when there is no marker. Throws a StateError, having created nothing, when
// the marker is empty or relative, or when the folder belongs to another user
// or others may write to it.
std::optional<QString> databaseRootOverride(const QString& executableFolder);

} // namespace tolvane
