#include "scheduling/job_history_store.h"
#include "scheduling/job_history_sql.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"
#include "storage/instant.h"

namespace tolvane {
namespace {

// The audit image of a row: every column in table order, values as stored.
QString rowImage(const SqlRow& row) {
    return QString::fromStdString(row.toJson().dump());
}

std::optional<Instant> eventDateFromText(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // Rows carried over from the old schema hold a bare day, meaning its
    // local midnight; everything since holds timestamp text.
    if (text->size() == 10)
        return localMidnightInstant(parseDateText(*text));
    return parseInstant(*text);
}

JobEvent jobEventFromRow(const SqlRow& row) {
    // In the table's column order, the order in which the row holds them.
    JobEvent event;
    event.eventId = row.text("event_id");
    event.jobId = row.text("job_id");
    event.status = row.text("status");
    event.comment = row.text("comment");
    event.eventDate = eventDateFromText(row.optionalText("event_date"));
    event.occurredAt = row.instant("occurred_at");
    event.createdAt = row.instant("created_at");
    event.updatedAt = row.instant("updated_at");
    event.orderTimeMs = row.integer("order_time_ms");
    // The authors are not part of the record, but a row without them is damaged.
    static_cast<void>(row.text("created_by_user_id"));
    static_cast<void>(row.text("updated_by_user_id"));
    return event;
}

struct StoredEvent {
    QString jobId;
    QString image;
    std::optional<std::int64_t> orderTimeMs;
    std::optional<QString> createdBy;
};

StoredEvent storedEventFromRow(const SqlRow& row) {
    return StoredEvent{row.text("job_id"), rowImage(row), row.optionalInteger("order_time_ms"),
                       row.optionalText("created_by_user_id")};
}

} // namespace

std::vector<JobEvent> JobHistoryStore::listJobEvents(const QString& jobId) {
    return m_context.connection().queryAll(job_history_sql::listJobEvents, {jobId},
                                           jobEventFromRow);
}

void JobHistoryStore::saveJobEvent(const JobEvent& event) {
    m_context.inTransaction([&](DatabaseConnection&) { insertJobEvent(event); });
}

void JobHistoryStore::insertJobEvent(const JobEvent& event) {
    const QString actor = m_context.schedulingActor();
    DatabaseConnection& connection = m_context.connection();
    const auto existing =
        connection.queryOne(job_history_sql::findJobEvent, {event.eventId}, storedEventFromRow);
    const auto highest =
        connection
            .queryOne(job_history_sql::highestOrderKey, {event.jobId},
                      [](const SqlRow& row) { return row.optionalInteger("value"); })
            .value_or(std::nullopt);

    // An edited entry keeps its place; a new one goes above everything already
    // recorded for the job, even when back-dated or sharing a creation time.
    const std::int64_t candidate = event.orderTimeMs.value_or(millisecondTime(event.createdAt));
    std::int64_t orderKey = highest && *highest >= candidate ? *highest + 1 : candidate;
    if (existing && existing->orderTimeMs)
        orderKey = *existing->orderTimeMs;
    const QString createdBy = existing && existing->createdBy ? *existing->createdBy : actor;

    connection.execute(
        job_history_sql::saveJobEvent,
        {event.eventId, event.jobId, event.status, event.comment,
         event.eventDate ? SqlValue(instantText(*event.eventDate)) : SqlValue(nullptr),
         instantText(event.occurredAt), instantText(event.createdAt), instantText(event.updatedAt),
         orderKey, createdBy, actor});
    const auto written =
        connection.queryOne(job_history_sql::readJobEvent, {event.eventId}, storedEventFromRow);

    connection.execute(job_history_sql::insertAudit,
                       {newIdentifier(), event.eventId, written->jobId,
                        QString::fromUtf16(existing ? u"updated" : u"created"), actor,
                        millisecondTime(m_context.now()), existing ? existing->image : QString(),
                        written->image, m_context.originNodeId()});
}

void JobHistoryStore::deleteJobEvent(const QString& eventId) {
    if (!m_context.connection().queryOne(job_history_sql::findDeletableJobEvent, {eventId},
                                         storedEventFromRow))
        return;
    m_context.inTransaction([&](DatabaseConnection& connection) {
        const QString actor = m_context.schedulingActor();
        // Read again: on a server another desk may have edited, protected or
        // deleted the entry since the look above.
        const auto existing = connection.queryOne(job_history_sql::findDeletableJobEvent, {eventId},
                                                  storedEventFromRow);
        if (!existing)
            return;
        connection.execute(job_history_sql::insertDeletionAudit,
                           {newIdentifier(), eventId, existing->jobId, actor,
                            millisecondTime(m_context.now()), existing->image,
                            m_context.originNodeId()});
        connection.execute(job_history_sql::deleteJobEvent, {eventId});
    });
}

} // namespace tolvane
