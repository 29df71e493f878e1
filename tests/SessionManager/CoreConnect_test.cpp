// Connection roads that hang on the core's clock (the fake one here; the
// engine's own timers run in real time): the lazy connection, the
// background session that looks for a better host, and the window within
// which a session balancing in the background keeps retrying.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "net/transport/HostAddress.h"
#include "platform/NameServers.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/SessionManager/PlayedNetwork.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

constexpr int64_t kNow = 1700000000;  // the fake clock's wall time

// The number after "refused=" in the peer's stats of the host; -1 when the
// reply has none.
int RefusedOf(const std::string& stats) {
    size_t at = stats.find("refused=");
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + 8);
}

// The session's timer (every 3 s of real time) sees the idle time by the
// core's clock: once past the limit, a connected lazy session goes dormant,
// its connection is cleared when the engine reports the close, and Active
// brings it back.
TEST_F(CoreRoadTest, LazySessionIdlePastItsLimitGoesDormant) {
    FakeClockScope& clock = FakeClock();
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession", CO_LAZYCON);
    ASSERT_NE(pSession, nullptr);
    pSession->SetOpt("LazyTimeOut", 45);
    LogIn(pSession);
    clock.Advance(46.0);
    ASSERT_TRUE(WaitState(pSession, SS_Dormant));
    ASSERT_TRUE(WaitUntil([&] { return !pSession->IsConnected(); }));
    EXPECT_EQ(pSession->GetState(), SS_Dormant);
    pSession->Active();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
}

// The open job carries the IPv6 keys only on a network that synthesises
// addresses, and never under "ForceIPV4".
TEST_F(CoreRoadTest, OpenJobCarriesTheIPv6KeysOfASynthesisingNetworkUnlessForcedToIPv4) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    ILocalCfg* pSystemCfg = m_core.GetSystemCfg();
    ASSERT_NE(pSystemCfg, nullptr);
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "resolv.conf", "nameserver 2001:db8::53\n"));
    struct Played {
        PFN_HOSTRESOLVER pfnResolver;
        PFN_NETIFLISTER pfnLister;
        std::string conf;
        ~Played() {
            g_pszProbeAnswer = nullptr;
            g_bRoutableInterface = false;
            SetHostResolver(pfnResolver);
            SetNetIfLister(pfnLister);
            platform::SetResolverConfPath(conf);
        }
    } played{SetHostResolver(&PlayedResolver), SetNetIfLister(&PlayedInterfaces),
             platform::SetResolverConfPath(dir / "resolv.conf")};
    g_bRoutableInterface = true;
    struct Case {
        const char* pszName;
        const char* pszProbeAnswer;
        int nForceIPv4;
        int nUseIPv6;
        const char* pszPrefix;
    } const cases[] = {
        {"synthesising", "64:ff9b::c000:aa", 0, 1, "64:ff9b::"},
        {"forced to IPv4", "64:ff9b::c000:aa", 1, 0, ""},
        {"probe answers IPv4", "192.0.0.170", 0, 0, ""},
        {"probe unanswered", nullptr, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        g_pszProbeAnswer = c.pszProbeAnswer;
        pSystemCfg->SetInt("Public", "ForceIPV4", c.nForceIPv4, -1, FALSE);
        IJob* pOpen = pSession->CreateJob("CTAJob_OpenEx", 0, 0);
        ASSERT_NE(pOpen, nullptr);
        int nUseIPv6 = -1;
        const char* pszPrefix = nullptr;
        pOpen->Get("UseIPV6", &nUseIPv6);
        pOpen->Get("IPV4ToIPV6", &pszPrefix);
        EXPECT_EQ(nUseIPv6, c.nUseIPv6);
        EXPECT_STREQ(pszPrefix != nullptr ? pszPrefix : "<null>", c.pszPrefix);
        pOpen->Release();
    }
}

// A stale best host: the session opens on it while "_BG" opens balanced,
// records the host it found (fresh by the clock) and closes, without a
// message of its own.
TEST_F(CoreRoadTest, BackgroundSessionFindsAHostRecordsItAndClosesSilently) {
    FakeClock();
    StartPeer("cluster 1 hosts=2\n");
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json",
                                  "{\"BestHost\":[[1,1,\"Default\",2," +
                                      std::to_string(kNow - kBestHostFreshSeconds) + "]]}"));
    StartCore();
    m_core.SetNetType(1);
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    pSession->SetOpt("UseBGBalance", 1);
    ISession* pBG = m_core.GetSessionManager()->FindSession("HQSession_BG");
    ASSERT_NE(pBG, nullptr);
    pSession->Connect();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Connected));
    // The main session took the remembered host.
    char szHost[16] = "";
    pSession->GetOpt("HostID", szHost, static_cast<int>(sizeof(szHost)));
    EXPECT_STREQ(szHost, "2");

    auto* pManager = static_cast<CQIMSSManager*>(m_core.GetSessionManager());
    auto fresh = [&] {
        for (const SBestHostInfo& h : pManager->GetBestHosts())
            if (h.ClusterID == 1 && h.FindTime == kNow) return true;
        return false;
    };
    for (int i = 0; i < 1500 && !fresh(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fresh());
    EXPECT_TRUE(WaitState(pBG, SS_Closed));
    std::vector<SBestHostInfo> stored;
    ILocalCfg* pCache =
        m_core.OpenCfg("datacache.json", CfgType_Json, (Home() + "tmp/").c_str(), FALSE);
    ASSERT_TRUE(ReadBestHosts(pCache, &stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].FindTime, kNow);
    EXPECT_STREQ(stored[0].NetName, "Default");
    Drain();
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.pSession, pBG) << m.nKind;
}

// Before its login a session balancing in the background retries refused
// opens past the plain limit of two (message 20 after the second) while the
// 30-second window lasts; once the clock is past it, the next failure is
// reported. The engine ends a balanced open whose only host refused once
// its balance time limit has passed (here 2 s, so some 3 s an open).
TEST_F(CoreRoadTest, BackgroundBalancingRetriesWithinTheWindowOnly) {
    FakeClockScope& clock = FakeClock();
    StartPeer("cluster 1\nhost 1.1 refuse=1000000\n");
    std::string verav = VeravText();
    verav.insert(verav.find("<ClusterGroup>"), "<Balance TimeLimit=\"2000\"/>");
    ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", verav));
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    pSession->SetOpt("UseBGBalance", 1);
    pSession->Connect();
    int nRefused = 0;
    for (int i = 0; i < 6000 && nRefused < 3; ++i) {
        nRefused = RefusedOf(m_peer.Command("stats 1.1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(nRefused, 3);
    EXPECT_EQ(pSession->GetState(), SS_Connecting);
    Drain();
    for (int nKind : TakenKinds())
        EXPECT_NE(nKind, SMK_Disconnected);
    clock.Advance(31.0);
    // The next failure ends within a few seconds; two waits of 15 s each.
    EXPECT_TRUE(WaitMsg(pSession, SMK_Disconnected) || WaitMsg(pSession, SMK_Disconnected));
}

}  // namespace
