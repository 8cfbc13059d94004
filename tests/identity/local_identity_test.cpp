#include "identity/local_identity.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using Json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(Json)

namespace {

LocalIdentity serverManagedIdentity() {
    return LocalIdentity{
        .userId = u"3f0c1b9e-2a4d-4c8e-9f10-1234567890ab"_s,
        .loginName = u"anna.berg"_s,
        .displayName = u"Anna Berg"_s,
        .role = QString::fromUtf16(employeeRole),
        .accountMode = QString::fromUtf16(serverManagedAccountMode),
        .enabled = false,
        .passwordSalt = u"c2FsdA=="_s,
        .passwordHash = u"aGFzaA=="_s,
        .extensionGranted = true,
        .permissions = {u"jobs.read"_s, u"jobs.write"_s},
        .serverVerifiedAt = parseInstant(u"2025-03-05T14:07:09.120Z"_s),
        .lastTrustedAt = std::nullopt,
    };
}

Json withoutKey(Json json, const char* key) {
    json.erase(key);
    return json;
}

Json withValue(Json json, const char* key, Json value) {
    json[key] = std::move(value);
    return json;
}

} // namespace

class LocalIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void jsonHasTheTwelveKeysInOrderAndReadsBackEqual() {
        const LocalIdentity identity = serverManagedIdentity();
        const Json json = identity.toJson();
        QCOMPARE(
            QString::fromStdString(json.dump()),
            uR"({"userId":"3f0c1b9e-2a4d-4c8e-9f10-1234567890ab","loginName":"anna.berg",)"
            uR"("displayName":"Anna Berg","role":"employee","mode":"server_managed","enabled":false,)"
            uR"("passwordSalt":"c2FsdA==","passwordHash":"aGFzaA==","extensionGranted":true,)"
            uR"("permissions":["jobs.read","jobs.write"],"serverVerifiedAt":"2025-03-05T14:07:09.120Z",)"
            uR"("lastTrustedAt":null})"_s);
        QCOMPARE(LocalIdentity::fromJson(json), identity);
    }

    void optionalMembersReadLeniently_data() {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("hasVerification");
        const Json full = serverManagedIdentity().toJson();
        QTest::newRow("permissions and lastTrustedAt missing")
            << withoutKey(withoutKey(full, "permissions"), "lastTrustedAt") << QStringList()
            << true;
        QTest::newRow("permissions null")
            << withValue(full, "permissions", nullptr) << QStringList() << true;
        QTest::newRow("only string permissions kept")
            << withValue(full, "permissions", Json::array({"jobs.read", 7, nullptr}))
            << QStringList{u"jobs.read"_s} << true;
        QTest::newRow("verification instant not a string")
            << withValue(full, "serverVerifiedAt", 1741183629)
            << QStringList{u"jobs.read"_s, u"jobs.write"_s} << false;
    }
    void optionalMembersReadLeniently() {
        QFETCH(Json, json);
        QFETCH(QStringList, permissions);
        QFETCH(bool, hasVerification);
        const LocalIdentity identity = LocalIdentity::fromJson(json);
        QCOMPARE(identity.permissions, permissions);
        QCOMPARE(identity.serverVerifiedAt.has_value(), hasVerification);
        QVERIFY(!identity.lastTrustedAt);
    }

    void missingOrMistypedRequiredMembersFail_data() {
        QTest::addColumn<Json>("json");
        const Json full = serverManagedIdentity().toJson();
        QTest::newRow("userId missing") << withoutKey(full, "userId");
        QTest::newRow("mode not a string") << withValue(full, "mode", 1);
        QTest::newRow("enabled as text") << withValue(full, "enabled", "true");
        QTest::newRow("extensionGranted missing") << withoutKey(full, "extensionGranted");
        QTest::newRow("permissions not a list") << withValue(full, "permissions", "jobs.read");
        QTest::newRow("not an object") << Json::array({full});
    }
    void missingOrMistypedRequiredMembersFail() {
        QFETCH(Json, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, LocalIdentity::fromJson(json));
    }

    void copyWithReplacesOnlyTheGivenFields() {
        const LocalIdentity identity = serverManagedIdentity();
        const Instant trusted = parseInstant(u"2025-03-06T08:00:00Z"_s);
        LocalIdentity expected = identity;
        expected.enabled = true;
        expected.lastTrustedAt = trusted;
        QCOMPARE(identity.copyWith({.enabled = true, .lastTrustedAt = trusted}), expected);
    }
};

TOLVANE_TEST_CLASS(LocalIdentityTest)
#include "local_identity_test.moc"
