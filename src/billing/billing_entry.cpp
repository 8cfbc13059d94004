/*
 * Recognizes generated entries by their prefix alone, without asking the database whether such an
 * entry exists.
 */
#include "billing/billing_entry.h"

namespace tolvane {

bool isGeneratedEntryId(QStringView entryId) {
    for (const QStringView prefix :
         {QStringView(invoiceTaxEntryPrefix), QStringView(paymentAllocationEntryPrefix),
          QStringView(paymentVoidEntryPrefix)}) {
        if (entryId.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace tolvane
