#pragma once

#include "platform/data_protection.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTest>

namespace tolvane::test {

// Writes the plain bytes protected for the current user, as a key store holds them.
inline void writeProtected(const QString& path, const QByteArray& plain) {
    QVERIFY(writeFileBytes(path, protectForCurrentUser(plain)));
}

// A protected file's plain bytes.
inline QByteArray readPlain(const QString& path) {
    return unprotectForCurrentUser(readFileBytes(path));
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace tolvane::test
