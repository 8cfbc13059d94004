#pragma once

#include "storage/database_connection.h"

#include <cstdint>
#include <string_view>

namespace tolvane {

// The highest sequence among the numbers a query lists in one column, and at
// least the floor below which numbering never starts.
std::int64_t highestStoredSequence(DatabaseConnection& connection, std::string_view sql,
                                   std::string_view column);

} // namespace tolvane
