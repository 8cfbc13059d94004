#include "business.h"
#include "identity/local_password_hasher.h"
#include "identity/local_sign_in_service.h"
#include "jobs/appointments_fixture.h"
#include "support/database_dump.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {

Business::Business(const QString& keyStorePath, const QString& databasePath,
                   InMemoryCredentialStorage::Entries legacyEntries)
    : databasePath(databasePath)
    , keyStore(keyStorePath)
    , database(keyStore, [databasePath] { return databasePath; })
    , repository(database, clock)
    , accounts(database)
    , legacyStore(std::move(legacyEntries)) {
    repository.setActingUser(QString::fromUtf16(businessActorId));
}

void writeTextInEveryRecord(Business& business, const QString& text) {
    const Customer customer = customerRecord(u"c-m"_s, text, text + u" Lee"_s);
    const Address address = addressRecord(u"a-m"_s, text + u" Street"_s, text);
    Job job = jobRecord(u"j-m"_s, customer, u"1000017"_s, address);
    job.current_status = 2;
    job.reported_problem = text;
    job.notes = text;
    job.appliance_brand = text;
    const QDate day(2025, 3, 10);
    business.repository.createScheduledJobBundle(appointmentRecord(u"ap-m"_s, job.job_id, day,
                                                                   AppointmentPeriod::morning,
                                                                   business.clock.now()),
                                                 newCustomerBundle(customer, address, job));
    const Instant now = business.clock.now();
    business.repository.saveJobEvent(
        JobEvent{u"e-m"_s, job.job_id, text, text, std::nullopt, std::nullopt, now, now, now});
    business.repository.saveBillingEntry(BillingEntry{.entryId = u"b-m"_s,
                                                      .jobId = job.job_id,
                                                      .entryDate = day,
                                                      .account = BillingAccount::customer,
                                                      .category = u"Parts"_s,
                                                      .description = text,
                                                      .amountCents = 12000,
                                                      .costCents = 0,
                                                      .reference = text,
                                                      .taxable = true,
                                                      .createdAt = now,
                                                      .updatedAt = now});
    business.repository.createInvoice(BillingAccount::customer, job.job_id, 725);
    business.repository.postPayment(BillingAccount::customer, 5000, job.job_id, text);
    LocalSignInService(business.accounts, LocalPasswordHasher(1000), business.clock)
        .createInitialStandaloneAdministrator(text, text, u"secret1"_s, u"u-m"_s);
}

std::string keyStatementOf(const QString& keyStorePath) {
    const QString key = WindowsDatabaseKeyStore(keyStorePath).existingKey().value();
    const QByteArray bytes = QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding);
    return "PRAGMA key = \"x'" + bytes.toHex().toStdString() + "'\";";
}

QStringList storedDump(const QString& databasePath, const QString& keyStorePath) {
    SqliteConnection connection(databasePath);
    connection.executeOnce(keyStatementOf(keyStorePath));
    return databaseDump(connection);
}

} // namespace tolvane::test
