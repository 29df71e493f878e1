// The push link's handlers run on the threads that post the sessions'
// messages (the back-stage link's and the push link's) while the test
// thread reads the service: the link comes up, pushes flow to the queue,
// and the service goes with the core.
#include <string>

#include "tests/SessionManager/PushLinkFixture.h"

TEST_F(PushLinkTest, LinkUpAndPushesAcrossThreads) {
    StartAll();
    Run();
    qim::mobile::ISession* pLink = LinkSession();
    ASSERT_NE(pLink, nullptr);
    // Read while the handlers write.
    ASSERT_TRUE(WaitUntil([&] {
        return Service()->GetDeviceToken() == kPeerToken &&
               pLink->GetState() == qim::mobile::SS_Working;
    }));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(m_push.Command("push 7 " + Hex("p" + std::to_string(i))), "ok 1");
        int nType = 0;
        std::string body;
        ASSERT_TRUE(WaitQueuedPush(pLink, &nType, &body));
        EXPECT_EQ(body, "p" + std::to_string(i));
    }
}
