/*
 * Sets up a repository over the engine chosen for the run and gives tests direct access to the
 * same data. The presence of the office object decides the engine everywhere: when it is null, the
 * encrypted file is used, otherwise the server. Queries, dumps and triggers follow that choice, so
 * they see what the repository wrote. The free functions build records that tests can store
 * through it.
 */
#include "jobs_fixture.h"
#include "support/database_dump.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {

// Members are initialised in the order the struct declares them, so database, office and clock
// exist before the repository that is built from them. Moving the repository ahead of them in the
// struct would hand it unconstructed objects.
JobsFixture::JobsFixture()
    : office(storesOnServer() ? std::make_unique<OfficeTestDatabase>() : nullptr)
    , repository(engineSource(database, office), clock) {
    repository.setActingUser(QString::fromUtf16(actingUserId));
}

DatabaseConnection& JobsFixture::connection() {
    return engineSource(database, office).connection();
}

// The query must name its result "value", as in SELECT COUNT(*) AS value, because the row is read
// by that column name.
std::int64_t JobsFixture::count(std::string_view sql, const SqlParams& params) {
    return connection()
        .queryOne(sql, params, [](const SqlRow& row) { return row.integer("value"); })
        .value();
}

QStringList JobsFixture::rowImages(std::string_view sql) {
    // The qualification is needed: inside the struct the plain name finds this member, which hides
    // the free function.
    return test::rowImages(connection(), sql);
}

QStringList JobsFixture::dump() {
    return office ? office->dump() : databaseDump(database.connection());
}

// Name, event and body are pasted into the SQL text, since identifiers and statements cannot be
// bound as parameters. Callers must therefore pass fixed, valid SQL, with each statement in a body
// ending in its own semicolon.
void JobsFixture::addTrigger(std::string_view name, std::string_view when,
                             std::string_view fileBody, std::string_view serverBody) {
    const std::string trigger(name);
    if (!office) {
        // Temporary: it goes with the connection and never reaches the file.
        database.connection().execute("CREATE TEMP TRIGGER " + trigger + " " + std::string(when) +
                                      " BEGIN " + std::string(fileBody) + " END;");
        return;
    }
    // The office database is emptied before every case, its functions too.
    office->connection().execute("CREATE FUNCTION " + trigger +
                                 "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " +
                                 std::string(serverBody) + " RETURN NEW; END $$;");
    // PostgreSQL triggers call a function, so the function has to be created first; both share one
    // name. FOR EACH ROW matches SQLite, whose triggers fire per row.
    office->connection().execute("CREATE TRIGGER " + trigger + " " + std::string(when) +
                                 " FOR EACH ROW EXECUTE FUNCTION " + trigger + "();");
}

Customer customerRecord(const QString& customerId, const QString& firstName,
                        const QString& lastName, Instant at) {
    return Customer{customerId,   firstName, lastName, u"555-0100"_s, QString(), QString(),
                    std::nullopt, at,        at};
}

Address addressRecord(const QString& addressId, const QString& line1, const QString& city,
                      Instant at) {
    return Address{addressId, line1, QString(), QString(), city, u"IL"_s, u"62701"_s, at, at};
}

// The number is taken as given, without a check, which lets tests store values such as "seed" or
// "9999999X". Address fields are copied into the job as text beside the ids, so changing the
// Address afterwards does not alter the job.
Job jobRecord(const QString& jobId, const Customer& customer, const QString& jobNumber,
              const Address& service, Instant at) {
    Job job;
    job.job_id = jobId;
    job.customer_id = customer.customer_id;
    job.job_number = jobNumber;
    job.entry_source = u"Manual"_s;
    // Code 1 is the status labelled Deferred.
    job.current_status = 1;
    job.service_address_id = service.address_id;
    job.service_address_1 = service.address_line_1;
    job.service_city = service.city;
    job.service_state = service.state;
    job.service_postal_code = service.postal_code;
    job.billing_address_id = service.address_id;
    job.billing_address_1 = service.address_line_1;
    job.billing_city = service.city;
    job.billing_state = service.state;
    job.billing_postal_code = service.postal_code;
    job.created_at = at;
    job.updated_at = at;
    return job;
}

JobBundle newCustomerBundle(const Customer& customer, const Address& address, const Job& job) {
    // Works on a copy, so the caller's customer keeps its own billing_address_id and can differ
    // from the stored one in that field.
    Customer withBilling = customer;
    withBilling.billing_address_id = address.address_id;
    return JobBundle{
        .customer = withBilling,
        .job = job,
        .billingAddress = address,
        .serviceAddress =
            CustomerServiceAddress{customer.customer_id, address, u"Home"_s, true, true},
    };
}

} // namespace tolvane::test
