#pragma once

#include <QByteArray>
#include <QString>

namespace tolvane {

// Files that hold keys. Only the current user may read them, and no reader
// ever sees a partial one: the bytes go to a temporary file beside the target,
// are flushed to disk and only then put in place. A failure leaves the target
// as it was and no temporary file behind; it throws a PlatformError.

// Creates the file only when there is none: an existing file, even one that
// appeared while these bytes were being written, is never replaced. Returns
// false, changing nothing, when the file already exists.
bool createPrivateFile(const QString& path, const QByteArray& bytes);

// Replaces the file's whole content, or creates it.
void replacePrivateFile(const QString& path, const QByteArray& bytes);

} // namespace tolvane
