#include "platform/durable_file.h"
#include "platform/file_failure.h"
#include "platform/private_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t result =
            ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += result;
    }
    return true;
}

// A new file beside the target, mode 0600, holding the bytes and flushed to
// disk. Returns its encoded path.
QByteArray writeTemporaryBeside(const QString& target, const QByteArray& bytes) {
    QByteArray path = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        failSystemFileAccess(u"create a file beside"_s, target, errno);
    const bool written =
        ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path.constData());
        failSystemFileAccess(u"write"_s, target, error);
    }
    return path;
}

} // namespace

bool createPrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray temporary = writeTemporaryBeside(path, bytes);
    // link() refuses an existing name atomically, where rename() would replace it.
    const bool linked = ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    const int error = errno;
    ::unlink(temporary.constData());
    if (!linked && error != EEXIST)
        failSystemFileAccess(u"create"_s, path, error);
    if (linked)
        syncFolder(QFileInfo(path).absolutePath());
    return linked;
}

void replacePrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray temporary = writeTemporaryBeside(path, bytes);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failSystemFileAccess(u"write"_s, path, error);
    }
    syncFolder(QFileInfo(path).absolutePath());
}

} // namespace tolvane
