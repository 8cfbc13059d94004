#pragma once

#include "storage/sql_text_map.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane::bench {

// A value already in the form SQLite binds: UTF-8 text, an integer or null.
using RawValue = std::variant<std::nullptr_t, std::string, std::int64_t>;
using RawParams = std::vector<RawValue>;

// The repository's parameters converted ahead of time, so the baseline pays
// for nothing but the SQL.
RawParams rawParams(const SqlParams& params);

// A second connection to a benchmark database through the SQLite C API alone:
// the baseline every operation is compared with. Statements are prepared once
// and reused, as the repository's connection does.
class RawSqlConnection {
public:
    explicit RawSqlConnection(const QString& path);
    ~RawSqlConnection();
    RawSqlConnection(const RawSqlConnection&) = delete;
    RawSqlConnection& operator=(const RawSqlConnection&) = delete;

    // Binds, steps every row and reads every column of it; returns the rows.
    std::size_t run(std::string_view sql, const RawParams& params = {});
    // Each row as the text of the named columns joined by "|", in order.
    std::vector<std::string> keys(std::string_view sql, const RawParams& params,
                                  const std::vector<std::string_view>& columns);

private:
    sqlite3_stmt* prepared(std::string_view sql);
    // Binds, steps every row handing it to onRow, and resets; returns the rows.
    template <typename OnRow>
    std::size_t step(std::string_view sql, const RawParams& params, OnRow onRow);

    sqlite3* m_handle = nullptr;
    SqlTextMap<sqlite3_stmt*> m_statements;
    // Keeps the reads of column values from being optimised away.
    std::uint64_t m_checksum = 0;
};

} // namespace tolvane::bench
