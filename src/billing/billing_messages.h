#pragma once

// The sentences of the state errors the billing operations raise; screens show
// them after "Bad state: ".
namespace tolvane {

inline constexpr auto generatedEntryRewriteSentence =
    u"Invoice tax and allocated payment entries cannot be rewritten.";
inline constexpr auto generatedEntryDeleteSentence =
    u"Invoice tax and allocated payment entries cannot be deleted.";
inline constexpr auto issuedEntryChangeSentence =
    u"This entry is part of an issued invoice and cannot be changed. Enter an adjustment instead.";
inline constexpr auto issuedEntryDeleteSentence =
    u"This entry is part of an issued invoice and cannot be deleted.";
// A change of an opened entry refused because another desk wrote the entry
// (or removed it) after it was read.
inline constexpr auto entryChangedElsewhereSentence =
    u"This entry was changed at another desk. Reload it to see the changes.";
inline constexpr auto draftEntryAccountMoveSentence =
    u"Delete the draft invoice before moving this entry to another account.";

inline constexpr auto invoiceJobNotFoundSentence = u"The invoice job was not found.";
inline constexpr auto noUninvoicedEntriesSentence =
    u"There are no uninvoiced entries for this account.";
inline constexpr auto noAgencySentence = u"The job has no agency for an agency payment.";
inline constexpr auto invoiceDraftMissingSentence =
    u"This invoice draft no longer exists. Refresh Billing and create a new invoice if charges "
    u"remain.";
inline constexpr auto draftBillsBilledEntrySentence =
    u"This invoice draft bills entries that are already invoiced or that the system made. "
    u"Delete the draft and create a new invoice.";
inline constexpr auto invoiceNumbersExhaustedSentence =
    u"The invoice numbers have reached their largest possible value.";

inline constexpr auto paymentJobNotFoundSentence = u"The payment job was not found.";
inline constexpr auto postedPaymentNotFoundSentence = u"The posted payment was not found.";

} // namespace tolvane
