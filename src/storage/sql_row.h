#pragma once

#include "storage/instant.h"

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolvane {

// A value bound to a positional parameter: null, text or a 64-bit integer.
using SqlValue = std::variant<std::nullptr_t, QString, std::int64_t>;
using SqlParams = std::vector<SqlValue>;

// Binds an optional text as null when absent.
SqlValue optionalText(const std::optional<QString>& value);
SqlValue optionalInteger(const std::optional<std::int64_t>& value);

// Where a row's values come from: each engine reads its own result in place,
// so a read hands out the engine's bytes without copying them.
class SqlRowSource {
public:
    // The column's UTF-8 text, or nothing when it is null; valid until the
    // row moves on.
    virtual std::optional<QByteArrayView> utf8At(int index) const = 0;
    // Sets value to the column's integer, or to nothing when it is null;
    // false when the column holds something that is no integer.
    virtual bool integerAt(int index, std::optional<std::int64_t>& value) const = 0;
    virtual bool isNullAt(int index) const = 0;
    // The column as a JSON value: text as a string, integers as numbers,
    // null as null.
    virtual nlohmann::ordered_json jsonAt(int index) const = 0;

protected:
    ~SqlRowSource() = default;
};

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
    friend class PostgresConnection;
    SqlRow(const SqlRowSource& source, const std::vector<std::string>& columnNames)
        : m_source(source)
        , m_columnNames(columnNames) {}
    int indexOf(std::string_view column) const;
    std::optional<std::int64_t> integerAt(int index, std::string_view column) const;

    const SqlRowSource& m_source;
    const std::vector<std::string>& m_columnNames;
    // Readers ask for columns in the same order row after row, so the column
    // after the last one found is tried first.
    mutable std::size_t m_nextGuess = 0;
};

} // namespace tolvane
