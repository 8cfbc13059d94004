#pragma once

#include <QString>

class QFileDevice;

namespace tolvane {

// A file that could not be read, written or moved: a PlatformError with the
// file's own error and "Unable to <action> <path>: <reason>".
[[noreturn]] void failFileAccess(const QString& action, const QString& path,
                                 const QFileDevice& file);

// The same for a system call that failed with the error number (errno).
[[noreturn]] void failSystemFileAccess(const QString& action, const QString& path, int error);

} // namespace tolvane
