#include "platform/file_failure.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tolvane {

void createPrivateFolder(const QString& path) {
    const QString cleaned = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // Each missing folder from the top down; an existing one is not changed.
    for (qsizetype slash = cleaned.indexOf(u'/', 1);; slash = cleaned.indexOf(u'/', slash + 1)) {
        const QString folder = slash < 0 ? cleaned : cleaned.left(slash);
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
            failSystemFileAccess(u"create"_s, folder, errno);
        if (slash < 0)
            return;
    }
}

bool isPrivateToCurrentUser(const QString& folder) {
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        failSystemFileAccess(u"read"_s, folder, errno);
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace tolvane
