/*
 * Forms the next invoice number as the successor of the highest sequence among the issued numeric
 * numbers, plus a check digit. On an SQLite file the last number handed out stands in for that
 * full read, as long as stillHighest confirms it; on another engine the stored numbers are read on
 * each call. Both ways end in numberAfter, so the numbers are formed alike.
 */
#include "billing/invoice_number.h"
#include "billing/billing_messages.h"
#include "billing/invoice_sql.h"
#include "jobs/job_number.h"
#include "jobs/stored_sequence.h"
#include "platform/errors.h"
#include "storage/sql_dialect.h"
#include "storage/sqlite_connection.h"

#include <limits>

namespace tolvane {
namespace {

std::int64_t highestIssuedSequence(DatabaseConnection& connection) {
    return highestStoredSequence(connection,
                                 spelledFor(connection.engine(),
                                            invoice_sql::issuedNumericInvoiceNumbers,
                                            invoice_sql::issuedNumericInvoiceNumbersOnServer),
                                 "invoice_number");
}

// The largest value is refused first because adding 1 to it would overflow. A highest sequence of
// 100000 gives 100001, which is written 1000017.
QString numberAfter(std::int64_t highest) {
    if (highest == std::numeric_limits<std::int64_t>::max())
        throw StateError(QString::fromUtf16(invoiceNumbersExhaustedSentence));
    return jobNumberWithCheckDigit(highest + 1);
}

} // namespace

QString nextInvoiceNumber(DatabaseConnection& connection) {
    return numberAfter(highestIssuedSequence(connection));
}

QString InvoiceNumberSequence::next(DatabaseConnection& anyConnection) {
    // A server is shared with other desks issuing their own numbers, so
    // nothing handed out here stays the highest: read the stored numbers.
    if (anyConnection.engine() != DatabaseEngine::sqlite) {
        m_last.reset();
        return nextInvoiceNumber(anyConnection);
    }
    auto& connection = static_cast<SqliteConnection&>(anyConnection);
    // SQLite leaves this value unchanged for the connection's own commits, so issuing several
    // invoices in a row keeps m_last usable.
    const std::int64_t version =
        *connection.queryOne(invoice_sql::dataVersion, {},
                             [](const SqlRow& row) { return row.integer("data_version"); });
    const std::int64_t highest =
        stillHighest(connection, version) ? m_last->sequence : highestIssuedSequence(connection);
    QString number = numberAfter(highest);
    // Remembered before the transaction has committed; the next call's lookup of the number
    // notices a rollback.
    m_last = HandedOut{connection.serial(), version, highest + 1, number};
    return number;
}

bool InvoiceNumberSequence::stillHighest(SqliteConnection& connection,
                                         std::int64_t dataVersion) const {
    // The test of m_last must come first, as the others read through it, and the query runs only
    // when the cheap comparisons hold.
    return m_last && m_last->connection == connection.serial() &&
           m_last->dataVersion == dataVersion &&
           connection
               .queryOne(invoice_sql::findInvoiceNumber, {m_last->number},
                         [](const SqlRow&) { return true; })
               .has_value();
}

} // namespace tolvane
