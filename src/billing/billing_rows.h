#pragma once

#include "billing/account_payment.h"
#include "billing/billing_entry.h"
#include "billing/job_invoice.h"
#include "storage/sqlite_connection.h"

namespace tolvane {

// The one mapping between billing records and their rows. Readers take the
// columns in table order; a null in a required column, an unknown account or
// state, or a date that does not parse throws, failing the whole read.

BillingEntry billingEntryFromRow(const SqlRow& row);
// All twelve columns of billing_entry in table order.
SqlParams billingEntryRowValues(const BillingEntry& entry);

// The invoice row alone; lines and payments are read separately.
JobInvoice invoiceFromRow(const SqlRow& row);
// An invoice row with its audit image, for the changes that audit it.
struct StoredInvoice {
    JobInvoice invoice;
    QString image;
};
StoredInvoice storedInvoiceFromRow(const SqlRow& row);

// An invoice_line row with its source entry's "entry_date".
InvoiceLine invoiceLineFromRow(const SqlRow& row);
// "payment_id", "created_at", "reference" and the allocated "amount_cents".
InvoicePaymentHistory invoicePaymentFromRow(const SqlRow& row);

// The account_payment row alone; allocations are read separately.
AccountPayment paymentFromRow(const SqlRow& row);
// A payment_allocation row with its invoice's "invoice_number" and "job_id".
PaymentAllocation allocationFromRow(const SqlRow& row);

} // namespace tolvane
