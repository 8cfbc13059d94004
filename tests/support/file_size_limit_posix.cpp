#include "support/file_size_limit_posix.h"

namespace tolvane::test {

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_savedAction);
    getrlimit(RLIMIT_FSIZE, &m_savedLimit);
    const rlimit capped{bytes, m_savedLimit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &capped);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_savedLimit);
    sigaction(SIGXFSZ, &m_savedAction, nullptr);
}

} // namespace tolvane::test
