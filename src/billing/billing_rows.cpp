/*
 * Turns database rows into billing records by column name, and a ledger entry back into statement
 * parameters. The ledger store hands the entry and invoice readers to its queries, and a stored
 * invoice also carries the audit image of its row. Columns read through the optional getters may
 * be null and stay empty in the record. Taxable flags are written as 1 or 0, dates and instants as
 * text, and amounts as whole cents.
 */
#include "billing/billing_rows.h"
#include "billing/accounting_audit.h"
#include "storage/calendar_date.h"

namespace tolvane {
namespace {

// Null means no date and is passed on as nullopt; text that is present must still parse.
std::optional<QDate> optionalDate(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return parseDateText(*text);
}

} // namespace

BillingEntry billingEntryFromRow(const SqlRow& row) {
    BillingEntry entry;
    entry.entryId = row.text("entry_id");
    entry.jobId = row.text("job_id");
    entry.entryDate = parseDateText(row.text("entry_date"));
    entry.account = billingAccountFromName(row.text("account"));
    entry.category = row.text("category");
    entry.description = row.text("description");
    entry.amountCents = row.integer("amount_cents");
    entry.costCents = row.integer("cost_cents");
    entry.reference = row.text("reference");
    entry.createdAt = row.instant("created_at");
    entry.updatedAt = row.instant("updated_at");
    // Exactly 1 means taxable; any other integer reads as false.
    entry.taxable = row.integer("taxable") == 1;
    return entry;
}

// The order is fixed by the column list of the insert statements, which bind by position: taxable
// comes last, after both instants, though the struct holds it before them. Two swapped amounts
// would bind just as well, so change both places together.
SqlParams billingEntryRowValues(const BillingEntry& entry) {
    return {entry.entryId,
            entry.jobId,
            dateText(entry.entryDate),
            billingAccountName(entry.account),
            entry.category,
            entry.description,
            entry.amountCents,
            entry.costCents,
            entry.reference,
            instantText(entry.createdAt),
            instantText(entry.updatedAt),
            std::int64_t(entry.taxable ? 1 : 0)};
}

JobInvoice invoiceFromRow(const SqlRow& row) {
    JobInvoice invoice;
    invoice.invoiceId = row.text("invoice_id");
    invoice.jobId = row.text("job_id");
    invoice.account = billingAccountFromName(row.text("account"));
    invoice.payerKey = row.text("payer_key");
    invoice.state = invoiceStateFromName(row.text("state"));
    // Number, tax entry, issue date, issuer and issue instant may be null, so code using the
    // record must check them first.
    invoice.invoiceNumber = row.optionalText("invoice_number");
    invoice.invoiceTaxEntryId = row.optionalText("invoice_tax_entry_id");
    invoice.issueDate = optionalDate(row.optionalText("issue_date"));
    invoice.taxRateBasisPoints = row.integer("tax_rate_basis_points");
    invoice.subtotalCents = row.integer("subtotal_cents");
    invoice.taxCents = row.integer("tax_cents");
    invoice.totalCents = row.integer("total_cents");
    invoice.recipientName = row.text("recipient_name");
    invoice.recipientAddress1 = row.text("recipient_address_1");
    invoice.recipientAddress2 = row.text("recipient_address_2");
    invoice.recipientCity = row.text("recipient_city");
    invoice.recipientState = row.text("recipient_state");
    invoice.recipientPostalCode = row.text("recipient_postal_code");
    invoice.createdByUserId = row.text("created_by_user_id");
    invoice.issuedByUserId = row.optionalText("issued_by_user_id");
    invoice.createdAt = row.instant("created_at");
    invoice.updatedAt = row.instant("updated_at");
    invoice.issuedAt = row.optionalInstant("issued_at");
    return invoice;
}

// Both parts come from the same row, so the image matches the record; read it before changing the
// row if it is to serve as the before state.
StoredInvoice storedInvoiceFromRow(const SqlRow& row) {
    return StoredInvoice{invoiceFromRow(row), auditRowImage(row)};
}

InvoiceLine invoiceLineFromRow(const SqlRow& row) {
    InvoiceLine line;
    line.lineId = row.text("line_id");
    line.invoiceId = row.text("invoice_id");
    line.sourceEntryId = row.text("source_entry_id");
    line.position = row.integer("position");
    line.category = row.text("category");
    line.description = row.text("description");
    line.amountCents = row.integer("amount_cents");
    line.taxable = row.integer("taxable") == 1;
    line.taxCents = row.integer("tax_cents");
    // Required, so a null date, as an outer join without a match would return, fails the read.
    line.entryDate = parseDateText(row.text("entry_date"));
    return line;
}

InvoicePaymentHistory invoicePaymentFromRow(const SqlRow& row) {
    InvoicePaymentHistory payment;
    payment.paymentId = row.text("payment_id");
    payment.createdAt = row.instant("created_at");
    payment.reference = row.text("reference");
    // The share allocated to the invoice, so a query must not return the payment's whole amount
    // under this name.
    payment.amountCents = row.integer("amount_cents");
    return payment;
}

AccountPayment paymentFromRow(const SqlRow& row) {
    AccountPayment payment;
    payment.paymentId = row.text("payment_id");
    payment.payerKey = row.text("payer_key");
    payment.account = billingAccountFromName(row.text("account"));
    payment.amountCents = row.integer("amount_cents");
    payment.unappliedCents = row.integer("unapplied_cents");
    payment.reference = row.text("reference");
    payment.state = accountPaymentStateFromName(row.text("state"));
    payment.createdByUserId = row.text("created_by_user_id");
    payment.createdAt = row.instant("created_at");
    // May be null, like the voiding instant below, whereas the creating user is required.
    payment.voidedByUserId = row.optionalText("voided_by_user_id");
    payment.voidedAt = row.optionalInstant("voided_at");
    return payment;
}

PaymentAllocation allocationFromRow(const SqlRow& row) {
    PaymentAllocation allocation;
    allocation.allocationId = row.text("allocation_id");
    allocation.paymentId = row.text("payment_id");
    allocation.invoiceId = row.text("invoice_id");
    allocation.amountCents = row.integer("amount_cents");
    allocation.generatedEntryId = row.text("generated_entry_id");
    // Required here although invoiceFromRow accepts null in the same column, so an allocation
    // joined to an invoice without a number throws.
    allocation.invoiceNumber = row.text("invoice_number");
    allocation.jobId = row.text("job_id");
    return allocation;
}

} // namespace tolvane
