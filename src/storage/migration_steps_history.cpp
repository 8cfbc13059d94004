/*
 * Turns appointments into job history rows and later gives those rows an order, an author and an
 * audit trail. Step 8 writes one history row per appointment; step 11 reads the whole history once
 * into memory, assigns order times from that list, then walks it again to write the audit. Order
 * times must be stored before the audit is written, because each audit row holds a copy of the
 * finished history row. Triggers are created last, after the existing rows have been filled in.
 */
#include "platform/errors.h"
#include "storage/instant.h"
#include "storage/migration_steps.h"
#include "storage/schema_tables.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

// Steps that build the job history: first from appointments, then with order
// times, authorship and an audit row for every history row already there.
namespace tolvane::migration {
namespace {

// The first eight columns; step 11 adds ordering and authorship.
constexpr std::string_view createFirstJobEventTable = R"sql(
CREATE TABLE job_event (
    event_id TEXT PRIMARY KEY NOT NULL,
    job_id TEXT NOT NULL REFERENCES job (job_id),
    status TEXT NOT NULL,
    comment TEXT NOT NULL DEFAULT '',
    event_date TEXT,
    occurred_at TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)sql";

// Holds its own copies of the texts, so the rows can be updated after the query that read them has
// ended.
struct LegacyEvent {
    QString eventId;
    QString jobId;
    QString createdAt;
};

// History rows in the order their order times are handed out.
std::vector<LegacyEvent> legacyEventsInWalkOrder(SqliteConnection& connection) {
    // Groups by job, then sorts by the stored text of the times, not by parsed instants. The
    // unique event_id settles ties, so the same file always gives the same order.
    return connection.queryAll(
        "SELECT event_id, job_id, created_at FROM job_event ORDER BY job_id, occurred_at, "
        "created_at, event_id;",
        {}, [](const SqlRow& row) {
            return LegacyEvent{row.text("event_id"), row.text("job_id"), row.text("created_at")};
        });
}

// Each row's order time is its creation instant, pushed 1 ms past the job's
// previous row where needed so that a job's order times strictly increase.
void assignOrderTimes(SqliteConnection& connection, const std::vector<LegacyEvent>& events) {
    // Kept per job: two jobs may share an order time, but two rows of one job may not.
    std::map<QString, std::int64_t> lastOrderTimeByJob;
    for (const LegacyEvent& event : events) {
        std::int64_t orderTime = millisecondTime(parseInstant(event.createdAt));
        const auto last = lastOrderTimeByJob.find(event.jobId);
        // Rows of one job created at 1000, 1000 and 900 ms, in walk order, get 1000, 1001 and
        // 1002: the third is behind the second's pushed time, so it moves past that.
        if (last != lastOrderTimeByJob.end() && last->second >= orderTime)
            orderTime = last->second + 1;
        connection.execute(
            "UPDATE job_event SET order_time_ms = ?, created_by_user_id = ?, updated_by_user_id = "
            "? "
            "WHERE event_id = ?;",
            {orderTime, legacyUserId.toString(), legacyUserId.toString(), event.eventId});
        // Stores the time after any push, not the creation time; otherwise a third row with the
        // same instant would repeat the second's value.
        lastOrderTimeByJob[event.jobId] = orderTime;
    }
}

// The image is the row as JSON text, taken when the row is read back.
struct ImportedRow {
    std::int64_t orderTime;
    std::string image;
};

// Reads the row from the table instead of using the LegacyEvent, so that the image includes the
// order time and authors that assignOrderTimes wrote.
void insertImportAudit(SqliteConnection& connection, const LegacyEvent& event) {
    std::vector<ImportedRow> rows = connection.queryAll(
        "SELECT event_id, job_id, status, comment, event_date, occurred_at, created_at, "
        "updated_at, order_time_ms, "
        "created_by_user_id, updated_by_user_id FROM job_event WHERE event_id = ?;",
        {event.eventId}, [](const SqlRow& row) {
            return ImportedRow{row.integer("order_time_ms"), row.toJson().dump()};
        });
    // event_id is the primary key, so this means the row was not found. Throwing ends the step
    // instead of leaving a history row without its audit.
    if (rows.size() != 1)
        throw StateError(
            u"The history row %1 could not be read back for its audit."_s.arg(event.eventId));
    // The action time is the row's own order time, not the moment of the migration. The audit id
    // follows from the event id, for example "legacy-import:appointment-created:A1".
    connection.execute(
        "INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id, "
        "action_time_ms, after_json, origin_node_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
        {legacyImportAuditIdPrefix.toString() + event.eventId, event.eventId, event.jobId,
         importedAuditAction.toString(), legacyUserId.toString(), rows.front().orderTime,
         QString::fromStdString(rows.front().image), legacyUserId.toString()});
}

} // namespace

// Appointments that are no longer active get a history row too, as the select has no condition.
// Each is recorded as Scheduled, happening when the appointment was created, with the scheduled
// day as its event date.
void addJobHistory(SqliteConnection& connection) {
    connection.execute(schema::addAppointmentDispositionColumn);
    connection.execute(createFirstJobEventTable);
    connection.execute("CREATE INDEX job_event_job_date ON job_event (job_id, occurred_at DESC);");
    connection.execute(
        "INSERT INTO job_event (event_id, job_id, status, comment, event_date, occurred_at, "
        "created_at, updated_at) "
        "SELECT ? || appointment_id, job_id, ?, '', scheduled_date, created_at, created_at, "
        "updated_at "
        "FROM appointment;",
        {appointmentCreatedEventIdPrefix.toString(), scheduledEventStatus.toString()});
}

void orderAndAuditJobHistory(SqliteConnection& connection) {
    // The new columns allow null because existing rows have no values for them until
    // assignOrderTimes runs.
    connection.execute("ALTER TABLE job_event ADD COLUMN order_time_ms INTEGER;");
    connection.execute("ALTER TABLE job_event ADD COLUMN created_by_user_id TEXT;");
    connection.execute("ALTER TABLE job_event ADD COLUMN updated_by_user_id TEXT;");
    const std::vector<LegacyEvent> events = legacyEventsInWalkOrder(connection);
    assignOrderTimes(connection, events);
    // Removes the index step 8 made by date; the next statement creates its replacement.
    connection.execute("DROP INDEX job_event_job_date;");
    connection.execute(schema::createJobEventJobOrderIndex);
    connection.execute(schema::createJobEventAuditTable);
    connection.execute(schema::createJobEventAuditEventTimeIndex);
    for (const LegacyEvent& event : events)
        insertImportAudit(connection, event);
    // Created after the updates and audit inserts above, so those run without these triggers; from
    // here on, writes to both tables are subject to them.
    connection.execute(schema::createJobEventRequireOrderingOnInsertTrigger);
    connection.execute(schema::createJobEventRequireOrderingOnUpdateTrigger);
    connection.execute(schema::createJobEventAuditAppendOnlyUpdateTrigger);
    connection.execute(schema::createJobEventAuditAppendOnlyDeleteTrigger);
}

} // namespace tolvane::migration
