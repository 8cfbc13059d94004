#pragma once

#include "jobs/another_desk_first.h"
#include "jobs/office_test_database.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "support/database_dump.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string_view>

namespace tolvane::test {

inline constexpr auto billingActorId = u"user-ada";

// Ada's first job names the agency "  Acme Warranty " and her second none;
// Grace's job names "ACME WARRANTY", the same agency.
inline constexpr auto adaJobId = u"j-ada-1";
inline constexpr auto adaSecondJobId = u"j-ada-2";
inline constexpr auto graceJobId = u"j-grace";
inline const QString adaJob = QString::fromUtf16(adaJobId);
inline const QString adaSecondJob = QString::fromUtf16(adaSecondJobId);
inline const QString graceJob = QString::fromUtf16(graceJobId);

// One row of accounting_audit.
struct AuditRow {
    QString recordType, recordId;
    std::optional<QString> jobId;
    QString payerKey, action, actor;
    std::int64_t actionTimeMs = 0;
    QString beforeJson, afterJson, originNodeId;
};

// A repository over a fresh database holding two customers and their three
// jobs, with a fixed clock and an acting user: an encrypted file, or an
// office database on the throwaway server when the run is on the server
// (storesOnServer()).
struct BillingFixture {
    BillingFixture();

    // The connection of the engine the repository runs on.
    DatabaseConnection& connection();
    // The single integer a counting query yields in its column "value".
    std::int64_t count(std::string_view sql, const SqlParams& params = {});
    // The whole stored state (on the file every schema object and row):
    // equal dumps mean nothing was written.
    QStringList dump() { return office ? office->dump() : databaseDump(database.connection()); }
    // The rows of a query as JSON images.
    QStringList rows(std::string_view sql) { return rowImages(connection(), sql); }

    // The accounting audit in the order it was written.
    std::vector<AuditRow> audits();
    QStringList auditActions();

    // Moves the clock to noon, local time, of the day.
    void setLocalDay(QDate day);
    // Saves a staff entry made now.
    BillingEntry book(const QString& entryId, const QString& jobId, std::int64_t amountCents,
                      BillingAccount account = BillingAccount::customer, bool taxable = false,
                      const QString& category = QStringLiteral("Service Charge"));
    // Books one charge and bills it on an invoice issued on the day.
    JobInvoice invoiceOn(QDate day, const QString& jobId, std::int64_t amountCents,
                         BillingAccount account = BillingAccount::customer);
    // Stores a draft invoice billing the entries, as older releases left
    // them; this program issues what it generates at once.
    void insertDraft(const QString& invoiceId, const QString& jobId, BillingAccount account,
                     std::int64_t taxRateBasisPoints, const QStringList& entryIds);

    // The file. On the server the repository does not use it: cases that
    // look at it directly run on the file only.
    TestDatabase database;
    std::unique_ptr<OfficeTestDatabase> office;
    FixedClock clock;
    SqlCipherCustomerJobRepository repository;
};

// Noon of the day in the local zone.
Instant localNoon(QDate day);

// One member of a JSON row image, as its compact JSON text.
QString member(const QString& image, const char* name);

} // namespace tolvane::test
