#include "write_batches.h"

#include <sqlcipher/sqlite3.h>

#include <stdexcept>
#include <string>

namespace tolvane::bench {
namespace {

// The connection opened while a WriteBatches waits for one.
sqlite3* caughtHandle = nullptr;

int catchConnection(sqlite3* handle, const char**, const sqlite3_api_routines*) {
    if (!caughtHandle)
        caughtHandle = handle;
    return SQLITE_OK;
}

using ExtensionEntry = void (*)();

// Prepared statements see the authorizer when they are compiled; setting it
// expires every cached statement, so the operations' cached BEGIN and COMMIT
// are compiled again under it.
int skipForeignTransactions(void* ownStatement, int action, const char*, const char*, const char*,
                            const char*) {
    if (action == SQLITE_TRANSACTION && !*static_cast<bool*>(ownStatement))
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

} // namespace

WriteBatches::WriteBatches() {
    caughtHandle = nullptr;
    sqlite3_auto_extension(reinterpret_cast<ExtensionEntry>(&catchConnection));
}

WriteBatches::~WriteBatches() {
    sqlite3_cancel_auto_extension(reinterpret_cast<ExtensionEntry>(&catchConnection));
}

void WriteBatches::executeOwn(const char* sql) {
    m_ownStatement = true;
    char* message = nullptr;
    const int code = sqlite3_exec(m_handle, sql, nullptr, nullptr, &message);
    m_ownStatement = false;
    if (code != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
}

void WriteBatches::begin() {
    m_handle = caughtHandle;
    if (!m_handle)
        throw std::runtime_error("no database connection was opened to batch");
    sqlite3_cancel_auto_extension(reinterpret_cast<ExtensionEntry>(&catchConnection));
    // Durability only slows the build of a throwaway file down; without a
    // journal, a batch larger than the cache spills to the file directly.
    executeOwn("PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF;"
               " PRAGMA locking_mode = EXCLUSIVE; PRAGMA cache_size = -1048576;");
    sqlite3_set_authorizer(m_handle, &skipForeignTransactions, &m_ownStatement);
    executeOwn("BEGIN IMMEDIATE;");
}

void WriteBatches::step(std::int64_t size) {
    if (++m_steps % size == 0)
        executeOwn("COMMIT; BEGIN IMMEDIATE;");
}

void WriteBatches::finish() {
    executeOwn("COMMIT;");
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
}

} // namespace tolvane::bench
