#pragma once

#include "storage/sqlite_connection.h"

#include <cstdint>
#include <initializer_list>

namespace tolvane::test {

// Temporary triggers (they live on this connection only and are no part of
// the file) on every insert, update and delete of the given tables; they fail
// the write that brings a countdown to 0 with "injected failure". Until
// failAtWrite is called, no write fails.
void installWriteCountdown(SqliteConnection& connection, std::initializer_list<const char*> tables);
// The write'th write from now on fails; 1 is the next one.
void failAtWrite(SqliteConnection& connection, std::int64_t write);

} // namespace tolvane::test
