#pragma once

#include <QString>

namespace tolvane {

// Hands out the database key, creating it on first use.
class DatabaseKeyStore {
public:
    virtual ~DatabaseKeyStore() = default;
    // The key entry's base64url text; the caller decodes it.
    virtual QString getOrCreateKey() = 0;
};

} // namespace tolvane
