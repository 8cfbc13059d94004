/*
 * Checks how a customer's saved addresses are listed, how the default moves between them and how
 * the billing address is found. Each case builds its own fixture of one customer with four linked
 * addresses, changes at most one thing through the repository, and reads the list or the billing
 * address back. A customer has at most one default, and the cases check that this holds after a
 * new default, a failed link and an inactive default.
 */
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Keeps the order of the list, which is what the ordering case compares.
QStringList addressIds(const std::vector<CustomerServiceAddress>& links) {
    QStringList ids;
    for (const auto& link : links)
        ids << link.address.address_id;
    return ids;
}

// Returns a list and not one identifier, so that two defaults, or none, show up in the comparison.
QStringList defaultIds(const std::vector<CustomerServiceAddress>& links) {
    QStringList ids;
    for (const auto& link : links) {
        if (link.is_default)
            ids << link.address.address_id;
    }
    return ids;
}

// A customer with four saved addresses: the default's label sorts last, two
// labels differ only in case, one address is inactive.
struct SavedAddresses : JobsFixture {
    // The customer is stored first because each link refers to it. The links are made in an order
    // that is not the expected one, so insertion order cannot pass for sorting.
    SavedAddresses() {
        repository.saveCustomer(customerRecord(u"c1"_s, u"Ada"_s, u"Lovelace"_s));
        link(u"a-zeta"_s, u"5 Birch Ln"_s, u"Zeta"_s, true, true);
        link(u"a-oak"_s, u"9 Oak Ave"_s, u"home"_s, false, true);
        link(u"a-ash"_s, u"1 Ash Ct"_s, u"Home"_s, false, true);
        link(u"a-cabin"_s, u"3 Lake Rd"_s, u"Cabin"_s, false, false);
    }
    // Stores the address before the link that refers to it. Calling it again with the same
    // identifier updates the saved link, which is how the cases below move the default.
    CustomerServiceAddress link(const QString& id, const QString& line1, const QString& label,
                                bool isDefault, bool active) {
        const Address address = addressRecord(id, line1, u"Springfield"_s);
        repository.saveAddress(address);
        const CustomerServiceAddress saved{u"c1"_s, address, label, isDefault, active};
        repository.linkServiceAddress(saved);
        return saved;
    }
};

} // namespace

class SavedAddressTest : public QObject {
    Q_OBJECT

private slots:
    void defaultComesFirstThenLabelAndLine() {
        SavedAddresses fixture;
        // The inactive cabin is left out unless asked for. a-zeta leads as the default although
        // its label sorts last, and a-ash at "1 Ash Ct" comes before a-oak at "9 Oak Ave".
        const auto active = fixture.repository.listServiceAddresses(u"c1"_s);
        QCOMPARE(addressIds(active), (QStringList{u"a-zeta"_s, u"a-ash"_s, u"a-oak"_s}));
        QCOMPARE(active[0],
                 (CustomerServiceAddress{
                     u"c1"_s, addressRecord(u"a-zeta"_s, u"5 Birch Ln"_s, u"Springfield"_s),
                     u"Zeta"_s, true, true}));
        // Passing false adds the inactive addresses. The cabin takes its place by label, after the
        // default and before both homes.
        const auto all = fixture.repository.listServiceAddresses(u"c1"_s, false);
        QCOMPARE(addressIds(all), (QStringList{u"a-zeta"_s, u"a-cabin"_s, u"a-ash"_s, u"a-oak"_s}));
        QVERIFY(!all[1].active);
        QVERIFY(fixture.repository.listServiceAddresses(u"nobody"_s, false).empty());
    }

    void newDefaultReplacesTheOldOne() {
        SavedAddresses fixture;
        // a-zeta is not touched by the call, yet it must lose its mark when a-oak becomes the
        // default.
        fixture.link(u"a-oak"_s, u"9 Oak Ave"_s, u"home"_s, true, true);
        QCOMPARE(defaultIds(fixture.repository.listServiceAddresses(u"c1"_s, false)),
                 QStringList{u"a-oak"_s});
    }

    void failedLinkKeepsTheOldDefault() {
        SavedAddresses fixture;
        // This address is never saved, so the link has nothing to refer to. It also asks to be the
        // default, so a-zeta would lose its mark if part of the operation remained after the
        // failure.
        const CustomerServiceAddress unknownAddress{
            u"c1"_s, addressRecord(u"a-missing"_s, u"1 Nowhere"_s, u"X"_s), u"Lost"_s, true, true};
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 fixture.repository.linkServiceAddress(unknownAddress));
        QCOMPARE(defaultIds(fixture.repository.listServiceAddresses(u"c1"_s, false)),
                 QStringList{u"a-zeta"_s});
    }

    void inactiveDefaultStillReads() {
        SavedAddresses fixture;
        // The default moves to an address that is inactive. The full list still puts it first,
        // while the active list then has no default, as a-zeta gave up the mark.
        fixture.link(u"a-cabin"_s, u"3 Lake Rd"_s, u"Cabin"_s, true, false);
        const auto all = fixture.repository.listServiceAddresses(u"c1"_s, false);
        QCOMPARE(all[0].address.address_id, u"a-cabin"_s);
        QVERIFY(all[0].is_default && !all[0].active);
        QCOMPARE(defaultIds(fixture.repository.listServiceAddresses(u"c1"_s)), QStringList());
    }

    void billingAddressIsTheCustomers() {
        SavedAddresses fixture;
        // A customer without a billing address and a customer who does not exist both give an
        // empty result, with no exception.
        QVERIFY(!fixture.repository.findBillingAddress(u"c1"_s));
        QVERIFY(!fixture.repository.findBillingAddress(u"nobody"_s));
        Customer customer = customerRecord(u"c1"_s, u"Ada"_s, u"Lovelace"_s);
        customer.billing_address_id = u"a-ash"_s;
        fixture.repository.saveCustomer(customer);
        QCOMPARE(fixture.repository.findBillingAddress(u"c1"_s),
                 std::optional(addressRecord(u"a-ash"_s, u"1 Ash Ct"_s, u"Springfield"_s)));
    }
};

TOLVANE_TEST_CLASS(SavedAddressTest)
#include "saved_address_test.moc"
