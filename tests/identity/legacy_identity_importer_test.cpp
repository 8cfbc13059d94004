#include "identity/legacy_identity_importer.h"
#include "identity/local_sign_in_service.h"
#include "identity/secure_local_identity_repository.h"
#include "platform/errors.h"
#include "support/fixed_clock.h"
#include "support/in_memory_credential_storage.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using std::chrono::days;
using Entries = test::InMemoryCredentialStorage::Entries;

namespace {

const QString indexKey = u"local.identity.index"_s;
const Instant now = parseInstant(u"2025-03-05T14:07:09.120Z"_s);

LocalIdentity oldAccount(const QString& userId, const QString& loginName, const QString& password) {
    const HashedPassword hashed = LocalPasswordHasher(1000).create(password);
    return LocalIdentity{
        .userId = userId,
        .loginName = loginName,
        .displayName = u"Staff "_s + loginName.trimmed(),
        .role = QString::fromUtf16(employeeRole),
        .accountMode = QString::fromUtf16(standaloneAccountMode),
        .passwordSalt = hashed.salt,
        .passwordHash = hashed.hash,
    };
}

// A standalone administrator, and a server-managed employee verified 25 days ago.
const LocalIdentity& anna() {
    static const LocalIdentity account = [] {
        LocalIdentity made = oldAccount(u"a-1"_s, u" Anna "_s, u"anna-old-1"_s);
        made.role = QString::fromUtf16(systemAdministratorRole);
        made.lastTrustedAt = now - days{3};
        return made;
    }();
    return account;
}

const LocalIdentity& bob() {
    static const LocalIdentity account = [] {
        LocalIdentity made = oldAccount(u"b-2"_s, u"bob"_s, u"bob-old-22"_s);
        made.accountMode = QString::fromUtf16(serverManagedAccountMode);
        made.extensionGranted = true;
        made.permissions = {u"jobs.read"_s};
        made.serverVerifiedAt = now - days{25};
        return made;
    }();
    return account;
}

QString jsonText(const nlohmann::ordered_json& json) {
    return QString::fromStdString(json.dump());
}

QString entryKey(const QString& loginName) {
    return u"local.identity."_s + loginName;
}

QString index(const QStringList& names) {
    auto list = nlohmann::ordered_json::array();
    for (const QString& name : names)
        list.push_back(name.toStdString());
    return jsonText(list);
}

Entries::value_type entryOf(const LocalIdentity& identity) {
    return {entryKey(identity.loginName.trimmed().toLower()), jsonText(identity.toJson())};
}

Entries::value_type entryWithout(const LocalIdentity& identity, const char* member) {
    auto json = identity.toJson();
    json.erase(member);
    return {entryKey(identity.loginName.trimmed().toLower()), jsonText(json)};
}

struct ImportCase {
    Entries before;
    std::optional<QString> failingRead = std::nullopt;
    int failingRemoval = 0;
    bool corruptWrites = false;
    // Empty when the import succeeds.
    QString expectedFailure = {};
    int expectedImported = 0;
    QStringList expectedLogins = {};
    Entries expectedAfter = {};
};

struct ImportFixture {
    explicit ImportFixture(Entries entries)
        : store(std::move(entries)) {}

    QStringList logins() {
        QStringList names;
        for (const LocalIdentity& account : target.listAccounts())
            names << account.loginName;
        return names;
    }

    test::TestDatabase db;
    SqlCipherLocalIdentityRepository target{db.database()};
    test::InMemoryCredentialStorage store;
    SecureLocalIdentityRepository source{store};
    LegacyIdentityImporter importer{source, target};
};

} // namespace

Q_DECLARE_METATYPE(ImportCase)

class LegacyIdentityImporterTest : public QObject {
    Q_OBJECT

private slots:
    void importsVerifiesAndRemovesExactlyWhatItRead_data() {
        QTest::addColumn<ImportCase>("importCase");
        const Entries two{
            {indexKey, index({u"Anna"_s, u"bob"_s})}, entryOf(anna()), entryOf(bob())};
        const QStringList both{u"anna"_s, u"bob"_s};
        const auto unchanged = [](const Entries& before, const QString& failure) {
            return ImportCase{
                .before = before, .expectedFailure = failure, .expectedAfter = before};
        };

        QTest::newRow("two accounts")
            << ImportCase{.before = two, .expectedImported = 2, .expectedLogins = both};
        QTest::newRow("an index name without an entry")
            << ImportCase{.before = {{indexKey, index({u"anna"_s, u"carl"_s, u"bob"_s})},
                                     entryOf(anna()),
                                     entryOf(bob())},
                          .expectedImported = 2,
                          .expectedLogins = both};
        QTest::newRow("an account named twice in the index")
            << ImportCase{.before = {{indexKey, index({u"anna"_s, u" ANNA "_s, u"bob"_s})},
                                     entryOf(anna()),
                                     entryOf(bob())},
                          .expectedImported = 2,
                          .expectedLogins = both};

        const Entries notAnObject{{indexKey, index({u"anna"_s, u"carl"_s, u"bob"_s})},
                                  entryOf(anna()),
                                  {entryKey(u"carl"_s), u"[1, 2]"_s},
                                  entryOf(bob())};
        QTest::newRow("an entry that is not an object keeps it and the index")
            << ImportCase{.before = notAnObject,
                          .expectedImported = 2,
                          .expectedLogins = both,
                          .expectedAfter = {{indexKey, notAnObject.at(indexKey)},
                                            {entryKey(u"carl"_s), u"[1, 2]"_s}}};
        Entries notJson = notAnObject;
        notJson[entryKey(u"carl"_s)] = u"{\"userId\": "_s;
        QTest::newRow("an entry that is not JSON keeps it and the index") << ImportCase{
            .before = notJson,
            .expectedImported = 2,
            .expectedLogins = both,
            .expectedAfter = {{indexKey, notJson.at(indexKey)},
                              {entryKey(u"carl"_s), notJson.at(entryKey(u"carl"_s))}}};

        QTest::newRow("no index") << unchanged({entryOf(anna())}, {});
        QTest::newRow("an index that is an object")
            << unchanged({{indexKey, u"{\"0\": \"anna\"}"_s}, entryOf(anna())}, {});
        QTest::newRow("an index that is not JSON")
            << unchanged({{indexKey, u"[\"anna\""_s}, entryOf(anna())}, {});
        QTest::newRow("an index without text items")
            << unchanged({{indexKey, u"[1, null, {}]"_s}, entryOf(anna())}, {});

        QTest::newRow("an entry without a required key")
            << unchanged({{indexKey, index({u"anna"_s, u"bob"_s})},
                          entryOf(anna()),
                          entryWithout(bob(), "passwordHash")},
                         u"The account field \"passwordHash\" is missing or has the wrong type."_s);
        LocalIdentity sameId = bob();
        sameId.userId = anna().userId;
        QTest::newRow("two accounts with one user id") << unchanged(
            {{indexKey, index({u"anna"_s, u"bob"_s})}, entryOf(anna()), entryOf(sameId)},
            u"Bad state: Two legacy accounts have the same user id."_s);
        LocalIdentity sameLogin = oldAccount(u"c-3"_s, u"ANNA"_s, u"other-pass"_s);
        QTest::newRow("two accounts with one login name")
            << unchanged({{indexKey, index({u"anna"_s, u"anna2"_s})},
                          entryOf(anna()),
                          {entryKey(u"anna2"_s), jsonText(sameLogin.toJson())}},
                         u"UNIQUE constraint failed: local_user.login_name"_s);

        ImportCase unreadableStore =
            unchanged(two, u"The secure credential storage could not be read."_s);
        unreadableStore.failingRead = indexKey;
        QTest::newRow("a store that cannot be read") << unreadableStore;
        ImportCase unreadableEntry = unreadableStore;
        unreadableEntry.failingRead = entryKey(u"bob"_s);
        QTest::newRow("an entry that cannot be read") << unreadableEntry;

        QTest::newRow("a removal failing part-way leaves the rest")
            << ImportCase{.before = two,
                          .failingRemoval = 2,
                          .expectedFailure = u"The secure credential could not be deleted."_s,
                          .expectedLogins = both,
                          .expectedAfter = {{indexKey, two.at(indexKey)}, entryOf(bob())}};
        // Checked before the commit: the accounts go with the failed import,
        // and the next start imports them again.
        QTest::newRow("an account stored otherwise than read") << ImportCase{
            .before = two,
            .corruptWrites = true,
            .expectedFailure = u"Bad state: The legacy account import could not be verified."_s,
            .expectedLogins = {},
            .expectedAfter = two};
    }

    void importsVerifiesAndRemovesExactlyWhatItRead() {
        QFETCH(ImportCase, importCase);
        ImportFixture fixture(importCase.before);
        if (importCase.failingRead)
            fixture.store.failReadOf(*importCase.failingRead);
        fixture.store.failRemoval(importCase.failingRemoval);
        if (importCase.corruptWrites) {
            // Stands for a write that did not land as it was sent.
            fixture.db.connection().execute(
                "CREATE TEMP TRIGGER corrupt_hash AFTER INSERT ON local_user BEGIN "
                "UPDATE local_user SET password_hash = 'AAAA' WHERE user_id = NEW.user_id; END;");
        }

        try {
            const int imported = fixture.importer.importIfRequired();
            QVERIFY2(importCase.expectedFailure.isEmpty(), "the import should have failed");
            QCOMPARE(imported, importCase.expectedImported);
        } catch (const TolvaneError& error) {
            QCOMPARE(error.displayText(), importCase.expectedFailure);
        }
        QCOMPARE(fixture.logins(), importCase.expectedLogins);
        QCOMPARE(fixture.store.entries(), importCase.expectedAfter);
        QVERIFY(!fixture.db.connection().inTransaction());
    }

    void importedAccountsSignInWithTheirOldPasswords() {
        ImportFixture fixture(
            {{indexKey, index({u"Anna"_s, u"bob"_s})}, entryOf(anna()), entryOf(bob())});
        QCOMPARE(fixture.importer.importIfRequired(), 2);

        LocalIdentity storedAnna = anna();
        storedAnna.loginName = u"anna"_s;
        QCOMPARE(fixture.target.findByUserId(anna().userId), storedAnna);
        QCOMPARE(fixture.target.findByUserId(bob().userId), bob());

        test::FixedClock clock(now);
        LocalSignInService service(fixture.target, LocalPasswordHasher(1000), clock);
        QCOMPARE(service.signIn(u"ANNA"_s, u"anna-old-1"_s).status, LocalSignInStatus::allowed);
        QCOMPARE(service.signIn(u"anna"_s, u"bob-old-22"_s).status,
                 LocalSignInStatus::invalidCredentials);
        // The offline policy applies from the first sign-in on.
        QCOMPARE(service.signIn(u"bob"_s, u"bob-old-22"_s).status, LocalSignInStatus::warning);
        QCOMPARE(service.signIn(u"bob"_s, u"bob-old-22"_s, now + days{6}).status,
                 LocalSignInStatus::extended);
    }

    void aDatabaseWithAccountsLeavesTheOldStoreUnread() {
        const Entries two{
            {indexKey, index({u"anna"_s, u"bob"_s})}, entryOf(anna()), entryOf(bob())};
        ImportFixture fixture(two);
        const LocalIdentity existing = oldAccount(u"r-0"_s, u"root"_s, u"root-pass"_s);
        fixture.target.save(existing);
        const QStringList rows = fixture.db.rowImages("SELECT * FROM local_user;");

        QCOMPARE(fixture.importer.importIfRequired(), 0);
        QCOMPARE(fixture.store.reads(), 0);
        QCOMPARE(fixture.store.entries(), two);
        QCOMPARE(fixture.db.rowImages("SELECT * FROM local_user;"), rows);
    }

    void theOldStoreFindsAccountsByTrimmedLowerCaseName() {
        const LocalIdentity dora = oldAccount(u"d-4"_s, u"dora"_s, u"dora-pass"_s);
        test::InMemoryCredentialStorage store({{indexKey, index({u"bob"_s, u"Anna"_s, u"carl"_s})},
                                               entryOf(anna()),
                                               entryOf(bob()),
                                               {entryKey(u"carl"_s), u"\"carl\""_s},
                                               entryWithout(dora, "enabled")});
        SecureLocalIdentityRepository source(store);
        QCOMPARE(SecureLocalIdentityRepository::key(u" Anna "_s), u"local.identity.anna"_s);
        QCOMPARE(source.findByLoginName(u" ANNA "_s), anna());
        QCOMPARE(source.findByLoginName(u"eve"_s), std::nullopt);
        QCOMPARE(source.findByLoginName(u"carl"_s), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(FormatError, source.findByLoginName(u"dora"_s));
        QCOMPARE(source.listAccounts(), (std::vector<LocalIdentity>{bob(), anna()}));
    }
};

TOLVANE_TEST_CLASS(LegacyIdentityImporterTest)
#include "legacy_identity_importer_test.moc"
