/*
 * Seeds records for tests of the job screens and reads the results back. The storing functions
 * call fixture.jobs directly and return the record they built, so a test can hand an address or
 * customer on to a link or a job. The functions that read the database first wait for the executor
 * to go idle, so work a screen has queued there is done before the query. The other helpers work
 * on widgets: they place a screen, find a dialog, read rows or pick an item.
 */
#include "job_screens_support.h"

#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/outlined_drop_down.h"
#include "storage/identifier.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tolvane::test {

SectionWithPages::SectionWithPages() {
    // place() adds to this layout, so base must have it before a screen is placed.
    auto* layout = new QVBoxLayout(base);
    layout->setContentsMargins(0, 0, 0, 0);
    stack.resize(1000, 760);
}

// The screen becomes a child of base and is deleted with it. A screen owned elsewhere must
// therefore be destroyed before base.
void SectionWithPages::place(QWidget* screen) {
    screen->setParent(base);
    base->layout()->addWidget(screen);
}

std::vector<nlohmann::ordered_json> storedRows(GuiFixture& fixture, std::string_view sql) {
    fixture.executor.waitForIdle();
    return fixture.database.connection().queryAll(sql, {},
                                                  [](const SqlRow& row) { return row.toJson(); });
}

// Values follow the order of names, not of the SELECT. A row with job_number "J-1" and
// current_status 1 gives "J-1|1", and a null value gives the text null. A name the query did not
// return makes at() throw.
QStringList columns(GuiFixture& fixture, std::string_view sql,
                    std::initializer_list<const char*> names) {
    QStringList rows;
    for (const nlohmann::ordered_json& row : storedRows(fixture, sql)) {
        QStringList values;
        for (const char* name : names) {
            const nlohmann::ordered_json& value = row.at(name);
            // dump() would put quotes around a string, so texts are taken out directly.
            values << (value.is_string() ? QString::fromStdString(value.get<std::string>())
                                         : QString::fromStdString(value.dump()));
        }
        rows << values.join(u'|');
    }
    return rows;
}

QDialog* openConfirmation(const QWidget* root) {
    return openDialog<QDialog>(root, QStringLiteral("confirmationDialog"));
}

// The counts fill StoredCounts by position, so the queries must keep the order of its fields.
// Comparing the counts from before and after an action shows added or removed rows, but not
// changed contents.
StoredCounts storedCounts(GuiFixture& fixture) {
    fixture.executor.waitForIdle();
    auto& database = fixture.database;
    return {database.count("SELECT COUNT(*) AS value FROM customer;"),
            database.count("SELECT COUNT(*) AS value FROM address;"),
            database.count("SELECT COUNT(*) AS value FROM customer_service_address;"),
            database.count("SELECT COUNT(*) AS value FROM job;"),
            database.count("SELECT COUNT(*) AS value FROM job_event;")};
}

// Throws if the column is missing, null or not a string, so it suits text columns that must have a
// value.
QString storedText(const nlohmann::ordered_json& row, const char* column) {
    return QString::fromStdString(row.at(column).get<std::string>());
}

Address storedAddress(GuiFixture& fixture, const QString& addressId, const QString& line1,
                      const QString& city, const QString& state, const QString& zip) {
    // One fixed instant fills both time fields, so the record does not depend on the clock.
    const Instant at = parseInstant(u"2025-01-10T09:00:00Z"_s);
    const Address address{addressId, line1, QString(), QString(), city, state, zip, at, at};
    fixture.jobs.saveAddress(address);
    return address;
}

Customer storedCustomer(GuiFixture& fixture, const QString& customerId, const QString& firstName,
                        const QString& lastName, const std::optional<QString>& billingAddressId) {
    const Instant at = parseInstant(u"2025-01-10T09:00:00Z"_s);
    const Customer customer{customerId,       firstName, lastName,
                            u"555-0100"_s,    QString(), u"ada@example.com"_s,
                            billingAddressId, at,        at};
    fixture.jobs.saveCustomer(customer);
    return customer;
}

// The last field of the link is true for each link made here; a test that needs false has to build
// the link itself.
void linkAddress(GuiFixture& fixture, const Customer& customer, const Address& address,
                 const QString& label, bool isDefault) {
    fixture.jobs.linkServiceAddress(
        CustomerServiceAddress{customer.customer_id, address, label, isDefault, true});
}

Job storedJob(GuiFixture& fixture, const Customer& customer, const QString& jobNumber,
              const Address& service, Instant createdAt, const std::optional<Address>& billing) {
    // Without a billing address both groups of fields below are filled from the service address.
    const Address& bill = billing ? *billing : service;
    Job job;
    job.job_id = newIdentifier();
    job.customer_id = customer.customer_id;
    job.job_number = jobNumber;
    job.entry_source = u"Manual"_s;
    job.current_status = 1;
    job.service_address_id = service.address_id;
    job.service_address_1 = service.address_line_1;
    job.service_city = service.city;
    job.service_state = service.state;
    job.service_postal_code = service.postal_code;
    job.billing_address_id = bill.address_id;
    job.billing_address_1 = bill.address_line_1;
    job.billing_city = bill.city;
    job.billing_state = bill.state;
    job.billing_postal_code = bill.postal_code;
    job.created_at = createdAt;
    job.updated_at = createdAt;
    fixture.jobs.saveJob(job);
    return job;
}

// Reads the model rather than the painted view, so rows scrolled out of sight are included. A
// title "J-1" with the subtitles "Ada" and "Oak St" gives "J-1 | Ada | Oak St"; a row without
// subtitles gives its title alone.
QStringList rowTexts(const QAbstractItemView* view) {
    QStringList rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QStringList parts{index.data().toString()};
        parts << index.data(list_row::subtitleLines).toStringList();
        rows << parts.join(u" | "_s);
    }
    return rows;
}

void choose(OutlinedDropDown* dropDown, const QString& text) {
    QComboBox* combo = dropDown->comboBox();
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is
    // emitted by hand for slots that listen to it.
    emit combo->activated(index);
}

QStringList itemTexts(const OutlinedDropDown* dropDown) {
    QStringList texts;
    for (int index = 0; index < dropDown->comboBox()->count(); ++index)
        texts << dropDown->comboBox()->itemText(index);
    return texts;
}

} // namespace tolvane::test
