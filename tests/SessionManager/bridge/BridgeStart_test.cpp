// Start-up of the core through the bridge, the heartbeat that drives the
// core's main-thread timers, and the process-wide settings.
#include <gtest/gtest.h>

#include "SessionManager/AppCore.h"
#include "data/ix/WtCache.h"
#include "platform/Clock.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class CountingTimer : public qim::mobile::IMBTimer {
public:
    void OnTimer(uint32_t) override { ++nFired; }
    int nFired = 0;
};

TEST_F(BridgeTest, InitStartsTheCoreOnceAndKeepsTheFirstVersion) {
    StartPeer("cluster 100\n");
    WriteConfig("[Frame]\n134SEC=1\nSCNTR_NUM=3\nSCNTR0001=104\nSCNTR0003=\n");
    ASSERT_TRUE(m_bridge->Init("7.05"));
    SessionMgr& mgr = SessionMgr::Instance();
    EXPECT_NE(mgr.SessionManager(), nullptr);
    EXPECT_EQ(mgr.Version(), "7.05");
    EXPECT_TRUE(mgr.Is134Sec());
    // SCNTR0002 is missing; the third entry is empty and still counts.
    ASSERT_NE(mgr.SCNTRFuncs(), nullptr);
    EXPECT_EQ(*mgr.SCNTRFuncs(), (std::vector<std::string>{"104"}));
    EXPECT_TRUE(mgr.IsFuncType1("104"));
    EXPECT_TRUE(mgr.IsFuncType1("0104"));  // by number
    EXPECT_FALSE(mgr.IsFuncType1("105"));
    EXPECT_FALSE(mgr.IsFuncType1(""));
    // The core's folders are those of the data home.
    EXPECT_EQ(std::string(mgr.AppCore().GetHomePath().Str()), Home());

    EXPECT_TRUE(m_bridge->Init("8.00"));
    EXPECT_EQ(mgr.Version(), "7.05");
}

// A connect before the core has started opens nothing and keeps no
// callback that would answer later connects as if the session existed;
// once started, the same type connects and its new callback gets the link.
TEST_F(BridgeTest, AConnectBeforeStartKeepsNoCallback) {
    StartPeer("cluster 100\n");
    WriteConfig("[Frame]\n");
    auto early = std::make_shared<Recorder>();
    EXPECT_FALSE(m_bridge->ConnectSession(0, RecordTo(early)));
    EXPECT_FALSE(m_bridge->HasHQ2Session());

    ASSERT_TRUE(m_bridge->Init("7.05"));
    auto rec = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_TRUE(rec->calls[0].bNil);
    EXPECT_TRUE(early->calls.empty());
}

// The heartbeat is a delayed post on the main loop every second of the one
// clock: stepping the fake clock runs the core's main-thread timers.
TEST_F(BridgeTest, HeartbeatRunsTheMainTimersOnTheFakeClock) {
    platform::CFakeClock clock(1000.0, 1700000000000LL);
    platform::IClock* pOldClock = platform::SetCurrentClock(&clock);
    {
        tk::CRunLoop loop(&clock);
        tk::CRunLoop* pOld = tk::CRunLoop::SetMain(&loop);
        Start("cluster 100\n");
        CountingTimer timer;
        SessionMgr::Instance().AppCore().SetTimer(2, &timer, true);
        for (int i = 0; i < 6; ++i) {
            clock.Advance(1.0);
            loop.RunPending();
        }
        EXPECT_GE(timer.nFired, 2);
        EXPECT_LE(timer.nFired, 3);
        const int nBefore = timer.nFired;
        loop.RunPending();
        EXPECT_EQ(timer.nFired, nBefore);  // nothing without the clock moving
        SessionMgr::DestroyInstance();
        tk::CRunLoop::SetMain(pOld);
    }
    platform::SetCurrentClock(pOldClock);
}

TEST_F(BridgeTest, SettingsBeforeAndAfterStartUp) {
    SessionMgr& mgr = SessionMgr::Instance();
    m_bridge->SetMultiQsInfo("", 12);
    EXPECT_TRUE(mgr.IsMultiQs());
    EXPECT_EQ(mgr.QSTag(), "QIM");
    EXPECT_EQ(mgr.QSID(), 12);

    struct Case {
        const char* pszName;
        CValue flag;  // null: key absent
        int nExpected;
    };
    const Case cases[] = {
        {"absent", CValue(), 0},
        {"text 0", CValue::Text("0"), 0},
        {"integer 0", CValue::Integer(0), 0},
        {"text 1", CValue::Text("1"), 1},
        {"later dictionary without the key", CValue(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CValue dict = CValue::Dictionary();
        dict.Set("OEM_NAME", CValue::Text("x"));
        if (!c.flag.IsNull()) dict.Set("OEM_KEY_USE_OLD_UPDATE_FLAG", c.flag);
        m_bridge->SetOEMData(dict);
        EXPECT_EQ(mgr.UseOldUpdate(), c.nExpected);
        // A copy: the caller's dictionary changing later changes nothing.
        dict.Set("OEM_NAME", CValue::Text("y"));
        EXPECT_EQ(m_bridge->OEMData().Get("OEM_NAME").AsText(), "x");
    }

    Start("cluster 100\n");
    EXPECT_EQ(m_bridge->GetZxgPath(), Home() + "user/user_guest/");
}

}  // namespace
