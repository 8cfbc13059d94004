#include "platform/secure_credential_storage.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace tolvane;

// Runs against the signed-in user's own Credential Manager, under a target
// name no one else uses, and removes what it wrote.
class CredentialManagerStorageTest : public QObject {
    Q_OBJECT

private slots:
    void readsWritesAndRemovesGenericCredentials() {
        const auto storage = systemCredentialStorage();
        const QString key = u"tolvane.test."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(storage->read(key), std::nullopt);
        storage->remove(key);

        const QString value = u"{\"displayName\": \"\u00c4nna \u00c5ngstr\u00f6m\"}"_s;
        storage->write(key, value);
        QCOMPARE(storage->read(key), value);
        storage->write(key, u"second"_s);
        QCOMPARE(storage->read(key), u"second"_s);

        storage->remove(key);
        QCOMPARE(storage->read(key), std::nullopt);
        storage->remove(key);
    }
};

TOLVANE_TEST_CLASS(CredentialManagerStorageTest)
#include "secure_credential_storage_windows_test.moc"
