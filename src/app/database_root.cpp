#include "app/database_root.h"
#include "platform/errors.h"
#include "platform/executable_folder.h"
#include "platform/file_failure.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace tolvane {

std::optional<QString> databaseRootOverride(const QString& executableFolder) {
    const QString markerPath =
        QDir(executableFolder).filePath(QString::fromUtf16(databaseRootMarkerFileName));
    QFile marker(markerPath);
    if (!marker.exists())
        return std::nullopt;
    if (!marker.open(QIODevice::ReadOnly))
        failFileAccess(u"read"_s, markerPath, marker);
    const QString root = QString::fromUtf8(marker.readAll()).trimmed();
    if (root.isEmpty() || !isAbsolutePath(root))
        throw StateError(QString::fromUtf16(databaseRootMarkerInvalidSentence));
    const QString normalized = QDir::cleanPath(root);
    if (!QDir().mkpath(normalized))
        throw PlatformError(QFileDevice::OpenError,
                            u"Unable to create %1."_s.arg(QDir::toNativeSeparators(normalized)));
    return normalized;
}

} // namespace tolvane
