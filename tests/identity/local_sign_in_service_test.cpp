#include "identity/local_sign_in_service.h"
#include "platform/errors.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::milliseconds;

namespace {

const QString storedPassword = u"correct horse"_s;
const QString accountId = u"0d6f2c4e-8b1a-4f3e-9c5d-7a2b1e0f9c8d"_s;
const Instant signInAt = parseInstant(u"2025-03-05T14:07:09.120Z"_s);

// One stored account and one attempt against it, instants relative to the attempt.
struct SignInCase {
    QString mode = QString::fromUtf16(standaloneAccountMode);
    bool enabled = true;
    bool extensionGranted = false;
    std::optional<milliseconds> verifiedBefore = std::nullopt;
    std::optional<milliseconds> lastTrustedAfter = std::nullopt;
    QString typedLogin = u"anna.berg"_s;
    QString typedPassword = storedPassword;
    LocalSignInStatus expected = LocalSignInStatus::allowed;
};

// The whole fixture: a database, the service over it, and a clock for the
// overload that reads it.
class SignInFixture {
public:
    SignInFixture()
        : repository(db.database())
        , service(repository, LocalPasswordHasher(1000), clock) {}

    LocalIdentity storeAccount(const SignInCase& setup) {
        const HashedPassword hashed = LocalPasswordHasher(1000).create(storedPassword);
        LocalIdentity account{
            .userId = accountId,
            .loginName = u"anna.berg"_s,
            .displayName = u"Anna Berg"_s,
            .role = QString::fromUtf16(employeeRole),
            .accountMode = setup.mode,
            .enabled = setup.enabled,
            .passwordSalt = hashed.salt,
            .passwordHash = hashed.hash,
            .extensionGranted = setup.extensionGranted,
        };
        if (setup.verifiedBefore)
            account.serverVerifiedAt = signInAt - *setup.verifiedBefore;
        if (setup.lastTrustedAfter)
            account.lastTrustedAt = signInAt + *setup.lastTrustedAfter;
        repository.save(account);
        return account;
    }

    LocalIdentity stored() { return repository.findByUserId(accountId).value(); }

    test::TestDatabase db;
    SqlCipherLocalIdentityRepository repository;
    test::FixedClock clock;
    LocalSignInService service;
};

void expectFailure(const std::function<void()>& operation, const QString& expectedError) {
    try {
        operation();
        QFAIL("expected the operation to fail");
    } catch (const StateError& error) {
        QCOMPARE(error.displayText(), expectedError);
    } catch (const InvalidArgument& error) {
        QCOMPARE(error.displayText(), expectedError);
    } catch (const LocalPasswordChangeException&) {
        QCOMPARE(u"LocalPasswordChangeException"_s, expectedError);
    }
}

} // namespace

Q_DECLARE_METATYPE(SignInCase)

class LocalSignInServiceTest : public QObject {
    Q_OBJECT

private slots:
    void signInDecidesEachAttempt_data() {
        using S = LocalSignInStatus;
        const auto serverManaged = QString::fromUtf16(serverManagedAccountMode);
        QTest::addColumn<SignInCase>("attempt");
        QTest::newRow("standalone, long unverified") << SignInCase{.verifiedBefore = days{400}};
        QTest::newRow("login name in other case with blanks")
            << SignInCase{.typedLogin = u"  Anna.BERG\t"_s};
        QTest::newRow("unknown login name")
            << SignInCase{.typedLogin = u"anna"_s, .expected = S::invalidCredentials};
        QTest::newRow("wrong password")
            << SignInCase{.typedPassword = u"wrong horse"_s, .expected = S::invalidCredentials};
        QTest::newRow("password in other case")
            << SignInCase{.typedPassword = u"Correct Horse"_s, .expected = S::invalidCredentials};
        QTest::newRow("disabled, right password")
            << SignInCase{.enabled = false, .expected = S::disabled};
        QTest::newRow("disabled, wrong password") << SignInCase{
            .enabled = false, .typedPassword = u"x"_s, .expected = S::invalidCredentials};
        QTest::newRow("disabled, clock set back")
            << SignInCase{.enabled = false, .lastTrustedAfter = 1h, .expected = S::disabled};
        QTest::newRow("wrong password, clock set back")
            << SignInCase{.lastTrustedAfter = 1h,
                          .typedPassword = u"wrong horse"_s,
                          .expected = S::invalidCredentials};
        QTest::newRow("clock 1 ms before last trusted")
            << SignInCase{.lastTrustedAfter = 1ms, .expected = S::clockRollback};
        QTest::newRow("clock exactly at last trusted") << SignInCase{.lastTrustedAfter = 0ms};
        QTest::newRow("rollback is decided before expiry") << SignInCase{
            .mode = serverManaged, .lastTrustedAfter = 1ms, .expected = S::clockRollback};
        QTest::newRow("verified 22 days 23 hours ago")
            << SignInCase{.mode = serverManaged, .verifiedBefore = days{22} + hours{23}};
        QTest::newRow("verified 1 ms short of 23 days")
            << SignInCase{.mode = serverManaged, .verifiedBefore = days{23} - 1ms};
        QTest::newRow("verified exactly 23 days ago") << SignInCase{
            .mode = serverManaged, .verifiedBefore = days{23}, .expected = S::warning};
        QTest::newRow("verified 1 ms short of 30 days") << SignInCase{
            .mode = serverManaged, .verifiedBefore = days{30} - 1ms, .expected = S::warning};
        QTest::newRow("extension granted inside the warning band")
            << SignInCase{.mode = serverManaged,
                          .extensionGranted = true,
                          .verifiedBefore = days{25},
                          .expected = S::warning};
        QTest::newRow("30 days with extension") << SignInCase{.mode = serverManaged,
                                                              .extensionGranted = true,
                                                              .verifiedBefore = days{30},
                                                              .expected = S::extended};
        QTest::newRow("30 days without extension") << SignInCase{
            .mode = serverManaged, .verifiedBefore = days{30}, .expected = S::expired};
        QTest::newRow("1 ms short of 37 days with extension")
            << SignInCase{.mode = serverManaged,
                          .extensionGranted = true,
                          .verifiedBefore = days{37} - 1ms,
                          .expected = S::extended};
        QTest::newRow("37 days with extension") << SignInCase{.mode = serverManaged,
                                                              .extensionGranted = true,
                                                              .verifiedBefore = days{37},
                                                              .expected = S::expired};
        QTest::newRow("server-managed never verified")
            << SignInCase{.mode = serverManaged, .extensionGranted = true, .expected = S::expired};
        QTest::newRow("unknown account mode") << SignInCase{
            .mode = u"federated"_s, .verifiedBefore = days{1}, .expected = S::expired};
    }
    void signInDecidesEachAttempt() {
        QFETCH(SignInCase, attempt);
        SignInFixture fixture;
        const LocalIdentity before = fixture.storeAccount(attempt);

        const LocalSignInResult result =
            fixture.service.signIn(attempt.typedLogin, attempt.typedPassword, signInAt);

        QCOMPARE(result.status, attempt.expected);
        if (result.isAllowed()) {
            // Only an admitted sign-in writes, and only lastTrustedAt.
            const LocalIdentity expected = before.copyWith({.lastTrustedAt = signInAt});
            QCOMPARE(result.identity, expected);
            QCOMPARE(fixture.stored(), expected);
        } else {
            QCOMPARE(result.identity, std::nullopt);
            QCOMPARE(fixture.stored(), before);
        }
    }

    void eachStatusHasItsMessage_data() {
        QTest::addColumn<LocalSignInStatus>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("admits");
        QTest::newRow("allowed") << LocalSignInStatus::allowed << QString() << true;
        QTest::newRow("warning") << LocalSignInStatus::warning
                                 << u"Server verification will be required soon."_s << true;
        QTest::newRow("extended") << LocalSignInStatus::extended
                                  << u"Emergency offline access is active."_s << true;
        QTest::newRow("invalidCredentials") << LocalSignInStatus::invalidCredentials
                                            << u"The login name or password is invalid."_s << false;
        QTest::newRow("disabled") << LocalSignInStatus::disabled << u"This account is disabled."_s
                                  << false;
        QTest::newRow("expired")
            << LocalSignInStatus::expired
            << u"Offline access has expired. Connect to the server to continue."_s << false;
        QTest::newRow("clockRollback")
            << LocalSignInStatus::clockRollback
            << u"Sign-in is blocked because the system clock moved backward."_s << false;
    }
    void eachStatusHasItsMessage() {
        QFETCH(LocalSignInStatus, status);
        QFETCH(QString, message);
        QFETCH(bool, admits);
        QCOMPARE(localSignInMessage(status).value_or(QString()), message);
        QCOMPARE(LocalSignInResult{.status = status}.isAllowed(), admits);
    }

    void signInWithoutAnInstantUsesTheClock() {
        SignInFixture fixture;
        fixture.storeAccount({});
        fixture.clock.set(signInAt + days{2});
        const LocalSignInResult result = fixture.service.signIn(u"anna.berg"_s, storedPassword);
        QCOMPARE(result.status, LocalSignInStatus::allowed);
        QCOMPARE(fixture.stored().lastTrustedAt, signInAt + days{2});
    }

    void initialAdministratorIsCreatedOnceAndCanSignIn() {
        SignInFixture fixture;
        QVERIFY(!fixture.service.hasAccounts());
        const LocalIdentity created = fixture.service.createInitialStandaloneAdministrator(
            u"Anna Berg"_s, u" Anna.Berg "_s, u"secret"_s, accountId);

        QCOMPARE(created, fixture.stored());
        QCOMPARE(created.loginName, u"anna.berg"_s);
        QCOMPARE(created.displayName, u"Anna Berg"_s);
        QCOMPARE(created.role, QString::fromUtf16(systemAdministratorRole));
        QVERIFY(created.isStandalone() && created.enabled && !created.extensionGranted);
        QVERIFY(created.permissions.isEmpty() && !created.serverVerifiedAt &&
                !created.lastTrustedAt);
        QVERIFY(fixture.service.hasAccounts());
        QCOMPARE(fixture.service.signIn(u"ANNA.BERG"_s, u"secret"_s, signInAt).status,
                 LocalSignInStatus::allowed);

        expectFailure(
            [&] {
                fixture.service.createInitialStandaloneAdministrator(u"Bob"_s, u"bob"_s,
                                                                     u"secret2"_s, u"other-id"_s);
            },
            u"Bad state: Initial account setup is no longer available."_s);
        QCOMPARE(fixture.repository.listAccounts().size(), std::size_t{1});
    }

    void initialAdministratorNeedsSixCharacters() {
        SignInFixture fixture;
        expectFailure(
            [&] {
                fixture.service.createInitialStandaloneAdministrator(u"Anna Berg"_s, u"anna"_s,
                                                                     u"12345"_s, accountId);
            },
            u"Invalid argument (password): must be at least 6 characters"_s);
        QVERIFY(!fixture.service.hasAccounts());
    }

    void passwordChangeReplacesSaltAndHash() {
        SignInFixture fixture;
        const LocalIdentity account = fixture.storeAccount({.lastTrustedAfter = -1h});
        const LocalIdentity changed =
            fixture.service.changeStandalonePassword(storedPassword, account, u"654321"_s);

        QCOMPARE(fixture.stored(), changed);
        QVERIFY(changed.passwordSalt != account.passwordSalt &&
                changed.passwordHash != account.passwordHash);
        QCOMPARE(changed.copyWith(
                     {.passwordHash = account.passwordHash, .passwordSalt = account.passwordSalt}),
                 account);
        QCOMPARE(fixture.service.signIn(u"anna.berg"_s, storedPassword, signInAt).status,
                 LocalSignInStatus::invalidCredentials);
        QCOMPARE(fixture.service.signIn(u"anna.berg"_s, u"654321"_s, signInAt).status,
                 LocalSignInStatus::allowed);
    }

    void passwordChangeKeepsWhatAnAdministratorChangedMeanwhile() {
        SignInFixture fixture;
        const LocalIdentity signedIn = fixture.storeAccount({});
        // Meanwhile an administrator disabled the account and reset its password.
        const HashedPassword reset = LocalPasswordHasher(1000).create(u"reset-pass"_s);
        fixture.repository.setEnabled(accountId, false);
        fixture.repository.setPassword(accountId, reset);
        const LocalIdentity meanwhile = fixture.stored();

        expectFailure(
            [&] {
                fixture.service.changeStandalonePassword(storedPassword, signedIn, u"654321"_s);
            },
            u"LocalPasswordChangeException"_s);
        QCOMPARE(fixture.stored(), meanwhile);

        const LocalIdentity changed =
            fixture.service.changeStandalonePassword(u"reset-pass"_s, signedIn, u"654321"_s);
        QCOMPARE(fixture.stored(), changed);
        QVERIFY(!changed.enabled);
        QCOMPARE(fixture.service.signIn(u"anna.berg"_s, u"654321"_s, signInAt).status,
                 LocalSignInStatus::disabled);
    }

    void passwordChangeOfARemovedAccountFails() {
        SignInFixture fixture;
        LocalIdentity other = fixture.storeAccount({});
        other.userId = u"removed-id"_s;
        expectFailure(
            [&] { fixture.service.changeStandalonePassword(storedPassword, other, u"654321"_s); },
            u"Bad state: The local user was not found."_s);
    }

    void refusedPasswordChangesWriteNothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("currentPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("expectedError");
        const auto standalone = QString::fromUtf16(standaloneAccountMode);
        QTest::newRow("server-managed, before any check")
            << QString::fromUtf16(serverManagedAccountMode) << u"wrong"_s << u"123"_s
            << u"Bad state: Only standalone passwords are managed locally."_s;
        QTest::newRow("new password of 5 characters")
            << standalone << storedPassword << u"12345"_s
            << u"Invalid argument (newPassword): must be at least 6 characters"_s;
        QTest::newRow("wrong current password")
            << standalone << u"wrong horse"_s << u"654321"_s << u"LocalPasswordChangeException"_s;
    }
    void refusedPasswordChangesWriteNothing() {
        QFETCH(QString, mode);
        QFETCH(QString, currentPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, expectedError);
        SignInFixture fixture;
        const LocalIdentity account =
            fixture.storeAccount({.mode = mode, .verifiedBefore = days{1}});
        expectFailure(
            [&] {
                fixture.service.changeStandalonePassword(currentPassword, account, newPassword);
            },
            expectedError);
        QCOMPARE(fixture.stored(), account);
    }
};

TOLVANE_TEST_CLASS(LocalSignInServiceTest)
#include "local_sign_in_service_test.moc"
