#include "billing/accounting_report.h"
#include "money/money.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {

std::int64_t AccountingReportSnapshot::receivableCents() const {
    return sumCents(receivables, &ReceivableReportRow::outstandingCents);
}

std::int64_t AccountingReportSnapshot::revenueCents() const {
    return sumCents(jobs, &JobAccountingReportRow::revenueCents);
}

std::int64_t AccountingReportSnapshot::costCents() const {
    return sumCents(jobs, &JobAccountingReportRow::costCents);
}

std::int64_t AccountingReportSnapshot::marginCents() const {
    return subtractCents(revenueCents(), costCents());
}

std::int64_t receivableAgeDays(QDate issueDate, QDate asOf) {
    return std::max<std::int64_t>(0, issueDate.daysTo(asOf));
}

QString agingBucketLabel(std::int64_t ageDays) {
    if (ageDays <= 30)
        return u"0-30"_s;
    if (ageDays <= 60)
        return u"31-60"_s;
    if (ageDays <= 90)
        return u"61-90"_s;
    return u"91+"_s;
}

} // namespace tolvane
