#include "net/engine/families/TAConnJobs.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "tests/net/engine/JobFields.h"
#include "tests/support/PlainSocket.h"

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

namespace {

constexpr WORD kCmdEcho = 1;
constexpr WORD kCmdThree = 3;
constexpr WORD kCmdDrop = 9;
constexpr WORD kConnHeartBeat = 9905;

// A family-11 server of this test's own, with its own coder: plain bodies
// only (raw requests go unenciphered). Echo answers carry the request's
// option and body; command 3 answers in fragments 1, 2 and 100; command 9
// closes the connection; heartbeats go unanswered.
class InetEcho {
public:
    InetEcho() : m_listener(PlainSocket::Listen()) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~InetEcho() {
        m_bStop = true;
        shutdown(m_listener.Fd(), SHUT_RDWR);
        m_thread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& t : m_connections)
            t.join();
    }
    unsigned short Port() const { return m_listener.Port(); }

    static std::string Packet(DWORD nTransId, WORD wCommand, BYTE bFragment,
                              const std::string& option, const std::string& body) {
        std::string p(14, '\0');
        p[0] = 11;
        std::memcpy(&p[1], &nTransId, 4);
        p[5] = static_cast<char>(option.size());
        WORD n = static_cast<WORD>(body.size());
        std::memcpy(&p[6], &n, 2);
        std::memcpy(&p[8], &n, 2);
        std::memcpy(&p[10], &wCommand, 2);
        p[13] = static_cast<char>(bFragment);
        return p + option + body;
    }

private:
    void Serve() {
        while (!m_bStop) {
            PlainSocket conn = m_listener.Accept();
            if (!conn.IsOpen()) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.emplace_back([this, c = std::move(conn)]() mutable { Talk(c); });
        }
    }
    void Talk(PlainSocket& conn) {
        for (;;) {
            std::string head = conn.RecvExactly(14);
            if (head.size() < 14) return;
            DWORD nTransId;
            WORD nPacked, wCommand;
            std::memcpy(&nTransId, &head[1], 4);
            std::memcpy(&nPacked, &head[6], 2);
            std::memcpy(&wCommand, &head[10], 2);
            size_t nOption = static_cast<BYTE>(head[5]);
            std::string option = conn.RecvExactly(nOption);
            std::string body = conn.RecvExactly(nPacked);
            if (wCommand == kCmdDrop) return;
            if (wCommand == kConnHeartBeat) continue;  // a silent server
            if (wCommand == kCmdThree) {
                conn.SendAll(Packet(nTransId, wCommand, 1, option, "a") +
                             Packet(nTransId, wCommand, 2, "", "bb") +
                             Packet(nTransId, wCommand, 100, "", "ccc"));
            } else {
                conn.SendAll(Packet(nTransId, wCommand, 100, option, body));
            }
        }
    }

    PlainSocket m_listener;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
};

class ConnJobsTest : public ::testing::Test {
protected:
    virtual std::string Extra() const { return ""; }
    void SetUp() override {
        std::string config = "<TAEngine>" + Extra() +
                             "<ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"echo\" "
                             "Addr=\"127.0.0.1\" Port=\"" +
                             std::to_string(m_server.Port()) +
                             "\"/></Cluster><Cluster ID=\"2\"><Host ID=\"1\" Addr=\"127.0.0.1\" "
                             "Port=\"1\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
        ASSERT_NE(m_pFacade, nullptr);
        m_pEngine = static_cast<qim::verav::Engine*>(m_pFacade)->GetEngine();
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pClient->Set("HaveBalance", 0);
        m_pTAClient = dynamic_cast<CTAClient*>(m_pClient);
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        m_pFacade->ShutDown(5);
        m_pFacade->ClearupEx();  // closes the connections
        m_pFacade->Release();
    }
    // Runs a job to its delivery; the caller releases it.
    IJob* Run(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, pszClass, 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr) << pszClass;
        if (pJob == nullptr) return nullptr;
        if (setup) setup(pJob);
        pJob->Execute();
        return pJob;
    }
    void Connect() {
        IJob* pOpen = Run("CTAJob_Open");
        ASSERT_EQ(ErrCode(pOpen), 0);
        pOpen->Release();
        ASSERT_EQ(m_pTAClient->GetState(), kTAStateConnected);
    }

    InetEcho m_server;
    qim::verav::IEngine* m_pFacade = nullptr;
    CTAEngine* m_pEngine = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
    CTAClient* m_pTAClient = nullptr;
};

TEST_F(ConnJobsTest, OpensAndRunsRawRequests) {
    IJob* pOpen = Run("CTAJob_Open");
    ASSERT_EQ(ErrCode(pOpen), 0);
    const char* pszInfo = nullptr;
    pOpen->Get("LoaderInfo", &pszInfo);
    ASSERT_NE(pszInfo, nullptr);
    EXPECT_EQ(std::string(pszInfo).rfind("1|0|0|0|", 0), 0u) << pszInfo;
    pOpen->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateConnected);

    // Echo: the answer's option is read after the packets are gone.
    IJob* pEcho = Run("CTAJob_RAW", [](IJob* p) {
        p->Set("CmdNo", static_cast<int>(kCmdEcho));
        p->Set("Option", "opt", 3);
        p->Set("Body", "hello", 5);
    });
    ASSERT_EQ(ErrCode(pEcho), 0);
    const BYTE* pData = nullptr;
    int nLength = 0;
    pEcho->Get("Body", &pData, &nLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pData), nLength), "hello");
    pEcho->Get("Option", &pData, &nLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pData), nLength), "opt");
    pEcho->Release();

    // Three fragments; the progress callback sees each one's number and the
    // body joined so far.
    std::vector<std::string> seen;
    IJob* pThree = Run("CTAJob_RAW", [&seen](IJob* p) {
        p->Set("CmdNo", static_cast<int>(kCmdThree));
        p->Set("FragList", 1);
        p->Set("JobNotify", &NoteFragment, static_cast<void*>(&seen));
    });
    ASSERT_EQ(ErrCode(pThree), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:1", "2:3", "100:6"}));
    pThree->Get("Body", &pData, &nLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pData), nLength), "abbccc");
    int nCount = 0, nSecond = 1;
    short nLast = 0;
    pThree->Get("FragCount", &nCount);
    pThree->Get("FragDataLen", &nSecond);
    pThree->Get("LastCmdNo", &nLast);
    EXPECT_EQ(nCount, 3);
    EXPECT_EQ(nSecond, 2);
    EXPECT_EQ(nLast, kCmdThree);
    pThree->Release();
}

TEST_F(ConnJobsTest, RefusesOversizedRawRequestsBeforeSending) {
    Connect();
    // A request buffer holds 64 KiB: the 14-byte header, the option, the body.
    constexpr size_t kRoom = 65536 - 14;
    std::string option(256, 'o'), body(70000, 'b'), full(kRoom, 'f'), over(kRoom + 1, 'v');
    std::string shortOption(10, 's'), nearlyFull(kRoom - 10, 'n');
    struct Case {
        const char* pszName;
        const std::string* pOption;
        const std::string* pBody;
        int nCode;
    } kCases[] = {
        {"option of 256 bytes", &option, nullptr, kTACodeTooLarge},
        {"body above the capacity", nullptr, &body, kTACodeOptionTooLarge},
        {"body filling the room", nullptr, &full, 0},
        {"body one byte over the room", nullptr, &over, kTACodeOptionTooLarge},
        {"option and body filling the room", &shortOption, &nearlyFull, 0},
        {"option and body a byte over", &shortOption, &full, kTACodeOptionTooLarge},
    };
    for (const Case& c : kCases) {
        IJob* pJob = Run("CTAJob_RAW", [&](IJob* p) {
            p->Set("CmdNo", static_cast<int>(kCmdEcho));
            if (c.pOption) p->Set("Option", c.pOption->data(), static_cast<int>(c.pOption->size()));
            if (c.pBody) p->Set("Body", c.pBody->data(), static_cast<int>(c.pBody->size()));
        });
        EXPECT_EQ(ErrCode(pJob), c.nCode) << c.pszName;
        if (c.nCode == 0) {
            const BYTE* pData = nullptr;
            int nLength = 0;
            pJob->Get("Body", &pData, &nLength);
            EXPECT_EQ(static_cast<size_t>(nLength), c.pBody->size()) << c.pszName;
        }
        pJob->Release();
    }
    // The connection is still good.
    IJob* pEcho = Run("CTAJob_RAW", [](IJob* p) { p->Set("CmdNo", static_cast<int>(kCmdEcho)); });
    EXPECT_EQ(ErrCode(pEcho), 0);
    pEcho->Release();
}

int RefuseHost(void*, void*, const TASiteDesc* pHost, void* pUser1, void*) {
    return pHost->nSize == sizeof(TASiteDesc) && pHost->nHostId != *static_cast<int*>(pUser1);
}

TEST_F(ConnJobsTest, SiteFilterDecidesWhichHostsAreTried) {
    int nRefused = 1;
    m_pFacade->Set("ClusterSiteFilter", 1, &RefuseHost, static_cast<void*>(&nRefused), nullptr);
    IJob* pOpen = Run("CTAJob_Open", [](IJob* p) { p->Set("UseBalance", 1); });
    EXPECT_EQ(ErrCode(pOpen), 10010);
    pOpen->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateClosed);
    nRefused = 7;
    pOpen = Run("CTAJob_Open", [](IJob* p) { p->Set("UseBalance", 1); });
    EXPECT_EQ(ErrCode(pOpen), 0);
    pOpen->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateConnected);
}

TEST_F(ConnJobsTest, ConnectOnlyLeavesTheClientClosed) {
    IJob* pOpen = Run("CTAJob_Open", [](IJob* p) { p->Set("ConnectOnly", 1); });
    EXPECT_EQ(ErrCode(pOpen), 0);
    pOpen->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateClosed);
}

TEST_F(ConnJobsTest, AFailedOpenReturnsTheClientToClosed) {
    m_pClient->Set("ClusterID", 2);  // a port nobody listens on
    IJob* pOpen = Run("CTAJob_Open");
    EXPECT_NE(ErrCode(pOpen), 0);
    pOpen->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateClosed);
}

struct ClosedSeen {
    std::atomic<int> nCalls{0};
};
void NoteNotify(void* p) {
    ++static_cast<ClosedSeen*>(p)->nCalls;
}

TEST_F(ConnJobsTest, ADroppedConnectionReportsClosed) {
    ClosedSeen seen;
    m_pFacade->Set("JobNotify", &NoteNotify, static_cast<void*>(&seen));
    Connect();
    IJob* pDrop = Run("CTAJob_RAW", [](IJob* p) {
        p->Set("CmdNo", static_cast<int>(kCmdDrop));
        p->Set("JobTimeOut", 3000);
    });
    EXPECT_NE(ErrCode(pDrop), 0);
    pDrop->Release();
    IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
    int nError = 0;
    IJob* pClosed = pDefault->GetQueuedCompletionJob(5000, &nError);
    ASSERT_NE(pClosed, nullptr) << nError;
    const char* pszClass = nullptr;
    pClosed->Get("ObjClsName", &pszClass);
    EXPECT_STREQ(pszClass, "CTAJob_Closed");
    pClosed->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateClosed);
    // The notice follows the post: the job may be taken before it is made.
    for (int i = 0; i < 500 && seen.nCalls.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(seen.nCalls.load(), 1);
}

// TimeSpan 1: a connection silent for three seconds is dead.
class SilentPeerTest : public ConnJobsTest {
protected:
    std::string Extra() const override { return "<HeartBeat TimeSpan=\"1\"/>"; }
};

TEST_F(SilentPeerTest, HeartbeatClosesADeadConnection) {
    Connect();
    IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
    int nError = 0;
    // The server leaves the heartbeats unanswered: the dead-connection
    // check closes the connection.
    IJob* pClosed = pDefault->GetQueuedCompletionJob(8000, &nError);
    ASSERT_NE(pClosed, nullptr) << nError;
    const char* pszClass = nullptr;
    pClosed->Get("ObjClsName", &pszClass);
    EXPECT_STREQ(pszClass, "CTAJob_Closed");
    pClosed->Release();
    EXPECT_EQ(m_pTAClient->GetState(), kTAStateClosed);
}

TEST(OpenJobRulesTest, WeighsLoadDelayAndFactor) {
    struct Case {
        const char* pszName;
        DWORD nFactor;
        int nMetric;
        int64_t nDelay;
        DWORD nCurrent, nCapacity;
        DWORD nWeight;
    } kCases[] = {
        {"idle host, metric and delay", 0, 100, 20, 0, 100, 108},
        {"load 80 %", 0, 100, 0, 80, 100, 170},
        {"load 81 %", 0, 100, 0, 81, 100, 242},
        {"load 91 %", 0, 100, 0, 91, 100, 343},
        {"floor 50: 100 + 20 - 50", 50u << 8, 100, 20, 0, 100, 63},
        {"floor above the total", 50u << 8, 10, 20, 0, 100, 0},
        {"byte 0 of 100 or more", 150, 100, 20, 50, 100, 0},
        {"byte 2 of 100", 100u << 16, 100, 20, 50, 100, 0},
        {"capacity 0 counts as 1", 0, 0, 0, 1, 0, 300},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CTAJob_Open::Weigh(c.nFactor, c.nMetric, c.nDelay, c.nCurrent, c.nCapacity),
                  c.nWeight)
            << c.pszName;
    }
}

TEST(OpenJobRulesTest, SynthesisesIPv6AddressesAsText) {
    CTAHost host;
    host.m_strAddr = "192.0.2.1";
    host.m_strAddrIPv6 = "::1";
    EXPECT_EQ(CTAJob_Open::HostAddress(host, false, "64:ff9b::"), "192.0.2.1");
    EXPECT_EQ(CTAJob_Open::HostAddress(host, true, "64:ff9b::"), "64:ff9b::c000:0201");
    EXPECT_EQ(CTAJob_Open::HostAddress(host, true, ""), "::1");
}

}  // namespace
