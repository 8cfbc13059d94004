// Data protected for the current user: a blob from outside never opens, what
// is protected opens to itself, and a protected blob with any byte changed is
// refused.
#include "fuzz_check.h"
#include "platform/data_protection.h"
#include "platform/errors.h"

#include <QTemporaryDir>

#include <cstdlib>

using namespace tolvane;

namespace {

// The master key lives in a configuration folder of this run only; the first
// protection creates it.
void useOwnMasterKey() {
    static QTemporaryDir folder;
    static const bool ready = folder.isValid() &&
                              qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit()) &&
                              !protectForCurrentUser({}).isEmpty();
    fuzzCheck(ready, "a master key of this run");
}

bool isRefusal(std::int32_t code) {
    return code == data_protection_code::invalidData || code == data_protection_code::badData;
}

void checkRefused(const QByteArray& blob, const char* property) {
    try {
        unprotectForCurrentUser(blob);
    } catch (const PlatformError& failure) {
        fuzzCheck(isRefusal(failure.code()), property, failure.displayText());
        return;
    }
    fuzzCheck(false, property, QString::fromLatin1(blob.toHex()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    useOwnMasterKey();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRefused(input, "a blob from outside is refused");

    const QByteArray blob = protectForCurrentUser(input);
    fuzzCheck(unprotectForCurrentUser(blob) == input, "protected data opens to itself");

    QByteArray changed = blob;
    const qsizetype position = size == 0 ? 0 : qsizetype(data[0]) * 257 % changed.size();
    changed[position] = char(changed[position] ^ (size > 1 && data[1] != 0 ? data[1] : 1));
    checkRefused(changed, "a changed blob is refused");
    return 0;
}
