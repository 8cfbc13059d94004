#include "billing/invoice_number.h"
#include "billing/billing_messages.h"
#include "billing/invoice_sql.h"
#include "jobs/job_number.h"
#include "platform/errors.h"

#include <limits>

namespace tolvane {

QString nextInvoiceNumber(SqliteConnection& connection) {
    std::int64_t highest = jobNumberSequenceFloor;
    connection.forEachRow(invoice_sql::issuedNumericInvoiceNumbers, {}, [&](const SqlRow& row) {
        const auto sequence = jobNumberSequence(row.text("invoice_number"));
        if (sequence && *sequence > highest)
            highest = *sequence;
    });
    if (highest == std::numeric_limits<std::int64_t>::max())
        throw StateError(QString::fromUtf16(invoiceNumbersExhaustedSentence));
    return jobNumberWithCheckDigit(highest + 1);
}

} // namespace tolvane
