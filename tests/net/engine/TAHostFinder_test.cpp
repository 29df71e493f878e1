/*
 * Tests the host finder in three layers: its pure arithmetic, its reading of a single load answer
 * held in memory, and whole searches and opens against local listeners. In the listener tests one
 * listener reports a light load and the others a heavy one, so the host that gets opened shows
 * whether the reported loads decided the choice. Listeners count from 0 and host IDs from 1, which
 * is why listener n is expected as host n + 1. Listeners must be started before the engine's
 * configuration is written, because their ports go into it. The tests that loop over several
 * setups end the previous engine and peer before starting the next.
 */
#include "net/engine/families/TAHostFinder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAConnJobs.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/support/InetPeer.h"
#include "tests/support/RpcPeer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TradingPeer.h"

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

// Written as byte escapes because EXPECT_STREQ compares them byte for byte, so the encoding this
// source is saved in cannot change the result.
constexpr char kTextUnpack[] = "\xbd\xe2\xb0\xfc\xca\xa7\xb0\xdc";            // 解包失败
constexpr char kTextProtocol[] = "\xd0\xad\xd2\xe9\xb2\xbb\xd6\xa7\xb3\xd6";  // 协议不支持

TEST(HostFinder, WaitsForAShareOfTheSites) {
    // The count does not simply grow with the number of sites: 17 sites want 8 answers but 18 want
    // only 6. From 18 on the values fit a third of the sites, rounded down (25 gives 8, 56 gives
    // 18), and 18 is still the count at 512. The pairs on both sides of each change pin these
    // borders.
    const int cases[][2] = {{1, 1},  {2, 2},  {3, 2},  {4, 2},   {7, 4},   {8, 4},   {10, 5},
                            {17, 8}, {18, 6}, {25, 8}, {56, 18}, {57, 18}, {60, 18}, {512, 18}};
    for (const auto& c : cases)
        EXPECT_EQ(CTAHostFinder::GetWantCount(c[0]), c[1]) << c[0] << " sites";
}

// The names give the formula: load is the percentage nCur * 100 / nMax, and m is a tenth of the
// delay. For "85% far" that is 2 * 85 + 8 * 10 = 250.
TEST(HostFinder, WeighsLoadAndDelay) {
    struct Case {
        const char* pszName;
        // Three settings packed into one number. Byte 1 is a floor subtracted from the delay:
        // 0x3200 holds 50, so a delay of 70 counts as 20 and weighs 18. Bytes 0 and 2 are
        // percentages taken off the weight: 50 turns 250 into 125, and 200 in byte 0 gives 0
        // instead of a negative weight.
        DWORD nFactor;
        // The two delays are added before the near or far case is chosen: 60 + 40 weighs the same
        // as a plain delay of 100.
        int nBackend, nDelay;
        DWORD nCur, nMax;
        DWORD nWeight;
    } const cases[] = {
        {"light and near", 0, 0, 20, 10, 100, 10 + 18},
        {"85% near: load + 9m", 0, 0, 50, 85, 100, 85 + 45},
        {"85% far: 2 load + 8m", 0, 0, 100, 85, 100, 170 + 80},
        {"back-end delay counts", 0, 60, 40, 85, 100, 170 + 80},
        {"91%: 3 load + 7m", 0, 0, 10, 91, 100, 273 + 7},
        {"capacity 0 counts as 1", 0, 0, 0, 1, 0, 300},
        {"floor takes off the delay", 0x3200, 0, 70, 0, 100, 18},
        {"floor above the delay", 0x6400, 0, 70, 0, 100, 0},
        {"byte 0 takes a share", 50, 0, 100, 85, 100, 125},
        {"byte 2 takes a share", 50 << 16, 0, 100, 85, 100, 125},
        {"byte 0 of 100 or more", 0xC8, 0, 100, 85, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTAHostFinder::CalcWeight(c.nFactor, c.nBackend, c.nDelay, c.nCur, c.nMax),
                  c.nWeight)
            << c.pszName;
    }
}

// Builds the plain body of a load answer: the maximum at offset 1, the current load at offset 5,
// all else zero. The default of 25 bytes is the shortest length the reader accepts, as the refused
// 24-byte case shows.
std::string LoadBody(uint32_t nMax, uint32_t nCur, size_t nSize = 25) {
    std::string body(nSize, '\0');
    // The two numbers end at byte 9, so a shorter body stays all zero instead of being written
    // past its end.
    if (nSize >= 9) {
        peer::Put32(reinterpret_cast<uint8_t*>(body.data()) + 1, nMax);
        peer::Put32(reinterpret_cast<uint8_t*>(body.data()) + 5, nCur);
    }
    return body;
}

// Wraps a body in a packet. Only kZlib really compresses; another nCompress, or an nCipher, merely
// marks the header over a plain body, which is enough to test that the reader refuses by the
// header. A negative nRaw records the body's true length.
std::string LoadAnswer(const std::string& body, int nCompress = 0, int nCipher = 0, int nRaw = -1) {
    peer::InetHeader h;
    h.nCommand = 9900;
    h.nCompress = static_cast<uint8_t>(nCompress);
    h.nCipher = static_cast<uint8_t>(nCipher);
    std::string packed = body;
    if (nCompress == peer::kZlib) {
        // compress needs room for its worst case and then sets n to the length it really wrote, so
        // the string is resized twice; without the second resize the packed length would count
        // unused bytes.
        uLongf n = compressBound(body.size());
        packed.resize(n);
        compress(reinterpret_cast<Bytef*>(packed.data()), &n,
                 reinterpret_cast<const Bytef*>(body.data()), body.size());
        packed.resize(n);
    }
    // Both length fields have 16 bits, so bodies must stay below 65536 bytes.
    h.nPacked = static_cast<uint16_t>(packed.size());
    h.nRaw = static_cast<uint16_t>(nRaw < 0 ? body.size() : nRaw);
    return peer::InetPacket(h, "", packed);
}

// An engine for clients of the probe tests; no connection is made.
class FinderAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cluster has no hosts: ReadProbeAnswer only needs a client object, not somewhere to
        // connect.
        const std::string config =
            "<TAEngine><ClusterGroup><Cluster ID=\"1\"/></ClusterGroup></TAEngine>";
        m_pFacade = MakeTestEngine(config);
        ASSERT_NE(m_pFacade, nullptr);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
    }
    // Also runs when an ASSERT in SetUp failed, so the client may still be null. The client is
    // released before its engine ends.
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        EndTestEngine(m_pFacade);
    }
    qim::verav::IEngine* m_pFacade = nullptr;
    IClient* m_pClient = nullptr;
};

TEST_F(FinderAnswerTest, ReadsOnlyPlainOrInflatableAnswers) {
    // Equal bytes pack into very little, so the packet itself fits the probe buffer while the raw
    // length in its header is 20000.
    const std::string big(20000, 'x');
    struct Case {
        const char* pszName;
        std::string packet;
        DWORD nError;
        const char* pszStatus;
        int nMax, nCur;
    } const cases[] = {
        {"plain", LoadAnswer(LoadBody(200, 50)), 0, nullptr, 200, 50},
        {"longer than 25", LoadAnswer(LoadBody(200, 50, 40)), 0, nullptr, 200, 50},
        {"zlib inflated first", LoadAnswer(LoadBody(300, 7), peer::kZlib), 0, nullptr, 300, 7},
        {"other compression", LoadAnswer(LoadBody(300, 7), 1), 21019, kTextUnpack, -1, -1},
        {"enciphered", LoadAnswer(LoadBody(300, 7), 0, 2), 21019, kTextUnpack, -1, -1},
        {"24 bytes refused", LoadAnswer(LoadBody(200, 50, 24)), 21000, kTextProtocol, -1, -1},
        {"8 bytes refused", LoadAnswer(LoadBody(200, 50, 8)), 21000, kTextProtocol, -1, -1},
        // A raw length the probe buffer cannot take is never inflated.
        {"raw length past the buffer", LoadAnswer(big, peer::kZlib), 21019, kTextUnpack, -1, -1},
        {"packed length past the bytes held", LoadAnswer(LoadBody(1, 1)).substr(0, 30), 21019,
         kTextUnpack, -1, -1},
    };
    auto* pClient = dynamic_cast<CTAClient*>(m_pClient);
    ASSERT_NE(pClient, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The buffer has the full probe size, not just the packet's, because the reader is told
        // both the bytes held and the capacity.
        std::vector<BYTE> buffer(kTAProbeBufferSize);
        ASSERT_LE(c.packet.size(), buffer.size());
        std::copy(c.packet.begin(), c.packet.end(), buffer.begin());
        TAFinderResult result{};
        // Marks both loads as unset. The refused cases expect -1 afterwards, which proves that a
        // bad answer leaves no half-read load behind.
        result.nMax = result.nCur = -1;
        EXPECT_EQ(CTAHostFinder::ReadProbeAnswer(pClient, 11, buffer.data(),
                                                 static_cast<DWORD>(c.packet.size()),
                                                 kTAProbeBufferSize, &result),
                  c.nError);
        // The error is reported twice, as the return value and in the result, and the two must
        // agree.
        EXPECT_EQ(result.nError, c.nError);
        if (c.pszStatus != nullptr) {
            EXPECT_STREQ(result.szStatus, c.pszStatus);
        }
        EXPECT_EQ(result.nMax, c.nMax);
        EXPECT_EQ(result.nCur, c.nCur);
    }
}

// An engine whose one cluster has a host per inet_peer listener; every
// listener reports a heavy load except the one named light.
class FinderOpenTest : public ::testing::Test {
protected:
    void Start(int nHosts, int nLight, const std::vector<std::string>& extra,
               const std::string& balance = "") {
        // Later options win, key by key: the light listener keeps max=100 from the wildcard and
        // changes only cur. Anything in extra comes last and so overrides both, which means that a
        // wildcard cur in extra also hides the light one unless it is set again.
        std::vector<std::string> options = {"--site=*,max=100,cur=90",
                                            "--site=" + std::to_string(nLight) + ",cur=0"};
        options.insert(options.end(), extra.begin(), extra.end());
        // Hands the peer the key text the engine side reports, so that both ends work with the
        // same packet key.
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        options.push_back(std::string("--packet-key=") + szKey);
        m_pPeer = std::make_unique<InetPeer>();
        ASSERT_TRUE(m_pPeer->Start(options, nHosts));
        std::string hosts;
        for (int i = 0; i < nHosts; ++i) {
            hosts += "<Host ID=\"" + std::to_string(i + 1) + "\" Name=\"h" + std::to_string(i) +
                     "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(m_pPeer->Port(i)) + "\"/>";
        }
        // The balance text is pasted in as further attributes of the Balance element, for example
        // UseMT="1".
        const std::string config = "<TAEngine><Balance TimeLimit=\"3000\" " + balance +
                                   "/><ClusterGroup><Cluster ID=\"1\">" + hosts +
                                   "</Cluster></ClusterGroup></TAEngine>";
        m_pFacade = MakeTestEngine(config);
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
    }
    // Ends things from the inside out: client, queue, engine, and the listeners last, so the
    // engine never outlives its peers. The tests also call this at the top of their loops, the
    // first time before anything was started, so everything here has to cope with null.
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        EndTestEngine(m_pFacade);
        if (m_pPeer != nullptr) m_pPeer->Stop();
    }
    // Runs an open with UseBalance; its error code, task mode and text.
    int Open(int* pnMode, std::string* pText) {
        // The results are read straight after Execute, which relies on the Sync queue having
        // finished the job by then.
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_Open", 0, 0, nullptr, m_pSync);
        if (pJob == nullptr) return -1;
        pJob->Set("UseBalance", 1);
        pJob->Execute();
        // Stays -1 if the job reports no code, so a missing result cannot pass for the 0 of
        // success.
        int nCode = -1;
        pJob->Get("ErrCode", &nCode);
        // The text is copied out before the job is released, so the caller's string does not
        // depend on the job's lifetime.
        const char* psz = nullptr;
        pJob->Get("ErrInfo", &psz);
        *pText = psz != nullptr ? psz : "";
        auto* pOpen = dynamic_cast<CTAJob_Open*>(pJob);
        *pnMode = pOpen != nullptr ? pOpen->GetTaskMode() : -1;
        pJob->Release();
        return nCode;
    }
    int HostId() { return dynamic_cast<CTAClient*>(m_pClient)->GetHostId(); }

    std::unique_ptr<InetPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
};

TEST_F(FinderOpenTest, TheLightestListenerIsPicked) {
    struct Case {
        int nHosts;
        int nLight;
        const char* pszBalance;
        int nMode;
        bool bLightest;  // the parallel way decides once enough hosts answered
    } const cases[] = {
        {25, 17, "", TASK_FIND_NEAR_SITE, true},  // more than 24 hosts go to the finder
        {3, 1, "UseMT=\"1\"", TASK_FIND_NEAR_SITE, true},
        {24, 9, "", TASK_PARALLEL_CONNECT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nHosts);
        TearDown();
        // Cleared because TearDown releases but does not reset them: if Start failed before
        // assigning new ones, the fixture's final TearDown would release the old objects a second
        // time.
        m_pFacade = nullptr;
        m_pSync = nullptr;
        m_pClient = nullptr;
        // The heavy hosts run at ten times their capacity, so that no probe
        // delay within the search's limit lets one weigh less than the light
        // host, and answer a second late, so that the light host's answer is
        // among those the search waits for even on a busy machine.
        const std::string light = std::to_string(c.nLight);
        // The light host is listed again after the wildcard, which would otherwise give it the
        // heavy load and the late answer too.
        std::vector<std::string> scripts;
        if (c.bLightest)
            scripts = {"--site=*,cur=1000,delay=1000", "--site=" + light + ",cur=0,delay=0"};
        Start(c.nHosts, c.nLight, scripts, c.pszBalance);
        int nMode = -1;
        std::string text;
        EXPECT_EQ(Open(&nMode, &text), 0) << text;
        EXPECT_EQ(nMode, c.nMode);
        // For the parallel way only success and the task mode are checked, since there the choice
        // may fall before the light host has answered.
        if (c.bLightest) {
            EXPECT_EQ(HostId(), c.nLight + 1);
        }
    }
}

// The trading (CT_5X, both load forms) and remote-call (CT_RPC) families
// through the finder: more than 24 hosts, or UseMT, open on the lightest
// listener of trading_peer or rpc_peer.
TEST(FamilyFinderTest, TheLightestListenerIsPickedForEveryFamily) {
    struct Case {
        const char* pszClient;
        int nHosts;
        int nLight;
        const char* pszBalance;
    } const cases[] = {
        {"CT_5X", 25, 17, ""},  {"CT_5X", 3, 1, "UseMT=\"1\""},  {"CT_5X", 25, 6, "ByEPID=\"1\""},
        {"CT_RPC", 25, 11, ""}, {"CT_RPC", 3, 2, "UseMT=\"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszClient) + " " + c.pszBalance);
        const bool bTrading = std::string(c.pszClient) == "CT_5X";
        // The heavy hosts run at ten times their capacity and answer a
        // second late (see TheLightestListenerIsPicked).
        const std::string light = std::to_string(c.nLight);
        // Both peers are made but only the one for this family is started. Declared before the
        // engine, they live until the end of the round, after EndTestEngine.
        TradingPeer trading;
        RpcPeer rpc;
        std::vector<unsigned short> ports;
        if (bTrading) {
            ASSERT_TRUE(trading.Start(
                {"--site=*,cur=1000,max=100,wait=1000", "--site=" + light + ",cur=0,wait=0"},
                c.nHosts));
            for (int i = 0; i < c.nHosts; ++i)
                ports.push_back(trading.Port(static_cast<size_t>(i)));
        } else {
            char szKey[64];
            TAGetPacketKeyText(szKey, sizeof(szKey));
            ASSERT_TRUE(rpc.Start(
                {"--listeners=" + std::to_string(c.nHosts), "--site=*,cur=1000,max=100,wait=1000",
                 "--site=" + light + ",cur=0,wait=0", std::string("--packet-key=") + szKey}));
            for (int i = 0; i < c.nHosts; ++i)
                ports.push_back(rpc.Port(static_cast<size_t>(i)));
        }
        std::string hosts;
        for (int i = 0; i < c.nHosts; ++i) {
            hosts += "<Host ID=\"" + std::to_string(i + 1) + "\" Name=\"h" + std::to_string(i) +
                     "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(ports[i]) + "\"/>";
        }
        const std::string config =
            "<TAEngine><Balance TimeLimit=\"3000\" " + std::string(c.pszBalance) +
            "/><ClusterGroup><Cluster ID=\"1\">" + hosts + "</Cluster></ClusterGroup></TAEngine>";
        qim::verav::IEngine* pFacade = MakeTestEngine(config);
        ASSERT_NE(pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(pFacade->StartupEx(szError, sizeof(szError))) << szError;
        IJobQueue* pSync = pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        IClient* pClient = pFacade->CreateClient(c.pszClient, 1);
        ASSERT_NE(pClient, nullptr);
        IJob* pJob = pFacade->CreateJob(pClient, "CTAJob_Open", 0, 0, nullptr, pSync);
        ASSERT_NE(pJob, nullptr);
        pJob->Set("UseBalance", 1);
        pJob->Execute();
        int nCode = -1;
        pJob->Get("ErrCode", &nCode);
        const char* pszText = nullptr;
        pJob->Get("ErrInfo", &pszText);
        auto* pOpen = dynamic_cast<CTAJob_Open*>(pJob);
        ASSERT_NE(pOpen, nullptr);
        // A successful open alone would not show which way was taken; the mode proves that the
        // finder made the choice.
        EXPECT_EQ(pOpen->GetTaskMode(), TASK_FIND_NEAR_SITE);
        EXPECT_EQ(nCode, 0) << (pszText != nullptr ? pszText : "");
        EXPECT_EQ(dynamic_cast<CTAClient*>(pClient)->GetHostId(), c.nLight + 1);
        pJob->Release();
        pClient->Release();
        pSync->Release();
        EndTestEngine(pFacade);
    }
}

// A zero return drops the host and any other value keeps it.
int RejectHostTwo(void*, void*, const TASiteDesc* pHost, void*, void*) {
    return pHost->nHostId != 2;
}

// The finder alone against the listeners: each site's outcome as the
// probe recorded it.
TEST_F(FinderOpenTest, ProbesRecordEachSitesOutcome) {
    struct Case {
        const char* pszLoad;
        DWORD nError;
        bool bFound;
    } const cases[] = {
        {"--load=normal", 0, true},
        {"--load=compressed", 0, true},
        {"--load=short24", kTAFinderErrProtocol, false},
        {"--load=enciphered", kTAFinderErrUnpack, false},
        {"--load=oversized", kTAFinderErrUnpack, false},  // inflates past the probe buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLoad);
        TearDown();
        m_pFacade = nullptr;
        m_pSync = nullptr;
        m_pClient = nullptr;
        Start(3, 1, {c.pszLoad});
        // The finder works on the inner engine and client classes, so the facade is unwrapped
        // first.
        auto* pEngine = dynamic_cast<qim::verav::Engine*>(m_pFacade)->GetEngine();
        auto* pFinder = new CTAHostFinder();
        pFinder->Setup(pEngine, dynamic_cast<CTAClient*>(m_pClient));
        pFinder->m_nConnectTimeout = pFinder->m_nTimeoutSec = 3;
        ASSERT_EQ(pFinder->GetSiteCount(), 3);
        TClibStr report;
        // Returns a site's index, not its host ID: 1 is the second listener, the light one, and -1
        // means that no site gave a usable answer.
        const int nNearest = pFinder->FindNearSite(report);
        EXPECT_EQ(nNearest, c.bFound ? 1 : -1);
        for (int i = 0; i < 3; ++i) {
            const FIND_INFO info = pFinder->GetFindInfo(i);
            EXPECT_EQ(info.nError, c.nError) << i << " " << info.szStatus;
            if (c.bFound) {
                EXPECT_EQ(info.nMaxLoad, 100);
                // 90 and 0 are the loads set in Start, so each answer is shown to land on its own
                // site.
                EXPECT_EQ(info.nCurLoad, i == 1 ? 0 : 90);
                EXPECT_EQ(pFinder->GetSiteHostId(i), i + 1);
            }
        }
        pFinder->SafeClose();
    }
    // The cluster's site filter keeps a host out of the search.
    m_pFacade->Set("ClusterSiteFilter", 1, &RejectHostTwo, nullptr, nullptr);
    // Uses the engine left by the last case. The filter is already set when Setup fills the site
    // list, and the indexes close up over the rejected host: site 1 is now host 3, so an index
    // must be turned into an ID through GetSiteHostId.
    auto* pFinder = new CTAHostFinder();
    pFinder->Setup(dynamic_cast<qim::verav::Engine*>(m_pFacade)->GetEngine(),
                   dynamic_cast<CTAClient*>(m_pClient));
    ASSERT_EQ(pFinder->GetSiteCount(), 2);
    EXPECT_EQ(pFinder->GetSiteHostId(0), 1);
    EXPECT_EQ(pFinder->GetSiteHostId(1), 3);
    pFinder->SafeClose();
}

TEST_F(FinderOpenTest, NoUsableProbeAnswerFailsTheOpen) {
    // "LZ": the finder found no site; its failure leaves the client closed.
    const std::string lz =
        "\xcd\xf8\xc2\xe7\xb9\xca\xd5\xcf,\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xd6"
        "\xf7\xd5\xbe\xca\xa7\xb0\xdc(LZ)";
    for (const char* pszLoad : {"--load=short24", "--load=enciphered"}) {
        SCOPED_TRACE(pszLoad);
        TearDown();
        m_pFacade = nullptr;
        m_pSync = nullptr;
        m_pClient = nullptr;
        // UseMT sends even three hosts to the finder. All listeners give the same unusable answer,
        // so there is no good host to fall back on.
        Start(3, 0, {pszLoad}, "UseMT=\"1\"");
        int nMode = -1;
        std::string text;
        // The open reports one general code and text for both kinds of bad answer; the separate
        // causes appear only in the finder's own site records.
        EXPECT_EQ(Open(&nMode, &text), 10009);
        EXPECT_EQ(text, lz);
        EXPECT_EQ(dynamic_cast<CTAClient*>(m_pClient)->GetState(), kTAStateClosed);
    }
}

}  // namespace
