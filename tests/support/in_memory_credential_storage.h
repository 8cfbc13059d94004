#pragma once

#include "platform/secure_credential_storage.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace tolvane::test {

// A credential store in memory that can be told to fail: reading one chosen
// key, or the n-th removal (counted from 1).
class InMemoryCredentialStorage final : public SecureCredentialStorage {
public:
    using Entries = std::map<QString, QString>;

    explicit InMemoryCredentialStorage(Entries entries = {});

    std::optional<QString> read(const QString& key) override;
    void remove(const QString& key) override;
    void write(const QString& key, const QString& value) override;

    void failReadOf(const QString& key);
    void failRemoval(int number);

    Entries entries() const;
    int reads() const;

private:
    mutable std::mutex m_mutex;
    Entries m_entries;
    std::optional<QString> m_failingRead;
    int m_failingRemoval = 0;
    int m_removals = 0;
    int m_reads = 0;
};

} // namespace tolvane::test
