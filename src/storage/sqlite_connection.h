#pragma once

#include "storage/instant.h"
#include "storage/sql_text_map.h"

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane {

// A value bound to a positional parameter: null, text or a 64-bit integer.
using SqlValue = std::variant<std::nullptr_t, QString, std::int64_t>;
using SqlParams = std::vector<SqlValue>;

// Binds an optional text as null when absent.
SqlValue optionalText(const std::optional<QString>& value);
SqlValue optionalInteger(const std::optional<std::int64_t>& value);

// The current row of a running query, read by column name. Valid only inside
// the callback it is handed to.
class SqlRow {
public:
    QString text(std::string_view column) const;
    // The column's text as the row holds it, in UTF-8, without a copy; valid
    // only until the row moves on. Null throws, as for text().
    QByteArrayView utf8(std::string_view column) const;
    std::optional<QString> optionalText(std::string_view column) const;
    std::int64_t integer(std::string_view column) const;
    std::optional<std::int64_t> optionalInteger(std::string_view column) const;
    // A timestamp column, read from the row's own bytes.
    Instant instant(std::string_view column) const;
    std::optional<Instant> optionalInstant(std::string_view column) const;
    bool isNull(std::string_view column) const;

    // The whole row as a JSON object, members in column order: text as
    // strings, integers as numbers, null as null.
    nlohmann::ordered_json toJson() const;

private:
    friend class SqliteConnection;
    SqlRow(sqlite3_stmt* statement, const std::vector<std::string>& columnNames)
        : m_statement(statement)
        , m_columnNames(columnNames) {}
    int indexOf(std::string_view column) const;
    // The column's UTF-8 text, or nothing when it is null; valid until the
    // next read of the row.
    std::optional<QByteArrayView> utf8At(int index) const;
    // The column's integer, or nothing when it is null; other values throw.
    std::optional<std::int64_t> integerAt(int index, std::string_view column) const;

    sqlite3_stmt* m_statement;
    const std::vector<std::string>& m_columnNames;
    // Readers ask for columns in the same order row after row, so the column
    // after the last one found is tried first.
    mutable std::size_t m_nextGuess = 0;
};

// A path as the engine takes file names: UTF-8 on every system. On Windows the
// engine does not read the ANSI code page, so a folder named with letters
// outside it (C:\Users\Zoë) would otherwise not be found.
QByteArray engineFileName(const QString& path);

// One open SQLite/SQLCipher connection. Statements are prepared once per SQL
// text and reused; values are only ever bound, never pasted into SQL.
class SqliteConnection {
public:
    enum class Access {
        // Reading and writing, the file created when missing.
        readWrite,
        // Reading only, the file never created: the engine refuses any write.
        readOnly,
    };

    // Opens the file as access says. A path that passes through a symbolic
    // link is refused (SQLITE_CANTOPEN).
    explicit SqliteConnection(const QString& path, Access access = Access::readWrite);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one statement, stepping through any rows it yields.
    void execute(std::string_view sql, const SqlParams& params = {});
    // Runs a query and hands each row to the callback.
    void forEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const SqlRow&)>& onRow);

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

    // Runs SQL text without keeping its prepared form; for statements whose
    // text must not linger in the statement cache (the key statement).
    void executeOnce(const std::string& sql);

    int userVersion();
    // Rows changed by the last finished INSERT, UPDATE or DELETE.
    int changes() const;
    bool inTransaction() const;
    // A number no other connection of this run has had: what was learnt over
    // one connection is never taken for another's, even one that a closed
    // connection's memory now holds.
    std::uint64_t serial() const { return m_serial; }

private:
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> columnNames;
        // How often the engine had re-prepared the statement when the names
        // were read; a schema change re-prepares it and may change its columns.
        int reprepareCount = 0;
        bool busy = false;
    };
    class StatementLease;

    StatementLease acquire(std::string_view sql);
    static void readColumnNames(CachedStatement& entry);
    [[noreturn]] void throwError(int code) const;

    sqlite3* m_handle = nullptr;
    std::uint64_t m_serial;
    SqlTextMap<std::unique_ptr<CachedStatement>> m_statements;
};

} // namespace tolvane
