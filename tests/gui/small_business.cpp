#include "small_business.h"
#include "job_screens_support.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {
namespace {

void book(GuiFixture& fixture, const QString& jobId, std::int64_t amountCents,
          std::int64_t costCents) {
    const Instant now = fixture.clock.now();
    fixture.jobs.saveBillingEntry({newIdentifier(), jobId, localCalendarDate(now),
                                   BillingAccount::customer, u"Labor Charge"_s, u"Visit"_s,
                                   amountCents, costCents, QString(), false, now, now});
}

} // namespace

SmallBusiness::SmallBusiness(GuiFixture& fixture) {
    const Address home =
        storedAddress(fixture, u"a-1"_s, u"1 Main St"_s, u"Springfield"_s, u"IL"_s, u"62701"_s);
    const Customer ada =
        storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, home.address_id);
    const Customer grace =
        storedCustomer(fixture, u"c-grace"_s, u"Grace"_s, u"Hopper"_s, home.address_id);
    const Instant created = parseInstant(u"2025-01-10T09:00:00Z"_s);
    const Job adaJob = storedJob(fixture, ada, u"10001"_s, home, created);
    const Job graceJob = storedJob(fixture, grace, u"10002"_s, home, created);
    adaJobId = adaJob.job_id;
    fixture.clock.set(localNoon(reportDay.addDays(-45)));
    book(fixture, adaJob.job_id, 10000, 0);
    invoiceNumber =
        *fixture.jobs.createInvoice(BillingAccount::customer, adaJob.job_id, 0).invoiceNumber;
    book(fixture, graceJob.job_id, 2000, 5000);
    fixture.clock.set(localNoon(reportDay));
}

void SmallBusiness::payTenDaysBeforeTheReportDay(GuiFixture& fixture) const {
    fixture.clock.set(localNoon(reportDay.addDays(-10)));
    fixture.jobs.postPayment(BillingAccount::customer, 4000, adaJobId, QString());
    fixture.clock.set(localNoon(reportDay));
}

} // namespace tolvane::test
