#pragma once

#include <string>
#include <string_view>
#include <vector>

// The statements that create the schema's tables, indexes and triggers in
// their current form. Each constant is exactly one statement. Tables that
// reached their current form through later column additions are created in
// their first form by the migration step that introduced them instead.
namespace tolvane::schema {

// Abort messages of the triggers; they reach callers inside the engine's error.
inline constexpr std::string_view jobEventOrderingRequiredMessage =
    "job event ordering and authorship required";
inline constexpr std::string_view jobEventAuditAppendOnlyMessage = "job event audit is append-only";
inline constexpr std::string_view issuedInvoiceImmutableMessage = "issued invoice is immutable";
inline constexpr std::string_view issuedInvoiceLinesImmutableMessage =
    "issued invoice lines are immutable";
inline constexpr std::string_view accountingAuditAppendOnlyMessage =
    "accounting audit is append-only";

// Settings and accounts.
extern const std::string_view createApplicationMetadataTable;
extern const std::string_view createLocalRoleTable;
extern const std::string_view createLocalUserTable;
extern const std::string_view createLocalUserLoginNameIndex;

// Customers, saved addresses and jobs.
extern const std::string_view createCustomerNameIndex;
extern const std::string_view createAddressTable;
extern const std::string_view createCustomerServiceAddressTable;
extern const std::string_view createCustomerOneDefaultServiceAddressIndex;
extern const std::string_view createJobCustomerIndex;
extern const std::string_view createJobStatusIndex;
extern const std::string_view createJobContractIdIndex;
extern const std::string_view createJobServiceAddressIndex;
extern const std::string_view createJobBillingAddressIndex;

// Appointments and job history.
extern const std::string_view addAppointmentDispositionColumn;
extern const std::string_view createAppointmentDatePeriodIndex;
extern const std::string_view createAppointmentJobIndex;
extern const std::string_view createJobEventJobOrderIndex;
extern const std::string_view createJobEventAuditTable;
extern const std::string_view createJobEventAuditEventTimeIndex;
extern const std::string createJobEventRequireOrderingOnInsertTrigger;
extern const std::string createJobEventRequireOrderingOnUpdateTrigger;
extern const std::string createJobEventAuditAppendOnlyUpdateTrigger;
extern const std::string createJobEventAuditAppendOnlyDeleteTrigger;

// Billing ledger, invoices, payments and their audit. The invoice, payment
// and audit objects are created only when missing: some older files already
// hold them.
extern const std::string_view createBillingEntryJobDateIndex;
extern const std::string_view addBillingEntryTaxableColumn;
extern const std::string_view createInvoiceTable;
extern const std::string_view createInvoiceJobStateIndex;
extern const std::string_view createInvoicePayerStateIndex;
extern const std::string_view createInvoiceLineTable;
extern const std::string_view createInvoiceLineSourceIndex;
extern const std::string createIssuedInvoiceImmutableUpdateTrigger;
extern const std::string createIssuedInvoiceImmutableDeleteTrigger;
extern const std::string createIssuedInvoiceLineImmutableInsertTrigger;
extern const std::string createIssuedInvoiceLineImmutableUpdateTrigger;
extern const std::string createIssuedInvoiceLineImmutableDeleteTrigger;
extern const std::string_view createAccountPaymentTable;
extern const std::string_view createAccountPaymentPayerDateIndex;
extern const std::string_view createPaymentAllocationTable;
extern const std::string_view createPaymentAllocationInvoiceIndex;
extern const std::string_view createAccountingAuditTable;
extern const std::string_view createAccountingAuditRecordTimeIndex;
extern const std::string createAccountingAuditAppendOnlyUpdateTrigger;
extern const std::string createAccountingAuditAppendOnlyDeleteTrigger;

// All of the invoice, payment and accounting-audit statements above, in the
// order they are created.
std::vector<std::string_view> billingDocumentStatements();

} // namespace tolvane::schema
