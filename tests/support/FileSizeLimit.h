// Lowers the file-size limit of the process while it is alive, with SIGXFSZ
// ignored, so that writes beyond the limit fail as on a full disk (tests run
// as root, where permissions cannot make a write fail).
#pragma once

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t nBytes) {
        m_bOk = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_pfnOld = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {nBytes, m_old.rlim_max};
        m_bOk = m_bOk && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_pfnOld);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool Ok() const { return m_bOk; }

private:
    struct rlimit m_old = {};
    void (*m_pfnOld)(int) = SIG_DFL;
    bool m_bOk = false;
};
