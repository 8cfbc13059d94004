#include "identity/local_sign_in_service.h"
#include "identity/local_user_administration_client.h"
#include "platform/errors.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

const QString password = u"secret1"_s;
const QString employee = QString::fromUtf16(employeeRole);
const QString systemAdministrator = QString::fromUtf16(systemAdministratorRole);
const QString developer = QString::fromUtf16(developerRole);
const QString serverManaged = QString::fromUtf16(serverManagedAccountMode);

// An account beside the signed-in one and the employee "emery".
struct OtherAccount {
    QString userId;
    QString role;
    QString mode = QString::fromUtf16(standaloneAccountMode);
    bool enabled = true;
};

using Operation = std::function<void(LocalUserAdministrationClient&)>;

struct RefusalCase {
    QString signedInRole = systemAdministrator;
    std::vector<OtherAccount> others = {};
    Operation operation;
    QString expectedError;
};

class AdministrationFixture {
public:
    explicit AdministrationFixture(const QString& signedInRole = systemAdministrator)
        : signedIn(add({u"u-root"_s, signedInRole})) {
        add({u"u-emery"_s, employee});
    }

    LocalIdentity add(const OtherAccount& account) {
        const HashedPassword hashed = LocalPasswordHasher(1000).create(password);
        const LocalIdentity identity{
            .userId = account.userId,
            .loginName = account.userId.mid(2),
            .displayName = u"Staff "_s + account.userId,
            .role = account.role,
            .accountMode = account.mode,
            .enabled = account.enabled,
            .passwordSalt = hashed.salt,
            .passwordHash = hashed.hash,
            .serverVerifiedAt = parseInstant(u"2025-03-01T08:00:00.000Z"_s),
        };
        repository.save(identity);
        return identity;
    }

    LocalUserAdministrationClient client() {
        return LocalUserAdministrationClient(repository, LocalPasswordHasher(1000), signedIn);
    }

    LocalIdentity stored(const QString& userId) { return repository.findByUserId(userId).value(); }

    QStringList rows() { return db.rowImages("SELECT * FROM local_user ORDER BY user_id;"); }

    LocalSignInStatus signIn(const QString& loginName, const QString& typed) {
        return service.signIn(loginName, typed, clock.now()).status;
    }

    test::TestDatabase db;
    SqlCipherLocalIdentityRepository repository{db.database()};
    test::FixedClock clock;
    LocalSignInService service{repository, LocalPasswordHasher(1000), clock};
    LocalIdentity signedIn;
};

Operation create(const QString& displayName, const QString& loginName,
                 const QString& role = employee, const QString& typed = password) {
    return [=](LocalUserAdministrationClient& client) {
        client.createUser(displayName, loginName, role, typed);
    };
}

Operation setEnabled(bool enabled, const QString& userId) {
    return [=](LocalUserAdministrationClient& client) { client.updateUser(enabled, userId); };
}

Operation setPassword(const QString& typed, const QString& userId) {
    return
        [=](LocalUserAdministrationClient& client) { client.setTemporaryPassword(typed, userId); };
}

} // namespace

Q_DECLARE_METATYPE(OtherAccount)
Q_DECLARE_METATYPE(RefusalCase)
Q_DECLARE_METATYPE(Operation)

class LocalUserAdministrationClientTest : public QObject {
    Q_OBJECT

private slots:
    void refusalsWriteNothing_data() {
        QTest::addColumn<RefusalCase>("refusal");
        const QString onlyAdministrators = u"Bad state: Only administrators can manage users."_s;
        const QString incomplete =
            u"Invalid argument (user): The local user details are incomplete."_s;
        const QString notFound = u"Bad state: The local user was not found."_s;
        const QString lastAdministrator =
            u"Bad state: The last enabled administrator cannot be disabled."_s;
        const auto listing = [](LocalUserAdministrationClient& client) { client.listUsers(); };

        QTest::newRow("an employee lists") << RefusalCase{
            .signedInRole = employee, .operation = listing, .expectedError = onlyAdministrators};
        QTest::newRow("a job administrator creates")
            << RefusalCase{.signedInRole = QString::fromUtf16(jobAdministratorRole),
                           .operation = create(u"New"_s, u"new"_s),
                           .expectedError = onlyAdministrators};
        QTest::newRow("an employee disables")
            << RefusalCase{.signedInRole = employee,
                           .operation = setEnabled(false, u"u-emery"_s),
                           .expectedError = onlyAdministrators};
        QTest::newRow("an employee sets a password")
            << RefusalCase{.signedInRole = employee,
                           .operation = setPassword(u"new-secret"_s, u"u-emery"_s),
                           .expectedError = onlyAdministrators};

        QTest::newRow("blank display name")
            << RefusalCase{.operation = create(u" \t"_s, u"new"_s), .expectedError = incomplete};
        QTest::newRow("blank login name")
            << RefusalCase{.operation = create(u"New"_s, u"  "_s), .expectedError = incomplete};
        QTest::newRow("password of 5 characters")
            << RefusalCase{.operation = create(u"New"_s, u"new"_s, employee, u"12345"_s),
                           .expectedError = incomplete};
        QTest::newRow("login name used in another letter case")
            << RefusalCase{.operation = create(u"New"_s, u" EMERY "_s),
                           .expectedError = u"Bad state: That login name is already in use."_s};
        QTest::newRow("role outside the list")
            << RefusalCase{.operation = create(u"New"_s, u"new"_s, u"manager"_s),
                           .expectedError = u"FOREIGN KEY constraint failed"_s};

        QTest::newRow("enable an unknown user")
            << RefusalCase{.operation = setEnabled(true, u"u-nobody"_s), .expectedError = notFound};
        QTest::newRow("password for an unknown user") << RefusalCase{
            .operation = setPassword(u"new-secret"_s, u"u-nobody"_s), .expectedError = notFound};
        QTest::newRow("password of 5 characters for a user") << RefusalCase{
            .operation = setPassword(u"12345"_s, u"u-emery"_s),
            .expectedError =
                u"Invalid argument (temporaryPassword): must be at least 6 characters"_s};

        QTest::newRow("disable oneself as the only administrator") << RefusalCase{
            .operation = setEnabled(false, u"u-root"_s), .expectedError = lastAdministrator};
        QTest::newRow("the other administrator is disabled")
            << RefusalCase{.others = {{u"u-dev"_s, developer, {}, false}},
                           .operation = setEnabled(false, u"u-root"_s),
                           .expectedError = lastAdministrator};
        QTest::newRow("the other administrator is server-managed")
            << RefusalCase{.others = {{u"u-dev"_s, developer, serverManaged}},
                           .operation = setEnabled(false, u"u-root"_s),
                           .expectedError = lastAdministrator};
    }

    void refusalsWriteNothing() {
        QFETCH(RefusalCase, refusal);
        AdministrationFixture fixture(refusal.signedInRole);
        for (const OtherAccount& other : refusal.others)
            fixture.add(other);
        const QStringList before = fixture.rows();
        LocalUserAdministrationClient client = fixture.client();
        try {
            refusal.operation(client);
            QFAIL("expected the operation to be refused");
        } catch (const TolvaneError& error) {
            QCOMPARE(error.displayText(), refusal.expectedError);
        }
        QCOMPARE(fixture.rows(), before);
    }

    // Rights follow the stored account at each action, not the copy taken at
    // sign-in: whoever disabled their own account, or lost the role, stops.
    void anAccountThatLostItsRightsGoesNoFurther_data() {
        QTest::addColumn<bool>("disabledItself");
        QTest::addColumn<Operation>("operation");
        const std::vector<std::pair<const char*, Operation>> operations{
            {"list", [](LocalUserAdministrationClient& client) { client.listUsers(); }},
            {"create", create(u"New"_s, u"new"_s)},
            {"enable itself again", setEnabled(true, u"u-root"_s)},
            {"disable another", setEnabled(false, u"u-emery"_s)},
            {"set a password", setPassword(u"new-secret"_s, u"u-emery"_s)},
        };
        for (const auto& [name, operation] : operations) {
            QTest::addRow("disabled itself, %s", name) << true << operation;
            QTest::addRow("role taken away, %s", name) << false << operation;
        }
    }

    void anAccountThatLostItsRightsGoesNoFurther() {
        QFETCH(bool, disabledItself);
        QFETCH(Operation, operation);
        AdministrationFixture fixture;
        fixture.add({u"u-admin"_s, systemAdministrator});
        LocalUserAdministrationClient client = fixture.client();
        if (disabledItself)
            client.updateUser(false, u"u-root"_s);
        else
            fixture.add({u"u-root"_s, employee});
        const QStringList before = fixture.rows();
        try {
            operation(client);
            QFAIL("expected the operation to be refused");
        } catch (const StateError& error) {
            QCOMPARE(error.displayText(), u"Bad state: Only administrators can manage users."_s);
        }
        QCOMPARE(fixture.rows(), before);
    }

    void listsEveryAccountByLoginName() {
        AdministrationFixture fixture(developer);
        fixture.add({u"u-Adam"_s, employee, serverManaged, false});
        QCOMPARE(fixture.client().listUsers(),
                 (std::vector<ManagedUser>{
                     {u"u-Adam"_s, u"adam"_s, u"Staff u-Adam"_s, employee, false},
                     {u"u-emery"_s, u"emery"_s, u"Staff u-emery"_s, employee, true},
                     {u"u-root"_s, u"root"_s, u"Staff u-root"_s, developer, true},
                 }));
    }

    void aCreatedUserSignsInWithTheInitialPassword() {
        AdministrationFixture fixture;
        const ManagedUser created =
            fixture.client().createUser(u"  Casey Long "_s, u" Casey "_s,
                                        QString::fromUtf16(jobAdministratorRole), u" pass word "_s);
        QCOMPARE(created, (ManagedUser{created.userId, u"casey"_s, u"Casey Long"_s,
                                       QString::fromUtf16(jobAdministratorRole), true}));
        QCOMPARE(created.userId.size(), 36);

        const LocalIdentity stored = fixture.stored(created.userId);
        QVERIFY(stored.isStandalone() && stored.enabled && !stored.extensionGranted);
        QVERIFY(stored.permissions.isEmpty() && !stored.serverVerifiedAt && !stored.lastTrustedAt);
        // The password is used exactly as typed, blanks included.
        QCOMPARE(fixture.signIn(u"CASEY"_s, u"pass word"_s), LocalSignInStatus::invalidCredentials);
        QCOMPARE(fixture.signIn(u"CASEY"_s, u" pass word "_s), LocalSignInStatus::allowed);
    }

    void updateChangesOnlyTheEnabledFlag_data() {
        QTest::addColumn<QString>("signedInRole");
        QTest::addColumn<std::vector<OtherAccount>>("others");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("disable an employee")
            << systemAdministrator << std::vector<OtherAccount>{} << u"u-emery"_s << false;
        QTest::newRow("disable oneself while another administrator remains")
            << developer << std::vector<OtherAccount>{{u"u-admin"_s, systemAdministrator}}
            << u"u-root"_s << false;
        QTest::newRow("disable an administrator while oneself remains")
            << developer << std::vector<OtherAccount>{{u"u-admin"_s, systemAdministrator}}
            << u"u-admin"_s << false;
        QTest::newRow("enable a disabled administrator")
            << systemAdministrator
            << std::vector<OtherAccount>{{u"u-dev"_s, developer, serverManaged, false}}
            << u"u-dev"_s << true;
    }

    void updateChangesOnlyTheEnabledFlag() {
        QFETCH(QString, signedInRole);
        QFETCH(std::vector<OtherAccount>, others);
        QFETCH(QString, userId);
        QFETCH(bool, enabled);
        AdministrationFixture fixture(signedInRole);
        for (const OtherAccount& other : others)
            fixture.add(other);
        const LocalIdentity before = fixture.stored(userId);

        const ManagedUser updated = fixture.client().updateUser(enabled, userId);
        QCOMPARE(updated, ManagedUser::from(before.copyWith({.enabled = enabled})));
        QCOMPARE(fixture.stored(userId), before.copyWith({.enabled = enabled}));
        QCOMPARE(fixture.db.count("SELECT enabled AS value FROM local_user WHERE user_id = ?;",
                                  {userId}),
                 enabled ? 1 : 0);
        QCOMPARE(fixture.signIn(before.loginName, password),
                 enabled ? LocalSignInStatus::allowed : LocalSignInStatus::disabled);
    }

    void temporaryPasswordReplacesOnlySaltAndHash() {
        AdministrationFixture fixture;
        const LocalIdentity server = fixture.add({u"u-srv"_s, employee, serverManaged, false});
        fixture.client().setTemporaryPassword(u"temporary-1"_s, server.userId);

        const LocalIdentity stored = fixture.stored(server.userId);
        QVERIFY(stored.passwordSalt != server.passwordSalt &&
                stored.passwordHash != server.passwordHash);
        QCOMPARE(stored.copyWith(
                     {.passwordHash = server.passwordHash, .passwordSalt = server.passwordSalt}),
                 server);
        QVERIFY(LocalPasswordHasher(1000).verify(u"temporary-1"_s, stored.passwordSalt,
                                                 stored.passwordHash));
    }
};

TOLVANE_TEST_CLASS(LocalUserAdministrationClientTest)
#include "local_user_administration_client_test.moc"
