#include "platform/secure_random.h"
#include "platform/errors.h"

#include <openssl/err.h>
#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace tolvane {

QByteArray secureRandomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw PlatformError(static_cast<std::int32_t>(ERR_get_error()),
                            u"The secure random source failed."_s);
    return bytes;
}

} // namespace tolvane
