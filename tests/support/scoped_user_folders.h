#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace tolvane::test {

// A fresh temporary folder with HOME, APPDATA and the XDG folders pointed into
// it for the lifetime of the object; the previous values come back afterwards.
class ScopedUserFolders {
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    QString root() const { return m_folder.path(); }
    QString path(const QString& relative) const { return m_folder.filePath(relative); }
    QString appData() const { return path(QStringLiteral("appdata")); }

    // Sets or (with nullopt) removes one variable until the object goes away.
    void setVariable(const char* name, const std::optional<QString>& value);

private:
    QTemporaryDir m_folder;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace tolvane::test
