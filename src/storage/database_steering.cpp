#include "storage/database_steering.h"

namespace tolvane {

DatabaseSteering::DatabaseSteering(DatabaseLocation location, Factory factory)
    : m_location(location)
    , m_factory(std::move(factory)) {}

ApplicationDatabase& DatabaseSteering::open() {
    if (!m_opened) {
        LocalSqlCipherDatabase& database = m_factory();
        database.open();
        m_opened = &database;
    }
    return *m_opened;
}

} // namespace tolvane
