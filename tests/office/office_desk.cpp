#include "office_desk.h"

namespace tolvane::test {

OfficeDesk::OfficeDesk(const ThrowawayServer& server, const QString& userId)
    : m_connection(server.connect())
    , m_repository(*this, m_clock) {
    m_repository.setActingUser(userId);
}

std::int64_t OfficeDesk::count(std::string_view sql, const SqlParams& params) {
    return connection()
        .queryOne(sql, params, [](const SqlRow& row) { return row.integer("value"); })
        .value();
}

QStringList OfficeDesk::rows(std::string_view sql, const SqlParams& params) {
    QStringList images;
    connection().forEachRow(sql, params, [&](const SqlRow& row) {
        images << QString::fromStdString(row.toJson().dump());
    });
    return images;
}

BillingEntry agencyCharge(const QString& entryId, const QString& jobId, QDate day,
                          std::int64_t amountCents) {
    const Instant now = SystemClock().now();
    return BillingEntry{
        .entryId = entryId,
        .jobId = jobId,
        .entryDate = day,
        .account = BillingAccount::agency,
        .category = QStringLiteral("Service Charge"),
        .description = QStringLiteral("Visit"),
        .amountCents = amountCents,
        .reference = {},
        .taxable = false,
        .createdAt = now,
        .updatedAt = now,
    };
}

} // namespace tolvane::test
