#pragma once

#include "jobs/customer.h"
#include "storage/instant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvane {

// One row of the job table, fields in the column order of its save. The job
// keeps its own copies of the service and billing address text.
struct Job {
    QString job_id;
    QString customer_id;
    QString job_number;
    QString original_job_number;
    QString entry_source;
    int current_status = 1;
    QString service_address_1;
    QString service_address_2;
    QString service_address_3;
    QString service_city;
    QString service_state;
    QString service_postal_code;
    std::optional<QString> billing_address_id;
    QString billing_address_1;
    QString billing_address_2;
    QString billing_address_3;
    QString billing_city;
    QString billing_state;
    QString billing_postal_code;
    QString contract_source;
    QString contract_id;
    QString contract_authorization;
    std::optional<std::int64_t> contract_limit_cents;
    std::optional<std::int64_t> contract_deductible_cents;
    QString contract_deductible_type;
    QString contract_charge_type;
    QString contract_notes;
    QString appliance_type;
    QString appliance_brand;
    QString appliance_model;
    QString appliance_serial_number;
    QString reported_problem;
    QString notes;
    Instant created_at;
    Instant updated_at;
    QString service_address_id;

    bool operator==(const Job&) const = default;
};

// A job as listed: the job with its customer.
struct JobSearchResult {
    Job job;
    Customer customer;

    bool operator==(const JobSearchResult&) const = default;
};

// Which of the job's two address copies a search matches and a list shows.
enum class JobAddressSearchScope { service, billing };

// "JobAddressSearchScope.service" or "JobAddressSearchScope.billing".
QString jobAddressSearchScopeText(JobAddressSearchScope scope);

} // namespace tolvane
