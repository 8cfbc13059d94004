#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tolvane::test {

// Caps the size of every file this process writes while the object lives, so
// a write fails part way: beyond the cap it fails with EFBIG instead of
// raising SIGXFSZ. Files already larger stay readable.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_savedLimit{};
    struct sigaction m_savedAction {};
};

} // namespace tolvane::test
