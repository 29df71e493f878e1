#include "platform/EventQueue.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

constexpr int kMaxBatch = 4096;
// The wake descriptor's data word: no socket carries all ones.
constexpr uint64_t kWakeData = ~static_cast<uint64_t>(0);

}  // namespace

bool CEventQueue::Open() {
    if (IsOpen()) return true;
    m_fdEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_fdEpoll < 0) return false;
    m_fdWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fdWake >= 0) {
        struct epoll_event ev = {};
        ev.events = EPOLLIN | EPOLLET;
        ev.data.u64 = kWakeData;
        if (epoll_ctl(m_fdEpoll, EPOLL_CTL_ADD, m_fdWake, &ev) == 0) return true;
    }
    int nError = errno;
    Close();
    errno = nError;
    return false;
}

void CEventQueue::Close() {
    if (m_fdWake >= 0) close(m_fdWake);
    if (m_fdEpoll >= 0) close(m_fdEpoll);
    m_fdWake = -1;
    m_fdEpoll = -1;
}

bool CEventQueue::Add(int nFd, uint32_t nTag) {
    if (nFd < 0) {
        errno = EBADF;
        return false;
    }
    struct epoll_event ev = {};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = (static_cast<uint64_t>(nTag) << 32) | static_cast<uint32_t>(nFd);
    return epoll_ctl(m_fdEpoll, EPOLL_CTL_ADD, nFd, &ev) == 0;
}

bool CEventQueue::Remove(int nFd) {
    struct epoll_event ev = {};  // older kernels want a non-null event
    return epoll_ctl(m_fdEpoll, EPOLL_CTL_DEL, nFd, &ev) == 0;
}

int CEventQueue::Wait(QueueEvent* pEvents, int nMax, int nTimeoutMs, bool* pbWoken) {
    if (pbWoken != nullptr) *pbWoken = false;
    struct epoll_event events[kMaxBatch];
    if (nMax > kMaxBatch) nMax = kMaxBatch;
    if (nMax < 1) nMax = 1;
    int nCount = epoll_wait(m_fdEpoll, events, nMax, nTimeoutMs < 0 ? -1 : nTimeoutMs);
    if (nCount < 0) return -1;
    int nOut = 0;
    for (int i = 0; i < nCount; ++i) {
        const struct epoll_event& ev = events[i];
        if (ev.data.u64 == kWakeData) {
            uint64_t nValue;
            while (read(m_fdWake, &nValue, sizeof(nValue)) < 0 && errno == EINTR) {
            }
            if (pbWoken != nullptr) *pbWoken = true;
            continue;
        }
        QueueEvent& out = pEvents[nOut++];
        out.nFd = static_cast<int>(static_cast<uint32_t>(ev.data.u64));
        out.nTag = static_cast<uint32_t>(ev.data.u64 >> 32);
        out.nFilters = 0;
        // A failed or hung-up socket wakes both sides, so that a pending
        // operation meets the error in its own call.
        bool bBroken = (ev.events & (EPOLLERR | EPOLLHUP)) != 0;
        if (bBroken || (ev.events & (EPOLLIN | EPOLLRDHUP)) != 0) out.nFilters |= kFilterRead;
        if (bBroken || (ev.events & EPOLLOUT) != 0) out.nFilters |= kFilterWrite;
        out.bEof = bBroken || (ev.events & EPOLLRDHUP) != 0;
    }
    return nOut;
}

void CEventQueue::Wake() {
    uint64_t nOne = 1;
    while (write(m_fdWake, &nOne, sizeof(nOne)) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
