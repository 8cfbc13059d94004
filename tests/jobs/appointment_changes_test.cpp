#include "appointments_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QDate bookedDay(2024, 5, 3);
const QDate movedDay(2024, 5, 7);
const QDate followUpDay(2024, 5, 9);
// When the first appointment was booked, when the replacement or follow-up
// was built by its screen, and the clock's now at the change.
const auto bookedText = u"2025-03-01T10:00:00.000Z"_s;
const auto builtText = u"2025-03-04T09:30:00.000Z"_s;
const auto nowText = u"2025-03-05T14:07:09.120Z"_s;
const auto jobSavedText = u"2025-01-10T09:00:00.000Z"_s;
const Instant booked = parseInstant(bookedText);
const Instant built = parseInstant(builtText);

Job adaJobWithStatus(int status) {
    Job job = jobRecord(u"j1"_s, ada, u"1000017"_s, home);
    job.current_status = status;
    return job;
}

const Appointment bookedAppointment =
    appointmentRecord(u"ap1"_s, u"j1"_s, bookedDay, AppointmentPeriod::morning, booked);
const Appointment replacement =
    appointmentRecord(u"ap2"_s, u"j1"_s, movedDay, AppointmentPeriod::afternoon, built, true);
const Appointment followUp =
    appointmentRecord(u"ap3"_s, u"j1"_s, followUpDay, AppointmentPeriod::morning, built);

// Where a case starts: nothing stored, Ada's job deferred without an
// appointment, booked, booked and then moved to ap2, or booked and closed.
enum class Start { empty, deferred, booked, rescheduled, closed };

struct AppointmentChanges : JobsFixture {
    explicit AppointmentChanges(Start start) {
        if (start == Start::deferred)
            repository.createJobBundle(newCustomerBundle(ada, home, adaJobWithStatus(1)));
        if (start == Start::booked || start == Start::rescheduled || start == Start::closed)
            repository.createScheduledJobBundle(bookedAppointment,
                                                newCustomerBundle(ada, home, adaJobWithStatus(2)));
        if (start == Start::rescheduled)
            repository.rescheduleAppointment(bookedAppointment, replacement);
        if (start == Start::closed)
            repository.closeAppointment(bookedAppointment);
    }

    void run(const QString& operation, const Appointment& appointment) {
        if (operation == u"create")
            repository.createScheduledJobBundle(appointment,
                                                newCustomerBundle(ada, home, adaJobWithStatus(2)));
        else if (operation == u"reschedule")
            repository.rescheduleAppointment(bookedAppointment, appointment);
        else if (operation == u"cancel")
            repository.cancelAppointment(appointment);
        else if (operation == u"close")
            repository.closeAppointment(appointment);
        else if (operation == u"followUp")
            repository.scheduleFollowUp(appointment);
        else
            QFAIL("unknown operation");
    }

    // Rows as "|"-joined columns, in the order they were written.
    QStringList rows(std::string_view sql, const std::vector<std::string_view>& columns) {
        QStringList listed;
        connection().forEachRow(sql, {}, [&](const SqlRow& row) {
            const auto values = row.toJson();
            QStringList texts;
            for (const auto column : columns) {
                const auto& value = values.at(std::string(column));
                texts << QString::fromStdString(value.is_string() ? value.get<std::string>()
                                                                  : value.dump());
            }
            listed << texts.join(u'|');
        });
        return listed;
    }
    QStringList appointments() {
        return rows("SELECT * FROM appointment ORDER BY created_at, appointment_id;",
                    {"appointment_id", "active", "disposition", "scheduled_date", "period",
                     "capacity_override", "created_at", "updated_at"});
    }
    QStringList jobs() {
        return rows("SELECT * FROM job;", {"job_id", "current_status", "updated_at"});
    }
    // Oldest entry first; random event ids read as "uuid" once checked.
    QStringList events() {
        static const QRegularExpression uuid(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\|"_s);
        QStringList listed = rows("SELECT * FROM job_event ORDER BY order_time_ms;",
                                  {"event_id", "job_id", "status", "comment", "event_date",
                                   "occurred_at", "created_at", "updated_at"});
        for (QString& row : listed)
            row.replace(uuid, u"uuid|"_s);
        return listed;
    }
    QStringList audits() {
        return rows("SELECT a.*, e.status FROM job_event_audit a JOIN job_event e USING"
                    " (event_id) ORDER BY e.order_time_ms;",
                    {"status", "action", "actor_user_id"});
    }
};

QString failureOf(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::exception& error) {
        return errorDisplayText(error);
    }
    return u"no failure"_s;
}

} // namespace

class AppointmentChangesTest : public QObject {
    Q_OBJECT

private slots:
    void changesWriteTheirRows_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Appointment>("appointment");
        QTest::addColumn<QStringList>("appointments");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("activeAfter");

        const QString bookedRow = u"ap1|1|scheduled|2024-05-03|morning|0|%1|%1"_s.arg(bookedText);
        const QString bookedEvent = u"appointment-created:ap1|j1|Scheduled||%1|%2|%2|%2"_s.arg(
            localMidnightText(bookedDay), bookedText);
        QTest::newRow("create scheduled bundle")
            << int(Start::empty) << u"create"_s << bookedAppointment << QStringList{bookedRow}
            << u"j1|2|"_s + jobSavedText << QStringList{bookedEvent} << u"ap1"_s;
        QTest::newRow("reschedule")
            << int(Start::booked) << u"reschedule"_s << replacement
            << QStringList{u"ap1|0|rescheduled|2024-05-03|morning|0|%1|%2"_s.arg(bookedText,
                                                                                 builtText),
                           u"ap2|1|scheduled|2024-05-07|afternoon|1|%1|%1"_s.arg(builtText)}
            << u"j1|2|"_s + jobSavedText
            << QStringList{bookedEvent,
                           u"uuid|j1|Rescheduled|Previous appointment 2024-05-03 morning.|%1|%2|%2|%2"_s
                               .arg(localMidnightText(bookedDay), builtText),
                           u"appointment-created:ap2|j1|Scheduled||%1|%2|%2|%2"_s.arg(
                               localMidnightText(movedDay), builtText)}
            << u"ap2"_s;
        QTest::newRow("cancel")
            << int(Start::booked) << u"cancel"_s << bookedAppointment
            << QStringList{u"ap1|0|canceled|2024-05-03|morning|0|%1|%2"_s.arg(bookedText, nowText)}
            << u"j1|1|"_s + nowText
            << QStringList{bookedEvent, u"uuid|j1|Canceled||%1|%2|%2|%2"_s.arg(
                                            localMidnightText(bookedDay), nowText)}
            << QString();
        QTest::newRow("close")
            << int(Start::booked) << u"close"_s << bookedAppointment
            << QStringList{u"ap1|0|closed|2024-05-03|morning|0|%1|%2"_s.arg(bookedText, nowText)}
            << u"j1|3|"_s + nowText
            << QStringList{bookedEvent, u"uuid|j1|Appointment closed||%1|%2|%2|%2"_s.arg(
                                            localMidnightText(bookedDay), nowText)}
            << QString();
        QTest::newRow("follow-up")
            << int(Start::deferred) << u"followUp"_s << followUp
            << QStringList{u"ap3|1|scheduled|2024-05-09|morning|0|%1|%1"_s.arg(builtText)}
            << u"j1|2|"_s + builtText
            << QStringList{u"appointment-created:ap3|j1|Scheduled|Follow-up appointment.|%1|%2|%2|%2"_s
                               .arg(localMidnightText(followUpDay), builtText)}
            << u"ap3"_s;
    }
    void changesWriteTheirRows() {
        QFETCH(int, start);
        QFETCH(QString, operation);
        QFETCH(Appointment, appointment);
        QFETCH(QStringList, appointments);
        QFETCH(QString, job);
        QFETCH(QStringList, events);
        QFETCH(QString, activeAfter);
        AppointmentChanges fixture(static_cast<Start>(start));

        fixture.run(operation, appointment);

        QCOMPARE(fixture.appointments(), appointments);
        QCOMPARE(fixture.jobs(), QStringList{job});
        QCOMPARE(fixture.events(), events);
        // One audit row per entry, each recording its creation by the acting user.
        QStringList audits;
        for (const QString& event : events)
            audits << event.section(u'|', 2, 2) + u"|created|user-ada"_s;
        QCOMPARE(fixture.audits(), audits);

        const auto active = fixture.repository.findActiveAppointment(u"j1"_s);
        QCOMPARE(active ? active->appointmentId : QString(), activeAfter);
        // The history lists newest first: after a reschedule the new
        // "Scheduled" entry sits above the "Rescheduled" one.
        const auto listed = fixture.repository.listJobEvents(u"j1"_s);
        QCOMPARE(listed.front().status, events.back().section(u'|', 2, 2));
    }

    void refusedChangesWriteNothing_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Appointment>("appointment");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("failure");

        const auto notActive = u"Bad state: The appointment is no longer active."_s;
        const auto alreadyBooked = u"Bad state: The job already has an active appointment."_s;
        const auto noUser = u"Bad state: An authenticated user is required for job history."_s;
        Appointment otherJob = replacement;
        otherJob.jobId = u"j2"_s;
        Appointment inactive = followUp;
        inactive.active = false;
        inactive.state = AppointmentState::closed;

        QTest::newRow("reschedule a closed appointment")
            << int(Start::closed) << u"reschedule"_s << replacement << true << notActive;
        QTest::newRow("cancel a closed appointment")
            << int(Start::closed) << u"cancel"_s << bookedAppointment << true << notActive;
        QTest::newRow("close a closed appointment")
            << int(Start::closed) << u"close"_s << bookedAppointment << true << notActive;
        QTest::newRow("cancel the appointment a reschedule replaced")
            << int(Start::rescheduled) << u"cancel"_s << bookedAppointment << true << notActive;
        QTest::newRow("create for a job already booked")
            << int(Start::booked) << u"create"_s << followUp << true << alreadyBooked;
        QTest::newRow("follow-up for a job already booked")
            << int(Start::booked) << u"followUp"_s << followUp << true << alreadyBooked;
        QTest::newRow("replacement for another job")
            << int(Start::booked) << u"reschedule"_s << otherJob << true
            << u"Invalid argument (replacement): j2"_s;
        QTest::newRow("follow-up that is not on the calendar")
            << int(Start::deferred) << u"followUp"_s << inactive << true
            << u"Invalid argument (appointment): closed"_s;

        QTest::newRow("create signed out")
            << int(Start::empty) << u"create"_s << bookedAppointment << false << noUser;
        QTest::newRow("reschedule signed out")
            << int(Start::booked) << u"reschedule"_s << replacement << false << noUser;
        QTest::newRow("cancel signed out")
            << int(Start::booked) << u"cancel"_s << bookedAppointment << false << noUser;
        QTest::newRow("close signed out")
            << int(Start::booked) << u"close"_s << bookedAppointment << false << noUser;
        QTest::newRow("follow-up signed out")
            << int(Start::deferred) << u"followUp"_s << followUp << false << noUser;
    }
    void refusedChangesWriteNothing() {
        QFETCH(int, start);
        QFETCH(QString, operation);
        QFETCH(Appointment, appointment);
        QFETCH(bool, signedIn);
        QFETCH(QString, failure);
        AppointmentChanges fixture(static_cast<Start>(start));
        if (!signedIn)
            fixture.repository.clearActingUser();
        const QStringList before = fixture.dump();

        QCOMPARE(failureOf([&] { fixture.run(operation, appointment); }), failure);

        QCOMPARE(fixture.dump(), before);
        QVERIFY(!fixture.connection().inTransaction());
    }

    // The follow-up checks, before its commit, that the new appointment is the
    // job's active one; a failed check leaves no appointment, status or entry.
    void followUpThatIsNotActiveAfterWritingLeavesNothing() {
        AppointmentChanges fixture(Start::deferred);
        // Stands for any write that takes the new appointment off the calendar
        // before the transaction ends.
        constexpr std::string_view lose = "UPDATE appointment SET active = 0, disposition ="
                                          " 'closed' WHERE appointment_id = NEW.appointment_id;";
        fixture.addTrigger("follow_up_lost", "AFTER INSERT ON appointment", lose, lose);
        const QStringList before = fixture.dump();
        const QStringList jobsBefore = fixture.jobs();

        QCOMPARE(failureOf([&] { fixture.repository.scheduleFollowUp(followUp); }),
                 u"Bad state: Follow-up persistence verification failed."_s);

        QCOMPARE(fixture.dump(), before);
        QCOMPARE(fixture.appointments(), QStringList());
        QCOMPARE(fixture.jobs(), jobsBefore);
        QCOMPARE(fixture.events(), QStringList());
        QVERIFY(!fixture.connection().inTransaction());
    }

    void scheduledBundleWithATakenNumberLeavesNothing() {
        AppointmentChanges fixture(Start::booked);
        const QStringList before = fixture.dump();
        const Customer grace = customerRecord(u"c-grace"_s, u"Grace"_s, u"Hopper"_s);
        const Address office = addressRecord(u"a-office"_s, u"1 Navy Way"_s, u"Arlington"_s);
        Job graceJob = jobRecord(u"j2"_s, grace, u"1000017"_s, office);
        graceJob.current_status = 2;

        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            fixture.repository.createScheduledJobBundle(
                appointmentRecord(u"ap9"_s, u"j2"_s, movedDay, AppointmentPeriod::morning, built),
                newCustomerBundle(grace, office, graceJob)));

        QCOMPARE(fixture.dump(), before);
    }
};

TOLVANE_TEST_CLASS(AppointmentChangesTest)
#include "appointment_changes_test.moc"
