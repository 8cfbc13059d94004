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

    // Whether the key has held a database. Once it has, a missing database is
    // data lost, not a first start. A store that keeps no such record (one
    // held in memory) says no.
    virtual bool keyWasUsed() { return false; }
    // Records that the key holds a database; does nothing when it is recorded.
    virtual void markKeyUsed() {}
};

} // namespace tolvane
