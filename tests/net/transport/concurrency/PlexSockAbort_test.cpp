#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/rsm/SysRSManager.h"
#include "net/transport/PlexSock.h"
#include "net/transport/SockApi.h"
#include "tests/support/PlainSocket.h"

namespace {

// Abort is the one operation another thread may call: it must meet the
// owner's connects and closes, which replace the socket and its events.
TEST(PlexSockAbort, AbortsFromAnotherThreadMeetConnectsAndCloses) {
    CSysRSManager manager{nullptr};
    CPlexSockModel model(&manager, 2);
    ASSERT_TRUE(model.Startup());
    PlainSocket listener = PlainSocket::Listen();
    ASSERT_TRUE(listener.IsOpen());
    std::atomic<bool> bDone{false};
    // Takes every connection and closes it: the client's receive ends at once.
    std::thread acceptor([&] {
        while (!bDone.load()) {
            pollfd p = {listener.Fd(), POLLIN, 0};
            if (poll(&p, 1, 20) == 1) listener.Accept().Close();
        }
    });
    {
        CPlexSock sock(&model, 1, FALSE);
        std::atomic<bool> bStop{false};
        std::thread aborter([&] {
            while (!bStop.load()) {
                sock.Abort();
                std::this_thread::yield();
            }
        });
        for (int i = 0; i < 200; ++i) {
            int nResult = sock.Connect("127.0.0.1", listener.Port());
            EXPECT_TRUE(nResult == 0 || nResult == -SOCKERR_ABORTED) << nResult;
            if (nResult == 0) {
                char c = 0;
                EXPECT_LE(sock.Recv(&c, 1, 1), 0);
            }
            sock.Close();
        }
        bStop = true;
        aborter.join();
        EXPECT_EQ(sock.GetPendingCount(), 0);
    }
    bDone = true;
    acceptor.join();
    model.Shutdown();
    EXPECT_EQ(model.GetPendingCount(), 0);
}

}  // namespace
