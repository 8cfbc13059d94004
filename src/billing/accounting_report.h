#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace tolvane {

// An issued invoice not yet fully paid, as of the report date.
struct ReceivableReportRow {
    QString invoiceNumber;
    QString jobNumber;
    QString recipientName;
    // "customer" or "agency", as stored.
    QString account;
    QDate issueDate;
    std::int64_t totalCents = 0;
    std::int64_t paidCents = 0;
    // Always above 0.
    std::int64_t outstandingCents = 0;
    // Calendar days from the issue date to the report date, at least 0.
    std::int64_t ageDays = 0;

    bool operator==(const ReceivableReportRow&) const = default;
};

// One job's revenue, cost and balance over all its billing entries.
struct JobAccountingReportRow {
    QString jobNumber;
    QString customerName;
    std::int64_t revenueCents = 0;
    std::int64_t costCents = 0;
    std::int64_t balanceCents = 0;

    bool operator==(const JobAccountingReportRow&) const = default;
};

// The whole business at one date: what is owed and how old it is, what was
// received, and what each job earned. The totals are checked sums.
struct AccountingReportSnapshot {
    QDate asOf;
    // Oldest issue date first, then by invoice number.
    std::vector<ReceivableReportRow> receivables;
    // By job number.
    std::vector<JobAccountingReportRow> jobs;
    // Over posted payments only.
    std::int64_t postedCents = 0;
    std::int64_t unappliedCents = 0;

    std::int64_t receivableCents() const;
    std::int64_t revenueCents() const;
    std::int64_t costCents() const;
    std::int64_t marginCents() const;

    bool operator==(const AccountingReportSnapshot&) const = default;
};

// Whole calendar days from the issue date to the report date, 0 when the
// invoice is dated later. Counted on the calendar, so a daylight-saving change
// between the two never shortens a day.
std::int64_t receivableAgeDays(QDate issueDate, QDate asOf);

// "0-30", "31-60", "61-90" or "91+".
QString agingBucketLabel(std::int64_t ageDays);

} // namespace tolvane
