/*
 * Checks that a search word finds a job through one chosen column at a time. One fixture, built
 * before the first row, holds two jobs: the words are drawn from the first, while the second would
 * show up as a wrong extra result. Each row of the data table gives a word, an address scope and
 * whether the other scope should find the job too; the test then searches in both scopes and
 * compares the listed job ids. The rows only read, so they can share the database.
 */
#include "jobs_fixture.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// A job whose every searched column holds a word found nowhere else, and a
// plain job beside it. No digit 5 appears in either but as the first job's
// status, so "5" can only match the status column.
struct TwoJobs : JobsFixture {
    TwoJobs() {
        Customer hortensia = customerRecord(u"c-h"_s, u"Hortensia"_s, u"Quibble"_s);
        hortensia.primary_phone = u"644-0198"_s;
        hortensia.secondary_phone = u"738-2046"_s;
        hortensia.email = u"hq@post.example"_s;
        const Address larkspur = addressRecord(u"a-l"_s, u"Larkspur"_s, u"Brackenridge"_s);
        Job job = jobRecord(u"j-h"_s, hortensia, u"JN-QUARTZ"_s, larkspur);
        job.original_job_number = u"ORIG-OPAL"_s;
        job.current_status = 5;
        job.contract_source = u"Warrantech"_s;
        job.contract_id = u"Kestrel"_s;
        job.contract_authorization = u"Quokka"_s;
        job.appliance_type = u"Dishwasher"_s;
        job.appliance_brand = u"Bosch"_s;
        job.appliance_model = u"Ascenta"_s;
        job.appliance_serial_number = u"SNZEBRA"_s;
        job.reported_problem = u"Rattles"_s;
        job.service_address_2 = u"Annex"_s;
        job.service_address_3 = u"Gatehouse"_s;
        job.service_state = u"Nebraska"_s;
        job.service_postal_code = u"82001"_s;
        job.billing_address_1 = u"Foxglove"_s;
        job.billing_address_2 = u"Mezzanine"_s;
        job.billing_address_3 = u"Lockbox"_s;
        job.billing_city = u"Thistleton"_s;
        job.billing_state = u"Montana"_s;
        job.billing_postal_code = u"60614"_s;
        repository.createJobBundle(newCustomerBundle(hortensia, larkspur, job));

        Customer ada = customerRecord(u"c-a"_s, u"Ada"_s, u"Lovelace"_s);
        ada.primary_phone = u"217-0100"_s;
        const Address elm = addressRecord(u"a-e"_s, u"12 Elm St"_s, u"Springfield"_s);
        repository.createJobBundle(
            newCustomerBundle(ada, elm, jobRecord(u"j-a"_s, ada, u"1000017"_s, elm)));
    }
};

// Keeps the order and any repeats of the search, so a comparison with one id also fails on a
// second job or on the same job listed twice.
QStringList jobIds(const std::vector<JobSearchResult>& results) {
    QStringList ids;
    for (const auto& result : results)
        ids << result.job.job_id;
    return ids;
}

} // namespace

class SearchColumnsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_fixture = std::make_unique<TwoJobs>(); }
    void cleanupTestCase() { m_fixture.reset(); }

    // One row per searched column. A word in an address copy is found only in
    // its own scope; every other column is searched in both. The full name
    // (first, a blank, last) has no row of its own: a word never holds the
    // blank, so whatever it matches there stands in the first or last name
    // too, and those rows find the job through either.
    void eachSearchedColumnFindsTheJob_data() {
        // QFETCH looks these columns up by name and type while the test runs, so a change here
        // needs the same change in the test function.
        QTest::addColumn<QString>("word");
        QTest::addColumn<JobAddressSearchScope>("scope");
        QTest::addColumn<bool>("otherScopeFinds");
        const auto service = JobAddressSearchScope::service;
        const auto billing = JobAddressSearchScope::billing;
        QTest::newRow("job_number, whole") << u"jn-quartz"_s << service << true;
        QTest::newRow("original_job_number, whole") << u"orig-opal"_s << service << true;
        // A piece from the middle of "Warrantech": a search by whole words or by beginnings would
        // miss it.
        QTest::newRow("contract_source") << u"rrantec"_s << service << true;
        // Typed in capitals against the stored "Kestrel", so the match has to ignore ASCII case.
        QTest::newRow("contract_id") << u"KESTREL"_s << service << true;
        QTest::newRow("contract_authorization") << u"quokka"_s << service << true;
        QTest::newRow("appliance_type") << u"dishwash"_s << service << true;
        QTest::newRow("appliance_brand") << u"bosch"_s << service << true;
        QTest::newRow("appliance_model") << u"ascent"_s << service << true;
        // The end of "SNZEBRA", with no word boundary before it.
        QTest::newRow("appliance_serial_number") << u"zebra"_s << service << true;
        QTest::newRow("reported_problem") << u"rattle"_s << service << true;
        QTest::newRow("current_status") << u"5"_s << service << true;
        QTest::newRow("first_name") << u"hortens"_s << service << true;
        QTest::newRow("last_name") << u"quibb"_s << service << true;
        QTest::newRow("primary_phone") << u"644-01"_s << service << true;
        QTest::newRow("secondary_phone") << u"738-2"_s << service << true;
        QTest::newRow("email") << u"hq@post"_s << service << true;
        // From here to the postal code the word stands in the service copy alone, so the same
        // search in the billing scope must list nothing.
        QTest::newRow("service_address_1") << u"larkspur"_s << service << false;
        QTest::newRow("service_address_2") << u"annex"_s << service << false;
        QTest::newRow("service_address_3") << u"gatehouse"_s << service << false;
        QTest::newRow("service_city") << u"brackenridge"_s << service << false;
        QTest::newRow("service_state") << u"nebraska"_s << service << false;
        QTest::newRow("service_postal_code") << u"82001"_s << service << false;
        // The scopes change places: the word is searched in the billing copy first, and the
        // service scope is the one that must come back empty.
        QTest::newRow("billing_address_1") << u"foxglove"_s << billing << false;
        QTest::newRow("billing_address_2") << u"mezzanine"_s << billing << false;
        QTest::newRow("billing_address_3") << u"lockbox"_s << billing << false;
        QTest::newRow("billing_city") << u"thistleton"_s << billing << false;
        QTest::newRow("billing_state") << u"montana"_s << billing << false;
        QTest::newRow("billing_postal_code") << u"60614"_s << billing << false;
    }
    void eachSearchedColumnFindsTheJob() {
        QFETCH(QString, word);
        QFETCH(JobAddressSearchScope, scope);
        QFETCH(bool, otherScopeFinds);
        // The scope the row did not name, so each row covers both without listing them twice.
        const auto otherScope = scope == JobAddressSearchScope::service
                                    ? JobAddressSearchScope::billing
                                    : JobAddressSearchScope::service;
        // A failed comparison returns from the function, so the second search runs only when the
        // row's own scope has found the job.
        QCOMPARE(jobIds(m_fixture->repository.searchJobs(word, scope, std::nullopt)),
                 QStringList{u"j-h"_s});
        // For "annex" the billing scope must give an empty list; for "bosch", which is in no
        // address, it must give j-h again.
        QCOMPARE(jobIds(m_fixture->repository.searchJobs(word, otherScope, std::nullopt)),
                 otherScopeFinds ? QStringList{u"j-h"_s} : QStringList());
    }

private:
    // Held by pointer so that the database is built in initTestCase and released in
    // cleanupTestCase, not along with the test object.
    std::unique_ptr<TwoJobs> m_fixture;
};

TOLVANE_TEST_CLASS(SearchColumnsTest)
#include "search_columns_test.moc"
