#pragma once

#include <QString>

namespace tolvane {

// Creates the folder, with any missing parents, so that only the current
// user may enter it (mode 0700 where the system has modes); an existing
// folder is left as it is. Throws a PlatformError.
void createPrivateFolder(const QString& path);

// Whether the existing folder belongs to the current user and no one else may
// write to it: nobody else can then plant or swap a file in it. On Windows,
// which guards folders by access lists that a profile's folders inherit, every
// folder passes.
bool isPrivateToCurrentUser(const QString& folder);

} // namespace tolvane
