#include "net/trading/TcClient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "base/clib/IpAddr.h"
#include "net/trading/TcCacheStorage.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcParameterSet.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

std::vector<std::pair<long long, long long>> g_events;  // state changes (old, new)
std::mutex g_mutex;

int RecordEvent(CTcCliModel*, void*, int nEvent, DWORD, const TcEventArgs* pArgs) {
    if (nEvent != 0 || pArgs == nullptr) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.emplace_back(pArgs->anValues[0], pArgs->anValues[1]);
    return 0;
}

class TcClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRegistry = clibGetRegistryDir();
        ASSERT_EQ(mkdir((m_dir / "registry").c_str(), 0700), 0);
        clibSetRegistryDir((m_dir / "registry/").c_str());
        m_pModel = new CTcCliModel((m_dir / "home").c_str(), (m_dir / "work").c_str(), nullptr,
                                   nullptr, 1, 14, 1);
        m_pModel->SetClientHook(&RecordEvent, 0);
        g_events.clear();
    }
    void TearDown() override {
        for (CTcClient* pClient : m_clients)
            pClient->Release(nullptr, 0);
        m_pModel->Release();
        clibSetRegistryDir(m_savedRegistry.c_str());
    }
    CTcClient* NewClient(DWORD dwOptions = 0) {
        m_clients.push_back(new CTcClient(m_pModel, dwOptions));
        return m_clients.back();
    }

    ScratchDir m_dir;
    std::string m_savedRegistry;
    CTcCliModel* m_pModel = nullptr;
    std::vector<CTcClient*> m_clients;
};

TEST_F(TcClientTest, StateChangesRaiseOneEventAndCountFailedReconnects) {
    CTcClient* pClient = NewClient();
    EXPECT_EQ(pClient->GetState(), kTcStateEmpty);
    pClient->SetState(kTcStateEmpty);  // no change, no event
    EXPECT_TRUE(g_events.empty());
    for (int i = 0; i < 8; ++i) {
        pClient->SetState(kTcStateReconnecting);
        pClient->SetState(kTcStateReconnectFailed);
    }
    EXPECT_EQ(pClient->GetFailedReconnects(), 8u);
    pClient->SetState(kTcStateLoggedIn);
    EXPECT_EQ(pClient->GetFailedReconnects(), 0u);
    ASSERT_EQ(g_events.size(), 17u);
    EXPECT_EQ(g_events.front(), std::make_pair(1LL, 5LL));
    EXPECT_EQ(g_events.back(), std::make_pair(8LL, 0LL));

    EXPECT_EQ(TcStateRefusalText(kTcStateLoggedIn), nullptr);
    EXPECT_NE(TcStateRefusalText(kTcStateLostWhileBusy), nullptr);
    EXPECT_STRNE(TcStateRefusalText(11), TcStateRefusalText(kTcStateLostWhileBusy));

    DWORD a = pClient->NextConnectionSerial();
    EXPECT_NE(a, 0u);
    EXPECT_EQ(pClient->NextConnectionSerial(), a + 1);
}

// Whether a reconnect may start, by trigger, state and time.
TEST_F(TcClientTest, ReconnectTriggers) {
    CTcClient* pClient = NewClient();
    const long long t0 = 1000;
    pClient->ResetReconnectRequest(t0);
    struct Case {
        const char* pszName;
        DWORD dwState;
        int nTrigger;
        long long llNow;
        BYTE cOnLoss;
        bool bExpected;
    };
    const Case cases[] = {
        {"loss, setting off", kTcStateLost, 0, t0, 0, false},
        {"loss, setting on", kTcStateLost, 0, t0, 1, true},
        {"loss while logged in", kTcStateLoggedIn, 0, t0, 1, false},
        {"retry a second early", kTcStateLost, 1, t0 + 4, 0, false},
        {"retry at the interval", kTcStateLost, 1, t0 + 5, 0, true},
        {"retry after a close", kTcStateClosed, 1, t0 + 5, 0, false},
        {"on demand", kTcStateClosed, 2, t0, 0, true},
        {"on demand while reconnecting", kTcStateReconnecting, 2, t0, 0, false},
        {"explicit", kTcStateReconnectFailed, 3, t0, 0, true},
        {"explicit while logged in", kTcStateLoggedIn, 3, t0, 0, false},
        {"queued without request", kTcStateLost, 4, t0, 0, false},
        {"unknown trigger", kTcStateLost, 6, t0, 0, false},
    };
    for (const Case& c : cases) {
        m_pModel->Options().cReconnectOnLoss = c.cOnLoss;
        pClient->SetState(c.dwState);
        EXPECT_EQ(pClient->CanReconnect(c.nTrigger, c.llNow), c.bExpected) << c.pszName;
    }
    // A queued request is honoured once.
    pClient->SetState(kTcStateLost);
    pClient->MarkReconnectRequest();
    EXPECT_TRUE(pClient->CanReconnect(4, t0));
    EXPECT_FALSE(pClient->CanReconnect(5, t0));
    // The attempt limit: three failed reconnects stop the periodic retry.
    for (int i = 0; i < 3; ++i) {
        pClient->SetState(kTcStateReconnecting);
        pClient->SetState(kTcStateReconnectFailed);
    }
    EXPECT_FALSE(pClient->CanReconnect(1, t0 + 60));
    m_pModel->Options().dwReconnectLimit = 0;
    EXPECT_TRUE(pClient->CanReconnect(1, t0 + 60));
    pClient->EnableReconnect(false);
    EXPECT_FALSE(pClient->CanReconnect(3, t0));
}

TEST_F(TcClientTest, IdentityTextsAndVersions) {
    CTcClient* pClient = NewClient(8);
    EXPECT_FALSE(pClient->SetTextItem(7, "x"));
    EXPECT_TRUE(pClient->SetTextItem(2, std::string(100, 'p').c_str()));
    EXPECT_EQ(pClient->GetTextItem(2), std::string(63, 'p'));
    EXPECT_TRUE(pClient->SetTextItem(1, std::string(2000, 'm').c_str()));
    EXPECT_EQ(pClient->GetTextItem(1).size(), 1023u);
    EXPECT_EQ(pClient->GetTextItem(0), "8");

    // Type 0: the model's defaults, whatever version was set.
    pClient->SetClientVersion(0, "6.12.7");
    EXPECT_EQ(pClient->GetClientType(), 14);
    EXPECT_EQ(pClient->GetClientVer(), m_pModel->GetVersionWord());
    pClient->SetClientVersion(20, "6.12.7");
    EXPECT_EQ(pClient->GetClientType(), 20);
    EXPECT_EQ(pClient->GetClientVer(), 0x060C);
    EXPECT_EQ(pClient->GetClientBuild(), 7);
    pClient->SetClientVersion(20, "6.5.1200");
    EXPECT_EQ(pClient->GetClientBuild(), 1200);
    EXPECT_EQ(pClient->GetCliType(), 12);  // the model's terminal kind

    pClient->SetBranchID(0);
    pClient->SetServerBranchID(77);
    EXPECT_EQ(pClient->GetBranchID(), 77);
}

// Secrets live in the protected store only: never in clear in the client,
// read back whole, checked without being read.
TEST_F(TcClientTest, PasswordsAreNeverKeptInClear) {
    CTcClient* pClient = NewClient();
    const char* pszPassword = "Pa55-word-in-clear";
    const char* pszSecond = "Second-secret-text";
    pClient->SetLoginAccount(8, "A001", pszPassword, pszSecond);
    const BYTE* pBegin = reinterpret_cast<const BYTE*>(pClient);
    const BYTE* pEnd = pBegin + sizeof(CTcClient);
    for (const char* pszSecret : {pszPassword, pszSecond}) {
        EXPECT_EQ(std::search(pBegin, pEnd, pszSecret, pszSecret + std::strlen(pszSecret)), pEnd)
            << pszSecret;
    }
    char sz[64];
    EXPECT_STREQ(pClient->GetPassword(sz, sizeof(sz)), pszPassword);
    EXPECT_STREQ(pClient->GetSecondPassword(sz, sizeof(sz)), pszSecond);
    EXPECT_TRUE(pClient->CheckPassword(pszPassword));
    EXPECT_FALSE(pClient->CheckPassword("wrong"));
    EXPECT_EQ(pClient->GetUID(), "A001");

    // Options bit 3 switches the check off.
    CTcClient* pNoCheck = NewClient(8);
    pNoCheck->SetLoginAccount(8, "A001", pszPassword, "");
    EXPECT_FALSE(pNoCheck->CheckPassword(pszPassword));
}

// A chained client answers with its last site node's identity; chain
// setters reach every node.
TEST_F(TcClientTest, ChainsReadTheLastSiteNode) {
    CTcClient* pFirst = NewClient();
    CTcClient* pLast = NewClient();
    pFirst->SetNext(pLast);
    pLast->SetQSID(8001, "broker");
    pLast->SetClientVersion(21, "7.1.3");
    pFirst->SetLoginAccount(8, "B002", "pw", "pw2");
    pFirst->SetChannelText("channel");
    EXPECT_EQ(pFirst->GetBrokerID(), 8001u);
    EXPECT_EQ(pFirst->GetClientType(), 21);
    EXPECT_EQ(pLast->GetUID(), "B002");
    char sz[64];
    EXPECT_STREQ(pFirst->GetChannelText(sz, sizeof(sz)), "channel");
    pLast->SetPassword("changed");  // the last node's only
    EXPECT_STREQ(pFirst->GetPassword(sz, sizeof(sz)), "changed");
    // The terminal's internet address is the last node's too.
    const clibIPAddr inet = clibStrToIPAddr("203.0.113.9");
    pLast->SetInternetInfo(inet.b, 7001, nullptr);
    clibIPAddr addr{};
    WORD wPort = 0;
    pFirst->GetInternetInfo(nullptr, &addr, &wPort);
    EXPECT_EQ(clibCompareIPAddr(addr, inet), 0);
    EXPECT_EQ(wPort, 7001);
    EXPECT_EQ(clibCompareIPAddr(pFirst->GetInternetAddress(), inet), 0);
    pFirst->SetNext(nullptr);
    EXPECT_EQ(pFirst->GetBrokerID(), 0u);
    pFirst->GetInternetInfo(nullptr, &addr, &wPort);
    EXPECT_EQ(clibCompareIPAddr(addr, clibIPAddr{}), 0);
    EXPECT_EQ(wPort, 0);
}

// Without a peer, a reconnect job or an explicit reconnect is had only by a
// broken client that may reconnect; the request hands its parameters to
// the last site node's login set.
TEST_F(TcClientTest, ReconnectJobsAndRequestsNeedABrokenClient) {
    CTcClient* pClient = NewClient();
    struct Case {
        DWORD dwState;
        bool bEnabled;
        bool bExpected;
    } const kCases[] = {
        {kTcStateLoggedIn, true, false},
        {kTcStateConnecting, true, false},
        {kTcStateLost, true, true},
        {kTcStateClosed, true, true},
        {kTcStateReconnectFailed, true, true},
        {kTcStateLost, false, false},
    };
    for (const Case& c : kCases) {
        pClient->SetState(c.dwState);
        pClient->EnableReconnect(c.bEnabled);
        EXPECT_EQ(pClient->RequestReconnect(nullptr), c.bExpected) << c.dwState;
        // The model is not started, so neither starts a job here.
        if (!c.bExpected) {
            EXPECT_EQ(pClient->CreateReconnectJob(nullptr, 0, 0), nullptr);
        }
    }
    CTcParameterSet params;
    params.SetString(120, "given", FALSE);
    pClient->EnableReconnect(true);
    pClient->SetState(kTcStateLost);
    pClient->SetLoginParams(&params);
    CTcParameterSet other;
    other.SetString(120, "asked", FALSE);
    EXPECT_TRUE(pClient->RequestReconnect(&other));
    char sz[32] = "";
    EXPECT_STREQ(pClient->GetLoginParams()->GetString(120, sz, sizeof(sz), nullptr), "asked");
}

TEST_F(TcClientTest, ChannelModeFlagsAreNormalised) {
    struct Case {
        int nMode, nFlags, nExpected;
    };
    const Case cases[] = {
        {2, 0, 1},   // mode bit 1: no flag bit 0 or 1 gives bit 0
        {8, 12, 1},  // mode bit 3: bits 2 and 3 go
        {2, 2, 2},   // bit 1 kept
        {4, 2, 1},   // mode bit 2: bit 1 goes, then bit 0 is set
        {4, 4, 4},   // bit 2 kept, nothing added
        {1, 6, 6},   // other modes change nothing
    };
    CTcClient* pClient = NewClient();
    for (const Case& c : cases) {
        pClient->SetChannelMode(c.nMode, c.nFlags);
        clibPairParam pair = pClient->GetChannelMode();  // packed: read by value
        const int nFirst = pair.nFirst, nSecond = pair.nSecond;
        const int nDefault = pair.bDefault;
        EXPECT_EQ(nFirst, c.nMode);
        EXPECT_EQ(nSecond, c.nExpected) << c.nMode << "," << c.nFlags;
        EXPECT_EQ(nDefault, 0);
    }
}

// Dictionaries: installed with their digests, the login ones kept in the
// entry cache and the function ones of types 0 to 3 in the branch cache.
TEST_F(TcClientTest, DictionariesAreInstalledAndCached) {
    std::vector<BYTE> dict = FixtureDictBuffer();
    CTcClient* pClient = NewClient();
    pClient->SetQSID(8001, "broker");
    pClient->SetBranchID(12);
    pClient->SetLoginDict(dict.data(), static_cast<DWORD>(dict.size()));
    CTcDict* pDict = pClient->GetLoginDict(false);
    ASSERT_NE(pDict, nullptr);
    EXPECT_GE(pDict->Dict().FindStructIndex(101), 0);
    pDict->Release();

    // A new client restores it from the entry cache, digest and all.
    CTcClient* pAgain = NewClient();
    pAgain->SetQSID(8001, "broker");
    pAgain->SetBranchID(12);
    ASSERT_TRUE(pAgain->LoadEntryCache());
    EXPECT_EQ(
        std::memcmp(pAgain->GetLoginDictDigest(false), pClient->GetLoginDictDigest(false), 16), 0);
    EXPECT_EQ(std::memcmp(pAgain->GetLoginDictDigest(true), std::string(16, '\0').data(), 16), 0);

    // A cached item in the form with an option word is stale: no dictionary
    // and no digest, so that the centre sends the dictionary again.
    const std::vector<BYTE> withOption = FixtureDictBuffer(4);
    CTcCacheStorage* pEntry = m_pModel->CacheFiles().OpenEntryCache(8001, 12);
    ASSERT_NE(pEntry, nullptr);
    pEntry->SetItem(0, withOption.data(), static_cast<UINT>(withOption.size()));
    pEntry->SetItem(1, dict.data(), static_cast<UINT>(dict.size()));
    m_pModel->CacheFiles().CloseCacheStorage(pEntry);
    CTcClient* pStale = NewClient();
    pStale->SetQSID(8001, "broker");
    pStale->SetBranchID(12);
    ASSERT_TRUE(pStale->LoadEntryCache());
    EXPECT_EQ(std::memcmp(pStale->GetLoginDictDigest(false), std::string(16, '\0').data(), 16), 0);
    pDict = pStale->GetLoginDict(false);
    ASSERT_NE(pDict, nullptr);
    EXPECT_EQ(pDict->Dict().GetStructCount(), 0);
    pDict->Release();
    EXPECT_EQ(std::memcmp(pStale->GetLoginDictDigest(true), pClient->GetLoginDictDigest(false), 16),
              0);
    pDict = pStale->GetLoginDict(true);
    ASSERT_NE(pDict, nullptr);
    EXPECT_GE(pDict->Dict().FindStructIndex(101), 0);
    pDict->Release();

    VerifyCapture capture;
    EXPECT_FALSE(pClient->SetFuncDict(6, dict.data(), static_cast<DWORD>(dict.size())));
    EXPECT_TRUE(capture.Saw("cFuncType < ARRAYSIZE(m_amd5Dicts)"));
    EXPECT_TRUE(pClient->SetFuncDict(4, dict.data(), static_cast<DWORD>(dict.size())));
    EXPECT_TRUE(pClient->SetFuncDict(1, dict.data(), static_cast<DWORD>(dict.size())));
    CTcCacheStorage* pCache = m_pModel->CacheFiles().OpenBranchCache(8001, 0);
    ASSERT_NE(pCache, nullptr);
    EXPECT_EQ(pCache->GetItemSize(7), static_cast<int>(dict.size()));  // type 1
    EXPECT_FALSE(pCache->HasItem(10));                                 // type 4 is not cached
    m_pModel->CacheFiles().CloseCacheStorage(pCache);
    pDict = pClient->GetFuncDict(4);
    ASSERT_NE(pDict, nullptr);
    EXPECT_GE(pDict->Dict().FindStructIndex(101), 0);
    pDict->Release();
    EXPECT_EQ(pClient->GetFuncDict(6), nullptr);

    // Another client of the branch restores type 1 from the branch cache, its
    // digest with it; type 4 was never cached and comes back empty.
    CTcClient* pBranch = NewClient();
    pBranch->SetQSID(8001, "broker");
    ASSERT_TRUE(pBranch->LoadBranchCache());
    EXPECT_EQ(std::memcmp(pBranch->GetFuncDictDigest(1), pClient->GetFuncDictDigest(1), 16), 0);
    pDict = pBranch->GetFuncDict(1);
    ASSERT_NE(pDict, nullptr);
    EXPECT_GE(pDict->Dict().FindStructIndex(101), 0);
    pDict->Release();
    pDict = pBranch->GetFuncDict(4);
    ASSERT_NE(pDict, nullptr);
    EXPECT_EQ(pDict->Dict().GetStructCount(), 0);
    pDict->Release();
}

}  // namespace
