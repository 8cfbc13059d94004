#pragma once

#include <QString>

#include <optional>

namespace tolvane {

// Hands out the database key, creating it on first use.
class DatabaseKeyStore {
public:
    virtual ~DatabaseKeyStore() = default;
    // The key entry's base64url text; the caller decodes it.
    virtual QString getOrCreateKey() = 0;
    // The key entry's text when the store holds one, without ever writing.
    virtual std::optional<QString> existingKey() = 0;
};

} // namespace tolvane
