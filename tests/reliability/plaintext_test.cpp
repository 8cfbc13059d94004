#include "business.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlcipher/sqlite3.h>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QString marker = u"Quillmarker7Plain"_s;

// The engine's and Qt's temporary files go to a folder of the test's own
// while the object lives.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
        : m_savedEngineFolder(sqlite3_temp_directory)
        , m_savedVariable(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(m_folder.path()));
        // The engine takes file names as UTF-8 on every system.
        sqlite3_temp_directory = sqlite3_mprintf("%s", engineFileName(m_folder.path()).constData());
    }
    ~PrivateTemporaryFolder() {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = m_savedEngineFolder;
        qputenv("TMPDIR", m_savedVariable);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    char* m_savedEngineFolder;
    QByteArray m_savedVariable;
};

// Every file under the folder whose bytes hold the marker as UTF-8 or UTF-16.
QStringList filesHoldingMarker(const QString& folder) {
    const QByteArray utf8 = marker.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(marker.utf16()), marker.size() * 2);
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray bytes = readFileBytes(file);
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found << file;
    }
    return found;
}

} // namespace

class PlaintextTest : public QObject {
    Q_OBJECT

private slots:
    // Every record holds the marker, the widest searches and the report read
    // it back, and still no file in the data folder or the temporary folder
    // holds it in the clear.
    void noFileHoldsStoredTextInTheClear() {
        ScopedUserFolders folders;
        const PrivateTemporaryFolder temporary;
        const QString dataFolder = folders.path(u"data"_s);
        QVERIFY(QDir().mkpath(dataFolder));
        Business business(dataFolder + u"/tolvane-key-store.dat"_s, dataFolder + u"/tolvane.db"_s);
        business.database.open();
        SqliteConnection& connection = business.database.connection();
        // 2 is MEMORY: sorting and temporary tables never reach a file.
        QCOMPARE(connection.queryOne("PRAGMA temp_store;", {},
                                     [](const SqlRow& row) { return row.integer("temp_store"); }),
                 std::optional<std::int64_t>(2));

        writeTextInEveryRecord(business, marker);
        QCOMPARE(business.repository.searchCustomers(marker).size(), std::size_t(1));
        for (const auto scope : {JobAddressSearchScope::service, JobAddressSearchScope::billing}) {
            QCOMPARE(business.repository.searchJobs(marker, scope, std::nullopt).size(),
                     std::size_t(1));
            QCOMPARE(business.repository.searchJobs(QString(), scope, std::nullopt).size(),
                     std::size_t(1));
        }
        QCOMPARE(business.repository.listScheduledJobs(QDate(2025, 3, 10)).size(), std::size_t(1));
        const AccountingReportSnapshot report =
            business.repository.loadAccountingReport(business.clock.now());
        QVERIFY(!report.jobs.empty());
        QCOMPARE(business.accounts.listAccounts().at(0).displayName, marker);

        QCOMPARE(filesHoldingMarker(folders.root()), QStringList());
        QCOMPARE(filesHoldingMarker(temporary.path()), QStringList());
    }
};

TOLVANE_TEST_CLASS(PlaintextTest)
#include "plaintext_test.moc"
