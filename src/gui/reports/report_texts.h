#pragma once

// The texts of the Reports section.
namespace tolvane {

inline constexpr auto reportsHeading = u"Accounting reports";
inline constexpr auto reportsLine =
    u"Current receivables, payments, revenue, costs, and job balances.";
inline constexpr auto refreshText = u"Refresh";
inline constexpr auto printReportText = u"Print report";
inline constexpr auto reportDateLabel = u"Report date";
inline constexpr auto loadingReportsLabel = u"Loading accounting reports";
inline constexpr auto reportsNotLoadedMessage = u"Accounting reports could not be loaded.";
inline constexpr auto receivableTitleInfix = u" · ";
inline constexpr auto receivableInvoicePrefix = u"Invoice ";
inline constexpr auto reportJobPrefix = u"Job ";
inline constexpr auto jobRevenuePrefix = u"Revenue ";
inline constexpr auto jobCostInfix = u" · Cost ";
inline constexpr auto jobMarginInfix = u" · Margin ";

} // namespace tolvane
