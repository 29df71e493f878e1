#include "net/trading/TcPeer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "data/ix/IXDict.h"
#include "net/engine/base/PacketKey.h"
#include "net/trading/TcAnswer.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/transport/skep/SkepPeerKeys.h"
#include "net/transport/skep/SkepTls.h"
#include "tests/net/trading/TradingLog.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestCerts.h"
#include "tests/support/TradingPeer.h"

namespace {

// Keeps what the session layer delivers: the connect outcome and the
// complete answer messages of each request.
class Recorder : public CSkepCaller {
public:
    struct Delivery {
        DWORD nKind = 0;
        DWORD nState = 0;
        DWORD nTransId = 0;
        std::vector<std::string> messages;  // head and decoded body
    };
    LONG AddRefCaller() override { return ++m_nRef; }
    LONG DelRefCaller() override {
        LONG n = --m_nRef;
        if (n == 0) Delete();
        return n;
    }
    void Delete() override { delete this; }
    void OnTransaction(IThdCtx*, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override {
        Delivery d;
        d.nKind = pTrans->nKind;
        d.nState = pTrans->nState;
        d.nTransId = pTrans->nTransId;
        SKEP_MSG* pChain = pPeer->TakeCompleteMessages(pTrans, FALSE);
        for (SKEP_MSG* pMsg = pChain; pMsg != nullptr; pMsg = pMsg->pNext)
            d.messages.emplace_back(reinterpret_cast<const char*>(pMsg->m_pBuf), pMsg->nLength);
        if (pChain != nullptr) pPeer->m_pCliModel->FreeMsgChain(&pChain);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.push_back(std::move(d));
        m_cond.notify_all();
    }
    // The first delivery of the kind (and transaction id when not 0).
    bool Wait(DWORD nKind, DWORD nTransId, Delivery* pOut) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const Delivery& d : m_deliveries) {
                if (d.nKind == nKind && (nTransId == 0 || d.nTransId == nTransId)) {
                    *pOut = d;
                    return true;
                }
            }
            return false;
        });
    }

private:
    std::atomic<LONG> m_nRef{1};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Delivery> m_deliveries;
};

// What the model's client hook was told.
struct HookEvent {
    int nEvent;
    long long anValues[4];
    std::string text;
};

class HookLog {
public:
    static HookLog& Get() {
        static HookLog s_log;
        return s_log;
    }
    static int Hook(CTcCliModel*, void*, int nEvent, DWORD, const TcEventArgs* pArgs) {
        HookEvent e{nEvent, {}, std::string()};
        if (pArgs != nullptr) {
            std::memcpy(e.anValues, pArgs->anValues, sizeof(e.anValues));
            if (pArgs->pszText != nullptr) e.text = pArgs->pszText;
        }
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_events.push_back(e);
        Get().m_cond.notify_all();
        return 42;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // The events of that number once at least n of them arrived.
    std::vector<HookEvent> WaitFor(int nEvent, size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::vector<HookEvent> found;
        m_cond.wait_for(lock, std::chrono::seconds(10), [&] {
            found.clear();
            for (const HookEvent& e : m_events) {
                if (e.nEvent == nEvent) found.push_back(e);
            }
            return found.size() >= n;
        });
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<HookEvent> m_events;
};

class TcPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TradingTestLog();
        m_savedRegistry = clibGetRegistryDir();
        ASSERT_EQ(mkdir((m_dir / "registry").c_str(), 0700), 0);
        clibSetRegistryDir((m_dir / "registry/").c_str());
        ASSERT_EQ(mkdir((m_dir / "home").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_dir / "home/Certificate").c_str(), 0700), 0);
        ASSERT_FALSE(KeyedPeer::KeyFolder().empty());
        // The peer's root, known here as the root of broker 8001.
        std::string root = ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx");
        ASSERT_FALSE(root.empty());
        ASSERT_TRUE(ScratchDir::Write(m_dir / "home/Certificate/8001.pfx", root));
        m_pModel = new CTcCliModel((m_dir / "home").c_str(), (m_dir / "work").c_str(), nullptr,
                                   nullptr, 2, 14, 1);
        char szError[256] = "";
        ASSERT_TRUE(m_pModel->Startup(szError, sizeof(szError))) << szError;
    }
    void TearDown() override {
        for (CTcPeer* pPeer : m_peers) {
            pPeer->Close(2, 6, nullptr, TRUE);
            pPeer->Release(nullptr, 0);
        }
        for (Recorder* pRecorder : m_recorders)
            pRecorder->DelRefCaller();
        if (m_pModel != nullptr) {
            m_pModel->Close();
            m_pModel->Release();
        }
        clibSetRegistryDir(m_savedRegistry.c_str());
    }
    bool StartPeer(const std::vector<std::string>& options) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        std::vector<std::string> args = options;
        args.push_back(std::string("--packet-key=") + szKey);
        m_server = std::make_unique<TradingPeer>();
        return m_server->Start(args);
    }
    CTcPeer* Connected(DWORD dwVersion = 2) {
        // Each peer has a recorder of its own.
        CTcPeer* pPeer = new CTcPeer(m_pModel, dwVersion);
        m_peers.push_back(pPeer);
        m_pCaller = new Recorder();
        m_recorders.push_back(m_pCaller);
        EXPECT_TRUE(pPeer->ConnectToSite("127.0.0.1", m_server->Port(), 0, m_pCaller));
        Recorder::Delivery d;
        EXPECT_TRUE(m_pCaller->Wait(SKEPK_CONNECT, 0, &d));
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_CONNECTED);
        return pPeer;
    }
    // Step 3002 on the peer: the deciphered answer body, or "" when none.
    std::string ServerInfo(CTcPeer* pPeer, const TcServerInfoRequest& request) {
        SKEP_TRANSACTION* pTrans = pPeer->BuildServerInfoRequest(request);
        if (pTrans == nullptr) return std::string();
        DWORD nId = pTrans->nTransId;
        pPeer->SendRequest(pTrans, m_pCaller);
        Recorder::Delivery d;
        if (!m_pCaller->Wait(SKEPK_REQUEST, nId, &d) || d.messages.empty()) return std::string();
        std::string message = d.messages.front();
        TcAnswerHead head;
        if (!TcReadAnswerHead(reinterpret_cast<const BYTE*>(message.data()),
                              static_cast<DWORD>(message.size()), &head) ||
            head.wCommand != kTcCmdServerInfo) {
            return std::string();
        }
        std::string body = message.substr(kTcAnswerHeadSize);
        if (!pPeer->DecipherAnswerBody(reinterpret_cast<BYTE*>(body.data()),
                                       static_cast<DWORD>(body.size()), head.wPlainLength)) {
            return std::string();
        }
        return body;
    }
    // The body in a block of its exact size, taken by the peer.
    int Update(CTcPeer* pPeer, const std::string& body, DWORD dwBroker, int nOverride) {
        std::vector<BYTE> exact(body.begin(), body.end());
        return pPeer->UpdateServerInfo(exact.data(), static_cast<DWORD>(exact.size()), dwBroker,
                                       nOverride);
    }

    ScratchDir m_dir;
    std::string m_savedRegistry;
    CTcCliModel* m_pModel = nullptr;
    Recorder* m_pCaller = nullptr;  // the last connected peer's
    std::vector<Recorder*> m_recorders;
    std::vector<CTcPeer*> m_peers;
    std::unique_ptr<TradingPeer> m_server;
};

TEST_F(TcPeerTest, ServerInformationIsTakenAndCached) {
    ASSERT_TRUE(StartPeer({"--info=normal"}));
    CTcPeer* pPeer = Connected();
    TcServerInfoRequest request;
    request.wClientType = 14;
    request.pszProductName = "qim";
    std::string body = ServerInfo(pPeer, request);
    ASSERT_GE(body.size(), 44u);
    ASSERT_EQ(Update(pPeer, body, 8001, -1), 0);

    EXPECT_STREQ(pPeer->GetServerName(), "QimSrv01");
    EXPECT_STREQ(pPeer->GetServiceDescription(), "qim test trading server(RSA-2)");
    EXPECT_EQ(pPeer->GetBranchID(), 7);
    EXPECT_EQ(pPeer->GetSessionValue(), 0x5E55u);
    EXPECT_EQ(pPeer->GetConfigValue2(), 0x0C0Fu);
    EXPECT_EQ(pPeer->GetConfigText(1), "config-2");
    EXPECT_EQ(pPeer->GetServerValues()[0], 31u);
    EXPECT_EQ(pPeer->GetServerValues()[2], 45u);
    EXPECT_EQ(pPeer->GetLookupMode(), 2);
    EXPECT_STREQ(pPeer->GetLookupHost(), "127.0.0.1");
    EXPECT_EQ(pPeer->GetLookupPort(), m_server->QueryPort());
    EXPECT_EQ(pPeer->GetSiteList().size(), 2 * kTcSiteRecordSize);
    EXPECT_EQ(pPeer->GetNameList().size(), kTcNameRecordSize);
    EXPECT_FALSE(pPeer->GetServerKey().empty());
    EXPECT_LT(std::llabs(pPeer->GetClockOffset()), 5);

    // Market rules: 600 beats 60, the full eight-byte prefix is compared
    // within its eight bytes, and no match gives the defaults.
    BYTE cMarket = 9, cRule1 = 9, cRule2 = 9;
    WORD wKind = 9;
    EXPECT_TRUE(pPeer->FindMarketRule("600519", &cMarket, &wKind, &cRule1, &cRule2));
    EXPECT_EQ(wKind, 2);
    EXPECT_TRUE(pPeer->FindMarketRule("601000", &cMarket, &wKind, &cRule1, &cRule2));
    EXPECT_EQ(wKind, 1);
    EXPECT_TRUE(pPeer->FindMarketRule("600000012", &cMarket, &wKind, &cRule1, &cRule2));
    EXPECT_EQ(cMarket, 2);
    EXPECT_FALSE(pPeer->FindMarketRule("000001", &cMarket, &wKind, &cRule1, &cRule2));
    EXPECT_EQ(cMarket, 0);
    EXPECT_EQ(wKind, 2);
    EXPECT_EQ(cRule1, 0);
    EXPECT_EQ(cRule2, 255);

    // A second step 3002 on a new peer starts from the host cache: it sends
    // the digests of what the first one stored.
    CTcPeer* pAgain = Connected();
    ASSERT_FALSE(ServerInfo(pAgain, request).empty());
    EXPECT_EQ(std::memcmp(pAgain->GetSiteDigest(), pPeer->GetSiteDigest(), 16), 0);
    EXPECT_EQ(pAgain->GetSiteList(), pPeer->GetSiteList());
}

// The request as the server received it: 72 bytes for version 1, else 92
// and the tag area; the head word carries 27, the client type and the fixed
// bits.
TEST_F(TcPeerTest, ServerInformationRequestLayout) {
    ASSERT_TRUE(StartPeer({"--info=normal"}));
    TcServerInfoRequest request;
    request.wClientType = 14;
    request.dwOptions = 4;
    ASSERT_FALSE(ServerInfo(Connected(1), request).empty());
    ASSERT_FALSE(ServerInfo(Connected(2), request).empty());
    std::vector<peer::JournalEntry> journal = m_server->Journal();
    ASSERT_EQ(journal.size(), 2u);
    for (const peer::JournalEntry& entry : journal) {
        EXPECT_EQ(entry.Command(), kTcCmdServerInfo);
        EXPECT_EQ(static_cast<BYTE>(entry.header[0]) & 0x0F, kTcFamilyNibble);
        EXPECT_EQ(static_cast<BYTE>(entry.header[0]) >> 5, 0);  // in clear
        ASSERT_GE(entry.body.size(), 72u);
        const BYTE* p = reinterpret_cast<const BYTE*>(entry.body.data());
        DWORD dwWord = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
        EXPECT_EQ(dwWord & 31, 27u);
        EXPECT_EQ((dwWord >> 5) & 0xFFFF, 14u);
        EXPECT_NE(dwWord & (1u << 21), 0u);  // option bit 0 clear
        EXPECT_NE(dwWord & (1u << 25), 0u);  // option bit 2
        EXPECT_EQ((dwWord >> 28) & 3, 1u);
    }
    EXPECT_EQ(journal[0].body.size(), 72u);
    const BYTE* p = reinterpret_cast<const BYTE*>(journal[1].body.data());
    DWORD dwTags = p[88] | (p[89] << 8) | (p[90] << 16) | (static_cast<DWORD>(p[91]) << 24);
    EXPECT_EQ(journal[1].body.size(), 92u + dwTags);
}

// The server key is checked unless the setting or the client's override
// turns the check off; malformed answers fail the step.
TEST_F(TcPeerTest, ServerKeyAndMalformedAnswers) {
    struct Case {
        const char* pszInfo;
        DWORD dwBroker;
        int nOverride;
        BYTE cSetting;
        int nExpected;
    };
    const Case cases[] = {
        {"normal", 8001, -1, 1, 0},
        {"normal", 1234, -1, 1, kTcCodeTampered},  // no root of that broker
        {"nosig", 8001, -1, 1, kTcCodeNoSignature},
        {"badsig", 8001, -1, 1, kTcCodeTampered},
        {"nosig", 8001, 0, 1, 0},
        {"badsig", 8001, -1, 0, 0},
        {"badsig", 8001, 1, 0, kTcCodeTampered},
        {"short40", 8001, -1, 1, kTcCodeBadSections},
        {"tagbeyond", 8001, -1, 1, kTcCodeBadSections},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pszInfo << " broker " << c.dwBroker << " override "
                                        << c.nOverride << " setting " << int(c.cSetting));
        ASSERT_TRUE(StartPeer({std::string("--info=") + c.pszInfo}));
        m_pModel->Options().cVerifyServerKey = c.cSetting;
        CTcPeer* pPeer = Connected();
        std::string body = ServerInfo(pPeer, TcServerInfoRequest());
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(Update(pPeer, body, c.dwBroker, c.nOverride), c.nExpected);
        // A server that fails the check leaves nothing in the host cache:
        // neither its site list (item 0) nor its key (item 9).
        CTcCacheStorage* pCache =
            m_pModel->CacheFiles().OpenHostCache("127.0.0.1", m_server->Port());
        ASSERT_NE(pCache, nullptr);
        if (c.nExpected == 0) {
            EXPECT_GT(pCache->GetItemSize(0), 0);
            EXPECT_GT(pCache->GetItemSize(9), 0);
        } else {
            EXPECT_LE(pCache->GetItemSize(0), 0);
            EXPECT_LE(pCache->GetItemSize(9), 0);
        }
        m_pModel->CacheFiles().CloseCacheStorage(pCache);
    }
}

// Step 3005 against the server: the key block goes out only when the
// channel allows the session cipher; the answer keys it, and only then may
// credentials be sent. Key material or sections beyond the body fail.
TEST_F(TcPeerTest, KeyNegotiationKeysTheSessionCipher) {
    struct Case {
        const char* pszExchange;
        bool bSwitch;
        int nExpected;
        bool bKeyed;
        bool bExtended;  // "Scntr" and the extended body: tags with the sealed digest
    };
    const Case cases[] = {
        {"normal", true, 0, true, false},
        {"normal", true, 0, true, true},
        {"normal", false, 0, false, false},
        {"k600", true, kTcCodeBadSections, false, false},
        {"sbeyond", true, kTcCodeBadSections, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pszExchange << " switch " << c.bSwitch << " extended " << c.bExtended);
        std::vector<std::string> options = {"--info=normal",
                                            std::string("--exchange=") + c.pszExchange};
        if (c.bExtended) {
            options.push_back("--scntr");
            options.push_back("--caps=64");
        }
        ASSERT_TRUE(StartPeer(options));
        CTcPeer* pPeer = Connected();
        pPeer->SetChannelSwitches(c.bSwitch, 0, 0);
        std::string body = ServerInfo(pPeer, TcServerInfoRequest());
        ASSERT_EQ(Update(pPeer, body, 8001, -1), 0);
        EXPECT_EQ(pPeer->CheckCredentialChannel(false), kTcCodeClearCredentials);

        TcKeyExchangeRequest request;
        request.wClientType = 14;
        int nCode = -1;
        SKEP_TRANSACTION* pTrans = pPeer->BuildKeyExchangeRequest(request, -1, &nCode);
        ASSERT_NE(pTrans, nullptr) << nCode;
        DWORD nId = pTrans->nTransId;
        pPeer->SendRequest(pTrans, m_pCaller);
        Recorder::Delivery d;
        ASSERT_TRUE(m_pCaller->Wait(SKEPK_REQUEST, nId, &d));
        ASSERT_FALSE(d.messages.empty());
        std::vector<BYTE> exact(d.messages.front().begin(), d.messages.front().end());
        TcKeyExchangeAnswer answer;
        EXPECT_EQ(
            pPeer->TakeKeyExchangeAnswer(exact.data(), static_cast<DWORD>(exact.size()), &answer),
            c.nExpected);
        EXPECT_EQ(pPeer->IsSessionKeyed(), c.bKeyed);
        EXPECT_EQ(pPeer->CheckCredentialChannel(false), c.bKeyed ? 0 : kTcCodeClearCredentials);
        EXPECT_EQ(pPeer->CheckCredentialChannel(true), 0);  // a secure tunnel
        if (c.nExpected == 0) {
            // The login dictionary, in the raw binary form.
            ASSERT_TRUE(answer.dict0.Present());
            CIXDict dict(1, 1);
            EXPECT_TRUE(dict.ImportFromBuf(answer.dict0.pData, answer.dict0.dwLength, true));
            EXPECT_GE(dict.FindStructIndex(101), 0);
        }
        std::vector<peer::JournalEntry> journal = m_server->Journal();
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[1].Command(), kTcCmdKeyExchange);
        if (c.bExtended) {
            EXPECT_GT(journal[1].body.size(), 590u);
        } else {
            EXPECT_EQ(journal[1].body.size(), 570u);
        }
        EXPECT_EQ(static_cast<BYTE>(journal[1].body[16]) & 1, c.bSwitch ? 1 : 0);

        if (c.bKeyed) {
            // A request of the session-cipher kind now goes out enciphered,
            // and the server reads it back.
            SKEP_TRANSACTION* pBeat =
                pPeer->NewRequest(0, kTcCmdHeartBeat, 0, 0, TcCipherKind::kSession);
            ASSERT_NE(pBeat, nullptr);
            std::memcpy(pBeat->m_pReqMsg->m_pBuf + 12, "seventeen bytes!!", 17);
            pBeat->m_pReqMsg->nLength = 12 + 17;
            DWORD nBeat = pBeat->nTransId;
            pPeer->SendRequest(pBeat, m_pCaller);
            ASSERT_TRUE(m_pCaller->Wait(SKEPK_REQUEST, nBeat, &d));
            journal = m_server->Journal();
            ASSERT_EQ(journal.size(), 3u);
            EXPECT_EQ(static_cast<BYTE>(journal[2].header[0]) >> 5, SKEPB_SESSION);
            EXPECT_EQ(journal[2].body, "seventeen bytes!!");
        }
    }
    // The owner may allow clear credentials.
    m_pModel->Options().cAllowClearCredentials = 1;
    EXPECT_EQ(m_peers.back()->CheckCredentialChannel(false), 0);
}

// Tunnel mode 3 puts a secure session on the connection through the
// model's TLS provider, and the requests that follow run through it; without
// a provider it fails with "ssl not support".
TEST_F(TcPeerTest, TunnelModeThreeRunsThroughTheTlsProvider) {
    static ScratchDir s_certs;
    static const bool s_bCerts = TestCerts::Make(s_certs.Path());
    ASSERT_TRUE(s_bCerts);
    ASSERT_TRUE(StartPeer({"--site=*,cur=12,max=300",
                           "--tls=" + (s_certs / "good.pem") + "," + (s_certs / "good.key")}));
    CTcPeer* pPlain = Connected();
    EXPECT_FALSE(pPlain->SetTunnelMode(3, 0, 0));
    EXPECT_STREQ(pPlain->GetTunnelError(), "ssl not support");
    EXPECT_TRUE(pPlain->SetTunnelMode(2, 0, 0));
    EXPECT_EQ(pPlain->GetTunnelMode(), 2);

    // Installed by the owner; it outlives every peer of the test binary.
    static CTlsProvider s_provider;
    ASSERT_TRUE(s_provider.SetTrustStore((s_certs / "ca.pem").c_str()));
    m_pModel->InstallSSLProvider(&s_provider);
    CTcPeer* pPeer = new CTcPeer(m_pModel, 2);
    m_peers.push_back(pPeer);
    m_pCaller = new Recorder();
    m_recorders.push_back(m_pCaller);
    const size_t nTlsListener = 2;  // behind the trading and the address-query listeners
    ASSERT_TRUE(pPeer->ConnectToSite("127.0.0.1", m_server->Port(nTlsListener), 0, m_pCaller));
    Recorder::Delivery d;
    ASSERT_TRUE(m_pCaller->Wait(SKEPK_CONNECT, 0, &d));
    ASSERT_TRUE(pPeer->SetTunnelMode(3, 0, 0)) << pPeer->GetTunnelError();
    EXPECT_EQ(pPeer->GetTunnelMode(), 3);
    for (int nRound = 0; nRound < 2; ++nRound) {
        SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, kTcCmdSiteLoad, 0, 0, TcCipherKind::kPlain);
        ASSERT_NE(pTrans, nullptr);
        pTrans->m_pReqMsg->nLength = 12 + 48;
        DWORD nId = pTrans->nTransId;
        pPeer->SendRequest(pTrans, m_pCaller);
        ASSERT_TRUE(m_pCaller->Wait(SKEPK_REQUEST, nId, &d));
        ASSERT_FALSE(d.messages.empty());
        const std::string& answer = d.messages.front();
        ASSERT_GE(answer.size(), 28u);
        const BYTE* p = reinterpret_cast<const BYTE*>(answer.data());
        EXPECT_EQ(p[16] | p[17] << 8, 12);
        EXPECT_EQ(p[20] | p[21] << 8, 300);
    }
    m_pModel->InstallSSLProvider(nullptr);
}

// The server's own messages reach the client hook; short ones are dropped.
// The end of the connection moves the session on: a close of this client
// to state 3, a loss to 2, a loss while connecting to 10.
TEST_F(TcPeerTest, ServerMessagesAndConnectionEnds) {
    m_pModel->SetClientHook(&HookLog::Hook, 0);
    HookLog::Get().Clear();
    ASSERT_TRUE(StartPeer({"--info=normal"}));
    CTcPeer* pPeer = Connected();
    CTcClient* pClient = new CTcClient(m_pModel, 0);
    pClient->AttachPeer(pPeer);
    pClient->SetState(kTcStateLoggedIn);
    auto push = [&](WORD wCommand, const char* pszBody) {
        SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, wCommand, 0, 0, TcCipherKind::kPlain);
        ASSERT_NE(pTrans, nullptr);
        std::memcpy(pTrans->m_pReqMsg->m_pBuf + 12, pszBody, std::strlen(pszBody));
        pTrans->m_pReqMsg->nLength = 12 + static_cast<DWORD>(std::strlen(pszBody));
        pPeer->SendRequest(pTrans, m_pCaller);
    };
    push(kTcCmdNotice, "short");
    push(kTcCmdTagged, "short");
    push(kTcCmdNotice, "go");
    push(kTcCmdTagged, "go");
    std::vector<HookEvent> tagged = HookLog::Get().WaitFor(7, 1);
    std::vector<HookEvent> notices = HookLog::Get().WaitFor(20, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].anValues[0], 1);
    EXPECT_EQ(notices[0].anValues[1], 0x1122334455667788LL);
    EXPECT_EQ(notices[0].anValues[2], 13);
    EXPECT_EQ(notices[0].text, "notice12chrs");
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0].text, "tagged message");

    // This client's own close: state 3, events 1 and 2 with the close flag.
    pClient->Disconnect();
    std::vector<HookEvent> closed = HookLog::Get().WaitFor(2, 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].anValues[0], 6);
    EXPECT_EQ(closed[0].anValues[1], 1);
    EXPECT_EQ(closed[0].anValues[2], 42);  // what event 1 returned
    EXPECT_EQ(pClient->GetState(), kTcStateClosed);
    CTcPeer* pNone = pClient->GetTcPeer();
    EXPECT_EQ(pNone, nullptr);

    // A loss while logged in, and one while connecting.
    struct Case {
        DWORD dwBefore, dwAfter;
    };
    const Case cases[] = {{kTcStateLoggedIn, kTcStateLost},
                          {kTcStateConnecting, kTcStateLostWhileBusy},
                          {kTcStateLoggedOut, kTcStateLoggedOut}};
    size_t nClosed = 1;
    for (const Case& c : cases) {
        ASSERT_TRUE(StartPeer({"--info=normal"}));
        CTcPeer* pOther = Connected();
        pClient->AttachPeer(pOther);
        pClient->SetState(c.dwBefore);
        m_server.reset();  // the server goes away
        ASSERT_EQ(HookLog::Get().WaitFor(2, ++nClosed).size(), nClosed);
        EXPECT_EQ(pClient->GetState(), c.dwAfter) << c.dwBefore;
        EXPECT_EQ(HookLog::Get().WaitFor(2, nClosed).back().anValues[1], 0);
    }
    pClient->Release(nullptr, 0);
}

// A server-sent archive is neither written nor unpacked; one warning says
// it was offered, and the rest of the answer is taken.
TEST_F(TcPeerTest, OfferedPatchIsNeverInstalled) {
    ASSERT_TRUE(StartPeer({"--info=zip"}));
    CTcPeer* pPeer = Connected();
    std::string body = ServerInfo(pPeer, TcServerInfoRequest());
    ASSERT_FALSE(body.empty());
    std::string before = ScratchDir::Read(TradingTestLog());
    EXPECT_EQ(Update(pPeer, body, 8001, -1), 0);
    EXPECT_STREQ(pPeer->GetServerName(), "QimSrv01");
    std::string log = ScratchDir::Read(TradingTestLog()).substr(before.size());
    EXPECT_NE(log.find("[W]CTcPeer 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("offered a patch"), std::string::npos) << log;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path())) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("PATCH"), std::string::npos) << name;
        EXPECT_NE(name, "patch.txt");
    }
}

}  // namespace
