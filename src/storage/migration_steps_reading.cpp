#include "storage/migration_steps.h"
#include "storage/reading_indexes.h"

namespace tolvane::migration {

void addReadingIndexes(SqliteConnection& connection) {
    connection.execute(schema::createJobCreatedIndex);
    for (const std::string_view index : schema::reportIndexes)
        connection.execute(index);
    // The receivables' index now carries what each invoice owes.
    connection.execute("DROP INDEX invoice_open_balance_date;");
    connection.execute(schema::createOpenBalanceReceivableIndex);
}

} // namespace tolvane::migration
