#pragma once

#include "billing/billing_account.h"
#include "storage/instant.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

// A draft may still change; an issued invoice never does. Stored by name.
enum class InvoiceState { draft, issued };

QString invoiceStateName(InvoiceState state);
// Throws FormatError for any other text.
InvoiceState invoiceStateFromName(const QString& name);

// One line of an invoice (an invoice_line row), with its source entry's
// current date.
struct InvoiceLine {
    QString lineId;               // line_id
    QString invoiceId;            // invoice_id
    QString sourceEntryId;        // source_entry_id
    QDate entryDate;              // entry_date of the source entry
    std::int64_t position = 0;    // position, from 0 in generation order
    QString category;             // category
    QString description;          // description
    std::int64_t amountCents = 0; // amount_cents
    bool taxable = false;         // taxable
    std::int64_t taxCents = 0;    // tax_cents

    bool operator==(const InvoiceLine&) const = default;
};

// One posted payment's application to an invoice.
struct InvoicePaymentHistory {
    QString paymentId;            // account_payment.payment_id
    Instant createdAt;            // account_payment.created_at
    QString reference;            // account_payment.reference
    std::int64_t amountCents = 0; // payment_allocation.amount_cents

    bool operator==(const InvoicePaymentHistory&) const = default;
};

// An invoice (an invoice row) with its lines and the posted payments applied
// to it.
struct JobInvoice {
    QString invoiceId;                                 // invoice_id
    QString jobId;                                     // job_id
    BillingAccount account = BillingAccount::customer; // account
    QString payerKey;                                  // payer_key
    InvoiceState state = InvoiceState::draft;          // state
    std::optional<QString> invoiceNumber;              // invoice_number
    std::optional<QDate> issueDate;                    // issue_date
    std::int64_t taxRateBasisPoints = 0;               // tax_rate_basis_points
    std::int64_t subtotalCents = 0;                    // subtotal_cents
    std::int64_t taxCents = 0;                         // tax_cents
    std::int64_t totalCents = 0;                       // total_cents
    QString recipientName;                             // recipient_name
    QString recipientAddress1;                         // recipient_address_1
    QString recipientAddress2;                         // recipient_address_2
    QString recipientCity;                             // recipient_city
    QString recipientState;                            // recipient_state
    QString recipientPostalCode;                       // recipient_postal_code
    QString createdByUserId;                           // created_by_user_id
    std::optional<QString> issuedByUserId;             // issued_by_user_id
    Instant createdAt;                                 // created_at
    Instant updatedAt;                                 // updated_at
    std::optional<Instant> issuedAt;                   // issued_at
    std::optional<QString> invoiceTaxEntryId;          // invoice_tax_entry_id
    std::vector<InvoiceLine> lines;
    // Empty for an invoice without a number.
    std::vector<InvoicePaymentHistory> payments;

    // The sum of the payments applied; checked.
    std::int64_t paymentsReceivedCents() const;
    // The total less the payments received; checked.
    std::int64_t balanceDueCents() const;

    bool operator==(const JobInvoice&) const = default;
};

} // namespace tolvane
