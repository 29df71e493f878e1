// The kick-out notice of the TC multi trading sessions through trading_peer:
// a trading answer of error code -5 from the server (error type 4) reaches
// its callback and then posts "MSG_TC_KICKOUT" with the session's id and the
// server's text, only while the window asked for the check; other codes and
// good answers post nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationPost.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"

namespace {

// One sequence of what happened: callbacks and notices in their order.
struct Events : platform::INotificationPoster {
    struct Event {
        std::string name;  // "callback" or the notice's name
        CValue value;
    };
    void PostNotification(const std::string& strName, const CValue& info) override {
        events.push_back({strName, info.DeepCopy()});
    }
    void OnCall(CValue* pFirst, CValue*) {
        events.push_back({"callback", pFirst != nullptr ? pFirst->DeepCopy() : CValue()});
    }
    std::vector<Event> events;
};

class BridgeTCKickoutTest : public BridgeTradingTest {
protected:
    void SetUp() override {
        BridgeTradingTest::SetUp();
        m_pOldPoster = platform::SetNotificationPoster(m_events.get());
    }
    void TearDown() override {
        platform::SetNotificationPoster(m_pOldPoster);
        BridgeTradingTest::TearDown();
    }

    std::shared_ptr<Events> m_events = std::make_shared<Events>();
    platform::INotificationPoster* m_pOldPoster = nullptr;
};

TEST_F(BridgeTCKickoutTest, KickoutNoticeOnlyForCodeMinusFiveWhileAskedFor) {
    // Function 1300 is refused with -5 (the account logged in elsewhere),
    // 5000 with -6.
    StartTradingPeer({"--fail=1300:error=-5", "--fail=5000:error=-6"});
    int64_t nId = 0;
    ASSERT_TRUE(ConnectAndLogInTC(&nId));
    ASSERT_EQ(nId, 2000);

    struct Case {
        const char* pszName;
        bool bCheck;
        uint64_t nFunction;
        int nErrCode;
        bool bNotice;
    };
    const Case cases[] = {
        {"-5 without the check", false, 1300, -5, false},
        {"-5 with the check", true, 1300, -5, true},
        {"-6 with the check", true, 5000, -6, false},
        {"a good answer with the check", true, 1200, 0, false},
    };
    const std::string account = tradingpeer::kAccount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_bridge->TCJYSetCheckAnsIXErrorType(c.bCheck);
        m_events->events.clear();
        const std::string data = c.nFunction == 1200 ? "F2001=v0" : "F120=" + account;
        ASSERT_EQ(
            m_bridge->TCJYCall5xHJob(c.nFunction, data, 2000,
                                     SessionCallParam::Make(m_events, &Events::OnCall, CValue())),
            1);
        ASSERT_TRUE(RunUntil([&] { return !m_events->events.empty(); }));
        // The notice, if any, is posted in the same turn as the callback.
        m_loop.RunPending();
        const std::vector<Events::Event>& got = m_events->events;
        ASSERT_EQ(got[0].name, "callback");
        EXPECT_EQ(got[0].value.Get("ERR_CODE").AsInteger(), c.nErrCode);
        EXPECT_EQ(got[0].value.Get("ERR_TYPE").AsInteger(), c.nErrCode != 0 ? 4 : 0);
        ASSERT_EQ(got.size(), c.bNotice ? 2u : 1u);
        if (!c.bNotice) continue;
        EXPECT_EQ(got[1].name, "MSG_TC_KICKOUT");
        EXPECT_EQ(got[1].value.Get("TC_KICKOUT_KEY_SESSIONID").AsInteger(), 2000);
        EXPECT_EQ(got[1].value.Get("ERR_INFO").AsText(), tradingpeer::kFailText);
    }
    // An answer without a callback posts nothing either.
    m_events->events.clear();
    ASSERT_EQ(m_bridge->TCJYCall5xHJob(1300, "F120=" + account, 2000, nullptr), 1);
    auto marker = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TCJYCall5xHJob(1200, "F2001=v1", 2000, RecordTo(marker)), 1);
    ASSERT_TRUE(RunUntil([&] { return !marker->calls.empty(); }));
    EXPECT_TRUE(m_events->events.empty());
    m_bridge->TCJYSessionQuit(2000);
}

}  // namespace
