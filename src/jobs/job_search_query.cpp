#include "jobs/job_search_query.h"
#include "jobs/like_pattern.h"

#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

constexpr std::array<std::string_view, 15> jobAndCustomerColumns{
    "j.contract_source",
    "j.contract_id",
    "j.contract_authorization",
    "j.appliance_type",
    "j.appliance_brand",
    "j.appliance_model",
    "j.appliance_serial_number",
    "j.reported_problem",
    "j.current_status",
    "c.first_name",
    "c.last_name",
    "c.first_name || ' ' || c.last_name",
    "c.primary_phone",
    "c.secondary_phone",
    "c.email",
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
    jobAndCustomerColumns.size() + serviceAddressColumns.size();

std::string tokenCondition(JobAddressSearchScope scope) {
    return "(j.job_number = ? COLLATE NOCASE OR j.original_job_number = ? COLLATE NOCASE OR " +
           likeComparisons(jobAndCustomerColumns) + " OR " +
           likeComparisons(scope == JobAddressSearchScope::service ? serviceAddressColumns
                                                                   : billingAddressColumns) +
           ")";
}

} // namespace

SearchStatement jobSearchQuery(const QString& query, JobAddressSearchScope scope,
                               std::optional<int> statusCode) {
    SearchStatement search{std::string(selectAndJoins), {}};
    std::string conditions;
    const std::string perToken = tokenCondition(scope);
    for (const auto& token : searchTokens(query)) {
        appendCondition(conditions, perToken);
        search.params.insert(search.params.end(), {token, token});
        search.params.insert(search.params.end(), likeComparisonsPerToken,
                             containsLikePattern(token));
    }
    if (statusCode) {
        appendCondition(conditions, "j.current_status = ?");
        search.params.emplace_back(std::int64_t{*statusCode});
    }
    if (!conditions.empty())
        search.sql.append(" WHERE ").append(conditions);
    search.sql += " ORDER BY j.created_at DESC;";
    return search;
}

} // namespace tolvane
