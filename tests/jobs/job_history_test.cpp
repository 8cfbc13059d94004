/*
 * Checks the history entries of a job: the order they are listed in, who is recorded as their
 * author, and the audit row that accompanies each write. StoredJob stores Ada's job without
 * history; the tests then write through the repository and look at the results both through it and
 * through SQL on the tables. The acting user and the clock are shared state of the fixture, and
 * both end up in the audit rows, so tests change them between writes to tell one write from
 * another. Refused writes are checked by comparing an image of the affected tables from before and
 * after.
 */
#include "another_desk_first.h"
#include "jobs/job_status.h"
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "storage/acting_user.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

namespace {

// Shared by all tests and constant, so a test that changes the job works on a copy.
const Job adaJob = jobRecord(u"j1"_s, ada, u"1000017"_s, home);
const Instant recorded = instant(u"2025-03-05T14:07:09.120Z");

// One instant serves as occurrence, creation and update time, and both the event date and the
// order time are left empty. The repository works out the order time when it saves the entry.
JobEvent historyEntry(const QString& eventId, const QString& status, Instant createdAt = recorded) {
    return JobEvent{eventId,      adaJob.job_id, status,    u"Called ahead"_s, std::nullopt,
                    std::nullopt, createdAt,     createdAt, createdAt};
}

// The images are the JSON text of the whole entry. A creation has an empty image before it, and a
// deletion an empty one after it.
struct AuditRow {
    QString eventId, action, actor;
    std::int64_t actionTimeMs;
    QString beforeJson, afterJson, originNodeId;
};

struct AuthorColumns {
    std::int64_t orderTimeMs;
    QString createdBy, updatedBy;
};

// Ada's job with no history yet.
struct StoredJob : JobsFixture {
    StoredJob() { repository.createJobBundle(newCustomerBundle(ada, home, adaJob)); }

    // In the order written: by time, then, within one instant, an entry's
    // creation before what followed it, and entries by identifier, as the
    // cases record them.
    std::vector<AuditRow> audits() {
        // Sorting by the action's name puts "created" ahead of "deleted" and "updated". It would
        // also put a deletion ahead of an update made at the same instant, so a test that has both
        // on one entry must move the clock between them.
        return connection().queryAll(
            "SELECT * FROM job_event_audit ORDER BY action_time_ms, event_id, action;", {},
            [](const SqlRow& row) {
                return AuditRow{row.text("event_id"),      row.text("action"),
                                row.text("actor_user_id"), row.integer("action_time_ms"),
                                row.text("before_json"),   row.text("after_json"),
                                row.text("origin_node_id")};
            });
    }
    // The entry must exist, because the result is dereferenced unchecked. Reading the columns
    // directly shows what was stored and not what the repository makes of it.
    AuthorColumns authors(const QString& eventId) {
        return *connection().queryOne(
            "SELECT order_time_ms, created_by_user_id, updated_by_user_id FROM job_event WHERE "
            "event_id = ?;",
            {eventId}, [](const SqlRow& row) {
                return AuthorColumns{row.integer("order_time_ms"), row.text("created_by_user_id"),
                                     row.text("updated_by_user_id")};
            });
    }
    // Ids in the repository's own order, which has the newest entry on top.
    QStringList listedIds() {
        QStringList ids;
        for (const auto& event : repository.listJobEvents(adaJob.job_id))
            ids << event.eventId;
        return ids;
    }
    // Every row of the tables an authored write may touch.
    QString image() {
        QString text;
        // application_metadata belongs here because the first audited write stores the origin node
        // id there, and a refused write must not leave one behind.
        for (const char* sql :
             {"SELECT * FROM job;", "SELECT * FROM customer;", "SELECT * FROM job_event;",
              "SELECT * FROM job_event_audit;", "SELECT * FROM application_metadata;"}) {
            connection().forEachRow(sql, {}, [&](const SqlRow& row) {
                text += QString::fromStdString(row.toJson().dump()) + u'\n';
            });
        }
        return text;
    }
};

// One text member of an audit row image.
QString member(const QString& json, const char* name) {
    return QString::fromStdString(
        nlohmann::ordered_json::parse(json.toStdString()).at(name).get<std::string>());
}

// The instant at which the day begins in the machine's own zone, so the same date gives different
// instants in different zones.
Instant localMidnightInstant(QDate date) {
    return instantFromMilliseconds(QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
}

} // namespace

class JobHistoryTest : public QObject {
    Q_OBJECT

private slots:
    // Both lists are offsets in milliseconds from the recorded instant: when each entry claims to
    // be created, and which order key it must get. A key is the creation time unless that is not
    // above the highest key so far; then it is that key plus one. Offsets 0, -1000 and 5000
    // therefore give 0, 1 and 5000, and an entry dated a whole day back still gets 1.
    void newEntriesGoAboveEarlierOnes_data() {
        QTest::addColumn<QList<qint64>>("createdOffsetsMs");
        QTest::addColumn<QList<qint64>>("keyOffsetsMs");
        QTest::newRow("later") << QList<qint64>{0, 1000} << QList<qint64>{0, 1000};
        QTest::newRow("same instant") << QList<qint64>{0, 0, 0} << QList<qint64>{0, 1, 2};
        QTest::newRow("back-dated") << QList<qint64>{0, -86'400'000} << QList<qint64>{0, 1};
        QTest::newRow("back-dated, then later")
            << QList<qint64>{0, -1000, 5000} << QList<qint64>{0, 1, 5000};
    }
    void newEntriesGoAboveEarlierOnes() {
        QFETCH(QList<qint64>, createdOffsetsMs);
        QFETCH(QList<qint64>, keyOffsetsMs);
        StoredJob fixture;
        QVERIFY(fixture.repository.listJobEvents(adaJob.job_id).empty());
        QStringList recordedIds;
        for (int index = 0; index < createdOffsetsMs.size(); ++index) {
            const QString id = u"e%1"_s.arg(index);
            // The extra 999 microseconds check that the key drops the part below a millisecond.
            // Rounding would put each key one too high.
            fixture.repository.saveJobEvent(
                historyEntry(id, u"Note"_s,
                             recorded + milliseconds(createdOffsetsMs[index]) + microseconds(999)));
            QCOMPARE(fixture.authors(id).orderTimeMs,
                     millisecondTime(recorded) + keyOffsetsMs[index]);
            // Prepended, because an entry recorded later is expected above the earlier ones
            // whatever its creation time says.
            recordedIds.prepend(id);
        }
        QCOMPARE(fixture.listedIds(), recordedIds);
    }

    // An edit changes the text and the last author, but not the entry's place, creation time or
    // creator. e1 is edited after e2 was written and must still be listed below it.
    void editKeepsPlaceCreationAndCreator() {
        StoredJob fixture;
        fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s));
        fixture.repository.saveJobEvent(historyEntry(u"e2"_s, u"Arrived"_s));
        const AuthorColumns before = fixture.authors(u"e1"_s);

        fixture.repository.setActingUser(u"user-grace"_s);
        fixture.clock.advance(hours(2));
        // The later creation time is passed on purpose: it has to be ignored, and the stored one
        // must stay at the recorded instant.
        JobEvent edited = historyEntry(u"e1"_s, u"Parts ordered"_s, recorded + hours(5));
        edited.comment = u"Pump on order"_s;
        edited.updatedAt = recorded + hours(2);
        fixture.repository.saveJobEvent(edited);

        QCOMPARE(fixture.listedIds(), (QStringList{u"e2"_s, u"e1"_s}));
        const JobEvent stored = fixture.repository.listJobEvents(adaJob.job_id).at(1);
        QCOMPARE(stored.status, u"Parts ordered"_s);
        QCOMPARE(stored.comment, u"Pump on order"_s);
        QCOMPARE(stored.createdAt, recorded);
        QCOMPARE(stored.updatedAt, recorded + hours(2));
        // The edited entry was passed without an order time; the stored key must neither be
        // cleared nor worked out afresh, which would move e1 to the top.
        QCOMPARE(stored.orderTimeMs, std::optional(before.orderTimeMs));
        const AuthorColumns after = fixture.authors(u"e1"_s);
        QCOMPARE(after.orderTimeMs, before.orderTimeMs);
        QCOMPARE(after.createdBy, QString::fromUtf16(actingUserId));
        QCOMPARE(after.updatedBy, u"user-grace"_s);

        const auto audits = fixture.audits();
        QCOMPARE(audits.size(), std::size_t(3));
        // The rows are sorted by time, so the two creations come first and the update, two hours
        // later on the clock, is last.
        const AuditRow& update = audits[2];
        QCOMPARE(update.action, u"updated"_s);
        QCOMPARE(update.actor, u"user-grace"_s);
        // The audit takes its time from the clock and not from the entry, whose own times are set
        // by the caller.
        QCOMPARE(update.actionTimeMs, millisecondTime(fixture.clock.now()));
        // The images form a chain: what the update calls the state before is the same text,
        // character for character, as the state after the creation.
        QCOMPARE(update.beforeJson, audits[0].afterJson);
        QCOMPARE(member(update.beforeJson, "status"), u"Note"_s);
        QCOMPARE(member(update.afterJson, "status"), u"Parts ordered"_s);
        QCOMPARE(member(update.afterJson, "created_by_user_id"), QString::fromUtf16(actingUserId));
        QCOMPARE(member(update.afterJson, "updated_by_user_id"), u"user-grace"_s);
    }

    // A creation records the complete row, including the order key and both authors that the
    // repository added itself.
    void firstWriteAuditsTheWholeRow() {
        StoredJob fixture;
        fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s));
        fixture.repository.saveJobEvent(historyEntry(u"e2"_s, u"Note"_s));
        const auto audits = fixture.audits();
        QCOMPARE(audits.size(), std::size_t(2));
        QCOMPARE(audits[0].action, u"created"_s);
        QCOMPARE(audits[0].actor, QString::fromUtf16(actingUserId));
        QCOMPARE(audits[0].beforeJson, QString());
        // Parsed and dumped again to bring the literal into the compact form of the stored text.
        // ordered_json keeps the members in the order written, so the comparison covers the column
        // order too. The key 1741183629120 is the recorded instant in milliseconds since 1970, the
        // same moment as 14:07:09.120 in the texts.
        const auto expected = nlohmann::ordered_json::parse(
            R"({"event_id":"e1","job_id":"j1","status":"Note","comment":"Called ahead","event_date":null,)"
            R"("occurred_at":"2025-03-05T14:07:09.120Z","created_at":"2025-03-05T14:07:09.120Z",)"
            R"("updated_at":"2025-03-05T14:07:09.120Z","order_time_ms":1741183629120,)"
            R"("created_by_user_id":"user-ada","updated_by_user_id":"user-ada"})");
        QCOMPARE(audits[0].afterJson, QString::fromStdString(expected.dump()));
        // One origin node, made by the first audited write and shared by all.
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM application_metadata"
                               " WHERE metadata_key = 'event.origin_node_id';"),
                 1);
        QCOMPARE(audits[1].originNodeId, audits[0].originNodeId);
        // The id in the audit row is the very value kept in the metadata, and it is kept once.
        QCOMPARE(fixture.count(
                     "SELECT COUNT(*) AS value FROM application_metadata WHERE metadata_value = ?;",
                     {audits[0].originNodeId}),
                 1);
    }

    // The entry disappears from the list, but its last state lives on as the image before the
    // deletion, under the name of the user who deleted it.
    void deletionIsAudited() {
        StoredJob fixture;
        fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s));
        fixture.repository.setActingUser(u"user-grace"_s);
        fixture.repository.deleteJobEvent(u"e1"_s);
        QVERIFY(fixture.repository.listJobEvents(adaJob.job_id).empty());
        const auto audits = fixture.audits();
        QCOMPARE(audits.size(), std::size_t(2));
        QCOMPARE(audits[1].action, u"deleted"_s);
        QCOMPARE(audits[1].actor, u"user-grace"_s);
        QCOMPARE(audits[1].beforeJson, audits[0].afterJson);
        QCOMPARE(audits[1].afterJson, QString());
        // Deleting an entry leaves the job itself as it was, update time included.
        QCOMPARE(fixture.repository.findJob(adaJob.job_id), std::optional(adaJob));
    }

    // On a shared server another desk may edit, protect or delete the entry
    // between the first look and the deletion: the audit holds the entry as
    // it was deleted, and a deletion that does not happen is not audited.
    void deletionAuditsTheEntryAsItWasDeleted_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("actions");
        // Each list holds the actions expected in the end, from both desks together. With
        // "protect" there is no deletion, and with "delete" there is one, made by the other desk,
        // and not two.
        QTest::newRow("edited") << u"edit"_s
                                << QStringList{u"created"_s, u"updated"_s, u"deleted"_s};
        QTest::newRow("made a protected status")
            << u"protect"_s << QStringList{u"created"_s, u"updated"_s};
        QTest::newRow("deleted") << u"delete"_s << QStringList{u"created"_s, u"deleted"_s};
    }
    void deletionAuditsTheEntryAsItWasDeleted() {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, actions);
        StoredJob fixture;
        fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s));
        // fixture.repository acts as the other desk, and its callback runs right before the
        // deleting transaction starts. The different acting user on thisDesk tells the two desks
        // apart in the audit rows.
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        thisDesk.setActingUser(u"user-grace"_s);
        // A minute apart each, so the audit rows list in the order written.
        desk.beforeNextTransaction([&] {
            fixture.clock.advance(minutes(1));
            if (meanwhile == u"delete"_s) {
                fixture.repository.deleteJobEvent(u"e1"_s);
            } else {
                // Same id as the stored entry, so this save is an edit. Changing the status to
                // Canceled turns it into an entry that may no longer be deleted.
                JobEvent edited = historyEntry(u"e1"_s, u"Note"_s);
                if (meanwhile == u"protect"_s)
                    edited.status = u"Canceled"_s;
                else
                    edited.comment = u"Left a card"_s;
                fixture.repository.saveJobEvent(edited);
            }
            fixture.clock.advance(minutes(1));
        });

        // Must return normally in all three cases: an entry that has become protected or has
        // already gone is left alone without an exception.
        thisDesk.deleteJobEvent(u"e1"_s);
        QVERIFY(desk.changed());
        QStringList written;
        for (const AuditRow& audit : fixture.audits())
            written << audit.action;
        QCOMPARE(written, actions);
        const auto audits = fixture.audits();
        if (meanwhile == u"protect"_s) {
            QCOMPARE(fixture.repository.listJobEvents(adaJob.job_id).at(0).status, u"Canceled"_s);
            return;
        }
        QVERIFY(fixture.repository.listJobEvents(adaJob.job_id).empty());
        if (meanwhile == u"edit"_s) {
            // The deletion's image has to show the other desk's comment. An image made from the
            // first look would still say "Called ahead" and would not match the update before it.
            QCOMPARE(audits[2].beforeJson, audits[1].afterJson);
            QCOMPARE(member(audits[2].beforeJson, "comment"), u"Left a card"_s);
            QCOMPARE(audits[2].actor, u"user-grace"_s);
        } else {
            // The one deletion on record belongs to the other desk, not to user-grace, whose
            // attempt found nothing left to delete.
            QCOMPARE(audits[1].actor, QString::fromUtf16(actingUserId));
        }
    }

    // Three statuses protect an entry from deletion. The last row uses an ordinary entry and asks
    // for an id that does not exist.
    void protectedOrMissingEntriesStay_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("deletedId");
        QTest::newRow("Scheduled") << u"Scheduled"_s << u"e1"_s;
        QTest::newRow("Rescheduled") << u"Rescheduled"_s << u"e1"_s;
        QTest::newRow("Canceled") << u"Canceled"_s << u"e1"_s;
        QTest::newRow("missing") << u"Note"_s << u"e-missing"_s;
    }
    void protectedOrMissingEntriesStay() {
        QFETCH(QString, status);
        QFETCH(QString, deletedId);
        StoredJob fixture;
        fixture.repository.saveJobEvent(historyEntry(u"e1"_s, status));
        const QString before = fixture.image();
        // Nothing is thrown and nothing is written. The image includes the audit table, so an
        // audited deletion that never took place would be caught.
        fixture.repository.deleteJobEvent(deletedId);
        QCOMPARE(fixture.image(), before);
    }

    // One call stores the job's new status, the entry that reports it and that entry's audit row,
    // with the acting user as its author.
    void statusChangeWritesJobAndEntryTogether() {
        StoredJob fixture;
        Job changed = adaJob;
        changed.current_status = JobStatus::completed().code;
        changed.updated_at = recorded;
        JobEvent event = historyEntry(u"e1"_s, JobStatus::completed().label);
        event.comment = u"Status changed from Deferred."_s;
        fixture.repository.updateJobWithStatusEvent(ada, changed, event);
        // Compared with the number itself, which pins the code stored for the completed status.
        QCOMPARE(fixture.repository.findJob(adaJob.job_id)->current_status, 4);
        const auto events = fixture.repository.listJobEvents(adaJob.job_id);
        QCOMPARE(events.size(), std::size_t(1));
        QCOMPARE(events[0].status, u"Completed"_s);
        QCOMPARE(fixture.authors(u"e1"_s).createdBy, QString::fromUtf16(actingUserId));
        QCOMPARE(fixture.audits().size(), std::size_t(1));
    }

    void withoutActingUserNothingIsWritten_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("new entry") << u"save"_s;
        QTest::newRow("edited entry") << u"edit"_s;
        QTest::newRow("deleted entry") << u"delete"_s;
        QTest::newRow("status change") << u"status"_s;
    }
    void withoutActingUserNothingIsWritten() {
        QFETCH(QString, operation);
        StoredJob fixture;
        // Written while a user is still set, because these two operations need an existing entry
        // and saving it later would be refused as well.
        if (operation == u"edit"_s || operation == u"delete"_s)
            fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s));
        // From here on no write may succeed. The image is taken afterwards, so it already holds
        // the entry stored above.
        fixture.repository.clearActingUser();
        const QString before = fixture.image();
        try {
            if (operation == u"save"_s)
                fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s));
            if (operation == u"edit"_s)
                fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Arrived"_s));
            if (operation == u"delete"_s)
                fixture.repository.deleteJobEvent(u"e1"_s);
            if (operation == u"status"_s) {
                Job changed = adaJob;
                // The job changes along with the entry, so the image would also reveal a status
                // that was saved before the missing user was noticed.
                changed.current_status = 5;
                fixture.repository.updateJobWithStatusEvent(ada, changed,
                                                            historyEntry(u"e1"_s, u"Canceled"_s));
            }
            QFAIL("the write succeeded without an acting user");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), QString::fromUtf16(authenticatedUserRequiredSentence));
        }
        QCOMPARE(fixture.image(), before);
        // The refusal must not leave a transaction open, which later writes on the same connection
        // would run into.
        QVERIFY(!fixture.connection().inTransaction());
    }

    // The origin node id is created by the first audited write and belongs to its transaction. If
    // the audit row fails, the id and the entry must go with it; an id left behind would belong to
    // no audit row.
    void failedFirstAuditTakesTheNewOriginNodeWithIt() {
        StoredJob fixture;
        // The trigger makes each insert into the audit table fail. Two bodies are given because
        // SQLite raises errors through RAISE(ABORT) and PostgreSQL through RAISE EXCEPTION.
        fixture.addTrigger("refuse_audit", "BEFORE INSERT ON job_event_audit",
                           "SELECT RAISE(ABORT, 'refused');", "RAISE EXCEPTION 'refused';");
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 fixture.repository.saveJobEvent(historyEntry(u"e1"_s, u"Note"_s)));
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM application_metadata"
                               " WHERE metadata_key = 'event.origin_node_id';"),
                 0);
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM job_event;"), 0);
    }

    void eventDateReadsBackInBothForms_data() {
        QTest::addColumn<bool>("bareDate");
        QTest::newRow("timestamp text") << false;
        QTest::newRow("bare date from an old database") << true;
    }
    // The event date is a calendar day stored as an instant. Whichever form the column holds,
    // reading it has to give midnight of that day in local time.
    void eventDateReadsBackInBothForms() {
        QFETCH(bool, bareDate);
        StoredJob fixture;
        const QDate day(2024, 5, 3);
        JobEvent event = historyEntry(u"e1"_s, u"Scheduled"_s);
        event.eventDate = localMidnightInstant(day);
        fixture.repository.saveJobEvent(event);
        // Replaces the stored timestamp with a date alone. Reading that as midnight UTC would land
        // on May 2 in zones behind UTC, and at the wrong hour in those ahead of it.
        if (bareDate)
            fixture.connection().execute("UPDATE job_event SET event_date = '2024-05-03';");

        const JobEvent read = fixture.repository.listJobEvents(adaJob.job_id).at(0);
        QVERIFY(read.eventDate.has_value());
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(millisecondTime(*read.eventDate), Qt::LocalTime);
        QCOMPARE(local.date(), day);
        QCOMPARE(local.time(), QTime(0, 0));
        // Both forms must give the same instant that was saved, not just the same local date.
        QCOMPARE(read.eventDate, event.eventDate);
    }

    // The text in the column depends on the zone. Midnight of May 3 in Chicago, five hours behind
    // UTC in summer, is 05:00 on the same day; in Tokyo, nine hours ahead, it is 15:00 on May 2.
    // Other values of TZ skip the test, as there is no fixed text to compare with.
    void storedEventDateIsUtcText() {
        StoredJob fixture;
        JobEvent event = historyEntry(u"e1"_s, u"Scheduled"_s);
        event.eventDate = localMidnightInstant(QDate(2024, 5, 3));
        fixture.repository.saveJobEvent(event);
        const QString stored = *fixture.connection().queryOne(
            "SELECT event_date FROM job_event;", {},
            [](const SqlRow& row) { return row.text("event_date"); });
        const QString zone = qEnvironmentVariable("TZ");
        if (zone == u"America/Chicago"_s)
            QCOMPARE(stored, u"2024-05-03T05:00:00.000Z"_s);
        else if (zone == u"Asia/Tokyo"_s)
            QCOMPARE(stored, u"2024-05-02T15:00:00.000Z"_s);
        else
            QSKIP("runs under the zones the test registration sets");
    }
};

// Stands after the class, and the moc code included next relies on the same order.
TOLVANE_TEST_CLASS(JobHistoryTest)
#include "job_history_test.moc"
