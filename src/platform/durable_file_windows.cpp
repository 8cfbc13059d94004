#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/secure_random.h"
#include "platform/windows_last_error.h"

#include <QDir>

#include <windows.h>

#include <string>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// The error code is taken by the caller right after the failed call, before
// the message below allocates.
[[noreturn]] void failFileStep(DWORD error, const QString& action, const QString& path) {
    throw PlatformError(hresultFromWindowsError(error),
                        u"Unable to %1 %2."_s.arg(action, QDir::toNativeSeparators(path)));
}

std::wstring windowsPathOf(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool nameTaken(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

void flushToDisk(const std::wstring& path, const QString& shownPath) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        failFileStep(error, u"write"_s, shownPath);
    }
    const bool flushed = FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!flushed)
        failFileStep(error, u"write"_s, shownPath);
}

// FAT and exFAT have no hard links: a finished copy is moved to the new name,
// never over a file.
bool keepCopyUnderNewName(const QString& existing, const QString& newName) {
    const std::wstring copy =
        windowsPathOf(newName + u'.' + QString::fromLatin1(secureRandomBytes(6).toHex()));
    if (!CopyFileW(windowsPathOf(existing).c_str(), copy.c_str(), TRUE)) {
        const DWORD error = GetLastError();
        failFileStep(error, u"copy"_s, existing);
    }
    try {
        flushToDisk(copy, newName);
    } catch (...) {
        DeleteFileW(copy.c_str());
        throw;
    }
    if (MoveFileExW(copy.c_str(), windowsPathOf(newName).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    DeleteFileW(copy.c_str());
    if (nameTaken(error))
        return false;
    failFileStep(error, u"write"_s, newName);
}

} // namespace

bool keepUnderNewName(const QString& existing, const QString& newName) {
    if (CreateHardLinkW(windowsPathOf(newName).c_str(), windowsPathOf(existing).c_str(), nullptr))
        return true;
    const DWORD error = GetLastError();
    if (nameTaken(error))
        return false;
    return keepCopyUnderNewName(existing, newName);
}

void replaceFile(const QString& source, const QString& target) {
    const std::wstring from = windowsPathOf(source);
    flushToDisk(from, source);
    if (!MoveFileExW(from.c_str(), windowsPathOf(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        failFileStep(error, u"move"_s, source);
    }
}

// MOVEFILE_WRITE_THROUGH returns only once the rename is on disk.
void syncFolder(const QString&) {}

} // namespace tolvane
