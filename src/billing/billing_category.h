#pragma once

#include "billing/billing_account.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tolvane {

// The category of the generated tax entry of an issued invoice.
inline constexpr auto salesTaxCategory = u"Sales Tax";

// Every category staff and the system book, in the order they are offered.
const QStringList& billingCategories();

// The categories staff type in: all but the payments, which are posted.
QStringList editableBillingCategories();

// The rules below read the name alone (prefix and suffix), so they also hold
// for category texts found in older rows.

// "Customer ..." and "Agency ..." fix their account; other categories leave
// the choice to the user.
std::optional<BillingAccount> billingCategoryAccount(QStringView category);

// Payments, credits and credit adjustments are stored negative, everything
// else positive.
bool isBillingCredit(QStringView category);

// Refunds and adjustments must carry a description or a reference.
bool requiresBillingExplanation(QStringView category);

// Whether the category is a payment ("... Payment"): never typed in as an
// entry, never taxable.
bool isPaymentCategory(QStringView category);

// The category of a payment applied to, or reversed from, an account.
QString paymentCategory(BillingAccount account);
QString refundCategory(BillingAccount account);

} // namespace tolvane
