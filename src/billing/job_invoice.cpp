/*
 * Converts invoice states to and from their stored names, and derives the amounts received and due
 * from the invoice's own fields.
 */
#include "billing/job_invoice.h"
#include "money/money.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString invoiceStateName(InvoiceState state) {
    return state == InvoiceState::issued ? u"issued"_s : u"draft"_s;
}

InvoiceState invoiceStateFromName(const QString& name) {
    if (name == u"draft"_s)
        return InvoiceState::draft;
    if (name == u"issued"_s)
        return InvoiceState::issued;
    throw FormatError(u"Unknown invoice state: "_s + name);
}

std::int64_t JobInvoice::paymentsReceivedCents() const {
    return sumCents(payments, &InvoicePaymentHistory::amountCents);
}

// A total of 10825 with payments of 4000 and 1000 leaves 5825 cents due.
std::int64_t JobInvoice::balanceDueCents() const {
    return subtractCents(totalCents, paymentsReceivedCents());
}

} // namespace tolvane
