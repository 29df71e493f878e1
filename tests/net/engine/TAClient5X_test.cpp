/*
 * Exercises the load query by which CTAClient5X accepts or refuses a host, first as plain encoding
 * and decoding of bytes, then over a connection to a trading peer on 127.0.0.1. The query has a
 * plain form and a form by entry point; the Balance element in the engine's configuration selects
 * between them. In the connected tests, Start builds peer, engine, queue and client, jobs are
 * executed, and the requests in the peer's journal are compared with the expected bytes. Start
 * overwrites raw pointers, so a test that calls it again must call Stop in between.
 */
#include "net/engine/families/TAClient5X.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/TAErrors.h"
#include "tests/net/engine/JobFields.h"
#include "tests/support/TradingPeer.h"

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

namespace {

// A client sends one of these two load commands, as its form selects; the host test also checks
// that the other one is absent from the journal.
constexpr WORD kCmdLoad = 3000;
constexpr WORD kCmdLoadByEntry = 3010;
constexpr WORD k5XHeartBeat = 3001;
constexpr int kCodeRefused = 10012;
// The two bytes differ, so a wrong byte order would show: low byte first, the value is 34 12 on
// the wire.
constexpr WORD kEntryPoint = 0x1234;

// Writes the number low byte first, whatever the byte order of the machine: U32(0x1234) gives 34
// 12 00 00.
std::string U32(DWORD n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(n >> (8 * i));
    return s;
}

// Inverse of U32, reading from the highest byte down. The BYTE cast keeps a char of 0x80 or more
// from sign-extending over the higher bits. The caller must make sure that nAt + 4 bytes exist, as
// nothing is checked here.
DWORD Get32(const std::string& s, size_t nAt) {
    DWORD n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<BYTE>(s[nAt + i]);
    return n;
}

// Load answer bodies of both forms, read as the loader and the finder read
// them.
TEST(TAClient5XLoadAnswer, ReadsBothForms) {
    // Three numbers of 4 bytes and a tail of 81 make 93 bytes, so byte 89 lies in the tail.
    // Cutting the text to 92 bytes still keeps that byte, which shows that the length decides
    // whether it is read.
    std::string tunnel93 = U32(5) + U32(50) + U32(7) + std::string(81, '\0');
    tunnel93[89] = 1;
    struct Case {
        const char* pszName;
        std::string body;
        bool bByEntry;
        // When this is false the remaining expectations are not compared.
        bool bRead;
        // Plain: bit 0 of the third number. By entry point: the third number as a whole being
        // 0xFFFFFFFF. The value 7 has bits 0 and 1 set, yet by entry it means neither refusal nor
        // tunnel report.
        bool bRefused;
        // Plain: bit 1 of the third number, so 3 sets both this and the refusal. By entry point:
        // byte 89, read only when the body has 93 bytes.
        bool bTunnel;
        // Stays 100 in the plain form whatever the flags are; by entry point it is the third
        // number taken as signed, so 0xFFFFFFFF becomes -1.
        int nMetric;
    } const cases[] = {
        {"plain open", U32(5) + U32(50) + U32(0), false, true, false, false, 100},
        {"plain refused", U32(5) + U32(50) + U32(1), false, true, true, false, 100},
        {"plain tunnel report", U32(5) + U32(50) + U32(2), false, true, false, true, 100},
        {"plain refused and report", U32(5) + U32(50) + U32(3), false, true, true, true, 100},
        {"entry open, short of 93", U32(5) + U32(50) + U32(7), true, true, false, false, 7},
        {"entry refused", U32(5) + U32(50) + U32(0xFFFFFFFF), true, true, true, false, -1},
        {"entry tunnel bit at 89", tunnel93, true, true, false, true, 7},
        {"entry bit 89 needs 93 bytes", tunnel93.substr(0, 92), true, true, false, false, 7},
        {"11 bytes", std::string(11, '\0'), false, false, false, false, 0},
        {"11 bytes by entry", std::string(11, '\0'), true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TA5XLoad load;
        bool bRead =
            CTAClient5X::ReadLoadAnswer(reinterpret_cast<const BYTE*>(c.body.data()),
                                        static_cast<DWORD>(c.body.size()), c.bByEntry, &load);
        ASSERT_EQ(bRead, c.bRead);
        if (!bRead) continue;
        EXPECT_EQ(load.nCurrent, 5u);
        EXPECT_EQ(load.nCapacity, 50u);
        EXPECT_EQ(load.bRefused, c.bRefused);
        EXPECT_EQ(load.bTunnelReport, c.bTunnel);
        EXPECT_EQ(load.nMetric, c.nMetric);
    }
    // A null body is no answer.
    TA5XLoad load;
    // The stated length of 12 would be enough for a plain answer, so only the null pointer can
    // cause the failure.
    EXPECT_FALSE(CTAClient5X::ReadLoadAnswer(nullptr, 12, false, &load));
}

TEST(TAClient5XLoadQuery, FillsTheEntryPointOnlyByEntry) {
    BYTE abPlain[48], abEntry[48];
    // The 0xAA filling makes any byte that FillLoadQuery leaves untouched visible, since the
    // comparisons below cover all 48 bytes.
    std::memset(abPlain, 0xAA, sizeof(abPlain));
    std::memset(abEntry, 0xAA, sizeof(abEntry));
    // The entry point is handed over here too, to show that the plain form drops it and leaves
    // zeros in the first two bytes.
    CTAClient5X::FillLoadQuery(abPlain, false, kEntryPoint, 1);
    CTAClient5X::FillLoadQuery(abEntry, true, kEntryPoint, 3);
    std::string plain(reinterpret_cast<char*>(abPlain), 48);
    std::string entry(reinterpret_cast<char*>(abEntry), 48);
    // The last argument of the call lands at offset 40 and a zero number follows at 44; the bytes
    // before them are zero except for the entry point.
    EXPECT_EQ(plain, std::string(40, '\0') + U32(1) + U32(0));
    EXPECT_EQ(entry, std::string("\x34\x12", 2) + std::string(38, '\0') + U32(3) + U32(0));
}

// An engine with one cluster on a trading_peer and one trading client.
class Client5XTest : public ::testing::Test {
protected:
    // A failed ASSERT in here returns from Start only, not from the test, which is why tests check
    // m_p5X afterwards.
    void Start(const std::string& site, bool bByEntry) {
        m_pPeer = std::make_unique<TradingPeer>();
        ASSERT_TRUE(m_pPeer->Start({"--site=*," + site}));
        // The peer has to be started before this text is built, because its port is written into
        // the Host element.
        std::string config =
            std::string("<TAEngine>") + (bByEntry ? "<Balance ByEPID=\"1\"/>" : "") +
            "<ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" "
            "Name=\"trade\" Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(m_pPeer->Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_5X", 1);
        ASSERT_NE(m_pClient, nullptr);
        // A second view of the same client, without a reference of its own: Stop releases
        // m_pClient only.
        m_p5X = dynamic_cast<CTAClient5X*>(m_pClient);
        ASSERT_NE(m_p5X, nullptr);
        m_pClient->Set("HaveBalance", 1);
        // The entry point set here is the value that the query by entry point later carries in its
        // first two bytes.
        m_pClient->Set("IdentityInfo", "dev1", "build7", 12, "6.12.1200",
                       static_cast<int>(kEntryPoint), 1, 2, 1, 0, "qim", "alice", "secret");
    }
    // Takes down in reverse: client and queue before the engine that made them, the peer last. The
    // null checks let it run after a Start that failed halfway, and clearing the pointers keeps
    // the second call from TearDown from releasing anything twice.
    void Stop() {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->ClearupEx();
            // Must come before the engine's Release, since the queue is obtained from the engine.
            ReleaseQueuedJobs(m_pFacade->QueryJobQueue(nullptr));
            m_pFacade->Release();
        }
        if (m_pPeer != nullptr) m_pPeer->Stop();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
        m_p5X = nullptr;
    }
    void TearDown() override { Stop(); }
    // Returns the executed job with a reference that the caller has to release, or null after
    // reporting that it could not be created. The setup runs before Execute so that it can still
    // change the job's fields.
    IJob* Run(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, pszClass, 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr) << pszClass;
        if (pJob == nullptr) return nullptr;
        if (setup) setup(pJob);
        pJob->Execute();
        return pJob;
    }
    // The code is read before the Release, after which the job must not be touched; -1 means that
    // no job was created.
    int RunCode(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = Run(pszClass, setup);
        if (pJob == nullptr) return -1;
        int n = ErrCode(pJob);
        pJob->Release();
        return n;
    }
    // Keeps the error text in m_strOpenText before releasing the job, so that a failing assertion
    // can still print it.
    int Open() {
        // One host: the attempt's answer decides at once.
        IJob* pJob = Run("CTAJob_Open");
        if (pJob == nullptr) return -1;
        int n = ErrCode(pJob);
        m_strOpenText = ErrText(pJob);
        pJob->Release();
        return n;
    }
    // Returns copies in journal order, which stay valid whatever the peer records later.
    std::vector<peer::JournalEntry> Requests(WORD wCommand) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_pPeer->Journal())
            if (e.Command() == wCommand) out.push_back(e);
        return out;
    }

    std::unique_ptr<TradingPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
    CTAClient5X* m_p5X = nullptr;
    std::string m_strOpenText;
};

// The load query of both forms chooses the host or refuses it; a short
// answer fails the attempt; the tunnel report is taken from either form.
TEST_F(Client5XTest, LoadQueryChoosesOrRefusesTheHost) {
    struct Case {
        // What the peer is told to answer. A size of 11 is one byte short of the three 4-byte
        // numbers, and 8 lacks the third one altogether.
        const char* pszSite;
        bool bByEntry;
        int nCode;
        bool bTunnel;
    } const cases[] = {
        {"cur=3,max=90,flags=0", false, 0, false},
        {"cur=3,max=90,flags=2", false, 0, true},
        {"cur=3,max=90,flags=1", false, kCodeRefused, false},
        {"cur=3,max=90,flags=0,size=11", false, kTACodeMalformed, false},
        {"cur=3,max=90,delay=7,flags=0,size=93", true, 0, false},
        {"cur=3,max=90,delay=7,flags=2,size=93", true, 0, true},
        {"cur=3,max=90,delay=0xFFFFFFFF,size=93", true, kCodeRefused, false},
        {"cur=3,max=90,delay=7,size=8", true, kTACodeMalformed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSite);
        // A fresh peer for each case, so its journal holds nothing from the case before.
        Start(c.pszSite, c.bByEntry);
        ASSERT_NE(m_p5X, nullptr);
        EXPECT_EQ(Open(), c.nCode) << m_strOpenText;
        EXPECT_EQ(m_p5X->GetTunnelReportFlag(), c.bTunnel);
        std::vector<peer::JournalEntry> loads = Requests(c.bByEntry ? kCmdLoadByEntry : kCmdLoad);
        // One query is expected even where the host refuses or the answer is too short: the
        // attempt is not repeated.
        ASSERT_EQ(loads.size(), 1u);
        const std::string& body = loads[0].body;
        // On this path 48 bytes are sent in both forms, unlike the finder's query. The check also
        // has to stop the test, because substr throws when its start lies beyond the end.
        ASSERT_EQ(body.size(), 48u);
        EXPECT_EQ(body.substr(0, 2),
                  c.bByEntry ? std::string("\x34\x12", 2) : std::string(2, '\0'));
        EXPECT_EQ(body.substr(2, 38), std::string(38, '\0'));
        EXPECT_EQ(Get32(body, 44), 0u);
        EXPECT_TRUE(Requests(c.bByEntry ? kCmdLoad : kCmdLoadByEntry).empty());
        Stop();
    }
}

// On an open connection the engine's heartbeat sends the trading heartbeat;
// closing sends nothing of the family's own.
TEST_F(Client5XTest, HeartBeatIsTheTradingOneAndCloseSendsNothing) {
    Start("cur=1,max=10,flags=0", false);
    ASSERT_EQ(Open(), 0) << m_strOpenText;
    EXPECT_EQ(RunCode("CTAJob_HeartBeat"), 0);
    std::vector<peer::JournalEntry> beats = Requests(k5XHeartBeat);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].body, std::string(17, '\0'));
    EXPECT_EQ(RunCode("CTAJob_Close"), 0);
    // The whole journal is walked because a stray request sent by the close job could carry any
    // command number.
    for (const peer::JournalEntry& e : m_pPeer->Journal())
        EXPECT_TRUE(e.Command() == kCmdLoad || e.Command() == k5XHeartBeat) << e.Command();
}

// The finder's query: 2 bytes by entry point although 48 are written, 48
// plain; no query into fewer than 48 bytes. Its reading of an answer keeps
// the tunnel report as the loader's does.
TEST_F(Client5XTest, FinderQueryAndAnswerByForm) {
    for (bool bByEntry : {false, true}) {
        SCOPED_TRACE(bByEntry);
        Start("cur=1,max=10", bByEntry);
        ASSERT_NE(m_p5X, nullptr);
        BYTE abBuffer[64];
        WORD wCommand = 0;
        DWORD nLength = 0;
        // One byte below the 48 that the builder fills, and refused by entry point as well, though
        // only 2 bytes are to be sent then.
        EXPECT_FALSE(m_p5X->FinderRequestBuilder(nullptr, 0, abBuffer, 47, &wCommand, &nLength));
        ASSERT_TRUE(m_p5X->FinderRequestBuilder(nullptr, 0, abBuffer, sizeof(abBuffer), &wCommand,
                                                &nLength));
        EXPECT_EQ(wCommand, bByEntry ? kCmdLoadByEntry : kCmdLoad);
        EXPECT_EQ(nLength, bByEntry ? 2u : 48u);
        // Bytes 40 to 47 are filled even where nLength is 2: the length tells what to send, not
        // what was written.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(abBuffer) + 40, 8), U32(1) + U32(0));
        if (bByEntry) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(abBuffer), 2), "\x34\x12");
        }

        // Through the client's own hook, as the finder calls it.
        CTAClient* pHooks = m_p5X;
        TAFinderResult result{};
        std::string shortBody(11, '\0');
        EXPECT_FALSE(pHooks->FinderAnswerParser(reinterpret_cast<const BYTE*>(shortBody.data()), 11,
                                                &result));
        // The expected bytes are the GBK form of the text at the end of the line. The status is
        // filled in even though the parser returned false.
        EXPECT_STREQ(result.szStatus,
                     "\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xcd\xea\xb3\xc9");  // 查找最快完成
        EXPECT_FALSE(m_p5X->GetTunnelReportFlag());
        // Plain: busy from status bit 0, never refused; by entry point:
        // refused on 0xFFFFFFFF, the status as back-end delay.
        std::string body = U32(1) + U32(10) + U32(bByEntry ? 0xFFFFFFFF : 3) +
                           std::string(81, bByEntry ? '\x01' : '\0');
        // The body has 93 bytes. Plain, the status 3 sets the busy bit and the tunnel bit; by
        // entry point the tail is filled with 0x01, so byte 89 carries the tunnel report.
        ASSERT_TRUE(pHooks->FinderAnswerParser(reinterpret_cast<const BYTE*>(body.data()),
                                               static_cast<DWORD>(body.size()), &result));
        EXPECT_EQ(result.nError, 0u);
        EXPECT_EQ(result.bBackException, bByEntry);
        EXPECT_EQ(result.bFrontException, !bByEntry);
        EXPECT_EQ(result.nBackendDelay, bByEntry ? -1 : 0);
        EXPECT_EQ(result.nMax, 10);
        EXPECT_EQ(result.nCur, 1);
        // The flag was still false after the short answer, so this parse has set it on the client.
        EXPECT_TRUE(m_p5X->GetTunnelReportFlag());
        Stop();
    }
}

// The client and identity of the family come from their own classes.
TEST_F(Client5XTest, ClientAndIdentityOfTheFamily) {
    Start("cur=1,max=10", false);
    ASSERT_NE(m_p5X, nullptr);
    ASSERT_NE(m_p5X->GetIdentity(), nullptr);
    // The runtime class names the object's real class, which the type of the returned pointer
    // would not show.
    EXPECT_STREQ(m_p5X->GetIdentity()->GetRuntimeClass()->pszClassName, "CTAIdentity5X");
    EXPECT_EQ(m_p5X->GetFamily(), 14u);
    EXPECT_EQ(m_p5X->GetKind(), 14);
}

}  // namespace
