#include "gui/billing/billing_row_model.h"
#include "gui/calendar/scheduled_job_model.h"
#include "gui/jobs/customer_match_model.h"
#include "gui/jobs/job_list_model.h"
#include "gui/jobs/saved_address_list_model.h"
#include "gui/reports/report_row_models.h"
#include "gui/scheduling/history_entry_model.h"
#include "gui/users/managed_user_list_model.h"
#include "storage/instant.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

using ModelMaker = std::function<std::unique_ptr<QAbstractItemModel>()>;

Customer ada() {
    Customer customer;
    customer.customer_id = u"c1"_s;
    customer.first_name = u"Ada"_s;
    customer.last_name = u"Lovelace"_s;
    customer.primary_phone = u"555-0100"_s;
    customer.email = u"ada@example.com"_s;
    return customer;
}

JobSearchResult adasJob() {
    Job job;
    job.job_id = u"j1"_s;
    job.job_number = u"10007"_s;
    job.current_status = 2;
    job.service_address_1 = u"88 Harbor Road"_s;
    job.service_city = u"Springfield"_s;
    job.service_state = u"IL"_s;
    job.service_postal_code = u"62701"_s;
    job.appliance_brand = u"Whirlpool"_s;
    job.appliance_type = u"Dryer"_s;
    job.reported_problem = u"No heat"_s;
    return {job, ada()};
}

Instant localMidnight(QDate day) {
    return instantFromMilliseconds(QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
}

// One model per kind of painted list, each holding one row.
const std::map<QString, ModelMaker>& modelMakers() {
    static const std::map<QString, ModelMaker> makers{
        {u"history entry"_s,
         [] {
             auto model = std::make_unique<HistoryEntryModel>();
             const Instant at = instantFromMilliseconds(
                 QDateTime(QDate(2024, 5, 3), QTime(14, 7), Qt::LocalTime).toMSecsSinceEpoch());
             JobEvent arrival;
             arrival.status = u"Arrived"_s;
             arrival.comment = u"Back door\nring twice"_s;
             arrival.eventDate = localMidnight(QDate(2024, 5, 3));
             arrival.occurredAt = at;
             model->setEntries({arrival});
             return model;
         }},
        {u"customer match"_s,
         [] {
             auto model = std::make_unique<CustomerMatchModel>();
             model->setMatches({ada()});
             return model;
         }},
        {u"saved address"_s,
         [] {
             auto model = std::make_unique<SavedAddressListModel>();
             Address home;
             home.address_id = u"a1"_s;
             home.address_line_1 = u"88 Harbor Road"_s;
             home.city = u"Springfield"_s;
             home.state = u"IL"_s;
             home.postal_code = u"62701"_s;
             model->setAddresses({CustomerServiceAddress{u"c1"_s, home, u"Home"_s, true, false}},
                                 u"a1"_s);
             return model;
         }},
        {u"scheduled job"_s,
         [] {
             auto model = std::make_unique<ScheduledJobModel>();
             Appointment appointment;
             appointment.period = AppointmentPeriod::afternoon;
             appointment.capacityOverride = true;
             model->setJobs({ScheduledJob{appointment, adasJob()}});
             return model;
         }},
        {u"job"_s,
         [] {
             auto model = std::make_unique<JobListModel>();
             model->setResults({adasJob()});
             return model;
         }},
        {u"billing entry"_s,
         [] {
             auto model = std::make_unique<BillingRowModel>();
             BillingEntry entry;
             entry.entryDate = QDate(2025, 3, 1);
             entry.category = u"Service Charge"_s;
             entry.description = u"Diagnosis"_s;
             entry.amountCents = 10000;
             entry.costCents = 4000;
             model->setRows({entryRow(entry, true, true)});
             return model;
         }},
        {u"payment"_s,
         [] {
             auto model = std::make_unique<BillingRowModel>();
             AccountPayment payment;
             payment.amountCents = 5000;
             payment.unappliedCents = 1250;
             payment.reference = u"chq 12"_s;
             model->setRows({paymentRow(payment)});
             return model;
         }},
        {u"receivable"_s,
         [] {
             auto model = std::make_unique<ReceivableRowModel>();
             auto report = std::make_shared<AccountingReportSnapshot>();
             ReceivableReportRow owed;
             owed.invoiceNumber = u"1000017"_s;
             owed.jobNumber = u"10007"_s;
             owed.recipientName = u"Ada Lovelace"_s;
             owed.account = u"customer"_s;
             owed.outstandingCents = 8000;
             owed.ageDays = 45;
             report->receivables.push_back(owed);
             model->setReport(report);
             return model;
         }},
        {u"job balance"_s,
         [] {
             auto model = std::make_unique<JobBalanceRowModel>();
             auto report = std::make_shared<AccountingReportSnapshot>();
             JobAccountingReportRow balance;
             balance.jobNumber = u"10007"_s;
             balance.customerName = u"Ada Lovelace"_s;
             balance.revenueCents = 15000;
             balance.costCents = 4000;
             balance.balanceCents = -2500;
             report->jobs.push_back(balance);
             model->setReport(report);
             return model;
         }},
        {u"user"_s,
         [] {
             auto model = std::make_unique<ManagedUserListModel>();
             ManagedUser avery;
             avery.loginName = u"avery"_s;
             avery.displayName = u"Avery Admin"_s;
             avery.role = u"system_administrator"_s;
             avery.enabled = false;
             model->setUsers({avery});
             return model;
         }},
    };
    return makers;
}

} // namespace

// A screen reader reads a painted row by its model's accessible text: all
// that a sighted person sees on it, not only the title.
class SpokenRowsTest : public QObject {
    Q_OBJECT

private slots:
    void everyPaintedRowIsReadWhole_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("history entry")
            << u"history entry"_s
            << u"Arrived, 5/3/2024 2:07 PM, Appointment: 5/3/2024, Back door, ring twice"_s;
        QTest::newRow("customer match")
            << u"customer match"_s << u"Ada Lovelace, 555-0100  ada@example.com"_s;
        QTest::newRow("saved address")
            << u"saved address"_s
            << u"Home, 88 Harbor Road, Springfield, IL 62701, Inactive, Default service, "
               u"Default billing"_s;
        QTest::newRow("scheduled job")
            << u"scheduled job"_s
            << u"Afternoon, 10007 - Ada Lovelace, 88 Harbor Road, Springfield - Override"_s;
        QTest::newRow("job") << u"job"_s
                             << u"10007 — Ada Lovelace, Scheduled • Service: 88 Harbor Road, "
                                u"Springfield, IL 62701, Whirlpool Dryer, No heat"_s;
        QTest::newRow("billing entry")
            << u"billing entry"_s
            << u"Service Charge, customer · 3/1/2025, Locked by issued invoice; use an "
               u"adjustment., Diagnosis, Cost: $40.00, $100.00"_s;
        QTest::newRow("payment")
            << u"payment"_s
            << u"customer payment, posted · chq 12, Applied: $37.50 · Unapplied: $12.50, $50.00"_s;
        QTest::newRow("receivable")
            << u"receivable"_s
            << u"Invoice 1000017 · Ada Lovelace, Job 10007 · customer · 31-60 days, $80.00"_s;
        QTest::newRow("job balance")
            << u"job balance"_s
            << u"Job 10007 · Ada Lovelace, Revenue $150.00 · Cost $40.00 · Margin $110.00, "
               u"-$25.00"_s;
        QTest::newRow("user") << u"user"_s
                              << u"Avery Admin • avery • system administrator • disabled"_s;
    }

    void everyPaintedRowIsReadWhole() {
        QFETCH(QString, model);
        QFETCH(QString, spoken);
        const std::unique_ptr<QAbstractItemModel> rows = modelMakers().at(model)();
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->index(0, 0).data(Qt::AccessibleTextRole).toString(), spoken);
    }
};

TOLVANE_TEST_CLASS(SpokenRowsTest)
#include "spoken_rows_test.moc"
