#pragma once

#include "storage/database_key_store.h"
#include "storage/local_sqlcipher_database.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tolvane::bench {

// The key of every benchmark database. Synthetic data only, so a fixed key
// serves, and the raw connection can open the same file with it.
QByteArray benchmarkDatabaseKey();

class BenchmarkKeyStore final : public DatabaseKeyStore {
public:
    QString getOrCreateKey() override;
    std::optional<QString> existingKey() override { return getOrCreateKey(); }
};

// A benchmark database opened, keyed and migrated like the program's own.
struct BenchmarkDatabase {
    explicit BenchmarkDatabase(const QString& path);

    BenchmarkKeyStore keyStore;
    LocalSqlCipherDatabase database;
};

} // namespace tolvane::bench
