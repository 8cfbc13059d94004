#include "office_desk.h"

#include "backup/database_backup.h"
#include "backup/database_restore.h"
#include "backup/office_backup.h"
#include "jobs/jobs_fixture.h"
#include "jobs/office_test_database.h"
#include "storage/business_move.h"
#include "storage/postgres_schema.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QString passphrase = u"office backup phrase"_s;

// A business with rows in every table, written on the office as its desks
// write them, with the texts a copy most easily spoils.
void writeBusiness(DatabaseConnectionSource& office, FixedClock& clock) {
    SqlCipherCustomerJobRepository desk(office, clock);
    desk.setActingUser(QString::fromUtf16(actingUserId));
    const Customer zoe = customerRecord(u"c-zoe"_s, u"Zoë"_s, u"O'Brien \"Jr\""_s);
    const Address shop = addressRecord(u"a-shop"_s, u"4 Back\\Slash Way\nUnit {2}"_s, u"Århus"_s);
    Job agencyJob = jobRecord(u"j-agency"_s, zoe, u"1000025"_s, shop);
    agencyJob.contract_source = u"Acme Warranty"_s;
    agencyJob.contract_limit_cents = 40000;
    const QDate day(2025, 3, 10);
    const Instant now = clock.now();
    desk.createScheduledJobBundle(Appointment{u"ap-1"_s, agencyJob.job_id, day,
                                              AppointmentPeriod::afternoon, false, true,
                                              AppointmentState::scheduled, now, now},
                                  newCustomerBundle(zoe, shop, agencyJob));
    const Job homeJob = jobRecord(u"j-home"_s, ada, u"1000017"_s, home);
    desk.createJobBundle(newCustomerBundle(ada, home, homeJob));

    desk.saveJobEvent(JobEvent{u"e-1"_s, homeJob.job_id, u"Diagnosed"_s, u"Worn belt"_s,
                               std::nullopt, std::nullopt, now, now, now});
    desk.saveJobEvent(JobEvent{u"e-2"_s, homeJob.job_id, u"Waiting"_s, u"Part ordered"_s,
                               std::nullopt, std::nullopt, now, now, now});
    desk.deleteJobEvent(u"e-2"_s);

    desk.saveBillingEntry(BillingEntry{.entryId = u"b-belt"_s,
                                       .jobId = homeJob.job_id,
                                       .entryDate = day,
                                       .account = BillingAccount::customer,
                                       .category = u"Parts"_s,
                                       .description = u"Belt, 3\" wide"_s,
                                       .amountCents = 8000,
                                       .costCents = 2500,
                                       .reference = {},
                                       .taxable = true,
                                       .createdAt = now,
                                       .updatedAt = now});
    desk.saveBillingEntry(agencyCharge(u"b-visit"_s, agencyJob.job_id, day, 9000));
    desk.issueInvoice(desk.createInvoice(BillingAccount::customer, homeJob.job_id, 825).invoiceId);
    desk.issueInvoice(desk.createInvoice(BillingAccount::agency, agencyJob.job_id, 0).invoiceId);
    desk.saveBillingEntry(agencyCharge(u"b-return"_s, agencyJob.job_id, day, 1200));
    desk.createInvoice(BillingAccount::agency, agencyJob.job_id, 0); // stays a draft
    desk.postPayment(BillingAccount::customer, 3000, homeJob.job_id, u"CHK 7"_s);
    desk.voidPayment(
        desk.postPayment(BillingAccount::agency, 1000, agencyJob.job_id, u"EFT 1"_s).paymentId);
    desk.postPayment(BillingAccount::agency, 4000, agencyJob.job_id, u"EFT 2"_s);

    office.connection().execute(
        "INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, enabled, "
        "password_salt, password_hash, extension_granted, permissions_json, server_verified_at, "
        "last_trusted_at) VALUES ('user-ada', 'ada', 'Ada Lovelace', 'system_administrator', "
        "'standalone', 1, 'salt', 'hash', 0, '[]', NULL, '2025-03-05T14:07:09.120Z');");
}

// Every business and derived table's rows, table by table, each table's rows
// sorted, over the file's columns: the same text on either engine for the
// same business. Search keys are numbered by each engine itself.
QStringList businessRows(DatabaseConnection& connection, SqliteConnection& file) {
    std::vector<std::string_view> tables(businessTables.begin(), businessTables.end());
    tables.insert(tables.end(), derivedTables.begin(), derivedTables.end());
    QStringList dumped;
    for (const std::string_view table : tables) {
        QStringList columns;
        file.forEachRow("SELECT name FROM pragma_table_info(?);", {QString::fromUtf8(table)},
                        [&](const SqlRow& row) {
                            if (row.text("name") != u"search_key"_s)
                                columns << row.text("name");
                        });
        QStringList rows;
        connection.forEachRow(
            "SELECT " + columns.join(u", "_s).toStdString() + " FROM " + std::string(table) + ";",
            {}, [&](const SqlRow& row) { rows << QString::fromStdString(row.toJson().dump()); });
        rows.sort();
        dumped << QString::fromUtf8(table) + u": %1 rows"_s.arg(rows.size());
        dumped << rows;
    }
    return dumped;
}

std::vector<QString> auditOrder(DatabaseConnection& connection, std::string_view orderColumn) {
    return connection.queryAll("SELECT audit_id FROM accounting_audit ORDER BY " +
                                   std::string(orderColumn) + ";",
                               {}, [](const SqlRow& row) { return row.text("audit_id"); });
}

QStringList leftIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A desk's own data folder and the folder the backups go to, with the
// desk's file restored from a backup when asked.
struct BackupFixture {
    BackupFixture() {
        QDir().mkpath(scratch());
        QDir().mkpath(backups());
    }

    QString scratch() const { return folders.path(u"desk"_s); }
    QString backups() const { return folders.path(u"backups"_s); }
    QString backupFile() const { return folders.path(u"backups/office.tvbackup"_s); }

    // The backup restored, as a desk restores one, onto a new desk's file.
    LocalSqlCipherDatabase& restoredOnFile() {
        QDir().mkpath(folders.path(u"other-desk"_s));
        const QString path = folders.path(u"other-desk/tolvane.db"_s);
        keyStore = std::make_unique<WindowsDatabaseKeyStore>(
            folders.path(u"other-desk/tolvane-key-store.dat"_s));
        restoreDatabase(backupFile(), passphrase, path, *keyStore, clock.now());
        restored = std::make_unique<LocalSqlCipherDatabase>(*keyStore, [path] { return path; });
        restored->open();
        return *restored;
    }

    ScopedUserFolders folders;
    FixedClock clock;
    std::unique_ptr<WindowsDatabaseKeyStore> keyStore;
    std::unique_ptr<LocalSqlCipherDatabase> restored;
};

} // namespace

class OfficeBackupTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!storesOnServer())
            QSKIP("Backing up an office needs an office server.");
    }

    void anOfficeBackupRestoresOnADesksFileWithTheSameRows() {
        BackupFixture fixture;
        OfficeTestDatabase office;
        writeBusiness(office, fixture.clock);
        const QStringList officeBefore = office.dump();

        std::vector<int> progress;
        backUpOffice(office.connection(), fixture.backupFile(), passphrase, fixture.scratch(),
                     [&](int percent) { progress.push_back(percent); });

        QCOMPARE(office.dump(), officeBefore);
        QCOMPARE(leftIn(fixture.scratch()), QStringList());
        QCOMPARE(leftIn(fixture.backups()), QStringList{u"office.tvbackup"_s});
        QVERIFY(!progress.empty());
        QCOMPARE(progress.front(), 0);
        QCOMPARE(progress.back(), 100);
        QVERIFY(std::ranges::is_sorted(progress));

        SqliteConnection& file = fixture.restoredOnFile().connection();
        const QStringList onFile = businessRows(file, file);
        for (const std::string_view table : businessTables)
            QVERIFY2(!onFile.contains(QString::fromUtf8(table) + u": 0 rows"_s), table.data());
        QCOMPARE(onFile, businessRows(office.connection(), file));
        // The report of a past day reads the audit in the order it was written.
        const std::vector<QString> written = auditOrder(office.connection(), "write_order");
        QVERIFY(written.size() > 3);
        QCOMPARE(auditOrder(file, "rowid"), written);
        QVERIFY(!file.queryOne("PRAGMA foreign_key_check;", {}, [](const SqlRow&) { return 1; }));
    }

    void aBackupRestoredIntoAnEmptyOfficeBringsBackItsRows() {
        BackupFixture fixture;
        auto office = std::make_unique<OfficeTestDatabase>();
        writeBusiness(*office, fixture.clock);
        const QStringList before = office->dump();
        backUpOffice(office->connection(), fixture.backupFile(), passphrase, fixture.scratch());
        office.reset();
        OfficeTestDatabase empty;

        std::vector<int> progress;
        restoreIntoOffice(fixture.backupFile(), passphrase, empty.connection(), fixture.scratch(),
                          fixture.clock.now(), [&](int percent) { progress.push_back(percent); });

        QCOMPARE(empty.dump(), before);
        QCOMPARE(leftIn(fixture.scratch()), QStringList());
        QCOMPARE(progress.front(), 0);
        QCOMPARE(progress.back(), 100);
        QVERIFY(std::ranges::is_sorted(progress));
        // The desks carry on with the business.
        SqlCipherCustomerJobRepository desk(empty, fixture.clock);
        desk.setActingUser(QString::fromUtf16(actingUserId));
        const auto found =
            desk.searchJobs(u"back\\slash"_s, JobAddressSearchScope::service, std::nullopt);
        QCOMPARE(found.size(), std::size_t{1});
        QCOMPARE(found.front().job.job_id, u"j-agency"_s);
    }

    void aRefusedRestoreLeavesTheOfficeAsItWas_data() {
        QTest::addColumn<bool>("officeHoldsBusiness");
        QTest::addColumn<QString>("usedPassphrase");
        QTest::addColumn<bool>("notABackup");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("office holds a business")
            << true << passphrase << false
            << u"The office database already holds a business, so nothing was moved into it."_s;
        QTest::newRow("wrong passphrase") << false << u"not the office phrase"_s << false
                                          << u"The passphrase does not open this backup."_s;
        QTest::newRow("not a backup") << false << passphrase << true
                                      << u"The chosen file is not a Tolvane Services backup."_s;
    }

    void aRefusedRestoreLeavesTheOfficeAsItWas() {
        QFETCH(bool, officeHoldsBusiness);
        QFETCH(QString, usedPassphrase);
        QFETCH(bool, notABackup);
        QFETCH(QString, sentence);
        BackupFixture fixture;
        {
            // A desk's own backup, of a business of its own.
            TestDatabase desk;
            SqlCipherCustomerJobRepository repository(desk.database(), fixture.clock);
            repository.setActingUser(QString::fromUtf16(actingUserId));
            repository.createJobBundle(
                newCustomerBundle(ada, home, jobRecord(u"j-desk"_s, ada, u"1000033"_s, home)));
            backUpDatabase(desk.connection(), fixture.backupFile(), passphrase);
        }
        if (notABackup) {
            QFile text(fixture.backupFile());
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write(QByteArray(4096, 'x'));
        }
        OfficeTestDatabase office;
        if (officeHoldsBusiness)
            writeBusiness(office, fixture.clock);
        const QStringList before = office.dump();

        try {
            restoreIntoOffice(fixture.backupFile(), usedPassphrase, office.connection(),
                              fixture.scratch(), fixture.clock.now());
            QFAIL("the restore went ahead");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), sentence);
        }
        QCOMPARE(office.dump(), before);
        QCOMPARE(leftIn(fixture.scratch()), QStringList());
    }

    void aFailedBackupLeavesNoFile_data() {
        QTest::addColumn<QString>("usedPassphrase");
        QTest::addColumn<QString>("target");
        QTest::newRow("short passphrase") << u"too short"_s << u"backups/office.tvbackup"_s;
        QTest::newRow("target folder missing") << passphrase << u"gone/office.tvbackup"_s;
    }

    void aFailedBackupLeavesNoFile() {
        QFETCH(QString, usedPassphrase);
        QFETCH(QString, target);
        BackupFixture fixture;
        OfficeTestDatabase office;
        writeBusiness(office, fixture.clock);
        const QStringList before = office.dump();

        QVERIFY_THROWS_EXCEPTION(TolvaneError,
                                 backUpOffice(office.connection(), fixture.folders.path(target),
                                              usedPassphrase, fixture.scratch()));

        QVERIFY(!QFile::exists(fixture.folders.path(target)));
        QCOMPARE(leftIn(fixture.backups()), QStringList());
        QCOMPARE(leftIn(fixture.scratch()), QStringList());
        QCOMPARE(office.dump(), before);
    }
};

TOLVANE_TEST_CLASS(OfficeBackupTest)

#include "office_backup_test.moc"
