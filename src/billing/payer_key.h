#pragma once

#include "billing/billing_account.h"

#include <QString>

#include <optional>

namespace tolvane {

// Who pays an account of a job; invoices and payments are grouped by it across
// jobs. "customer:" and the customer id, or "agency:" and the job's trimmed,
// lower-cased contract source.
QString payerKey(BillingAccount account, const QString& customerId, const QString& contractSource);

// The agency key of a job, or none when the job names no agency.
std::optional<QString> agencyPayerKey(const QString& contractSource);

} // namespace tolvane
