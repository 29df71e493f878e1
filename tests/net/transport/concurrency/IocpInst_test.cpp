#include "net/transport/IocpInst.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/SockApi.h"
#include "tests/support/PlainSocket.h"

namespace {

TEST(IocpConcurrency, EveryPostReachesExactlyOneWaiter) {
    DWORD nError;
    CIocpInst* pPort = IocpCreate(nullptr, 0, 512, TRUE, &nError);
    ASSERT_NE(pPort, nullptr);
    constexpr int kWaiters = 3, kPosters = 2, kPosts = 2000;
    std::atomic<long> nSum{0};
    std::atomic<int> nReceived{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            for (;;) {
                DWORD nBytes;
                void* pKey;
                SockOverlapped* pOvl;
                DWORD nErr;
                BOOL bOk =
                    IocpGetQueuedCompletion(pPort, &nBytes, &pKey, &pOvl, kWaitForever, &nErr);
                ASSERT_TRUE(bOk);
                if (pKey == nullptr) return;  // the stop post
                nSum += nBytes;
                ++nReceived;
            }
        });
    }
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&] {
            DWORD nErr;
            for (int i = 1; i <= kPosts; ++i)
                IocpPostQueuedCompletion(pPort, static_cast<DWORD>(i), pPort, nullptr, &nErr);
        });
    }
    for (std::thread& t : posters)
        t.join();
    while (nReceived.load() < kPosters * kPosts)
        std::this_thread::yield();
    for (int i = 0; i < kWaiters; ++i)
        IocpPostQueuedCompletion(pPort, 0, nullptr, nullptr, &nError);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(nSum.load(), static_cast<long>(kPosters) * kPosts * (kPosts + 1) / 2);
    IocpClose(pPort);
}

TEST(IocpConcurrency, SocketsClosedWhileTheirOperationsRunAreCancelledOnce) {
    DWORD nError;
    CIocpInst* pPort = IocpCreate(nullptr, 0, 512, TRUE, &nError);
    ASSERT_NE(pPort, nullptr);
    PlainSocket listener = PlainSocket::Listen();
    constexpr int kSockets = 8;
    std::vector<SOCKET> sockets;
    std::vector<PlainSocket> others;
    std::vector<SockOverlapped> ovls(kSockets);
    std::vector<std::vector<char>> buffers(kSockets, std::vector<char>(64));
    std::vector<SockBuf> bufs(kSockets);
    for (int i = 0; i < kSockets; ++i) {
        SOCKET s = SockCreateIPv4(TRUE, 0, &nError);
        ASSERT_TRUE(IocpBindSocket(s, pPort, &sockets, &nError));
        sockaddr_in addr = PlainSocket::Loopback(listener.Port());
        ASSERT_TRUE(SockConnect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &nError));
        others.push_back(listener.Accept());
        sockets.push_back(s);
        bufs[i] = {64, buffers[i].data()};
    }
    // Data arrives while the sockets are closed from another thread: each
    // receive completes exactly once, with the data or cancelled.
    std::atomic<int> nCompleted{0};
    std::thread waiter([&] {
        while (nCompleted.load() < kSockets) {
            DWORD nBytes, nErr;
            void* pKey;
            SockOverlapped* pOvl;
            IocpGetQueuedCompletion(pPort, &nBytes, &pKey, &pOvl, 5000, &nErr);
            if (pOvl != nullptr) ++nCompleted;
        }
    });
    for (int i = 0; i < kSockets; ++i)
        ASSERT_TRUE(SockRecvAsync(sockets[i], &bufs[i], &ovls[i], &nError));
    std::thread writer([&] {
        for (PlainSocket& other : others)
            other.SendAll("data");
    });
    for (SOCKET s : sockets)
        SockClose(s);
    writer.join();
    waiter.join();
    EXPECT_EQ(nCompleted.load(), kSockets);
    IocpClose(pPort);
}

// One connection with calls in flight, as a session client makes them: a
// caller thread sends requests up to 32 ahead of their answers (here their
// echo) while the port's waiting threads hand out the completions and
// restart the connection's one receive.
class CallsInFlight {
public:
    static constexpr int kInFlight = 32;
    static constexpr DWORD kRequestLen = 16;

    struct Op {
        SockOverlapped ovl;  // first, so that the record leads back to its op
        CallsInFlight* pOwner;
        SockBuf buf;
        char data[4096];
    };

    ~CallsInFlight() {
        Close();
        JoinEcho();
    }

    bool Open(CIocpInst* pPort, const PlainSocket& listener) {
        DWORD nError;
        m_s = SockCreateIPv4(TRUE, 0, &nError);
        sockaddr_in addr = PlainSocket::Loopback(listener.Port());
        if (!IocpBindSocket(m_s, pPort, this, &nError) ||
            !SockConnect(m_s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &nError)) {
            return false;
        }
        m_peer = listener.Accept();
        m_echo = std::thread([this] {
            char buf[4096];
            ssize_t n;
            while ((n = recv(m_peer.Fd(), buf, sizeof(buf), 0)) > 0) {
                if (!m_peer.SendAll(std::string(buf, static_cast<size_t>(n)))) break;
            }
        });
        m_sends.resize(kInFlight);
        for (Op& op : m_sends) {
            op.pOwner = this;
            std::memset(op.data, 'c', kRequestLen);
            op.buf = {kRequestLen, op.data};
            m_freeSends.push_back(&op);
        }
        m_recv.pOwner = this;
        m_recv.buf = {sizeof(m_recv.data), m_recv.data};
        return SockRecvAsync(m_s, &m_recv.buf, &m_recv.ovl, &nError);
    }

    // Makes the calls; false when a send could not be started or the
    // answers stopped coming.
    bool Call(long nCalls, std::chrono::steady_clock::time_point giveUp) {
        for (long nCall = 0; nCall < nCalls; ++nCall) {
            Op* pOp = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!m_cond.wait_until(lock, giveUp, [&] {
                        return !m_freeSends.empty() &&
                               m_nEchoed >= (nCall - kInFlight) * static_cast<long>(kRequestLen);
                    })) {
                    return false;
                }
                pOp = m_freeSends.back();
                m_freeSends.pop_back();
            }
            DWORD nError;
            if (!SockSendAsync(m_s, &pOp->buf, &pOp->ovl, &nError)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_freeSends.push_back(pOp);
                return false;
            }
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_until(lock, giveUp, [&] {
            return m_nEchoed >= nCalls * static_cast<long>(kRequestLen) || m_bRecvEnded;
        });
    }

    // A completion handed out by a waiting thread. An answer lets the
    // caller send before the receive is started again, as a client delivers
    // an answer before it posts its next receive.
    void Completed(Op* pOp, BOOL bOk, DWORD nBytes) {
        if (pOp != &m_recv) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!bOk || nBytes != kRequestLen) ++m_nBadCompletions;
            m_freeSends.push_back(pOp);
            m_cond.notify_all();
            return;
        }
        bool bMore = bOk && nBytes > 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (bMore) m_nEchoed += nBytes;
            m_cond.notify_all();
        }
        // The main thread may be closing the socket: it is read, and the
        // receive started, under the lock that Close takes.
        DWORD nError;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!bMore || m_s == INVALID_SOCKET ||
            !SockRecvAsync(m_s, &m_recv.buf, &m_recv.ovl, &nError)) {
            m_bRecvEnded = true;
            m_cond.notify_all();
        }
    }

    // Every record handed back after the close.
    bool AllBack() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bRecvEnded && m_freeSends.size() == m_sends.size();
    }
    long Echoed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nEchoed;
    }
    int BadCompletions() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nBadCompletions;
    }
    // Closing cancels the receive.
    void Close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_s != INVALID_SOCKET) SockClose(m_s);
        m_s = INVALID_SOCKET;
    }
    void JoinEcho() {
        if (m_echo.joinable()) m_echo.join();
    }

private:
    SOCKET m_s = INVALID_SOCKET;  // written under m_mutex once the waiters run
    PlainSocket m_peer;
    std::thread m_echo;
    std::vector<Op> m_sends;
    Op m_recv;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Op*> m_freeSends;  // guarded by m_mutex, like the fields below
    long m_nEchoed = 0;
    bool m_bRecvEnded = false;
    int m_nBadCompletions = 0;
};

// A thread serving a socket runs it again when a receive is started during
// its send, and the port's other threads may hand out that send meanwhile:
// every record must still come back exactly once and every byte be echoed.
TEST(IocpConcurrency, CallsInFlightComeBackOnce) {
    DWORD nError;
    CIocpInst* pPort = IocpCreate(nullptr, 0, 512, TRUE, &nError);
    ASSERT_NE(pPort, nullptr);
    PlainSocket listener = PlainSocket::Listen();
    constexpr int kConnections = 3, kWaiters = 8;
    constexpr long kCalls = 15000;
    std::vector<CallsInFlight> connections(kConnections);
    for (CallsInFlight& c : connections)
        ASSERT_TRUE(c.Open(pPort, listener));
    std::atomic<bool> bClosed{false};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            for (;;) {
                if (bClosed.load()) {
                    bool bAllBack = true;
                    for (CallsInFlight& c : connections)
                        bAllBack = bAllBack && c.AllBack();
                    if (bAllBack) return;
                }
                DWORD nBytes, nErr;
                void* pKey;
                SockOverlapped* pOvl;
                BOOL bOk = IocpGetQueuedCompletion(pPort, &nBytes, &pKey, &pOvl, 100, &nErr);
                if (pOvl == nullptr) continue;
                auto* pOp = reinterpret_cast<CallsInFlight::Op*>(pOvl);
                pOp->pOwner->Completed(pOp, bOk, nBytes);
            }
        });
    }
    // A bound on a failure only: the calls take a second or two.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::thread> callers;
    std::atomic<int> nCallersDone{0};
    for (CallsInFlight& c : connections) {
        callers.emplace_back([&] {
            if (c.Call(kCalls, giveUp)) ++nCallersDone;
        });
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(nCallersDone.load(), kConnections);
    for (CallsInFlight& c : connections) {
        EXPECT_EQ(c.Echoed(), kCalls * static_cast<long>(CallsInFlight::kRequestLen));
        EXPECT_EQ(c.BadCompletions(), 0);
        c.Close();
    }
    bClosed = true;
    for (std::thread& t : waiters)
        t.join();
    for (CallsInFlight& c : connections)
        c.JoinEcho();
    IocpClose(pPort);
}

}  // namespace
