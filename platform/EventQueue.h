// A readiness source for sockets (in place of the kernel event queue with
// its read and write filters): epoll with each socket registered once,
// edge-triggered for reading and writing. A filter never has to be switched
// off after it fires: an edge comes only when new data or new room arrives,
// so the owner keeps a readiness bit set until an operation hits
// would-block, and that costs no kernel call on the busy path. An eventfd
// cuts a wait short (Wake).
//
// Threads: Add, Remove, Wait and Wake may be called from any thread while
// the queue is open; Open and Close belong to the owner.
#pragma once

#include <cstdint>

namespace platform {

// Filter bits of an event.
constexpr unsigned kFilterRead = 1;
constexpr unsigned kFilterWrite = 2;

struct QueueEvent {
    int nFd;
    uint32_t nTag;      // the value given to Add
    unsigned nFilters;  // kFilterRead, kFilterWrite or both
    bool bEof;          // the peer closed its side, or the socket failed
};

class CEventQueue {
public:
    CEventQueue() = default;
    ~CEventQueue() { Close(); }
    CEventQueue(const CEventQueue&) = delete;
    CEventQueue& operator=(const CEventQueue&) = delete;

    // Creates the epoll instance and its wake descriptor; false (errno set)
    // when either cannot be made.
    bool Open();
    void Close();
    bool IsOpen() const { return m_fdEpoll >= 0; }
    int GetFd() const { return m_fdEpoll; }

    // Registers the socket for both filters; nTag comes back with its events
    // so that an event of an earlier socket with the same number can be told
    // apart. False (errno set) on failure.
    bool Add(int nFd, uint32_t nTag);
    // Removes the socket; false (errno set) on failure.
    bool Remove(int nFd);

    // Waits up to nTimeoutMs (-1 without limit) and fills at most nMax
    // events. Returns their count, 0 on time-out or when only Wake ended the
    // wait (*pbWoken is then set), -1 on failure (errno set; EINTR for an
    // interruption).
    int Wait(QueueEvent* pEvents, int nMax, int nTimeoutMs, bool* pbWoken);
    // Ends the current or the next Wait early.
    void Wake();

private:
    int m_fdEpoll = -1;
    int m_fdWake = -1;
};

}  // namespace platform
