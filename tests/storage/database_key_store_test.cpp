#include "platform/data_protection.h"
#include "platform/errors.h"
#include "storage/protected_files.h"
#include "storage/windows_database_key_store.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using tolvane::WindowsDatabaseKeyStore;
using tolvane::test::ScopedUserFolders;
using namespace tolvane::test;

class DatabaseKeyStoreTest : public QObject {
    Q_OBJECT

private slots:
    void createsTheKeyOnceAndReusesItWithoutWriting() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"root/tolvane-key-store.dat"_s);
        WindowsDatabaseKeyStore store(path);

        const QString key = store.getOrCreateKey();
        QCOMPARE(key.size(), 44);
        QVERIFY(key.endsWith(u'='));
        QCOMPARE(QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
        QCOMPARE(readPlain(path),
                 QByteArray("{\"tolvane_local_database_key_v1\":\"" + key.toLatin1() + "\"}"));
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());

        // Protection draws a fresh nonce, so any rewrite would change the bytes.
        const QByteArray stored = tolvane::test::readFileBytes(path);
        QCOMPARE(WindowsDatabaseKeyStore(path).getOrCreateKey(), key);
        QCOMPARE(tolvane::test::readFileBytes(path), stored);
    }

    void keepsOtherStringEntries_data() {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QByteArray>("expectedBeforeKey");
        QTest::addColumn<QByteArray>("expectedAfterKey");
        QTest::newRow("other entries kept in order")
            << QByteArray(R"({"a":"1","b":"two"})") << QByteArray(R"({"a":"1","b":"two",)")
            << QByteArray("}");
        QTest::newRow("non-string members dropped")
            << QByteArray(R"({"n":5,"keep":"x","o":{"k":"v"},"l":["q"]})")
            << QByteArray(R"({"keep":"x",)") << QByteArray("}");
        QTest::newRow("empty key replaced in place")
            << QByteArray(R"({"first":"f","tolvane_local_database_key_v1":"","last":"l"})")
            << QByteArray(R"({"first":"f",)") << QByteArray(R"(,"last":"l"})");
    }

    void keepsOtherStringEntries() {
        QFETCH(QByteArray, initial);
        QFETCH(QByteArray, expectedBeforeKey);
        QFETCH(QByteArray, expectedAfterKey);
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane-key-store.dat"_s);
        writeProtected(path, initial);

        const QString key = WindowsDatabaseKeyStore(path).getOrCreateKey();
        QVERIFY(!key.isEmpty());
        QCOMPARE(readPlain(path), expectedBeforeKey + "\"tolvane_local_database_key_v1\":\"" +
                                      key.toLatin1() + "\"" + expectedAfterKey);
    }

    void refusesUnreadableStoresAndLeavesThemAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("JSON array") << u"array"_s << u"The database key store is invalid."_s;
        QTest::newRow("another master key")
            << u"foreign"_s << u"Unable to decrypt the database key store."_s;
        QTest::newRow("truncated")
            << u"truncated"_s << u"Unable to decrypt the database key store."_s;
        QTest::newRow("not UTF-8") << u"utf8"_s << u"The database key store is not valid UTF-8."_s;
        QTest::newRow("not JSON, quoting nothing of the file")
            << u"json"_s << u"The database key store is not valid JSON."_s;
    }

    void refusesUnreadableStoresAndLeavesThemAlone() {
        QFETCH(QString, kind);
        QFETCH(QString, expectedText);
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane-key-store.dat"_s);
        if (kind == u"array"_s)
            writeProtected(path, "[]");
        if (kind == u"utf8"_s)
            writeProtected(path, "{\"a\":\"\xff\"}");
        if (kind == u"json"_s)
            writeProtected(path, "{\"tolvane_local_database_key_v1\":\"c2VjcmV0LWtleQ");
        if (kind == u"foreign"_s || kind == u"truncated"_s) {
            writeProtected(path, R"({"tolvane_local_database_key_v1":"x"})");
            if (kind == u"truncated"_s)
                QVERIFY(tolvane::test::writeFileBytes(path,
                                                      tolvane::test::readFileBytes(path).left(30)));
            QVERIFY(QFile::remove(
                folders.path(u"xdg_config_home/tolvane-services/data-protection.key"_s)));
            tolvane::protectForCurrentUser("another master key now exists");
        }
        const QByteArray before = tolvane::test::readFileBytes(path);

        try {
            WindowsDatabaseKeyStore(path).getOrCreateKey();
            QFAIL("expected the key store to be refused");
        } catch (const tolvane::TolvaneError& error) {
            QCOMPARE(error.displayText(), expectedText);
            if (kind == u"foreign"_s)
                QVERIFY(dynamic_cast<const tolvane::PlatformError*>(&error));
            if (kind == u"array"_s || kind == u"json"_s)
                QVERIFY(dynamic_cast<const tolvane::FormatError*>(&error));
        }
        QCOMPARE(tolvane::test::readFileBytes(path), before);
        QCOMPARE(QDir(folders.root()).entryList({u"*.dat*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"tolvane-key-store.dat"_s});
    }

    void concurrentFirstStartsAgreeOnOneKey() {
        // Each round starts the creators together on a fresh folder, so that
        // several find no file before any of them has written one.
        for (int round = 0; round < 5; ++round) {
            ScopedUserFolders folders;
            const QString path = folders.path(u"tolvane-key-store.dat"_s);
            constexpr int starts = 6;
            std::latch together(starts);
            std::vector<QString> keys(starts);
            std::vector<std::thread> threads;
            for (int index = 0; index < starts; ++index) {
                threads.emplace_back([&, index] {
                    together.arrive_and_wait();
                    keys[index] = WindowsDatabaseKeyStore(path).getOrCreateKey();
                });
            }
            for (auto& thread : threads)
                thread.join();
            const std::optional<QString> stored = WindowsDatabaseKeyStore(path).existingKey();
            QVERIFY(stored.has_value());
            for (const QString& key : keys)
                QCOMPARE(key, *stored);
            QCOMPARE(filesIn(folders.root()), QStringList{u"tolvane-key-store.dat"_s});
        }
    }

    void existingKeyNeverWrites() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane-key-store.dat"_s);
        QCOMPARE(WindowsDatabaseKeyStore(path).existingKey(), std::nullopt);
        QVERIFY(!QFile::exists(path));
        writeProtected(path, R"({"other":"x","tolvane_local_database_key_v1":""})");
        const QByteArray before = tolvane::test::readFileBytes(path);
        QCOMPARE(WindowsDatabaseKeyStore(path).existingKey(), std::nullopt);
        QCOMPARE(tolvane::test::readFileBytes(path), before);
    }

    void defaultLocationIsTheApplicationDataFolder() {
        ScopedUserFolders folders;
        WindowsDatabaseKeyStore store;
        QCOMPARE(store.storageFile(), folders.appData() + u"/tolvane-key-store.dat"_s);
        store.getOrCreateKey();
        QVERIFY(QFile::exists(folders.appData() + u"/tolvane-key-store.dat"_s));

        folders.setVariable("APPDATA", std::nullopt);
        folders.setVariable("XDG_DATA_HOME", std::nullopt);
        folders.setVariable("HOME", std::nullopt);
        QVERIFY_THROWS_EXCEPTION(tolvane::StateError, store.getOrCreateKey());
    }

    void recordsThatItsKeyHeldDataOnce() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane-key-store.dat"_s);
        writeProtected(path, R"({"other":"x","tolvane_local_database_key_v1":"k"})");
        WindowsDatabaseKeyStore store(path);
        QVERIFY(!store.keyWasUsed());
        store.markKeyUsed();
        QVERIFY(store.keyWasUsed());
        QCOMPARE(readPlain(path), QByteArray(R"({"other":"x","tolvane_local_database_key_v1":"k",)"
                                             R"("tolvane_local_database_key_v1_used":"yes"})"));
        const QByteArray stored = tolvane::test::readFileBytes(path);
        store.markKeyUsed();
        QCOMPARE(tolvane::test::readFileBytes(path), stored);

        // A key made anew, where the entry was emptied, has held nothing yet.
        writeProtected(
            path,
            R"({"tolvane_local_database_key_v1":"","tolvane_local_database_key_v1_used":"yes"})");
        const QString key = store.getOrCreateKey();
        QVERIFY(!store.keyWasUsed());
        QCOMPARE(readPlain(path),
                 QByteArray("{\"tolvane_local_database_key_v1\":\"" + key.toLatin1() + "\"}"));
    }

    // The restore's new store: one rename over whatever was there, which may
    // not even be readable.
    void aNewKeyReplacesAnUnreadableStoreWhole() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane-key-store.dat"_s);
        QVERIFY(tolvane::test::writeFileBytes(path, "not a key store"));
        WindowsDatabaseKeyStore store(path);
        const QString key = store.replaceWithNewKey();
        QCOMPARE(store.existingKey(), std::optional(key));
        QCOMPARE(readPlain(path),
                 QByteArray("{\"tolvane_local_database_key_v1\":\"" + key.toLatin1() + "\"}"));
        QCOMPARE(filesIn(folders.root()).filter(u"tolvane-key-store"_s),
                 QStringList{u"tolvane-key-store.dat"_s});
    }
};

TOLVANE_TEST_CLASS(DatabaseKeyStoreTest)
#include "database_key_store_test.moc"
