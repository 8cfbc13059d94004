#pragma once

#include "storage/local_sqlcipher_database.h"

#include <cstdint>
#include <functional>

namespace tolvane::bench {

// Adds the money side to a generated business, through the repository's own
// operations: two or three ledger entries per job (some taxable, some for its
// agency), invoices for most accounts (half of them taxed), and payments for
// most invoices, some overpaid (unapplied credit) and some voided. Dates
// follow each job's creation. jobDone runs after each job's writes.
void generateBilling(LocalSqlCipherDatabase& database, const std::function<void()>& jobDone,
                     std::uint64_t seed = 11);

} // namespace tolvane::bench
