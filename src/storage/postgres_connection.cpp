#include "storage/postgres_connection.h"
#include "platform/errors.h"
#include "storage/statement_failure_seam.h"

#include <libpq-fe.h>

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

// The server's type numbers (pg_type) of the values read and sent.
constexpr Oid pgBoolType = 16;
constexpr Oid pgInt8Type = 20;
constexpr Oid pgInt2Type = 21;
constexpr Oid pgInt4Type = 23;
constexpr Oid pgTextType = 25;
constexpr Oid pgFloat4Type = 700;
constexpr Oid pgFloat8Type = 701;
constexpr Oid pgNumericType = 1700;
// Left for the server to infer from where the parameter stands.
constexpr Oid pgUnspecifiedType = 0;

bool isPgIdentifierByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte >= 0x80;
}

// A whole decimal integer and nothing else; a numeric such as "12.50" is not.
std::optional<std::int64_t> pgWholeInteger(const char* text, int length) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error != std::errc() || end != text + length)
        return std::nullopt;
    return value;
}

// Whether a host entry is this computer: its default socket, a socket folder
// or abstract socket, or a loopback name.
bool isThisComputer(const QString& host) {
    const QString entry = host.trimmed();
    return entry.isEmpty() || entry.startsWith(u'/') || entry.startsWith(u'@') ||
           entry.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || entry == u"127.0.0.1"_s ||
           entry == u"::1"_s;
}

bool allOnThisComputer(const QString& hosts) {
    const QStringList entries = hosts.split(u',');
    return std::all_of(entries.begin(), entries.end(), isThisComputer);
}

// libpq fills a missing host from the environment, so the rule is judged on
// the host it will really use.
bool serverOnThisComputer(const PostgresSettings& settings) {
    const QString host = settings.host.isEmpty() ? qEnvironmentVariable("PGHOST") : settings.host;
    const QString hostAddress = qEnvironmentVariable("PGHOSTADDR");
    return allOnThisComputer(host) && (hostAddress.isEmpty() || allOnThisComputer(hostAddress));
}

// Lost connections and a server shutting down: the statement never finished.
bool isServerGone(QStringView sqlState) {
    return sqlState.startsWith(u"08"_s) || sqlState == u"57P01"_s || sqlState == u"57P02"_s ||
           sqlState == u"57P03"_s;
}

void ignorePgNotice(void*, const char*) {
    // Notices ("table does not exist, skipping") are no failures; nothing is
    // logged.
}

} // namespace

std::vector<std::pair<QByteArray, QByteArray>>
postgresConnectionKeywords(const PostgresSettings& settings) {
    QString sslMode = settings.sslMode.isEmpty() ? u"prefer"_s : settings.sslMode;
    if (!settings.caFile.isEmpty())
        sslMode = u"verify-full"_s;
    const bool tlsRequired =
        sslMode == u"require"_s || sslMode == u"verify-ca"_s || sslMode == u"verify-full"_s;
    if (!tlsRequired && !settings.allowInsecureRemote && !serverOnThisComputer(settings))
        refuse(insecureRemoteServerSentence);

    std::vector<std::pair<QByteArray, QByteArray>> keywords;
    const auto add = [&](const char* keyword, const QString& value) {
        if (!value.isEmpty())
            keywords.emplace_back(keyword, value.toUtf8());
    };
    add("host", settings.host);
    add("port", QString::number(settings.port));
    add("dbname", settings.databaseName);
    add("user", settings.user);
    add("password", settings.password);
    // Always named, so an environment variable cannot weaken it.
    add("sslmode", sslMode);
    add("sslrootcert", settings.caFile);
    add("client_encoding", u"UTF8"_s);
    add("application_name", u"Tolvane Services"_s);
    add("connect_timeout", u"10"_s);
    return keywords;
}

std::string postgresPlaceholders(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    const std::size_t size = sql.size();
    std::size_t at = 0;
    // Copies sql[at, end) unchanged and moves on.
    const auto copyTo = [&](std::size_t end) {
        end = std::min(end, size);
        out.append(sql.substr(at, end - at));
        at = end;
    };
    // The end of a quoted run opened at `at` by `quote`, where a doubled quote
    // stands for itself and, in E'' strings, a backslash escapes a byte.
    const auto quotedEnd = [&](char quote, bool backslashEscapes) {
        std::size_t index = at + 1;
        while (index < size) {
            if (backslashEscapes && sql[index] == '\\') {
                index += 2;
            } else if (sql[index] == quote) {
                if (index + 1 < size && sql[index + 1] == quote)
                    index += 2;
                else
                    return index + 1;
            } else {
                ++index;
            }
        }
        return size;
    };
    while (at < size) {
        const char c = sql[at];
        const char next = at + 1 < size ? sql[at + 1] : '\0';
        const bool afterIdentifier = at > 0 && isPgIdentifierByte(sql[at - 1]);
        if (c == '\'') {
            const bool escaped = afterIdentifier && (sql[at - 1] == 'E' || sql[at - 1] == 'e') &&
                                 (at < 2 || !isPgIdentifierByte(sql[at - 2]));
            copyTo(quotedEnd('\'', escaped));
        } else if (c == '"') {
            copyTo(quotedEnd('"', false));
        } else if (c == '-' && next == '-') {
            const std::size_t lineEnd = sql.find('\n', at);
            copyTo(lineEnd == std::string_view::npos ? size : lineEnd + 1);
        } else if (c == '/' && next == '*') {
            // Block comments nest in PostgreSQL.
            std::size_t index = at + 2;
            int depth = 1;
            while (index < size && depth > 0) {
                if (sql[index] == '/' && index + 1 < size && sql[index + 1] == '*') {
                    ++depth;
                    index += 2;
                } else if (sql[index] == '*' && index + 1 < size && sql[index + 1] == '/') {
                    --depth;
                    index += 2;
                } else {
                    ++index;
                }
            }
            copyTo(index);
        } else if (c == '$' && !afterIdentifier && !(next >= '0' && next <= '9')) {
            // A dollar-quoted body ($$ ... $$ or $tag$ ... $tag$), as trigger
            // functions are written.
            std::size_t tagEnd = at + 1;
            while (tagEnd < size && isPgIdentifierByte(sql[tagEnd]) && sql[tagEnd] != '$')
                ++tagEnd;
            if (tagEnd < size && sql[tagEnd] == '$') {
                const std::string_view tag = sql.substr(at, tagEnd - at + 1);
                const std::size_t close = sql.find(tag, tagEnd + 1);
                copyTo(close == std::string_view::npos ? size : close + tag.size());
            } else {
                copyTo(at + 1);
            }
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++count);
            ++at;
        } else {
            copyTo(at + 1);
        }
    }
    return out;
}

// One row of a result the server has sent whole; its values are read where
// libpq keeps them.
class PostgresConnection::RowSource final : public SqlRowSource {
public:
    RowSource(const PGresult* result, int row)
        : m_result(result)
        , m_row(row) {}

    void moveTo(int row) { m_row = row; }

    std::optional<QByteArrayView> utf8At(int index) const override {
        if (PQgetisnull(m_result, m_row, index))
            return std::nullopt;
        return QByteArrayView(PQgetvalue(m_result, m_row, index),
                              PQgetlength(m_result, m_row, index));
    }

    bool integerAt(int index, std::optional<std::int64_t>& value) const override {
        if (PQgetisnull(m_result, m_row, index)) {
            value.reset();
            return true;
        }
        value = integerOf(index);
        return value.has_value();
    }

    bool isNullAt(int index) const override { return PQgetisnull(m_result, m_row, index) != 0; }

    nlohmann::ordered_json jsonAt(int index) const override {
        if (PQgetisnull(m_result, m_row, index))
            return nullptr;
        if (const std::optional<std::int64_t> number = integerOf(index))
            return *number;
        const char* text = PQgetvalue(m_result, m_row, index);
        const int length = PQgetlength(m_result, m_row, index);
        switch (PQftype(m_result, index)) {
        case pgFloat4Type:
        case pgFloat8Type:
        case pgNumericType:
            return QByteArray(text, length).toDouble();
        default:
            return std::string(text, static_cast<std::size_t>(length));
        }
    }

private:
    // The value as an integer when its type is one: the integer types, a
    // whole numeric (what sum() of integers gives) and a boolean as 1 or 0,
    // as the file engine stores yes and no.
    std::optional<std::int64_t> integerOf(int index) const {
        const char* text = PQgetvalue(m_result, m_row, index);
        const int length = PQgetlength(m_result, m_row, index);
        switch (PQftype(m_result, index)) {
        case pgInt2Type:
        case pgInt4Type:
        case pgInt8Type:
        case pgNumericType:
            return pgWholeInteger(text, length);
        case pgBoolType:
            return length == 1 && text[0] == 't' ? 1 : 0;
        default:
            return std::nullopt;
        }
    }

    const PGresult* m_result;
    int m_row;
};

void PostgresConnection::ResultDeleter::operator()(pg_result* result) const {
    PQclear(result);
}

PostgresConnection::PostgresConnection(const PostgresSettings& settings) {
    const auto keywords = postgresConnectionKeywords(settings);
    m_requireTls = !settings.allowInsecureRemote && !serverOnThisComputer(settings);
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const auto& [name, value] : keywords) {
        names.push_back(name.constData());
        values.push_back(value.constData());
    }
    names.push_back(nullptr);
    values.push_back(nullptr);
    // Keywords one by one: a value is never read as part of a connection string.
    m_connection = PQconnectdbParams(names.data(), values.data(), 0);
    if (!m_connection)
        throw DatabaseError(0, QString::fromUtf16(serverUnreachableSentence),
                            QString::fromUtf16(serverUnreachableState));
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        PQfinish(m_connection);
        m_connection = nullptr;
        throw DatabaseError(0, message, QString::fromUtf16(serverUnreachableState));
    }
    PQsetNoticeProcessor(m_connection, ignorePgNotice, nullptr);
    refuseUnencryptedRemote();
}

PostgresConnection::~PostgresConnection() {
    if (m_connection)
        PQfinish(m_connection);
}

void PostgresConnection::refuseUnencryptedRemote() {
    // The rule was judged on the settings before connecting; this holds the
    // connection itself to it too.
    if (m_requireTls && !PQsslInUse(m_connection)) {
        PQfinish(m_connection);
        m_connection = nullptr;
        refuse(insecureRemoteServerSentence);
    }
}

void PostgresConnection::ensureConnected() {
    if (!m_connection)
        throw DatabaseError(0, QString::fromUtf16(serverUnreachableSentence),
                            QString::fromUtf16(serverUnreachableState));
    if (PQstatus(m_connection) == CONNECTION_OK)
        return;
    // The server dropped the connection (a restart, a network cut): try again
    // with the same settings. Whatever was prepared there is gone.
    PQreset(m_connection);
    if (PQstatus(m_connection) != CONNECTION_OK)
        throw DatabaseError(0, QString::fromUtf16(serverUnreachableSentence),
                            QString::fromUtf16(serverUnreachableState));
    ++m_session;
    refuseUnencryptedRemote();
}

void PostgresConnection::throwFailure(const PGresult* result) const {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlState = state ? QString::fromLatin1(state) : QString();
    if (PQstatus(m_connection) != CONNECTION_OK || isServerGone(sqlState))
        throw DatabaseError(0, QString::fromUtf16(serverUnreachableSentence),
                            QString::fromUtf16(serverUnreachableState));
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? QString::fromUtf8(primary)
                                    : QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    throw DatabaseError(0, message, sqlState);
}

void PostgresConnection::prepareOnServer(PreparedForm& form, const CachedStatement& statement) {
    form.name = "tolvane_" + std::to_string(++m_lastStatementNumber);
    form.session = m_session;
    form.columnNames.clear();
    const Result result(PQprepare(m_connection, form.name.c_str(), statement.text.c_str(),
                                  static_cast<int>(form.types.size()), form.types.data()));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throwFailure(result.get());
}

PostgresConnection::PreparedForm&
PostgresConnection::prepared(CachedStatement& statement, const std::vector<unsigned int>& types) {
    for (const auto& form : statement.forms) {
        if (form->types == types) {
            if (form->session != m_session)
                prepareOnServer(*form, statement);
            return *form;
        }
    }
    auto form = std::make_unique<PreparedForm>();
    form->types = types;
    prepareOnServer(*form, statement);
    statement.forms.push_back(std::move(form));
    return *statement.forms.back();
}

void PostgresConnection::forEachRow(std::string_view sql, const SqlParams& params,
                                    const std::function<void(const SqlRow&)>& onRow) {
#ifdef TOLVANE_TEST_SEAMS
    statement_failure_seam::beforeStatement();
#endif
    ensureConnected();
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        auto statement = std::make_unique<CachedStatement>();
        statement->text = postgresPlaceholders(sql, statement->parameterCount);
        found = m_statements.emplace(std::string(sql), std::move(statement)).first;
    }
    CachedStatement& statement = *found->second;
    if (static_cast<int>(params.size()) != statement.parameterCount)
        throw InvalidArgument(u"params"_s, QString::number(params.size()));

    // Every value travels as text beside its type; the server reads it as that
    // type, so nothing a value holds can become SQL.
    std::vector<Oid> types(params.size(), pgUnspecifiedType);
    std::vector<QByteArray> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t index = 0; index < params.size(); ++index) {
        if (const auto* text = std::get_if<QString>(&params[index])) {
            types[index] = pgTextType;
            texts[index] = text->toUtf8();
        } else if (const auto* number = std::get_if<std::int64_t>(&params[index])) {
            types[index] = pgInt8Type;
            texts[index] = QByteArray::number(static_cast<qint64>(*number));
        } else {
            continue;
        }
        values[index] = texts[index].constData();
    }

    Result result;
    PreparedForm* form = nullptr;
    for (int attempt = 1;; ++attempt) {
        form = &prepared(statement, types);
        result.reset(PQexecPrepared(m_connection, form->name.c_str(),
                                    static_cast<int>(params.size()), values.data(), nullptr,
                                    nullptr, 0));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
            break;
        // A table changed under a prepared query ("cached plan must not change
        // result type"): outside a transaction it is prepared afresh once.
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (attempt == 1 && state && std::strcmp(state, "0A000") == 0 && !inTransaction() &&
            PQstatus(m_connection) == CONNECTION_OK) {
            const std::string deallocate = "DEALLOCATE " + form->name;
            PQclear(PQexec(m_connection, deallocate.c_str()));
            form->session = 0;
            continue;
        }
        throwFailure(result.get());
    }

    const char* command = PQcmdStatus(result.get());
    for (const char* changing : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "}) {
        if (std::strncmp(command, changing, std::strlen(changing)) == 0) {
            m_changes = std::atoi(PQcmdTuples(result.get()));
            break;
        }
    }
    if (!onRow)
        return;

    // The names are kept with the prepared form and read again only when a
    // result's columns differ (a table changed under "SELECT *").
    std::vector<std::string>& names = form->columnNames;
    const int columns = PQnfields(result.get());
    bool sameNames = static_cast<int>(names.size()) == columns;
    for (int index = 0; sameNames && index < columns; ++index)
        sameNames = names[static_cast<std::size_t>(index)] == PQfname(result.get(), index);
    if (!sameNames) {
        names.clear();
        for (int index = 0; index < columns; ++index)
            names.emplace_back(PQfname(result.get(), index));
    }
    RowSource source(result.get(), 0);
    const SqlRow row(source, names);
    const int rows = PQntuples(result.get());
    for (int index = 0; index < rows; ++index) {
        source.moveTo(index);
        onRow(row);
    }
}

void PostgresConnection::execute(std::string_view sql, const SqlParams& params) {
    forEachRow(sql, params, nullptr);
}

bool PostgresConnection::inTransaction() const {
    if (!m_connection)
        return false;
    switch (PQtransactionStatus(m_connection)) {
    case PQTRANS_ACTIVE:
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        return true;
    default:
        return false;
    }
}

} // namespace tolvane
