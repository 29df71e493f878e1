#include "net/engine/families/TARpcJobs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/clib/PathFunc.h"
#include "base/clib/Sequence.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TARpcUser.h"
#include "net/engine/families/TAClientRPC.h"
#include "net/engine/families/TAPushJobs.h"
#include "tests/peers/rpc_peer/RpcPeerCalls.h"
#include "tests/support/RpcPeer.h"

using namespace rpcpeer;
using qim::IObject;
using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

constexpr WORD kCmdTouch = 4561;
constexpr WORD kCmdSessionKey = 4562;
constexpr WORD kCmdLogin = 4563;
constexpr WORD kCmdInvoke = 4565;

int ErrCode(IJob* pJob) {
    int n = -1;
    pJob->Get("ErrCode", &n);
    return n;
}

std::string ErrText(IJob* pJob) {
    const char* psz = nullptr;
    pJob->Get("ErrInfo", &psz);
    return psz != nullptr ? psz : "";
}

std::string BodyOf(IJob* pJob) {
    const BYTE* p = nullptr;
    int n = 0;
    pJob->Get("Body", &p, &n);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

std::string PacketKeyOption() {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    return std::string("--packet-key=") + szKey;
}

std::string ModuleDir() {
    char szDir[4096];
    clibGetModuleDir(nullptr, szDir, sizeof(szDir));
    return szDir;
}

CTAEngine* EngineOf(qim::verav::IEngine* pFacade) {
    return static_cast<qim::verav::Engine*>(pFacade)->GetEngine();
}

// The relation module of the program's folder, as the engine loaded it.
struct RelationEvents {
    RelationEvents() {
        m_hModule = dlopen((ModuleDir() + "relation_module.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (m_hModule == nullptr) return;
        m_pfnEvents = reinterpret_cast<const char* (*)()>(dlsym(m_hModule, "RecordedEvents"));
        m_pfnClear = reinterpret_cast<void (*)()>(dlsym(m_hModule, "ClearEvents"));
    }
    ~RelationEvents() {
        if (m_hModule != nullptr) dlclose(m_hModule);
    }
    std::string Events() const { return m_pfnEvents != nullptr ? m_pfnEvents() : "<none>"; }
    void Clear() const {
        if (m_pfnClear != nullptr) m_pfnClear();
    }
    void* m_hModule = nullptr;
    const char* (*m_pfnEvents)() = nullptr;
    void (*m_pfnClear)() = nullptr;
};

// Virtual users without any connection.
class RpcUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFacade = CTAEngine::CreateInstance("", 0, "", "");
        ASSERT_NE(m_pFacade, nullptr);
    }
    void TearDown() override {
        m_pFacade->ClearupEx();
        m_pFacade->Release();
    }
    IObject* Create(DWORD nWanted, const char* pszData = "data", const char* pszMac = "",
                    const char* pszInternet = "10.1.2.3") {
        return m_pFacade->CreateRpcUser(pszData, "dev", "build", "192.168.0.9", pszInternet, pszMac,
                                        40, "1.2.3", 3, nWanted);
    }
    qim::verav::IEngine* m_pFacade = nullptr;
};

TEST_F(RpcUsersTest, IdsComeFromTheCounterAndSkipTakenOnes) {
    IObject* p1 = Create(0);
    IObject* p2 = Create(0);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    DWORD n1 = 0, n2 = 0;
    p1->Get("VUserID", &n1);
    p2->Get("VUserID", &n2);
    EXPECT_EQ(n1, 1u);
    EXPECT_EQ(n2, 2u);
    EXPECT_EQ(Create(2), nullptr);  // the wanted id is taken
    ASSERT_NE(Create(5), nullptr);
    std::vector<DWORD> ids;
    for (int i = 0; i < 3; ++i) {
        DWORD n = 0;
        Create(0)->Get("VUserID", &n);
        ids.push_back(n);
    }
    EXPECT_EQ(ids, (std::vector<DWORD>{3, 4, 6}));
    DWORD nSession = 0, nSocket = 0, nServer = 0;
    p2->Get("SessionID", &nSession);
    p2->Get("APSocketID", &nSocket);
    p2->Get("ServerID", &nServer);
    EXPECT_EQ(nSession, 2u);
    EXPECT_EQ(nSocket, 2u);
    EXPECT_EQ(nServer, 3u);
}

TEST_F(RpcUsersTest, ReferencesOfCallerTableAndCallsKeepTheRecord) {
    CTAEngine* pEngine = EngineOf(m_pFacade);
    auto* pUser = static_cast<CTARpcUserInfo*>(Create(0));
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(pUser->GetRefCount(), 2u);
    // A call in flight holds the record through the transaction table.
    pEngine->NewTransID(77, pUser->m_nVUserID);
    EXPECT_EQ(pUser->GetRefCount(), 3u);
    m_pFacade->RemoveRpcUser(pUser->m_nVUserID);
    EXPECT_EQ(pUser->GetRefCount(), 1u);
    EXPECT_EQ(pEngine->FindRpcUser(1), nullptr);
    CTARpcUserInfo* pCall = pEngine->FindTransIDUser(77);
    ASSERT_EQ(pCall, pUser);
    pCall->DelRef("test");
    pEngine->RemoveTransID(77);  // the last reference: freed (ASan sees a double use)
    EXPECT_EQ(pEngine->FindTransIDUser(77), nullptr);
    m_pFacade->RemoveRpcUser(1);  // unknown now: only logged
}

TEST_F(RpcUsersTest, CreationCutsAndConvertsItsTexts) {
    const std::string kLong(200, 'v');
    IObject* pUser = Create(0, kLong.c_str(), "0123456789A");
    ASSERT_NE(pUser, nullptr);
    const char* pszData = nullptr;
    pUser->Get("VUserData", &pszData);
    EXPECT_EQ(std::string(pszData), kLong.substr(0, 127));
    char sz[32] = {};
    int n = sizeof(sz) - 1;
    pUser->Get("MAC", sz, &n);
    EXPECT_EQ(std::string(sz, n), "000000000000");  // eleven characters are no MAC
    IObject* pOther = Create(0, "x", "00-1A-2B-3C-4D-5E");
    n = sizeof(sz) - 1;
    pOther->Get("MAC", sz, &n);
    EXPECT_EQ(std::string(sz, n), "001A2B3C4D5E");
    char szIp[8] = {};
    n = 4;
    pOther->Get("InternetIp", szIp, &n);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(szIp, 5), std::string("10.1\0", 5));
    DWORD nVer = 0;
    pOther->Get("ClientVer", &nVer);
    EXPECT_NE(nVer, 0u);
}

TEST_F(RpcUsersTest, SessionManagementKeepsTheFlagsItIsToldTo) {
    auto* pUser = static_cast<CTARpcUserInfo*>(Create(0));
    ASSERT_NE(pUser, nullptr);
    pUser->m_nFlags = 0x03;
    pUser->SSManager(0x10, 0x01, 7, 8);
    EXPECT_EQ(pUser->m_nFlags, 0x11u);
    EXPECT_EQ(pUser->m_nData1, 7u);
    EXPECT_EQ(pUser->m_nData2, 8u);
}

TEST_F(RpcUsersTest, WireFormReadsThePeersRecordAndStopsAtEveryCut) {
    auto* pUser = static_cast<CTARpcUserInfo*>(Create(0));
    ASSERT_NE(pUser, nullptr);
    std::string record = UserRecord("the-uid");
    CSequence in(record.data(), static_cast<UINT>(record.size()), static_cast<UINT>(record.size()));
    UINT nLength = 0;
    ASSERT_TRUE(pUser->SerializeUserR(in, &nLength));
    EXPECT_STREQ(pUser->m_szDevice, "pdev");
    EXPECT_STREQ(pUser->m_szBuildName, "pbuild");
    EXPECT_STREQ(pUser->m_szUID, "the-uid");
    EXPECT_STREQ(pUser->m_szUName, "pname");
    EXPECT_EQ(pUser->m_wClientType, 40);
    EXPECT_EQ(pUser->m_nUOrgID, 1001u);
    EXPECT_EQ(pUser->m_nAccessCode, 99u);
    EXPECT_EQ(pUser->m_nServerID, 0xDDDDu);
    EXPECT_EQ(pUser->m_nSessionID, 0xEEEEu);
    EXPECT_EQ(pUser->m_nAPSocketID, 1u);  // field 18 is not read
    // Written again, it is the peer's record byte for byte but its last id.
    pUser->m_nAPSocketID = 0xFFFF;
    BYTE ab[512];
    UINT nWritten = 0;
    ASSERT_TRUE(pUser->SerializeUserW(ab, sizeof(ab), &nWritten));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), nWritten), record);
    EXPECT_FALSE(pUser->SerializeUserW(ab, nWritten, &nWritten));  // one byte stays free
    for (size_t nCut = 0; nCut + 4 < record.size(); ++nCut) {
        CSequence cut(record.data(), static_cast<UINT>(nCut), static_cast<UINT>(nCut));
        EXPECT_FALSE(pUser->SerializeUserR(cut, &nLength)) << nCut;
    }
}

TEST(RpcInvokeTest, AccessPointTextAndOptionLimit) {
    char sz[32];
    CTAJob_RPCInvoke::AccessPointText(3, 0x2A, sz, sizeof(sz));
    EXPECT_STREQ(sz, "00030000002A");
    CTAJob_RPCInvoke::AccessPointText(0x12345, 0x2A, sz, sizeof(sz));
    EXPECT_STREQ(sz, "123450000002A");
    BYTE ab[CTAJob_RPCInvoke::kOptionArea];
    // Block length, the two texts with their NULs and seven bytes: 255 fails.
    std::string name(255 - 2 - 1 - 7 - 1, 'n');
    EXPECT_EQ(CTAJob_RPCInvoke::BuildOption("", name.c_str(), 0, 0, 0, ab), -1);
    name.pop_back();
    EXPECT_EQ(CTAJob_RPCInvoke::BuildOption("", name.c_str(), 0, 0, 0, ab), 254);
}

TEST(PushParseTest, AccessPointTextsPlaceTheirDigitsFromTheHighEnd) {
    struct Case {
        const char* pszText;
        DWORD nServer;
        DWORD nUser;
    } const kCases[] = {
        {"00030000002A", 3, 0x2A},   {"0003", 3, 0}, {"12", 0x1200, 0}, {"000400000001FF", 4, 1},
        {"0003002A", 3, 0x002A0000}, {"", 0, 0},     {nullptr, 0, 0},   {"zz", 0, 0}};
    for (const Case& c : kCases) {
        DWORD nServer = 99, nUser = 99;
        CPushParse::ParseAccessPoint(c.pszText, &nServer, &nUser);
        EXPECT_EQ(nServer, c.nServer) << (c.pszText ? c.pszText : "null");
        EXPECT_EQ(nUser, c.nUser) << (c.pszText ? c.pszText : "null");
    }
}

// An engine whose RPC group has one client on an rpc_peer, the relation
// module of the program's folder and a route for names "route*".
class RpcPeerTest : public ::testing::Test {
protected:
    void Start(std::vector<std::string> options, const std::string& extra = "",
               const std::string& host = "") {
        StartPeer(std::move(options));
        StartEngine(extra, host);
    }
    void StartPeer(std::vector<std::string> options) {
        options.push_back(PacketKeyOption());
        m_pPeer = std::make_unique<RpcPeer>();
        ASSERT_TRUE(m_pPeer->Start(options));
    }
    std::string Config(const std::string& extra, const std::string& host) const {
        return "<TAEngine>" + extra +
               "<ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"rpc\" "
               "Addr=\"127.0.0.1\" Port=\"" +
               std::to_string(m_pPeer->Port()) +
               "\"/></Cluster></ClusterGroup>"
               "<RPCGroup RelationModule=\"relation_module.so\">" +
               (host.empty() ? std::string("<Host UniqueName=\"rpc\" ClusterID=\"1\" "
                                           "ServerID=\"3\" Domain=\"Dom\" Partition=\"2\" "
                                           "MSFlag=\"1\" Device=\"rdev\" BuildName=\"rbuild\" "
                                           "Username=\"rpcuser\" Password=\"rpcpass\"/>")
                             : host) +
               "</RPCGroup><JobOptionRIGroup><Route Call=\"route*\" Cluster=\"rk\"/>"
               "<Route Call=\"err*\" Cluster=\"rk\"/></JobOptionRIGroup></TAEngine>";
    }
    void StartEngine(const std::string& extra, const std::string& host) {
        std::string config = Config(extra, host);
        m_pFacade =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
        ASSERT_NE(m_pFacade, nullptr);
        m_events = std::make_unique<RelationEvents>();
        m_events->Clear();
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        m_events.reset();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->ClearupEx();
            IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
            int nError = 0;
            while (IJob* pJob = pDefault->GetQueuedCompletionJob(0, &nError))
                pJob->Release();
            m_pFacade->Release();
        }
        if (m_pPeer != nullptr) m_pPeer->Stop();
    }
    // The group's client once its steps are done.
    CTAClientRPC* Ready() {
        for (int i = 0; i < 500 && m_pClient == nullptr; ++i) {
            m_pClient = m_pFacade->QueryClient("rpc");
            if (m_pClient == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return dynamic_cast<CTAClientRPC*>(m_pClient);
    }
    IJob* Invoke(DWORD nVUserID, const char* pszName, const std::string& body,
                 const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_RPCInvoke", 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr);
        if (pJob == nullptr) return nullptr;
        pJob->Set("Body", static_cast<int>(nVUserID), "CT_TQL", pszName, body.data(),
                  static_cast<int>(body.size()));
        if (setup) setup(pJob);
        pJob->Execute();
        return pJob;
    }
    std::string Call(DWORD nVUserID, const char* pszName, const std::string& body = "") {
        IJob* pJob = Invoke(nVUserID, pszName, body);
        if (pJob == nullptr) return "<no job>";
        std::string text = ErrCode(pJob) == 0 ? BodyOf(pJob) : "<error " + ErrText(pJob) + ">";
        pJob->Release();
        return text;
    }
    DWORD NewUser(DWORD nWanted = 0) {
        IObject* pUser = m_pFacade->CreateRpcUser("vdata", "udev", "ubuild", "10.0.0.1", "10.0.0.2",
                                                  "001122334455", 40, "1.0.1", 3, nWanted);
        DWORD n = 0;
        if (pUser != nullptr) pUser->Get("VUserID", &n);
        return n;
    }
    // The next pushing job of the default queue (others are dropped).
    IJob* NextPush() {
        IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
        for (int i = 0; i < 20; ++i) {
            int nError = 0;
            IJob* pJob = pDefault->GetQueuedCompletionJob(2000, &nError);
            if (pJob == nullptr) return nullptr;
            const char* pszClass = nullptr;
            pJob->Get("ObjClsName", &pszClass);
            if (pszClass != nullptr && std::strncmp(pszClass, "CTAJob_PushingX7", 16) == 0)
                return pJob;
            pJob->Release();
        }
        return nullptr;
    }
    std::vector<peer::JournalEntry> Requests(WORD wCommand) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_pPeer->Journal()) {
            if (e.Command() == wCommand) out.push_back(e);
        }
        return out;
    }

    std::unique_ptr<RpcPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
    std::unique_ptr<RelationEvents> m_events;
};

TEST_F(RpcPeerTest, GroupClientConnectsThroughItsStepsWithExactBodies) {
    Start({});
    CTAClientRPC* pClient = Ready();
    ASSERT_NE(pClient, nullptr);
    EXPECT_EQ(pClient->GetStepState(), CTAClientRPC::kStepReady);
    auto touch = Requests(kCmdTouch);
    auto key = Requests(kCmdSessionKey);
    auto login = Requests(kCmdLogin);
    ASSERT_EQ(touch.size(), 1u);
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(login.size(), 1u);
    const std::string& t = touch[0].body;
    ASSERT_EQ(t.size(), kTouchBodySize);
    EXPECT_EQ(t.substr(0, 5), std::string("rdev\0", 5));
    EXPECT_EQ(t.substr(16 + 12, 4), std::string("\x7f\0\0\x01", 4));  // ::127.0.0.1
    EXPECT_EQ(t.substr(38, 7), std::string("rbuild\0", 7));
    EXPECT_EQ(t.substr(54, 2), std::string("\x78\0", 2));  // client type 120
    EXPECT_EQ(t[60], '\0');
    EXPECT_EQ(key[0].body.size(), kSessionKeyBodySize);
    // The session key tells the address the touch answer reported.
    EXPECT_EQ(key[0].body.substr(12, 4), std::string("\x7f\0\0\x01", 4));
    const std::string& l = login[0].body;
    ASSERT_EQ(l.size(), kLoginBodySize);
    EXPECT_EQ(l.substr(0, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(l.substr(4, 8), std::string("rpcuser\0", 8));
    EXPECT_EQ(l.substr(20, 8), std::string("rpcpass\0", 8));
    // Enciphered on the wire (EncryptLv 2: the packet key, as the family
    // has no key exchange).
    EXPECT_NE(static_cast<uint8_t>(login[0].header[0]) >> 6, 0);
}

// The log is opened once per process: this case runs in a child.
TEST_F(RpcPeerTest, LoginBytesNeverReachTheLog) {
    StartPeer({});
    const std::string log = m_pPeer->Scratch() + "rpc.log";
    const std::string config =
        Config("<Log On=\"1\" Level=\"5\" Flush=\"1\" Path=\"" + log + "\"/>", "");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            qim::verav::IEngine* pFacade =
                CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
            char szError[128] = "";
            bool bOk = pFacade != nullptr && pFacade->StartupEx(szError, sizeof(szError));
            IClient* pClient = nullptr;
            for (int i = 0; bOk && i < 500 && pClient == nullptr; ++i) {
                pClient = pFacade->QueryClient("rpc");
                if (pClient == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::string text = ScratchDir::Read(log);
            std::_Exit(pClient != nullptr && text.find("CTAJob_RPCLogin") != std::string::npos &&
                               text.find("rpcpass") == std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Requests(kCmdLogin).size(), 1u);
}

TEST_F(RpcPeerTest, LoginInClearIsRefusedUnlessTheSettingAllowsIt) {
    for (bool bAllow : {false, true}) {
        SCOPED_TRACE(bAllow);
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
        Start({}, bAllow ? "<Channel PlainRpcLogin=\"1\"/>" : "", "<Host/>");
        IClient* pClient = m_pFacade->CreateClient("CT_RPC", 1);
        ASSERT_NE(pClient, nullptr);
        m_pClient = pClient;
        pClient->Set("IdentityInfo", "dev", "build", 120, "1.1.009", 0, 1, 0, 0, 0, "qim",
                     "rpcuser", "rpcpass");
        pClient->Set("ServerID", 3u);
        IJob* pJob = m_pFacade->CreateJob(pClient, "CTAJob_OpenRPCEx", 0, 0, nullptr, m_pSync);
        ASSERT_NE(pJob, nullptr);
        pJob->Execute();
        if (bAllow) {
            EXPECT_EQ(ErrCode(pJob), 0) << ErrText(pJob);
            ASSERT_EQ(Requests(kCmdLogin).size(), 1u);
            EXPECT_EQ(static_cast<uint8_t>(Requests(kCmdLogin)[0].header[0]) >> 6, 0);
        } else {
            EXPECT_EQ(ErrCode(pJob), kTACodeInsecure);
            EXPECT_EQ(ErrText(pJob), kTATextNotAllowed);
            EXPECT_EQ(Requests(kCmdLogin).size(), 0u);
            EXPECT_EQ(Requests(kCmdSessionKey).size(), 1u);
        }
        pJob->Release();
    }
}

TEST_F(RpcPeerTest, ShortAnswersOfTheConnectStepsFailWithMalformed) {
    struct Case {
        const char* pszOption;
        size_t nLogins;
    } const kCases[] = {{"--touch=short", 0}, {"--password=other", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszOption);
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
        Start({c.pszOption}, "", "<Host/>");
        m_pClient = m_pFacade->CreateClient("CT_RPC", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pClient->Set("IdentityInfo", "dev", "build", 120, "1.1.009", 0, 1, 2, 0, 0, "qim",
                       "rpcuser", "rpcpass");
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_OpenRPCEx", 0, 0, nullptr, m_pSync);
        ASSERT_NE(pJob, nullptr);
        pJob->Execute();
        int nType = 0;
        pJob->Get("ErrType", &nType);
        if (c.nLogins == 0) {
            EXPECT_EQ(ErrCode(pJob), kTACodeMalformed);
            EXPECT_EQ(ErrText(pJob), kTATextMalformed);
        } else {
            EXPECT_EQ(nType, kTAErrServer);
            EXPECT_EQ(ErrCode(pJob), kLoginRefused);
        }
        EXPECT_EQ(Requests(kCmdLogin).size(), c.nLogins);
        pJob->Release();
    }
}

TEST_F(RpcPeerTest, InvokeCarriesTheUserAndTheCallAsThePeerReadsThem) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser(0x2A);
    ASSERT_EQ(nUser, 0x2Au);
    std::string who = Call(nUser, "whoami", "payload");
    EXPECT_EQ(who,
              "domain=Dom;ap=00030000002A;name=whoami;zone=0;entry=0;org=0;ext=1;type=3;part=2;"
              "ms=1;cp=936;server=3;session=42;socket=42;device=udev;build=ubuild;uid=;uorg=;"
              "uname=;option=;body=payload");
    EXPECT_EQ(Call(nUser, "echo", std::string("a\0b", 3)), std::string("a\0b", 3));
    // A user the engine does not know: nothing is sent.
    size_t nBefore = Requests(kCmdInvoke).size();
    IJob* pJob = Invoke(999, "echo", "x");
    EXPECT_EQ(ErrCode(pJob), 10003);
    EXPECT_EQ(ErrText(pJob), "RPC check Vritual user");
    pJob->Release();
    EXPECT_EQ(Requests(kCmdInvoke).size(), nBefore);
    EXPECT_EQ(Ready()->GetLoad(), 0);
}

void CountFragments(IJob* pJob, void* pUser) {
    int nFrag = 0;
    pJob->Get("FragNo", &nFrag);
    const BYTE* p = nullptr;
    int n = 0;
    pJob->Get("Body", &p, &n);
    static_cast<std::vector<std::string>*>(pUser)->push_back(
        std::to_string(nFrag) + ":" + std::string(reinterpret_cast<const char*>(p), n));
}

TEST_F(RpcPeerTest, FragmentsAreJoinedWithOneCompletion) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    std::vector<std::string> seen;
    IJob* pJob = Invoke(nUser, "frag", "", [&seen](IJob* p) {
        p->Set("JobNotify", &CountFragments, static_cast<void*>(&seen));
    });
    EXPECT_EQ(ErrCode(pJob), 0) << ErrText(pJob);
    EXPECT_EQ(BodyOf(pJob), "part-one|part-two|part-three");
    EXPECT_EQ(seen, (std::vector<std::string>{"30:part-one|", "70:part-one|part-two|",
                                              "100:part-one|part-two|part-three"}));
    pJob->Release();
    int nError = 0;
    EXPECT_EQ(m_pSync->GetQueuedCompletionJob(200, &nError), nullptr);  // completed once
}

TEST_F(RpcPeerTest, RouteInformationFollowsAnswersAndErrors) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    auto member = [&](const char* pszName, const char* pszMember) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_RPCInvoke", 0, 0, nullptr, m_pSync);
        pJob->Set("Body", static_cast<int>(nUser), "CT_TQL", pszName, "", 0);
        char sz[128] = "";
        pJob->Get("OptionRIJS", pszMember, sz, static_cast<int>(sizeof(sz)));
        pJob->Release();
        return std::string(sz);
    };
    EXPECT_EQ(member("route", "RIR"), "1");
    EXPECT_EQ(member("whoami", "RIR"), "");  // no route for the name
    EXPECT_EQ(Call(nUser, "route", "r"), "r");
    EXPECT_EQ(member("route2", "RI"), kDefaultRoute);
    EXPECT_EQ(member("err7430", "RI"), kDefaultRoute);
    // A call whose route is gone empties the cache: the next asks again.
    IJob* pJob = Invoke(nUser, "err7430", "");
    EXPECT_EQ(ErrCode(pJob), -7430);
    pJob->Release();
    EXPECT_EQ(member("route", "RI"), "");
    EXPECT_EQ(member("route", "RIR"), "1");
    EXPECT_EQ(Ready()->GetLoad(), 0);
}

TEST_F(RpcPeerTest, OversizedOptionAndUnknownCallTypeSendNothing) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    // The name is cut to 127 bytes: a long domain takes the option over.
    m_pClient->Set("Domain", std::string(120, 'd').c_str());
    std::string name(250, 'n');
    IJob* pJob = Invoke(nUser, name.c_str(), "");
    EXPECT_EQ(ErrCode(pJob), kTACodeTooLarge);
    pJob->Release();
    pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_RPCInvoke", 0, 0, nullptr, m_pSync);
    pJob->Set("Body", static_cast<int>(nUser), "CT_XYZ", "echo", "x", 1);
    const char* pszName = nullptr;
    pJob->Get("Name", &pszName);
    EXPECT_STREQ(pszName, "");
    pJob->Release();
    EXPECT_EQ(Requests(kCmdInvoke).size(), 0u);
    EXPECT_EQ(Ready()->GetLoad(), 0);
}

class RpcPushTest : public RpcPeerTest {
protected:
    IJob* Push(DWORD nUser, const std::string& spec) {
        EXPECT_EQ(Call(nUser, "push", spec), "pushed") << spec;
        return NextPush();
    }
    static DWORD Value(IJob* pJob, const char* pszKey) {
        DWORD n = 0xFFFFFFFF;
        pJob->Get(pszKey, &n);
        return n;
    }
    static std::string Text(IJob* pJob, const char* pszKey) {
        const char* psz = nullptr;
        pJob->Get(pszKey, &psz);
        return psz != nullptr ? psz : "<null>";
    }
    static std::string Ap(DWORD nServer, DWORD nUser) {
        char sz[32];
        CTAJob_RPCInvoke::AccessPointText(nServer, nUser, sz, sizeof(sz));
        return sz;
    }
};

TEST_F(RpcPushTest, FieldsOfEachShapeOfPush) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    struct Case {
        std::string spec;
        const char* pszKey;  // a text field, or null for PushMsg
        std::string text;
    } const kCases[] = {
        {"cmd=route header=kind1 type=103 body=msg", "PushUID", kPushUid},
        {"cmd=route header=kind1 type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=route header=empty type=103 body=msg", "PushCmdDesc", kRouteDesc},
        {"cmd=route header=empty type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=route header=kind1 ap=AP1 type=105 body=tql", "PushAP", "AP1"},
        {"cmd=roam header=yes level=31 type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=roam header=yes level=32 type=103 body=msg", "PushMsg", "<null>"},
        {"cmd=roam header=yes level=32 type=103 body=msg", "PushUID", kPushUid},
        {"cmd=chain header=kind0 type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=chain header=kind0 type=103 body=msg", "PushCmdDesc", kChainDesc},
        {"cmd=chain header=kind1 type=103 body=msg", "PushUID", kPushUid},
        {"cmd=chain header=kind1 type=103 body=msg", "PushMsg", "<null>"},
        {"cmd=route header=kind1 type=107 body=fall", "PushUID", kPushUid},
        {"cmd=route header=kind1 type=103 body=msg cut=20", "PushMsg", "<null>"},
    };
    for (const Case& c : kCases) {
        IJob* pJob = Push(nUser, c.spec);
        ASSERT_NE(pJob, nullptr) << c.spec;
        EXPECT_EQ(Text(pJob, c.pszKey), c.text) << c.spec;
        EXPECT_EQ(Value(pJob, "PushOption"), kPushOption) << c.spec;
        pJob->Release();
    }
    IJob* pJob = Push(nUser, "cmd=route header=kind1 type=107 body=fall");
    ASSERT_NE(pJob, nullptr);
    DWORD nId = 0;
    WORD wType = 0;
    const char* pszName = nullptr;
    pJob->Get("PushFallDown", &nId, &wType, &pszName);
    EXPECT_EQ(nId, 9u);
    EXPECT_EQ(wType, 2);
    EXPECT_STREQ(pszName, kFallName);
    EXPECT_EQ(Value(pJob, "PushOrgID"), kPushOrg);
    pJob->Release();
    for (const char* pszShape : {"ix", "ixshort"}) {
        pJob = Push(nUser, std::string("cmd=roam header=yes type=104 body=") + pszShape);
        ASSERT_NE(pJob, nullptr);
        BYTE bType = 0;
        WORD wId = 0;
        DWORD nOrg = 1;
        const BYTE* pData = nullptr;
        DWORD nData = 0;
        pJob->Get("PushIX", &bType, &wId, &nOrg, &pData, &nData);
        EXPECT_EQ(bType, 3);
        EXPECT_EQ(wId, 0x1234);
        if (std::strcmp(pszShape, "ix") == 0) {
            EXPECT_EQ(nOrg, 77u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(pData), nData), "ixdata");
        } else {  // the organisation and the data were never there
            EXPECT_EQ(nOrg, 0u);
            EXPECT_EQ(pData, nullptr);
        }
        EXPECT_EQ(Value(pJob, "APNode"), 11u);
        EXPECT_EQ(Value(pJob, "APSession"), 12u);
        pJob->Release();
    }
}

TEST_F(RpcPushTest, PushesReachTheUsersTheyName) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    CTAEngine* pEngine = EngineOf(m_pFacade);
    // Kick-out of this server's user, then of another server's.
    IJob* pJob = Push(nUser, "cmd=route header=kind1 type=102 body=kick ap=" + Ap(3, nUser));
    ASSERT_NE(pJob, nullptr);
    const char *pszOrigin = nullptr, *pszAddress = nullptr;
    uint64_t nValue = 0;
    pJob->Get("PushKickOut", &pszOrigin, &pszAddress, &nValue);
    EXPECT_EQ(std::string(pszOrigin), Ap(3, nUser));
    EXPECT_STREQ(pszAddress, "127.0.0.1");
    EXPECT_EQ(nValue, kKickValue);
    pJob->Release();
    EXPECT_EQ(m_events->Events(), "KickOut:" + std::to_string(nUser) + ";");
    m_events->Clear();
    pJob = Push(nUser, "cmd=route header=kind1 type=102 body=kick ap=" + Ap(4, nUser));
    ASSERT_NE(pJob, nullptr);
    pJob->Release();
    EXPECT_EQ(m_events->Events(), "");
    // A route header of kind 0 rewrites the user its access point names.
    pJob = Push(nUser, "cmd=route header=kind0 type=103 body=msg ap=" + Ap(3, nUser));
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(Text(pJob, "PushMsg"), kPushMsg);
    pJob->Release();
    CTARpcUserInfo* pRecord = pEngine->FindRpcUser(nUser);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_STREQ(pRecord->m_szUID, kPushedUid);
    std::strcpy(pRecord->m_szUID, "before");
    // User and session management by chain: the call in flight names the user.
    pJob = Push(nUser, "cmd=chain header=kind0 type=601 body=user");
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(Value(pJob, "VUserID"), nUser);
    pJob->Release();
    EXPECT_STREQ(pRecord->m_szUID, kPushedUid);
    pJob = Push(nUser, "cmd=chain header=kind0 type=605 body=ss");
    ASSERT_NE(pJob, nullptr);
    pJob->Release();
    EXPECT_EQ(pRecord->m_nFlags, 0x10u);
    EXPECT_EQ(pRecord->m_nData1, 7u);
    EXPECT_EQ(m_events->Events(),
              "UserManage:" + std::to_string(nUser) + ";SSManage:" + std::to_string(nUser) + ";");
    m_events->Clear();
    // Route and roam pushes name no call: 601 and 605 act on no user.
    std::strcpy(pRecord->m_szUID, "before");
    for (const char* pszSpec :
         {"cmd=route header=kind1 type=601 body=user", "cmd=roam header=yes type=601 body=user",
          "cmd=route header=kind1 type=605 body=ss",
          "cmd=chain header=kind0 type=601 "
          "body=user link=1"}) {
        pJob = Push(nUser, pszSpec);
        ASSERT_NE(pJob, nullptr) << pszSpec;
        pJob->Release();
    }
    EXPECT_STREQ(pRecord->m_szUID, "before");
    EXPECT_EQ(m_events->Events(), "");
    pRecord->DelRef("test");
    m_pFacade->RemoveRpcUser(nUser);
    EXPECT_EQ(m_events->Events(), "CreateUser:" + std::to_string(nUser) + ";");
}

TEST_F(RpcPushTest, TruncatedPushesEndTheirParse) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    std::string full = "cmd=chain header=kind0 type=601 body=user";
    for (int nCut : {0, 5, 12, 13, 16, 30, 45, 60}) {
        IJob* pJob = Push(nUser, full + " cut=" + std::to_string(nCut));
        ASSERT_NE(pJob, nullptr) << nCut;
        pJob->Release();
    }
    for (int nCut : {0, 8, 9, 11, 24, 40}) {
        IJob* pJob = Push(nUser, "cmd=route header=kind0 type=102 body=kick ap=" + Ap(3, nUser) +
                                     " cut=" + std::to_string(nCut));
        ASSERT_NE(pJob, nullptr) << nCut;
        pJob->Release();
    }
    EXPECT_EQ(m_events->Events(), "");
}

}  // namespace
