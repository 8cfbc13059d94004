#include "billing/payment_store.h"
#include "billing/billing_category.h"
#include "billing/billing_ledger_sql.h"
#include "billing/billing_messages.h"
#include "billing/billing_rows.h"
#include "billing/payer_key.h"
#include "billing/payment_sql.h"
#include "money/money.h"
#include "platform/errors.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

struct PaymentJob {
    QString customerId;
    QString contractSource;
};

std::optional<PaymentJob> findPaymentJob(DatabaseConnection& connection, const QString& jobId) {
    return connection.queryOne(payment_sql::findPaymentJob, {jobId}, [](const SqlRow& row) {
        return PaymentJob{row.text("customer_id"), row.text("contract_source")};
    });
}

struct OpenInvoice {
    QString invoiceId;
    QString jobId;
    QString invoiceNumber;
    std::int64_t openCents = 0;
};

OpenInvoice openInvoiceFromRow(const SqlRow& row) {
    OpenInvoice invoice{row.text("invoice_id"), row.text("job_id"), row.text("invoice_number")};
    const std::int64_t total = row.integer("total_cents");
    invoice.openCents = subtractCents(total, row.integer("paid_cents"));
    return invoice;
}

// A ledger entry the system writes for a payment; never taxable, no cost.
BillingEntry paymentEntry(const QString& entryId, const QString& jobId, BillingAccount account,
                          const QString& category, const QString& description,
                          std::int64_t amountCents, const QString& reference, Instant at) {
    return BillingEntry{
        .entryId = entryId,
        .jobId = jobId,
        .entryDate = localCalendarDate(at),
        .account = account,
        .category = category,
        .description = description,
        .amountCents = amountCents,
        .costCents = 0,
        .reference = reference,
        .taxable = false,
        .createdAt = at,
        .updatedAt = at,
    };
}

} // namespace

std::vector<AccountPayment> PaymentStore::listPaymentsForJob(const QString& jobId) {
    DatabaseConnection& connection = m_context.connection();
    const auto job = findPaymentJob(connection, jobId);
    if (!job)
        return {};
    const SqlParams payerKeys{payerKey(BillingAccount::customer, job->customerId, QString()),
                              optionalText(agencyPayerKey(job->contractSource))};
    auto payments = connection.queryAll(payment_sql::listPayments, payerKeys, paymentFromRow);
    QHash<QString, AccountPayment*> byId;
    for (AccountPayment& payment : payments)
        byId.insert(payment.paymentId, &payment);
    // A payment is posted with all its allocations at once, so allocations of
    // a payment not listed belong to one that another desk posted after the
    // payments were read: the list stays as it stood then.
    connection.forEachRow(payment_sql::listPayerAllocations, payerKeys, [&](const SqlRow& row) {
        PaymentAllocation allocation = allocationFromRow(row);
        if (AccountPayment* payment = byId.value(allocation.paymentId))
            payment->allocations.push_back(std::move(allocation));
    });
    return payments;
}

AccountPayment PaymentStore::postPayment(BillingAccount account, std::int64_t amountCents,
                                         const QString& jobId, const QString& reference) {
    if (amountCents < 1)
        throw InvalidArgument(u"amountCents"_s, QString::number(amountCents));
    const QString actor = m_context.schedulingActor();
    const QString paymentId = newIdentifier();
    const Instant postedAt = m_context.now();
    const QString trimmedReference = reference.trimmed();
    const QString accountName = billingAccountName(account);

    // Read back before the commit: a failure after it would report a posted
    // payment as not posted, and posting it again would take the money twice.
    return m_context.inTransaction([&](DatabaseConnection& connection) {
        std::vector<PaymentAllocation> allocations;
        const auto job = findPaymentJob(connection, jobId);
        if (!job)
            refuse(paymentJobNotFoundSentence);
        const QString payer = payerKey(account, job->customerId, job->contractSource);
        connection.execute(payment_sql::insertPayment,
                           {paymentId, payer, accountName, amountCents, amountCents,
                            trimmedReference, actor, instantText(postedAt)});

        std::int64_t remainder = amountCents;
        for (const OpenInvoice& invoice :
             connection.queryAll(payment_sql::openInvoices, {payer, accountName, amountCents},
                                 openInvoiceFromRow)) {
            if (remainder == 0)
                break;
            const std::int64_t applied = std::min(remainder, invoice.openCents);
            const QString allocationId = newIdentifier();
            const QString entryId = QString::fromUtf16(paymentAllocationEntryPrefix) + allocationId;
            connection.execute(billing_ledger_sql::insertGeneratedEntry,
                               billingEntryRowValues(paymentEntry(
                                   entryId, invoice.jobId, account, paymentCategory(account),
                                   u"Payment applied to invoice %1."_s.arg(invoice.invoiceNumber),
                                   -applied, trimmedReference, postedAt)));
            connection.execute(payment_sql::insertAllocation,
                               {allocationId, paymentId, invoice.invoiceId, applied, entryId,
                                instantText(postedAt)});
            allocations.push_back({allocationId, paymentId, invoice.invoiceId,
                                   invoice.invoiceNumber, invoice.jobId, applied, entryId});
            remainder -= applied;
        }
        connection.execute(payment_sql::setUnapplied, {remainder, paymentId});
        m_audit.append({.action = u"posted"_s,
                        .recordType = AuditRecordType::payment,
                        .recordId = paymentId,
                        .afterJson = paymentImage(connection, paymentId),
                        .payerKey = payer});
        // The allocations just written, in the order they were applied:
        // reading them back would visit every invoice of the payer again.
        AccountPayment posted =
            *connection.queryOne(payment_sql::findPayment, {paymentId}, paymentFromRow);
        posted.allocations = std::move(allocations);
        return posted;
    });
}

void PaymentStore::voidPayment(const QString& paymentId) {
    const QString actor = m_context.schedulingActor();
    const Instant voidedAt = m_context.now();
    m_context.inTransaction([&](DatabaseConnection& connection) {
        const auto posted =
            connection.queryOne(payment_sql::findPostedPayment, {paymentId}, [](const SqlRow& row) {
                return std::pair(paymentFromRow(row), auditRowImage(row));
            });
        if (!posted)
            refuse(postedPaymentNotFoundSentence);
        const auto& [payment, before] = *posted;
        for (const PaymentAllocation& allocation :
             connection.queryAll(payment_sql::paymentAllocations, {paymentId}, allocationFromRow)) {
            connection.execute(
                billing_ledger_sql::insertGeneratedEntry,
                billingEntryRowValues(paymentEntry(
                    QString::fromUtf16(paymentVoidEntryPrefix) + allocation.allocationId,
                    allocation.jobId, payment.account, refundCategory(payment.account),
                    u"Voided payment for invoice %1."_s.arg(allocation.invoiceNumber),
                    allocation.amountCents, payment.reference, voidedAt)));
        }
        connection.execute(payment_sql::voidPayment, {actor, instantText(voidedAt), paymentId});
        m_audit.append({.action = u"voided"_s,
                        .recordType = AuditRecordType::payment,
                        .recordId = paymentId,
                        .beforeJson = before,
                        .afterJson = paymentImage(connection, paymentId),
                        .payerKey = payment.payerKey});
    });
}

} // namespace tolvane
