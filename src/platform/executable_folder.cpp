#include "platform/executable_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tolvane {

QString executableFolder() {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QString resolved = executable.canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? executable.absoluteFilePath() : resolved).absolutePath();
}

bool isAbsolutePath(const QString& path) {
    // Qt applies the running platform's rules: a leading slash here, a drive
    // letter or UNC prefix on Windows.
    return QDir::isAbsolutePath(path);
}

} // namespace tolvane
