#pragma once

#include "storage/local_sqlcipher_database.h"

#include <functional>

namespace tolvane {

enum class DatabaseLocation { local };

// Opens the database once and remembers it.
class DatabaseSteering {
public:
    using Factory = std::function<LocalSqlCipherDatabase&()>;

    DatabaseSteering(DatabaseLocation location, Factory factory);

    // The first call opens the factory's database; later calls return it at once.
    ApplicationDatabase& open();
    DatabaseLocation location() const { return m_location; }

private:
    DatabaseLocation m_location;
    Factory m_factory;
    LocalSqlCipherDatabase* m_opened = nullptr;
};

} // namespace tolvane
