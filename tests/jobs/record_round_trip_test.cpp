/*
 * Saves an address, a customer and a job twice each and checks that every column of the stored row
 * follows the latest save, apart from the creation time. The values of a version are made from the
 * column names, so the expected row can be worked out from the row's own columns. Each case first
 * compares the raw row after both saves, then reads the record back through the repository and
 * compares it with the second version. The rows that the versions refer to are stored by the
 * fixture before any case saves a record.
 */
#include "jobs_fixture.h"
#include "support/test_registry.h"

#include <QTest>

#include <map>
#include <string>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using Json = nlohmann::ordered_json;

namespace {

// The first instant has no fraction and the second has milliseconds. Together they show that the
// stored text has three fraction digits either way and that the milliseconds are kept.
const Instant firstSave = instant(u"2025-01-10T09:00:00Z");
const Instant secondSave = instant(u"2025-03-06T01:02:03.456Z");
// These are the stored forms of the two instants above, and each pair has to be changed together.
constexpr auto firstSaveText = "2025-01-10T09:00:00.000Z";
constexpr auto secondSaveText = "2025-03-06T01:02:03.456Z";

// Each field of a saved version holds its column's name and the version
// number, so a value written to another column, or one left over from the
// first save, shows in the stored row.
std::string columnValue(std::string_view column, int version) {
    // For column "city" and version 2 this gives "city 2". The expected values are built from the
    // same function, so the saved and the expected text cannot drift apart.
    return std::string(column) + ' ' + std::to_string(version);
}

// Field values and instants of one saved version.
class Version {
public:
    // The cases use versions 1 and 2. savedAt() treats any number other than 1 as the second save.
    explicit Version(int number)
        : m_number(number) {}

    QString operator()(std::string_view column) const {
        return QString::fromStdString(columnValue(column, m_number));
    }
    Instant savedAt() const { return m_number == 1 ? firstSave : secondSave; }
    int number() const { return m_number; }

private:
    int m_number;
};

// The identifier is the same in both versions, so the second save meets the row of the first. It
// also carries a later created_at, which the store must not take over.
Address addressVersion(const Version& v) {
    return Address{
        .address_id = u"address-under-test"_s,
        .address_line_1 = v("address_line_1"),
        .address_line_2 = v("address_line_2"),
        .address_line_3 = v("address_line_3"),
        .city = v("city"),
        .state = v("state"),
        .postal_code = v("postal_code"),
        .created_at = v.savedAt(),
        .updated_at = v.savedAt(),
    };
}

// billing_address_id becomes "billing_address_id 1" or "billing_address_id 2", and both name
// addresses that RoundTrip has stored.
Customer customerVersion(const Version& v) {
    return Customer{
        .customer_id = u"customer-under-test"_s,
        .first_name = v("first_name"),
        .last_name = v("last_name"),
        .primary_phone = v("primary_phone"),
        .secondary_phone = v("secondary_phone"),
        .email = v("email"),
        .billing_address_id = v("billing_address_id"),
        .created_at = v.savedAt(),
        .updated_at = v.savedAt(),
    };
}

// Status and cent amounts are numbers and cannot hold a column name, so each gets a value of its
// own: two amounts swapped between columns would show as 101 against -102. The negative deductible
// also shows that the sign is kept.
Job jobVersion(const Version& v) {
    const bool first = v.number() == 1;
    return Job{
        .job_id = u"job-under-test"_s,
        .customer_id = v("customer_id"),
        .job_number = v("job_number"),
        .original_job_number = v("original_job_number"),
        .entry_source = v("entry_source"),
        .current_status = first ? 2 : 4,
        .service_address_1 = v("service_address_1"),
        .service_address_2 = v("service_address_2"),
        .service_address_3 = v("service_address_3"),
        .service_city = v("service_city"),
        .service_state = v("service_state"),
        .service_postal_code = v("service_postal_code"),
        .billing_address_id = v("billing_address_id"),
        .billing_address_1 = v("billing_address_1"),
        .billing_address_2 = v("billing_address_2"),
        .billing_address_3 = v("billing_address_3"),
        .billing_city = v("billing_city"),
        .billing_state = v("billing_state"),
        .billing_postal_code = v("billing_postal_code"),
        .contract_source = v("contract_source"),
        .contract_id = v("contract_id"),
        .contract_authorization = v("contract_authorization"),
        .contract_limit_cents = first ? 101 : 201,
        .contract_deductible_cents = first ? -102 : -202,
        .contract_deductible_type = v("contract_deductible_type"),
        .contract_charge_type = v("contract_charge_type"),
        .contract_notes = v("contract_notes"),
        .appliance_type = v("appliance_type"),
        .appliance_brand = v("appliance_brand"),
        .appliance_model = v("appliance_model"),
        .appliance_serial_number = v("appliance_serial_number"),
        .reported_problem = v("reported_problem"),
        .notes = v("notes"),
        .created_at = v.savedAt(),
        .updated_at = v.savedAt(),
        .service_address_id = v("service_address_id"),
    };
}

// The rows the versions refer to: addresses and customers named after the
// reference columns, so the references follow the same naming.
struct RoundTrip : JobsFixture {
    // Stores the referenced rows for both versions up front, because the second save moves the
    // references from the "1" rows to the "2" rows. That makes four addresses and two customers.
    RoundTrip() {
        for (const int version : {1, 2}) {
            const Version v(version);
            for (const char* column : {"billing_address_id", "service_address_id"})
                repository.saveAddress(addressRecord(v(column), u"1 Main St"_s, u"Springfield"_s));
            repository.saveCustomer(customerRecord(v("customer_id"), u"Ada"_s, u"Lovelace"_s));
        }
    }

    // Every difference between the stored row and the version: each column
    // holds the value named after it, except those given. Empty when equal.
    QStringList differences(const char* table, const char* key, const QString& keyValue,
                            std::size_t columnCount, int version,
                            const std::map<std::string, Json>& others) {
        // Table and key are joined into the SQL as text, so they must be literals of the test,
        // while the key's value is bound. SELECT * brings in columns the test does not know of,
        // and these are then reported.
        const auto row =
            connection().queryOne(std::string("SELECT * FROM ") + table + " WHERE " + key + " = ?;",
                                  {keyValue}, [](const SqlRow& stored) { return stored.toJson(); });
        // A missing row is reported as a difference, since an empty list would read as equal.
        if (!row)
            return {u"no row"_s};
        QStringList found;
        // The loop below looks at the columns that are there, so a column that has gone from the
        // table would go unnoticed without this count.
        if (row->size() != columnCount)
            found << u"%1 columns"_s.arg(row->size());
        for (const auto& [column, stored] : row->items()) {
            const auto other = others.find(column);
            // A value given in others takes the place of the one derived from the name. For "city"
            // in version 2 the derived value is "city 2".
            const Json expected =
                other != others.end() ? other->second : Json(columnValue(column, version));
            // The comparison is by JSON type as well as value, so a status stored as the text "2"
            // would not equal the number 2.
            if (stored != expected)
                found << QString::fromStdString(column + ": " + stored.dump() + " instead of " +
                                                expected.dump());
        }
        return found;
    }
};

// created_at keeps the first save; updated_at follows the latest.
std::map<std::string, Json> instants(int version) {
    // For version 2 this expects the first save's text in created_at and the second's in
    // updated_at, although the saved record gave the second instant for both.
    return {{"created_at", firstSaveText},
            {"updated_at", version == 1 ? firstSaveText : secondSaveText}};
}

} // namespace

class RecordRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void addressRowFollowsEverySave() {
        RoundTrip fixture;
        // Addresses are read back through the customer they are linked to, so this case needs a
        // stored owner.
        const Customer owner = customerRecord(u"owner"_s, u"Ada"_s, u"Lovelace"_s);
        fixture.repository.saveCustomer(owner);
        for (const int version : {1, 2}) {
            const Address address = addressVersion(Version(version));
            fixture.repository.saveAddress(address);
            auto others = instants(version);
            others["address_id"] = "address-under-test";
            QCOMPARE(fixture.differences("address", "address_id", address.address_id, 9, version,
                                         others),
                     QStringList());
        }
        // The link carries version 2 with its later created_at. The address listed afterwards must
        // still show the first save's instant, so it has to come from the stored row and not from
        // the record handed in.
        fixture.repository.linkServiceAddress(
            {owner.customer_id, addressVersion(Version(2)), u"Home"_s, true, true});
        Address expected = addressVersion(Version(2));
        expected.created_at = firstSave;
        QCOMPARE(fixture.repository.listServiceAddresses(owner.customer_id).at(0).address,
                 expected);
    }

    void customerRowFollowsEverySave() {
        RoundTrip fixture;
        for (const int version : {1, 2}) {
            const Customer customer = customerVersion(Version(version));
            fixture.repository.saveCustomer(customer);
            auto others = instants(version);
            others["customer_id"] = "customer-under-test";
            QCOMPARE(fixture.differences("customer", "customer_id", customer.customer_id, 9,
                                         version, others),
                     QStringList());
        }
        Customer expected = customerVersion(Version(2));
        expected.created_at = firstSave;
        // The record under test has the first name "first_name 2", while the two customers of the
        // fixture are named Ada, so exactly one customer is expected.
        const auto found = fixture.repository.searchCustomers(u"first_name"_s);
        QCOMPARE(found, std::vector<Customer>{expected});
    }

    void jobRowFollowsEverySave() {
        RoundTrip fixture;
        for (const int version : {1, 2}) {
            const Job job = jobVersion(Version(version));
            fixture.repository.saveJob(job);
            // Six of the 36 columns are given here: two instants, the identifier and three
            // numbers. The other 30 must hold their own name and the version.
            auto others = instants(version);
            others["job_id"] = "job-under-test";
            others["current_status"] = version == 1 ? 2 : 4;
            others["contract_limit_cents"] = version == 1 ? 101 : 201;
            others["contract_deductible_cents"] = version == 1 ? -102 : -202;
            QCOMPARE(fixture.differences("job", "job_id", job.job_id, 36, version, others),
                     QStringList());
        }
        Job expected = jobVersion(Version(2));
        expected.created_at = firstSave;
        QCOMPARE(fixture.repository.findJob(expected.job_id), std::optional(expected));
        // The word "2" and status 4 belong to the second save, so the search has to see the new
        // values and no longer those of the first.
        const auto listed = fixture.repository.searchJobs(u"appliance_brand 2"_s,
                                                          JobAddressSearchScope::service, 4);
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(listed[0].job, expected);
        // The reference moved from "customer_id 1" to "customer_id 2", and the customer listed
        // with the job must have moved with it.
        QCOMPARE(listed[0].customer.customer_id, u"customer_id 2"_s);
    }
};

TOLVANE_TEST_CLASS(RecordRoundTripTest)
#include "record_round_trip_test.moc"
