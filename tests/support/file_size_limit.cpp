/*
 * Lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ so that oversized writes fail with EFBIG; the
 * destructor restores both.
 */
#include "tests/support/file_size_limit.h"

#include <csignal>

CVQFileSizeLimit::CVQFileSizeLimit(std::size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

CVQFileSizeLimit::~CVQFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}
