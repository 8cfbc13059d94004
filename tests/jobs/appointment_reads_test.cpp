/*
 * Checks what the repository reads back about appointments: the names stored for periods and
 * states, how full a day or month is, the jobs scheduled on a day, and a job's active appointment.
 * Most cases describe their rows as short texts; parseRow and storeRows turn these into jobs and
 * appointment rows, and availabilityText turns the result back into text, so expected and actual
 * values compare as strings. Each test that touches the database builds its own
 * StoredAppointmentsFixture, so no rows pass from one case to the next. Rows must be stored before
 * the read under test runs.
 */
#include "appointments_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// One stored appointment row of a case: "day period" with optional flags
// "inactive" (then closed) and "override".
struct StoredRow {
    // Both stay text because storeAppointment takes the day and the period as the column text it
    // inserts.
    QString day, period;
    bool active, capacityOverride;
};

// Splits at single spaces, so a row needs at least a day and a period; with fewer parts the index
// is out of range. Flags may stand in either order. For example "2024-05-03 afternoon inactive
// override" gives a row that is not active and has the capacity override set.
StoredRow parseRow(const QString& text) {
    const QStringList parts = text.split(u' ');
    return StoredRow{parts[0], parts[1], !parts.contains(u"inactive"_s),
                     parts.contains(u"override"_s)};
}

// Stores the rows, each for a job of its own.
void storeRows(StoredAppointmentsFixture& fixture, const QStringList& rows) {
    // The index makes ids and job numbers unique within a case: row 0 becomes job j0 with number
    // 1000000 and appointment ap0, row 7 becomes j7 with 1000007 and ap7. Rows therefore never
    // compete for the same job, whatever their days.
    for (int index = 0; index < rows.size(); ++index) {
        const StoredRow row = parseRow(rows[index]);
        const QString jobId = u"j%1"_s.arg(index);
        fixture.storeJob(jobId, u"10%1"_s.arg(index, 5, 10, QLatin1Char('0')));
        // The state follows the active flag, so an inactive row is stored as closed and never as
        // an inactive row that still says scheduled.
        fixture.storeAppointment(u"ap%1"_s.arg(index), jobId, row.day, row.period, row.active,
                                 row.active ? u"scheduled"_s : u"closed"_s, row.capacityOverride);
    }
}

// Puts the date and all four numbers into one string, used before capacity and morning before
// afternoon. Five mornings against a capacity of four in each period read "2024-05-03 5/0 of 4/4",
// so a failed comparison shows the whole day at once.
QString availabilityText(const CalendarAvailability& availability) {
    return u"%1 %2/%3 of %4/%5"_s.arg(availability.date.toString(Qt::ISODate))
        .arg(availability.morningUsed)
        .arg(availability.afternoonUsed)
        .arg(availability.morningCapacity)
        .arg(availability.afternoonCapacity);
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without that
// ending, which Qt Test then runs once per row.
class AppointmentReadsTest : public QObject {
    Q_OBJECT

private slots:
    void namesAsStored_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isPeriod");
        QTest::newRow("morning") << u"morning"_s << true;
        QTest::newRow("afternoon") << u"afternoon"_s << true;
        QTest::newRow("scheduled") << u"scheduled"_s << false;
        QTest::newRow("rescheduled") << u"rescheduled"_s << false;
        QTest::newRow("closed") << u"closed"_s << false;
        QTest::newRow("canceled") << u"canceled"_s << false;
    }
    // Each name must survive the trip to its enum value and back, and the parser for the other
    // kind must refuse it. That keeps period names and state names apart: "morning" is no state
    // and "closed" is no period.
    void namesAsStored() {
        QFETCH(QString, name);
        QFETCH(bool, isPeriod);
        if (isPeriod) {
            QCOMPARE(appointmentPeriodName(appointmentPeriodFromName(name)), name);
            QVERIFY_THROWS_EXCEPTION(FormatError, appointmentStateFromName(name));
        } else {
            QCOMPARE(appointmentStateName(appointmentStateFromName(name)), name);
            QVERIFY_THROWS_EXCEPTION(FormatError, appointmentPeriodFromName(name));
        }
        // Names are matched exactly, as the stored checks demand.
        QVERIFY_THROWS_EXCEPTION(FormatError, appointmentPeriodFromName(name.toUpper()));
        // Both parsers are tried with the upper-case form, so "MORNING" fails as a period as well
        // as a state.
        QVERIFY_THROWS_EXCEPTION(FormatError, appointmentStateFromName(name.toUpper()));
    }

    void periodLabels() {
        QCOMPARE(appointmentPeriodLabel(AppointmentPeriod::morning), u"Morning"_s);
        QCOMPARE(appointmentPeriodLabel(AppointmentPeriod::afternoon), u"Afternoon"_s);
    }

    void dayCountsActiveAppointments_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("morningFull");
        QTest::addColumn<bool>("dayFull");
        QTest::newRow("empty day") << QStringList{} << u"2024-05-03 0/0 of 4/4"_s << false << false;
        // An override still uses a place, so the count goes to 5 with a capacity of 4. The morning
        // must be reported full above its capacity and not just at it, while the free afternoon
        // keeps the day from being full.
        QTest::newRow("five mornings, one an override")
            << QStringList{u"2024-05-03 morning"_s, u"2024-05-03 morning"_s,
                           u"2024-05-03 morning"_s, u"2024-05-03 morning"_s,
                           u"2024-05-03 morning override"_s}
            << u"2024-05-03 5/0 of 4/4"_s << true << false;
        // Three active mornings stay one short of full. Counting the inactive morning would give
        // 4/0 and a full morning, and the inactive afternoons would show up as 0/2 in the second
        // pair.
        QTest::newRow("inactive ones never count")
            << QStringList{u"2024-05-03 morning"_s,
                           u"2024-05-03 morning"_s,
                           u"2024-05-03 morning"_s,
                           u"2024-05-03 morning inactive"_s,
                           u"2024-05-03 afternoon inactive"_s,
                           u"2024-05-03 afternoon inactive override"_s}
            << u"2024-05-03 3/0 of 4/4"_s << false << false;
        // One row on either side of the day asked for; a range that is off by a day at either end
        // would change the 0/1.
        QTest::newRow("neighbouring days")
            << QStringList{u"2024-05-02 morning"_s, u"2024-05-04 afternoon"_s,
                           u"2024-05-03 afternoon"_s}
            << u"2024-05-03 0/1 of 4/4"_s << false << false;
        // Adds one morning and one afternoon on each of four passes, eight rows in all, so both
        // periods reach exactly 4 and the day counts as full.
        QStringList full;
        for (int index = 0; index < 4; ++index)
            full << u"2024-05-03 morning"_s << u"2024-05-03 afternoon"_s;
        QTest::newRow("both periods full") << full << u"2024-05-03 4/4 of 4/4"_s << true << true;
    }
    void dayCountsActiveAppointments() {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        QFETCH(bool, morningFull);
        QFETCH(bool, dayFull);
        StoredAppointmentsFixture fixture;
        storeRows(fixture, rows);
        const CalendarAvailability availability =
            fixture.repository.getAvailability(QDate(2024, 5, 3));
        // The text covers the counts, while the two checks below cover the answers derived from
        // them, isFull and isDayFull.
        QCOMPARE(availabilityText(availability), expected);
        QCOMPARE(availability.isFull(AppointmentPeriod::morning), morningFull);
        QCOMPARE(availability.isDayFull(), dayFull);
    }

    void monthListsDaysWithActiveAppointments_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        // The day asked for lies in the middle of the month and has no row itself; it only selects
        // December. The rows on November 30 and January 1 must stay out, while December 1 and 31
        // are included. December 16 has just an inactive row, so it is missing from the list
        // instead of appearing as 0/0.
        QTest::newRow("December into January")
            << QDate(2024, 12, 17)
            << QStringList{u"2024-11-30 morning"_s,   u"2024-12-01 afternoon"_s,
                           u"2024-12-01 morning"_s,   u"2024-12-01 afternoon inactive"_s,
                           u"2024-12-15 afternoon"_s, u"2024-12-16 morning inactive"_s,
                           u"2024-12-31 morning"_s,   u"2025-01-01 morning"_s}
            << QStringList{u"2024-12-01 1/1 of 4/4"_s, u"2024-12-15 0/1 of 4/4"_s,
                           u"2024-12-31 1/0 of 4/4"_s};
        // Asks by the last day of the month. February 29 must be listed with both its afternoons,
        // and the rows on January 31 and March 1 must not be.
        QTest::newRow("February of a leap year")
            << QDate(2024, 2, 29)
            << QStringList{u"2024-01-31 morning"_s, u"2024-02-01 morning"_s,
                           u"2024-02-29 afternoon"_s, u"2024-02-29 afternoon"_s,
                           u"2024-03-01 morning"_s}
            << QStringList{u"2024-02-01 1/0 of 4/4"_s, u"2024-02-29 0/2 of 4/4"_s};
        // Here the month ends on the 28th, so a fixed length of 29 days would reach into the row
        // on March 1.
        QTest::newRow("February of a common year")
            << QDate(2025, 2, 1) << QStringList{u"2025-02-28 morning"_s, u"2025-03-01 morning"_s}
            << QStringList{u"2025-02-28 1/0 of 4/4"_s};
        QTest::newRow("only inactive appointments")
            << QDate(2025, 2, 1) << QStringList{u"2025-02-10 morning inactive"_s} << QStringList{};
    }
    void monthListsDaysWithActiveAppointments() {
        QFETCH(QDate, day);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        StoredAppointmentsFixture fixture;
        storeRows(fixture, rows);
        QStringList listed;
        // The list is compared in the order it arrives, so days must come in ascending order. The
        // first case stores an afternoon of December 1 before its morning, and the two still have
        // to merge into one entry of 1/1.
        for (const auto& availability : fixture.repository.listMonthAvailability(day))
            listed << availabilityText(availability);
        QCOMPARE(listed, expected);
    }

    // Afternoon jobs come before morning jobs, and within a period the lower job number comes
    // first. Ids, numbers and storing order are chosen to disagree: j-a is stored before j-b but
    // has the higher number, so sorting by id or by insertion would give another list.
    void scheduledJobsAfternoonFirstByJobNumber() {
        StoredAppointmentsFixture fixture;
        for (const auto& [jobId, number] :
             {std::pair{u"j-a"_s, u"1000025"_s}, std::pair{u"j-b"_s, u"1000017"_s},
              std::pair{u"j-c"_s, u"1000041"_s}, std::pair{u"j-d"_s, u"1000033"_s},
              std::pair{u"j-e"_s, u"1000058"_s}})
            fixture.storeJob(jobId, number);
        fixture.storeAppointment(u"ap-a"_s, u"j-a"_s, u"2024-05-03"_s, u"morning"_s);
        fixture.storeAppointment(u"ap-b"_s, u"j-b"_s, u"2024-05-03"_s, u"morning"_s, true,
                                 u"scheduled"_s, true);
        fixture.storeAppointment(u"ap-c"_s, u"j-c"_s, u"2024-05-03"_s, u"afternoon"_s);
        // Inactive on the right day and with a lower number than ap-c, so it would head the list
        // if canceled appointments were read.
        fixture.storeAppointment(u"ap-d"_s, u"j-d"_s, u"2024-05-03"_s, u"afternoon"_s, false,
                                 u"canceled"_s);
        // Active, but a day later, so it must not appear.
        fixture.storeAppointment(u"ap-e"_s, u"j-e"_s, u"2024-05-04"_s, u"afternoon"_s);

        QStringList listed;
        for (const ScheduledJob& scheduled :
             fixture.repository.listScheduledJobs(QDate(2024, 5, 3)))
            listed << scheduled.appointment.appointmentId + u' ' + scheduled.job.job.job_number;
        QCOMPARE(listed, (QStringList{u"ap-c 1000041"_s, u"ap-b 1000017"_s, u"ap-a 1000025"_s}));

        // Index 1 is ap-b, the one stored with an override, so the comparison also shows that this
        // flag is read back. Its instant is the default creation time of storeAppointment.
        const ScheduledJob first = fixture.repository.listScheduledJobs(QDate(2024, 5, 3)).at(1);
        QCOMPARE(first.appointment, appointmentRecord(u"ap-b"_s, u"j-b"_s, QDate(2024, 5, 3),
                                                      AppointmentPeriod::morning,
                                                      instant(u"2025-03-01T10:00:00Z"), true));
    }

    // A scheduled job is read together with its appointment and customer. The records get
    // differing values in fields these share, such as ids, times and billing address, so a value
    // taken from the wrong one shows up in the comparison.
    void scheduledJobCarriesTheJobsOwnColumns() {
        StoredAppointmentsFixture fixture;
        const Customer customer =
            customerRecord(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, instant(u"2024-01-02T08:00:00Z"));
        const Address home = addressRecord(u"a-home"_s, u"12 Elm St"_s, u"Springfield"_s);
        const Address office = addressRecord(u"a-office"_s, u"9 Oak Ave"_s, u"Riverton"_s);
        Job job =
            jobRecord(u"j1"_s, customer, u"1000017"_s, home, instant(u"2025-02-03T09:15:00Z"));
        // Differs from the creation time and has milliseconds, so swapped time columns or a lost
        // fraction would be noticed.
        job.updated_at = instant(u"2025-02-04T11:45:30.250Z");
        job.billing_address_id = office.address_id;
        job.current_status = 2;
        // The bundle is built from home alone, so the office address is stored first and on its
        // own; the job then names it as its billing address.
        fixture.repository.saveAddress(office);
        fixture.repository.createJobBundle(newCustomerBundle(customer, home, job));
        fixture.storeAppointment(u"ap1"_s, u"j1"_s, u"2024-05-03"_s, u"morning"_s);

        const auto listed = fixture.repository.listScheduledJobs(QDate(2024, 5, 3));
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(listed[0].job.job, job);
        // The customer is expected to bill to home while the job bills to the office. A read that
        // confused the two billing_address_id values would fail one of these comparisons.
        Customer stored = customer;
        stored.billing_address_id = home.address_id;
        QCOMPARE(listed[0].job.customer, stored);
    }

    // The answer is chosen by creation time among the job's own active rows. For j1 that leaves
    // ap-old and ap-new, and the later one wins.
    void activeAppointmentIsTheNewestActive() {
        StoredAppointmentsFixture fixture;
        fixture.storeJob(u"j1"_s, u"1000017"_s);
        fixture.storeJob(u"j2"_s, u"1000025"_s);
        // A job without appointments gives an empty optional and no error.
        QCOMPARE(fixture.repository.findActiveAppointment(u"j1"_s), std::nullopt);
        fixture.storeAppointment(u"ap-old"_s, u"j1"_s, u"2024-05-03"_s, u"morning"_s, true,
                                 u"scheduled"_s, false, instant(u"2025-03-01T10:00:00Z"));
        fixture.storeAppointment(u"ap-new"_s, u"j1"_s, u"2024-05-06"_s, u"afternoon"_s, true,
                                 u"scheduled"_s, true, instant(u"2025-03-02T10:00:00Z"));
        // Created after ap-new but no longer active, so being newest is not enough.
        fixture.storeAppointment(u"ap-ended"_s, u"j1"_s, u"2024-05-07"_s, u"morning"_s, false,
                                 u"closed"_s, false, instant(u"2025-03-03T10:00:00Z"));
        // The newest active row of all, but it belongs to j2; a query without the job condition
        // would return it.
        fixture.storeAppointment(u"ap-other"_s, u"j2"_s, u"2024-05-08"_s, u"morning"_s, true,
                                 u"scheduled"_s, false, instant(u"2025-03-04T10:00:00Z"));
        QCOMPARE(fixture.repository.findActiveAppointment(u"j1"_s),
                 std::optional(appointmentRecord(u"ap-new"_s, u"j1"_s, QDate(2024, 5, 6),
                                                 AppointmentPeriod::afternoon,
                                                 instant(u"2025-03-02T10:00:00Z"), true)));
    }
};

// Q_OBJECT stands in a source file here, so the generated moc code is included below the class,
// whose full declaration it needs.
TOLVANE_TEST_CLASS(AppointmentReadsTest)
#include "appointment_reads_test.moc"
