#include "gui_fixture.h"

#include "platform/errors.h"
#include "storage/identifier.h"
#include "storage/local_sqlcipher_database.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

namespace tolvane::test {

std::vector<QString> RecordingActingUserSeat::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

void RecordingActingUserSeat::record(const QString& call) {
    const std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
}

SqliteConnection& SwitchableConnection::connection() {
    if (!m_open)
        throw StateError(QString::fromUtf16(databaseNotOpenSentence));
    return m_database.connection();
}

GuiFixture::GuiFixture()
    : connection(database.database())
    , repository(connection)
    , signInService(repository, LocalPasswordHasher(1000), clock) {}

WorkspaceServices GuiFixture::services() {
    return {
        signInService, database.database(), seat, executor, [this](const LocalIdentity& signedIn) {
            return LocalUserAdministrationClient(repository, LocalPasswordHasher(1000), signedIn);
        }};
}

LocalIdentity GuiFixture::addAccount(const QString& loginName, const QString& displayName,
                                     const QString& role, const QString& password) {
    LocalIdentity identity =
        signInService.createAccount(displayName, loginName, password, newIdentifier());
    identity.role = role;
    repository.save(identity);
    return identity;
}

QLineEdit* input(const QWidget* root, const QString& fieldName) {
    const auto* field = root->findChild<OutlinedTextField*>(fieldName);
    return field ? field->input() : nullptr;
}

void typeInto(const QWidget* root, const QString& fieldName, const QString& text) {
    QLineEdit* line = input(root, fieldName);
    QVERIFY2(line, qPrintable(fieldName));
    line->clear();
    QTest::keyClicks(line, text);
}

void click(const QWidget* root, const QString& buttonName) {
    auto* button = root->findChild<QAbstractButton*>(buttonName);
    QVERIFY2(button, qPrintable(buttonName));
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList shownTexts(const QWidget* root) {
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts << text;
    };
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        add(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        else if (const auto* field = qobject_cast<const OutlinedTextField*>(widget))
            add(field->label());
    }
    for (const QAction* action : root->findChildren<QAction*>())
        add(action->text());
    return texts;
}

void finishPendingWork(DatabaseExecutor& executor) {
    executor.waitForIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace tolvane::test
