/*
 * Builds the customer search as SQL text with its parameters: one parenthesised group of column
 * comparisons per token, joined into a WHERE clause, then an ordering wrapped in the dialect's
 * case-ignoring form.
 */
#include "jobs/customer_search_query.h"
#include "jobs/like_pattern.h"

#include <array>

namespace tolvane {
namespace {

constexpr std::array<std::string_view, 5> searchedColumns{
    "first_name", "last_name", "primary_phone", "secondary_phone", "email"};

} // namespace

SearchStatement customerSearchQuery(const QString& query, const SqlDialect& dialect) {
    SearchStatement search{"SELECT * FROM customer", {}};
    std::string conditions;
    const std::string perToken = "(" + likeComparisons(searchedColumns, dialect) + ")";
    for (const auto& token : searchTokens(query)) {
        appendCondition(conditions, perToken);
        // The pattern is bound once for each of the five columns, so a query of two tokens brings
        // ten parameters, in token order.
        search.params.insert(search.params.end(), searchedColumns.size(),
                             containsLikePattern(token));
    }
    if (!conditions.empty())
        search.sql.append(" WHERE ").append(conditions);
    search.sql.append(" ORDER BY ")
        .append(dialect.orderIgnoringCaseOpen)
        .append("last_name")
        .append(dialect.orderIgnoringCaseClose)
        .append(", ")
        .append(dialect.orderIgnoringCaseOpen)
        .append("first_name")
        .append(dialect.orderIgnoringCaseClose)
        .append(";");
    return search;
}

} // namespace tolvane
