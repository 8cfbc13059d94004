#include "raw_sql.h"
#include "bench_database.h"

#include <sqlcipher/sqlite3.h>

#include <stdexcept>

namespace tolvane::bench {
namespace {

[[noreturn]] void fail(sqlite3* handle) {
    throw std::runtime_error(sqlite3_errmsg(handle));
}

} // namespace

RawParams rawParams(const SqlParams& params) {
    RawParams raw;
    for (const auto& value : params) {
        if (const auto* text = std::get_if<QString>(&value))
            raw.emplace_back(text->toStdString());
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            raw.emplace_back(*number);
        else
            raw.emplace_back(nullptr);
    }
    return raw;
}

RawSqlConnection::RawSqlConnection(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail(m_handle);
    const std::string key =
        "PRAGMA key = \"x'" + benchmarkDatabaseKey().toHex().toStdString() + "'\";";
    if (sqlite3_exec(m_handle, key.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(m_handle);
    if (sqlite3_exec(m_handle, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(m_handle);
}

RawSqlConnection::~RawSqlConnection() {
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_handle);
}

sqlite3_stmt* RawSqlConnection::prepared(std::string_view sql) {
    if (const auto found = m_statements.find(sql); found != m_statements.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK)
        fail(m_handle);
    return m_statements.emplace(std::string(sql), statement).first->second;
}

template <typename OnRow>
std::size_t RawSqlConnection::step(std::string_view sql, const RawParams& params, OnRow onRow) {
    sqlite3_stmt* statement = prepared(sql);
    for (std::size_t index = 0; index < params.size(); ++index) {
        const int position = static_cast<int>(index) + 1;
        if (const auto* text = std::get_if<std::string>(&params[index]))
            sqlite3_bind_text(statement, position, text->data(), static_cast<int>(text->size()),
                              SQLITE_STATIC);
        else if (const auto* number = std::get_if<std::int64_t>(&params[index]))
            sqlite3_bind_int64(statement, position, *number);
        else
            sqlite3_bind_null(statement, position);
    }
    std::size_t rows = 0;
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        onRow(statement);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code != SQLITE_DONE)
        fail(m_handle);
    return rows;
}

std::size_t RawSqlConnection::run(std::string_view sql, const RawParams& params) {
    return step(sql, params, [this](sqlite3_stmt* statement) {
        const int columns = sqlite3_column_count(statement);
        // Each column read as the program reads it, through one call into
        // the statement, so the difference is what the program builds.
        for (int column = 0; column < columns; ++column) {
            sqlite3_value* value = sqlite3_column_value(statement, column);
            if (sqlite3_value_type(value) == SQLITE_INTEGER) {
                m_checksum += static_cast<std::uint64_t>(sqlite3_value_int64(value));
            } else if (const auto* text = sqlite3_value_text(value)) {
                m_checksum += static_cast<std::uint64_t>(sqlite3_value_bytes(value)) + text[0];
            }
        }
    });
}

std::vector<std::string> RawSqlConnection::keys(std::string_view sql, const RawParams& params,
                                                const std::vector<std::string_view>& columns) {
    sqlite3_stmt* statement = prepared(sql);
    std::vector<int> positions;
    for (const std::string_view name : columns) {
        int found = -1;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (name == sqlite3_column_name(statement, column))
                found = column;
        }
        if (found < 0)
            throw std::runtime_error("no column " + std::string(name) + " in " + std::string(sql));
        positions.push_back(found);
    }
    std::vector<std::string> keys;
    step(sql, params, [&](sqlite3_stmt* row) {
        std::string key;
        for (std::size_t index = 0; index < positions.size(); ++index) {
            const int column = positions[index];
            if (index > 0)
                key += '|';
            if (const auto* text = sqlite3_column_text(row, column))
                key.append(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
        }
        keys.push_back(std::move(key));
    });
    return keys;
}

} // namespace tolvane::bench
