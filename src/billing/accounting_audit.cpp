#include "billing/accounting_audit.h"
#include "billing/accounting_audit_sql.h"
#include "storage/identifier.h"

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

QString recordTypeName(AuditRecordType type) {
    switch (type) {
    case AuditRecordType::invoice:
        return u"invoice"_s;
    case AuditRecordType::payment:
        return u"payment"_s;
    case AuditRecordType::billingEntry:
        break;
    }
    return u"billing_entry"_s;
}

QString storedImage(DatabaseConnection& connection, std::string_view sql, const QString& key) {
    return connection.queryOne(sql, {key}, auditRowImage).value_or(QString());
}

} // namespace

void AccountingAudit::append(const AccountingAuditRecord& record) {
    const QString actor = m_context.schedulingActor();
    m_context.connection().execute(accounting_audit_sql::insertAudit,
                                   {newIdentifier(), recordTypeName(record.recordType),
                                    record.recordId, optionalText(record.jobId), record.payerKey,
                                    record.action, actor, millisecondTime(m_context.now()),
                                    record.beforeJson, record.afterJson, m_context.originNodeId()});
}

QString auditRowImage(const SqlRow& row) {
    return QString::fromStdString(row.toJson().dump());
}

QString invoiceImage(DatabaseConnection& connection, const QString& invoiceId) {
    return storedImage(connection, accounting_audit_sql::invoiceRow, invoiceId);
}

QString paymentImage(DatabaseConnection& connection, const QString& paymentId) {
    return storedImage(connection, accounting_audit_sql::paymentRow, paymentId);
}

} // namespace tolvane
