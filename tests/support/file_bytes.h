#pragma once

#include <QByteArray>
#include <QString>

namespace tolvane::test {

// The whole content of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString& path);

// Replaces a file's content; false when it cannot be written.
[[nodiscard]] bool writeFileBytes(const QString& path, const QByteArray& bytes);

} // namespace tolvane::test
