#include "platform/data_protection.h"
#include "platform/errors.h"
#include "platform/windows_last_error.h"

// windows.h first: dpapi.h relies on its types and macros.
#include <windows.h>

#include <dpapi.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

struct LocalFreeDeleter {
    void operator()(BYTE* data) const { LocalFree(data); }
};

QByteArray takeBlob(const DATA_BLOB& output) {
    std::unique_ptr<BYTE, LocalFreeDeleter> owned(output.pbData);
    return QByteArray(reinterpret_cast<const char*>(output.pbData),
                      static_cast<qsizetype>(output.cbData));
}

DATA_BLOB inputBlob(QByteArray& data) {
    return DATA_BLOB{static_cast<DWORD>(data.size()), reinterpret_cast<BYTE*>(data.data())};
}

} // namespace

QByteArray protectForCurrentUser(const QByteArray& plain) {
    QByteArray copy = plain;
    DATA_BLOB input = inputBlob(copy);
    DATA_BLOB output{};
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output)) {
        const std::int32_t error = lastErrorAsHResult();
        throw PlatformError(error, u"The data could not be protected."_s);
    }
    return takeBlob(output);
}

QByteArray unprotectForCurrentUser(const QByteArray& blob) {
    QByteArray copy = blob;
    DATA_BLOB input = inputBlob(copy);
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output)) {
        const std::int32_t error = lastErrorAsHResult();
        throw PlatformError(error, u"The protected data could not be read."_s);
    }
    return takeBlob(output);
}

} // namespace tolvane
