#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace tolvane {

// The operating system's store of secrets for the current user, holding text
// values under text keys. Failures throw PlatformError.
class SecureCredentialStorage {
public:
    virtual ~SecureCredentialStorage() = default;

    // The value under the key; none when the key or the store is absent.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Removes the key; an absent key or store is not an error.
    virtual void remove(const QString& key) = 0;
    // Stores the value under the key, replacing an earlier one.
    virtual void write(const QString& key, const QString& value) = 0;
};

// The system's store: the Credential Manager on Windows (generic credentials
// named by the key, the value as UTF-8), the Secret Service elsewhere; where
// no Secret Service runs, files protected for the current user.
std::unique_ptr<SecureCredentialStorage> systemCredentialStorage();

} // namespace tolvane
