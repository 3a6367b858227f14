#pragma once

// A full disk for the length of a scope: this process may not make any file larger than the
// given size, so writes beyond it fail as they would on a disk without space (EFBIG instead of
// ENOSPC; both reach the program as a failed write).

#include <csignal>
#include <sys/resource.h>

namespace xy::test {

class FullDisk {
public:
    explicit FullDisk(rlim_t largestFile = 0) {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = largestFile;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
    bool m_active = false;
};

} // namespace xy::test
