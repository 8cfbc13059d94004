#include "billing/billing_account.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString billingAccountName(BillingAccount account) {
    return account == BillingAccount::agency ? u"agency"_s : u"customer"_s;
}

BillingAccount billingAccountFromName(const QString& name) {
    if (name == u"customer"_s)
        return BillingAccount::customer;
    if (name == u"agency"_s)
        return BillingAccount::agency;
    throw FormatError(u"Unknown billing account: "_s + name);
}

} // namespace tolvane
