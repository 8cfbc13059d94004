/*
 * Takes a small business from an office server through a passphrase-protected backup file and
 * back, once onto a desk's file database and once into an empty office, and compares the rows on
 * both sides. The other tests make a backup or a restore fail and check that nothing changed.
 * BackupFixture supplies the folders, the clock and the restored desk file; the office is filled
 * by writeSmallBusiness. The tests take a dump before the operation and compare it afterwards, and
 * list the folders to find leftover files.
 */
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

// Its 20 characters are accepted as a passphrase; the 9 characters of "too short" in the failure
// cases are not.
const QString passphrase = u"office backup phrase"_s;

// Every business and derived table's rows, table by table, each table's rows
// sorted, over the file's columns: the same text on either engine for the
// same business. Search keys are numbered by each engine itself.
QStringList businessRows(DatabaseConnection& connection, SqliteConnection& file) {
    std::vector<std::string_view> tables(businessTables.begin(), businessTables.end());
    tables.insert(tables.end(), derivedTables.begin(), derivedTables.end());
    QStringList dumped;
    for (const std::string_view table : tables) {
        QStringList columns;
        // The column names come from the file even when the rows come from the server. Both
        // queries then name the same columns in the same order, and a column that only the server
        // has is left out.
        file.forEachRow("SELECT name FROM pragma_table_info(?);", {QString::fromUtf8(table)},
                        [&](const SqlRow& row) {
                            if (row.text("name") != u"search_key"_s)
                                columns << row.text("name");
                        });
        QStringList rows;
        connection.forEachRow(
            "SELECT " + columns.join(u", "_s).toStdString() + " FROM " + std::string(table) + ";",
            {}, [&](const SqlRow& row) { rows << QString::fromStdString(row.toJson().dump()); });
        // Without ORDER BY either engine may return rows in any order, so they are sorted as text.
        // This hides the written order, which auditOrder checks separately.
        rows.sort();
        // A heading such as "customer: 2 rows" marks where a table begins and lets a test find an
        // empty one by searching for ": 0 rows".
        dumped << QString::fromUtf8(table) + u": %1 rows"_s.arg(rows.size());
        dumped << rows;
    }
    return dumped;
}

// A column name cannot be bound as a parameter, so it is joined into the statement; the callers
// pass the literals "write_order" for the server and "rowid" for the file.
std::vector<QString> auditOrder(DatabaseConnection& connection, std::string_view orderColumn) {
    return connection.queryAll("SELECT audit_id FROM accounting_audit ORDER BY " +
                                   std::string(orderColumn) + ";",
                               {}, [](const SqlRow& row) { return row.text("audit_id"); });
}

// Hidden entries are listed too, so a temporary file with a leading dot also counts as left
// behind.
QStringList leftIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A desk's own data folder and the folder the backups go to, with the
// desk's file restored from a backup when asked.
struct BackupFixture {
    // Creates just these two folders. The missing-folder case relies on "gone" not existing.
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
        // The restore is given this key store, and the database is then opened with the same one.
        // It is a member because the database needs it beyond this call.
        keyStore = std::make_unique<WindowsDatabaseKeyStore>(
            folders.path(u"other-desk/tolvane-key-store.dat"_s));
        restoreDatabase(backupFile(), passphrase, path, *keyStore, clock.now());
        // The path is captured by value because the function outlives this local variable.
        restored = std::make_unique<LocalSqlCipherDatabase>(*keyStore, [path] { return path; });
        restored->open();
        return *restored;
    }

    // Members are destroyed in reverse order: the database first, then its key store, and the
    // folders last.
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
        writeSmallBusiness(office, fixture.clock);
        const QStringList officeBefore = office.dump();

        std::vector<int> progress;
        backUpOffice(office.connection(), fixture.backupFile(), passphrase, fixture.scratch(),
                     [&](int percent) { progress.push_back(percent); });

        // Backing up only reads: the office must have the same rows afterwards.
        QCOMPARE(office.dump(), officeBefore);
        QCOMPARE(leftIn(fixture.scratch()), QStringList());
        // An exact list, so a partly written file under another name in the target folder would
        // fail the test as well.
        QCOMPARE(leftIn(fixture.backups()), QStringList{u"office.tvbackup"_s});
        QVERIFY(!progress.empty());
        QCOMPARE(progress.front(), 0);
        QCOMPARE(progress.back(), 100);
        // Progress may repeat a value but never fall.
        QVERIFY(std::ranges::is_sorted(progress));

        SqliteConnection& file = fixture.restoredOnFile().connection();
        const QStringList onFile = businessRows(file, file);
        // Two empty tables would compare equal and prove nothing, so each business table must hold
        // a row. A table added to businessTables therefore needs a row in writeSmallBusiness.
        for (const std::string_view table : businessTables)
            QVERIFY2(!onFile.contains(QString::fromUtf8(table) + u": 0 rows"_s), table.data());
        QCOMPARE(onFile, businessRows(office.connection(), file));
        // The report of a past day reads the audit in the order it was written.
        const std::vector<QString> written = auditOrder(office.connection(), "write_order");
        // With only a few rows the orders could agree by chance.
        QVERIFY(written.size() > 3);
        QCOMPARE(auditOrder(file, "rowid"), written);
        QVERIFY(!file.queryOne("PRAGMA foreign_key_check;", {}, [](const SqlRow&) { return 1; }));
    }

    void aBackupRestoredIntoAnEmptyOfficeBringsBackItsRows() {
        BackupFixture fixture;
        // Held by pointer so that the first office can be destroyed before the second is made; the
        // restore then has only the backup file to draw on.
        auto office = std::make_unique<OfficeTestDatabase>();
        writeSmallBusiness(*office, fixture.clock);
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
        // Looks for part of the address 7 "Quoted" Rd\Annex, in lower case. It is found only if
        // search works on the restored rows, ignores case and takes the backslash as an ordinary
        // character.
        const auto found =
            desk.searchJobs(u"rd\\annex"_s, JobAddressSearchScope::service, std::nullopt);
        QCOMPARE(found.size(), std::size_t{1});
        QCOMPARE(found.front().job.job_id, u"j-agency"_s);
    }

    // Each row has one thing wrong and the rest right, so the sentence can be traced to that
    // cause: with the wrong passphrase, for instance, the office is empty and the file is a real
    // backup.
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
            // The file object closes at the end of this block, so all 4,096 bytes are on disk
            // before the restore reads them.
            QFile text(fixture.backupFile());
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write(QByteArray(4096, 'x'));
        }
        OfficeTestDatabase office;
        if (officeHoldsBusiness)
            writeSmallBusiness(office, fixture.clock);
        // Taken after the optional business is written, so it is right for both an empty and a
        // filled office.
        const QStringList before = office.dump();

        try {
            restoreIntoOffice(fixture.backupFile(), usedPassphrase, office.connection(),
                              fixture.scratch(), fixture.clock.now());
            // Reached only when no exception was thrown; without it a restore that succeeded would
            // skip the sentence check.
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
        writeSmallBusiness(office, fixture.clock);
        const QStringList before = office.dump();

        // The base error type is expected because the two cases fail for different reasons.
        QVERIFY_THROWS_EXCEPTION(TolvaneError,
                                 backUpOffice(office.connection(), fixture.folders.path(target),
                                              usedPassphrase, fixture.scratch()));

        QVERIFY(!QFile::exists(fixture.folders.path(target)));
        // The check above looks only for the target's own name; this one finds a partial file
        // under any name.
        QCOMPARE(leftIn(fixture.backups()), QStringList());
        QCOMPARE(leftIn(fixture.scratch()), QStringList());
        QCOMPARE(office.dump(), before);
    }
};

TOLVANE_TEST_CLASS(OfficeBackupTest)

#include "office_backup_test.moc"
