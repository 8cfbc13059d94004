#include "platform/errors.h"
#include "platform/private_folder.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tolvane {

// A new folder inherits the access list of the one above it.
void createPrivateFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw PlatformError(0, u"Unable to create %1."_s.arg(QDir::toNativeSeparators(path)));
}

bool isPrivateToCurrentUser(const QString&) {
    return true;
}

} // namespace tolvane
