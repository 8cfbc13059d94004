#include "support/scoped_user_folders.h"

#include <QDir>

namespace tolvane::test {

ScopedUserFolders::ScopedUserFolders() {
    for (const char* name : {"HOME", "APPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const QString folder = path(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        setVariable(name, folder);
    }
}

ScopedUserFolders::~ScopedUserFolders() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void ScopedUserFolders::setVariable(const char* name, const std::optional<QString>& value) {
    const QByteArray key(name);
    if (!m_saved.contains(key))
        m_saved[key] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    if (value)
        qputenv(name, value->toLocal8Bit());
    else
        qunsetenv(name);
}

} // namespace tolvane::test
