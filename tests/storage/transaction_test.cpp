#include "platform/errors.h"
#include "storage/transaction.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

std::int64_t metadataRows(test::TestDatabase& db) {
    return db.count("SELECT count(*) AS value FROM application_metadata;");
}

void insertMetadata(SqliteConnection& connection, const QString& key) {
    connection.execute("INSERT INTO application_metadata (metadata_key, metadata_value) VALUES (?, 'v');", {key});
}

} // namespace

class TransactionTest : public QObject {
    Q_OBJECT

private slots:
    void commitsEveryStatementAndReturnsTheBodysValue() {
        test::TestDatabase db;
        const int result = runInTransaction(db.database(), [](SqliteConnection& connection) {
            insertMetadata(connection, u"a"_s);
            insertMetadata(connection, u"b"_s);
            return 7;
        });
        QCOMPARE(result, 7);
        QCOMPARE(metadataRows(db), 2);
        QVERIFY(!db.connection().inTransaction());
    }

    void aFailingBodyLeavesNothingAndItsOwnErrorReachesTheCaller() {
        test::TestDatabase db;
        try {
            runInTransaction(db.database(), [](SqliteConnection& connection) {
                insertMetadata(connection, u"a"_s);
                insertMetadata(connection, u"b"_s);
                throw InvalidArgument(u"amount"_s, u"-1"_s);
            });
            QFAIL("expected the body's error");
        } catch (const InvalidArgument& error) {
            QCOMPARE(error.displayText(), u"Invalid argument (amount): -1"_s);
        }
        QCOMPARE(metadataRows(db), 0);
        QVERIFY(!db.connection().inTransaction());
    }

    void anEngineFailureMidwayRollsBackTheEarlierStatements() {
        test::TestDatabase db;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runInTransaction(db.database(), [](SqliteConnection& connection) {
                                     insertMetadata(connection, u"a"_s);
                                     insertMetadata(connection, u"a"_s);
                                 }));
        QCOMPARE(metadataRows(db), 0);
    }

    void aDatabaseThatIsNotOpenStartsNothing() {
        test::ScopedUserFolders folders;
        class NoKeys final : public DatabaseKeyStore {
            QString getOrCreateKey() override { return {}; }
            std::optional<QString> existingKey() override { return std::nullopt; }
        } keys;
        LocalSqlCipherDatabase closed(keys, [] { return QString(); });
        bool ran = false;
        try {
            runInTransaction(closed, [&](SqliteConnection&) { ran = true; });
            QFAIL("expected the not-open error");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), u"The local database is not open."_s);
        }
        QVERIFY(!ran);
    }
};

TOLVANE_TEST_CLASS(TransactionTest)
#include "transaction_test.moc"
