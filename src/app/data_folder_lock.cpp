#include "app/data_folder_lock.h"
#include "platform/errors.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tolvane {

std::unique_ptr<QLockFile> lockDataFolder(const QString& folder) {
    const QString path = QDir(folder).filePath(QString::fromUtf16(dataFolderLockFileName));
    auto lock = std::make_unique<QLockFile>(path);
    // The program holds the lock for its whole run, so age says nothing: only a
    // holder that no longer runs makes the lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock())
        return lock;
    if (lock->error() == QLockFile::LockFailedError)
        return nullptr;
    throw PlatformError(lock->error(), u"Unable to lock %1."_s.arg(QDir::toNativeSeparators(path)));
}

} // namespace tolvane
