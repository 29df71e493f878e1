// Trading calls through the engine: the "CT_5X" client's trading session
// and the trading call jobs, run through the engine's queues against
// trading_peer over loopback.
#include "net/engine/families/TATc50Jobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/families/TAClient5X.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcParameterSet.h"
#include "tests/net/engine/JobFields.h"
#include "tests/net/engine/ProgramFolder.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerMix.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradingPeer.h"

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace tradingpeer;
using namespace jobfields;

namespace {

constexpr int kBroker = 8001;
constexpr int kCodeNoTcApi = 10003;
constexpr char kTextNoTcApi[] = "TCAPI \xc3\xbb\xd3\xd0\xc6\xf4\xd3\xc3";  // TCAPI 没有启用
constexpr WORD kFields20Call = 1200;
constexpr WORD kPagedQuery = 1122;

DWORD At32(const std::string& s, size_t n) {
    const auto* p = reinterpret_cast<const BYTE*>(s.data()) + n;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

WORD FunctionOf(const peer::JournalEntry& entry) {
    const auto* p = reinterpret_cast<const BYTE*>(entry.option.data());
    return static_cast<WORD>(p[2] | (p[3] << 8));
}

void SetFields20(IJob* pJob) {
    for (int c = 0; c < 20; ++c)
        pJob->Set("ParamString", 2001 + c, ("v" + std::to_string(c)).c_str(), 0);
}

class Tc50Test : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRegistry = clibGetRegistryDir();
        m_savedShared = clibGetSharedDir();
        ASSERT_EQ(mkdir((m_dir / "registry").c_str(), 0700), 0);
        clibSetRegistryDir((m_dir / "registry/").c_str());
        clibSetSharedDir((m_dir / "shared/").c_str());
        ASSERT_EQ(mkdir((m_dir / "home").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_dir / "home/Certificate").c_str(), 0700), 0);
        // The trading servers' keys are checked against the broker's root.
        std::string root = ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx");
        ASSERT_FALSE(root.empty());
        ASSERT_TRUE(ScratchDir::Write(
            m_dir / ("home/Certificate/" + std::to_string(kBroker) + ".pfx"), root));
    }
    void TearDown() override {
        Stop();
        clibSetRegistryDir(m_savedRegistry.c_str());
        clibSetSharedDir(m_savedShared.c_str());
    }

    // The peer (every site allowing the session cipher) and an engine with
    // one "CT_5X" client of its cluster.
    void Start(std::vector<std::string> options, const std::string& extra = "",
               bool bTcApi = true) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        options.insert(options.begin(), "--site=*,mode=1,sw=100");
        options.push_back(std::string("--packet-key=") + szKey);
        m_pPeer = std::make_unique<TradingPeer>();
        ASSERT_TRUE(m_pPeer->Start(options));
        const std::string config = Config(extra, bTcApi, m_tcApi);
        m_pFacade =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pDefault = m_pFacade->QueryJobQueue(nullptr);
        NewClient();
    }
    // A fresh "CT_5X" client of the cluster in place of the last one.
    void NewClient() {
        if (m_pClient != nullptr) m_pClient->Release();
        m_pClient = m_pFacade->CreateClient("CT_5X", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_p5X = dynamic_cast<CTAClient5X*>(m_pClient);
        ASSERT_NE(m_p5X, nullptr);
        m_pClient->Set("HaveBalance", 1);
        m_pClient->Set("QSID", kBroker, "qim broker");
    }
    // The engine configuration with its TCAPI element (more attributes in
    // tcApi) and the peer's cluster.
    std::string Config(const std::string& extra, bool bTcApi, const std::string& tcApi) const {
        const std::string folders = m_bNoHome ? std::string()
                                              : " HomePath=\"" + (m_dir / "home") +
                                                    "\" WorkPath=\"" + (m_dir / "work") + "\"";
        return "<TAEngine>" + extra + "<TCAPI Enable=\"" + (bTcApi ? "1" : "0") + "\"" + folders +
               tcApi +
               "/><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"trade\" "
               "Addr=\"127.0.0.1\" Port=\"" +
               std::to_string(m_pPeer->Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
    }
    void Stop() {
        for (IJob* pJob : m_jobs)
            pJob->Release();
        m_jobs.clear();
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->ClearupEx();
            ReleaseQueuedJobs(m_pDefault);
            m_pFacade->Release();
        }
        if (m_pPeer != nullptr) m_pPeer->Stop();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pDefault = nullptr;
        m_pFacade = nullptr;
        m_p5X = nullptr;
    }
    int Open() {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_Open", 0, 0, nullptr, m_pSync);
        if (pJob == nullptr) return -1;
        pJob->Execute();
        int n = ErrCode(pJob);
        pJob->Release();
        return n;
    }
    // A trading call job made (the fixture releases it), filled and not run.
    IJob* Make(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, pszClass, 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr) << pszClass;
        if (pJob == nullptr) return nullptr;
        m_jobs.push_back(pJob);
        if (setup) setup(pJob);
        return pJob;
    }
    // Waits for the job in the default queue, where every trading call job
    // ends whatever queue it was made with; other jobs there are dropped.
    bool Wait(IJob* pJob) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            int nError = 0;
            IJob* pDone = m_pDefault->GetQueuedCompletionJob(200, &nError);
            if (pDone == nullptr) continue;
            pDone->Release();
            if (pDone == pJob) return true;
        }
        return false;
    }
    IJob* Run(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = Make(pszClass, setup);
        if (pJob == nullptr) return nullptr;
        pJob->Execute();
        EXPECT_TRUE(Wait(pJob)) << pszClass;
        return pJob;
    }
    IJob* Login(const std::function<void(IJob*)>& more = nullptr) {
        return Run("CTAJob_TC50_Login", [&](IJob* pJob) {
            pJob->Set("ParamString", 120, kAccount, 0);
            pJob->Set("ParamString", 134, kPassword, 1);
            pJob->Set("ParamInt", 125, 0);
            if (more) more(pJob);
        });
    }
    std::vector<peer::JournalEntry> Requests(WORD wCommand) {
        std::vector<peer::JournalEntry> found;
        for (const peer::JournalEntry& e : m_pPeer->Journal())
            if (e.Command() == wCommand) found.push_back(e);
        return found;
    }
    std::vector<WORD> Commands() {
        std::vector<WORD> found;
        for (const peer::JournalEntry& e : m_pPeer->Journal())
            found.push_back(e.Command());
        return found;
    }

    ScratchDir m_dir;
    std::string m_savedRegistry, m_savedShared;
    bool m_bNoHome = false;  // the trading interface without home or work folder
    std::string m_tcApi;     // more attributes of the TCAPI element
    std::unique_ptr<TradingPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    IJobQueue* m_pDefault = nullptr;
    IClient* m_pClient = nullptr;
    CTAClient5X* m_p5X = nullptr;
    std::vector<IJob*> m_jobs;
};

// The whole login through the engine's queues: load query, 3002, 3005 and
// 3006 under the session key, the login queries, the session logged in.
TEST_F(Tc50Test, LoginRunsTheWholeSequence) {
    Start({});
    ASSERT_EQ(Open(), 0);
    IJob* pLogin = Login();
    ASSERT_EQ(ErrType(pLogin), 0) << ErrCode(pLogin) << " " << ErrText(pLogin);
    const char* pszClass = nullptr;
    pLogin->Get("ObjClsName", &pszClass);
    EXPECT_STREQ(pszClass, "CTAJob_TC50_Login");
    CTcClient* pTc = m_p5X->GetTcClient();
    ASSERT_NE(pTc, nullptr);
    EXPECT_EQ(pTc->GetState(), kTcStateLoggedIn);
    EXPECT_STREQ(pTc->LoginValues().szLoginText, kLoginText);
    std::vector<WORD> order = Commands();
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], kSiteLoadCommand);
    EXPECT_EQ(order[1], kServerInfoCommand);
    EXPECT_EQ(order[2], kKeyExchangeCommand);
    EXPECT_EQ(order[3], kLoginCommand);
    std::vector<peer::JournalEntry> login = Requests(kLoginCommand);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(static_cast<BYTE>(login[0].header[0]) >> 5, SKEPB_SESSION);
    EXPECT_EQ(login[0].body.find(kPassword), std::string::npos);
}

// The trading model's two safety checks are settings of the configuration's
// TCAPI element: on by default, each refusal naming its setting; only an
// explicit "0", "NO" or "FALSE" turns one off, and the login then goes
// through against a centre that does not sign its key, or one that keys no
// session cipher. Neither setting stands in for the other.
TEST_F(Tc50Test, SafetyChecksAreSettingsOfTheTcApiElement) {
    struct Case {
        const char* pszName;
        std::string tcApi;
        const char* pszCentre;  // what the centre lacks
        int nCode;              // 0: logged in
        const char* pszSetting;
    } const cases[] = {
        {"unsigned key", "", "--info=nosig", kTcCodeNoSignature, kTcSettingVerifyServerKey},
        {"unsigned key, mistyped value", " VerifyServerKey=\"off\"", "--info=nosig",
         kTcCodeNoSignature, kTcSettingVerifyServerKey},
        {"unsigned key, other setting off", " RequireSecureChannel=\"0\"", "--info=nosig",
         kTcCodeNoSignature, kTcSettingVerifyServerKey},
        {"unsigned key, check off", " VerifyServerKey=\"0\"", "--info=nosig", 0, nullptr},
        {"no session cipher", "", "--site=*,sw=000", kTcCodeClearCredentials,
         kTcSettingSecureChannel},
        {"no session cipher, other setting off", " VerifyServerKey=\"false\"", "--site=*,sw=000",
         kTcCodeClearCredentials, kTcSettingSecureChannel},
        {"no session cipher, check off", " RequireSecureChannel=\"NO\"", "--site=*,sw=000", 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_tcApi = c.tcApi;
        Start({c.pszCentre});
        ASSERT_EQ(Open(), 0);
        IJob* pLogin = Login();
        if (c.nCode == 0) {
            EXPECT_EQ(ErrType(pLogin), 0) << ErrCode(pLogin) << " " << ErrText(pLogin);
            EXPECT_EQ(m_p5X->GetTcClient()->GetState(), kTcStateLoggedIn);
            EXPECT_EQ(Requests(kLoginCommand).size(), 1u);
        } else {
            EXPECT_EQ(ErrType(pLogin), kTcErrClient);
            EXPECT_EQ(ErrCode(pLogin), c.nCode);
            const std::string text = ErrText(pLogin);
            EXPECT_EQ(text,
                      c.nCode == kTcCodeNoSignature ? kTcTextNoSignature : kTcTextClearCredentials);
            EXPECT_NE(text.find(std::string(kTcSettingsElement) + " " + c.pszSetting),
                      std::string::npos)
                << text;
            // Refused before the account and its password left.
            EXPECT_TRUE(Requests(kLoginCommand).empty());
        }
        Stop();
    }
    m_tcApi.clear();
}

// "ConfigXml" carries the owner's choice to the running model, for the next
// login (each on a client of its own); a text without the attributes turns
// the checks on again.
TEST_F(Tc50Test, ConfigXmlSwitchesTheChecksOfTheRunningModel) {
    Start({"--info=nosig"});
    const TcModelOptions& opts = m_p5X->GetTcClient()->GetCliModel()->Options();
    auto apply = [&](const std::string& tcApi) {
        const std::string config = Config("", true, tcApi);
        m_pFacade->Set("ConfigXml", config.c_str(), static_cast<int>(config.size()));
    };
    struct Step {
        std::string tcApi;
        BYTE cVerify, cAllowClear;
        int nCode;
    } const steps[] = {
        {"", 1, 0, kTcCodeNoSignature},
        {" VerifyServerKey=\"0\" RequireSecureChannel=\"0\"", 0, 1, 0},
        {"", 1, 0, kTcCodeNoSignature},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tcApi);
        apply(step.tcApi);
        EXPECT_EQ(opts.cVerifyServerKey.load(), step.cVerify);
        EXPECT_EQ(opts.cAllowClearCredentials.load(), step.cAllowClear);
        NewClient();
        ASSERT_EQ(Open(), 0);
        IJob* pLogin = Login();
        EXPECT_EQ(ErrCode(pLogin), step.nCode) << ErrText(pLogin);
    }
}

// The transaction range ends the login at a hook: at 2 right after the key
// exchange (no login request), at 14 after the login queries.
// With no home, work or registry folder the trading model's files go to the
// user's own data folder (where the broker's root then lies); nothing is
// written beside the program.
TEST_F(Tc50Test, AnEmptyHomeWritesNothingBesideTheProgram) {
    ASSERT_EQ(mkdir((m_dir / "users").c_str(), 0700), 0);
    EmptyHomeDirs dirs(m_dir / "users/");
    ASSERT_EQ(rename((m_dir / "home/Certificate").c_str(), (m_dir / "users/Certificate").c_str()),
              0);
    const auto before = ProgramFolder::Snapshot();
    m_bNoHome = true;
    Start({});
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(ErrType(Login()), 0);
    Stop();
    EXPECT_EQ(ProgramFolder::Snapshot(), before);
}

TEST_F(Tc50Test, TransactionRangeEndsTheLoginEarly) {
    struct Case {
        int nLast;
        size_t nLogins;
    } const cases[] = {{2, 0}, {14, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLast);
        Start({});
        ASSERT_EQ(Open(), 0);
        m_pClient->Set("InitQueryOn", 1);
        IJob* pLogin = Login([&](IJob* pJob) { pJob->Set("TransRang", 0, c.nLast); });
        EXPECT_EQ(ErrType(pLogin), 0) << ErrText(pLogin);
        EXPECT_EQ(ErrCode(pLogin), 0);
        EXPECT_EQ(Requests(kServerInfoCommand).size(), 1u);
        EXPECT_EQ(Requests(kKeyExchangeCommand).size(), 1u);
        EXPECT_EQ(Requests(kLoginCommand).size(), c.nLogins);
        std::vector<WORD> functions;
        for (const peer::JournalEntry& e : Requests(kFunctionCallCommand))
            functions.push_back(FunctionOf(e));
        EXPECT_EQ(functions,
                  c.nLogins != 0 ? (std::vector<WORD>{112, 1122, 908}) : std::vector<WORD>{});
        Stop();
    }
}

// Function, paged, simple and raw calls through the engine, as the server
// received them.
TEST_F(Tc50Test, CallsOfEveryClass) {
    Start({"--paged=450,pid"});
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(ErrType(Login()), 0);

    IJob* pCall = Run("CTAJob_TC50_FuncCall", [](IJob* pJob) {
        pJob->Set("FuncID", kFields20Call);
        pJob->Set("FuncType", 0);
        SetFields20(pJob);
    });
    ASSERT_EQ(ErrType(pCall), 0) << ErrText(pCall);
    EXPECT_EQ(ErrCode(pCall), 0);
    int nRows = 0;
    pCall->Get("ResultSetRowNum", &nRows);
    EXPECT_EQ(nRows, 50);
    CIXCommon* pIX = nullptr;
    pCall->Get("ResultSet", &pIX);
    EXPECT_NE(pIX, nullptr);
    peer::JournalEntry request = Requests(kFunctionCallCommand).back();
    ASSERT_EQ(request.option.size(), kFunctionOption);
    EXPECT_EQ(FunctionOf(request), kFields20Call);
    EXPECT_EQ(At32(request.option, 4), kBranchId);
    ASSERT_GE(request.body.size(), 5u);
    EXPECT_EQ(request.body.size(), 4 + At32(request.body, 0));
    for (int c = 0; c < 20; ++c)
        EXPECT_NE(request.body.find("v" + std::to_string(c)), std::string::npos) << c;

    // Pages of 200 with "P" identifiers are merged up to the page without rows.
    const size_t nBefore = Requests(kFunctionCallCommand).size();
    IJob* pPaged =
        Run("CTAJob_TC50_MultiPageCall", [](IJob* pJob) { pJob->Set("FuncID", kPagedQuery); });
    ASSERT_EQ(ErrType(pPaged), 0) << ErrText(pPaged);
    pPaged->Get("ResultSetRowNum", &nRows);
    EXPECT_EQ(nRows, 450);
    EXPECT_EQ(Requests(kFunctionCallCommand).size() - nBefore, 4u);

    // The simple call reads with the login dictionary.
    IJob* pSimple = Run("CTAJob_TC50_SimpCall", [](IJob* pJob) { pJob->Set("FuncID", 100); });
    EXPECT_EQ(ErrType(pSimple), 0) << ErrText(pSimple);
    std::vector<peer::JournalEntry> simples = Requests(kSimpleCallCommand);
    ASSERT_EQ(simples.size(), 1u);
    EXPECT_EQ(simples[0].option.size(), kSimpleOption);
    EXPECT_EQ(At32(simples[0].body, 0) + 4, simples[0].body.size());

    // The raw call goes out byte for byte; the server's 4200 answer is its error.
    IJob* pRaw = Run("CTAJob_TC50_RawCall", [](IJob* pJob) {
        pJob->Set("FuncID", 5555);
        CTcParameterSet* pSet = nullptr;
        pJob->Get("ParamSet", &pSet);
        ASSERT_NE(pSet, nullptr);
        pSet->SetRawBody("raw body bytes", 14);
    });
    EXPECT_EQ(ErrType(pRaw), kTcErrServer);
    EXPECT_EQ(ErrCode(pRaw), kUnknownCode);
    std::vector<peer::JournalEntry> raws = Requests(5555);
    ASSERT_EQ(raws.size(), 1u);
    EXPECT_EQ(raws[0].body, std::string("\x0e\0\0\0raw body bytes", 18));
}

// An error text set on a trading job keeps 1023 bytes, a long GBK text cut
// between two characters.
TEST_F(Tc50Test, ErrInfoSetIsCutBetweenCharacters) {
    Start({});
    std::string gbk;
    for (int i = 0; i < 2011; ++i)
        gbk += "\xd6\xd0";
    const struct {
        const char* pszName;
        std::string text;
        std::string kept;
    } cases[] = {
        {"short", "refused", "refused"},
        {"ASCII", std::string(2000, 'e'), std::string(1023, 'e')},
        {"GBK ends inside", gbk, gbk.substr(0, 1022)},
        {"GBK ends whole", "A" + gbk, "A" + gbk.substr(0, 1022)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        IJob* pJob = Make("CTAJob_TC50_FuncCall");
        ASSERT_NE(pJob, nullptr);
        pJob->Set("ErrInfo", c.text.c_str());
        EXPECT_EQ(ErrText(pJob), c.kept);
    }
}

// Without a connection every class ends with 10005 and nothing is sent;
// without the trading interface every call ends with 10003.
TEST_F(Tc50Test, NoConnectionAndNoTradingInterface) {
    const char* const classes[] = {"CTAJob_TC50_Login", "CTAJob_TC50_RawCall",
                                   "CTAJob_TC50_SimpCall", "CTAJob_TC50_FuncCall",
                                   "CTAJob_TC50_MultiPageCall"};
    Start({});
    for (const char* pszClass : classes) {
        IJob* pJob = Run(pszClass);
        EXPECT_EQ(ErrType(pJob), kTAErrClient) << pszClass;
        EXPECT_EQ(ErrCode(pJob), kTACodeNotConnected) << pszClass;
        EXPECT_EQ(ErrText(pJob), kTATextNotConnected) << pszClass;
    }
    EXPECT_TRUE(m_pPeer->Journal().empty());
    Stop();

    Start({}, "", false);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(m_p5X->GetTcClient(), nullptr);
    for (const char* pszClass : classes) {
        IJob* pJob = Run(pszClass);
        EXPECT_EQ(ErrCode(pJob), kCodeNoTcApi) << pszClass;
        EXPECT_EQ(ErrText(pJob), kTextNoTcApi) << pszClass;
    }
    EXPECT_EQ(Commands(), std::vector<WORD>{kSiteLoadCommand});
}

// The engine's heartbeat sends the trading heartbeat on an open connection.
TEST_F(Tc50Test, EngineHeartBeatReachesTheServer) {
    Start({}, "<HeartBeat TimeSpan=\"1\"/>");
    ASSERT_EQ(Open(), 0);
    std::vector<peer::JournalEntry> beats;
    for (int i = 0; i < 500 && beats.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        beats = Requests(kHeartBeatCommand);
    }
    ASSERT_FALSE(beats.empty());
    EXPECT_EQ(beats[0].body.size(), kHeartBeatBody);
}

// The protocol flags of the session lose their three low bits until a load
// answer asked for the tunnel report.
TEST_F(Tc50Test, ProtocolFlagsFollowTheTunnelReport) {
    struct Case {
        const char* pszSite;
        int nFlags;
    } const cases[] = {{"--site=*,flags=0", 0xF8}, {"--site=*,flags=2", 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSite);
        Start({c.pszSite, "--login-status=0x1FE"});
        ASSERT_EQ(Open(), 0);
        ASSERT_EQ(ErrType(Login()), 0);
        int nFlags = -1;
        m_pClient->Get("ProtocolFlags", &nFlags);
        EXPECT_EQ(nFlags, c.nFlags);
        Stop();
    }
}

// Keys of the client that set the trading session.
TEST_F(Tc50Test, ClientKeysSetTheSession) {
    Start({});
    CTcClient* pTc = m_p5X->GetTcClient();
    ASSERT_NE(pTc, nullptr);
    m_pClient->Set("IdentityInfo", "dev1", "build7", 12, "6.12.1200", 0x1234, 1, 2, 1, 0, "qim",
                   "alice", "secret");
    int nType = 0, nVersion = 0;
    m_pClient->Get("ClientType", &nType);
    m_pClient->Get("ClientVer", &nVersion);
    EXPECT_EQ(nType, 12);
    EXPECT_EQ(nVersion, (6 << 8) | 12);
    EXPECT_EQ(pTc->GetClientBuild(), 1200);

    m_pClient->Set("BranchID", 0x10005);
    EXPECT_EQ(pTc->GetBranchID(), 5);
    m_pClient->Set("EntryPointID", 9);
    EXPECT_EQ(pTc->GetBranchID(), 9);
    EXPECT_EQ(m_p5X->GetIdentity()->m_wEntryPointID, 0x1234);

    m_pClient->Set("QimUName", "user-u");
    EXPECT_EQ(pTc->GetTextItem(3), "user-u");
    m_pClient->Set("FuncID_KHJY", 0x162);
    EXPECT_EQ(pTc->GetLoginFuncID(), 0x62);
    m_pClient->Set("ClientLong", 0, 77);
    EXPECT_EQ(pTc->GetOptions(), 77u);

    char szFormat[512] = "";
    m_pClient->Get("MobileMachineInfoFmt", szFormat, static_cast<int>(sizeof(szFormat)));
    EXPECT_EQ(std::string(szFormat).rfind("[MTYPE];[LocalIp];", 0), 0u);
    m_pClient->Set("MobileMachineInfo", "[MTYPE]|[OSUserName]|[OSUserName]");
    char szFilled[512] = "";
    m_pClient->Get("MobileMachineInfo", szFilled, static_cast<int>(sizeof(szFilled)));
    const std::string filled = szFilled;
    EXPECT_EQ(filled.rfind("[MTYPE]|", 0), 0u);
    EXPECT_EQ(filled.find("[OSUserName]"), std::string::npos);
}

BOOL Refuse(qim::verav::IEngine*, IClient*, void* pValue) {
    ++*static_cast<int*>(pValue);
    return FALSE;
}

BOOL Accept(qim::verav::IEngine* pEngine, IClient* pClient, void* pValue) {
    ++*static_cast<int*>(pValue);
    return pEngine != nullptr && pClient != nullptr;
}

// The server-information callback decides the server-information step.
TEST_F(Tc50Test, AfterUpdateServerInfoDecidesTheStep) {
    for (bool bAccept : {false, true}) {
        SCOPED_TRACE(bAccept);
        Start({});
        ASSERT_EQ(Open(), 0);
        int nCalls = 0;
        m_pClient->Set("AfterUpdateServerInfo", bAccept ? &Accept : &Refuse, &nCalls);
        IJob* pLogin = Login();
        EXPECT_EQ(nCalls, 1);
        if (bAccept) {
            EXPECT_EQ(ErrType(pLogin), 0) << ErrText(pLogin);
            EXPECT_EQ(Requests(kLoginCommand).size(), 1u);
        } else {
            EXPECT_EQ(ErrType(pLogin), kTcErrClient);
            EXPECT_EQ(ErrCode(pLogin), kTcCodeUnpack);
            EXPECT_TRUE(Requests(kKeyExchangeCommand).empty());
        }
        Stop();
    }
}

// A job that completed takes no second Execute or Cancel.
TEST_F(Tc50Test, CompletedJobIgnoresExecuteAndCancel) {
    Start({});
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(ErrType(Login()), 0);
    auto call = [](IJob* pJob) {
        pJob->Set("FuncID", kFields20Call);
        SetFields20(pJob);
    };
    IJob* pFirst = Run("CTAJob_TC50_FuncCall", call);
    ASSERT_EQ(ErrType(pFirst), 0);
    const size_t nCalls = Requests(kFunctionCallCommand).size();
    pFirst->Execute();
    pFirst->Cancel();
    // A later job passes the first one's messages on the same thread.
    IJob* pSecond = Run("CTAJob_TC50_FuncCall", call);
    EXPECT_EQ(ErrType(pSecond), 0);
    EXPECT_EQ(Requests(kFunctionCallCommand).size(), nCalls + 1);
    EXPECT_EQ(ErrCode(pFirst), 0);
    int nError = 0;
    EXPECT_EQ(m_pDefault->GetQueuedCompletionJob(0, &nError), nullptr);
}

std::string Body(IJob* pJob) {
    const BYTE* p = nullptr;
    int n = 0;
    pJob->Get("Body", &p, &n);
    return p != nullptr && n > 0 ? std::string(reinterpret_cast<const char*>(p), n) : "";
}

// The MOBIX forms: the request is the body's MOBIX text, the answer comes
// back as MIX text in the body, also beyond the first 64 KB; a negative
// return number keeps the server's message as it stands.
TEST_F(Tc50Test, MobixRequestsAndMixAnswers) {
    Start({});
    ASSERT_EQ(Open(), 0);
    // Before the login the session has no function dictionaries: the
    // request cannot be read and nothing is sent.
    IJob* pEarly = Run("CTAJob_TC50_Login_MOBIX", [](IJob* pJob) {
        pJob->Set("FuncID", 100);
        pJob->Set("Body", "F120=880001&F134=pw-2468", 24);
    });
    EXPECT_EQ(ErrType(pEarly), kTcErrClient);
    EXPECT_EQ(ErrCode(pEarly), 10013);
    EXPECT_TRUE(Requests(kServerInfoCommand).empty());
    ASSERT_EQ(ErrType(Login()), 0);

    std::string request;
    for (int c = 0; c < 20; ++c)
        request += (c != 0 ? "&F" : "F") + std::to_string(2001 + c) + "=m" + std::to_string(c);
    request += "\r\nF2001=second-row\r\n";
    IJob* pCall = Run("CTAJob_TC50_MOBIX", [&](IJob* pJob) {
        pJob->Set("FuncID", kFields20Call);
        pJob->Set("Body", request.data(), static_cast<int>(request.size()));
    });
    ASSERT_EQ(ErrType(pCall), 0) << ErrText(pCall);
    const std::string mix = Body(pCall);
    EXPECT_EQ(mix.rfind("0|50|", 0), 0u) << mix.substr(0, 40);
    EXPECT_NE(mix.find("m19"), std::string::npos);
    const peer::JournalEntry sent = Requests(kFunctionCallCommand).back();
    EXPECT_NE(sent.body.find("m19"), std::string::npos);
    EXPECT_EQ(sent.body.find("second-row"), std::string::npos);

    IJob* pWide = Run("CTAJob_TC50_MultiPageMOBIX", [](IJob* pJob) {
        pJob->Set("FuncID", kWideFunction);
        pJob->Set("Body", "F2001=1000", 10);
    });
    ASSERT_EQ(ErrType(pWide), 0) << ErrText(pWide);
    int nRows = 0;
    pWide->Get("ResultSetRowNum", &nRows);
    EXPECT_EQ(nRows, 1000);
    const std::string wide = Body(pWide);
    EXPECT_GT(wide.size(), 65535u);
    EXPECT_EQ(wide.size(), std::strlen(wide.c_str()));
    // The last row's values, one of them holding '%'.
    EXPECT_NE(wide.find("w999c18-"), std::string::npos);
    EXPECT_NE(wide.find("w999%19-"), std::string::npos);

    IJob* pRefused = Run("CTAJob_TC50_MOBIX", [](IJob* pJob) {
        pJob->Set("FuncID", kPercentFunction);
        pJob->Set("Body", "F120=880001", 11);
    });
    EXPECT_EQ(ErrType(pRefused), kTcErrClient);
    EXPECT_EQ(ErrCode(pRefused), kPercentReturnNo);
    EXPECT_EQ(ErrText(pRefused), kPercentText);
}

// "ParamFloat" writes the double's decimal text: no single precision, ties
// and negatives away from zero, decimals kept within 0 to 15.
TEST_F(Tc50Test, ParamFloatKeepsTheDouble) {
    Start({});
    struct Case {
        double value;
        int nDecimals;
        const char* pszText;
    } const cases[] = {
        {0.615, 2, "0.62"},
        {16777217.0, 0, "16777217"},
        {-0.615, 2, "-0.62"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1.005, 2, "1.01"},
        {123456789.125, 2, "123456789.13"},
        {0.5, -3, "1"},
        {0.1, 20, "0.100000000000000"},
    };
    IJob* pJob = Make("CTAJob_TC50_FuncCall");
    CTcParameterSet* pSet = nullptr;
    pJob->Get("ParamSet", &pSet);
    ASSERT_NE(pSet, nullptr);
    WORD wID = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        pJob->Set("ParamFloat", static_cast<int>(++wID), c.value, c.nDecimals);
        char szText[64] = "";
        pSet->GetString(wID, szText, sizeof(szText), "none");
        EXPECT_STREQ(szText, c.pszText);
    }
}

// The engine log at level 5 over a whole login and password changes by
// fields and by MOBIX text: the job classes are there, the secrets are not,
// in clear or hex.
TEST_F(Tc50Test, SecretsNeverReachTheLog) {
    ScratchDir dir;
    const std::string log = dir / "engine.log";
    const std::string secret = "trade-pw-97531";
    const std::string secret2 = "mobix-pw-8642";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            Start({}, "<Log On=\"1\" Level=\"5\" Flush=\"1\" Path=\"" + log + "\"/>");
            bool bOk = Open() == 0 && ErrType(Login()) == 0;
            // Two password changes: by fields, then by a MOBIX text.
            IJob* pCall = Run("CTAJob_TC50_FuncCall", [&](IJob* pJob) {
                pJob->Set("FuncID", 106);
                pJob->Set("ParamString", 120, kAccount, 0);
                pJob->Set("ParamString", 136, secret.c_str(), 1);
            });
            bOk = bOk && ErrType(pCall) == 0;
            const std::string text = "F120=880001&F136=" + secret2;
            IJob* pMobix = Run("CTAJob_TC50_MOBIX", [&](IJob* pJob) {
                pJob->Set("FuncID", 106);
                pJob->Set("Body", text.data(), static_cast<int>(text.size()));
            });
            bOk = bOk && ErrType(pMobix) == 0;
            Stop();
            const std::string data = ScratchDir::Read(log);
            auto hex = [](const std::string& s) {
                static const char kDigits[] = "0123456789ABCDEF";
                std::string out;
                for (unsigned char ch : s) {
                    out += kDigits[ch >> 4];
                    out += kDigits[ch & 15];
                }
                return out;
            };
            for (const std::string& banned : {std::string(kPassword), secret, secret2}) {
                if (data.find(banned) != std::string::npos ||
                    data.find(hex(banned)) != std::string::npos) {
                    bOk = false;
                }
            }
            std::_Exit(bOk && data.find("CTAJob_TC50_Login") != std::string::npos &&
                               data.find("CTAJob_TC50_MOBIX") != std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
