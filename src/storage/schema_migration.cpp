#include "storage/schema_migration.h"
#include "storage/migration_steps.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

using MigrationStep = void (*)(SqliteConnection&);

// Step N of the schema's history is entry N - 1.
constexpr std::array<MigrationStep, currentSchemaVersion> migrationSteps = {
    migration::createApplicationMetadata, migration::createLocalAccounts,
    migration::createCustomersAndJobs,    migration::addSavedAddresses,
    migration::addJobBillingAddress,      migration::saveBillingAddresses,
    migration::createAppointments,        migration::addJobHistory,
    migration::createBillingLedger,       migration::makeJobStatusNumeric,
    migration::orderAndAuditJobHistory,   migration::ensureAppointmentDisposition,
    migration::addBillingDocuments,       migration::addJobSearchIndex,
    migration::addStoredBalances,         migration::addReadingIndexes,
};

static_assert(currentSchemaVersion == 16, "the version statement below names the current version");
constexpr std::string_view storeCurrentVersion = "PRAGMA user_version = 16;";

} // namespace

void migrateSchema(SqliteConnection& connection) {
    const int storedVersion = connection.userVersion();
    if (storedVersion >= currentSchemaVersion)
        return;
    connection.execute("BEGIN IMMEDIATE;");
    try {
        // The stored version stays put until the end, so every step above it runs.
        for (int step = std::max(storedVersion, 0) + 1; step <= currentSchemaVersion; ++step)
            migrationSteps[static_cast<std::size_t>(step - 1)](connection);
        connection.execute(storeCurrentVersion);
        connection.execute("COMMIT;");
    } catch (...) {
        // The step's own failure is what the caller needs, never a rollback complaint.
        if (connection.inTransaction()) {
            try {
                connection.execute("ROLLBACK;");
            } catch (...) {
            }
        }
        throw;
    }
}

} // namespace tolvane
