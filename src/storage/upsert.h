#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvane {

// The save form of every stored record: insert the row and, when its key
// already exists, update it from the inserted values. The update list names
// every column except the key, "created_at" and the creator columns given in
// keptColumns. Built from fixed column names only, never from user input.
std::string upsertStatement(std::string_view table, std::initializer_list<std::string_view> columns,
                            std::initializer_list<std::string_view> keyColumns,
                            std::initializer_list<std::string_view> keptColumns = {});

} // namespace tolvane
