#include "billing_fixture.h"
#include "billing/billing_rows.h"
#include "billing/payer_key.h"
#include "money/money.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

#include <nlohmann/json.hpp>

#include <utility>

using namespace Qt::StringLiterals;

namespace tolvane::test {
namespace {

const Instant setUpAt = parseInstant(u"2025-01-10T15:00:00Z"_s);

Customer customer(const QString& customerId, const QString& firstName, const QString& lastName,
                  const QString& addressId) {
    return Customer{customerId, firstName, lastName, u"555-0100"_s, QString(),
                    QString(),  addressId, setUpAt,  setUpAt};
}

Address address(const QString& addressId, const QString& line1, const QString& line2) {
    return Address{addressId, line1,      line2,   QString(), u"Springfield"_s,
                   u"IL"_s,   u"62701"_s, setUpAt, setUpAt};
}

Job job(const QString& jobId, const Customer& owner, const QString& number, const Address& at,
        const QString& agency) {
    Job job;
    job.job_id = jobId;
    job.customer_id = owner.customer_id;
    job.job_number = number;
    job.entry_source = u"Manual"_s;
    job.service_address_id = at.address_id;
    job.service_address_1 = at.address_line_1;
    job.service_city = at.city;
    job.service_state = at.state;
    job.service_postal_code = at.postal_code;
    job.billing_address_id = at.address_id;
    job.billing_address_1 = at.address_line_1;
    job.billing_address_2 = at.address_line_2;
    job.billing_city = at.city;
    job.billing_state = at.state;
    job.billing_postal_code = at.postal_code;
    job.contract_source = agency;
    job.created_at = setUpAt;
    job.updated_at = setUpAt;
    return job;
}

} // namespace

BillingFixture::BillingFixture()
    : office(storesOnServer() ? std::make_unique<OfficeTestDatabase>() : nullptr)
    , repository(engineSource(database, office), clock) {
    const Address adaHome = address(u"a-ada"_s, u"12 Elm St"_s, u"Apt 4"_s);
    const Address graceHome = address(u"a-grace"_s, u"7 Oak Ave"_s, QString());
    const Customer ada = customer(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, adaHome.address_id);
    const Customer grace = customer(u"c-grace"_s, u"Grace"_s, u"Hopper"_s, graceHome.address_id);
    repository.createJobBundle(
        {ada, job(QString::fromUtf16(adaJobId), ada, u"1000017"_s, adaHome, u"  Acme Warranty "_s),
         adaHome});
    repository.saveJob(job(QString::fromUtf16(adaSecondJobId), ada, u"1000025"_s, adaHome, {}));
    repository.createJobBundle(
        {grace,
         job(QString::fromUtf16(graceJobId), grace, u"1000033"_s, graceHome, u"ACME WARRANTY"_s),
         graceHome});
    repository.setActingUser(QString::fromUtf16(billingActorId));
    setLocalDay(QDate(2025, 3, 5));
}

DatabaseConnection& BillingFixture::connection() {
    return engineSource(database, office).connection();
}

std::int64_t BillingFixture::count(std::string_view sql, const SqlParams& params) {
    return connection()
        .queryOne(sql, params, [](const SqlRow& row) { return row.integer("value"); })
        .value();
}

std::vector<AuditRow> BillingFixture::audits() {
    // In the order written: the file's rowid, the server's write_order.
    const std::string_view sql = office ? "SELECT * FROM accounting_audit ORDER BY write_order;"
                                        : "SELECT * FROM accounting_audit ORDER BY rowid;";
    return connection().queryAll(sql, {}, [](const SqlRow& row) {
        return AuditRow{
            row.text("record_type"),       row.text("record_id"),   row.optionalText("job_id"),
            row.text("payer_key"),         row.text("action"),      row.text("actor_user_id"),
            row.integer("action_time_ms"), row.text("before_json"), row.text("after_json"),
            row.text("origin_node_id")};
    });
}

QStringList BillingFixture::auditActions() {
    QStringList actions;
    for (const AuditRow& audit : audits())
        actions << audit.recordType + u' ' + audit.action;
    return actions;
}

void BillingFixture::setLocalDay(QDate day) {
    clock.set(localNoon(day));
}

BillingEntry BillingFixture::book(const QString& entryId, const QString& jobId,
                                  std::int64_t amountCents, BillingAccount account, bool taxable,
                                  const QString& category) {
    const BillingEntry entry{
        .entryId = entryId,
        .jobId = jobId,
        .entryDate = localCalendarDate(clock.now()),
        .account = account,
        .category = category,
        .description = u"Visit"_s,
        .amountCents = amountCents,
        .costCents = 0,
        .reference = QString(),
        .taxable = taxable,
        .createdAt = clock.now(),
        .updatedAt = clock.now(),
    };
    repository.saveBillingEntry(entry);
    return entry;
}

JobInvoice BillingFixture::invoiceOn(QDate day, const QString& jobId, std::int64_t amountCents,
                                     BillingAccount account) {
    setLocalDay(day);
    book(newIdentifier(), jobId, amountCents, account);
    return repository.createInvoice(account, jobId, 0);
}

void BillingFixture::insertDraft(const QString& invoiceId, const QString& jobId,
                                 BillingAccount account, std::int64_t taxRateBasisPoints,
                                 const QStringList& entryIds) {
    DatabaseConnection& connection = this->connection();
    std::vector<BillingEntry> entries;
    std::vector<std::int64_t> lineTaxes;
    std::int64_t subtotal = 0;
    std::int64_t tax = 0;
    for (const QString& entryId : entryIds) {
        entries.push_back(*connection.queryOne("SELECT * FROM billing_entry WHERE entry_id = ?;",
                                               {entryId}, billingEntryFromRow));
        lineTaxes.push_back(entries.back().taxable
                                ? lineTaxCents(entries.back().amountCents, taxRateBasisPoints)
                                : 0);
        subtotal += entries.back().amountCents;
        tax += lineTaxes.back();
    }
    const QString payer = *connection.queryOne(
        "SELECT customer_id, contract_source FROM job WHERE job_id = ?;", {jobId},
        [&](const SqlRow& row) {
            return payerKey(account, row.text("customer_id"), row.text("contract_source"));
        });
    const QString at = instantText(clock.now());
    connection.execute(
        "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state,"
        " tax_rate_basis_points, subtotal_cents, tax_cents, total_cents, recipient_name,"
        " created_by_user_id, created_at, updated_at) VALUES (?, ?, ?, ?, 'draft', ?, ?, ?, ?,"
        " 'Old draft', 'legacy', ?, ?);",
        {invoiceId, jobId, billingAccountName(account), payer, taxRateBasisPoints, subtotal, tax,
         subtotal + tax, at, at});
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const BillingEntry& entry = entries[position];
        connection.execute(
            "INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category,"
            " description, amount_cents, taxable, tax_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);",
            {u"%1-line-%2"_s.arg(invoiceId).arg(position), invoiceId, entry.entryId,
             std::int64_t(position), entry.category, entry.description, entry.amountCents,
             std::int64_t(entry.taxable ? 1 : 0), lineTaxes[position]});
    }
}

Instant localNoon(QDate day) {
    return instantFromMilliseconds(QDateTime(day, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch());
}

QString member(const QString& image, const char* name) {
    return QString::fromStdString(
        nlohmann::ordered_json::parse(image.toStdString()).at(name).dump());
}

} // namespace tolvane::test
