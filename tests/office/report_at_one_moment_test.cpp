/*
 * Checks that an accounting report built from several statements shows the state of one moment.
 * One desk reads the report through a wrapper that lets a second desk post a payment just before a
 * chosen statement. The report read that way must equal the one taken before the payment, and a
 * later report must contain it.
 */
#include "office_desk.h"

#include "billing/accounting_report.h"
#include "billing/accounting_report_sql.h"
#include "jobs/another_desk_first.h"
#include "jobs/jobs_fixture.h"
#include "jobs/office_test_database.h"
#include "storage/postgres_schema.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

// The accounting report reads receivables, job totals and payments with
// separate statements. Another desk posts a payment between two of them: the
// whole report must still stand at one moment, or its receivables and its
// job balances disagree about that payment.
class ReportAtOneMomentTest : public QObject {
    Q_OBJECT

private slots:
    void aPaymentPostedWhileTheReportIsReadStaysOutOfAllOfIt() {
        if (!storesOnServer())
            QSKIP("On a file one desk reads and writes; no other desk can write in between.");
        const ThrowawayServer server;
        OfficeDesk office(server, u"user-ada"_s);
        openPostgresSchema(office.connection());
        OfficeDesk otherDesk(server, u"user-grace"_s);

        const Customer ada = customerRecord(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s);
        Job job = jobRecord(u"j-agency"_s, ada, u"1000017"_s, home);
        job.contract_source = u"Acme Warranty"_s;
        office.repository().createJobBundle(newCustomerBundle(ada, home, job));
        office.repository().saveBillingEntry(
            agencyCharge(u"e-visit"_s, job.job_id, QDate(2025, 3, 12), 10000));
        office.repository().createInvoice(BillingAccount::agency, job.job_id, 0);

        // All three reports use this same time. The last one includes the payment, so it is not
        // this argument that keeps it out of the middle one.
        const Instant at = SystemClock().now();
        const AccountingReportSnapshot before = office.repository().loadAccountingReport(at);
        AnotherDeskFirst reading(office);
        SystemClock clock;
        SqlCipherCustomerJobRepository thisDesk(reading, clock);
        // The payment is committed on another connection once the report has reached its job
        // statement.
        reading.beforeStatement(accounting_report_sql::jobsOnServer, [&] {
            otherDesk.repository().postPayment(BillingAccount::agency, 4000, job.job_id,
                                               u"CHK 1001"_s);
        });
        const AccountingReportSnapshot during = thisDesk.loadAccountingReport(at);

        // Without this, a hook that never ran would leave the two reports equal and the test would
        // pass for nothing.
        QVERIFY(reading.changed());
        QVERIFY(during == before);
        const AccountingReportSnapshot after = office.repository().loadAccountingReport(at);
        // The payment moves 4,000 cents from receivable to posted, so one total rises by what the
        // other falls.
        QCOMPARE(after.postedCents, before.postedCents + 4000);
        QCOMPARE(after.receivableCents(), before.receivableCents() - 4000);
    }
};

TOLVANE_TEST_CLASS(ReportAtOneMomentTest)

#include "report_at_one_moment_test.moc"
