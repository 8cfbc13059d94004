/*
 * Opens the office's connection at its first use and tells a callback when the server becomes
 * unreachable or answers again. connection() connects, checks the schema and only then keeps the
 * connection, wrapped in a WatchedConnection that judges each statement by its outcome. Both
 * report through reportReachable, which drops repeats. The wrapper holds a reference to the
 * OfficeDatabase that owns it.
 */
#include "storage/office_database.h"

#include "platform/errors.h"
#include "platform/text_constant.h"
#include "storage/office_connection_check.h"
#include "storage/postgres_schema.h"

namespace tolvane {
namespace {

bool isServerUnreachable(const DatabaseError& error) {
    return error.sqlState() == QStringView(serverUnreachableState);
}

} // namespace

// The server's connection, telling the office whether each statement reached
// the server. Failures pass through unchanged.
class OfficeDatabase::WatchedConnection final : public DatabaseConnection {
public:
    WatchedConnection(std::unique_ptr<PostgresConnection> connection, OfficeDatabase& office)
        : m_connection(std::move(connection))
        , m_office(office) {}

    DatabaseEngine engine() const override { return m_connection->engine(); }
    void execute(std::string_view sql, const SqlParams& params) override {
        watched([&] { m_connection->execute(sql, params); });
    }
    void forEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const SqlRow&)>& onRow) override {
        watched([&] { m_connection->forEachRow(sql, params, onRow); });
    }
    int changes() const override { return m_connection->changes(); }
    bool inTransaction() const override { return m_connection->inTransaction(); }

private:
    template <typename Work> void watched(Work&& work) {
        try {
            work();
        } catch (const DatabaseError& error) {
            // Other failures, such as a broken constraint, leave the reported state as it was.
            if (isServerUnreachable(error))
                m_office.reportReachable(false);
            throw;
        }
        // Outside the try, so an exception from the reachability callback is not taken for a
        // failed statement.
        m_office.reportReachable(true);
    }

    std::unique_ptr<PostgresConnection> m_connection;
    OfficeDatabase& m_office;
};

OfficeDatabase::OfficeDatabase(PostgresSettings settings, ServerReachability reachability)
    : m_settings(std::move(settings))
    , m_reachability(std::move(reachability)) {}

OfficeDatabase::~OfficeDatabase() = default;

DatabaseConnection& OfficeDatabase::connection() {
    // Kept even after the link is lost: PostgresConnection reconnects by itself at the next
    // statement.
    if (m_connection)
        return *m_connection;
    std::unique_ptr<PostgresConnection> connection;
    try {
        connection = std::make_unique<PostgresConnection>(m_settings);
    } catch (const DatabaseError& error) {
        reportReachable(false);
        throw DatabaseError(0, officeConnectionFailureSentence(error.message()),
                            text(serverUnreachableState));
    }
    reportReachable(true);
    // Until this passes the connection is only a local, so the throw closes it and the next call
    // connects and checks afresh.
    if (!postgresSchemaPresent(*connection))
        throw StateError(text(officeDatabaseEmptySentence));
    m_connection = std::make_unique<WatchedConnection>(std::move(connection), *this);
    return *m_connection;
}

void OfficeDatabase::reportReachable(bool reachable) {
    if (reachable == m_reachable)
        return;
    // Stored before the call, so a statement run from inside the callback compares with the new
    // value. It starts as true, so a first connect that succeeds is not reported.
    m_reachable = reachable;
    if (m_reachability)
        m_reachability(reachable);
}

} // namespace tolvane
