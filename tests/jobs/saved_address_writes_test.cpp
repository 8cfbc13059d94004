/*
 * Checks the writes behind a customer's saved addresses: saving one, editing one, and choosing one
 * for billing. The cases compare stored rows as text, so a column that changed without reason
 * shows up. Two of them disturb the operation: one lets another desk write just before the
 * transaction begins, the other makes each write fail in turn. Whenever an operation is refused or
 * fails, the dump afterwards must equal the one taken before it, or the one taken after the other
 * desk's write.
 */
#include "jobs/another_desk_first.h"
#include "jobs/office_test_database.h"
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "support/database_dump.h"
#include "support/test_registry.h"
#include "support/write_countdown.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Lies after the 2025-01-10 instant of the fixture's customer, so a row stamped with it can be
// told from an untouched one.
const Instant later = instant(u"2025-03-01T15:30:00Z");

// Ada billed at her home, with her default home and an inactive cabin saved.
struct AdaWithAddresses : JobsFixture {
    // The order follows the references: the customer names the home address for billing, and the
    // links name both the customer and the addresses. The members below are initialised before
    // this body runs.
    AdaWithAddresses() {
        repository.saveAddress(home);
        repository.saveAddress(cabin);
        Customer ada = customerRecord(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s);
        ada.email = u"ada@example.com"_s;
        ada.billing_address_id = home.address_id;
        repository.saveCustomer(ada);
        repository.linkServiceAddress(homeLink);
        repository.linkServiceAddress(cabinLink);
    }

    QStringList rows(std::string_view sql) { return rowImages(sql); }
    QStringList links() {
        // The fixed order lets the cases compare whole lists: a-cabin, a-home, then a-office.
        return rows("SELECT address_id, label, is_default, active FROM customer_service_address"
                    " ORDER BY address_id;");
    }
    QStringList customerRow() { return rows("SELECT * FROM customer;"); }

    const Address home = addressRecord(u"a-home"_s, u"12 Elm St"_s, u"Springfield"_s);
    const Address cabin = addressRecord(u"a-cabin"_s, u"3 Lake Rd"_s, u"Shelbyville"_s);
    // Copies home, so it has to be declared after it, since members are initialised in the order
    // of their declaration. The same goes for cabinLink and cabin.
    const CustomerServiceAddress homeLink{u"c-ada"_s, home, u"Home"_s, true, true};
    const CustomerServiceAddress cabinLink{u"c-ada"_s, cabin, u"Cabin"_s, false, false};
};

// Spells a row as links() returns it, with the keys in the order of that SELECT; changing the
// columns there means changing them here. linkImage("a-home", "Home", 1, 1) ends in
// "is_default":1,"active":1}.
QString linkImage(const char* addressId, const char* label, int isDefault, int active) {
    return u"{\"address_id\":\"%1\",\"label\":\"%2\",\"is_default\":%3,\"active\":%4}"_s.arg(
        QString::fromLatin1(addressId), QString::fromLatin1(label), QString::number(isDefault),
        QString::number(active));
}

} // namespace

class SavedAddressWritesTest : public QObject {
    Q_OBJECT

private slots:
    void savingAnAddressWritesItsRowAndLink_data() {
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("a further address") << false;
        QTest::newRow("a new default") << true;
    }

    void savingAnAddressWritesItsRowAndLink() {
        QFETCH(bool, isDefault);
        AdaWithAddresses fixture;
        const Address office = addressRecord(u"a-office"_s, u"1 Main St"_s, u"Chicago"_s, later);
        fixture.repository.saveServiceAddress(
            CustomerServiceAddress{u"c-ada"_s, office, u"Office"_s, isDefault, true});

        QCOMPARE(fixture.rows("SELECT * FROM address WHERE address_id = 'a-office';"),
                 QStringList{u"{\"address_id\":\"a-office\",\"address_line_1\":\"1 Main St\","
                             "\"address_line_2\":\"\",\"address_line_3\":\"\",\"city\":\"Chicago\","
                             "\"state\":\"IL\",\"postal_code\":\"62701\",\"created_at\":"
                             "\"2025-03-01T15:30:00.000Z\",\"updated_at\":"
                             "\"2025-03-01T15:30:00.000Z\"}"_s});
        // A new default takes the mark from a-home, whose flag drops to 0 in the same save, while
        // a further address leaves it at 1.
        QCOMPARE(fixture.links(), (QStringList{linkImage("a-cabin", "Cabin", 0, 0),
                                               linkImage("a-home", "Home", isDefault ? 0 : 1, 1),
                                               linkImage("a-office", "Office", isDefault, 1)}));
    }

    void editingAnAddressKeepsItsCreationAndJobs() {
        AdaWithAddresses fixture;
        const Job job = jobRecord(u"j1"_s, customerRecord(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s),
                                  u"10004"_s, fixture.home);
        fixture.repository.saveJob(job);
        // Taken before the edit, so the last check can show that the job row, with its own copy of
        // the address, does not follow the edit.
        const QStringList jobRows = fixture.rows("SELECT * FROM job;");
        Address moved = fixture.home;
        moved.address_line_1 = u"14 Elm St"_s;
        // Offers a new creation time on purpose. The save must keep the stored one, so the
        // expectation below puts the old value back.
        moved.created_at = later;
        moved.updated_at = later;
        fixture.repository.saveServiceAddress(
            CustomerServiceAddress{u"c-ada"_s, moved, u"House"_s, true, true});

        moved.created_at = fixture.home.created_at;
        // The home is also the billing address, so reading it back that way shows that the edit
        // changed the shared row and did not add a second one.
        QCOMPARE(fixture.repository.findBillingAddress(u"c-ada"_s), std::optional(moved));
        QCOMPARE(fixture.links(), (QStringList{linkImage("a-cabin", "Cabin", 0, 0),
                                               linkImage("a-home", "House", 1, 1)}));
        QCOMPARE(fixture.rows("SELECT * FROM job;"), jobRows);
    }

    // The held customer record may be stale or carry inputs nobody saved; the
    // operation takes none of it.
    void defaultBillingChangesOnlyTheBillingChoice_data() {
        QTest::addColumn<bool>("inactive");
        QTest::newRow("active address") << false;
        QTest::newRow("inactive address") << true;
    }

    void defaultBillingChangesOnlyTheBillingChoice() {
        QFETCH(bool, inactive);
        AdaWithAddresses fixture;
        CustomerServiceAddress chosen = fixture.cabinLink;
        // The cabin starts inactive. Linking it again with this flag sets up both data rows from
        // the same fixture.
        chosen.active = !inactive;
        fixture.repository.linkServiceAddress(chosen);
        const QString before = fixture.customerRow().join(QString());

        // Passes the chosen link and the time but no customer record, so the other columns of the
        // customer can come just from the stored row.
        fixture.repository.setDefaultBillingAddress(chosen, later);

        // The expected row is the old text with two values exchanged. Name, phone, email and the
        // remaining columns are thereby required to be unchanged.
        QString expected = before;
        expected.replace(u"\"billing_address_id\":\"a-home\""_s,
                         u"\"billing_address_id\":\"a-cabin\""_s);
        expected.replace(u"\"updated_at\":\"2025-01-10T09:00:00.000Z\""_s,
                         u"\"updated_at\":\"2025-03-01T15:30:00.000Z\""_s);
        // replace() does nothing when its text is not found, so this makes sure that the
        // expectation really differs from the old row.
        QVERIFY(expected != before);
        QCOMPARE(fixture.customerRow(), QStringList{expected});
        // The cabin is active afterwards in both data rows, so billing to an inactive address
        // reactivates it. The default mark stays with the home, as billing and default are
        // separate choices.
        QCOMPARE(fixture.links(), (QStringList{linkImage("a-cabin", "Cabin", 0, 1),
                                               linkImage("a-home", "Home", 1, 1)}));
    }

    void defaultBillingOfAnUnknownCustomerWritesNothing() {
        AdaWithAddresses fixture;
        // A dump of the whole database, since a write to any table would break the promise of this
        // case.
        const QStringList before = fixture.dump();
        CustomerServiceAddress stranger = fixture.cabinLink;
        stranger.customer_id = u"c-nobody"_s;
        stranger.active = true;
        QVERIFY_THROWS_EXCEPTION(InvalidArgument,
                                 fixture.repository.setDefaultBillingAddress(stranger, later));
        // With an inactive address the unknown customer is reported as a DatabaseError and no
        // longer as an InvalidArgument. Both paths are run before the dump is compared, so neither
        // may leave a row behind.
        stranger.active = false;
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 fixture.repository.setDefaultBillingAddress(stranger, later));
        QCOMPARE(fixture.dump(), before);
    }

    // An edit names the address's updated_at as the screen read it. When
    // another desk rewrites or removes the address before the edit's
    // transaction begins, the edit is refused and writes nothing.
    void anEditOfAnOpenedAddressRefusesAnotherDesksWrite_data() {
        QTest::addColumn<QString>("meanwhile");
        for (const QString& meanwhile : {u"nothing"_s, u"rewritten"_s, u"deleted"_s})
            QTest::newRow(qPrintable(meanwhile)) << meanwhile;
    }

    void anEditOfAnOpenedAddressRefusesAnotherDesksWrite() {
        QFETCH(QString, meanwhile);
        AdaWithAddresses fixture;
        const CustomerServiceAddress opened = fixture.cabinLink;
        // Wraps the connection source that the fixture uses, so both desks work on the same
        // database. thisDesk goes through the wrapper, while fixture.repository plays the other
        // desk.
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        QStringList afterTheOtherDesk;
        // The callback runs after this desk has made its edit but before its transaction begins,
        // so the edit still carries the updated_at read earlier.
        desk.beforeNextTransaction([&] {
            if (meanwhile == u"rewritten"_s) {
                CustomerServiceAddress other = opened;
                other.address.postal_code = u"62702"_s;
                other.address.updated_at = later;
                fixture.repository.saveServiceAddress(other);
            } else if (meanwhile == u"deleted"_s) {
                // The link refers to the address, so it is deleted first.
                fixture.connection().execute(
                    "DELETE FROM customer_service_address WHERE address_id = 'a-cabin';");
                fixture.connection().execute("DELETE FROM address WHERE address_id = 'a-cabin';");
            }
            // Taken inside the callback, after the other desk's write. Any difference from it
            // later was made by this desk.
            afterTheOtherDesk = fixture.dump();
        });
        CustomerServiceAddress edited = opened;
        edited.address.address_line_1 = u"5 Lake Rd"_s;
        // One hour after the other desk's stamp, so the two writes can be told apart by their
        // updated_at.
        edited.address.updated_at = later + std::chrono::hours(1);

        if (meanwhile == u"nothing"_s) {
            // The second argument is the updated_at the screen read. It still matches the stored
            // one here, so the edit goes through.
            thisDesk.saveServiceAddress(edited, opened.address.updated_at);
            QVERIFY(desk.changed());
            // The home is the default and comes first, which puts the cabin at index 1. It is
            // inactive, so the list has to be asked for with false.
            QCOMPARE(fixture.repository.listServiceAddresses(u"c-ada"_s, false).at(1), edited);
            return;
        }
        // Caught by hand because the sentence shown to the user is checked too. It is the same
        // whether the address was rewritten or deleted.
        try {
            thisDesk.saveServiceAddress(edited, opened.address.updated_at);
            QFAIL("an edit over another desk's write was written");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(),
                     u"This address was changed at another desk. Reload it to see the changes."_s);
        }
        QVERIFY(desk.changed());
        QCOMPARE(fixture.dump(), afterTheOtherDesk);
    }

    // Each failure, at whichever write it strikes, leaves nothing of the
    // operation: never an address without its link, never a reactivation
    // without the billing choice it was for.
    void aFailureAtAnyWriteLeavesNothing_data() {
        QTest::addColumn<int>("operation");
        // At least this many writes: an upsert counts as an insert and an update.
        QTest::addColumn<int>("writes");
        QTest::newRow("add a default address") << 0 << 4;
        QTest::newRow("edit an address") << 1 << 4;
        QTest::newRow("bill to an inactive address") << 2 << 3;
    }

    void aFailureAtAnyWriteLeavesNothing() {
        QFETCH(int, operation);
        QFETCH(int, writes);
        AdaWithAddresses fixture;
        // The operation column is an index into this array, so the entries must stay in the order
        // of the data rows: 0 adds, 1 edits, 2 bills.
        const std::function<void()> run[] = {
            [&] {
                fixture.repository.saveServiceAddress(CustomerServiceAddress{
                    u"c-ada"_s, addressRecord(u"a-office"_s, u"1 Main St"_s, u"Chicago"_s, later),
                    u"Office"_s, true, true});
            },
            [&] {
                CustomerServiceAddress edited = fixture.cabinLink;
                edited.address.address_line_1 = u"5 Lake Rd"_s;
                edited.label = u"Lake"_s;
                fixture.repository.saveServiceAddress(edited);
            },
            [&] { fixture.repository.setDefaultBillingAddress(fixture.cabinLink, later); },
        };
        if (fixture.office)
            QSKIP("Failures are injected through the file's temporary triggers.");
        SqliteConnection& connection = fixture.database.connection();
        // Covers the tables these operations write to. A further table written by one of them
        // would have to be added, or failures at that write would not be tried.
        installWriteCountdown(connection, {"address", "customer", "customer_service_address"});
        const QStringList before = databaseDump(connection);

        // Fail the first write, then the second, and so on, until the
        // operation gets through.
        std::int64_t write = 1;
        for (;; ++write) {
            // Set anew in each round, as the previous round used up its countdown.
            failAtWrite(connection, write);
            try {
                run[operation]();
                // Leaves the loop with write one past the last write that failed. If 4 writes
                // failed, the operation gets through at 5, and 5 > 4 passes. If 3 failed, it ends
                // at 4 and the check reports "only 3 writes".
                break;
            } catch (const DatabaseError& error) {
                // Accepts just the injected failure. Any other database error would be a real
                // fault, and the loop could otherwise go on over it without end.
                QVERIFY2(error.message().contains(u"injected failure"_s),
                         qPrintable(error.message()));
            }
            QCOMPARE(databaseDump(connection), before);
        }
        // Both rows' writes were among those that failed.
        QVERIFY2(write > writes, qPrintable(u"only %1 writes"_s.arg(write - 1)));
        // The run that got through must have changed something, or the equal dumps above would
        // prove nothing.
        QVERIFY(databaseDump(connection) != before);
    }
};

TOLVANE_TEST_CLASS(SavedAddressWritesTest)
#include "saved_address_writes_test.moc"
