#pragma once

#include "storage/sql_row.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tolvane {

// The engines the stores run on: the SQLCipher file of one desk, or the
// PostgreSQL server an office of several desks shares.
enum class DatabaseEngine {
    sqlite,
    postgresql,
};

// One open connection, whatever the engine: statements with `?` parameters,
// values only ever bound, rows read by column name. Used by one thread at a
// time.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;

    virtual DatabaseEngine engine() const = 0;

    // Runs one statement, stepping through any rows it yields.
    virtual void execute(std::string_view sql, const SqlParams& params = {}) = 0;
    // Runs a query and hands each row to the callback.
    virtual void forEachRow(std::string_view sql, const SqlParams& params,
                            const std::function<void(const SqlRow&)>& onRow) = 0;

    // expectedRows, when the caller knows about how many rows come, sizes the
    // list once instead of growing it row by row.
    template <typename Mapper>
    auto queryAll(std::string_view sql, const SqlParams& params, Mapper&& map,
                  std::size_t expectedRows = 0) {
        std::vector<std::invoke_result_t<Mapper, const SqlRow&>> rows;
        rows.reserve(expectedRows);
        forEachRow(sql, params, [&](const SqlRow& row) { rows.push_back(map(row)); });
        return rows;
    }

    // The first row mapped, or nothing when the query yields no row.
    template <typename Mapper>
    auto queryOne(std::string_view sql, const SqlParams& params, Mapper&& map) {
        std::optional<std::invoke_result_t<Mapper, const SqlRow&>> first;
        forEachRow(sql, params, [&](const SqlRow& row) {
            if (!first)
                first = map(row);
        });
        return first;
    }

    // Rows changed by the last finished INSERT, UPDATE or DELETE.
    virtual int changes() const = 0;
    virtual bool inTransaction() const = 0;

protected:
    DatabaseConnection() = default;
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;
};

} // namespace tolvane
