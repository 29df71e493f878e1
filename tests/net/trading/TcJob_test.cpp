// Trading jobs against trading_peer over loopback: the connection step with
// its probes, the login sequence to state 0, calls of every kind, logout,
// reconnect, heartbeat and the refusals and malformed answers on the way.
#include "net/trading/TcJob.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "net/engine/base/PacketKey.h"
#include "net/trading/TcCacheStorage.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcJobTexts.h"
#include "net/trading/TcParameterSet.h"
#include "net/trading/TcPeer.h"
#include "net/transport/skep/SkepTls.h"
#include "tests/net/trading/TradingLog.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestCerts.h"
#include "tests/support/TradingPeer.h"

namespace {

using namespace tradingpeer;

constexpr DWORD kGroup = 1;
constexpr DWORD kBroker = 8001;

// What the model's client hook was told.
class ClientEvents {
public:
    static ClientEvents& Get() {
        static ClientEvents s_events;
        return s_events;
    }
    static int Hook(CTcCliModel*, void*, int nEvent, DWORD, const TcEventArgs* pArgs) {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_events.push_back({nEvent, pArgs != nullptr ? pArgs->anValues[0] : 0,
                                  pArgs != nullptr ? pArgs->anValues[1] : 0});
        Get().m_cond.notify_all();
        return 0;
    }
    struct Event {
        int nEvent;
        long long a, b;
    };
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    std::vector<Event> Of(int nEvent) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> found;
        for (const Event& e : m_events) {
            if (e.nEvent == nEvent) found.push_back(e);
        }
        return found;
    }
    // The events of a kind once there is one, or none after nMs.
    std::vector<Event> WaitFor(int nEvent, int nMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto has = [&] {
            for (const Event& e : m_events) {
                if (e.nEvent == nEvent) return true;
            }
            return false;
        };
        m_cond.wait_for(lock, std::chrono::milliseconds(nMs), has);
        std::vector<Event> found;
        for (const Event& e : m_events) {
            if (e.nEvent == nEvent) found.push_back(e);
        }
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Event> m_events;
};

class TcJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pCerts = new ScratchDir();
        ASSERT_TRUE(TestCerts::Make(s_pCerts->Path()));
    }
    static void TearDownTestSuite() {
        delete s_pCerts;
        s_pCerts = nullptr;
    }
    void SetUp() override {
        TradingTestLog();
        m_savedRegistry = clibGetRegistryDir();
        ASSERT_EQ(mkdir((m_dir / "registry").c_str(), 0700), 0);
        clibSetRegistryDir((m_dir / "registry/").c_str());
        ASSERT_EQ(mkdir((m_dir / "home").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_dir / "home/Certificate").c_str(), 0700), 0);
        std::string root = ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx");
        ASSERT_FALSE(root.empty());
        ASSERT_TRUE(ScratchDir::Write(m_dir / "home/Certificate/8001.pfx", root));
        m_pModel = new CTcCliModel((m_dir / "home").c_str(), (m_dir / "work").c_str(), nullptr,
                                   nullptr, 2, 14, 1);
        char szError[256] = "";
        ASSERT_TRUE(m_pModel->Startup(szError, sizeof(szError))) << szError;
        ASSERT_TRUE(m_provider.SetTrustStore((*s_pCerts / "ca.pem").c_str()));
        m_pModel->InstallSSLProvider(&m_provider);
        m_pModel->SetClientHook(&ClientEvents::Hook, 0);
        ClientEvents::Get().Clear();
    }
    void TearDown() override {
        for (CTcClient* pClient : m_clients) {
            pClient->Disconnect();
            m_pModel->ReleaseClient(pClient);
        }
        m_pModel->Close();
        m_pModel->Release();
        clibSetRegistryDir(m_savedRegistry.c_str());
    }

    // The server, with every site taking tunnel mode 1 and allowing the
    // session cipher unless the options say otherwise (later --site items
    // override), and the group of its listeners.
    bool Serve(std::vector<std::string> options, int nListeners = 1, DWORD dwTunnelMode = 0,
               BYTE cGroupFlag = 0) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        options.insert(options.begin(), "--site=*,mode=1,sw=100");
        options.push_back(std::string("--packet-key=") + szKey);
        options.push_back("--tls=" + (*s_pCerts / "good.pem") + "," + (*s_pCerts / "good.key"));
        // Clients of an earlier server would reconnect to the new one and log
        // in there again, which the journal of this one must not see.
        for (CTcClient* pClient : m_clients)
            pClient->Disconnect();
        m_server = std::make_unique<TradingPeer>();
        m_nListeners = nListeners;
        if (!m_server->Start(options, nListeners)) return false;
        m_pModel->RemoveGroup(kGroup);
        if (!m_pModel->AddGroup(kGroup, "test", cGroupFlag, nullptr, 0, 0)) return false;
        for (int i = 0; i < nListeners; ++i)
            AddSite(static_cast<DWORD>(i + 1), "127.0.0.1", m_server->Port(i), dwTunnelMode);
        return true;
    }
    void AddSite(DWORD dwSiteID, const char* pszLabel, WORD wPort, DWORD dwTunnelMode,
                 DWORD dwWeights = 0) {
        TcSiteRecord site;
        site.dwGroupID = kGroup;
        site.dwSiteID = dwSiteID;
        std::snprintf(site.szLabel, sizeof(site.szLabel), "%s", pszLabel);
        std::snprintf(site.szAddress, sizeof(site.szAddress), "127.0.0.1");
        site.wPort = wPort;
        site.dwValue1 = 2;
        site.dwValue2 = dwWeights;
        site.dwTunnelMode = dwTunnelMode;
        ASSERT_TRUE(m_pModel->AddSite(kGroup, site));
    }
    WORD TlsPort() const { return m_server->Port(static_cast<size_t>(m_nListeners) + 1); }
    CTcClient* NewClient() {
        CTcClient* pClient = m_pModel->CreateClient(0);
        pClient->SetQSID(kBroker, "qim broker");
        pClient->SetIDGroup(kGroup);
        pClient->SetLoginAccount(0, kAccount, kPassword, "");
        pClient->SetChannelText("qim channel");
        m_clients.push_back(pClient);
        return pClient;
    }
    // A job of the session client's own kind, run to its delivery.
    struct Done {
        int nType = -1;
        int nCode = 0;
        std::string text;
        CTcJob* pJob = nullptr;  // released by the fixture
    };
    Done Finish(CTcJob* pJob) {
        m_jobs.emplace_back(pJob, [](CTcJob* p) { p->Release(nullptr, 0); });
        Done done;
        done.pJob = pJob;
        EXPECT_TRUE(pJob->WaitDelivered(20000));
        done.nType = pJob->GetErrType();
        done.nCode = pJob->GetErrCode();
        done.text = pJob->GetErrInfo();
        return done;
    }
    // A session job from the client's factory of its kind.
    Done Session(CTcClient* pClient, int nType) {
        CTcJob* pJob = nType == kTcJobConnect     ? pClient->CreateConnectJob(0, 0)
                       : nType == kTcJobLogin     ? pClient->CreateLoginJob(nullptr, 0, 0)
                       : nType == kTcJobReconnect ? pClient->CreateReconnectJob(nullptr, 0, 0)
                       : nType == kTcJobLogout
                           ? pClient->CreateLogoutJob(nullptr, 0, 0)
                           : new CTcJob(pClient, 0, nType, SKEPJOB_SYNC, nullptr, 0, kTcFlagOwnJob);
        EXPECT_NE(pJob, nullptr) << nType;
        return pJob != nullptr ? Finish(pJob) : Done{};
    }
    Done Call(CTcClient* pClient, BYTE cType, WORD wFunc, const CTcParameterSet* pParams,
              DWORD dwFlags = 0) {
        return Finish(new CTcJob(pClient, 0, cType, wFunc, SKEPJOB_SYNC, pParams, 0, dwFlags));
    }
    CTcClient* LoggedIn() {
        CTcClient* pClient = NewClient();
        Done done = Session(pClient, kTcJobLogin);
        EXPECT_EQ(done.nType, 0) << done.nCode << " " << done.text;
        EXPECT_EQ(pClient->GetState(), kTcStateLoggedIn);
        return pClient;
    }
    std::vector<peer::JournalEntry> Commands(WORD wCommand) {
        std::vector<peer::JournalEntry> found;
        for (const peer::JournalEntry& entry : m_server->Journal()) {
            if (entry.Command() == wCommand) found.push_back(entry);
        }
        return found;
    }
    static WORD FunctionOf(const peer::JournalEntry& entry) {
        const auto* p = reinterpret_cast<const BYTE*>(entry.option.data());
        return static_cast<WORD>(p[2] | (p[3] << 8));
    }

    static ScratchDir* s_pCerts;
    ScratchDir m_dir;
    std::string m_savedRegistry;
    CTcCliModel* m_pModel = nullptr;
    CTlsProvider m_provider;  // outlives the model's peers
    std::unique_ptr<TradingPeer> m_server;
    int m_nListeners = 1;
    std::vector<CTcClient*> m_clients;
    std::vector<std::unique_ptr<CTcJob, void (*)(CTcJob*)>> m_jobs;
};

ScratchDir* TcJobTest::s_pCerts = nullptr;

// Load probe, 3002, 3005, 3006 and the login queries to state 0; the
// session key of 3005 keys the cipher of the login; logout with 116.
// The engine's call jobs reach the two answer parsers by their own names.
struct CallAnswerParsers : CTcJob {
    using CTcJob::ParseFuncCallAnswer;
    using CTcJob::ParseSimpCallAnswer;
};
TEST(TcJobNames, SimpleAndFunctionCallAnswersHaveTheirOwnParsers) {
    using Simple = int (CTcJob::*)(CTcPeer*, SKEP_TRANSACTION*, CIXCommon*);
    using Function = int (CTcJob::*)(CTcPeer*, SKEP_TRANSACTION*, CIXCommon*, bool);
    Simple pSimple = &CallAnswerParsers::ParseSimpCallAnswer;
    Function pFunction = &CallAnswerParsers::ParseFuncCallAnswer;
    EXPECT_NE(pSimple, nullptr);
    EXPECT_NE(pFunction, nullptr);
}

TEST_F(TcJobTest, LoginToStateZeroAndLogout) {
    for (const char* pszDicts : {"inline", "download"}) {
        SCOPED_TRACE(pszDicts);
        ASSERT_TRUE(Serve({std::string("--dictinfo=") + pszDicts, "--piece=700"}));
        const std::string logBefore = ScratchDir::Read(TradingTestLog());
        CTcClient* pClient = LoggedIn();
        CTcPeer* pPeer = pClient->GetTcPeer();
        ASSERT_NE(pPeer, nullptr);
        EXPECT_TRUE(pPeer->IsSessionKeyed());
        EXPECT_STREQ(pClient->LoginValues().szCustName, kCustomerName);
        EXPECT_STREQ(pClient->LoginValues().szLoginText, kLoginText);
        EXPECT_EQ(pClient->LoginValues().dwLoginBranch, kBranchId);
        pPeer->Release(nullptr, 0);

        std::vector<WORD> order;
        for (const peer::JournalEntry& entry : m_server->Journal())
            order.push_back(entry.Command());
        ASSERT_GE(order.size(), 8u);
        EXPECT_EQ(order[0], kSiteLoadCommand);
        EXPECT_EQ(order[1], kServerInfoCommand);
        EXPECT_EQ(order[2], kKeyExchangeCommand);
        EXPECT_EQ(order[3], kLoginCommand);
        EXPECT_EQ(order[4], kDictInfoCommand);
        std::vector<peer::JournalEntry> login = Commands(kLoginCommand);
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(static_cast<BYTE>(login[0].header[0]) >> 5, SKEPB_SESSION);
        if (std::string(pszDicts) == "download") {
            // Three dictionaries in pieces of 700 bytes.
            EXPECT_GE(Commands(kDictDataCommand).size(), 3u);
        } else {
            EXPECT_TRUE(Commands(kDictDataCommand).empty());
        }
        std::vector<WORD> functions;
        for (const peer::JournalEntry& entry : Commands(kFunctionCallCommand))
            functions.push_back(FunctionOf(entry));
        EXPECT_EQ(functions, (std::vector<WORD>{112, 1122, 908}));

        // Nothing secret reaches the log, at its most detailed level.
        const std::string log = ScratchDir::Read(TradingTestLog()).substr(logBefore.size());
        EXPECT_NE(log.find("CTAJob_TC50_Login"), std::string::npos);
        EXPECT_EQ(log.find(kPassword), std::string::npos);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        EXPECT_EQ(log.find(szKey), std::string::npos);

        m_pModel->Options().cLogoutCall = 1;
        Done logout = Session(pClient, kTcJobLogout);
        EXPECT_EQ(logout.nType, 0) << logout.text;
        EXPECT_EQ(pClient->GetState(), kTcStateLoggedOut);
        std::vector<peer::JournalEntry> calls = Commands(kFunctionCallCommand);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(FunctionOf(calls.back()), 116);
        for (int i = 0; i < 200; ++i) {
            CTcPeer* pGone = pClient->GetTcPeer();
            if (pGone == nullptr) break;
            pGone->Release(nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CTcPeer* pGone = pClient->GetTcPeer();
        EXPECT_EQ(pGone, nullptr);
        if (pGone != nullptr) pGone->Release(nullptr, 0);
        m_pModel->Options().cLogoutCall = 0;
    }
}

// The centre's login dictionary comes raw and the entry cache keeps it so;
// a cached one in the form with an option word does not stand in the way
// of the next login, which puts the raw one back in its place.
TEST_F(TcJobTest, RawLoginDictionaryReplacesAStaleEntryCache) {
    ASSERT_TRUE(Serve({}));
    const WORD wBranch = LoggedIn()->GetBranchID();
    auto cached = [&] {
        CTcCacheStorage* pCache = m_pModel->CacheFiles().OpenEntryCache(kBroker, wBranch);
        std::string item;
        if (pCache != nullptr && pCache->GetItemSize(0) > 0) {
            item.assign(reinterpret_cast<const char*>(pCache->GetItemPtr(0)),
                        static_cast<size_t>(pCache->GetItemSize(0)));
        }
        m_pModel->CacheFiles().CloseCacheStorage(pCache);
        return item;
    };
    const std::string raw = cached();
    CIXDict dict(1, 1);
    DWORD dwUsed = 0;
    ASSERT_TRUE(dict.ImportFromBuf(raw.data(), static_cast<DWORD>(raw.size()), true, &dwUsed));
    EXPECT_EQ(dwUsed + kIXDictExtensionSize, raw.size());
    EXPECT_GE(dict.FindStructIndex(101), 0);

    std::vector<BYTE> withOption(4 * raw.size() + 64);
    DWORD dwOld = 0;
    ASSERT_TRUE(
        dict.ExportToBuf(withOption.data(), static_cast<DWORD>(withOption.size()), 4, &dwOld));
    CTcCacheStorage* pCache = m_pModel->CacheFiles().OpenEntryCache(kBroker, wBranch);
    ASSERT_NE(pCache, nullptr);
    pCache->SetItem(0, withOption.data(), dwOld);
    m_pModel->CacheFiles().CloseCacheStorage(pCache);

    CTcClient* pSecond = LoggedIn();
    EXPECT_EQ(pSecond->GetState(), kTcStateLoggedIn);
    EXPECT_EQ(cached(), raw);
}

// Credentials go out only under the keyed session cipher or a secure
// tunnel; the owner's setting may allow the clear form.
TEST_F(TcJobTest, ClearCredentialsAreRefused) {
    struct Case {
        const char* pszSwitches;
        BYTE cAllow;
        bool bTunnel;
        int nType, nCode;
        int nCipher;  // of the 3006 request, -1 when none went out
    };
    const Case cases[] = {
        {"sw=100", 0, false, 0, 0, SKEPB_SESSION},
        {"sw=000", 0, false, kTcErrClient, kTcCodeClearCredentials, -1},
        {"sw=000", 1, false, 0, 0, 0},
        {"sw=000", 0, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pszSwitches << " allow " << int(c.cAllow) << " tunnel " << c.bTunnel);
        ASSERT_TRUE(Serve({std::string("--site=*,") + c.pszSwitches}));
        if (c.bTunnel) {
            m_pModel->RemoveSite(kGroup, 1);
            AddSite(1, "localhost", TlsPort(), 3);
        }
        m_pModel->Options().cAllowClearCredentials = c.cAllow;
        CTcClient* pClient = NewClient();
        Done done = Session(pClient, kTcJobLogin);
        EXPECT_EQ(done.nType, c.nType) << done.text;
        EXPECT_EQ(done.nCode, c.nCode);
        std::vector<peer::JournalEntry> login = Commands(kLoginCommand);
        if (c.nCipher < 0) {
            EXPECT_TRUE(login.empty());
            EXPECT_EQ(done.text, kTcTextClearCredentials);
            EXPECT_EQ(pClient->GetState(), kTcStateLoginFailed);
        } else {
            // A slow machine may see the login sent again after a time-out:
            // every copy must go out under the expected cipher.
            ASSERT_GE(login.size(), 1u);
            for (const peer::JournalEntry& e : login)
                EXPECT_EQ(static_cast<BYTE>(e.header[0]) >> 5, c.nCipher);
            EXPECT_EQ(pClient->GetState(), kTcStateLoggedIn);
        }
    }
    // A call with a protected field on the clear channel of the last login,
    // once the setting is off again, is refused before it goes out.
    m_pModel->Options().cAllowClearCredentials = 1;
    ASSERT_TRUE(Serve({"--site=*,sw=000"}));
    CTcClient* pClient = LoggedIn();
    m_pModel->Options().cAllowClearCredentials = 0;
    CTcParameterSet secret;
    secret.SetString(136, "new-password", TRUE);
    Done refused = Call(pClient, 0, 106, &secret);
    EXPECT_EQ(refused.nCode, kTcCodeClearCredentials);
    for (const peer::JournalEntry& entry : Commands(kFunctionCallCommand))
        EXPECT_NE(FunctionOf(entry), 106);
}

// Holds the job at the login hook (event 5).
struct Holder {
    static int Hook(CTcCliModel*, void* pObject, int nEvent, DWORD, const TcEventArgs*) {
        if (nEvent != 5) return 0;
        auto* pJob = static_cast<CTcJob*>(pObject);
        pJob->BeginStep();
        s_pHeld.store(pJob);
        return 0;
    }
    static inline std::atomic<CTcJob*> s_pHeld{nullptr};
};

// The login hook may hold the job after the key exchange; the job goes on
// with the login when the holder runs it.
TEST_F(TcJobTest, HookHoldsTheLogin) {
    ASSERT_TRUE(Serve({}));
    Holder::s_pHeld = nullptr;  // a repeated run starts without the last job
    m_pModel->Options().cLoginHook = 1;
    m_pModel->SetEventCallback(&Holder::Hook, 0);
    CTcClient* pClient = NewClient();
    CTcJob* pJob = new CTcJob(pClient, 0, kTcJobLogin, SKEPJOB_SYNC, nullptr, 0, kTcFlagOwnJob);
    for (int i = 0; i < 1000 && Holder::s_pHeld.load() == nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Holder::s_pHeld.load(), pJob);
    EXPECT_FALSE(pJob->WaitDelivered(200));
    EXPECT_TRUE(Commands(kLoginCommand).empty());
    EXPECT_EQ(pJob->GetStep(), kTcStepLoginHook);
    pJob->Run();
    Done done = Finish(pJob);
    EXPECT_EQ(done.nType, 0) << done.text;
    EXPECT_EQ(Commands(kLoginCommand).size(), 1u);
    m_pModel->Options().cLoginHook = 0;
}

// What the server answers wrongly or refuses ends the login with the
// error of its kind; the client goes to state 7.
TEST_F(TcJobTest, LoginFailuresTable) {
    struct Case {
        std::vector<std::string> options;
        int nType, nCode;
    };
    const Case cases[] = {
        {{"--info=nosig"}, kTcErrClient, kTcCodeNoSignature},
        {{"--info=badsig"}, kTcErrClient, kTcCodeTampered},
        {{"--info=otherkey"}, kTcErrClient, kTcCodeTampered},
        {{"--info=short40"}, kTcErrClient, kTcCodeBadSections},
        {{"--info=tagbeyond"}, kTcErrClient, kTcCodeBadSections},
        {{"--exchange=k600"}, kTcErrClient, kTcCodeBadSections},
        {{"--exchange=sbeyond"}, kTcErrClient, kTcCodeBadSections},
        {{"--login=retcode"}, kTcErrReturnCode, kLoginReturnCode},
        {{"--login=norows"}, kTcErrClient, kTcCodeEmptyLogin},
        {{"--account=880001,other"}, kTcErrReturnNo, kBadPasswordNo},
        {{"--dictinfo=download", "--download=baddigest", "--piece=500"},
         kTcErrClient,
         kTcCodeDictCheck},
        {{"--dictinfo=download", "--download=huge"}, kTcErrClient, kTcCodeDictCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front());
        ASSERT_TRUE(Serve(c.options));
        CTcClient* pClient = NewClient();
        Done done = Session(pClient, kTcJobLogin);
        EXPECT_EQ(done.nType, c.nType) << done.text;
        EXPECT_EQ(done.nCode, c.nCode) << done.text;
        EXPECT_EQ(pClient->GetState(), kTcStateLoginFailed);
        CTcPeer* pPeer = pClient->GetTcPeer();
        EXPECT_EQ(pPeer, nullptr);
        if (pPeer != nullptr) pPeer->Release(nullptr, 0);
    }
    // With the check switched off by the client, no signature is fine.
    ASSERT_TRUE(Serve({"--info=nosig"}));
    CTcClient* pClient = NewClient();
    pClient->SetCertVerify(0);
    EXPECT_EQ(Session(pClient, kTcJobLogin).nType, 0);

    // An offered patch is neither written nor unpacked, and the login goes on.
    ASSERT_TRUE(Serve({"--info=zip"}));
    const std::string logBefore = ScratchDir::Read(TradingTestLog());
    EXPECT_EQ(Session(NewClient(), kTcJobLogin).nType, 0);
    const std::string log = ScratchDir::Read(TradingTestLog()).substr(logBefore.size());
    EXPECT_NE(log.find("offered a patch"), std::string::npos);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find("PATCH"), std::string::npos);
}

// The configured login function wins over the server's capability bit;
// unconfigured, the bit chooses 98 over 100. Only a login of 100 is
// followed by the session queries.
TEST_F(TcJobTest, ConfiguredLoginFunction) {
    struct Case {
        const char* pszCaps;
        WORD wConfigured;
        WORD wSent;
    };
    const Case cases[] = {{"--caps=0", 0, 100},
                          {"--caps=256", 0, 98},
                          {"--caps=256", 100, 100},
                          {"--caps=0", 98, 98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pszCaps << " configured " << c.wConfigured);
        ASSERT_TRUE(Serve({c.pszCaps, "--nested=sets"}));
        CTcClient* pClient = NewClient();
        pClient->SetLoginFuncID(c.wConfigured);
        EXPECT_EQ(pClient->GetLoginFuncID(), c.wConfigured);
        Done done = Session(pClient, kTcJobLogin);
        EXPECT_EQ(done.nType, 0) << done.nCode << " " << done.text;
        EXPECT_EQ(pClient->GetState(), kTcStateLoggedIn);
        // A slow machine may see the login sent again after a time-out.
        std::vector<peer::JournalEntry> login = Commands(kLoginCommand);
        ASSERT_GE(login.size(), 1u);
        for (const peer::JournalEntry& e : login) {
            const auto* pOption = reinterpret_cast<const BYTE*>(e.option.data());
            EXPECT_EQ(pOption[7] | (pOption[8] << 8), c.wSent);
        }
        EXPECT_EQ(Commands(kFunctionCallCommand).empty(), c.wSent == 98);
        // Left connected, the client would log in again on the next case's
        // server once this one stops.
        pClient->Disconnect();
    }
}

// A login of function 98 brings its results as nested data sets, filed in
// the session profile by structure; a nested set with a negative return
// number or one that cannot be opened ends the login.
TEST_F(TcJobTest, LoginResultsOfFunction98) {
    ASSERT_TRUE(Serve({"--caps=256", "--nested=sets"}));
    CTcClient* pClient = LoggedIn();
    EXPECT_STREQ(pClient->LoginValues().szCustName, kCustomerName);
    EXPECT_EQ(pClient->LoginValues().dwLoginBranch, kBranchId);
    std::string profile(65536, '\0');
    const int nLength =
        pClient->Profile().SaveProfileToBuffer(profile.data(), static_cast<int>(profile.size()));
    ASSERT_GT(nLength, 0);
    profile.resize(static_cast<size_t>(nLength));
    for (const char* pszText : {"<UID", "<SubUIDs", kSubAccount, "<Yhxxs", kBankValue, "<Gddms",
                                "holder", "<MoreInfos_5001"}) {
        EXPECT_NE(profile.find(pszText), std::string::npos) << pszText << "\n" << profile;
    }

    struct Case {
        const char* pszNested;
        int nType, nCode;
        std::string text;
    };
    const Case cases[] = {
        {"negative", kTcErrReturnNo, kNestedFailNo, kNestedFailText},
        {"broken", kTcErrClient, kTcCodeNoTransaction, kTcTextLoginResults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszNested);
        ASSERT_TRUE(Serve({"--caps=256", std::string("--nested=") + c.pszNested}));
        CTcClient* pFailed = NewClient();
        Done done = Session(pFailed, kTcJobLogin);
        EXPECT_EQ(done.nType, c.nType) << done.text;
        EXPECT_EQ(done.nCode, c.nCode);
        EXPECT_EQ(done.text, c.text);
        EXPECT_EQ(pFailed->GetState(), kTcStateLoginFailed);
    }
}

// Takes every free block of one buffer class of the model, with no room
// for more, when a job reaches the step whose text it waits for.
struct PoolDrain {
    static int Hook(CTcCliModel* pModel, void*, int nEvent, DWORD, const TcEventArgs* pArgs) {
        if (nEvent != 2 || pArgs == nullptr || pArgs->pszText == nullptr ||
            std::strcmp(pArgs->pszText, s_pszStep) != 0 || !s_blocks.empty()) {
            return 0;
        }
        s_nQuota = pModel->GetHeapQuota();
        s_nSpreadQuota = pModel->GetSpreadHeapQuota();
        // Room for the small records of a request, none for another chunk
        // of buffers.
        pModel->SetHeapQuota(pModel->GetHeapUsedMB() + 1);
        pModel->SetSpreadHeapQuota(pModel->GetSpreadHeapUsedMB() + 1);
        for (;;) {
            DWORD dwSize = 0;
            void* pBlock = pModel->AllocPoolBlock(s_nClass, &dwSize);
            if (pBlock == nullptr) break;
            s_blocks.push_back({pBlock, dwSize});
        }
        return 0;
    }
    static void GiveBack(CTcCliModel* pModel) {
        for (auto& [pBlock, dwSize] : s_blocks) {
            int nClass = s_nClass;
            pModel->FreeBuffer(&nClass, &pBlock, &dwSize);
        }
        s_blocks.clear();
        pModel->SetHeapQuota(s_nQuota);
        pModel->SetSpreadHeapQuota(s_nSpreadQuota);
    }
    static inline const char* s_pszStep = nullptr;
    static inline int s_nClass = 0;
    static inline int s_nQuota = 0, s_nSpreadQuota = 0;
    static inline std::vector<std::pair<void*, DWORD>> s_blocks;
};

// With no buffer left for the key exchange request (3005), the login ends
// with 10002 before sending it. (Buffers cannot be taken away between the
// load probe and 3002 without stopping the probe's own request first.)
TEST_F(TcJobTest, NoTransactionForTheKeyExchange) {
    ASSERT_TRUE(Serve({}));
    PoolDrain::s_pszStep = kJobKeyExchange;
    PoolDrain::s_nClass = 3;  // the key exchange request's buffer class
    m_pModel->SetEventCallback(&PoolDrain::Hook, 0);
    CTcClient* pClient = NewClient();
    Done done = Session(pClient, kTcJobLogin);
    m_pModel->SetEventCallback(nullptr, 0);
    EXPECT_FALSE(PoolDrain::s_blocks.empty());
    PoolDrain::GiveBack(m_pModel);
    EXPECT_EQ(done.nType, kTcErrClient) << done.text;
    EXPECT_EQ(done.nCode, kTcCodeNoTransaction);
    EXPECT_EQ(done.text, kTcTextNoTransaction);
    EXPECT_EQ(pClient->GetState(), kTcStateLoginFailed);
    EXPECT_FALSE(Commands(kServerInfoCommand).empty());
    EXPECT_TRUE(Commands(kKeyExchangeCommand).empty());
    // The pool serves again once the blocks are back.
    EXPECT_EQ(Session(NewClient(), kTcJobLogin).nType, 0);
}

// The probes of the connection step: the best site wins, refusals and
// malformed load answers are kept in the records, the tunnel mode must fit.
TEST_F(TcJobTest, ConnectionStepProbes) {
    struct Case {
        const char* pszName;
        std::vector<std::string> options;
        int nListeners;
        DWORD dwTunnel;  // of the sites
        int nType, nCode;
        DWORD dwSite;  // chosen
        const char* pszText;
        bool bFast = false;  // the site finder picks the site to probe
    };
    const Case cases[] = {
        {"second is idle",
         {"--site=0,cur=95,max=100", "--site=1,cur=1,max=100"},
         2,
         0,
         0,
         0,
         2,
         nullptr},
        {"first refused", {"--site=0,flags=1"}, 2, 0, 0, 0, 2, nullptr},
        {"branch delay refused", {"--site=0,size=93,delay=0xFFFFFFFF"}, 2, 0, 0, 0, 2, nullptr},
        {"all refused",
         {"--site=*,flags=1"},
         2,
         0,
         kTcErrClient,
         kTcCodeClearCredentials,
         0,
         kTcTextConnectFailed},
        {"one refused", {"--site=*,flags=1"}, 1, 0, kTcErrClient, kTcCodeRefused, 0, kTextRefused},
        {"short load body",
         {"--site=*,size=8"},
         1,
         0,
         kTcErrClient,
         kTcCodeStale,
         0,
         kTcTextMalformed},
        {"other answer command", {"--site=*,answer=2"}, 1, 0, 0, 0, 1, nullptr},
        {"mode 2 asked of mode 1",
         {"--site=*,mode=2"},
         1,
         0,
         kTcErrClient,
         kTcCodeClearCredentials,
         0,
         kTcTextTunnelMode},
        {"mode 1 asked of mode 2", {"--site=*,mode=1"}, 1, 2, 0, 0, 1, nullptr},
        {"mode 3 asked of mode 2", {"--site=*,mode=3,starttls"}, 1, 2, 0, 0, 1, nullptr},
        {"no details: mode 1", {"--site=*,size=88,mode=2"}, 1, 0, 0, 0, 1, nullptr},
        {"fast: second is idle",
         {"--site=0,cur=95,max=100", "--site=1,cur=1,max=100"},
         2,
         0,
         0,
         0,
         2,
         nullptr,
         true},
        {"fast: all refused",
         {"--site=*,flags=1"},
         2,
         0,
         kTcErrClient,
         kTcCodeClearCredentials,
         0,
         kTcTextConnectFailed,
         true},
    };
    // The decision waits for the quorum (both probes) instead of taking
    // the first good answer.
    m_pModel->Options().cAnswerTiming = 0;
    m_pModel->Options().adwAnswerTiming[0] = 0;
    const BYTE cStep = m_pModel->Options().cConnectionStep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(Serve(c.options, c.nListeners, c.dwTunnel, c.nListeners > 1 ? 1 : 0));
        m_pModel->Options().cConnectionStep = c.bFast ? 1 : 0;
        m_pModel->Options().cAllowClearCredentials = 1;  // sites of "size" cut the switches
        const std::string logBefore = ScratchDir::Read(TradingTestLog());
        CTcClient* pClient = NewClient();
        Done done = Session(pClient, kTcJobLogin);
        EXPECT_EQ(done.nType, c.nType) << done.text;
        EXPECT_EQ(done.nCode, c.nCode) << done.text;
        if (c.pszText != nullptr) {
            EXPECT_EQ(done.text, c.pszText);
        }
        if (c.nType == 0) {
            EXPECT_EQ(done.pJob->GetJobLong(0), c.dwSite);
        }
        const std::string log = ScratchDir::Read(TradingTestLog()).substr(logBefore.size());
        if (c.bFast) {
            EXPECT_NE(log.find(std::string(kLogFastSiteDone).substr(0, 10)), std::string::npos);
        } else if (c.nListeners > 1) {
            EXPECT_NE(log.find("METRIC"), std::string::npos) << log;
            EXPECT_NE(log.find("127.0.0.1(127.0.0.1,"), std::string::npos) << log;
        }
    }
    m_pModel->Options().cAllowClearCredentials = 0;
    m_pModel->Options().cConnectionStep = cStep;
}

// A connect-only job probes, keeps nothing and leaves the client empty; a
// group the model does not know, and a tunnel host name of all 32 bytes.
TEST_F(TcJobTest, ConnectOnlyUnknownGroupAndTunnelHost) {
    const std::string host32(32, 'h');
    ASSERT_TRUE(Serve({"--site=*,host=" + host32}, 2));
    CTcClient* pClient = NewClient();
    Done done = Session(pClient, kTcJobConnect);
    EXPECT_EQ(done.nType, 0) << done.text;
    EXPECT_NE(done.pJob->GetJobLong(0), 0u);
    EXPECT_EQ(pClient->GetState(), kTcStateEmpty);
    EXPECT_GE(Commands(kSiteLoadCommand).size(), 2u);  // the finder's and the probe's

    pClient = LoggedIn();
    CTcPeer* pPeer = pClient->GetTcPeer();
    ASSERT_NE(pPeer, nullptr);
    EXPECT_EQ(pPeer->GetTunnelHost(), host32);
    pPeer->Release(nullptr, 0);

    CTcClient* pLost = NewClient();
    pLost->SetIDGroup(77);
    Done none = Session(pLost, kTcJobLogin);
    EXPECT_EQ(none.nCode, kTcCodeNoGroup);
    EXPECT_EQ(none.text, kTextNoGroup);

    // Without channel records the step cannot set the connection up.
    CTcClient* pBare = NewClient();
    pBare->SetChannelText("");
    Done bare = Session(pBare, kTcJobLogin);
    EXPECT_EQ(bare.nCode, kTcCodeTunnel);
}

// A plain connection to a site that asks for tunnel mode 3 takes the
// provider's secure tunnel, which then carries the login in place of the
// session cipher; without a provider the step fails with its refusal.
TEST_F(TcJobTest, PlainConnectionTakesTheSecureTunnel) {
    m_pModel->InstallSSLProvider(nullptr);
    ASSERT_TRUE(Serve({"--site=*,mode=3,starttls"}, 1, 2));
    CTcClient* pBare = NewClient();
    Done bare = Session(pBare, kTcJobLogin);
    EXPECT_EQ(bare.nCode, kTcCodeTunnel);
    EXPECT_EQ(bare.text, "ssl not support");
    EXPECT_TRUE(Commands(kServerInfoCommand).empty());
    m_pModel->InstallSSLProvider(&m_provider);

    ASSERT_TRUE(Serve({"--site=*,mode=3,starttls,sw=000"}, 1, 2));
    CTcClient* pClient = LoggedIn();
    CTcPeer* pPeer = pClient->GetTcPeer();
    ASSERT_NE(pPeer, nullptr);
    EXPECT_EQ(pPeer->GetTunnelMode(), 3);
    pPeer->Release(nullptr, 0);
    std::vector<peer::JournalEntry> login = Commands(kLoginCommand);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(static_cast<BYTE>(login[0].header[0]) >> 5, 0);
}

const CTcParameterSet& Fields20() {
    static CTcParameterSet* s_pSet = [] {
        auto* pSet = new CTcParameterSet();
        for (WORD c = 0; c < 20; ++c)
            pSet->SetString(static_cast<WORD>(2001 + c), ("v" + std::to_string(c)).c_str(), FALSE);
        return pSet;
    }();
    return *s_pSet;
}

DWORD At32(const std::string& s, size_t n) {
    const auto* p = reinterpret_cast<const BYTE*>(s.data()) + n;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Function, simple and raw calls as the server received them, paged calls
// followed to their end, and the server's refusals with their error types.
std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items(1);
    for (char ch : text) {
        if (ch == ';') {
            items.emplace_back();
        } else {
            items.back() += ch;
        }
    }
    return items;
}

// The terminal describes itself in field 1235 of the login and of the
// session exchange (112), not of other calls, while the owner allows it;
// text item 1 stands for the whole text. The extra identity (text item 6)
// goes with the same calls whatever the owner said, the build text (item 5)
// with every request.
TEST_F(TcJobTest, MachineInfoTravelsWithTheLogin) {
    struct Case {
        BYTE cMachineInfo;
        const char* pszItem1;
        bool bSent;
        const char* pszExtra;
    };
    const Case cases[] = {{0, "", true, "extra-id-on"},
                          {0, "given terminal text", true, ""},
                          {1, "", false, "extra-id-off"}};
    constexpr char kBuild[] = "qim-build-42";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cMachineInfo) << " '" << c.pszItem1 << "'");
        ASSERT_TRUE(Serve({}));
        m_pModel->Options().cMachineInfo = c.cMachineInfo;
        CTcClient* pClient = NewClient();
        pClient->SetTextItem(1, c.pszItem1);
        pClient->SetTextItem(5, kBuild);
        pClient->SetTextItem(6, c.pszExtra);
        pClient->SetMachineInfoItems("{\"OSVer\":\"qim-os\",\"CpuId\":null}");
        Done done = Session(pClient, kTcJobLogin);
        ASSERT_EQ(done.nType, 0) << done.text;
        char szInfo[1024];
        pClient->GetMachineInfo(nullptr, szInfo, sizeof(szInfo));
        if (c.pszItem1[0] != '\0') {
            EXPECT_STREQ(szInfo, c.pszItem1);
        } else {
            const std::vector<std::string> items = SplitItems(szInfo);
            ASSERT_EQ(items.size(), 29u) << szInfo;
            EXPECT_EQ(items[0], "127.0.0.1");
            EXPECT_EQ(items[5], m_pModel->TerminalIdentity().szCpuId);
            EXPECT_EQ(items[6], "qim-os");
            EXPECT_NE(items[22].find("127.0.0.1"), std::string::npos);
        }
        std::vector<peer::JournalEntry> login = Commands(kLoginCommand);
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(login[0].body.find(szInfo) != std::string::npos, c.bSent);
        EXPECT_NE(login[0].body.find(kBuild), std::string::npos);
        const bool bExtra = c.pszExtra[0] != '\0';
        if (bExtra) {
            EXPECT_NE(login[0].body.find(c.pszExtra), std::string::npos);
        }
        // A function of type 1 that registers the terminal carries it too.
        CTcParameterSet quote;
        quote.SetString(3001, "600000", FALSE);
        EXPECT_EQ(Call(pClient, 1, 800, &quote).nType, 0);
        for (const peer::JournalEntry& entry : Commands(kFunctionCallCommand)) {
            const WORD wFunc = FunctionOf(entry);
            SCOPED_TRACE(wFunc);
            EXPECT_EQ(entry.body.find(szInfo) != std::string::npos,
                      c.bSent && (wFunc == 112 || wFunc == 800));
            if (wFunc == 800) {
                EXPECT_NE(entry.body.find(kBuild), std::string::npos);
            }
            if (bExtra) {
                EXPECT_EQ(entry.body.find(c.pszExtra) != std::string::npos,
                          wFunc == 112 || wFunc == 800);
            }
        }
    }
    m_pModel->Options().cMachineInfo = 0;

    // Without a connection the connection's items are empty.
    CTcClient* pIdle = NewClient();
    char szInfo[1024];
    const std::vector<std::string> items =
        SplitItems(pIdle->GetMachineInfo(nullptr, szInfo, sizeof(szInfo)));
    ASSERT_EQ(items.size(), 29u);
    for (size_t n : {0, 12, 22, 25})
        EXPECT_EQ(items[n], "") << n;
    EXPECT_EQ(items[1], m_pModel->TerminalIdentity().szComputerName);
}

TEST_F(TcJobTest, CallsOfEveryKind) {
    ASSERT_TRUE(Serve({"--paged=450,pid", "--error-flags=5", "--fail=1300:code"}));
    CTcClient* pClient = LoggedIn();

    // A function call of 20 fields: 50 rows back, the request as built.
    Done call = Call(pClient, 0, 1200, &Fields20());
    EXPECT_EQ(call.nType, 0) << call.text;
    EXPECT_EQ(call.pJob->Result().GetRowCount(), 50);
    ASSERT_TRUE(call.pJob->Result().MoveTo(49));
    char szValue[64];
    EXPECT_STREQ(call.pJob->Result().GetItemValue(2020, szValue, sizeof(szValue)), "v19");
    peer::JournalEntry request = Commands(kFunctionCallCommand).back();
    ASSERT_EQ(request.option.size(), kFunctionOption);
    const auto* pOption = reinterpret_cast<const BYTE*>(request.option.data());
    EXPECT_EQ(pOption[0], 0);
    EXPECT_EQ(pOption[1], 0);
    EXPECT_EQ(FunctionOf(request), 1200);
    EXPECT_EQ(At32(request.option, 4), kBranchId);  // the login branch
    EXPECT_NE(At32(request.option, 18), 0u);        // the request serial
    EXPECT_EQ(request.option.substr(24), std::string(3, '\0'));
    ASSERT_GE(request.body.size(), 5u);
    const DWORD dwLength = At32(request.body, 0);
    EXPECT_EQ(request.body.size(), 4 + dwLength);
    EXPECT_EQ(request.body.back(), '\0');
    EXPECT_NE(request.body.find("v19"), std::string::npos);
    EXPECT_EQ(static_cast<BYTE>(request.header[0]) >> 5, SKEPB_SESSION);

    // Pages of 200 with "P" identifiers to the page without rows.
    const size_t nBefore = Commands(kFunctionCallCommand).size();
    Done paged = Call(pClient, 0, 1122, nullptr);
    EXPECT_EQ(paged.nType, 0) << paged.text;
    EXPECT_EQ(paged.pJob->Result().GetRowCount(), 450);
    EXPECT_EQ(Commands(kFunctionCallCommand).size() - nBefore, 4u);

    // A simple call reads with the login dictionary; outside the login it
    // goes only with the check of the login phase skipped.
    Done early = Call(pClient, 0, 100, nullptr, kTcFlagSimple);
    EXPECT_EQ(early.nCode, kTcCodeStale);
    EXPECT_EQ(early.text, kTcTextBusy);
    Done simple = Call(pClient, 0, 100, nullptr, kTcFlagSimple | kTcFlagNoStateCheck);
    EXPECT_EQ(simple.nType, 0) << simple.text;
    std::vector<peer::JournalEntry> simples = Commands(kSimpleCallCommand);
    ASSERT_EQ(simples.size(), 1u);
    EXPECT_EQ(simples[0].option.size(), kSimpleOption);
    EXPECT_EQ(At32(simples[0].body, 0) + 4, simples[0].body.size());

    // A raw call goes out byte for byte; an unknown command is answered
    // with 4200, whose flags join the session's.
    CTcParameterSet raw;
    raw.SetRawBody("raw body bytes", 14);
    Done rawCall = Call(pClient, 0, 5555, &raw, kTcFlagRaw);
    EXPECT_EQ(rawCall.nType, kTcErrServer);
    EXPECT_EQ(rawCall.nCode, kUnknownCode);
    EXPECT_EQ(rawCall.text, "unknown command");
    EXPECT_EQ(pClient->GetSessionFlags() & 5, 5);
    // A function the server has no answer for: its GBK text comes through
    // whole, also when the model reads another Chinese code page.
    for (DWORD dwCodePage : {936u, 950u}) {
        SCOPED_TRACE(dwCodePage);
        m_pModel->Options().dwLanguageCodePage = dwCodePage;
        Done unknown = Call(pClient, 0, 1400, nullptr);
        EXPECT_EQ(unknown.nType, kTcErrServer);
        EXPECT_EQ(unknown.nCode, kUnknownCode);
        EXPECT_EQ(unknown.text, kUnknownFunctionText);
    }
    m_pModel->Options().dwLanguageCodePage = 936;
    std::vector<peer::JournalEntry> raws = Commands(5555);
    ASSERT_EQ(raws.size(), 1u);
    EXPECT_EQ(raws[0].body, std::string("\x0e\0\0\0raw body bytes", 18));

    struct Case {
        const char* pszName;
        BYTE cType;
        WORD wFunc;
        DWORD dwFlags;
        int nType, nCode;
    };
    const Case cases[] = {
        {"negative return code", 0, 1300, 0, kTcErrReturnCode, kFailReturnCode},
        {"no dictionary of the type", 4, 1200, 0, kTcErrClient, kTcCodeNoDict},
        {"type beyond the dictionaries", 9, 1200, 0, kTcErrClient, kTcCodeNoDict},
        {"no such request structure", 0, 4444, 0, kTcErrClient, kTcCodeNoDict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Done done = Call(pClient, c.cType, c.wFunc, nullptr, c.dwFlags);
        EXPECT_EQ(done.nType, c.nType) << done.text;
        EXPECT_EQ(done.nCode, c.nCode) << done.text;
    }
}

// A centre's long refusal (4,023 bytes of GBK) reaches the caller with 1022
// bytes, cut between two characters rather than inside the 512th.
TEST_F(TcJobTest, LongRefusalIsCutBetweenCharacters) {
    std::string utf8, gbk;
    for (int i = 0; i < 2011; ++i) {
        utf8 += "\u4e2d";
        gbk += "\xd6\xd0";
    }
    ASSERT_TRUE(Serve({"--query-refuse=1200:" + utf8 + "A"}));
    CTcClient* pClient = LoggedIn();
    Done call = Call(pClient, 0, 1200, &Fields20());
    EXPECT_EQ(call.nType, kTcErrReturnNo);
    EXPECT_LT(call.nCode, 0);
    EXPECT_EQ(call.text.size(), 1022u);
    EXPECT_TRUE(call.text == gbk.substr(0, 1022));
}

// A call refused by the client's state, and an answer that arrives after
// the client started another connection.
TEST_F(TcJobTest, StateRefusalsAndStaleAnswers) {
    ASSERT_TRUE(Serve({}));
    CTcClient* pClient = LoggedIn();
    {
        // The answer waits for the client lock while the connection serial
        // moves on.
        CAutoLock lock(pClient->GetClientLock());
        CTcJob* pJob = new CTcJob(pClient, 0, 0, 1200, SKEPJOB_SYNC, &Fields20(), 0, 0);
        m_jobs.emplace_back(pJob, [](CTcJob* p) { p->Release(nullptr, 0); });
        for (int i = 0; i < 500 && Commands(kFunctionCallCommand).size() < 4; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pClient->NextConnectionSerial();
    }
    Done stale = Finish(m_jobs.back().release());
    EXPECT_EQ(stale.nCode, kTcCodeStale);
    EXPECT_EQ(stale.text, kTcTextStale);
    EXPECT_TRUE(stale.pJob->IsStale());
    EXPECT_EQ(pClient->GetState(), kTcStateLoggedIn);

    // Logged out: a strict call reports the state's text; with the flag
    // that skips the check it still needs a connection.
    Done logout = Session(pClient, kTcJobLogout);
    EXPECT_EQ(logout.nType, 0);
    Done refused = Call(pClient, 0, 1200, &Fields20(), kTcFlagOwnJob);
    EXPECT_EQ(refused.nCode, kTcCodeStale);
    EXPECT_EQ(refused.text, TcStateRefusalText(kTcStateLoggedOut));
    Done again = Session(pClient, kTcJobLogin);
    EXPECT_EQ(again.nType, 0) << again.text;
    Done twice = Session(pClient, kTcJobLogin);
    EXPECT_EQ(twice.nCode, kTcCodeStale);
    EXPECT_EQ(twice.text, kTextNotLoggedOut);
    EXPECT_EQ(pClient->GetState(), kTcStateLoggedIn);
}

// The logout closes its peer and completes before that peer's end arrives:
// a login started at once must not be taken for a connection lost while busy.
TEST_F(TcJobTest, LoginRightAfterLogout) {
    ASSERT_TRUE(Serve({}));
    CTcClient* pClient = LoggedIn();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Session(pClient, kTcJobLogout).nType, 0);
        Done login = Session(pClient, kTcJobLogin);
        ASSERT_EQ(login.nType, 0) << login.text;
        ASSERT_EQ(pClient->GetState(), kTcStateLoggedIn);
    }
}

// Reconnect 5 -> 0 with event 3; a failing one 5 -> 8 with event 4; a close
// of this client takes it to 3 without a reconnect.
TEST_F(TcJobTest, ReconnectAndClose) {
    ASSERT_TRUE(Serve({}));
    CTcClient* pClient = LoggedIn();
    pClient->Disconnect();
    for (int i = 0; i < 500 && pClient->GetState() != kTcStateClosed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(pClient->GetState(), kTcStateClosed);
    EXPECT_TRUE(ClientEvents::Get().Of(5).empty());  // no reconnect was started

    Done reconnect = Session(pClient, kTcJobReconnect);
    EXPECT_EQ(reconnect.nType, 0) << reconnect.text;
    EXPECT_EQ(pClient->GetState(), kTcStateLoggedIn);
    ASSERT_EQ(ClientEvents::Get().Of(3).size(), 1u);
    std::vector<peer::JournalEntry> login = Commands(kLoginCommand);
    ASSERT_EQ(login.size(), 2u);

    pClient->Disconnect();
    for (int i = 0; i < 500 && pClient->GetState() != kTcStateClosed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_server.reset();
    Done failed = Session(pClient, kTcJobReconnect);
    EXPECT_NE(failed.nType, 0);
    EXPECT_EQ(pClient->GetState(), kTcStateReconnectFailed);
    std::vector<ClientEvents::Event> events = ClientEvents::Get().Of(4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].a, 1);  // this failure counted
    EXPECT_EQ(events[0].b, 0);  // the limit of 3 not reached
}

// Events of the model's event callback: number and the two values.
class JobEvents {
public:
    static JobEvents& Get() {
        static JobEvents s_events;
        return s_events;
    }
    static int Hook(CTcCliModel*, void*, int nEvent, DWORD, const TcEventArgs* pArgs) {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        if (nEvent != 3) return 0;
        Get().m_pushed.push_back({pArgs->anValues[0], pArgs->anValues[1]});
        auto* pJob = static_cast<CTcJob*>(const_cast<void*>(pArgs->pRecord));
        if (pJob->GetErrType() == 0) Get().m_nRows = pJob->Result().GetRowCount();
        return 0;
    }
    std::vector<std::pair<long long, long long>> Pushed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pushed;
    }
    int Rows() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nRows;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushed.clear();
        m_nRows = -1;
    }

private:
    int m_nRows = -1;
    std::mutex m_mutex;
    std::vector<std::pair<long long, long long>> m_pushed;
};

// A function answer the server pushes (4302) becomes a job of its own for
// the model's event callback; a block without data is refused in it.
TEST_F(TcJobTest, PushedAnswerJob) {
    ASSERT_TRUE(Serve({}));
    JobEvents::Get().Clear();  // a repeated run starts without the last pushes
    m_pModel->SetEventCallback(&JobEvents::Hook, 0);
    CTcClient* pClient = LoggedIn();
    CTcPeer* pPeer = pClient->GetTcPeer();
    ASSERT_NE(pPeer, nullptr);
    for (const char* pszBody : {"go", "short", "rows"}) {
        SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, 4302, 3, 0, TcCipherKind::kPlain);
        ASSERT_NE(pTrans, nullptr);
        std::memcpy(pTrans->m_pReqMsg->m_pBuf + 12, pszBody, std::strlen(pszBody));
        pTrans->m_pReqMsg->nLength = 12 + static_cast<DWORD>(std::strlen(pszBody));
        pTrans->wFlags = SKEPF_NO_ANSWER;
        pPeer->SendRequest(pTrans, pClient);
    }
    for (int i = 0; i < 500 && JobEvents::Get().Pushed().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::pair<long long, long long>> pushed = JobEvents::Get().Pushed();
    ASSERT_EQ(pushed.size(), 3u);
    // The I/O threads may hand the three over in any order.
    std::sort(pushed.begin(), pushed.end());
    EXPECT_EQ(pushed[0].first, 0) << pushed[0].second;  // the row read with the function table
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(pushed[i].first, kTcErrClient);
        EXPECT_EQ(pushed[i].second, kTcCodeBadLength);
    }
    EXPECT_EQ(JobEvents::Get().Rows(), 1);
    pPeer->Release(nullptr, 0);
}

// A reconnect in single mode starts from the last site; after failed
// reconnects the site probe mode moves it on (3: the next one).
TEST_F(TcJobTest, ReconnectMovesToTheNextSite) {
    ASSERT_TRUE(Serve({}, 3));
    const DWORD dwMode = m_pModel->Options().dwSiteProbeMode;
    m_pModel->Options().dwSiteProbeMode = 3;
    struct Case {
        bool bFailedBefore;
        DWORD dwSite;
    };
    for (const Case& c : {Case{false, 3}, Case{true, 1}}) {
        CTcClient* pClient = NewClient();
        pClient->SetLastSiteIndex(2);
        if (c.bFailedBefore) pClient->SetState(kTcStateReconnectFailed);
        if (!c.bFailedBefore) pClient->SetState(kTcStateLost);
        Done done = Session(pClient, kTcJobReconnect);
        EXPECT_EQ(done.nType, 0) << done.text;
        EXPECT_EQ(done.pJob->GetJobLong(0), c.dwSite);
        EXPECT_EQ(pClient->GetLastSiteIndex(), static_cast<int>(c.dwSite) - 1);
    }
    m_pModel->Options().dwSiteProbeMode = dwMode;
}

// The heartbeat request: 17 bytes with the branch, the session value and
// the configuration value; its answer ends the job.
TEST_F(TcJobTest, HeartBeat) {
    ASSERT_TRUE(Serve({}));
    CTcClient* pClient = LoggedIn();
    Done beat = Session(pClient, kTcJobHeartBeat);
    EXPECT_EQ(beat.nType, 0) << beat.text;
    std::vector<peer::JournalEntry> beats = Commands(kHeartBeatCommand);
    ASSERT_EQ(beats.size(), 1u);
    ASSERT_EQ(beats[0].body.size(), kHeartBeatBody);
    EXPECT_EQ(At32(beats[0].body, 0), kBranchId);
    EXPECT_EQ(At32(beats[0].body, 4), kSessionValue);
    EXPECT_EQ(At32(beats[0].body, 8), kDictInfoValue20);
    EXPECT_EQ(beats[0].body.substr(12), std::string(5, '\0'));
}

// The heartbeat rule on the session's own clock: an idle connection sends
// 3001, and a peer that stays silent for twice the interval and a second is
// closed (reason 21), which counts as a loss. The login runs at the default
// interval, so that a slow login is never taken for silence; the short
// interval starts once logged in, with the time-out held off until the
// peer has seen a 3001 (on a busy machine one timer tick could otherwise
// both queue the heartbeat and close the link). The lost state is read from
// the client's events: the model's periodic retry may already have moved the
// client on to a reconnect.
TEST_F(TcJobTest, SilentPeerIsClosedByTheHeartBeatRule) {
    ASSERT_TRUE(Serve({"--silent-heartbeat"}));
    CTcClient* pClient = LoggedIn();
    ASSERT_EQ(pClient->GetState(), kTcStateLoggedIn);
    m_pModel->Options().cNoTimeout = 1;
    m_pModel->Options().dwHeartBeatInterval = 1;
    for (int i = 0; i < 400 && Commands(kHeartBeatCommand).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(Commands(kHeartBeatCommand).empty()) << "no 3001 on an idle connection";
    EXPECT_TRUE(ClientEvents::Get().Of(1).empty()) << "closed with the time-out held off";
    m_pModel->Options().cNoTimeout = 0;
    std::vector<ClientEvents::Event> lost = ClientEvents::Get().WaitFor(1, 20000);
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(lost[0].a, 2);   // close kind
    EXPECT_EQ(lost[0].b, 21);  // the heartbeat rule
    bool bLost = false;
    for (const ClientEvents::Event& e : ClientEvents::Get().Of(0))
        bLost = bLost || (e.a == kTcStateLoggedIn && e.b == kTcStateLost);
    EXPECT_TRUE(bLost);
    // The ticks also gave the protected store a new layout; the secrets stay.
    EXPECT_TRUE(pClient->CheckPassword(kPassword));
    m_pModel->Options().dwHeartBeatInterval = 20;
}

}  // namespace

namespace {

// The score of a probe: usage by band, the delay weighed against it, the
// allowance taken off the delay and the two weights.
TEST(TcProbeMetricTest, Table) {
    struct Case {
        DWORD dwNet, dwBack, dwCur, dwMax, dwWeights, dwMetric;
    };
    const Case cases[] = {
        {50, 0, 50, 100, 0, 50 + 45},
        {30, 20, 85, 100, 0, 170 + 40},  // 81 to 90: twice the usage, 8 x the delay part
        {50, 0, 95, 100, 0, 285 + 35},
        {20, 0, 10, 100, 30 << 8, 10},  // the allowance eats the delay
        {50, 0, 50, 100, 150, 0},       // W1 above 100 counts as 100
        {50, 0, 50, 100, 50 << 16, 47},
        {0, 0, 0, 0, 0, 0},  // a maximum of 0 counts as 1
        {0, 0, 3, 0, 0, 900},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TcProbeMetric(c.dwNet, c.dwBack, c.dwCur, c.dwMax, c.dwWeights), c.dwMetric)
            << c.dwNet << " " << c.dwCur << "/" << c.dwMax << " w " << c.dwWeights;
    }
}

}  // namespace
