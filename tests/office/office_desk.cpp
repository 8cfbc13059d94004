/*
 * Holds what the office tests share: a desk with its own server connection, helpers that read
 * query results, and builders for billing data. A desk is the connection source of its own
 * repository, so the repository's writes and the desk's queries go over one connection.
 * writeSmallBusiness takes a connection source instead of a desk and fills it through a repository
 * of its own.
 */
#include "office_desk.h"

#include "jobs/jobs_fixture.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {

// Members are initialised in the order of their declaration, so the connection and the clock exist
// before the repository that is given this desk and that clock. Keep the repository last in the
// class.
OfficeDesk::OfficeDesk(const ThrowawayServer& server, const QString& userId)
    : m_connection(server.connect())
    , m_repository(*this, m_clock) {
    m_repository.setActingUser(userId);
}

// The query must name its column "value" and return a row; with no row, value() throws.
std::int64_t OfficeDesk::count(std::string_view sql, const SqlParams& params) {
    return connection()
        .queryOne(sql, params, [](const SqlRow& row) { return row.integer("value"); })
        .value();
}

// Rows keep the order of the query, so a comparison of several rows needs an ORDER BY.
QStringList OfficeDesk::rows(std::string_view sql, const SqlParams& params) {
    QStringList images;
    connection().forEachRow(sql, params, [&](const SqlRow& row) {
        images << QString::fromStdString(row.toJson().dump());
    });
    return images;
}

// The amount is in cents, so 500 means 5.00. The entry date is the caller's, but both timestamps
// come from the system clock, so two calls with the same arguments still differ.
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

void writeSmallBusiness(DatabaseConnectionSource& database, FixedClock& clock) {
    SqlCipherCustomerJobRepository desk(database, clock);
    desk.setActingUser(QString::fromUtf16(actingUserId));
    const Customer grace = customerRecord(u"c-grace"_s, u"Grace"_s, u"Hopper"_s);
    // Quotes and a backslash are changed by a copy that escapes badly; the backup test also
    // searches for this address.
    const Address annex = addressRecord(u"a-annex"_s, u"7 \"Quoted\" Rd\\Annex"_s, u"Shelby"_s);
    Job agencyJob = jobRecord(u"j-agency"_s, grace, u"1000025"_s, annex);
    agencyJob.contract_source = u"Acme Warranty"_s;
    agencyJob.appliance_brand = u"Frigid{aire}, \"cold\""_s;
    agencyJob.contract_limit_cents = 50000;
    const QDate day(2025, 3, 10);
    const Instant now = clock.now();
    desk.createScheduledJobBundle(Appointment{u"ap-1"_s, agencyJob.job_id, day,
                                              AppointmentPeriod::morning, false, true,
                                              AppointmentState::scheduled, now, now},
                                  newCustomerBundle(grace, annex, agencyJob));
    Job homeJob = jobRecord(u"j-home"_s, ada, u"1000017"_s, home);
    homeJob.reported_problem = u"Door\nwon't close"_s;
    desk.createJobBundle(newCustomerBundle(ada, home, homeJob));

    desk.saveJobEvent(JobEvent{u"e-1"_s, homeJob.job_id, u"Diagnosed"_s, u"Bad hinge"_s,
                               std::nullopt, std::nullopt, now, now, now});
    desk.saveJobEvent(JobEvent{u"e-2"_s, homeJob.job_id, u"Waiting"_s, u"Part ordered"_s,
                               std::nullopt, std::nullopt, now, now, now});
    // Saved and deleted again, so the business includes a removed history entry while e-1 keeps
    // the table filled.
    desk.deleteJobEvent(u"e-2"_s);

    // Unlike the agency charges, this one is taxable and carries a cost: 12,000 cents charged,
    // 4,000 paid for the part.
    desk.saveBillingEntry(BillingEntry{.entryId = u"b-parts"_s,
                                       .jobId = homeJob.job_id,
                                       .entryDate = day,
                                       .account = BillingAccount::customer,
                                       .category = u"Parts"_s,
                                       .description = u"Hinge"_s,
                                       .amountCents = 12000,
                                       .costCents = 4000,
                                       .reference = {},
                                       .taxable = true,
                                       .createdAt = now,
                                       .updatedAt = now});
    desk.saveBillingEntry(agencyCharge(u"b-visit"_s, agencyJob.job_id, day, 9000));
    const JobInvoice issued = desk.createInvoice(BillingAccount::customer, homeJob.job_id, 725);
    desk.issueInvoice(issued.invoiceId);
    const JobInvoice agencyIssued = desk.createInvoice(BillingAccount::agency, agencyJob.job_id, 0);
    desk.issueInvoice(agencyIssued.invoiceId);
    // Saved after the first agency invoice was issued, so a charge is left for the second one.
    desk.saveBillingEntry(agencyCharge(u"b-extra"_s, agencyJob.job_id, day, 1500));
    desk.createInvoice(BillingAccount::agency, agencyJob.job_id, 0); // stays a draft
    desk.postPayment(BillingAccount::customer, 5000, homeJob.job_id, u"CHK 12"_s);
    // Voided below and followed by another payment, so the agency account has one voided payment
    // and one that stands.
    const AccountPayment voided =
        desk.postPayment(BillingAccount::agency, 3000, agencyJob.job_id, u"EFT 9"_s);
    desk.voidPayment(voided.paymentId);
    desk.postPayment(BillingAccount::agency, 2500, agencyJob.job_id, u"EFT 10"_s);

    // An account, written as the account store writes it.
    database.connection().execute(
        "INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, "
        "enabled, password_salt, password_hash, extension_granted, permissions_json, "
        "server_verified_at, last_trusted_at) VALUES ('user-ada', 'ada', 'Ada Lovelace', "
        "'system_administrator', 'standalone', 1, 'salt', 'hash', 0, '[]', NULL, "
        "'2025-03-05T14:07:09.120Z');");
}

} // namespace tolvane::test
