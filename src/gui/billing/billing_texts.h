/*
 * Holds the fixed English wording for a job's billing page: its headings, buttons, rows,
 * confirmations, notices and dialog messages. Each constant is a pointer to a null-terminated
 * UTF-16 literal, so it carries no length and two of them cannot be joined with a plus until one
 * has become a string type. Pieces meant to stand beside a value hold their own spaces and
 * punctuation, so trimming one runs words together on screen. The middle dot is outside ASCII, so
 * the compiler must read the source in the encoding it is saved in.
 */
#pragma once

namespace tolvane {

// The billing screen.
inline constexpr auto billingTitlePrefix = u"Billing · ";
inline constexpr auto billingNotLoadedMessage = u"Billing entries could not be loaded.";
// These labels number seven, as do the slots in each of BillingScreen's two figure arrays; an
// added figure needs both arrays to grow.
inline constexpr auto customerFigureLabel = u"Customer: ";
inline constexpr auto agencyFigureLabel = u"Agency: ";
inline constexpr auto creditsFigureLabel = u"Payments/credits: ";
inline constexpr auto costFigureLabel = u"Cost: ";
inline constexpr auto revenueFigureLabel = u"Revenue: ";
inline constexpr auto marginFigureLabel = u"Margin: ";
inline constexpr auto outstandingFigureLabel = u"Outstanding: ";
inline constexpr auto addEntryText = u"Add entry";
inline constexpr auto quickBillText = u"Quick Bill";
inline constexpr auto quickPayText = u"Quick Pay";
inline constexpr auto quickAgencyPayText = u"Quick Agency Pay";
// A category rather than a caption, the kind of value openEntryDialog takes as its initial
// category. Check what it is matched against before rewording it.
inline constexpr auto quickBillCategory = u"Service Charge";
inline constexpr auto paymentsHeading = u"Payments";
inline constexpr auto noPaymentsText = u"No posted payments.";
inline constexpr auto invoicesHeading = u"Invoices";
inline constexpr auto generateCustomerInvoiceText = u"Generate customer invoice";
inline constexpr auto generateAgencyInvoiceText = u"Generate agency invoice";
inline constexpr auto noInvoicesText = u"No invoices.";
inline constexpr auto entriesHeading = u"Entries";
inline constexpr auto noEntriesText = u"No billing entries.";

// Payment rows.
inline constexpr auto paymentTitleSuffix = u" payment";
inline constexpr auto appliedPrefix = u"Applied: ";
// Brings its own separator, so the applied part can stand alone without a stray dot. With 30 and
// 20 the two read "Applied: 30 · Unapplied: 20".
inline constexpr auto unappliedPrefix = u" · Unapplied: ";
inline constexpr auto voidPaymentText = u"Void payment";
inline constexpr auto voidPaymentTitle = u"Void payment?";
// Adjacent literals join with nothing between them, so the space that ends the first piece must
// stay.
inline constexpr auto voidPaymentExplanation =
    u"The payment and allocations will remain in history. Reversing ledger entries will restore "
    u"the affected invoice balances.";
inline constexpr auto keepPaymentText = u"Keep payment";

// Invoice cards.
inline constexpr auto invoiceDraftSuffix = u" invoice draft";
inline constexpr auto invoiceNumberInfix = u" invoice ";
inline constexpr auto invoiceTotalInfix = u" · Total ";
inline constexpr auto issueInvoiceText = u"Issue invoice";
inline constexpr auto deleteDraftText = u"Delete draft";
inline constexpr auto viewInvoiceText = u"View invoice";
inline constexpr auto printInvoiceText = u"Print invoice";
inline constexpr auto taxRowTitle = u"Tax";
inline constexpr auto taxableMark = u" · Taxable";
inline constexpr auto invoiceActivityTitle = u"Invoice activity";
inline constexpr auto startingBalanceTitle = u"Starting balance";
inline constexpr auto balanceDueTitle = u"Balance due";
inline constexpr auto issueInvoiceTitle = u"Issue invoice?";
inline constexpr auto issueInvoiceExplanation =
    u"Issuing assigns a permanent checked invoice number. The invoice and its lines cannot be "
    u"changed afterward.";
inline constexpr auto keepDraftText = u"Keep draft";
inline constexpr auto invoicePrintCanceledMessage = u"The invoice print job was canceled.";
// Ends in a colon and a space because the failure's own text follows, while the canceled message
// is complete by itself.
inline constexpr auto invoicePrintFailedPrefix = u"The invoice could not be printed: ";

// Entry cards.
inline constexpr auto lockedByInvoiceText = u"Locked by issued invoice; use an adjustment.";
inline constexpr auto referencePrefix = u"Reference: ";
inline constexpr auto deleteEntryText = u"Delete entry";
inline constexpr auto deleteEntryTitle = u"Delete billing entry?";
inline constexpr auto deleteEntrySuffix = u" will be removed.";
inline constexpr auto keepEntryText = u"Keep";
inline constexpr auto deleteEntryConfirmText = u"Delete";

// Notices.
inline constexpr auto customerNoticeWord = u"Customer";
inline constexpr auto agencyNoticeWord = u"Agency";
// With 50 paid and 30 of it applied, the pieces join as "Customer payment recorded: 50. Applied
// 30; unapplied 20".
inline constexpr auto paymentRecordedInfix = u" payment recorded: ";
inline constexpr auto paymentAppliedInfix = u". Applied ";
inline constexpr auto paymentUnappliedInfix = u"; unapplied ";
inline constexpr auto invoiceNoticePrefix = u"Invoice ";
inline constexpr auto invoiceGeneratedSuffix = u" generated.";
inline constexpr auto invoiceIssuedSuffix = u" issued.";

// The entry dialog.
inline constexpr auto addBillingEntryTitle = u"Add billing entry";
inline constexpr auto editBillingEntryTitle = u"Edit billing entry";
inline constexpr auto categoryLabel = u"Category";
inline constexpr auto accountLabel = u"Account";
inline constexpr auto amountLabel = u"Amount (dollars)";
inline constexpr auto costLabel = u"Internal cost (dollars)";
inline constexpr auto descriptionLabel = u"Description";
inline constexpr auto referenceLabel = u"Reference";
inline constexpr auto taxableLabel = u"Taxable";
inline constexpr auto entryDateLabel = u"Entry date";
inline constexpr auto entryDateHelp = u"Entry date";
inline constexpr auto saveText = u"Save";
// One message covers both the amount and the cost. Its wording rules out only a zero amount, not a
// negative one, unlike the payment message further down.
inline constexpr auto invalidAmountMessage = u"Enter a non-zero amount and a valid cost.";
inline constexpr auto explanationRequiredMessage =
    u"Enter a description or reference for this refund or adjustment.";

// The payment dialog.
inline constexpr auto recordPaymentTitlePrefix = u"Record ";
inline constexpr auto recordPaymentText = u"Record payment";
inline constexpr auto invalidPaymentMessage = u"Enter a payment amount greater than zero.";

// The tax rate dialog.
inline constexpr auto createDraftTitlePrefix = u"Create ";
inline constexpr auto taxRateLabel = u"Tax rate (%)";
inline constexpr auto createDraftText = u"Create draft";
// Both ends count as valid in this wording. The user types percent but createInvoice takes basis
// points, so 8.25 percent is 825 and the range is 0 to 10000.
inline constexpr auto invalidTaxRateMessage = u"Enter a tax rate from 0 through 100 percent.";

} // namespace tolvane
