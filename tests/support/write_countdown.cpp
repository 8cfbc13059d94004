/*
 * Makes chosen writes fail through SQLite triggers that share one counter row;
 * installWriteCountdown must run before failAtWrite can set it.
 */
#include "support/write_countdown.h"

#include <string>

namespace tolvane::test {

void installWriteCountdown(SqliteConnection& connection,
                           std::initializer_list<const char*> tables) {
    connection.executeOnce("CREATE TEMP TABLE write_countdown (remaining INTEGER NOT NULL);");
    // Counting down from -1 moves away from 0.
    connection.executeOnce("INSERT INTO write_countdown VALUES (-1);");
    for (const char* table : tables) {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            // ABORT undoes the decrement too: after failAtWrite(2) one single-row insert leaves 1,
            // the next fails and restores 1, so later writes keep failing.
            connection.executeOnce(
                std::string("CREATE TEMP TRIGGER fail_") + table + "_" + event + " BEFORE " +
                event + " ON main." + table +
                " BEGIN UPDATE write_countdown SET remaining = remaining - 1;"
                " SELECT RAISE(ABORT, 'injected failure') FROM write_countdown WHERE remaining ="
                " 0; END;");
        }
    }
}

void failAtWrite(SqliteConnection& connection, std::int64_t write) {
    connection.execute("UPDATE write_countdown SET remaining = ?;", {write});
}

} // namespace tolvane::test
