/*
 * Reads, writes and deletes ledger entries and keeps the draft invoices that bill them in step. A
 * save or delete first turns away locked entries, then works in one transaction: it reads the
 * stored entry and its invoices, makes its refusals, changes the draft lines, rebuilds the draft
 * totals and appends the audit rows. The refusals come before the first write. Draft totals are
 * summed from the stored lines rather than adjusted by a difference, so the lines must be written
 * first.
 */
#include "billing/billing_ledger_store.h"
#include "billing/billing_ledger_sql.h"
#include "billing/billing_messages.h"
#include "money/money.h"
#include "platform/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// A stored entry as its audit needs it.
struct StoredEntry {
    QString jobId;
    QString image;
    Instant updatedAt;
};

// Gives nullopt when no such entry is stored, which tells a create from an update in a save and
// reveals a removed entry in a delete.
std::optional<StoredEntry> storedEntry(DatabaseConnection& connection, const QString& entryId) {
    return connection.queryOne(
        billing_ledger_sql::findBillingEntry, {entryId}, [](const SqlRow& row) {
            return StoredEntry{row.text("job_id"), auditRowImage(row), row.instant("updated_at")};
        });
}

// An entry opened to change is refused once another desk wrote or removed it.
void requireAsRead(const std::optional<StoredEntry>& stored,
                   const std::optional<Instant>& updatedAtAsRead) {
    // Without a timestamp nothing is checked. With one, a missing entry counts as changed, so a
    // save cannot bring back an entry deleted meanwhile.
    if (updatedAtAsRead && (!stored || stored->updatedAt != *updatedAtAsRead))
        refuse(entryChangedElsewhereSentence);
}

// False for an empty list, so an entry on no invoice stays free to change.
bool anyIssued(const std::vector<StoredInvoice>& invoices) {
    return std::any_of(invoices.begin(), invoices.end(), [](const StoredInvoice& stored) {
        return stored.invoice.state == InvoiceState::issued;
    });
}

} // namespace

std::vector<BillingEntry> BillingLedgerStore::listBillingEntries(const QString& jobId) {
    return m_context.connection().queryAll(billing_ledger_sql::listBillingEntries, {jobId},
                                           billingEntryFromRow);
}

void BillingLedgerStore::saveBillingEntry(const BillingEntry& entry,
                                          std::optional<Instant> updatedAtAsRead) {
    if (billingEntryLocked(entry.entryId))
        refuse(generatedEntryRewriteSentence);
    m_context.schedulingActor();
    m_context.inTransaction([&](DatabaseConnection& connection) {
        const auto before = storedEntry(connection, entry.entryId);
        requireAsRead(before, updatedAtAsRead);
        const auto invoices = invoicesBilling(entry.entryId);
        if (anyIssued(invoices))
            refuse(issuedEntryChangeSentence);
        // An invoice belongs to one account, so moving a billed entry to the other would leave its
        // line on the wrong account's draft.
        if (std::any_of(invoices.begin(), invoices.end(), [&](const StoredInvoice& stored) {
                return stored.invoice.account != entry.account;
            }))
            refuse(draftEntryAccountMoveSentence);

        connection.execute(billing_ledger_sql::saveBillingEntry, billingEntryRowValues(entry));
        for (const StoredInvoice& draft : invoices) {
            // Taxed at each draft's own rate, as the rate is kept per invoice; an entry that is
            // not taxable puts 0 on its line.
            const std::int64_t tax =
                entry.taxable ? lineTaxCents(entry.amountCents, draft.invoice.taxRateBasisPoints)
                              : 0;
            connection.execute(billing_ledger_sql::updateDraftLine,
                               {entry.category, entry.description, entry.amountCents,
                                std::int64_t(entry.taxable ? 1 : 0), tax, draft.invoice.invoiceId,
                                entry.entryId});
            recalculateDraftInvoice(draft);
        }

        // Read back rather than taken from the argument: on an update the statement keeps the
        // stored job and creation instant, so the audit shows what the row really holds.
        const auto after = storedEntry(connection, entry.entryId);
        m_audit.append({.action = before ? u"updated"_s : u"created"_s,
                        .recordType = AuditRecordType::billingEntry,
                        .recordId = entry.entryId,
                        .beforeJson = before ? before->image : QString(),
                        .afterJson = after->image,
                        .jobId = after->jobId});
    });
}

void BillingLedgerStore::deleteBillingEntry(const QString& entryId,
                                            std::optional<Instant> updatedAtAsRead) {
    if (billingEntryLocked(entryId))
        refuse(generatedEntryDeleteSentence);
    // With no timestamp a missing entry ends here, before an actor is asked for or a transaction
    // opened; with one it goes on, to be refused inside.
    if (!updatedAtAsRead && !storedEntry(m_context.connection(), entryId))
        return;
    m_context.schedulingActor();
    m_context.inTransaction([&](DatabaseConnection& connection) {
        // Read again: on a server another desk may have rewritten or deleted
        // the entry since the look above.
        const auto entry = storedEntry(connection, entryId);
        // Comes before the check for a missing entry, so that a given timestamp turns a vanished
        // entry into a refusal instead of a quiet return.
        requireAsRead(entry, updatedAtAsRead);
        if (!entry)
            return;
        const auto invoices = invoicesBilling(entryId);
        if (anyIssued(invoices))
            refuse(issuedEntryDeleteSentence);
        for (const StoredInvoice& draft : invoices) {
            connection.execute(billing_ledger_sql::deleteDraftLine,
                               {draft.invoice.invoiceId, entryId});
            // Summed after the line is gone: a draft that had two lines keeps one and gets new
            // totals, while a draft with only this line counts 0 and is deleted.
            const LineSums sums = lineSums(draft.invoice.invoiceId);
            if (sums.lineCount > 0) {
                updateDraftTotals(draft, sums, u"draft_entry_removed"_s);
                continue;
            }
            connection.execute(billing_ledger_sql::deleteDraftInvoice, {draft.invoice.invoiceId});
            m_audit.append({.action = u"draft_deleted_empty"_s,
                            .recordType = AuditRecordType::invoice,
                            .recordId = draft.invoice.invoiceId,
                            .beforeJson = draft.image,
                            .jobId = draft.invoice.jobId,
                            .payerKey = draft.invoice.payerKey});
        }
        connection.execute(billing_ledger_sql::deleteBillingEntry, {entryId});
        m_audit.append({.action = u"deleted"_s,
                        .recordType = AuditRecordType::billingEntry,
                        .recordId = entryId,
                        .beforeJson = entry->image,
                        .jobId = entry->jobId});
    });
}

// Reversals are told by their prefix, as the query covers only tax and allocation entries. It
// takes the id twice, once for each half of the union.
bool BillingLedgerStore::billingEntryLocked(const QString& entryId) {
    if (entryId.startsWith(QStringView(paymentVoidEntryPrefix)))
        return true;
    return m_context.connection()
        .queryOne(billing_ledger_sql::generatedEntryReference, {entryId, entryId},
                  [](const SqlRow&) { return true; })
        .has_value();
}

std::vector<StoredInvoice> BillingLedgerStore::invoicesBilling(const QString& entryId) {
    return m_context.connection().queryAll(billing_ledger_sql::invoicesBillingEntry, {entryId},
                                           storedInvoiceFromRow);
}

BillingLedgerStore::LineSums BillingLedgerStore::lineSums(const QString& invoiceId) {
    // An aggregate without GROUP BY yields one row even when no line matches, so there is a result
    // to dereference, with a count of 0 and sums of 0.
    return *m_context.connection().queryOne(
        billing_ledger_sql::draftLineSums, {invoiceId}, [](const SqlRow& row) {
            return LineSums{row.integer("line_count"), row.integer("amount_cents"),
                            row.integer("tax_cents")};
        });
}

// The draft must have been read before its totals are rewritten, since its image serves as the
// before state; the after image is fetched once they are stored. Lines of 5000 and 2500 cents with
// taxes of 400 and 0 give a subtotal of 7500, tax of 400 and total of 7900.
void BillingLedgerStore::updateDraftTotals(const StoredInvoice& draft, const LineSums& sums,
                                           const QString& action) {
    DatabaseConnection& connection = m_context.connection();
    const QString& invoiceId = draft.invoice.invoiceId;
    connection.execute(billing_ledger_sql::updateDraftTotals,
                       {sums.amountCents, sums.taxCents, addCents(sums.amountCents, sums.taxCents),
                        instantText(m_context.now()), invoiceId});
    m_audit.append({.action = action,
                    .recordType = AuditRecordType::invoice,
                    .recordId = invoiceId,
                    .beforeJson = draft.image,
                    .afterJson = invoiceImage(connection, invoiceId),
                    .jobId = draft.invoice.jobId,
                    .payerKey = draft.invoice.payerKey});
}

void BillingLedgerStore::recalculateDraftInvoice(const StoredInvoice& draft) {
    updateDraftTotals(draft, lineSums(draft.invoice.invoiceId), u"draft_entry_updated"_s);
}

} // namespace tolvane
