#include "billing/payer_key.h"
#include "billing/billing_messages.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

std::optional<QString> agencyPayerKey(const QString& contractSource) {
    const QString agency = contractSource.trimmed().toLower();
    if (agency.isEmpty())
        return std::nullopt;
    return u"agency:"_s + agency;
}

QString payerKey(BillingAccount account, const QString& customerId, const QString& contractSource) {
    if (account == BillingAccount::customer)
        return u"customer:"_s + customerId;
    const auto agency = agencyPayerKey(contractSource);
    if (!agency)
        throw StateError(QString::fromUtf16(noAgencySentence));
    return *agency;
}

} // namespace tolvane
