#pragma once

#include "storage/repository_context.h"

#include <QString>

#include <optional>

namespace tolvane {

// What kind of record an accounting audit row is about; stored as
// "billing_entry", "invoice" or "payment".
enum class AuditRecordType { billingEntry, invoice, payment };

// One change to append to the accounting audit. The images are whole rows as
// JSON objects (every column in table order); empty when there is no row on
// that side of the change.
struct AccountingAuditRecord {
    QString action;
    AuditRecordType recordType = AuditRecordType::billingEntry;
    QString recordId;
    QString beforeJson = {};
    QString afterJson = {};
    std::optional<QString> jobId = std::nullopt;
    QString payerKey = {};
};

// The append-only log of every ledger, invoice and payment change.
class AccountingAudit {
public:
    explicit AccountingAudit(RepositoryContext& context)
        : m_context(context) {}

    // Appends the row with the acting user, the current time and the origin
    // node. Runs inside the caller's transaction, so the row stands or falls
    // with the change it records.
    void append(const AccountingAuditRecord& record);

private:
    RepositoryContext& m_context;
};

// The audit image of a stored row: every column in table order, values as
// stored.
QString auditRowImage(const SqlRow& row);

// The stored row of a record as its audit image, or empty text when there is
// no such row.
QString invoiceImage(DatabaseConnection& connection, const QString& invoiceId);
QString paymentImage(DatabaseConnection& connection, const QString& paymentId);

} // namespace tolvane
