#include "jobs/job_search_query.h"
#include "jobs/like_pattern.h"

#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// The status code is compared as text, between the job's and the customer's
// columns.
constexpr std::array<std::string_view, 8> jobColumns{
    "j.contract_source", "j.contract_id",     "j.contract_authorization",  "j.appliance_type",
    "j.appliance_brand", "j.appliance_model", "j.appliance_serial_number", "j.reported_problem",
};
constexpr std::string_view statusColumn = "j.current_status";
constexpr std::array<std::string_view, 6> customerColumns{
    "c.first_name",    "c.last_name",       "c.first_name || ' ' || c.last_name",
    "c.primary_phone", "c.secondary_phone", "c.email",
};

constexpr std::array<std::string_view, 6> serviceAddressColumns{
    "j.service_address_1", "j.service_address_2", "j.service_address_3",
    "j.service_city",      "j.service_state",     "j.service_postal_code",
};

constexpr std::array<std::string_view, 6> billingAddressColumns{
    "j.billing_address_1", "j.billing_address_2", "j.billing_address_3",
    "j.billing_city",      "j.billing_state",     "j.billing_postal_code",
};

constexpr std::string_view selectAndJoins =
    "SELECT j.*,"
    " c.customer_id AS c_customer_id, c.first_name AS c_first_name,"
    " c.last_name AS c_last_name, c.primary_phone AS c_primary_phone,"
    " c.secondary_phone AS c_secondary_phone, c.email AS c_email,"
    " c.created_at AS c_created_at, c.updated_at AS c_updated_at,"
    " c.billing_address_id AS c_billing_address_id,"
    " sa.address_id AS sa_address_id, sa.address_line_1 AS sa_address_line_1,"
    " sa.address_line_2 AS sa_address_line_2, sa.address_line_3 AS sa_address_line_3,"
    " sa.city AS sa_city, sa.state AS sa_state, sa.postal_code AS sa_postal_code,"
    " sa.created_at AS sa_created_at, sa.updated_at AS sa_updated_at,"
    " ba.address_id AS ba_address_id, ba.address_line_1 AS ba_address_line_1,"
    " ba.address_line_2 AS ba_address_line_2, ba.address_line_3 AS ba_address_line_3,"
    " ba.city AS ba_city, ba.state AS ba_state, ba.postal_code AS ba_postal_code,"
    " ba.created_at AS ba_created_at, ba.updated_at AS ba_updated_at"
    " FROM job j JOIN customer c ON c.customer_id = j.customer_id"
    " LEFT JOIN address sa ON sa.address_id = j.service_address_id"
    " LEFT JOIN address ba ON ba.address_id = c.billing_address_id";

constexpr std::size_t likeComparisonsPerToken =
    jobColumns.size() + 1 + customerColumns.size() + serviceAddressColumns.size();

std::string equalIgnoringCase(std::string_view column, const SqlDialect& dialect) {
    return std::string(dialect.equalIgnoringCaseOpen)
        .append(column)
        .append(dialect.equalIgnoringCaseClose);
}

std::string tokenCondition(JobAddressSearchScope scope, const SqlDialect& dialect) {
    const std::string status = std::string(statusColumn).append(dialect.integerAsText);
    const std::array<std::string_view, 1> statusAsText{status};
    return "(" + equalIgnoringCase("j.job_number", dialect) + " OR " +
           equalIgnoringCase("j.original_job_number", dialect) + " OR " +
           likeComparisons(jobColumns, dialect) + " OR " + likeComparisons(statusAsText, dialect) +
           " OR " + likeComparisons(customerColumns, dialect) + " OR " +
           likeComparisons(scope == JobAddressSearchScope::service ? serviceAddressColumns
                                                                   : billingAddressColumns,
                           dialect) +
           ")";
}

// A token the trigram index finds every match of: three characters or more
// as the engine counts them (code points of its UTF-8), and no NUL, which
// ends the text both the index's query and LIKE read.
bool isIndexedToken(const QString& token) {
    if (token.contains(QChar(u'\0')))
        return false;
    qsizetype characters = 0;
    for (const char byte : token.toUtf8()) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++characters;
    }
    return characters >= 3;
}

QStringList indexedTokens(const QStringList& tokens) {
    QStringList indexed;
    for (const QString& token : tokens) {
        if (isIndexedToken(token))
            indexed << token;
    }
    return indexed;
}

// The index's query: each token as a quoted string, so that nothing the user
// typed reads as an operator, in the job's own text or the scope's address
// copy. The index folds case more widely than LIKE does and so finds a few
// jobs too many; the token conditions drop them.
QString fullTextQuery(const QStringList& tokens, JobAddressSearchScope scope) {
    const QString columns = scope == JobAddressSearchScope::service
                                ? u"{job_text service_text} : "_s
                                : u"{job_text billing_text} : "_s;
    QStringList phrases;
    for (QString token : tokens)
        phrases << columns + u'"' + token.replace(u'"', u"\"\""_s) + u'"';
    return phrases.join(u" AND "_s);
}

// Where the statement takes its jobs from, before the token conditions.
struct JobSource {
    // Joined in front of the token conditions; empty for none.
    std::string condition;
    SqlParams params;
    std::string_view statusCondition;
};

// Every job, or every job of the status through its index.
JobSource everyJob() {
    return {{}, {}, "j.current_status = ?"};
}

// The jobs that can match every indexed token: those the index finds with all
// of them, and those numbered with one of them, which may hold it nowhere
// else. The status is only checked on them ("+" keeps the engine from reading
// every job of the status through its index instead).
JobSource fileIndexCandidates(const QStringList& indexed, JobAddressSearchScope scope) {
    JobSource source{
        "j.job_id IN (SELECT job_id FROM job_search_text WHERE job_search_text MATCH ?",
        {fullTextQuery(indexed, scope)},
        "+j.current_status = ?"};
    for (const QString& token : indexed) {
        source.condition += " UNION ALL SELECT job_id FROM job WHERE job_number = ? COLLATE NOCASE"
                            " UNION ALL SELECT job_id FROM job WHERE original_job_number = ?"
                            " COLLATE NOCASE";
        source.params.insert(source.params.end(), {token, token});
    }
    source.condition += ")";
    return source;
}

// The same on the server, whose search text is a plain table with a trigram
// index: each token as a pattern in the job's text or the scope's address
// copy. The index folds case more widely than the comparison and so finds a
// few rows too many; the comparison decides.
JobSource serverIndexCandidates(const QStringList& indexed, JobAddressSearchScope scope) {
    const std::string_view addressText = scope == JobAddressSearchScope::service
                                             ? "service_text ILIKE ? ESCAPE '\\'"
                                             : "billing_text ILIKE ? ESCAPE '\\'";
    JobSource source{
        "j.job_id IN (SELECT job_id FROM job_search_text WHERE ", {}, "+j.current_status = ?"};
    std::string tokens;
    for (const QString& token : indexed) {
        appendCondition(tokens,
                        std::string("(job_text ILIKE ? ESCAPE '\\' OR ").append(addressText) + ")");
        const QString pattern = containsLikePattern(token);
        source.params.insert(source.params.end(), {pattern, pattern});
    }
    source.condition += tokens;
    for (const QString& token : indexed) {
        source.condition += " UNION ALL SELECT job_id FROM job WHERE " +
                            equalIgnoringCase("job_number", postgresDialect) +
                            " UNION ALL SELECT job_id FROM job WHERE " +
                            equalIgnoringCase("original_job_number", postgresDialect);
        source.params.insert(source.params.end(), {token, token});
    }
    source.condition += ")";
    return source;
}

// The one choice between the engines' lookups in the search text.
JobSource indexCandidates(const QStringList& indexed, JobAddressSearchScope scope,
                          const SqlDialect& dialect) {
    return dialect.engine == DatabaseEngine::postgresql ? serverIndexCandidates(indexed, scope)
                                                        : fileIndexCandidates(indexed, scope);
}

SearchStatement jobSearch(const JobSource& source, const QStringList& tokens,
                          JobAddressSearchScope scope, std::optional<int> statusCode,
                          const JobSearchRange& range, const SqlDialect& dialect) {
    SearchStatement search{std::string(selectAndJoins), source.params};
    std::string conditions = source.condition;
    const std::string perToken = tokenCondition(scope, dialect);
    for (const auto& token : tokens) {
        appendCondition(conditions, perToken);
        search.params.insert(search.params.end(), {token, token});
        search.params.insert(search.params.end(), likeComparisonsPerToken,
                             containsLikePattern(token));
    }
    if (statusCode) {
        appendCondition(conditions, source.statusCondition);
        search.params.emplace_back(std::int64_t{*statusCode});
    }
    // A page goes on after the last job of the one before it: the key, not an
    // offset, so that no job is read twice or skipped, and the engine can
    // start there in an index of the order.
    if (range.after) {
        appendCondition(conditions, "(j.created_at, j.job_id) < (?, ?)");
        search.params.insert(search.params.end(), {range.after->created_at, range.after->job_id});
    }
    if (!conditions.empty())
        search.sql.append(" WHERE ").append(conditions);
    // The job identifier breaks ties in creation time: a total order is the
    // same in every read and leaves no doubt where a page ends.
    search.sql += " ORDER BY j.created_at DESC, j.job_id DESC";
    if (range.limit) {
        search.sql += " LIMIT ?";
        search.params.emplace_back(static_cast<std::int64_t>(*range.limit));
    }
    search.sql += ';';
    return search;
}

} // namespace

SearchStatement jobSearchQuery(const QString& query, JobAddressSearchScope scope,
                               std::optional<int> statusCode, const JobSearchRange& range,
                               const SqlDialect& dialect) {
    const QStringList tokens = searchTokens(query);
    const QStringList indexed = indexedTokens(tokens);
    // The one choice between the two statements.
    return jobSearch(indexed.isEmpty() ? everyJob() : indexCandidates(indexed, scope, dialect),
                     tokens, scope, statusCode, range, dialect);
}

SearchStatement scanningJobSearchQuery(const QString& query, JobAddressSearchScope scope,
                                       std::optional<int> statusCode, const JobSearchRange& range,
                                       const SqlDialect& dialect) {
    return jobSearch(everyJob(), searchTokens(query), scope, statusCode, range, dialect);
}

} // namespace tolvane
