/*
 * Checks how a job is saved together with its customer and addresses, and when such a save is
 * refused. StoredCustomer starts each test with one customer, one address and job j1;
 * bundleOfShape then supplies a second job, j2, in one of three shapes, and saveOpenedJob saves an
 * edited job along one of three paths. The later tests pass the status or update time that was
 * read earlier and expect a stale save to fail with nothing written. To prove that, they compare
 * row counts or a dump of the database from before and after the attempt.
 */
#include "jobs/another_desk_first.h"
#include "jobs/office_test_database.h"
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "scheduling/appointment.h"
#include "scheduling/job_event.h"
#include "support/database_dump.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Says whether the bundle brings a new customer, and whether that customer's billing address is
// the service address or a second one.
enum class BundleShape { newCustomerSameBilling, newCustomerOtherBilling, existingCustomer };

// Ada with her home address and job 1000017 already stored.
struct StoredCustomer : JobsFixture {
    // Every test built on this starts with one row each in customer, address,
    // customer_service_address and job, which is what the counts below are measured against.
    StoredCustomer() {
        repository.createJobBundle(
            newCustomerBundle(ada, home, jobRecord(u"j1"_s, ada, u"1000017"_s, home)));
    }

    // Takes short names, not table names: "link" stands for customer_service_address, and any name
    // other than the three tested here counts the job table.
    std::int64_t rows(std::string_view table) {
        if (table == "customer")
            return count("SELECT COUNT(*) AS value FROM customer;");
        if (table == "address")
            return count("SELECT COUNT(*) AS value FROM address;");
        if (table == "link")
            return count("SELECT COUNT(*) AS value FROM customer_service_address;");
        return count("SELECT COUNT(*) AS value FROM job;");
    }
};

// The job is j2 in each shape, so it never overwrites the stored j1. The number comes from the
// caller, who can pick a free one or one that is already taken.
JobBundle bundleOfShape(BundleShape shape, const QString& jobNumber) {
    const Customer grace = customerRecord(u"c-grace"_s, u"Grace"_s, u"Hopper"_s);
    const Address oak = addressRecord(u"a-oak"_s, u"7 Oak Ave"_s, u"Capital City"_s);
    switch (shape) {
    case BundleShape::newCustomerSameBilling:
        return newCustomerBundle(grace, oak, jobRecord(u"j2"_s, grace, jobNumber, oak));
    case BundleShape::newCustomerOtherBilling: {
        JobBundle bundle = newCustomerBundle(grace, oak, jobRecord(u"j2"_s, grace, jobNumber, oak));
        // The billing address and the customer's billing_address_id have to change together;
        // changing just one would leave the customer naming an address other than the one in the
        // bundle.
        bundle.billingAddress = addressRecord(u"a-box"_s, u"PO Box 9"_s, u"Shelbyville"_s);
        bundle.customer->billing_address_id = u"a-box"_s;
        return bundle;
    }
    case BundleShape::existingCustomer:
        // Carries no customer and no billing address, just the job and a new property linked to
        // the stored Ada. The property is not her default; a test that wants that sets is_default
        // itself.
        return JobBundle{.job = jobRecord(u"j2"_s, ada, jobNumber, oak),
                         .serviceAddress =
                             CustomerServiceAddress{ada.customer_id, oak, u"Cabin"_s, false, true}};
    }
    // Each shape returns above, so control does not get here. A new enumerator needs its own case,
    // because reaching this point is undefined behavior.
    Q_UNREACHABLE();
}

// Saves the edited job in one of the ways job edit saves it, naming the
// status and updated_at read when it was opened; the job as it was saved
// (a booking and a status change set its status).
Job saveOpenedJob(SqlCipherCustomerJobRepository& desk, const QString& write, Job job,
                  std::optional<int> statusAsRead, std::optional<Instant> updatedAtAsRead,
                  Instant at) {
    const Customer& customer = ada;
    // Any text other than "bundle" and "booking" takes the last path, the status change. All three
    // pass on the same as-read values, so one set of expectations serves them all.
    if (write == u"bundle"_s) {
        desk.createJobBundle(JobBundle{.customer = customer,
                                       .job = job,
                                       .statusAsRead = statusAsRead,
                                       .updatedAtAsRead = updatedAtAsRead});
    } else if (write == u"booking"_s) {
        // Changed in the local copy before saving and returned at the end, so the caller can
        // compare the stored job with exactly what was sent.
        job.current_status = 2;
        desk.createScheduledJobBundle(
            newAppointment(job.job_id, QDate(2025, 3, 7), AppointmentPeriod::morning, false, at),
            JobBundle{.customer = customer,
                      .job = job,
                      .statusAsRead = statusAsRead,
                      .updatedAtAsRead = updatedAtAsRead});
    } else {
        job.current_status = 4;
        // The entry leaves its order time empty, as a caller does for a new entry, and uses the
        // same instant for all its times.
        const JobEvent event{.eventId = u"e1"_s,
                             .jobId = job.job_id,
                             .status = u"Completed"_s,
                             .comment = u"Status changed from Deferred."_s,
                             .eventDate = std::nullopt,
                             .orderTimeMs = std::nullopt,
                             .occurredAt = at,
                             .createdAt = at,
                             .updatedAt = at};
        desk.updateJobWithStatusEvent(customer, job, event, statusAsRead, updatedAtAsRead);
    }
    return job;
}

} // namespace

// Lets the enum travel in a QVariant, which addColumn and QFETCH rely on. It has to stand at
// global scope and before the first use as a column type.
Q_DECLARE_METATYPE(BundleShape)

class JobBundleTest : public QObject {
    Q_OBJECT

private slots:
    // With billing equal to service, one address row and one link do both jobs: a-oak is the
    // default property and also the billing address.
    void newCustomerWithBillingAsService() {
        StoredCustomer fixture;
        fixture.repository.createJobBundle(
            bundleOfShape(BundleShape::newCustomerSameBilling, u"1000025"_s));
        const auto links = fixture.repository.listServiceAddresses(u"c-grace"_s, false);
        QCOMPARE(links.size(), std::size_t(1));
        QCOMPARE(links[0].label, u"Home"_s);
        QVERIFY(links[0].is_default && links[0].active);
        QCOMPARE(fixture.repository.findBillingAddress(u"c-grace"_s)->address_id, u"a-oak"_s);
        QCOMPARE(fixture.repository.findJob(u"j2"_s)->job_number, u"1000025"_s);
        // Home and a-oak. A third row would mean the shared address had been stored twice.
        QCOMPARE(fixture.rows("address"), 2);
    }

    // A separate billing address is linked to the customer as well, under its own label and never
    // as the default. The service address keeps that role and is listed first.
    void newCustomerWithOtherBilling() {
        StoredCustomer fixture;
        fixture.repository.createJobBundle(
            bundleOfShape(BundleShape::newCustomerOtherBilling, u"1000025"_s));
        const auto links = fixture.repository.listServiceAddresses(u"c-grace"_s, false);
        QCOMPARE(links.size(), std::size_t(2));
        QCOMPARE(links[0].address.address_id, u"a-oak"_s);
        QVERIFY(links[0].is_default);
        QCOMPARE(links[1].address.address_id, u"a-box"_s);
        QCOMPARE(links[1].label, QString::fromUtf16(billingAddressLabel));
        QVERIFY(!links[1].is_default && links[1].active);
        QCOMPARE(fixture.repository.findBillingAddress(u"c-grace"_s)->address_id, u"a-box"_s);
        // Home, a-oak and a-box.
        QCOMPARE(fixture.rows("address"), 3);
    }

    void existingCustomerGainsAProperty() {
        StoredCustomer fixture;
        fixture.repository.createJobBundle(
            bundleOfShape(BundleShape::existingCustomer, u"1000025"_s));
        // The default comes first: Home is listed ahead of Cabin although it sorts after it by
        // label.
        const auto links = fixture.repository.listServiceAddresses(u"c-ada"_s);
        QCOMPARE(links.size(), std::size_t(2));
        QCOMPARE(links[0].label, u"Home"_s);
        QVERIFY(links[0].is_default);
        QCOMPARE(links[1].label, u"Cabin"_s);
        QCOMPARE(fixture.repository.findJob(u"j2"_s)->customer_id, u"c-ada"_s);
        // Still one customer, since the job attaches to Ada by id and the bundle brings no
        // customer record.
        QCOMPARE(fixture.rows("customer"), 1);
    }

    // At most one property of a customer is the default. Saving Cabin as the default must clear
    // the flag on Home, and the list order turns around with it.
    void newDefaultPropertyBecomesTheOnlyDefault() {
        StoredCustomer fixture;
        JobBundle bundle = bundleOfShape(BundleShape::existingCustomer, u"1000025"_s);
        bundle.serviceAddress->is_default = true;
        fixture.repository.createJobBundle(bundle);
        const auto links = fixture.repository.listServiceAddresses(u"c-ada"_s);
        QCOMPARE(links[0].label, u"Cabin"_s);
        QVERIFY(links[0].is_default && !links[1].is_default);
    }

    void duplicateJobNumberWritesNothing_data() {
        QTest::addColumn<BundleShape>("shape");
        QTest::addColumn<QString>("number");
        QTest::newRow("new customer, billing is service")
            << BundleShape::newCustomerSameBilling << u"1000017"_s;
        QTest::newRow("new customer, other billing")
            << BundleShape::newCustomerOtherBilling << u"1000017"_s;
        QTest::newRow("existing customer") << BundleShape::existingCustomer << u"1000017"_s;
        // The stored number is X-9, so x-9 counts as a duplicate: job numbers are unique
        // regardless of case.
        QTest::newRow("number differing in case")
            << BundleShape::newCustomerOtherBilling << u"x-9"_s;
    }
    void duplicateJobNumberWritesNothing() {
        QFETCH(BundleShape, shape);
        QFETCH(QString, number);
        StoredCustomer fixture;
        // A second stored job, so the job count starts at 2, and its letters give the case row
        // something to collide with.
        fixture.repository.saveJob(jobRecord(u"j-x"_s, ada, u"X-9"_s, home));
        const auto before = fixture.repository.listServiceAddresses(u"c-ada"_s, false);
        // A bundle also carries a customer, addresses or links, and a job number that is taken
        // must undo those too. Without one transaction around the whole bundle, a failed job could
        // leave c-grace and a-oak behind with no job.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 fixture.repository.createJobBundle(bundleOfShape(shape, number)));
        QCOMPARE(fixture.rows("customer"), 1);
        QCOMPARE(fixture.rows("address"), 1);
        QCOMPARE(fixture.rows("link"), 1);
        QCOMPARE(fixture.rows("job"), 2);
        // Counts alone would miss a change to an existing link, such as a default flag that was
        // cleared for a property that never got stored.
        QCOMPARE(fixture.repository.listServiceAddresses(u"c-ada"_s, false), before);
    }

    // Saving a bundle whose ids already exist updates the rows in place. Their first creation
    // times must survive, even though the records passed in claim a later one.
    void resaveKeepsCreatedAt() {
        StoredCustomer fixture;
        const Instant later = instant(u"2025-02-01T10:00:00.123Z");
        JobBundle bundle =
            newCustomerBundle(ada, home, jobRecord(u"j1"_s, ada, u"1000017"_s, home));
        bundle.customer->first_name = u"Augusta"_s;
        bundle.billingAddress->address_line_2 = u"Apt 2"_s;
        bundle.job.reported_problem = u"Leaks"_s;
        bundle.customer->created_at = bundle.customer->updated_at = later;
        bundle.billingAddress->created_at = bundle.billingAddress->updated_at = later;
        bundle.job.created_at = bundle.job.updated_at = later;
        // The service address holds its own copy of the address. It is copied after the edits,
        // because otherwise the bundle would carry two differing versions of a-home.
        bundle.serviceAddress->address = *bundle.billingAddress;
        fixture.repository.createJobBundle(bundle);

        // Finding her by the new first name already shows that the customer was updated; the
        // checks then tell the kept creation time from the new update time.
        const Customer customer = fixture.repository.searchCustomers(u"Augusta"_s).at(0);
        QCOMPARE(customer.created_at, ada.created_at);
        QCOMPARE(customer.updated_at, later);
        const Address address = *fixture.repository.findBillingAddress(u"c-ada"_s);
        QCOMPARE(address.address_line_2, u"Apt 2"_s);
        QCOMPARE(address.created_at, home.created_at);
        QCOMPARE(address.updated_at, later);
        const Job job = *fixture.repository.findJob(u"j1"_s);
        QCOMPARE(job.reported_problem, u"Leaks"_s);
        QCOMPARE(job.created_at, home.created_at);
        QCOMPARE(job.updated_at, later);
    }

    void jobReadsBackAsSaved_data() {
        QTest::addColumn<bool>("filled");
        QTest::newRow("every optional set") << true;
        QTest::newRow("optionals absent") << false;
    }
    // Saves a job with its optional fields filled and again with them absent, then compares the
    // whole record, so a column that is dropped or swapped with another fails here.
    void jobReadsBackAsSaved() {
        QFETCH(bool, filled);
        StoredCustomer fixture;
        Job job = jobRecord(u"j2"_s, ada, u"1000025"_s, home, instant(u"2025-03-05T14:07:09.120Z"));
        // A fraction of one digit, meaning 500 milliseconds, and different from the creation time.
        job.updated_at = instant(u"2025-03-06T01:00:00.5Z");
        job.current_status = 5;
        if (filled) {
            job.original_job_number = u"OLD-1"_s;
            job.service_address_3 = u"Rear entrance"_s;
            // Amounts are whole cents, so this is 1250.50. The deductible of -75 shows that a
            // negative amount comes back with its sign.
            job.contract_limit_cents = 125050;
            job.contract_deductible_cents = -75;
            job.contract_notes = u"Agency \"quotes\" and ünïcode"_s;
        } else {
            // Cleared explicitly, so this case covers an absent billing address too.
            job.billing_address_id.reset();
        }
        fixture.repository.saveJob(job);
        QCOMPARE(fixture.repository.findJob(u"j2"_s), std::optional(job));
        // An unknown id gives an empty optional and does not throw.
        QVERIFY(!fixture.repository.findJob(u"missing"_s));
    }

    // A save of a stored job may name the status its writer read; when the
    // stored job has moved on since, every way of saving it refuses with the
    // sentence and writes nothing.
    void aSaveOverAChangedStatusIsRefused_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("statusAsRead");
        // Three ways of saving with two statuses each make six rows. The stored job has status 1,
        // so 1 stands for a read that is still current and 3 for one that is out of date.
        for (const QString& write : {u"bundle"_s, u"booking"_s, u"status change"_s}) {
            QTest::newRow(qPrintable(write + u", as stored"_s)) << write << 1;
            QTest::newRow(qPrintable(write + u", moved on"_s)) << write << 3;
        }
    }

    void aSaveOverAChangedStatusIsRefused() {
        QFETCH(QString, write);
        QFETCH(int, statusAsRead);
        StoredCustomer fixture;
        Job job = *fixture.repository.findJob(u"j1"_s);
        // An edit of its own, so a save that went through would be visible in the dump even if the
        // status stayed the same.
        job.notes = u"Call first"_s;
        const Instant at = fixture.clock.now();
        // No update time is passed, which leaves the status as the only as-read value to compare.
        // The returned job replaces the local one when the save succeeds, since booking and status
        // change alter its status.
        const auto save = [&] {
            job = saveOpenedJob(fixture.repository, write, job, statusAsRead, std::nullopt, at);
        };
        if (statusAsRead == 1) {
            save();
            QCOMPARE(fixture.repository.findJob(u"j1"_s), std::optional(job));
            return;
        }
        // Taken after all setup and right before the attempt, so any difference later comes from
        // the refused save.
        const QStringList before = fixture.dump();
        try {
            save();
            QFAIL("a save over a changed status was written");
        } catch (const StateError& error) {
            // displayText puts "Bad state: " in front of the sentence; the test for another desk's
            // write compares sentence, which has no such prefix.
            QCOMPARE(error.displayText(),
                     u"Bad state: The job's status changed after it was read."_s);
        }
        QCOMPARE(fixture.dump(), before);
    }

    // Job edit names the updated_at it read as the job opened. When another
    // desk writes or removes the job before the save's transaction begins,
    // every way of saving refuses with the sentence and writes nothing.
    void aSaveOfAnOpenedJobRefusesAnotherDesksWrite_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("meanwhile");
        // Three ways of saving times three events in between give nine rows.
        for (const QString& write : {u"bundle"_s, u"booking"_s, u"status change"_s}) {
            for (const QString& meanwhile : {u"nothing"_s, u"rewritten"_s, u"deleted"_s})
                QTest::newRow(qPrintable(write + u", "_s + meanwhile)) << write << meanwhile;
        }
    }

    void aSaveOfAnOpenedJobRefusesAnotherDesksWrite() {
        QFETCH(QString, write);
        QFETCH(QString, meanwhile);
        StoredCustomer fixture;
        // This is the job as the editing desk read it. Its status and update time are what the
        // save names later, after the other desk has had its turn.
        const Job opened = *fixture.repository.findJob(u"j1"_s);
        // Two repositories work on one database: fixture.repository plays the other desk, and
        // thisDesk goes through a source that can run a callback just before the next transaction
        // begins. That puts the other write after the read and before the save.
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        // The acting user belongs to the repository object, so thisDesk needs its own; the status
        // change writes a history entry, which is refused without one.
        thisDesk.setActingUser(u"user-grace"_s);
        QStringList afterTheOtherDesk;
        desk.beforeNextTransaction([&] {
            if (meanwhile == u"rewritten"_s) {
                Job other = opened;
                other.reported_problem = u"Door seal torn"_s;
                // The status stays the same and just the update time moves by five minutes, so a
                // check of the status alone would let this save through.
                other.updated_at = opened.updated_at + std::chrono::minutes(5);
                fixture.repository.saveJob(other);
            } else if (meanwhile == u"deleted"_s) {
                // With the row gone, the save must not quietly insert the job again.
                fixture.connection().execute("DELETE FROM job WHERE job_id = 'j1';");
            }
            // The dump is taken inside the callback because the other desk's write is legitimate
            // and has to remain; the refused save is measured from here.
            afterTheOtherDesk = fixture.dump();
        });
        // Moves the edit an hour past the opened job, so its update time differs from both the one
        // read and the other desk's, which lies five minutes after it.
        fixture.clock.advance(std::chrono::hours(1));
        const Instant at = fixture.clock.now();
        Job edited = opened;
        edited.notes = u"Call first"_s;
        edited.updated_at = at;

        if (meanwhile == u"nothing"_s) {
            saveOpenedJob(thisDesk, write, edited, opened.current_status, opened.updated_at, at);
            // Expected here too, although the callback wrote nothing: it shows that the save did
            // go through the hooked source.
            QVERIFY(desk.changed());
            QCOMPARE(fixture.repository.findJob(u"j1"_s)->notes, u"Call first"_s);
            QCOMPARE(fixture.repository.findJob(u"j1"_s)->updated_at, at);
            return;
        }
        try {
            saveOpenedJob(thisDesk, write, edited, opened.current_status, opened.updated_at, at);
            QFAIL("a save over another desk's write was written");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(),
                     u"This job was changed at another desk. Reload it to see the changes."_s);
        }
        QVERIFY(desk.changed());
        // Equal dumps mean that the other desk's state stands whole, with no customer, appointment
        // or history row left from the refused save.
        QCOMPARE(fixture.dump(), afterTheOtherDesk);
    }

    // A stored value that cannot be parsed raises a FormatError instead of being skipped or
    // replaced. Job j1 is still well formed, yet the search throws rather than return a list that
    // silently lacks j2.
    void rowThatDoesNotMapFailsTheWholeRead() {
        StoredCustomer fixture;
        fixture.repository.saveJob(jobRecord(u"j2"_s, ada, u"1000025"_s, home));
        fixture.connection().execute(
            "UPDATE job SET created_at = 'last Tuesday' WHERE job_id = 'j2';");
        QVERIFY_THROWS_EXCEPTION(
            FormatError,
            fixture.repository.searchJobs(QString(), JobAddressSearchScope::service, std::nullopt));
        QVERIFY_THROWS_EXCEPTION(FormatError, fixture.repository.findJob(u"j2"_s));
        // The same rule for customers: one unreadable time makes the search fail.
        fixture.connection().execute(
            "UPDATE customer SET updated_at = '' WHERE customer_id = 'c-ada';");
        QVERIFY_THROWS_EXCEPTION(FormatError, fixture.repository.searchCustomers(u"ada"_s));
    }
};

// Comes after the class, as does the moc code below, which needs the complete declaration.
TOLVANE_TEST_CLASS(JobBundleTest)
#include "job_bundle_test.moc"
