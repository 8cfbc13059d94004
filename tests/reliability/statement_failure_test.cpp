#include "billing/billing_fixture.h"
#include "business.h"
#include "identity/legacy_identity_importer.h"
#include "identity/local_password_hasher.h"
#include "identity/local_sign_in_service.h"
#include "identity/local_user_administration_client.h"
#include "identity/secure_local_identity_repository.h"
#include "jobs/appointments_fixture.h"
#include "platform/errors.h"
#include "storage/legacy_database.h"
#include "storage/statement_failure_seam.h"
#include "storage/windows_database_key_store.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

namespace seam = statement_failure_seam;

const QString adaJob = QString::fromUtf16(adaJobId);
const QDate visitDay(2025, 3, 10);

// Few iterations: the failures are in the statements, not the derivation.
LocalPasswordHasher hasher() {
    return LocalPasswordHasher(1000);
}

// One operation of the program and the state it starts from. The starting
// state is the billing fixture's business (two customers, three jobs) with
// what prepare adds, or, for a migration, a file of an older version.
struct Operation {
    std::function<void(BillingFixture&)> prepare;
    std::function<void(Business&)> run;
    std::optional<int> olderVersion = std::nullopt;
};

Customer customerOf(Business& business, const QString& firstName) {
    return business.repository.searchCustomers(firstName).at(0);
}

JobBundle newCustomersBundle(int status) {
    const Customer customer = customerRecord(u"c-bea"_s, u"Bea"_s, u"Moss"_s);
    const Address address = addressRecord(u"a-bea"_s, u"3 Pine Rd"_s, u"Springfield"_s);
    Job job = jobRecord(u"j-bea"_s, customer, u"1000041"_s, address);
    job.current_status = status;
    return newCustomerBundle(customer, address, job);
}

Appointment visit(const QString& appointmentId, QDate day, AppointmentPeriod period) {
    return appointmentRecord(appointmentId, adaJob, day, period, instant(u"2025-03-04T09:30:00Z"));
}

JobEvent historyEntry(const QString& eventId, const QString& status, const QString& comment) {
    const Instant at = instant(u"2025-03-05T14:07:09.120Z");
    return JobEvent{eventId, adaJob, status, comment, std::nullopt, std::nullopt, at, at, at};
}

CustomerServiceAddress cabin(bool isDefault) {
    return {u"c-ada"_s, addressRecord(u"a-cabin"_s, u"9 Lake Rd"_s, u"Marion"_s), u"Cabin"_s,
            isDefault, true};
}

void bookVisit(BillingFixture& start) {
    start.repository.scheduleFollowUp(visit(u"ap1"_s, visitDay, AppointmentPeriod::morning));
}

void draftOverOneEntry(BillingFixture& start) {
    start.book(u"e1"_s, adaJob, 1005, BillingAccount::customer, true);
    start.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s});
}

void twoOpenInvoices(BillingFixture& start) {
    start.invoiceOn(QDate(2025, 3, 1), adaJob, 10000);
    start.invoiceOn(QDate(2025, 3, 2), adaJob, 5000);
}

QString postedPayment(Business& business) {
    return *business.database.connection().queryOne(
        "SELECT payment_id FROM account_payment WHERE state = 'posted';", {},
        [](const SqlRow& row) { return row.text("payment_id"); });
}

void administratorAndClerk(BillingFixture& start) {
    SqlCipherLocalIdentityRepository accounts(start.database.database());
    LocalSignInService service(accounts, hasher(), start.clock);
    service.createInitialStandaloneAdministrator(u"Avery"_s, u"admin"_s, u"secret1"_s,
                                                 u"u-admin"_s);
    LocalUserAdministrationClient(accounts, hasher(), *accounts.findByUserId(u"u-admin"_s))
        .createUser(u"Bo"_s, u"bo"_s, u"employee"_s, u"secret2"_s);
}

LocalIdentity administrator(Business& business) {
    return *business.accounts.findByLoginName(u"admin"_s);
}

LocalUserAdministrationClient administration(Business& business) {
    return LocalUserAdministrationClient(business.accounts, hasher(), administrator(business));
}

QString clerkId(Business& business) {
    return business.accounts.findByLoginName(u"bo"_s)->userId;
}

// Two accounts as the earlier release kept them; made once, so every attempt
// starts from the same entries.
const InMemoryCredentialStorage::Entries& legacyAccounts() {
    static const InMemoryCredentialStorage::Entries accounts = [] {
        InMemoryCredentialStorage::Entries entries{
            {QString::fromUtf16(legacyIdentityIndexKey), u"[\"anna\",\"ben\"]"_s}};
        for (const auto& [userId, login] : {std::pair{u"a-1"_s, u"anna"_s}, {u"a-2"_s, u"ben"_s}}) {
            const HashedPassword hashed = hasher().create(u"old-password"_s);
            const LocalIdentity account{.userId = userId,
                                        .loginName = login,
                                        .displayName = login,
                                        .role = u"employee"_s,
                                        .accountMode = u"standalone"_s,
                                        .passwordSalt = hashed.salt,
                                        .passwordHash = hashed.hash};
            entries[SecureLocalIdentityRepository::key(login)] =
                QString::fromStdString(account.toJson().dump());
        }
        return entries;
    }();
    return accounts;
}

// Rows every data step of the migrations has work on: a customer with a
// billing address, two jobs, an appointment, a history row and a ledger entry,
// each in the form the version kept.
std::string olderRows(int version) {
    const std::string at = "'2024-01-02T03:04:05.006Z'";
    std::string rows;
    if (version >= 4)
        rows +=
            "INSERT INTO address (address_id, address_line_1, city, state, postal_code,"
            " created_at, updated_at) VALUES ('a1', '1 Main St', 'Springfield', 'IL', '62701', " +
            at + ", " + at + ");";
    rows += std::string("INSERT INTO customer (customer_id, first_name, last_name, created_at,"
                        " updated_at") +
            (version >= 4 ? ", billing_address_id" : "") + ") VALUES ('c1', 'Ann', 'Lee', " + at +
            ", " + at + (version >= 4 ? ", 'a1'" : "") + ");";
    for (const char* job : {"j1", "j2"})
        rows += std::string("INSERT INTO job (job_id, customer_id, job_number, ") +
                (version < 10 ? "current_status, " : "") +
                "service_address_1, service_city, service_state, service_postal_code, created_at,"
                " updated_at) VALUES ('" +
                job + "', 'c1', 'N-" + job + "', " + (version < 10 ? "'Scheduled', " : "") +
                "'1 Main St', 'Springfield', 'IL', '62701', " + at + ", " + at + ");";
    if (version >= 7)
        rows += "INSERT INTO appointment (appointment_id, job_id, scheduled_date, period,"
                " created_at, updated_at) VALUES ('ap1', 'j1', '2024-05-03', 'morning', " +
                at + ", " + at + ");";
    if (version >= 8)
        rows += std::string("INSERT INTO job_event (event_id, job_id, status, occurred_at,"
                            " created_at, updated_at") +
                (version >= 11 ? ", order_time_ms, created_by_user_id, updated_by_user_id" : "") +
                ") VALUES ('e1', 'j2', 'Note', " + at + ", " + at + ", " + at +
                (version >= 11 ? ", 1, 'u1', 'u1'" : "") + ");";
    if (version >= 9)
        rows += "INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category,"
                " amount_cents, created_at, updated_at) VALUES ('b1', 'j1', '2024-05-03',"
                " 'customer', 'Parts', 1200, " +
                at + ", " + at + ");";
    return rows;
}

const std::map<QString, Operation>& operations() {
    static const std::map<QString, Operation> all = [] {
        std::map<QString, Operation> table{
            {u"job bundle"_s,
             {{}, [](Business& b) { b.repository.createJobBundle(newCustomersBundle(1)); }}},
            {u"scheduled job bundle"_s,
             {{},
              [](Business& b) {
                  b.repository.createScheduledJobBundle(
                      appointmentRecord(u"ap-bea"_s, u"j-bea"_s, visitDay,
                                        AppointmentPeriod::afternoon, b.clock.now()),
                      newCustomersBundle(2));
              }}},
            {u"status change"_s,
             {{},
              [](Business& b) {
                  Job job = *b.repository.findJob(adaJob);
                  job.current_status = 4;
                  job.updated_at = b.clock.now();
                  b.repository.updateJobWithStatusEvent(
                      customerOf(b, u"Ada"_s), job,
                      historyEntry(u"e-status"_s, u"Completed"_s, u"Status changed."_s));
              }}},
            {u"history entry added"_s,
             {{},
              [](Business& b) {
                  b.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s, u"Called."_s));
              }}},
            {u"history entry edited"_s,
             {[](BillingFixture& s) {
                  s.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s, u"Called."_s));
              },
              [](Business& b) {
                  b.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s, u"Called twice."_s));
              }}},
            {u"history entry deleted"_s,
             {[](BillingFixture& s) {
                  s.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s, u"Called."_s));
              },
              [](Business& b) { b.repository.deleteJobEvent(u"e1"_s); }}},
            {u"appointment booked for a job"_s,
             {{},
              [](Business& b) {
                  b.repository.scheduleFollowUp(
                      visit(u"ap1"_s, visitDay, AppointmentPeriod::morning));
              }}},
            {u"appointment rescheduled"_s,
             {bookVisit,
              [](Business& b) {
                  b.repository.rescheduleAppointment(
                      visit(u"ap1"_s, visitDay, AppointmentPeriod::morning),
                      visit(u"ap2"_s, QDate(2025, 3, 12), AppointmentPeriod::afternoon));
              }}},
            {u"appointment canceled"_s,
             {bookVisit,
              [](Business& b) {
                  b.repository.cancelAppointment(
                      visit(u"ap1"_s, visitDay, AppointmentPeriod::morning));
              }}},
            {u"appointment closed"_s,
             {bookVisit,
              [](Business& b) {
                  b.repository.closeAppointment(
                      visit(u"ap1"_s, visitDay, AppointmentPeriod::morning));
              }}},
            {u"saved address made default"_s,
             {{}, [](Business& b) { b.repository.saveServiceAddress(cabin(true)); }}},
            {u"billing address chosen"_s,
             {[](BillingFixture& s) { s.repository.saveServiceAddress(cabin(false)); },
              [](Business& b) {
                  b.repository.setDefaultBillingAddress(cabin(false), b.clock.now());
              }}},
            {u"billing entry added"_s,
             {{},
              [](Business& b) {
                  b.repository.saveBillingEntry(BillingEntry{.entryId = u"e-new"_s,
                                                             .jobId = adaJob,
                                                             .entryDate = visitDay,
                                                             .account = BillingAccount::customer,
                                                             .category = u"Parts"_s,
                                                             .description = u"Filter"_s,
                                                             .amountCents = 2500,
                                                             .costCents = 0,
                                                             .reference = QString(),
                                                             .taxable = false,
                                                             .createdAt = b.clock.now(),
                                                             .updatedAt = b.clock.now()});
              }}},
            {u"billing entry on a draft rewritten"_s,
             {draftOverOneEntry,
              [](Business& b) {
                  BillingEntry entry = b.repository.listBillingEntries(adaJob).at(0);
                  entry.amountCents = 2000;
                  b.repository.saveBillingEntry(entry);
              }}},
            {u"billing entry on a draft deleted"_s,
             {draftOverOneEntry, [](Business& b) { b.repository.deleteBillingEntry(u"e1"_s); }}},
            {u"invoice generated"_s,
             {[](BillingFixture& s) {
                  s.invoiceOn(QDate(2025, 3, 1), adaJob, 1000);
                  s.book(u"e-next"_s, adaJob, 2000, BillingAccount::customer, true);
              },
              [](Business& b) {
                  b.repository.createInvoice(BillingAccount::customer, adaJob, 725);
              }}},
            {u"draft issued"_s,
             {draftOverOneEntry, [](Business& b) { b.repository.issueInvoice(u"d1"_s); }}},
            {u"draft deleted"_s,
             {draftOverOneEntry, [](Business& b) { b.repository.deleteInvoiceDraft(u"d1"_s); }}},
            {u"payment posted"_s,
             {twoOpenInvoices,
              [](Business& b) {
                  b.repository.postPayment(BillingAccount::customer, 20000, adaJob, u"CHK"_s);
              }}},
            {u"payment voided"_s,
             {[](BillingFixture& s) {
                  twoOpenInvoices(s);
                  s.repository.postPayment(BillingAccount::customer, 12000, adaJob, u"CHK"_s);
              },
              [](Business& b) { b.repository.voidPayment(postedPayment(b)); }}},
            {u"first administrator created"_s,
             {{},
              [](Business& b) {
                  LocalSignInService(b.accounts, hasher(), b.clock)
                      .createInitialStandaloneAdministrator(u"Avery"_s, u"admin"_s, u"secret1"_s,
                                                            u"u-admin"_s);
              }}},
            {u"signed in"_s,
             {administratorAndClerk,
              [](Business& b) {
                  QVERIFY(LocalSignInService(b.accounts, hasher(), b.clock)
                              .signIn(u"admin"_s, u"secret1"_s)
                              .isAllowed());
              }}},
            {u"password changed"_s,
             {administratorAndClerk,
              [](Business& b) {
                  LocalSignInService(b.accounts, hasher(), b.clock)
                      .changeStandalonePassword(u"secret1"_s, administrator(b), u"secret9"_s);
              }}},
            {u"user created"_s,
             {administratorAndClerk,
              [](Business& b) {
                  administration(b).createUser(u"Cy"_s, u"cy"_s, u"employee"_s, u"secret3"_s);
              }}},
            {u"user disabled"_s,
             {administratorAndClerk,
              [](Business& b) { administration(b).updateUser(false, clerkId(b)); }}},
            {u"temporary password set"_s,
             {administratorAndClerk,
              [](Business& b) {
                  administration(b).setTemporaryPassword(u"secret4"_s, clerkId(b));
              }}},
            {u"legacy accounts imported"_s,
             {{},
              [](Business& b) {
                  SecureLocalIdentityRepository source(b.legacyStore);
                  QCOMPARE(LegacyIdentityImporter(source, b.accounts).importIfRequired(), 2);
              }}},
        };
        // A new file (version 0) and every older version the tests can build.
        for (const int version : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
            table.emplace(u"migration from version %1"_s.arg(version, 2, 10, QChar(u'0')),
                          Operation{{}, [](Business& b) { b.database.open(); }, version});
        return table;
    }();
    return all;
}

// The file an attempt starts from, in the starting business's data folder.
QString startingFile(BillingFixture& start, const Operation& operation) {
    if (!operation.olderVersion)
        return start.database.databasePath();
    const QString path = start.database.folders().path(u"older.db"_s);
    if (*operation.olderVersion > 0) {
        LegacyDatabase older(*operation.olderVersion, path,
                             keyStatementOf(start.database.keyStorePath()));
        older.run(olderRows(*operation.olderVersion));
    }
    return path;
}

// The first row one list has and the other lacks.
QString firstDifference(const QStringList& before, const QStringList& after) {
    for (const QString& row : after)
        if (!before.contains(row))
            return u"written "_s + row;
    for (const QString& row : before)
        if (!after.contains(row))
            return u"lost "_s + row;
    return u"rows in another order"_s;
}

// What a failed attempt must leave exactly as it was: the database and the
// earlier release's account store.
QStringList state(Business& business, const QString& keyStorePath) {
    QStringList state = storedDump(business.databasePath, keyStorePath);
    for (const auto& [key, value] : business.legacyStore.entries())
        state << key + u'=' + value;
    return state;
}

} // namespace

class StatementFailureTest : public QObject {
    Q_OBJECT

private slots:
    void aFailureAtAnyStatementLosesNothing_data() {
        QTest::addColumn<QString>("operation");
        for (const auto& [name, operation] : operations())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Each attempt runs on a fresh copy of the starting file: the n-th
    // statement fails, the caller gets that very error, nothing is left
    // behind, and the same operation then goes through. n counts up until the
    // operation runs out of statements to fail.
    void aFailureAtAnyStatementLosesNothing() {
        QFETCH(QString, operation);
        const Operation& tested = operations().at(operation);
        BillingFixture start;
        if (tested.prepare)
            tested.prepare(start);
        const QString startFile = startingFile(start, tested);
        const QString keyStorePath = start.database.keyStorePath();

        // Every attempt starts from a copy of the same file.
        QStringList before;
        std::int64_t failedStatements = 0;
        for (std::int64_t statement = 1;; ++statement) {
            QTemporaryDir folder(start.database.folders().path(u"attempt-XXXXXX"_s));
            const QString copy = folder.filePath(u"tolvane.db"_s);
            if (QFile::exists(startFile))
                QVERIFY(QFile::copy(startFile, copy));
            // A first start makes its own key: a key that has held data is
            // never given a new, empty business.
            const bool firstStart = tested.olderVersion == 0;
            const QString attemptKeyStore =
                firstStart ? folder.filePath(u"tolvane-key-store.dat"_s) : keyStorePath;
            if (firstStart)
                WindowsDatabaseKeyStore(attemptKeyStore).getOrCreateKey();
            Business business(attemptKeyStore, copy, legacyAccounts());
            business.clock.set(start.clock.now());
            if (!tested.olderVersion)
                business.database.open();
            if (statement == 1)
                before = state(business, attemptKeyStore);

            std::optional<DatabaseError> error;
            seam::failAt(statement);
            try {
                tested.run(business);
            } catch (const DatabaseError& failure) {
                error = failure;
            } catch (const std::exception& failure) {
                seam::disarm();
                QFAIL(qPrintable(
                    u"statement %1 failed as: %2"_s.arg(statement).arg(errorDisplayText(failure))));
            }
            if (!seam::disarm()) {
                QVERIFY2(!error, qPrintable(error ? error->message() : QString()));
                QVERIFY(state(business, attemptKeyStore) != before);
                break;
            }
            QVERIFY2(error,
                     qPrintable(u"the failure of statement %1 was swallowed"_s.arg(statement)));
            QCOMPARE(error->code(), seam::injectedCode);
            QCOMPARE(error->message(), seam::injectedMessage(statement));
            if (business.database.isOpen())
                QVERIFY(!business.database.connection().inTransaction());
            const QStringList after = state(business, attemptKeyStore);
            QVERIFY2(after == before, qPrintable(u"after statement %1: %2"_s.arg(statement).arg(
                                          firstDifference(before, after))));

            tested.run(business);
            ++failedStatements;
        }
        qInfo("%s: failed at each of %lld statements", qPrintable(operation),
              static_cast<long long>(failedStatements));
        QVERIFY(failedStatements > 1);
    }
};

TOLVANE_TEST_CLASS(StatementFailureTest)
#include "statement_failure_test.moc"
