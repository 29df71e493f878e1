#include "platform/AsyncSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/EventQueue.h"
#include "platform/MainThread.h"
#include "platform/NoSigPipe.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr size_t kReadChunk = 65536;
constexpr int kMaxEvents = 64;

std::mutex g_filterLock;
ConnectFilter g_filter;  // guarded by g_filterLock

}  // namespace

struct CAsyncSocket::State {
    // Main thread only.
    IAsyncSocketDelegate* pDelegate = nullptr;
    CAsyncSocket* pOwner = nullptr;

    std::mutex lock;
    int fd = -1;                       // guarded by lock
    uint32_t nTag = 0;                 // guarded by lock
    bool bUsed = false;                // guarded by lock: Connect was called
    bool bConnecting = false;          // guarded by lock
    bool bConnected = false;           // guarded by lock
    bool bClosing = false;             // guarded by lock: close at once pending
    bool bCloseAfterWrites = false;    // guarded by lock
    bool bDone = false;                // guarded by lock: the disconnected notice is out
    int nPendingReads = 0;             // guarded by lock
    std::deque<std::string> writes;    // guarded by lock
    size_t nWriteOffset = 0;           // guarded by lock: bytes of writes.front() sent
    SteadyClock::time_point deadline;  // guarded by lock: of the connection attempt
    // guarded by lock: recv's scratch, kReadChunk bytes once the first read
    // comes; left uninitialised, since recv overwrites what it reports.
    std::unique_ptr<char[]> pReadBuffer;
};

namespace {

using StatePtr = std::shared_ptr<CAsyncSocket::State>;

void PostNotice(const StatePtr& pState,
                std::function<void(IAsyncSocketDelegate*, CAsyncSocket*)> fn) {
    IMainThread* pMain = GetMainThread();
    if (pMain == nullptr) return;
    pMain->Post([pState, fn = std::move(fn)] {
        // The owner may have gone since the notice was posted.
        if (pState->pDelegate != nullptr && pState->pOwner != nullptr)
            fn(pState->pDelegate, pState->pOwner);
    });
}

// The I/O thread with its queue and its sockets; made on first use and kept
// for the life of the process.
class CSocketThread {
public:
    static CSocketThread& Instance() {
        static CSocketThread* s_pThread = new CSocketThread;
        return *s_pThread;
    }

    // Registers a connecting socket; false (errno set) when the queue fails.
    bool Add(const StatePtr& pState, int fd, uint32_t* pnTag) {
        std::lock_guard<std::mutex> guard(m_lock);
        uint32_t nTag = ++m_nNextTag;
        if (!m_queue.Add(fd, nTag)) return false;
        m_sockets[nTag] = pState;
        *pnTag = nTag;
        return true;
    }
    // Under pState->lock, on the owner's thread: sends and reads what can
    // go without waiting, as the I/O thread would, so that a connected
    // socket's request and read cost no hand-off. What would block stays
    // for the I/O thread, which the next edge of the socket wakes.
    void ServiceLocked(const StatePtr& pState) { ProcessLocked(pState); }
    // Asks the thread to look at the socket again.
    void Touch(const StatePtr& pState) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_dirty.push_back(pState);
        }
        m_queue.Wake();
    }

private:
    CSocketThread() {
        m_queue.Open();
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        QueueEvent events[kMaxEvents];
        for (;;) {
            bool bWoken = false;
            int n = m_queue.Wait(events, kMaxEvents, NextTimeoutMs(), &bWoken);
            std::vector<StatePtr> work;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                for (int i = 0; i < n; ++i) {
                    auto it = m_sockets.find(events[i].nTag);
                    if (it != m_sockets.end()) work.push_back(it->second);
                }
                work.insert(work.end(), m_dirty.begin(), m_dirty.end());
                m_dirty.clear();
                // Sockets with a connection deadline are checked on every pass.
                for (const auto& [nTag, pState] : m_sockets)
                    work.push_back(pState);
            }
            for (const StatePtr& pState : work)
                Process(pState);
        }
    }

    int NextTimeoutMs() {
        std::lock_guard<std::mutex> guard(m_lock);
        // Connection deadlines are checked at least every 100 ms.
        return m_sockets.empty() && m_dirty.empty() ? -1 : 100;
    }

    void Forget(uint32_t nTag) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sockets.erase(nTag);
    }

    // Under pState->lock: closes the descriptor and sends the one
    // disconnected notice.
    void Finish(const StatePtr& pState, int nError) {
        if (pState->fd >= 0) {
            m_queue.Remove(pState->fd);
            close(pState->fd);
            pState->fd = -1;
        }
        uint32_t nTag = pState->nTag;
        pState->bConnecting = false;
        pState->bConnected = false;
        pState->writes.clear();
        if (!pState->bDone) {
            pState->bDone = true;
            PostNotice(pState, [nError](IAsyncSocketDelegate* pDelegate, CAsyncSocket* pOwner) {
                pDelegate->OnSocketDisconnected(pOwner, nError);
            });
        }
        // m_lock is taken after pState->lock only here and never the other
        // way round.
        Forget(nTag);
    }

    void Process(const StatePtr& pState) {
        std::lock_guard<std::mutex> guard(pState->lock);
        ProcessLocked(pState);
    }

    void ProcessLocked(const StatePtr& pState) {
        if (pState->bDone) return;
        if (pState->bClosing) return Finish(pState, 0);
        if (pState->fd < 0) return;
        if (pState->bConnecting && !CheckConnect(pState)) return;
        if (!pState->bConnected) return;
        if (!Flush(pState)) return;
        if (pState->writes.empty() && pState->bCloseAfterWrites) return Finish(pState, 0);
        Receive(pState);
    }

    // False while the attempt goes on or once it has failed.
    bool CheckConnect(const StatePtr& pState) {
        struct pollfd p = {pState->fd, POLLOUT, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
            if (SteadyClock::now() >= pState->deadline) Finish(pState, ETIMEDOUT);
            return false;
        }
        int nError = 0;
        socklen_t nLen = sizeof(nError);
        getsockopt(pState->fd, SOL_SOCKET, SO_ERROR, &nError, &nLen);
        if (nError != 0 || (p.revents & (POLLERR | POLLHUP)) != 0) {
            Finish(pState, nError != 0 ? nError : ECONNREFUSED);
            return false;
        }
        pState->bConnecting = false;
        pState->bConnected = true;
        PostNotice(pState, [](IAsyncSocketDelegate* pDelegate, CAsyncSocket* pOwner) {
            pDelegate->OnSocketConnected(pOwner);
        });
        return true;
    }

    // False once the socket has failed.
    bool Flush(const StatePtr& pState) {
        while (!pState->writes.empty()) {
            const std::string& front = pState->writes.front();
            ssize_t n = send(pState->fd, front.data() + pState->nWriteOffset,
                             front.size() - pState->nWriteOffset, kSendNoSignal);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
                if (errno == EINTR) continue;
                Finish(pState, errno);
                return false;
            }
            pState->nWriteOffset += static_cast<size_t>(n);
            if (pState->nWriteOffset == front.size()) {
                pState->writes.pop_front();
                pState->nWriteOffset = 0;
            }
        }
        return true;
    }

    void Receive(const StatePtr& pState) {
        while (pState->nPendingReads > 0) {
            if (!pState->pReadBuffer) pState->pReadBuffer.reset(new char[kReadChunk]);
            ssize_t n = recv(pState->fd, pState->pReadBuffer.get(), kReadChunk, 0);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                if (errno == EINTR) continue;
                return Finish(pState, errno);
            }
            if (n == 0) return Finish(pState, 0);
            std::string bytes(pState->pReadBuffer.get(), static_cast<size_t>(n));
            --pState->nPendingReads;
            PostNotice(pState, [bytes = std::move(bytes)](IAsyncSocketDelegate* pDelegate,
                                                          CAsyncSocket* pOwner) {
                pDelegate->OnSocketRead(pOwner, bytes);
            });
        }
        // No read posted: an end of the peer still has to be told.
        char c;
        ssize_t n = recv(pState->fd, &c, 1, MSG_PEEK);
        if (n == 0) return Finish(pState, 0);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return Finish(pState, errno);
    }

    CEventQueue m_queue;
    std::mutex m_lock;
    uint32_t m_nNextTag = 0;                           // guarded by m_lock
    std::unordered_map<uint32_t, StatePtr> m_sockets;  // guarded by m_lock
    std::vector<StatePtr> m_dirty;                     // guarded by m_lock
};

// Connect errors that are an outcome of the attempt rather than of the
// address: they come later as a disconnected notice.
bool IsLaterOutcome(int nError) {
    return nError == ECONNREFUSED || nError == ETIMEDOUT || nError == ECONNRESET ||
           nError == EHOSTUNREACH;
}

}  // namespace

CAsyncSocket::CAsyncSocket(IAsyncSocketDelegate* pDelegate) : m_pState(std::make_shared<State>()) {
    m_pState->pDelegate = pDelegate;
    m_pState->pOwner = this;
}

CAsyncSocket::~CAsyncSocket() {
    m_pState->pDelegate = nullptr;
    m_pState->pOwner = nullptr;
    bool bTouch = false;
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        if (!m_pState->bCloseAfterWrites) m_pState->bClosing = true;
        bTouch = m_pState->fd >= 0 && !m_pState->bDone;
    }
    if (bTouch) CSocketThread::Instance().Touch(m_pState);
}

bool CAsyncSocket::Connect(const sockaddr* pAddr, socklen_t nLength, double fTimeoutSeconds) {
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        if (m_pState->bUsed) {
            errno = EISCONN;
            return false;
        }
    }
    if (pAddr == nullptr || (pAddr->sa_family != AF_INET && pAddr->sa_family != AF_INET6)) {
        errno = EAFNOSUPPORT;
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(g_filterLock);
        if (g_filter && g_filter(pAddr, nLength)) {
            errno = ENETUNREACH;
            return false;
        }
    }
    int fd = socket(pAddr->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int nError = 0;
    if (connect(fd, pAddr, nLength) != 0 && errno != EINPROGRESS) {
        nError = errno;
        if (!IsLaterOutcome(nError)) {
            close(fd);
            errno = nError;
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(m_pState->lock);
    m_pState->bUsed = true;
    m_pState->fd = fd;
    m_pState->bConnecting = true;
    auto timeout = std::chrono::duration<double>(
        std::isfinite(fTimeoutSeconds) && fTimeoutSeconds > 0 ? fTimeoutSeconds : 1e6);
    m_pState->deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(timeout);
    if (!CSocketThread::Instance().Add(m_pState, fd, &m_pState->nTag)) {
        int nAddError = errno;
        close(fd);
        m_pState->fd = -1;
        m_pState->bConnecting = false;
        errno = nAddError;
        return false;
    }
    CSocketThread::Instance().Touch(m_pState);
    return true;
}

void CAsyncSocket::Write(std::string bytes) {
    if (bytes.empty()) return;
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        if (m_pState->bDone || m_pState->bClosing || m_pState->bCloseAfterWrites) return;
        m_pState->writes.push_back(std::move(bytes));
        if (m_pState->fd < 0) return;
        if (m_pState->bConnected) {
            CSocketThread::Instance().ServiceLocked(m_pState);
            // Sent whole, or failed and told: nothing left for the I/O thread.
            if (m_pState->writes.empty() || m_pState->bDone) return;
        }
    }
    CSocketThread::Instance().Touch(m_pState);
}

void CAsyncSocket::Read() {
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        if (m_pState->bDone || m_pState->bClosing) return;
        ++m_pState->nPendingReads;
        if (m_pState->fd < 0) return;
        if (m_pState->bConnected) {
            // Bytes already there are read now; otherwise their arrival is
            // an edge the I/O thread wakes for, and it finds this read.
            CSocketThread::Instance().ServiceLocked(m_pState);
            if (m_pState->writes.empty() || m_pState->bDone) return;
        }
    }
    CSocketThread::Instance().Touch(m_pState);
}

void CAsyncSocket::Close() {
    bool bTouch = false;
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        if (m_pState->bDone || m_pState->bClosing) return;
        m_pState->bClosing = true;
        bTouch = m_pState->fd >= 0;
        if (!bTouch) {
            // Never connected: the notice all the same.
            m_pState->bDone = true;
            PostNotice(m_pState, [](IAsyncSocketDelegate* pDelegate, CAsyncSocket* pOwner) {
                pDelegate->OnSocketDisconnected(pOwner, 0);
            });
        }
    }
    if (bTouch) CSocketThread::Instance().Touch(m_pState);
}

void CAsyncSocket::CloseAfterWriting() {
    bool bTouch = false;
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        if (m_pState->bDone || m_pState->bClosing) return;
        m_pState->bCloseAfterWrites = true;
        bTouch = m_pState->fd >= 0;
        if (!bTouch) m_pState->bClosing = true;
    }
    if (bTouch) CSocketThread::Instance().Touch(m_pState);
}

ConnectFilter CAsyncSocket::SetConnectFilter(ConnectFilter filter) {
    std::lock_guard<std::mutex> guard(g_filterLock);
    ConnectFilter old = std::move(g_filter);
    g_filter = std::move(filter);
    return old;
}

bool CAsyncSocket::ConnectFilterRefuses(const sockaddr* pAddr, socklen_t nLength) {
    std::lock_guard<std::mutex> guard(g_filterLock);
    return g_filter && g_filter(pAddr, nLength);
}

}  // namespace platform
