#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace tolvane {

inline constexpr auto dataFolderLockFileName = u"tolvane.lock";

// One running copy per data folder: two copies would race each other over the
// key and the database. Returns the held lock, which lasts as long as the
// object; nothing, having written nothing, when another running copy holds
// it. A lock left by a copy that ended without releasing it is taken over.
// Throws a PlatformError when the lock file cannot be written at all.
std::unique_ptr<QLockFile> lockDataFolder(const QString& folder);

} // namespace tolvane
