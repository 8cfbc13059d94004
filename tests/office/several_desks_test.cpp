#include "office_desk.h"

#include "billing/accounting_report.h"
#include "jobs/job_status.h"
#include "jobs/jobs_fixture.h"
#include "jobs/office_test_database.h"
#include "platform/errors.h"
#include "scheduling/appointment.h"
#include "storage/identifier.h"
#include "storage/postgres_schema.h"
#include "support/test_registry.h"

#include <QDate>
#include <QMap>
#include <QTest>

#include <functional>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;

namespace tolvane::test {
namespace {

constexpr int deskCount = 8;
constexpr int roundsPerDesk = 6;
// How often a desk asks for a new job number after another desk took it.
constexpr int jobNumberAttempts = 20;
const QDate sharedMorning(2025, 3, 12);
const QString agency = u"Acme Warranty"_s;

// What one desk did: the writes that were saved, those refused because other
// desks kept winning, and anything else, which no desk should ever see.
struct DeskLog {
    QMap<QString, int> saved;
    QMap<QString, int> refusedAfterConflicts;
    QStringList unexpected;
    int jobNumbersTakenByOthers = 0;
};

bool takenJobNumber(const DatabaseError& error) {
    return error.sqlState() == u"23505"_s;
}

// One desk's working day: every write its colleagues make too, on the same
// morning, the same job and the same paying agency.
class DeskDay {
public:
    DeskDay(OfficeDesk& desk, int deskNumber, const Job& sharedJob, const Customer& sharedCustomer)
        : m_repository(desk.repository())
        , m_deskNumber(deskNumber)
        , m_sharedJob(sharedJob)
        , m_sharedCustomer(sharedCustomer) {}

    DeskLog run() {
        for (int round = 0; round < roundsPerDesk; ++round) {
            const std::optional<Job> booked = attempt<Job>(u"book"_s, [&] { return book(round); });
            attempt<bool>(u"edit"_s, [&] { return editSharedJob(round); });
            if (!booked)
                continue;
            if (attempt<bool>(u"charge"_s, [&] { return chargeAgency(*booked, round); }))
                attempt<bool>(u"invoice"_s, [&] {
                    m_repository.createInvoice(BillingAccount::agency, booked->job_id, 0);
                    return true;
                });
            const auto paymentId = attempt<QString>(u"pay"_s, [&] {
                return m_repository
                    .postPayment(BillingAccount::agency, 6000 + 100 * m_deskNumber, booked->job_id,
                                 u"desk %1 round %2"_s.arg(m_deskNumber).arg(round))
                    .paymentId;
            });
            if (paymentId && round % 3 == 2)
                attempt<bool>(u"void"_s, [&] {
                    m_repository.voidPayment(*paymentId);
                    return true;
                });
        }
        return m_log;
    }

private:
    template <typename Result>
    std::optional<Result> attempt(const QString& write, const std::function<Result()>& body) {
        try {
            Result result = body();
            ++m_log.saved[write];
            return result;
        } catch (const StateError& error) {
            if (error.sentence() == QString::fromUtf16(writeConflictSentence))
                ++m_log.refusedAfterConflicts[write];
            else
                m_log.unexpected << write + u": "_s + error.displayText();
        } catch (const TolvaneError& error) {
            m_log.unexpected << write + u": "_s + error.displayText();
        } catch (const std::exception& error) {
            m_log.unexpected << write + u": "_s + QString::fromUtf8(error.what());
        }
        return std::nullopt;
    }

    // A new agency job booked into the shared morning under the next free
    // number; a number another desk saved first is asked for again, as the
    // entry screen's second try would.
    Job book(int round) {
        const QString tag = u"%1-%2"_s.arg(m_deskNumber).arg(round);
        const Customer customer =
            customerRecord(u"c-"_s + tag, u"Desk"_s, tag, SystemClock().now());
        const Address address = addressRecord(u"a-"_s + tag, u"1 Main St"_s, u"Springfield"_s);
        for (int tries = 1;; ++tries) {
            Job job = jobRecord(u"j-"_s + tag, customer, m_repository.nextJobNumber(), address,
                                SystemClock().now());
            job.contract_source = agency;
            job.current_status = JobStatus::scheduled().code;
            try {
                m_repository.createScheduledJobBundle(newAppointment(job.job_id, sharedMorning,
                                                                     AppointmentPeriod::morning,
                                                                     true, SystemClock().now()),
                                                      newCustomerBundle(customer, address, job));
                return job;
            } catch (const DatabaseError& error) {
                if (!takenJobNumber(error) || tries == jobNumberAttempts)
                    throw;
                ++m_log.jobNumbersTakenByOthers;
            }
        }
    }

    bool editSharedJob(int round) {
        const Instant now = SystemClock().now();
        Job job = m_sharedJob;
        job.reported_problem = u"Checked by desk %1 in round %2"_s.arg(m_deskNumber).arg(round);
        job.updated_at = now;
        m_repository.updateJobWithStatusEvent(
            m_sharedCustomer, job,
            JobEvent{newIdentifier(), job.job_id, JobStatus::inProcess().label,
                     job.reported_problem, std::nullopt, std::nullopt, now, now, now});
        return true;
    }

    bool chargeAgency(const Job& job, int round) {
        m_repository.saveBillingEntry(agencyCharge(newIdentifier(), job.job_id, sharedMorning,
                                                   10000 + 100 * m_deskNumber + round));
        return true;
    }

    SqlCipherCustomerJobRepository& m_repository;
    int m_deskNumber;
    const Job& m_sharedJob;
    const Customer& m_sharedCustomer;
    DeskLog m_log;
};

int total(const std::vector<DeskLog>& logs, const QString& write) {
    int sum = 0;
    for (const DeskLog& log : logs)
        sum += log.saved.value(write);
    return sum;
}

} // namespace
} // namespace tolvane::test

using namespace tolvane;
using namespace tolvane::test;

// Eight desks write to one office database at once, each on its own
// connection, into the same morning, the same job and the same agency's
// invoices and payments. Whatever the order the server settles on, the books
// must come out as if the desks had taken turns.
class SeveralDesksTest : public QObject {
    Q_OBJECT

private slots:
    void desksWritingAtOnceKeepTheBooksWhole() {
        if (!storesOnServer())
            QSKIP("Several desks share a database server; a file serves one desk.");
        const ThrowawayServer server;
        OfficeDesk office(server, u"user-office"_s);
        openPostgresSchema(office.connection());

        const Customer sharedCustomer = customerRecord(u"c-shared"_s, u"Ada"_s, u"Lovelace"_s);
        Job sharedJob = jobRecord(u"j-shared"_s, sharedCustomer, u"1000017"_s, home);
        sharedJob.contract_source = agency;
        office.repository().createJobBundle(newCustomerBundle(sharedCustomer, home, sharedJob));

        std::vector<std::unique_ptr<OfficeDesk>> desks;
        for (int desk = 0; desk < deskCount; ++desk)
            desks.push_back(std::make_unique<OfficeDesk>(server, u"user-desk-%1"_s.arg(desk)));
        std::vector<DeskLog> logs(deskCount);
        {
            std::latch start(deskCount);
            std::vector<std::jthread> threads;
            for (int desk = 0; desk < deskCount; ++desk) {
                threads.emplace_back([&, desk] {
                    DeskDay day(*desks[desk], desk, sharedJob, sharedCustomer);
                    start.arrive_and_wait();
                    logs[desk] = day.run();
                });
            }
        }

        int numbersTaken = 0;
        for (const DeskLog& log : logs) {
            QVERIFY2(log.unexpected.isEmpty(), qPrintable(log.unexpected.join(u'\n')));
            numbersTaken += log.jobNumbersTakenByOthers;
            for (auto refused = log.refusedAfterConflicts.cbegin();
                 refused != log.refusedAfterConflicts.cend(); ++refused)
                qInfo("%s: %d refused after repeated conflicts", qPrintable(refused.key()),
                      refused.value());
        }
        qInfo("job numbers saved first by another desk: %d", numbersTaken);
        for (const QString& write : {u"book"_s, u"edit"_s, u"charge"_s, u"invoice"_s, u"pay"_s})
            QVERIFY2(total(logs, write) > 0, qPrintable(write + u" never succeeded"_s));

        // Every saved write is there, once, and nothing of a refused one.
        QCOMPARE(office.count("SELECT count(*) AS value FROM job;"), 1 + total(logs, u"book"_s));
        QCOMPARE(office.count("SELECT count(*) AS value FROM appointment;"),
                 total(logs, u"book"_s));
        QCOMPARE(office.count("SELECT count(*) AS value FROM job_event WHERE job_id = ?;",
                              {sharedJob.job_id}),
                 total(logs, u"edit"_s));
        QCOMPARE(office.count("SELECT count(*) AS value FROM job_event_audit;"),
                 office.count("SELECT count(*) AS value FROM job_event;"));
        QCOMPARE(office.count("SELECT count(*) AS value FROM billing_entry WHERE category ="
                              " 'Service Charge';"),
                 total(logs, u"charge"_s));
        QCOMPARE(office.count("SELECT count(*) AS value FROM invoice WHERE state = 'issued';"),
                 total(logs, u"invoice"_s));
        QCOMPARE(office.count("SELECT count(*) AS value FROM account_payment;"),
                 total(logs, u"pay"_s));
        QCOMPARE(office.count("SELECT count(*) AS value FROM account_payment WHERE state ="
                              " 'voided';"),
                 total(logs, u"void"_s));
        for (const auto& [action, write] :
             {std::pair(u"issued"_s, u"invoice"_s), std::pair(u"posted"_s, u"pay"_s),
              std::pair(u"voided"_s, u"void"_s)})
            QCOMPARE(
                office.count("SELECT count(*) AS value FROM accounting_audit WHERE action = ?;",
                             {action}),
                total(logs, write));

        // Numbers stay unique, whoever asked first.
        QCOMPARE(office.count("SELECT count(*) AS value FROM (SELECT lower(job_number) FROM job"
                              " GROUP BY lower(job_number) HAVING count(*) > 1) twice;"),
                 0);
        QCOMPARE(office.count("SELECT count(*) AS value FROM (SELECT invoice_number FROM invoice"
                              " WHERE invoice_number IS NOT NULL GROUP BY invoice_number"
                              " HAVING count(*) > 1) twice;"),
                 0);

        // No invoice is paid beyond its total, and every payment is all
        // allocated or kept as credit.
        QCOMPARE(office.count("SELECT count(*) AS value FROM invoice i WHERE i.total_cents <"
                              " (SELECT COALESCE(SUM(pa.amount_cents), 0) FROM payment_allocation"
                              " pa JOIN account_payment p ON p.payment_id = pa.payment_id WHERE"
                              " pa.invoice_id = i.invoice_id AND p.state = 'posted');"),
                 0);
        QCOMPARE(office.count("SELECT count(*) AS value FROM account_payment p WHERE"
                              " p.amount_cents <> p.unapplied_cents + (SELECT"
                              " COALESCE(SUM(pa.amount_cents), 0) FROM payment_allocation pa"
                              " WHERE pa.payment_id = p.payment_id);"),
                 0);

        // The report agrees with the ledger's rows.
        const AccountingReportSnapshot report =
            office.repository().loadAccountingReport(SystemClock().now());
        QStringList reported;
        for (const JobAccountingReportRow& row : report.jobs)
            reported << u"%1 %2"_s.arg(row.jobNumber).arg(row.balanceCents);
        QStringList summed;
        office.connection().forEachRow(
            "SELECT j.job_number, COALESCE(SUM(b.amount_cents), 0) AS balance_cents FROM job j"
            " LEFT JOIN billing_entry b ON b.job_id = j.job_id GROUP BY j.job_number ORDER BY"
            " j.job_number;",
            {}, [&](const SqlRow& row) {
                summed << u"%1 %2"_s.arg(row.text("job_number")).arg(row.integer("balance_cents"));
            });
        QCOMPARE(reported, summed);
        std::int64_t outstanding = 0;
        for (const ReceivableReportRow& row : report.receivables)
            outstanding += row.outstandingCents;
        QCOMPARE(outstanding,
                 office.count("SELECT COALESCE(SUM(i.total_cents - (SELECT"
                              " COALESCE(SUM(pa.amount_cents), 0) FROM payment_allocation pa JOIN"
                              " account_payment p ON p.payment_id = pa.payment_id WHERE"
                              " pa.invoice_id = i.invoice_id AND p.state = 'posted')), 0) AS value"
                              " FROM invoice i WHERE i.state = 'issued';"));
        QCOMPARE(report.postedCents,
                 office.count("SELECT COALESCE(SUM(amount_cents), 0) AS value FROM"
                              " account_payment WHERE state = 'posted';"));
    }
};

TOLVANE_TEST_CLASS(SeveralDesksTest)

#include "several_desks_test.moc"
