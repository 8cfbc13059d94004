#include "billing/billing_category.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {

const QStringList& billingCategories() {
    static const QStringList categories{
        u"Service Charge"_s,
        u"Labor Charge"_s,
        u"Parts"_s,
        u"Customer Payment"_s,
        u"Customer Credit"_s,
        u"Customer Refund"_s,
        u"Customer Debit Adjustment"_s,
        u"Customer Credit Adjustment"_s,
        u"Agency Payment"_s,
        u"Agency Credit"_s,
        u"Agency Refund"_s,
        u"Agency Debit Adjustment"_s,
        u"Agency Credit Adjustment"_s,
    };
    return categories;
}

QStringList editableBillingCategories() {
    QStringList editable;
    std::copy_if(billingCategories().begin(), billingCategories().end(),
                 std::back_inserter(editable),
                 [](const QString& category) { return !isPaymentCategory(category); });
    return editable;
}

std::optional<BillingAccount> billingCategoryAccount(QStringView category) {
    if (category.startsWith(u"Customer "))
        return BillingAccount::customer;
    if (category.startsWith(u"Agency "))
        return BillingAccount::agency;
    return std::nullopt;
}

bool isBillingCredit(QStringView category) {
    return isPaymentCategory(category) || category.endsWith(u"Credit") ||
           category.endsWith(u"Credit Adjustment");
}

bool requiresBillingExplanation(QStringView category) {
    return category.endsWith(u"Refund") || category.endsWith(u"Adjustment");
}

bool isPaymentCategory(QStringView category) {
    return category.endsWith(u"Payment");
}

QString paymentCategory(BillingAccount account) {
    return account == BillingAccount::agency ? u"Agency Payment"_s : u"Customer Payment"_s;
}

QString refundCategory(BillingAccount account) {
    return account == BillingAccount::agency ? u"Agency Refund"_s : u"Customer Refund"_s;
}

} // namespace tolvane
