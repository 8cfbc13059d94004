#pragma once

// The texts the printed documents show.
namespace tolvane {

inline constexpr auto documentBusinessName = u"Tolvane Services";
inline constexpr auto documentDeviceFailedSentence =
    u"The document could not be drawn on this device.";

inline constexpr auto invoiceNotIssuedSentence = u"Only issued invoices can be printed.";
inline constexpr auto invoiceDocumentHeading = u"INVOICE";
inline constexpr auto invoiceDocumentTitlePrefix = u"Invoice ";
inline constexpr auto invoiceDocumentJobPrefix = u"Job ";
inline constexpr auto invoiceDocumentNamePrefix = u"Invoice-";
inline constexpr auto invoiceBillToHeading = u"Bill to";
inline constexpr auto invoiceActivityHeading = u"Invoice activity";
inline constexpr auto invoiceDateColumn = u"Date";
inline constexpr auto invoiceActivityColumn = u"Activity";
inline constexpr auto invoiceAmountColumn = u"Amount";
inline constexpr auto invoiceRunningBalanceColumn = u"Running balance";
inline constexpr auto invoiceStartingBalanceLabel = u"Starting balance";
inline constexpr auto invoiceTotalLabel = u"Invoice total";
inline constexpr auto invoiceBalanceDueLabel = u"Balance due";

inline constexpr auto reportBusinessHeading = u"TOLVANE SERVICES";
inline constexpr auto reportTitlePrefix = u"Accounting report as of ";
inline constexpr auto reportHeaderPrefix = u"Accounting report - as of ";
// Under the header of a report of a past day: that day, then the printing day.
inline constexpr auto reportPastDayNote = u"Books as they stood at the end of %1, printed on %2.";
inline constexpr auto reportFileNamePrefix = u"Accounting-report-";
inline constexpr auto reportFileNameSuffix = u".pdf";
inline constexpr auto reportReceivablesBox = u"Receivables";
inline constexpr auto reportPostedBox = u"Posted payments";
inline constexpr auto reportUnappliedBox = u"Unapplied credit";
inline constexpr auto reportRevenueBox = u"Revenue";
inline constexpr auto reportCostBox = u"Cost";
inline constexpr auto reportMarginBox = u"Margin";
inline constexpr auto reportReceivablesTitle = u"Open receivables and aging";
inline constexpr auto reportJobsTitle = u"Job profitability and balances";
inline constexpr auto reportNoReceivables = u"No open issued invoices.";
inline constexpr auto reportNoJobs = u"No job accounting activity.";
inline constexpr auto reportOneEntry = u"entry";
inline constexpr auto reportEntries = u"entries";
inline constexpr auto reportAgeSuffix = u" days";

} // namespace tolvane
