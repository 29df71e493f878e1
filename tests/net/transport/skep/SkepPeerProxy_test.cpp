// The session peer's proxy chain over real sockets: proxy_peer in front of
// skep_peer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/LogFile.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/net/support/LoopbackNames.h"
#include "tests/net/support/ProxyPeer.h"
#include "tests/net/support/TestEngine.h"
#include "tests/peers/skep_peer/SkepFrame.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A packet of a transaction nobody waits for: it arrives as an unmatched one.
std::string PushedPacket() {
    skepframe::Header h;
    h.nTransId = 0xFFFFFF01;
    return skepframe::Packet(h, "behind the answer");
}

enum {
    HTTP,
    HTTP_CASE,
    HTTP_407,
    HTTP_AUTH,
    HTTP_FLOOD,
    HTTP_EXTRA,
    SOCKS4,
    SOCKS4_91,
    SOCKS4A,
    SOCKS5,
    SOCKS5_AUTH,
    SOCKS5_FF,
    SOCKS5_FAIL,
    SOCKS5_BOUND4,
    SOCKS5_BOUND3,
    TUNNEL,
    RELAY_BLOCK,
    RELAY_NOHTTP,
    SOCKS4_EXTRA,
    SOCKS4_NOREPLY,
    HTTP_QUIET,
};

class SkepPeerProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pServer = new PeerProcess();
        ASSERT_TRUE(s_pServer->Start(QIM_SKEP_PEER));
        s_pProxy = new ProxyPeer();
        ASSERT_TRUE(s_pProxy->Start({"http",
                                     "http,status=200_CONNECTION_ESTABLISHED",
                                     "http,status=407_Proxy_Authentication_Required",
                                     "http,auth=alice:hunter2-secret",
                                     "http,flood",
                                     "http,extra=" + Hex(PushedPacket()),
                                     "socks4",
                                     "socks4,reply=91",
                                     "socks4a",
                                     "socks5",
                                     "socks5,auth=alice:hunter2-secret",
                                     "socks5,method=255",
                                     "socks5,reply=5",
                                     "socks5,bound=4",
                                     "socks5,bound=3",
                                     "tunnel",
                                     "relay,block",
                                     "relay,nohttp",
                                     "socks4,extra=005a000000000000",
                                     "socks4,noreply",
                                     "http"}));
    }
    static void TearDownTestSuite() {
        delete s_pProxy;
        delete s_pServer;
        s_pProxy = nullptr;
        s_pServer = nullptr;
    }
    void SetUp() override {
        m_pModel = std::make_unique<TestModel>(m_resources.Get(), 2);
        m_pCaller = new CTestRecorder();
    }
    void TearDown() override {
        m_pModel.reset();
        for (CTestPeer* pPeer : m_peers)
            pPeer->Release(nullptr, 0);
        m_pCaller->DelRefCaller();
    }
    static WORD Proxy(int nListener) { return s_pProxy->Port(nListener); }

    // Connects through the hops and returns the connect record's delivery.
    TestDelivery ConnectVia(CTestPeer* pPeer, const char* pszHost = "127.0.0.1") {
        size_t nBefore = m_pCaller->OfKind(SKEPK_CONNECT).size();
        EXPECT_TRUE(pPeer->ConnectTo("site", pszHost, s_pServer->Port(), 0, m_pCaller));
        for (int i = 0; i < 2000 && m_pCaller->OfKind(SKEPK_CONNECT).size() <= nBefore; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<TestDelivery> all = m_pCaller->OfKind(SKEPK_CONNECT);
        EXPECT_GT(all.size(), nBefore);
        return all.size() > nBefore ? all.back() : TestDelivery();
    }
    CTestPeer* NewPeer() {
        CTestPeer* pPeer = new CTestPeer(m_pModel->Get());
        m_peers.push_back(pPeer);
        return pPeer;
    }
    // A request through the connected peer is answered.
    bool Echoes(CTestPeer* pPeer, const std::string& body) {
        SKEP_TRANSACTION* pTrans = pPeer->MakeRequest("echo\n" + body);
        if (pTrans == nullptr) return false;
        DWORD nId = pTrans->nTransId;
        pPeer->SendRequest(pTrans, m_pCaller);
        if (!m_pCaller->WaitForId(nId)) return false;
        TestDelivery d = m_pCaller->ForId(nId).front();
        return d.nState == SKEPS_DONE && FirstAnswerBody(d) == "echo\n" + body;
    }

    static PeerProcess* s_pServer;
    static ProxyPeer* s_pProxy;
    LoopbackNames m_names;
    TestLanguagePack m_pack;
    TestResources m_resources;
    std::unique_ptr<TestModel> m_pModel;
    CTestRecorder* m_pCaller = nullptr;
    std::vector<CTestPeer*> m_peers;
};

PeerProcess* SkepPeerProxyTest::s_pServer = nullptr;
ProxyPeer* SkepPeerProxyTest::s_pProxy = nullptr;

TEST_F(SkepPeerProxyTest, EveryKindCarriesTheSession) {
    struct Case {
        int nType;
        int nListener;
        const char* pszHost;
        BOOL bAuth;
    };
    const Case cases[] = {
        {PROXY_HTTP, HTTP, "127.0.0.1", FALSE},
        {PROXY_HTTP, HTTP_CASE, "localhost", FALSE},
        {PROXY_HTTP, HTTP_AUTH, "127.0.0.1", TRUE},
        {PROXY_SOCKS4, SOCKS4, "example.test", FALSE},
        {PROXY_SOCKS4A, SOCKS4A, "example.test", FALSE},
        {PROXY_SOCKS5, SOCKS5, "127.0.0.1", FALSE},
        {PROXY_SOCKS5, SOCKS5_AUTH, "127.0.0.1", TRUE},
        {PROXY_SOCKS5, SOCKS5_BOUND3, "127.0.0.1", FALSE},
        {PROXY_TUNNEL, TUNNEL, "127.0.0.1", FALSE},
        {PROXY_RELAY, RELAY_NOHTTP, "127.0.0.1", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nListener);
        CTestPeer* pPeer = NewPeer();
        pPeer->SetProxy(c.nType, "127.0.0.1", Proxy(c.nListener), c.bAuth, "alice",
                        "hunter2-secret");
        TestDelivery d = ConnectVia(pPeer, c.pszHost);
        ASSERT_EQ(d.nState, static_cast<DWORD>(SKEPS_DONE)) << d.nErrType << "," << d.nErrCode;
        EXPECT_TRUE(Echoes(pPeer, std::to_string(c.nListener)));
    }
}

TEST_F(SkepPeerProxyTest, ARelaysAddressBlockIsReported) {
    CTestPeer* pPeer = NewPeer();
    pPeer->SetProxy(PROXY_RELAY, "127.0.0.1", Proxy(RELAY_BLOCK), FALSE, nullptr, nullptr);
    ASSERT_EQ(ConnectVia(pPeer).nState, static_cast<DWORD>(SKEPS_DONE));
    char sz[64];
    EXPECT_STREQ(clibIPAddrToStr(pPeer->GetReportedAddress1(), sz, sizeof(sz)), "10.1.2.3");
    EXPECT_EQ(pPeer->GetReportedPort1(), 8443);
    EXPECT_TRUE(Echoes(pPeer, "relayed"));
}

TEST_F(SkepPeerProxyTest, RefusalsCloseThePeerWithTheirCodes) {
    struct Case {
        int nType;
        int nListener;
        const char* pszHost;
        BOOL bAuth;
        const char* pszPassword;
        DWORD nErrType;
        DWORD nErrCode;
    };
    const Case cases[] = {
        {PROXY_HTTP, HTTP_407, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_PROXY_REFUSED},
        {PROXY_HTTP, HTTP_AUTH, "127.0.0.1", TRUE, "wrong", SKEPE_SESSION, SKEPC_PROXY_REFUSED},
        {PROXY_SOCKS4, SOCKS4_91, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_PROXY_REFUSED},
        {PROXY_SOCKS4, SOCKS4, "no.such.host", FALSE, "", SKEPE_SYSTEM, SOCKERR_UNRESOLVED},
        {PROXY_SOCKS5, SOCKS5_FF, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_SOCKS5_METHOD},
        {PROXY_SOCKS5, SOCKS5_AUTH, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_PROXY_NO_AUTH},
        {PROXY_SOCKS5, SOCKS5_AUTH, "127.0.0.1", TRUE, "wrong", SKEPE_SESSION, SKEPC_PROXY_REFUSED},
        {PROXY_SOCKS5, SOCKS5_FAIL, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_SOCKS5_REPLY},
        {PROXY_SOCKS5, SOCKS5_BOUND4, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_SOCKS5_METHOD},
        {9, HTTP, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_PROXY_TYPE},
        // The answer fills the connect record's buffer without its end.
        {PROXY_HTTP, HTTP_FLOOD, "127.0.0.1", FALSE, "", SKEPE_SESSION, SKEPC_BAD_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nListener);
        CTestPeer* pPeer = NewPeer();
        pPeer->SetProxy(c.nType, "127.0.0.1", Proxy(c.nListener), c.bAuth, "alice", c.pszPassword);
        TestDelivery d = ConnectVia(pPeer, c.pszHost);
        EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
        EXPECT_EQ(d.nErrType, c.nErrType);
        EXPECT_EQ(d.nErrCode, c.nErrCode);
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_CLOSED);
    }
}

TEST_F(SkepPeerProxyTest, UnsafeHostTextsNeverReachTheProxy) {
    for (const char* pszHost : {"evil.test\r\nX: 1", "a b", "tab\t"}) {
        for (int nType : {PROXY_HTTP, PROXY_SOCKS4A, PROXY_SOCKS5, PROXY_TUNNEL}) {
            CTestPeer* pPeer = NewPeer();
            pPeer->SetProxy(nType, "127.0.0.1", Proxy(HTTP_QUIET), FALSE, nullptr, nullptr);
            TestDelivery d = ConnectVia(pPeer, pszHost);
            EXPECT_EQ(d.nErrType, static_cast<DWORD>(SKEPE_SESSION));
            EXPECT_EQ(d.nErrCode, static_cast<DWORD>(SKEPC_BAD_REQUEST));
        }
    }
    EXPECT_TRUE(s_pProxy->Records(HTTP_QUIET).empty());
}

TEST_F(SkepPeerProxyTest, TwoHopsNameTheSecondHopThenTheHost) {
    m_pModel->Get()->m_PeerOpt.m_naProxyType[1] = PROXY_HTTP;
    std::snprintf(m_pModel->Get()->m_PeerOpt.m_szaProxyServer[1], kProxyServerSize, "localhost");
    m_pModel->Get()->m_PeerOpt.m_waProxyPort[1] = Proxy(HTTP);
    m_pModel->Get()->m_PeerOpt.bProxyResolves = 0;  // names resolved here, not by the proxy
    CTestPeer* pPeer = NewPeer();
    pPeer->SetProxy(PROXY_SOCKS5, "127.0.0.1", Proxy(SOCKS5_AUTH), TRUE, "alice", "hunter2-secret");
    size_t nFirst = s_pProxy->Records(SOCKS5_AUTH).size();
    size_t nSecond = s_pProxy->Records(HTTP).size();
    ASSERT_EQ(ConnectVia(pPeer, "example.test").nState, static_cast<DWORD>(SKEPS_DONE));
    EXPECT_TRUE(Echoes(pPeer, "two hops"));
    std::vector<std::string> first = s_pProxy->Records(SOCKS5_AUTH);
    std::vector<std::string> second = s_pProxy->Records(HTTP);
    ASSERT_EQ(first.size(), nFirst + 3);
    EXPECT_EQ(first[nFirst], "SOCKS5 methods=0002");
    EXPECT_EQ(first[nFirst + 1], "SOCKS5AUTH alice");
    EXPECT_EQ(first[nFirst + 2], "SOCKS5 CONNECT type=1 127.0.0.1 " + std::to_string(Proxy(HTTP)));
    ASSERT_GT(second.size(), nSecond);
    EXPECT_EQ(second[nSecond],
              "HTTP CONNECT example.test:" + std::to_string(s_pServer->Port()) + " HTTP/1.1");
}

TEST_F(SkepPeerProxyTest, BytesBehindAnAnswerAreNeverLost) {
    struct Case {
        int nFirstType, nFirst, nSecondType, nSecond;
    };
    // The first proxy carries the second one's grant; a domain-name bound
    // address read as 10 bytes would leave the rest as the SOCKS4 reply.
    const Case cases[] = {
        {PROXY_SOCKS4, SOCKS4_EXTRA, PROXY_SOCKS4, SOCKS4_NOREPLY},
        {PROXY_SOCKS5, SOCKS5_BOUND3, PROXY_SOCKS4, SOCKS4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFirst);
        SKEP_PEEROPT& opt = m_pModel->Get()->m_PeerOpt;
        opt.m_naProxyType[1] = c.nSecondType;
        std::snprintf(opt.m_szaProxyServer[1], kProxyServerSize, "127.0.0.1");
        opt.m_waProxyPort[1] = Proxy(c.nSecond);
        CTestPeer* pPeer = NewPeer();
        pPeer->SetProxy(c.nFirstType, "127.0.0.1", Proxy(c.nFirst), FALSE, nullptr, nullptr);
        TestDelivery d = ConnectVia(pPeer);
        ASSERT_EQ(d.nState, static_cast<DWORD>(SKEPS_DONE)) << d.nErrType << "," << d.nErrCode;
        EXPECT_TRUE(Echoes(pPeer, "carried"));
    }
}

TEST_F(SkepPeerProxyTest, BytesRightBehindTheLastAnswerAreTheFirstPacket) {
    CTestPeer* pPeer = NewPeer();
    pPeer->SetProxy(PROXY_HTTP, "127.0.0.1", Proxy(HTTP_EXTRA), FALSE, nullptr, nullptr);
    ASSERT_EQ(ConnectVia(pPeer).nState, static_cast<DWORD>(SKEPS_DONE));
    for (int i = 0; i < 2000 && pPeer->Own()->OfKind(SKEPK_UNMATCHED).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<TestDelivery> pushed = pPeer->Own()->OfKind(SKEPK_UNMATCHED);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(FirstAnswerBody(pushed[0]), "behind the answer");
    EXPECT_TRUE(Echoes(pPeer, "after"));
}

TEST_F(SkepPeerProxyTest, ProxyCredentialsStayOutOfErrorTextsAndTheLog) {
    const char kPassword[] = "hunter2-wrong";
    CTestPeer* pPeer = NewPeer();
    pPeer->SetProxy(PROXY_HTTP, "127.0.0.1", Proxy(HTTP_AUTH), TRUE, "alice", kPassword);
    TestDelivery d = ConnectVia(pPeer);
    EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
    char szText[512];
    pPeer->ErrorText(d.nErrType, d.nErrCode, d.strErrText.c_str(), szText, sizeof(szText));
    EXPECT_EQ(std::string(szText).find(kPassword), std::string::npos);
    EXPECT_EQ(std::string(szText).find("Basic"), std::string::npos);
    EXPECT_EQ(d.strErrText.find(kPassword), std::string::npos);
    char szLog[MAX_PATH];
    clibGetLogFilePath(szLog, sizeof(szLog));
    std::string log = ScratchDir::Read(szLog);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find("Proxy-Authorization"), std::string::npos);
}

}  // namespace
