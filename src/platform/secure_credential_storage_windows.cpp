#include "platform/errors.h"
#include "platform/secure_credential_storage.h"
#include "platform/windows_last_error.h"

// windows.h first: wincred.h relies on its types.
#include <windows.h>

#include <wincred.h>

#include <QByteArray>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

struct CredentialDeleter {
    void operator()(CREDENTIALW* credential) const { CredFree(credential); }
};

// Not found, or no credential store for this logon session: nothing is stored.
bool isAbsent(DWORD error) {
    return error == ERROR_NOT_FOUND || error == ERROR_NO_SUCH_LOGON_SESSION;
}

// Each value is one generic credential whose target name is the key.
class CredentialManagerStorage final : public SecureCredentialStorage {
public:
    std::optional<QString> read(const QString& key) override {
        const std::wstring target = key.toStdWString();
        CREDENTIALW* raw = nullptr;
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &raw)) {
            const DWORD error = GetLastError();
            if (isAbsent(error))
                return std::nullopt;
            throw PlatformError(hresultFromWindowsError(error),
                                u"The secure credential storage could not be read."_s);
        }
        const std::unique_ptr<CREDENTIALW, CredentialDeleter> credential(raw);
        return QString::fromUtf8(reinterpret_cast<const char*>(credential->CredentialBlob),
                                 static_cast<qsizetype>(credential->CredentialBlobSize));
    }

    void remove(const QString& key) override {
        const std::wstring target = key.toStdWString();
        if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) {
            const DWORD error = GetLastError();
            if (!isAbsent(error))
                throw PlatformError(hresultFromWindowsError(error),
                                    u"The secure credential could not be deleted."_s);
        }
    }

    void write(const QString& key, const QString& value) override {
        std::wstring target = key.toStdWString();
        QByteArray blob = value.toUtf8();
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
        credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        if (!CredWriteW(&credential, 0)) {
            const std::int32_t error = lastErrorAsHResult();
            throw PlatformError(error, u"The secure credential could not be stored."_s);
        }
    }
};

} // namespace

std::unique_ptr<SecureCredentialStorage> systemCredentialStorage() {
    return std::make_unique<CredentialManagerStorage>();
}

} // namespace tolvane
