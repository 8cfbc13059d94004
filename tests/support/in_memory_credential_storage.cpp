#include "support/in_memory_credential_storage.h"

#include "platform/errors.h"

namespace tolvane::test {

InMemoryCredentialStorage::InMemoryCredentialStorage(Entries entries)
    : m_entries(std::move(entries)) {}

std::optional<QString> InMemoryCredentialStorage::read(const QString& key) {
    const std::lock_guard lock(m_mutex);
    ++m_reads;
    if (m_failingRead == key)
        throw PlatformError(5, QStringLiteral("The secure credential storage could not be read."));
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? std::nullopt : std::optional(found->second);
}

void InMemoryCredentialStorage::remove(const QString& key) {
    const std::lock_guard lock(m_mutex);
    if (++m_removals == m_failingRemoval)
        throw PlatformError(5, QStringLiteral("The secure credential could not be deleted."));
    m_entries.erase(key);
}

void InMemoryCredentialStorage::write(const QString& key, const QString& value) {
    const std::lock_guard lock(m_mutex);
    m_entries[key] = value;
}

void InMemoryCredentialStorage::failReadOf(const QString& key) {
    const std::lock_guard lock(m_mutex);
    m_failingRead = key;
}

void InMemoryCredentialStorage::failRemoval(int number) {
    const std::lock_guard lock(m_mutex);
    m_failingRemoval = number;
}

InMemoryCredentialStorage::Entries InMemoryCredentialStorage::entries() const {
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

int InMemoryCredentialStorage::reads() const {
    const std::lock_guard lock(m_mutex);
    return m_reads;
}

} // namespace tolvane::test
