/*
 * Checks how job numbers are built, read back and handed out, then the status codes and search
 * scope texts of jobs. The first cases call the conversion functions directly, while the numbering
 * cases store numbers through NumberedJobs and ask its repository for the next one. Where a slot
 * has a partner ending in _data, Qt Test runs it once per row of that table, and QFETCH picks the
 * columns by name. Each numbering case builds its own fixture, so numbers stored for one row do
 * not affect the next.
 */
#include "jobs/job_number.h"
#include "jobs/job_status.h"
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// A customer with one job numbered "seed" and one job per stored number.
struct NumberedJobs : JobsFixture {
    // The bundle is created first because the jobs saved by store() refer to its customer c1 and
    // address a1. Its number "seed" does not read as digits, so even an empty list leaves one job
    // that nextJobNumber() has to pass over.
    explicit NumberedJobs(const QStringList& stored) {
        repository.createJobBundle(JobBundle{
            .customer = customer,
            .job = jobRecord(u"j0"_s, customer, u"seed"_s, address),
            .serviceAddress = CustomerServiceAddress{u"c1"_s, address, u"Home"_s, true, true}});
        for (const auto& number : stored)
            store(number);
    }
    // The job id is derived from the number, so different numbers become separate rows: 1000017 is
    // stored as j-1000017.
    void store(const QString& number) {
        repository.saveJob(jobRecord(u"j-"_s + number, customer, number, address));
    }

    // Both records are initialised before the constructor body runs, which already needs them for
    // the seed job.
    const Customer customer = customerRecord(u"c1"_s, u"Ada"_s, u"Lovelace"_s);
    const Address address = addressRecord(u"a1"_s, u"12 Elm St"_s, u"Springfield"_s);
};

} // namespace

class JobNumberTest : public QObject {
    Q_OBJECT

private slots:
    // The expected digits agree with the Luhn scheme. For 100001 the last digit doubles to 2, the
    // leading 1 is added as it is, and the sum 3 needs 7 to reach a multiple of ten, giving
    // 1000017.
    void checkDigitIsAppended_data() {
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("number");
        QTest::newRow("first") << qint64(100001) << u"1000017"_s;
        QTest::newRow("second") << qint64(100002) << u"1000025"_s;
        // Doubling 9 gives 18, which counts as 1 + 8 = 9; with the leading 1 the sum is already
        // 10, so the digit is 0 rather than 10.
        QTest::newRow("check digit 0") << qint64(100009) << u"1000090"_s;
        QTest::newRow("carry into a new digit") << qint64(100010) << u"1000108"_s;
        QTest::newRow("zero") << qint64(0) << u"00"_s;
        QTest::newRow("single digit") << qint64(5) << u"59"_s;
    }
    void checkDigitIsAppended() {
        QFETCH(qint64, sequence);
        QFETCH(QString, number);
        QCOMPARE(jobNumberWithCheckDigit(sequence), number);
        QVERIFY(hasValidJobNumberCheckDigit(number));
    }

    // The exception has to carry both the argument's name and the refused value as text, so a bare
    // InvalidArgument is not enough to pass.
    void negativeSequenceIsRejected() {
        try {
            jobNumberWithCheckDigit(-1);
            QFAIL("a negative sequence was accepted");
        } catch (const InvalidArgument& error) {
            QCOMPARE(error.name(), u"sequence"_s);
            QCOMPARE(error.value(), u"-1"_s);
        }
    }

    void numbersAreReadBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("sequence"); // -1: none
        QTest::newRow("issued number") << u"1000017"_s << true << qint64(100001);
        QTest::newRow("shortest valid") << u"00"_s << true << qint64(0);
        // Numbers of six digits are read whole, whether or not the last digit would pass as a
        // check digit. The next row shows this: 100008 passes the check, yet its sequence is
        // 100008 and not 10000.
        QTest::newRow("six digits keep every digit") << u"123456"_s << false << qint64(123456);
        QTest::newRow("six digits with a valid check digit")
            << u"100008"_s << true << qint64(100008);
        // Only a passing check digit is dropped from a seven-digit number. 1000017 reads as
        // 100001, but 1000018 fails the check and reads as 1000018.
        QTest::newRow("failing check digit counts whole")
            << u"1000018"_s << false << qint64(1000018);
        QTest::newRow("single digit") << u"7"_s << false << qint64(7);
        QTest::newRow("empty") << QString() << false << qint64(-1);
        QTest::newRow("letter") << u"100001A"_s << false << qint64(-1);
        QTest::newRow("hyphen") << u"100-0017"_s << false << qint64(-1);
        QTest::newRow("space") << u" 1000017"_s << false << qint64(-1);
        QTest::newRow("sign") << u"+1000017"_s << false << qint64(-1);
        QTest::newRow("non-ASCII digits") << u"١٠٠٠٠١٧"_s << false << qint64(-1);
        // The value fits 64 bits neither with its last digit nor without it, so the result is no
        // sequence instead of a wrapped number.
        QTest::newRow("beyond 64 bits") << u"123456789012345678901237"_s << false << qint64(-1);
    }
    void numbersAreReadBack() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, sequence);
        QCOMPARE(hasValidJobNumberCheckDigit(text), valid);
        const auto read = jobNumberSequence(text);
        // The -1 in the table stands for an empty result, which keeps it apart from the real
        // sequence 0 read from "00".
        QCOMPARE(read.has_value(), sequence >= 0);
        if (read)
            QCOMPARE(*read, sequence);
        // A stored number read as the row's UTF-8 bytes reads the same.
        const QByteArray stored = text.toUtf8();
        // The view does not own its bytes, so the named array must live until the call returns. A
        // non-ASCII digit becomes several Latin-1 characters here, none of them a digit, so it is
        // refused in this form too.
        QCOMPARE(jobNumberSequence(QLatin1StringView(stored.data(), stored.size())), read);
    }

    // The next number is one above the highest sequence that can be read, whatever the storing
    // order, and never below sequence 100001. With 1000025 and 1000017 stored, the highest
    // sequence is 100002, so 100003 follows and is written as 1000033.
    void nextNumberFollowsStoredNumbers_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("no jobs") << QStringList() << u"1000017"_s;
        QTest::newRow("below the floor") << QStringList{u"99999"_s, u"100000"_s} << u"1000017"_s;
        QTest::newRow("issued numbers") << QStringList{u"1000025"_s, u"1000017"_s} << u"1000033"_s;
        // The failing number counts whole and therefore wins: 1000018 is above 100001, the next
        // sequence is 1000019, and its check digit 8 gives 10000198.
        QTest::newRow("failing check digit")
            << QStringList{u"1000017"_s, u"1000018"_s} << u"10000198"_s;
        QTest::newRow("six digits") << QStringList{u"123456"_s} << u"1234574"_s;
        // Entries with anything but digits are ignored. If one of them were read as its digits,
        // the result would lie far above 1000025.
        QTest::newRow("letters, spaces and signs")
            << QStringList{u"1000017"_s, u"9999999X"_s, u"9999999 "_s, u"-9999999"_s, u"+9999999"_s}
            << u"1000025"_s;
        QTest::newRow("longer than 64 bits")
            << QStringList{u"1000017"_s, u"123456789012345678901237"_s} << u"1000025"_s;
        // The stored text has 20 digits and is too long for 64 bits as a whole, but without its
        // check digit it is 9223372036854775806, which fits. One more is the largest qint64, with
        // check digit 4.
        QTest::newRow("one below the largest sequence")
            << QStringList{u"1000017"_s, u"92233720368547758066"_s} << u"92233720368547758074"_s;
    }
    void nextNumberFollowsStoredNumbers() {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        NumberedJobs fixture(stored);
        QCOMPARE(fixture.repository.nextJobNumber(), next);
    }

    // Both rows reach sequence 9223372036854775807 by different routes: the first fails the check
    // and is read whole, the second loses its check digit 4. Adding one would overflow, so a
    // StateError is expected.
    void numberingStopsAtTheLargestSequence_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("largest value, failing check digit")
            << QStringList{u"1000017"_s, u"9223372036854775807"_s};
        QTest::newRow("largest sequence with its check digit")
            << QStringList{u"92233720368547758074"_s, u"1000017"_s};
    }
    void numberingStopsAtTheLargestSequence() {
        QFETCH(QStringList, stored);
        NumberedJobs fixture(stored);
        try {
            fixture.repository.nextJobNumber();
            QFAIL("a number was handed out after the largest sequence");
        } catch (const StateError& error) {
            QCOMPARE(error.displayText(),
                     u"Bad state: No new job number can be issued: the highest stored job number "
                     u"is already the largest one possible."_s);
        }
    }

    // Asking for a number does not reserve it; storing the job is what moves the numbering on.
    // Once the last number is saved, the next request has to throw, and the count confirms that
    // exactly one job holds it.
    void lastPossibleNumberIsHandedOutOnce() {
        NumberedJobs fixture({u"92233720368547758066"_s});
        const QString last = fixture.repository.nextJobNumber();
        fixture.store(last);
        QVERIFY_THROWS_EXCEPTION(StateError, fixture.repository.nextJobNumber());
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM job WHERE job_number = ?;", {last}),
                 1);
    }

    void statusCodesMapToLabels_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << u"Deferred"_s;
        QTest::newRow("2") << 2 << u"Scheduled"_s;
        QTest::newRow("3") << 3 << u"In process"_s;
        QTest::newRow("4") << 4 << u"Completed"_s;
        QTest::newRow("5") << 5 << u"Canceled"_s;
    }
    // Besides the label, this pins the order of JobStatus::all(): code n sits at index n - 1, so
    // Completed, code 4, is at index 3.
    void statusCodesMapToLabels() {
        QFETCH(int, code);
        QFETCH(QString, label);
        QCOMPARE(JobStatus::fromCode(code).label, label);
        QCOMPARE(JobStatus::all().at(code - 1).code, code);
    }

    // 0 and 6 lie just outside the known codes 1 to 5. The refused code must appear in the
    // message, sign included.
    void unknownStatusCodeIsRefused_data() {
        QTest::addColumn<qint64>("code");
        QTest::newRow("0") << qint64(0);
        QTest::newRow("6") << qint64(6);
        QTest::newRow("negative") << qint64(-3);
    }
    void unknownStatusCodeIsRefused() {
        QFETCH(qint64, code);
        try {
            JobStatus::fromCode(code);
            QFAIL("an unknown code was accepted");
        } catch (const StateError& error) {
            QCOMPARE(error.displayText(),
                     u"Bad state: Unknown job status code: "_s + QString::number(code));
        }
    }

    // The text is the type name, a dot and the enumerator, so renaming either one changes what
    // this case expects.
    void scopeHasItsTextForm() {
        QCOMPARE(jobAddressSearchScopeText(JobAddressSearchScope::service),
                 u"JobAddressSearchScope.service"_s);
        QCOMPARE(jobAddressSearchScopeText(JobAddressSearchScope::billing),
                 u"JobAddressSearchScope.billing"_s);
    }
};

TOLVANE_TEST_CLASS(JobNumberTest)
#include "job_number_test.moc"
