/*
 * Turns a job's unbilled ledger entries into invoices and keeps each change together with its
 * audit row in one transaction. Creating an invoice stores a draft with its lines and taxes, then
 * issues it through the same step that issues an older stored draft: number, tax entry, state
 * change, audit. What callers get back is read again through listInvoices, so it shows the stored
 * rows and not values held in memory. The remembered invoice number in m_numbers is the state that
 * carries over between calls, so issuing has to go through this object.
 */
#include "billing/invoice_store.h"
#include "billing/billing_category.h"
#include "billing/billing_ledger_sql.h"
#include "billing/billing_messages.h"
#include "billing/billing_rows.h"
#include "billing/invoice_number.h"
#include "billing/invoice_sql.h"
#include "billing/payer_key.h"
#include "money/money.h"
#include "platform/errors.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"
#include "storage/sql_dialect.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// 100 percent: a basis point is a hundredth of a percent, so 825 means 8.25 percent.
inline constexpr std::int64_t largestTaxRateBasisPoints = 10000;

// The job and customer fields an invoice is addressed from.
struct InvoiceJob {
    QString customerId;
    QString contractSource;
    QString billingAddress1;
    QString billingAddress2;
    QString billingCity;
    QString billingState;
    QString billingPostalCode;
    QString firstName;
    QString lastName;
};

// The values follow the declaration order of InvoiceJob's members. All are text, so swapping two
// would still compile and put data in the wrong field.
InvoiceJob invoiceJobFromRow(const SqlRow& row) {
    return InvoiceJob{
        row.text("customer_id"),         row.text("contract_source"), row.text("billing_address_1"),
        row.text("billing_address_2"),   row.text("billing_city"),    row.text("billing_state"),
        row.text("billing_postal_code"), row.text("first_name"),      row.text("last_name")};
}

// The empty text needs its own test, since all_of holds for an empty range. Only 0 to 9 pass, so a
// sign, a space or a digit of another script is refused.
bool isDecimalDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::vector<JobInvoice> InvoiceStore::listInvoices(const QString& jobId) {
    DatabaseConnection& connection = m_context.connection();
    auto invoices = connection.queryAll(spelledFor(connection.engine(), invoice_sql::listInvoices,
                                                   invoice_sql::listInvoicesOnServer),
                                        {jobId}, invoiceFromRow);
    // Holds pointers into the invoices vector, which must not grow or be reordered while the map
    // is in use.
    QHash<QString, JobInvoice*> byId;
    for (JobInvoice& invoice : invoices)
        byId.insert(invoice.invoiceId, &invoice);
    // Lines and payments of an invoice not listed belong to one that another
    // desk made after the invoices were read; they are left out.
    connection.forEachRow(invoice_sql::listJobInvoiceLines, {jobId}, [&](const SqlRow& row) {
        // Rows come sorted by entry date, position and line id, so appending keeps that order
        // within each invoice. The payments below likewise arrive by creation time.
        InvoiceLine line = invoiceLineFromRow(row);
        if (JobInvoice* invoice = byId.value(line.invoiceId))
            invoice->lines.push_back(std::move(line));
    });
    connection.forEachRow(invoice_sql::listJobInvoicePayments, {jobId}, [&](const SqlRow& row) {
        if (JobInvoice* invoice = byId.value(row.text("invoice_id")))
            invoice->payments.push_back(invoicePaymentFromRow(row));
    });
    return invoices;
}

// Gives no rate when the setting is absent, is not plain digits, overflows or exceeds 10000, so a
// bad stored value never reaches an invoice as a default. "825" gives 825, while "-5", "8.25" and
// "10001" give nothing. No test for negatives is needed after the digit check.
std::optional<std::int64_t> InvoiceStore::defaultSalesTaxRateBasisPoints() {
    const auto stored =
        m_context.connection().queryOne(invoice_sql::readDefaultTaxRate, {}, [](const SqlRow& row) {
            return row.text("metadata_value");
        });
    if (!stored || !isDecimalDigits(*stored))
        return std::nullopt;
    bool fits = false;
    const std::int64_t rate = stored->toLongLong(&fits);
    if (!fits || rate > largestTaxRateBasisPoints)
        return std::nullopt;
    return rate;
}

// Gives back an issued invoice, not a draft: the draft is stored and audited first, then issued in
// the same transaction. A rate outside 0 to 10000 is rejected before anything is read or written,
// and a job without unbilled entries for this account is refused.
JobInvoice InvoiceStore::createInvoice(BillingAccount account, const QString& jobId,
                                       std::int64_t taxRateBasisPoints) {
    if (taxRateBasisPoints < 0 || taxRateBasisPoints > largestTaxRateBasisPoints)
        throw InvalidArgument(u"taxRateBasisPoints"_s, QString::number(taxRateBasisPoints));
    const QString actor = m_context.schedulingActor();
    const QString createdAt = instantText(m_context.now());
    const QString invoiceId = newIdentifier();

    // The invoice is read back before the commit: a failure after it would
    // report an invoice as not made that was made.
    return m_context.inTransaction([&](DatabaseConnection& connection) {
        const auto job =
            connection.queryOne(invoice_sql::findInvoiceJob, {jobId}, invoiceJobFromRow);
        if (!job)
            refuse(invoiceJobNotFoundSentence);
        const auto entries =
            connection.queryAll(spelledFor(connection.engine(), invoice_sql::uninvoicedEntries,
                                           invoice_sql::uninvoicedEntriesOnServer),
                                {jobId, billingAccountName(account)}, billingEntryFromRow);
        if (entries.empty())
            refuse(noUninvoicedEntriesSentence);

        // Each line's tax is rounded on its own before the lines are summed.
        std::vector<std::int64_t> lineTaxes;
        // The stored line taxes add up exactly to this tax, which may differ by some cents from
        // the rate applied to the subtotal. lineTaxes gets one value for each entry, 0 for an
        // untaxed one, because the insert loop below reads both by the same index.
        std::int64_t tax = 0;
        for (const BillingEntry& entry : entries) {
            lineTaxes.push_back(entry.taxable ? lineTaxCents(entry.amountCents, taxRateBasisPoints)
                                              : 0);
            tax = addCents(tax, lineTaxes.back());
        }
        const std::int64_t subtotal = sumCents(entries, &BillingEntry::amountCents);
        const QString payer = payerKey(account, job->customerId, job->contractSource);
        const bool agency = account == BillingAccount::agency;
        // Trimming removes the joining space when one of the names is empty: an empty first name
        // and "Smith" give "Smith".
        const QString recipient =
            agency ? job->contractSource : (job->firstName + u' ' + job->lastName).trimmed();
        // An agency is addressed by name alone; the job's billing address belongs to the
        // customer's invoice and is left empty here.
        const auto addressField = [&](const QString& field) { return agency ? QString() : field; };

        connection.execute(invoice_sql::insertDraft,
                           {invoiceId, jobId, billingAccountName(account), payer,
                            taxRateBasisPoints, subtotal, tax, addCents(subtotal, tax), recipient,
                            addressField(job->billingAddress1), addressField(job->billingAddress2),
                            addressField(job->billingCity), addressField(job->billingState),
                            addressField(job->billingPostalCode), actor, createdAt, createdAt});
        // Positions start at 0 and follow the query's order: entry date, then creation time, then
        // entry id.
        for (std::size_t position = 0; position < entries.size(); ++position) {
            const BillingEntry& entry = entries[position];
            connection.execute(invoice_sql::insertLine,
                               {newIdentifier(), invoiceId, entry.entryId,
                                static_cast<std::int64_t>(position), entry.category,
                                entry.description, entry.amountCents,
                                std::int64_t(entry.taxable ? 1 : 0), lineTaxes[position]});
        }
        // Taken before issuing, so the audit row shows the invoice while it is still a draft. The
        // issue step writes its own row with the images before and after.
        const QString draft = invoiceImage(connection, invoiceId);
        m_audit.append({.action = u"draft_created"_s,
                        .recordType = AuditRecordType::invoice,
                        .recordId = invoiceId,
                        .afterJson = draft,
                        .jobId = jobId,
                        .payerKey = payer});
        // The rate used here becomes what defaultSalesTaxRateBasisPoints gives next; it is written
        // as plain digits, the form that method accepts.
        connection.execute(invoice_sql::saveDefaultTaxRate, {QString::number(taxRateBasisPoints)});
        // Reads the draft back from the database, so the invoice row must already be inserted. The
        // returned job id is the jobId already at hand.
        issueInvoiceInTransaction(invoiceId, actor);
        return listedInvoice(jobId, invoiceId);
    });
}

// Calling this for an invoice already issued changes nothing and gives that invoice back: the
// check below matches drafts only, and the issue step then returns just the job.
JobInvoice InvoiceStore::issueInvoice(const QString& invoiceId) {
    const QString actor = m_context.schedulingActor();
    return m_context.inTransaction([&](DatabaseConnection& connection) {
        // Generation picks only unbilled entries; a stored draft may be older
        // than the invoice that billed its entries since.
        if (connection.queryOne(spelledFor(connection.engine(), invoice_sql::draftBillsBilledEntry,
                                           invoice_sql::draftBillsBilledEntryOnServer),
                                {invoiceId}, [](const SqlRow&) { return true; }))
            refuse(draftBillsBilledEntrySentence);
        return listedInvoice(issueInvoiceInTransaction(invoiceId, actor), invoiceId);
    });
}

// An unknown id or an issued invoice is passed over silently. The first look is made outside the
// transaction, so in that case none is opened.
void InvoiceStore::deleteInvoiceDraft(const QString& invoiceId) {
    if (!m_context.connection().queryOne(invoice_sql::findDraft, {invoiceId},
                                         [](const SqlRow&) { return true; }))
        return;
    m_context.schedulingActor();
    m_context.inTransaction([&](DatabaseConnection& connection) {
        // Read again: on a server another desk may have issued the draft or
        // changed what it bills since the look above.
        const auto draft =
            connection.queryOne(invoice_sql::findDraft, {invoiceId}, storedInvoiceFromRow);
        if (!draft)
            return;
        // The audit row below uses the image read before this delete, as the row can no longer be
        // read afterwards.
        connection.execute(invoice_sql::deleteDraft, {invoiceId});
        m_audit.append({.action = u"draft_deleted"_s,
                        .recordType = AuditRecordType::invoice,
                        .recordId = invoiceId,
                        .beforeJson = draft->image,
                        .jobId = draft->invoice.jobId,
                        .payerKey = draft->invoice.payerKey});
    });
}

// Must run in an open transaction, because the number drawn, the tax entry, the state change and
// the audit row belong together. The tax comes from the stored draft and is not computed again.
QString InvoiceStore::issueInvoiceInTransaction(const QString& invoiceId, const QString& actor) {
    DatabaseConnection& connection = m_context.connection();
    const auto draft =
        connection.queryOne(invoice_sql::findDraft, {invoiceId}, storedInvoiceFromRow);
    // Not being a draft means either issued, which is accepted unchanged and draws no new number,
    // or absent, which is refused.
    if (!draft) {
        const auto issuedJob =
            connection.queryOne(invoice_sql::findIssuedJob, {invoiceId},
                                [](const SqlRow& row) { return row.text("job_id"); });
        if (!issuedJob)
            refuse(invoiceDraftMissingSentence);
        return *issuedJob;
    }
    const JobInvoice& invoice = draft->invoice;
    const QString number = m_numbers.next(connection);
    // One instant serves the tax entry, the issue date and the timestamps, so they cannot fall on
    // different days when issuing runs across midnight.
    const Instant issuedAt = m_context.now();

    std::optional<QString> taxEntryId;
    // Without tax no entry is booked and the invoice names none. A negative tax is booked like a
    // positive one.
    if (invoice.taxCents != 0) {
        // Derived from the invoice id, so an invoice has one possible tax entry id. The update
        // below stores it on the invoice, which keeps uninvoicedEntries from billing the tax as a
        // line later.
        taxEntryId = QString::fromUtf16(invoiceTaxEntryPrefix) + invoiceId;
        const BillingEntry taxEntry{
            .entryId = *taxEntryId,
            .jobId = invoice.jobId,
            .entryDate = localCalendarDate(issuedAt),
            .account = invoice.account,
            .category = QString::fromUtf16(salesTaxCategory),
            .description = u"Tax for invoice %1."_s.arg(number),
            .amountCents = invoice.taxCents,
            .costCents = 0,
            .reference = number,
            .taxable = false,
            .createdAt = issuedAt,
            .updatedAt = issuedAt,
        };
        connection.execute(billing_ledger_sql::insertGeneratedEntry,
                           billingEntryRowValues(taxEntry));
    }
    // State and number are set together, which keeps the rule that issued invoices are exactly
    // those with a number. It has to precede the audit row, whose after image is read from the
    // updated invoice.
    connection.execute(invoice_sql::issueDraft,
                       {number, optionalText(taxEntryId), dateText(localCalendarDate(issuedAt)),
                        actor, instantText(issuedAt), instantText(issuedAt), invoiceId});
    m_audit.append({.action = u"issued"_s,
                    .recordType = AuditRecordType::invoice,
                    .recordId = invoiceId,
                    .beforeJson = draft->image,
                    .afterJson = invoiceImage(connection, invoiceId),
                    .jobId = invoice.jobId,
                    .payerKey = invoice.payerKey});
    return invoice.jobId;
}

JobInvoice InvoiceStore::listedInvoice(const QString& jobId, const QString& invoiceId) {
    auto invoices = listInvoices(jobId);
    const auto found =
        std::find_if(invoices.begin(), invoices.end(),
                     [&](const JobInvoice& invoice) { return invoice.invoiceId == invoiceId; });
    if (found == invoices.end())
        refuse(invoiceDraftMissingSentence);
    // Moved out because found points into the local vector; returning it plainly would copy the
    // invoice with its lines and payments.
    return std::move(*found);
}

} // namespace tolvane
