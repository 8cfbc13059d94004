#include "storage/office_database.h"

#include "platform/errors.h"
#include "platform/text_constant.h"
#include "storage/office_connection_check.h"
#include "storage/postgres_schema.h"

namespace tolvane {

OfficeDatabase::OfficeDatabase(PostgresSettings settings)
    : m_settings(std::move(settings)) {}

OfficeDatabase::~OfficeDatabase() = default;

DatabaseConnection& OfficeDatabase::connection() {
    if (m_connection)
        return *m_connection;
    std::unique_ptr<PostgresConnection> connection;
    try {
        connection = std::make_unique<PostgresConnection>(m_settings);
    } catch (const DatabaseError& error) {
        throw DatabaseError(0, officeConnectionFailureSentence(error.message()),
                            text(serverUnreachableState));
    }
    if (!postgresSchemaPresent(*connection))
        throw StateError(text(officeDatabaseEmptySentence));
    m_connection = std::move(connection);
    return *m_connection;
}

} // namespace tolvane
