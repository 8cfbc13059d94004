/*
 * Splits a typed query into words and joins SQL pieces, putting a separator only before a piece
 * that follows another.
 */
#include "jobs/search_statement.h"

namespace tolvane {

QStringList searchTokens(const QString& query) {
    QStringList tokens;
    qsizetype start = 0;
    // Runs one step past the end so that the last word is closed too. With two spaces, "ab  c"
    // gives "ab" at index 2, an empty piece at 3, which is dropped, and "c" at 5.
    for (qsizetype index = 0; index <= query.size(); ++index) {
        if (index < query.size() && !query.at(index).isSpace())
            continue;
        if (index > start)
            tokens << query.sliced(start, index - start);
        start = index + 1;
    }
    return tokens;
}

std::string likeComparisons(std::span<const std::string_view> columns, const SqlDialect& dialect) {
    std::string comparisons;
    for (const auto column : columns) {
        if (!comparisons.empty())
            comparisons += " OR ";
        comparisons.append(column).append(dialect.containsIgnoringCaseClose);
    }
    return comparisons;
}

void appendCondition(std::string& conditions, std::string_view condition) {
    if (!conditions.empty())
        conditions += " AND ";
    conditions += condition;
}

} // namespace tolvane
