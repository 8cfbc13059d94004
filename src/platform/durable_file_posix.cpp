#include "platform/durable_file.h"
#include "platform/file_failure.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

void flushToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failSystemFileAccess(u"read"_s, path, errno);
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!flushed)
        failSystemFileAccess(u"write"_s, path, error);
}

// The copy is made beside the new name and renamed to it once flushed. The
// data folder is held by this one running copy, so the name checked free
// stays free until the rename.
bool keepCopyUnderNewName(const QString& existing, const QString& newName) {
    QFile source(existing);
    if (!source.open(QIODevice::ReadOnly))
        failFileAccess(u"read"_s, existing, source);
    QTemporaryFile copy(newName + u".XXXXXX"_s);
    if (!copy.open())
        failFileAccess(u"write"_s, newName, copy);
    while (!source.atEnd()) {
        const QByteArray piece = source.read(1 << 20);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError)
            failFileAccess(u"read"_s, existing, source);
        if (copy.write(piece) != piece.size())
            failFileAccess(u"write"_s, newName, copy);
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        failSystemFileAccess(u"write"_s, newName, errno);
    if (QFileInfo::exists(newName))
        return false;
    if (::rename(QFile::encodeName(copy.fileName()).constData(),
                 QFile::encodeName(newName).constData()) != 0)
        failSystemFileAccess(u"write"_s, newName, errno);
    copy.setAutoRemove(false);
    return true;
}

bool fileSystemHasNoLinks(int error) {
    return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == EMLINK ||
           error == ENOSYS;
}

} // namespace

bool keepUnderNewName(const QString& existing, const QString& newName) {
    if (::link(QFile::encodeName(existing).constData(), QFile::encodeName(newName).constData()) !=
        0) {
        const int error = errno;
        if (error == EEXIST)
            return false;
        if (!fileSystemHasNoLinks(error))
            failSystemFileAccess(u"link"_s, existing, error);
        if (!keepCopyUnderNewName(existing, newName))
            return false;
    }
    syncFolder(QFileInfo(newName).absolutePath());
    return true;
}

void replaceFile(const QString& source, const QString& target) {
    flushToDisk(source);
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        failSystemFileAccess(u"move"_s, source, errno);
    syncFolder(QFileInfo(target).absolutePath());
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace tolvane
