#include "billing/account_payment.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString accountPaymentStateName(AccountPaymentState state) {
    return state == AccountPaymentState::voided ? u"voided"_s : u"posted"_s;
}

AccountPaymentState accountPaymentStateFromName(const QString& name) {
    if (name == u"posted"_s)
        return AccountPaymentState::posted;
    if (name == u"voided"_s)
        return AccountPaymentState::voided;
    throw FormatError(u"Unknown payment state: "_s + name);
}

} // namespace tolvane
