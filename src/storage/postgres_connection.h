#pragma once

#include "storage/database_connection.h"
#include "storage/sql_text_map.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tolvane {

// Where an office's PostgreSQL server is and how to reach it.
struct PostgresSettings {
    // A host name or address, a folder holding the server's socket, or empty
    // for this computer's default socket.
    QString host;
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;
    // As libpq names it ("require", "verify-full"); empty is libpq's "prefer",
    // which may fall back to an unencrypted connection.
    QString sslMode;
    // A CA certificate file the server's certificate must chain to; with it
    // the server must also prove its host name (verify-full).
    QString caFile;
    // Lets a server on another computer be reached without TLS: for a
    // network the office trusts, and only when set on purpose.
    bool allowInsecureRemote = false;
};

inline constexpr char16_t insecureRemoteServerSentence[] =
    u"The database server is on another computer and the connection to it would not be "
    u"encrypted.";
inline constexpr char16_t serverUnreachableSentence[] =
    u"The database server cannot be reached. Try again when it is running.";
// The state a lost server's failures carry (connection_failure).
inline constexpr char16_t serverUnreachableState[] = u"08006";

// The keywords and values handed to libpq for these settings, one pair each.
// Throws the insecure-remote refusal (a state error) when the server is on
// another computer and TLS is not required; nothing touches the network.
std::vector<std::pair<QByteArray, QByteArray>>
postgresConnectionKeywords(const PostgresSettings& settings);

// The statement with each `?` outside literals, quoted names and comments
// written as PostgreSQL's $1..$n; count receives n.
std::string postgresPlaceholders(std::string_view sql, int& count);

// One connection to a PostgreSQL server. Statements are prepared once per SQL
// text (and list of parameter types) and reused; values travel as parameters
// of explicit types, never inside the SQL. A connection the server dropped
// fails its statement with serverUnreachableSentence and connects again at
// the next one.
class PostgresConnection final : public DatabaseConnection {
public:
    explicit PostgresConnection(const PostgresSettings& settings);
    ~PostgresConnection() override;

    DatabaseEngine engine() const override { return DatabaseEngine::postgresql; }
    void execute(std::string_view sql, const SqlParams& params = {}) override;
    void forEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const SqlRow&)>& onRow) override;
    int changes() const override { return m_changes; }
    bool inTransaction() const override;

private:
    // A statement as prepared on the server for one list of parameter types.
    struct PreparedForm {
        std::vector<unsigned int> types;
        std::string name;
        // Which connection to the server it was prepared on; after a
        // reconnect the server has forgotten it.
        std::uint64_t session = 0;
        std::vector<std::string> columnNames;
    };
    struct CachedStatement {
        std::string text;
        int parameterCount = 0;
        std::vector<std::unique_ptr<PreparedForm>> forms;
    };
    class RowSource;
    struct ResultDeleter {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;

    void ensureConnected();
    void refuseUnencryptedRemote();
    PreparedForm& prepared(CachedStatement& statement, const std::vector<unsigned int>& types);
    void prepareOnServer(PreparedForm& form, const CachedStatement& statement);
    [[noreturn]] void throwFailure(const pg_result* result) const;

    pg_conn* m_connection = nullptr;
    bool m_requireTls = false;
    std::uint64_t m_session = 1;
    std::uint64_t m_lastStatementNumber = 0;
    int m_changes = 0;
    SqlTextMap<std::unique_ptr<CachedStatement>> m_statements;
};

} // namespace tolvane
