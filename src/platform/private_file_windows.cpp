#include "platform/errors.h"
#include "platform/private_file.h"
#include "platform/secure_random.h"
#include "platform/windows_last_error.h"

#include <QDir>

#include <windows.h>

#include <string>

using namespace Qt::StringLiterals;

// Files under the user's profile inherit an access list that admits only that
// user, so no permissions are set here.
namespace tolvane {
namespace {

// The error code is taken by the caller right after the failed call, before
// the message below allocates.
[[noreturn]] void fail(DWORD error, const QString& action, const QString& path) {
    throw PlatformError(hresultFromWindowsError(error),
                        u"Unable to %1 %2."_s.arg(action, QDir::toNativeSeparators(path)));
}

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// A new file beside the target holding the bytes, flushed to disk. Returns its path.
std::wstring writeTemporaryBeside(const QString& target, const QByteArray& bytes) {
    const std::wstring path =
        nativePath(target + u'.' + QString::fromLatin1(secureRandomBytes(6).toHex()));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        fail(error, u"create a file beside"_s, target);
    }
    DWORD written = 0;
    const bool complete =
        WriteFile(file, bytes.constData(), DWORD(bytes.size()), &written, nullptr) &&
        written == DWORD(bytes.size()) && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!complete) {
        DeleteFileW(path.c_str());
        fail(error, u"write"_s, target);
    }
    return path;
}

// Moves the temporary file into place; false when the target exists and may
// not be replaced.
bool moveIntoPlace(const std::wstring& temporary, const QString& target, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(temporary.c_str(), nativePath(target).c_str(), flags))
        return true;
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
        return false;
    fail(error, replace ? u"write"_s : u"create"_s, target);
}

} // namespace

bool createPrivateFile(const QString& path, const QByteArray& bytes) {
    return moveIntoPlace(writeTemporaryBeside(path, bytes), path, false);
}

void replacePrivateFile(const QString& path, const QByteArray& bytes) {
    moveIntoPlace(writeTemporaryBeside(path, bytes), path, true);
}

} // namespace tolvane
