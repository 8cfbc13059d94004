#include "storage/migration_steps.h"
#include "storage/schema_tables.h"

namespace tolvane::migration {

void makeJobStatusNumeric(SqliteConnection& connection) {
    connection.execute("ALTER TABLE job ADD COLUMN current_status_code INTEGER NOT NULL DEFAULT 1 "
                       "CHECK (current_status_code BETWEEN 1 AND 5);");
    // Names match exactly, letter case included; any other name becomes 0,
    // which the check refuses, so one unknown status fails the whole migration.
    connection.execute("UPDATE job SET current_status_code = CASE current_status COLLATE BINARY "
                       "WHEN 'Deferred' THEN 1 WHEN 'Scheduled' THEN 2 WHEN 'In process' THEN 3 "
                       "WHEN 'Completed' THEN 4 WHEN 'Canceled' THEN 5 ELSE 0 END;");
    connection.execute("DROP INDEX job_status;");
    connection.execute("ALTER TABLE job DROP COLUMN current_status;");
    connection.execute("ALTER TABLE job RENAME COLUMN current_status_code TO current_status;");
    connection.execute(schema::createJobStatusIndex);
}

} // namespace tolvane::migration
