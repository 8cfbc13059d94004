/*
 * Builds one fixed key, serves it as URL-safe base64 text, and opens the database during
 * construction.
 */
#include "bench_database.h"

namespace tolvane::bench {

QByteArray benchmarkDatabaseKey() {
    QByteArray key(32, '\0');
    for (int index = 0; index < key.size(); ++index)
        key[index] = static_cast<char>(index * 7 + 1);
    return key;
}

QString BenchmarkKeyStore::getOrCreateKey() {
    return QString::fromLatin1(benchmarkDatabaseKey().toBase64(QByteArray::Base64UrlEncoding));
}

// The header declares keyStore before database, so it is already constructed when passed here.
BenchmarkDatabase::BenchmarkDatabase(const QString& path)
    : database(keyStore, [path] { return path; }) {
    database.open();
}

} // namespace tolvane::bench
