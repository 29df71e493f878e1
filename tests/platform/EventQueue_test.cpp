/*
 * Drives the event queue with a real non-blocking Unix socket pair: one end is registered under a
 * tag, and the other is written to and closed to produce edges. A Wait with timeout 0 that returns
 * 0 shows that nothing more is pending. A wake from another thread has to end a wait without
 * counting as an event.
 */
#include "platform/EventQueue.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_queue.Open());
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_fds), 0);
    }
    void TearDown() override {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    platform::CEventQueue m_queue;
    int m_fds[2];
};

TEST_F(EventQueueTest, AnEdgeComesOnceUntilNewDataArrives) {
    ASSERT_TRUE(m_queue.Add(m_fds[0], 42));
    platform::QueueEvent events[4];
    bool bWoken;
    // Writable at once.
    ASSERT_EQ(m_queue.Wait(events, 4, 1000, &bWoken), 1);
    EXPECT_EQ(events[0].nFd, m_fds[0]);
    EXPECT_EQ(events[0].nTag, 42u);
    EXPECT_EQ(events[0].nFilters, platform::kFilterWrite);
    EXPECT_EQ(m_queue.Wait(events, 4, 0, &bWoken), 0);

    ASSERT_EQ(write(m_fds[1], "ab", 2), 2);
    ASSERT_EQ(m_queue.Wait(events, 4, 1000, &bWoken), 1);
    // Tested as a bit, not for equality, because the socket is still writable and the same event
    // may carry the write filter too.
    EXPECT_TRUE(events[0].nFilters & platform::kFilterRead);
    // Unread data raises no second event; new data does.
    EXPECT_EQ(m_queue.Wait(events, 4, 0, &bWoken), 0);
    ASSERT_EQ(write(m_fds[1], "c", 1), 1);
    EXPECT_EQ(m_queue.Wait(events, 4, 1000, &bWoken), 1);

    close(m_fds[1]);
    // TearDown closes both entries again; with -1 that close just fails instead of hitting a
    // descriptor number reused since.
    m_fds[1] = -1;
    ASSERT_EQ(m_queue.Wait(events, 4, 1000, &bWoken), 1);
    EXPECT_TRUE(events[0].bEof);
    EXPECT_TRUE(m_queue.Remove(m_fds[0]));
    EXPECT_FALSE(m_queue.Remove(m_fds[0]));
}

TEST_F(EventQueueTest, WakeEndsAWaitFromAnotherThread) {
    platform::QueueEvent events[4];
    bool bWoken = false;
    std::thread waker([&] { m_queue.Wake(); });
    EXPECT_EQ(m_queue.Wait(events, 4, 10000, &bWoken), 0);
    EXPECT_TRUE(bWoken);
    waker.join();
    // The wait before this one used up the wake, so it must not show again.
    EXPECT_EQ(m_queue.Wait(events, 4, 0, &bWoken), 0);
    EXPECT_FALSE(bWoken);
}

}  // namespace
