#include "app/database_root.h"
#include "platform/errors.h"
#include "platform/executable_folder.h"
#include "platform/file_failure.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // Another user who owns the folder, or may write in it, could swap the
    // key store or the database for files of their own.
    if (QFileInfo(normalized).isDir() && !isPrivateToCurrentUser(normalized))
        throw StateError(QString::fromUtf16(databaseRootNotPrivateSentence));
    createPrivateFolder(normalized);
    // The engine opens the database without following links, so the path
    // handed on is the folder's own, with every link in it resolved.
    return QFileInfo(normalized).canonicalFilePath();
}

} // namespace tolvane
