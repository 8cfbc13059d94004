#pragma once

#include "identity/sqlcipher_local_identity_repository.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"
#include "support/fixed_clock.h"
#include "support/in_memory_credential_storage.h"

#include <QString>
#include <QStringList>

#include <string>

namespace tolvane::test {

inline constexpr auto businessActorId = u"user-ada";

// The program's writers over one database file and a key store, as startup
// builds them; the database is opened by the caller. An earlier release's
// account store sits beside it for the import.
struct Business {
    Business(const QString& keyStorePath, const QString& databasePath,
             InMemoryCredentialStorage::Entries legacyEntries = {});

    QString databasePath;
    WindowsDatabaseKeyStore keyStore;
    LocalSqlCipherDatabase database;
    FixedClock clock;
    SqlCipherCustomerJobRepository repository;
    SqlCipherLocalIdentityRepository accounts;
    InMemoryCredentialStorage legacyStore;
};

// One record of every kind the program keeps (customer, address, job,
// appointment, history, billing entry, invoice, payment, account), each with
// the text in its free-text columns. The database must be open.
void writeTextInEveryRecord(Business& business, const QString& text);

// The raw-key statement for the key the store holds, for reading a file
// without opening it the program's way (which would migrate it).
std::string keyStatementOf(const QString& keyStorePath);

// Every schema object and row of the file, read over a connection of its own.
QStringList storedDump(const QString& databasePath, const QString& keyStorePath);

} // namespace tolvane::test
