#pragma once

#include "storage/database_connection.h"

#include <string_view>

namespace tolvane {

// The few words in which the two engines spell the same statement
// differently. Statements that differ only there are written once, around
// these words; everything else is the same text on both.
struct SqlDialect {
    // A line-break character as an expression.
    std::string_view lineBreak;
    // The key column of the job search table (the file's full-text table
    // keeps it as its rowid).
    std::string_view searchKey;
    // "a <distinct> b": true when the two differ, nulls compared as values.
    std::string_view isDistinctFrom;
    // Pattern matching that ignores the case of ASCII letters only; on the
    // server the columns compared are under COLLATE "C", whose case
    // folding is ASCII-only.
    std::string_view likeIgnoringCase;
};

inline constexpr SqlDialect sqliteDialect{"char(10)", "rowid", "IS NOT", "LIKE"};
inline constexpr SqlDialect postgresDialect{"chr(10)", "search_key", "IS DISTINCT FROM", "ILIKE"};

constexpr const SqlDialect& sqlDialect(DatabaseEngine engine) {
    return engine == DatabaseEngine::postgresql ? postgresDialect : sqliteDialect;
}

} // namespace tolvane
