#include "platform/errors.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

[[noreturn]] void fail(const QString& action, const QString& path, int error) {
    throw PlatformError(error, u"Unable to %1 %2: %3"_s.arg(action, QDir::toNativeSeparators(path),
                                                            qt_error_string(error)));
}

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
        fail(u"create a file beside"_s, target, errno);
    const bool written =
        ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path.constData());
        fail(u"write"_s, target, error);
    }
    return path;
}

// Makes the new directory entry itself durable. Best effort: the file is in
// place either way, and some file systems refuse to sync a folder.
void syncFolderOf(const QString& target) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool createPrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray temporary = writeTemporaryBeside(path, bytes);
    // link() refuses an existing name atomically, where rename() would replace it.
    const bool linked = ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    const int error = errno;
    ::unlink(temporary.constData());
    if (!linked && error != EEXIST)
        fail(u"create"_s, path, error);
    if (linked)
        syncFolderOf(path);
    return linked;
}

void replacePrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray temporary = writeTemporaryBeside(path, bytes);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(u"write"_s, path, error);
    }
    syncFolderOf(path);
}

} // namespace tolvane
