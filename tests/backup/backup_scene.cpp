#include "backup/backup_scene.h"
#include "backup/database_backup.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tolvane::test {

DataFolder::DataFolder(const QString& path, const QString& text)
    : path(path) {
    QDir().mkpath(path);
    business = std::make_unique<Business>(keyStorePath(), databasePath());
    business->database.open();
    writeTextInEveryRecord(*business, text);
}

EmptyFolder::EmptyFolder(const QString& path)
    : path(path) {
    QDir().mkpath(path);
}

RestoreScene::RestoreScene() {
    backUpDatabase(source.business->database.connection(), backup, backupPassphrase);
    current.close();
}

RestoreOutcome restoreInto(const QString& backupPath, const QString& databasePath,
                           const QString& keyStorePath, const QString& typed) {
    WindowsDatabaseKeyStore keyStore(keyStorePath);
    return restoreDatabase(backupPath, typed, databasePath, keyStore,
                           parseInstant(u"2025-03-05T14:07:09.120Z"_s));
}

} // namespace tolvane::test
