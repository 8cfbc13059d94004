#include "backup/backup_scene.h"
#include "backup/database_backup.h"
#include "billing/invoice_number.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QTest>

#include <cstddef>
#include <new>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Books one more charge on the marked job and issues an invoice for it.
QString issueAnotherInvoice(Business& business, const QString& entryId) {
    const Instant now = business.clock.now();
    business.repository.saveBillingEntry(BillingEntry{.entryId = entryId,
                                                      .jobId = u"j-m"_s,
                                                      .entryDate = QDate(2025, 3, 11),
                                                      .account = BillingAccount::customer,
                                                      .category = u"Labor"_s,
                                                      .description = u"Second visit"_s,
                                                      .amountCents = 9000,
                                                      .costCents = 0,
                                                      .reference = QString(),
                                                      .taxable = false,
                                                      .createdAt = now,
                                                      .updatedAt = now});
    return business.repository.createInvoice(BillingAccount::customer, u"j-m"_s, 0)
        .invoiceNumber.value();
}

} // namespace

class RestoredInvoiceNumbersTest : public QObject {
    Q_OBJECT

private slots:
    // The program issues on the same repository before and after a restore,
    // so what it remembered of the replaced data must not decide the next number.
    void theNextInvoiceNumberFollowsTheRestoredData() {
        ScopedUserFolders folders;
        DataFolder source(folders.path(u"source"_s), backupMarker);
        QCOMPARE(issueAnotherInvoice(*source.business, u"b-2"_s), u"1000025"_s);
        QCOMPARE(issueAnotherInvoice(*source.business, u"b-3"_s), u"1000033"_s);
        const QString backup = folders.path(u"backup.tvbackup"_s);
        backUpDatabase(source.business->database.connection(), backup, backupPassphrase);

        DataFolder current(folders.path(u"current"_s), u"Current data"_s);
        QCOMPARE(issueAnotherInvoice(*current.business, u"b-2"_s), u"1000025"_s);
        current.close();
        restoreInto(backup, current.databasePath(), current.keyStorePath());
        current.business->database.open();

        QCOMPARE(issueAnotherInvoice(*current.business, u"b-4"_s), u"1000041"_s);
        QCOMPARE(issueAnotherInvoice(*current.business, u"b-5"_s), u"1000058"_s);
    }

    // The connection opened after a restore may well get the address and the
    // data version of the one before it; neither may pass for the other.
    void aConnectionInThePlaceOfTheClosedOneStartsAfresh() {
        ScopedUserFolders folders;
        DataFolder source(folders.path(u"source"_s), backupMarker);
        issueAnotherInvoice(*source.business, u"b-2"_s);
        issueAnotherInvoice(*source.business, u"b-3"_s);
        const QString backup = folders.path(u"backup.tvbackup"_s);
        backUpDatabase(source.business->database.connection(), backup, backupPassphrase);
        DataFolder current(folders.path(u"current"_s), u"Current data"_s);
        current.close();

        alignas(SqliteConnection) std::byte place[sizeof(SqliteConnection)];
        const auto openInPlace = [&] {
            auto* connection = new (place) SqliteConnection(current.databasePath());
            connection->executeOnce(keyStatementOf(current.keyStorePath()));
            return connection;
        };
        InvoiceNumberSequence numbers;
        SqliteConnection* before = openInPlace();
        QCOMPARE(numbers.next(*before), u"1000025"_s);
        before->~SqliteConnection();

        restoreInto(backup, current.databasePath(), current.keyStorePath());
        SqliteConnection* after = openInPlace();
        QCOMPARE(static_cast<void*>(after), static_cast<void*>(before));
        QCOMPARE(numbers.next(*after), u"1000041"_s);
        after->~SqliteConnection();
    }
};

TOLVANE_TEST_CLASS(RestoredInvoiceNumbersTest)
#include "restored_invoice_numbers_test.moc"
