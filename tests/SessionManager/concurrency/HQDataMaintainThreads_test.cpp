// The quote maintenance service under threads against quote_peer: pushes
// and answers on the engine's threads merged into the kept security and
// forwarded to list views, while the main thread runs the timers and
// another thread changes the views' lists and reads the kept data — the
// ThreadSanitizer run of the kept data, the service mutex and the hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "SessionManager/HQDataMaintain.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/peers/common/TestBytes.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;
using testbytes::QuoteRequest;

TEST_F(CoreRoadTest, KeptQuotesMergeWhileTimersAndListsChange) {
    StartPeer(
        "cluster 1\nstock 1 600000 now=10.5 vol=1000 minutes=20 ticks=30\n"
        "stock 0 000001 now=12\nstock 0 000002 now=13\n");
    RegisterHQServices(&m_core);
    StartCore("{\"Public\":{\"UseHQDataMaintain\":1},\"HQ\":{\"HQMaintainMode\":2}}");
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    pSession->SetOpt("TimingReConn", 0);
    LogIn(pSession);
    auto* pSvc =
        dynamic_cast<CHQDataMaintainSvr*>(m_core.CreateService(nullptr, "HQDataMaintainSvr"));
    ASSERT_NE(pSvc, nullptr);
    pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    const auto Send = [&](int nFunction, std::string body) {
        IJob* pJob = Redirect(pSession, nFunction, body);
        ASSERT_NE(pJob, nullptr);
        ASSERT_EQ(pSession->SendJob(pJob), 0);
        pJob->Release();
    };
    Send(4650, QuoteRequest(4650, 1, "600000", 42));
    std::string ticks = QuoteRequest(4655, 1, "600000", 46);
    testbytes::PutU16(&ticks, 34, 20);
    Send(4655, ticks);
    ASSERT_TRUE(WaitUntil([&] {
        const CMaintainDataPtr p = pSvc->FindStock("600000", 1);
        return p != nullptr && p->IsTickSet();
    }));

    std::atomic<bool> bStop{false};
    std::thread lists([&] {
        for (int i = 0; !bStop.load(); ++i) {
            pSvc->SetOpt("MoreSubscribeStock", "List1",
                         i % 2 ? "[{\"CODE\":\"000001\",\"SC\":\"0\",\"LX\":2}]"
                               : "[{\"CODE\":\"000002\",\"SC\":\"0\",\"LX\":2}]");
            if (const CMaintainDataPtr p = pSvc->FindStock("600000", 1)) {
                TClibArray<BYTE> a;
                p->GetHQInfo(a);
                p->GetTick(nullptr, 0, a);
            }
            TClibArray<BYTE> kept;
            pSvc->ReadKept("600000", 1, 4655, reinterpret_cast<const BYTE*>(ticks.data()),
                           static_cast<int>(ticks.size()), kept);
            pSvc->GetOpt("IfCurPageStock", "000001,0");
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        const std::string vol = std::to_string(1001 + i);
        EXPECT_EQ(m_peer.Command("push * quote market=1 code=600000 vol=" + vol), "ok 1");
        EXPECT_EQ(m_peer.Command("push * quote market=0 code=000001 now=12.1"), "ok 1");
        Send(4650, QuoteRequest(4650, 1, "600000", 42));
        m_core.RunMainTimers();
        Drain();
    }
    bStop.store(true);
    lists.join();
    // The last push is merged once the engine has handed it over.
    EXPECT_TRUE(WaitUntil([&] {
        const CMaintainDataPtr p = pSvc->FindStock("600000", 1);
        TClibArray<BYTE> a;
        const int n = p != nullptr ? p->GetHQInfo(a) : 0;
        int32_t nVol = 0;
        if (n > 96 + 40) std::memcpy(&nVol, a.GetData() + 96 + 36, 4);
        return nVol == 1020;
    }));
    // A last answered request: nothing is left in the engine's queue.
    const std::string last = QuoteRequest(4650, 0, "000099", 42);
    Send(4650, last);
    TakenMsg answer;
    bool bLast = false;
    while (!bLast && WaitMsg(pSession, SMK_JobAnswer, &answer))
        bLast = answer.strBody == last;
    EXPECT_TRUE(bLast);
    Drain();
}

// Kept answers are read without a reference while another thread drops
// the security and keeps it again: the read must never touch a dropped one.
TEST(KeptReadThreads, ReadWhileTheSecurityIsDroppedAndKeptAgain) {
    CHQDataMaintainSvr svc(nullptr, nullptr);
    std::string ticks(39 + 18 * 30 + 120, '\0');
    ticks[28] = 1;
    testbytes::PutU16(&ticks, 29, 30);
    std::string req = QuoteRequest(4655, 1, "600000", 46);
    testbytes::PutU16(&req, 34, 20);
    req[36] = 1;
    const BYTE* pReq = reinterpret_cast<const BYTE*>(req.data());
    std::atomic<bool> bStop{false};
    std::atomic<int> nRead{0};
    std::thread reader([&] {
        TClibArray<BYTE> ans;
        while (!bStop.load()) {
            const int n = svc.ReadKept("600000", 1, 4655, pReq, static_cast<int>(req.size()), ans);
            // Nothing, or the 20 newest with the attach block.
            if (n != 0 && n != 39 + 18 * 20 + 120) ADD_FAILURE() << n;
            if (n != 0) nRead.fetch_add(1);
        }
    });
    for (int i = 0; i < 300 || (nRead.load() == 0 && i < 20000); ++i) {
        svc.SubscribeStock("600000", 1, 2, "");
        if (const CMaintainDataPtr p = svc.FindStock("600000", 1)) {
            p->SetTick(pReq, reinterpret_cast<const BYTE*>(ticks.data()),
                       static_cast<int>(ticks.size()));
        }
        std::this_thread::yield();
        svc.UnSubscribeStock("600000", 1);
    }
    bStop.store(true);
    reader.join();
    TClibArray<BYTE> ans;
    EXPECT_EQ(svc.ReadKept("600000", 1, 4655, pReq, static_cast<int>(req.size()), ans), 0);
}

}  // namespace
