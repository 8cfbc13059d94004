#include "identity/sqlcipher_local_identity_repository.h"
#include "platform/errors.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tolvane;

Q_DECLARE_METATYPE(tolvane::LocalIdentity)

namespace {

LocalIdentity standaloneAccount(const QString& userId, const QString& loginName) {
    return LocalIdentity{
        .userId = userId,
        .loginName = loginName,
        .displayName = u"Staff "_s + userId,
        .role = QString::fromUtf16(employeeRole),
        .accountMode = QString::fromUtf16(standaloneAccountMode),
        .passwordSalt = u"c2FsdA=="_s,
        .passwordHash = u"aGFzaA=="_s,
    };
}

std::int64_t accountRows(test::TestDatabase& db) {
    return db.count("SELECT count(*) AS value FROM local_user;");
}

QStringList loginNames(const std::vector<LocalIdentity>& identities) {
    QStringList names;
    for (const auto& identity : identities)
        names.append(identity.loginName);
    return names;
}

} // namespace

class SqlCipherLocalIdentityRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    void savedAccountReadsBackWithEveryField() {
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        QVERIFY(!repository.hasAccounts());
        LocalIdentity account = standaloneAccount(u"u-1"_s, u"  Anna.Berg "_s);
        account.role = QString::fromUtf16(developerRole);
        account.accountMode = QString::fromUtf16(serverManagedAccountMode);
        account.enabled = false;
        account.extensionGranted = true;
        account.permissions = {u"jobs.read"_s, u"reports"_s};
        account.serverVerifiedAt = parseInstant(u"2025-02-01T10:00:00.123456Z"_s);
        account.lastTrustedAt = parseInstant(u"2025-03-01T09:30:00.5Z"_s);
        repository.save(account);

        QVERIFY(repository.hasAccounts());
        // Instants are stored to the millisecond.
        LocalIdentity expected = account;
        expected.loginName = u"anna.berg"_s;
        expected.serverVerifiedAt = parseInstant(u"2025-02-01T10:00:00.123Z"_s);
        QCOMPARE(repository.findByUserId(u"u-1"_s), expected);
        QCOMPARE(repository.findByUserId(u"U-1"_s), std::nullopt);
        const auto stored = db.connection().queryOne(
            "SELECT login_name, permissions_json, server_verified_at, last_trusted_at FROM "
            "local_user;",
            {}, [](const SqlRow& row) {
                return QStringList{row.text("login_name"), row.text("permissions_json"),
                                   row.text("server_verified_at"), row.text("last_trusted_at")};
            });
        QCOMPARE(stored,
                 (QStringList{u"anna.berg"_s, u"[\"jobs.read\",\"reports\"]"_s,
                              u"2025-02-01T10:00:00.123Z"_s, u"2025-03-01T09:30:00.500Z"_s}));
    }

    void findByLoginNameIgnoresCaseAndSurroundingBlanks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("as stored") << u"anna.berg"_s << true;
        QTest::newRow("capitals") << u"ANNA.Berg"_s << true;
        QTest::newRow("blanks and capitals") << u" \tAnna.BERG  "_s << true;
        QTest::newRow("prefix only") << u"anna"_s << false;
        QTest::newRow("inner blank") << u"anna. berg"_s << false;
    }
    void findByLoginNameIgnoresCaseAndSurroundingBlanks() {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        repository.save(standaloneAccount(u"u-1"_s, u"Anna.Berg"_s));
        const auto account = repository.findByLoginName(typed);
        QCOMPARE(account.has_value(), found);
        if (found)
            QCOMPARE(account->userId, u"u-1"_s);
    }

    void listAccountsIsInAlphabeticalOrderOfLoginName() {
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        repository.save(standaloneAccount(u"u-1"_s, u"mike"_s));
        repository.save(standaloneAccount(u"u-2"_s, u"Anna"_s));
        repository.save(standaloneAccount(u"u-3"_s, u"zoe"_s));
        repository.save(standaloneAccount(u"u-4"_s, u"BOB"_s));
        QCOMPARE(loginNames(repository.listAccounts()),
                 (QStringList{u"anna"_s, u"bob"_s, u"mike"_s, u"zoe"_s}));
    }

    void savingTheSameUserAgainUpdatesItInPlace() {
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        repository.save(standaloneAccount(u"u-1"_s, u"anna"_s));
        LocalIdentity renamed = standaloneAccount(u"u-1"_s, u"anna.berg"_s);
        renamed.displayName = u"Anna Berg"_s;
        renamed.lastTrustedAt = parseInstant(u"2025-03-05T14:07:09.120Z"_s);
        repository.save(renamed);
        QCOMPARE(accountRows(db), 1);
        QCOMPARE(repository.findByUserId(u"u-1"_s), renamed);
        QCOMPARE(repository.findByLoginName(u"anna"_s), std::nullopt);
    }

    void refusedSavesFailWithTheEngineErrorAndWriteNothing_data() {
        QTest::addColumn<LocalIdentity>("refused");
        QTest::newRow("login name of another account in other case")
            << standaloneAccount(u"u-2"_s, u" ANNA "_s);
        LocalIdentity unknownRole = standaloneAccount(u"u-2"_s, u"bob"_s);
        unknownRole.role = u"manager"_s;
        QTest::newRow("role outside the list") << unknownRole;
    }
    void refusedSavesFailWithTheEngineErrorAndWriteNothing() {
        QFETCH(LocalIdentity, refused);
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        const LocalIdentity existing = standaloneAccount(u"u-1"_s, u"anna"_s);
        repository.save(existing);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, repository.save(refused));
        QCOMPARE(repository.listAccounts(), std::vector{existing});
    }

    void importAccountsSavesAllOrNothing() {
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        repository.importAccounts(
            {standaloneAccount(u"u-1"_s, u"anna"_s), standaloneAccount(u"u-2"_s, u"bob"_s)});
        QCOMPARE(loginNames(repository.listAccounts()), (QStringList{u"anna"_s, u"bob"_s}));

        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, repository.importAccounts({standaloneAccount(u"u-3"_s, u"carl"_s),
                                                      standaloneAccount(u"u-4"_s, u"Bob"_s)}));
        QCOMPARE(loginNames(repository.listAccounts()), (QStringList{u"anna"_s, u"bob"_s}));
        QVERIFY(!db.connection().inTransaction());
    }

    void storedPermissionsKeepOnlyTheirTextItems() {
        test::TestDatabase db;
        SqlCipherLocalIdentityRepository repository(db.database());
        repository.save(standaloneAccount(u"u-1"_s, u"anna"_s));
        db.connection().execute(
            "UPDATE local_user SET permissions_json = '[\"jobs.read\", 3, null]';");
        QCOMPARE(repository.findByUserId(u"u-1"_s)->permissions, QStringList{u"jobs.read"_s});
    }

    void everyOperationNeedsAnOpenDatabase() {
        test::ScopedUserFolders folders;
        WindowsDatabaseKeyStore keyStore(folders.path(u"key-store.dat"_s));
        LocalSqlCipherDatabase closed(keyStore, [&] { return folders.path(u"tolvane.db"_s); });
        SqlCipherLocalIdentityRepository repository(closed);
        const LocalIdentity account = standaloneAccount(u"u-1"_s, u"anna"_s);
        const std::vector<std::function<void()>> operations = {
            [&] { repository.hasAccounts(); },
            [&] { repository.listAccounts(); },
            [&] { repository.findByLoginName(u"anna"_s); },
            [&] { repository.findByUserId(u"u-1"_s); },
            [&] { repository.save(account); },
            [&] { repository.importAccounts({account}); },
        };
        for (const auto& operation : operations) {
            try {
                operation();
                QFAIL("expected the database-not-open error");
            } catch (const StateError& error) {
                QCOMPARE(error.sentence(), QString::fromUtf16(databaseNotOpenSentence));
            }
        }
    }
};

TOLVANE_TEST_CLASS(SqlCipherLocalIdentityRepositoryTest)
#include "sqlcipher_local_identity_repository_test.moc"
