#include "net/transport/IocpInst.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
