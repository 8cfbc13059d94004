/*
 * Looks up the origin identifier in the metadata table and, when there is none, stores a new one
 * before returning it, so a failed insert throws and no caller gets an identifier that was not
 * written.
 */
#include "storage/origin_node.h"
#include "storage/identifier.h"

namespace tolvane {

QString originNodeId(DatabaseConnection& connection) {
    if (auto existing =
            connection.queryOne("SELECT metadata_value FROM application_metadata WHERE "
                                "metadata_key = 'event.origin_node_id' LIMIT 1;",
                                {}, [](const SqlRow& row) { return row.text("metadata_value"); }))
        return *existing;
    const QString created = newIdentifier();
    connection.execute("INSERT INTO application_metadata (metadata_key, metadata_value) VALUES "
                       "('event.origin_node_id', ?);",
                       {created});
    return created;
}

} // namespace tolvane
