#pragma once

#include "jobs/search_statement.h"

namespace tolvane {

// The customer search statement: every token of the query must occur in the
// first or last name, a phone or the e-mail; by last name, then first name.
// A blank query lists every customer. Spelled for the engine it runs on.
SearchStatement customerSearchQuery(const QString& query,
                                    const SqlDialect& dialect = sqliteDialect);

} // namespace tolvane
