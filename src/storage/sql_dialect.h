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

    // The stores' comparisons that ignore the case of ASCII letters, around a
    // column: "<open>column<close>". On the server they fold with lower(),
    // which the indexes on lower(column) serve.
    // ... = ? with case ignored.
    std::string_view equalIgnoringCaseOpen;
    std::string_view equalIgnoringCaseClose;
    // ... LIKE ?, '\' escaping, case ignored.
    std::string_view containsIgnoringCaseClose;
    // An ORDER BY term with case ignored.
    std::string_view orderIgnoringCaseOpen;
    std::string_view orderIgnoringCaseClose;
    // Appended to an integer column compared as text: the file compares the
    // number's text; the server casts.
    std::string_view integerAsText;
    // "column <onlyDigits>": true when the text holds nothing but digits.
    std::string_view onlyDigits;
    // Where the spellings are too far apart for a word: the engine itself.
    DatabaseEngine engine;
};

inline constexpr SqlDialect sqliteDialect{
    "char(10)",
    "rowid",
    "IS NOT",
    "LIKE",
    "",
    " = ? COLLATE NOCASE",
    " LIKE ? ESCAPE '\\' COLLATE NOCASE",
    "",
    " COLLATE NOCASE",
    "",
    "NOT GLOB '*[^0-9]*'",
    DatabaseEngine::sqlite,
};
inline constexpr SqlDialect postgresDialect{
    "chr(10)",
    "search_key",
    "IS DISTINCT FROM",
    "ILIKE",
    "lower(",
    ") = lower(? COLLATE \"C\")",
    " ILIKE ? ESCAPE '\\'",
    "lower(",
    ")",
    "::text",
    "!~ '[^0-9]'",
    DatabaseEngine::postgresql,
};

constexpr const SqlDialect& sqlDialect(DatabaseEngine engine) {
    return engine == DatabaseEngine::postgresql ? postgresDialect : sqliteDialect;
}

// A fixed statement the engines spell differently enough to be written out
// twice: the spelling for the engine.
constexpr std::string_view spelledFor(DatabaseEngine engine, std::string_view onFile,
                                      std::string_view onServer) {
    return engine == DatabaseEngine::postgresql ? onServer : onFile;
}

} // namespace tolvane
