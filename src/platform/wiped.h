#pragma once

#include <openssl/crypto.h>

namespace tolvane {

// Overwrites a buffer of key material (a key, a passphrase's bytes, a key's
// text) with zeros when the scope ends, however it ends, so freed memory
// keeps no copy of it. Works on QByteArray, QString and std::string.
template <typename Buffer> class WipedOnExit {
public:
    explicit WipedOnExit(Buffer& buffer)
        : m_buffer(buffer) {}
    ~WipedOnExit() {
        if (m_buffer.size() != 0)
            OPENSSL_cleanse(m_buffer.data(), size_t(m_buffer.size()) * sizeof(*m_buffer.data()));
    }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    Buffer& m_buffer;
};

} // namespace tolvane
