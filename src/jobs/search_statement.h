#pragma once

#include "storage/sql_dialect.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <span>
#include <string>
#include <string_view>

namespace tolvane {

// A search statement and its parameters. The SQL text is assembled only from
// fixed pieces; every value typed by the user is bound.
struct SearchStatement {
    std::string sql;
    SqlParams params;
};

// The words of a search: the query split at every run of Unicode white space
// (no-break, em and ideographic spaces too, as text pasted from an e-mail or
// a PDF carries them), empty pieces dropped.
QStringList searchTokens(const QString& query);

// "column LIKE ? ESCAPE '\' COLLATE NOCASE" for each column, joined by " OR ",
// as the engine spells it.
std::string likeComparisons(std::span<const std::string_view> columns,
                            const SqlDialect& dialect = sqliteDialect);

// Appends a condition to a WHERE clause under construction, joined by " AND ".
void appendCondition(std::string& conditions, std::string_view condition);

} // namespace tolvane
