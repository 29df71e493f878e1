// Quitting and reopening the quote session while the peer pushes into it:
// the engine's threads announce to the session's notification object while
// the main thread deletes it. Run under ThreadSanitizer (and AddressSanitizer
// in the main binary's build): no announcement may reach a deleted object.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class CountingReceiver : public qim::bridge::IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnPushNotify:Param:";
    }
    void OnPushNotify(CValue&, const CValue&) override { ++nPushes; }
    int nPushes = 0;
};

TEST_F(BridgeTest, QuitAndReopenWhileThePeerPushes) {
    Start("cluster 100\n");
    auto receiver = std::make_shared<CountingReceiver>();
    m_bridge->SetHQNotify(qim::bridge::PushNotifyParam{receiver, CValue()});
    std::atomic<bool> bStop{false};
    std::thread pusher([&] {
        while (!bStop.load())
            m_peer.Command("push 100.1 x7 type=200 body=raw raw=616263");
    });
    for (int i = 0; i < 8; ++i) {
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        // Every reopened session gets the pushes again: the client of the
        // one before, released late, must not end it.
        const int nBefore = receiver->nPushes;
        EXPECT_TRUE(RunUntil([&] { return receiver->nPushes > nBefore; })) << "round " << i;
        m_bridge->HQQuit();
        // Wake-ups already posted find no session and do nothing.
        m_loop.RunPending();
    }
    bStop.store(true);
    pusher.join();
    EXPECT_GT(receiver->nPushes, 0);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(0));
}

}  // namespace
