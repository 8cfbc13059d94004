#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvane::test {

// The whole content of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString& path);

// Replaces a file's content; false when it cannot be written.
[[nodiscard]] bool writeFileBytes(const QString& path, const QByteArray& bytes);

// Every file under the folder, as paths relative to it, hidden ones included.
QStringList filesUnder(const QString& folder);

// Every file under the folder with a SHA-256 hash of its content: equal
// snapshots mean no file was added, removed or changed.
QMap<QString, QByteArray> folderSnapshot(const QString& folder);

} // namespace tolvane::test
