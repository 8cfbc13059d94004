/*
 * Runs SQL on one SQLite connection and keeps prepared statements for later calls with the same
 * text. In forEachRow, acquire leases a cached or one-off statement, the parameters are bound, and
 * each step that yields a row hands it to the callback as a SqlRow reading through RowSource. The
 * lease's destructor resets the statement on every way out. execute takes the same path without a
 * callback, while executeOnce bypasses the cache. Engine errors leave as DatabaseError. The cache
 * and its busy flags have no lock, so a connection serves one thread at a time.
 */
#include "storage/sqlite_connection.h"
#include "platform/errors.h"
#include "storage/statement_failure_seam.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace tolvane {

// The row a stepping statement stands on, read straight from the engine.
class SqliteConnection::RowSource final : public SqlRowSource {
public:
    explicit RowSource(sqlite3_stmt* statement)
        : m_statement(statement) {}

    std::optional<QByteArrayView> utf8At(int index) const override {
        // One call into the statement per column. The value it hands out is
        // not guarded against other threads, which a connection never has:
        // each one is used by one thread at a time. The text is asked for
        // first; only a missing text needs the type, to tell a null from a
        // failed conversion.
        sqlite3_value* value = sqlite3_column_value(m_statement, index);
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // The length is asked for after the text, because converting a number to text is what
        // gives it a byte length.
        if (data)
            return QByteArrayView(data, sqlite3_value_bytes(value));
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return std::nullopt;
        // A value that is there but gives no text ran out of memory converting.
        throw DatabaseError(SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    }

    bool integerAt(int index, std::optional<std::int64_t>& result) const override {
        sqlite3_value* value = sqlite3_column_value(m_statement, index);
        // The value's own type decides, with no conversion: a value held as the text '12' gives
        // false, not 12.
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            result = sqlite3_value_int64(value);
            return true;
        case SQLITE_NULL:
            result.reset();
            return true;
        default:
            return false;
        }
    }

    bool isNullAt(int index) const override {
        return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
    }

    nlohmann::ordered_json jsonAt(int index) const override {
        switch (sqlite3_column_type(m_statement, index)) {
        case SQLITE_NULL:
            return nullptr;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement, index);
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, index);
        default:
            return std::string(
                reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index)),
                static_cast<std::size_t>(sqlite3_column_bytes(m_statement, index)));
        }
    }

private:
    sqlite3_stmt* m_statement;
};

// A prepared statement in use by one call; returns it to the cache (reset and
// unbound) or finalizes it when it was a one-off.
class SqliteConnection::StatementLease {
public:
    // Either cached points into the map or transient owns a one-off. The busy mark makes a nested
    // call with the same SQL prepare its own statement.
    StatementLease(CachedStatement* cached, std::unique_ptr<CachedStatement> transient)
        : m_cached(cached)
        , m_transient(std::move(transient)) {
        entry().busy = true;
    }
    ~StatementLease() {
        // Also runs when a step or the row callback throws. Reset ends a read left part-way, which
        // could otherwise keep its lock on the file; it leaves the bindings in place, so they are
        // cleared separately.
        sqlite3_reset(entry().statement);
        sqlite3_clear_bindings(entry().statement);
        entry().busy = false;
        if (m_transient)
            sqlite3_finalize(m_transient->statement);
    }
    // acquire builds the lease directly in its caller, so neither copy nor move is needed and the
    // cleanup runs once.
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;

    CachedStatement& entry() { return m_transient ? *m_transient : *m_cached; }

private:
    CachedStatement* m_cached;
    std::unique_ptr<CachedStatement> m_transient;
};

QByteArray engineFileName(const QString& path) {
    return path.toUtf8();
}

SqliteConnection::SqliteConnection(const QString& path, Access access) {
    static std::atomic<std::uint64_t> lastSerial = 0;
    m_serial = ++lastSerial;
    const QByteArray fileName = engineFileName(path);
    // A link planted under the database's name would lead the engine, and the
    // data written through it, elsewhere: such a name is refused.
    const int flags = access == Access::readOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int code =
        sqlite3_open_v2(fileName.constData(), &m_handle, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and must be closed.
        // That happens here because the destructor does not run when the constructor throws.
        const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                         : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw DatabaseError(code, message);
    }
    // From here on codes carry the detailed reason: a broken unique constraint arrives as 2067 (19
    // + 8 * 256) instead of plain 19.
    sqlite3_extended_result_codes(m_handle, 1);
}

SqliteConnection::~SqliteConnection() {
    // Statements go first: sqlite3_close_v2 keeps the connection alive for as long as one of them
    // is not finalized.
    for (auto& [sql, cached] : m_statements)
        sqlite3_finalize(cached->statement);
    sqlite3_close_v2(m_handle);
}

void SqliteConnection::throwError(int code) const {
    throw DatabaseError(code, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

void SqliteConnection::readColumnNames(CachedStatement& entry) {
    entry.columnNames.clear();
    const int columns = sqlite3_column_count(entry.statement);
    for (int index = 0; index < columns; ++index)
        entry.columnNames.emplace_back(sqlite3_column_name(entry.statement, index));
    // The last argument 0 leaves the engine's counter running, so forEachRow can compare its later
    // value with this one.
    entry.reprepareCount = sqlite3_stmt_status(entry.statement, SQLITE_STMTSTATUS_REPREPARE, 0);
}

SqliteConnection::StatementLease SqliteConnection::acquire(std::string_view sql) {
    auto prepare = [&] {
        auto prepared = std::make_unique<CachedStatement>();
        // The length is passed because a string_view need not end in a zero. Only the first
        // statement of the text is compiled, so callers pass one at a time.
        const int code = sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()),
                                            &prepared->statement, nullptr);
        if (code != SQLITE_OK)
            throwError(code);
        readColumnNames(*prepared);
        return prepared;
    };
    auto found = m_statements.find(sql);
    // When prepare throws, nothing is stored and the next call tries again. Entries stay until the
    // connection closes, so changing values belong in parameters rather than in the text.
    if (found == m_statements.end())
        found = m_statements.emplace(std::string(sql), prepare()).first;
    // Happens when a row callback runs the SQL that is being stepped; sharing the statement would
    // reset and rebind the outer loop's query.
    if (found->second->busy)
        return StatementLease(nullptr, prepare());
    return StatementLease(found->second.get(), nullptr);
}

void SqliteConnection::forEachRow(std::string_view sql, const SqlParams& params,
                                  const std::function<void(const SqlRow&)>& onRow) {
#ifdef TOLVANE_TEST_SEAMS
    statement_failure_seam::beforeStatement();
#endif
    StatementLease lease = acquire(sql);
    sqlite3_stmt* statement = lease.entry().statement;
    // The engine would treat an unbound parameter as null, so a wrong count is refused before
    // anything runs.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement))
        throw InvalidArgument(u"params"_s, QString::number(params.size()));
    for (std::size_t index = 0; index < params.size(); ++index) {
        const int position = static_cast<int>(index) + 1;
        int code = SQLITE_OK;
        if (const auto* text = std::get_if<QString>(&params[index])) {
            const QByteArray utf8 = text->toUtf8();
            // The UTF-8 copy dies at the end of this block, before the first step;
            // SQLITE_TRANSIENT makes the engine take its own copy.
            code = sqlite3_bind_text(statement, position, utf8.constData(),
                                     static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* number = std::get_if<std::int64_t>(&params[index])) {
            code = sqlite3_bind_int64(statement, position, *number);
        } else {
            code = sqlite3_bind_null(statement, position);
        }
        if (code != SQLITE_OK)
            throwError(code);
    }
    CachedStatement& entry = lease.entry();
    const RowSource source(statement);
    // The row refers to the entry's names, so names read again below show through it. It serves
    // the whole loop and carries its column guess from row to row.
    const SqlRow row(source, entry.columnNames);
    bool first = true;
    while (true) {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            return;
        if (code != SQLITE_ROW)
            throwError(code);
        // The engine re-prepares only as a run starts, so checking the first row is enough. If a
        // cached SELECT * gained a column, the count moves from 0 to 1 and the names are refilled
        // before the callback reads them.
        if (first &&
            sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0) != entry.reprepareCount)
            readColumnNames(entry);
        first = false;
        if (onRow)
            onRow(row);
    }
}

void SqliteConnection::execute(std::string_view sql, const SqlParams& params) {
    forEachRow(sql, params, nullptr);
}

void SqliteConnection::executeOnce(const std::string& sql) {
#ifdef TOLVANE_TEST_SEAMS
    statement_failure_seam::beforeStatement();
#endif
    char* message = nullptr;
    const int code = sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &message);
    // The message is a copy the caller must free, null on success; throwError reads the text from
    // the handle instead.
    sqlite3_free(message);
    if (code != SQLITE_OK)
        throwError(code);
}

int SqliteConnection::userVersion() {
    return static_cast<int>(queryOne("PRAGMA user_version;", {}, [](const SqlRow& row) {
                                return row.integer("user_version");
                            }).value_or(0));
}

int SqliteConnection::changes() const {
    return sqlite3_changes(m_handle);
}

bool SqliteConnection::inTransaction() const {
    // Autocommit also comes back when the engine itself rolls back after an error, so this stays
    // right after a failed statement.
    return sqlite3_get_autocommit(m_handle) == 0;
}

} // namespace tolvane
