#pragma once

#include "platform/errors.h"

#include <QFuture>
#include <QString>

namespace tolvane {

// A restore that replaced the data but could not open it again (the restored
// accounts could not be completed, say): the data in place is the backup's,
// and the database stays closed, so nothing goes on over it. Carries the
// text of why the open failed.
class RestoredButNotOpened final : public TolvaneError {
public:
    using TolvaneError::TolvaneError;
};

// Backing up the data and restoring it from a backup, as the screens see it.
// The work runs on the database executor; each future reports progress from
// 0 to 100 and fails with what the work threw. Take it with deliver().
class DatabaseRecovery {
public:
    virtual ~DatabaseRecovery() = default;

    // Writes a backup of the data to the file, protected by the passphrase.
    virtual QFuture<void> backUp(const QString& targetPath, const QString& passphrase) = 0;
    // Replaces the data with the backup's, keeping the current data beside it;
    // after success the program starts again at sign-in, with the restored data.
    // Fails with RestoredButNotOpened when the data was replaced but would
    // not open again.
    virtual QFuture<void> restore(const QString& backupPath, const QString& passphrase) = 0;
};

} // namespace tolvane
