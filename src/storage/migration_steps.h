#pragma once

#include "storage/sqlite_connection.h"

#include <QStringView>

// The numbered steps through which the schema grew, each run once inside the
// migration's transaction. A step never begins or ends a transaction itself.
namespace tolvane::migration {

// Fixed values written by the steps that move existing data.
inline constexpr QStringView migratedJobAddressIdPrefix = u"migrated-job-address:";
inline constexpr QStringView importedJobAddressLabel = u"Imported job address";
inline constexpr QStringView billingAddressLabel = u"Billing";
inline constexpr QStringView appointmentCreatedEventIdPrefix = u"appointment-created:";
inline constexpr QStringView scheduledEventStatus = u"Scheduled";
inline constexpr QStringView legacyUserId = u"legacy-windows";
inline constexpr QStringView legacyImportAuditIdPrefix = u"legacy-import:";
inline constexpr QStringView importedAuditAction = u"imported";

// Role names in the order their rows are inserted.
inline constexpr QStringView localRoleNames[] = {
    u"customer", u"agency", u"employee", u"job_administrator", u"system_administrator",
    u"developer"};

void createApplicationMetadata(SqliteConnection& connection);    // 1
void createLocalAccounts(SqliteConnection& connection);          // 2
void createCustomersAndJobs(SqliteConnection& connection);       // 3
void addSavedAddresses(SqliteConnection& connection);            // 4
void addJobBillingAddress(SqliteConnection& connection);         // 5
void saveBillingAddresses(SqliteConnection& connection);         // 6
void createAppointments(SqliteConnection& connection);           // 7
void addJobHistory(SqliteConnection& connection);                // 8
void createBillingLedger(SqliteConnection& connection);          // 9
void makeJobStatusNumeric(SqliteConnection& connection);         // 10
void orderAndAuditJobHistory(SqliteConnection& connection);      // 11
void ensureAppointmentDisposition(SqliteConnection& connection); // 12
void addBillingDocuments(SqliteConnection& connection);          // 13
void addJobSearchIndex(SqliteConnection& connection);            // 14
void addStoredBalances(SqliteConnection& connection);            // 15
void addReadingIndexes(SqliteConnection& connection);            // 16

} // namespace tolvane::migration
