#pragma once

#include "storage/database_connection.h"
#include "storage/sql_text_map.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane {

// A path as the engine takes file names: UTF-8 on every system. On Windows the
// engine does not read the ANSI code page, so a folder named with letters
// outside it (C:\Users\Zoë) would otherwise not be found.
QByteArray engineFileName(const QString& path);

// One open SQLite/SQLCipher connection. Statements are prepared once per SQL
// text and reused; values are only ever bound, never pasted into SQL.
class SqliteConnection final : public DatabaseConnection {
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

    DatabaseEngine engine() const override { return DatabaseEngine::sqlite; }
    void execute(std::string_view sql, const SqlParams& params = {}) override;
    void forEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const SqlRow&)>& onRow) override;

    // Runs SQL text without keeping its prepared form; for statements whose
    // text must not linger in the statement cache (the key statement).
    void executeOnce(const std::string& sql);

    int userVersion();
    int changes() const override;
    bool inTransaction() const override;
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
    class RowSource;

    StatementLease acquire(std::string_view sql);
    static void readColumnNames(CachedStatement& entry);
    [[noreturn]] void throwError(int code) const;

    sqlite3* m_handle = nullptr;
    std::uint64_t m_serial;
    SqlTextMap<std::unique_ptr<CachedStatement>> m_statements;
};

} // namespace tolvane
