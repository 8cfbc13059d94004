#pragma once

#include <QString>

namespace tolvane {

// The two accounts of a job's ledger: what the customer owes and what the
// paying agency owes. Stored by name.
enum class BillingAccount { customer, agency };

// "customer" or "agency".
QString billingAccountName(BillingAccount account);
// Throws FormatError for any other text.
BillingAccount billingAccountFromName(const QString& name);

} // namespace tolvane
