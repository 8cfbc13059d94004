#include "storage/upsert.h"

#include <algorithm>

namespace tolvane {
namespace {

bool contains(std::initializer_list<std::string_view> list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string joined(std::initializer_list<std::string_view> names) {
    std::string text;
    for (const auto name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

} // namespace

std::string upsertStatement(std::string_view table, std::initializer_list<std::string_view> columns,
                            std::initializer_list<std::string_view> keyColumns,
                            std::initializer_list<std::string_view> keptColumns) {
    std::string placeholders;
    std::string updates;
    for (const auto column : columns) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        if (contains(keyColumns, column) || contains(keptColumns, column) || column == "created_at")
            continue;
        if (!updates.empty()) updates += ", ";
        updates.append(column).append(" = excluded.").append(column);
    }
    std::string sql = "INSERT INTO ";
    sql.append(table).append(" (").append(joined(columns)).append(") VALUES (").append(placeholders);
    sql.append(") ON CONFLICT(").append(joined(keyColumns)).append(") DO ");
    sql.append(updates.empty() ? std::string("NOTHING") : "UPDATE SET " + updates);
    return sql.append(";");
}

} // namespace tolvane
