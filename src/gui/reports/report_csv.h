#pragma once

#include "billing/accounting_report.h"
#include "gui/export/csv_export_button.h"

#include <memory>

namespace tolvane {

// The headings of an exported report that the screen does not show as such.
inline constexpr auto reportCsvAsOfLabel = u"As of";
inline constexpr auto reportCsvInvoiceHeading = u"Invoice";
inline constexpr auto reportCsvRecipientHeading = u"Recipient";
inline constexpr auto reportCsvJobHeading = u"Job";
inline constexpr auto reportCsvAccountHeading = u"Account";
inline constexpr auto reportCsvIssueDateHeading = u"Issue date";
inline constexpr auto reportCsvAgeHeading = u"Age (days)";
inline constexpr auto reportCsvAgingHeading = u"Aging";
inline constexpr auto reportCsvTotalHeading = u"Total";
inline constexpr auto reportCsvPaidHeading = u"Paid";
inline constexpr auto reportCsvOutstandingHeading = u"Outstanding";
inline constexpr auto reportCsvCustomerHeading = u"Customer";
inline constexpr auto reportCsvBalanceHeading = u"Balance";
inline constexpr auto reportCsvFileNameSuffix = u".csv";

// The report as tables one after another, each after an empty record: the
// report date, the six totals, the open receivables and every job's figures,
// each table under its title and headings. Offered as
// "Accounting-report-<date>.csv".
CsvExport accountingReportCsvExport(std::shared_ptr<const AccountingReportSnapshot> report);

} // namespace tolvane
