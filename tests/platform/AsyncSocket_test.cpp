#include "platform/AsyncSocket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThread.h"

namespace {

// The test's thread as the main thread: posts queue up until RunUntil runs
// them.
class QueuedMainThread : public platform::IMainThread {
public:
    void Post(std::function<void()> fn) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_posted.push_back(std::move(fn));
        }
        m_wake.notify_all();
    }
    void PostAfterDelay(double, std::function<void()> fn) override { Post(std::move(fn)); }
    bool IsMainThread() const override { return std::this_thread::get_id() == m_owner; }

    // Runs posted calls until fnDone holds; false if it still does not after
    // a generous wait (a hang, not a timing).
    bool RunUntil(const std::function<bool()>& fnDone) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fnDone()) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (!m_wake.wait_until(lock, giveUp, [this] { return !m_posted.empty(); }))
                    return false;
                fn = std::move(m_posted.front());
                m_posted.pop_front();
            }
            fn();
        }
        return true;
    }

private:
    std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_posted;  // guarded by m_lock
};

struct Recorder : platform::IAsyncSocketDelegate {
    void OnSocketConnected(platform::CAsyncSocket*) override { ++nConnected; }
    void OnSocketRead(platform::CAsyncSocket*, const std::string& bytes) override {
        ++nReads;
        got += bytes;
    }
    void OnSocketDisconnected(platform::CAsyncSocket*, int nError) override {
        errors.push_back(nError);
    }
    int nConnected = 0;
    int nReads = 0;
    std::string got;
    std::vector<int> errors;
};

// A listener on 127.0.0.1 with an OS-chosen port; the peer's side runs on a
// thread of its own with the accepted descriptor.
class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOld = platform::SetMainThread(&m_main);
        m_fdListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_fdListen, 0);
        m_addr.sin_family = AF_INET;
        m_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(m_fdListen, reinterpret_cast<sockaddr*>(&m_addr), sizeof(m_addr)), 0);
        socklen_t nLength = sizeof(m_addr);
        ASSERT_EQ(getsockname(m_fdListen, reinterpret_cast<sockaddr*>(&m_addr), &nLength), 0);
        ASSERT_EQ(listen(m_fdListen, 1), 0);
    }
    void TearDown() override {
        if (m_peer.joinable()) m_peer.join();
        close(m_fdListen);
        platform::SetMainThread(m_pOld);
    }

    // Starts the peer's side; fn gets the accepted descriptor and closes it.
    void Serve(std::function<void(int)> fn) {
        m_peer = std::thread([this, fn = std::move(fn)] {
            int fd = accept(m_fdListen, nullptr, nullptr);
            if (fd >= 0) fn(fd);
        });
    }
    void Connect(platform::CAsyncSocket* pSocket) {
        ASSERT_TRUE(
            pSocket->Connect(reinterpret_cast<const sockaddr*>(&m_addr), sizeof(m_addr), 10.0));
    }

    QueuedMainThread m_main;
    platform::IMainThread* m_pOld = nullptr;
    int m_fdListen = -1;
    sockaddr_in m_addr = {};
    std::thread m_peer;
};

std::string Pattern(size_t nSize, char cSeed) {
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        s[i] = static_cast<char>(cSeed + i % 61);
    return s;
}

// Writes made before and after the connection, one far beyond what the
// socket buffers hold at once, come back through the peer's echo whole and
// in order, each read answered by one notice.
TEST_F(AsyncSocketTest, WritesGoOutInOrderAndReadsGetEveryByteBack) {
    Serve([](int fd) {
        std::vector<char> buffer(65536);
        for (;;) {
            ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            for (ssize_t nSent = 0; nSent < n;) {
                ssize_t m =
                    send(fd, buffer.data() + nSent, static_cast<size_t>(n - nSent), MSG_NOSIGNAL);
                if (m <= 0) break;
                nSent += m;
            }
        }
        close(fd);
    });
    Recorder r;
    platform::CAsyncSocket socket(&r);
    const std::vector<std::string> writes = {Pattern(10, 'a'), Pattern(3000, 'b'),
                                             Pattern(8 << 20, 'c'), Pattern(1, 'd'),
                                             Pattern(70000, 'e')};
    std::string expected;
    socket.Write(writes[0]);
    expected += writes[0];
    Connect(&socket);
    socket.Read();
    ASSERT_TRUE(m_main.RunUntil([&] { return r.nConnected == 1; }));
    for (size_t i = 1; i < writes.size(); ++i) {
        socket.Write(writes[i]);
        expected += writes[i];
    }
    int nPosted = 1;
    ASSERT_TRUE(m_main.RunUntil([&] {
        // One read posted at a time, the next once the last is answered.
        if (r.nReads == nPosted && r.got.size() < expected.size()) {
            ++nPosted;
            socket.Read();
        }
        return r.got.size() >= expected.size() || !r.errors.empty();
    }));
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.got.size(), expected.size());
    EXPECT_TRUE(r.got == expected);
    EXPECT_EQ(r.nReads, nPosted);

    socket.Close();
    ASSERT_TRUE(m_main.RunUntil([&] { return !r.errors.empty(); }));
    EXPECT_EQ(r.errors, std::vector<int>{0});
}

// Bytes that are already waiting when a read is posted come with that read,
// although no further byte arrives to wake anybody.
TEST_F(AsyncSocketTest, BytesThatArrivedBeforeTheReadComeWithIt) {
    // Shared with the peer's thread, which may still be leaving its wait
    // when the test has seen its end.
    struct Gate {
        std::mutex lock;
        std::condition_variable wake;
        bool bSent = false, bDone = false;
    };
    auto gate = std::make_shared<Gate>();
    Serve([gate](int fd) {
        send(fd, "early", 5, MSG_NOSIGNAL);
        {
            std::lock_guard<std::mutex> guard(gate->lock);
            gate->bSent = true;
        }
        gate->wake.notify_all();
        {
            std::unique_lock<std::mutex> guard(gate->lock);
            gate->wake.wait_for(guard, std::chrono::seconds(30), [&] { return gate->bDone; });
        }
        close(fd);
    });
    Recorder r;
    platform::CAsyncSocket socket(&r);
    Connect(&socket);
    ASSERT_TRUE(m_main.RunUntil([&] { return r.nConnected == 1; }));
    {
        std::unique_lock<std::mutex> guard(gate->lock);
        gate->wake.wait(guard, [&] { return gate->bSent; });
    }
    socket.Read();
    ASSERT_TRUE(m_main.RunUntil([&] { return r.nReads == 1 || !r.errors.empty(); }));
    EXPECT_EQ(r.got, "early");
    EXPECT_TRUE(r.errors.empty());
    {
        std::lock_guard<std::mutex> guard(gate->lock);
        gate->bDone = true;
    }
    gate->wake.notify_all();
    m_peer.join();
    // The peer's end, with no read posted, is told once, error 0.
    ASSERT_TRUE(m_main.RunUntil([&] { return !r.errors.empty(); }));
    EXPECT_EQ(r.errors, std::vector<int>{0});
    EXPECT_EQ(r.nReads, 1);
}

// A peer that resets the connection: writing and reading on after it give
// one disconnected notice with the error, whichever thread meets it first.
TEST_F(AsyncSocketTest, ResetByThePeerIsToldOnceWithItsError) {
    std::mutex lock;
    std::condition_variable wake;
    bool bGo = false;
    // The reset waits for the connected notice, which would otherwise not
    // come at all when the reset is seen first.
    Serve([&](int fd) {
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait_for(guard, std::chrono::seconds(30), [&] { return bGo; });
        }
        struct linger hard = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        close(fd);
    });
    Recorder r;
    platform::CAsyncSocket socket(&r);
    Connect(&socket);
    const bool bConnected = m_main.RunUntil([&] { return r.nConnected == 1; });
    {
        std::lock_guard<std::mutex> guard(lock);
        bGo = true;
    }
    wake.notify_all();
    m_peer.join();
    ASSERT_TRUE(bConnected);
    ASSERT_TRUE(m_main.RunUntil([&] {
        if (r.errors.empty()) {
            socket.Write("ping");
            socket.Read();
        }
        return !r.errors.empty();
    }));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0], 0);
    socket.Write("again");
    socket.Close();
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.nReads, 0);
}

}  // namespace
