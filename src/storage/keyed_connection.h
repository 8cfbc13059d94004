#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace tolvane {

// The key store's base64url text as key bytes; throws FormatError.
QByteArray decodeDatabaseKey(const QString& keyText);

// SQLCipher's raw-key literal, x'…' around the key as lowercase hexadecimal:
// its only content is digits made here, never a caller's text.
std::string rawKeyLiteral(const QByteArray& key);

// Opens the file with the raw key and proves that the engine is SQLCipher,
// that the key fits and that every page's authentication code holds, all
// before anything is written. Throws the engine's error otherwise, with the
// connection closed.
std::unique_ptr<SqliteConnection> openKeyedConnection(const QString& path, const QByteArray& key);

} // namespace tolvane
