// The request road and the answer side against quote_peer: request
// numbers, bodies as the peer received them, answer dictionaries, draining
// and the exiting flag.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "SessionManager/AppCore.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/engine/base/TALog.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/support/ThreadChecks.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

// The main thread of the run loop that counts what is posted to it.
class CountingMainThread : public tk::CRunLoopMainThread {
public:
    void Post(std::function<void()> fn) override {
        m_nPosts.fetch_add(1);
        tk::CRunLoopMainThread::Post(std::move(fn));
    }
    int Posts() const { return m_nPosts.load(); }

private:
    std::atomic<int> m_nPosts{0};
};

class BridgeRequestTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        platform::SetMainThread(&m_counting);
    }
    // The quote session, connected.
    void OpenQuote(const std::string& scenario = "cluster 100\n") {
        Start(scenario);
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
    }
    // The requests of the named call the peer received, in order.
    std::vector<peer::JournalEntry> Received(uint16_t nCommand) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.Command() == nCommand) out.push_back(e);
        return out;
    }
    // Waits (without running the main loop) until n more posts came.
    bool WaitPosts(int nFrom, int n) {
        for (int i = 0; i < 2000 && m_counting.Posts() < nFrom + n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_counting.Posts() >= nFrom + n;
    }

    CountingMainThread m_counting;
};

TEST_F(BridgeRequestTest, NamedCallsAreNumberedAndAnsweredOnTheMainLoop) {
    OpenQuote("cluster 100\ncall Fail.Call error=7\n");
    auto rec = std::make_shared<Recorder>();
    // Checks first: no number is taken.
    EXPECT_EQ(m_bridge->CallTQL("Echo.Call", "", 0, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->CallTQL("", "x", 0, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 0u);
    // A type without a session uses its number up.
    EXPECT_EQ(m_bridge->CallTQL("Echo.Call", "x", 2, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 1u);

    EXPECT_EQ(m_bridge->CallTQL("Echo.Call", "\xe4\xbd\xa0\xe5\xa5\xbd", 0,
                                RecordTo(rec, CValue::Text("p1"))),
              1);
    EXPECT_EQ(m_bridge->LastJobIndex(), 2u);
    EXPECT_EQ(m_bridge->CallTQLGBK("Echo.Call", "\xe4\xbd\xa0\xe5\xa5\xbd", 0,
                                   RecordTo(rec, CValue::Text("p2"))),
              1);
    EXPECT_EQ(m_bridge->CallTQLData("Echo.Call", CValue::Bytes(std::string("\x00\x01\xff", 3)), 0,
                                    RecordTo(rec, CValue::Text("p3"))),
              1);
    EXPECT_EQ(m_bridge->CallTQL("Fail.Call", "x", 0, RecordTo(rec, CValue::Text("p4"))), 1);
    // A nil record: sent, and its answer calls nothing.
    EXPECT_EQ(m_bridge->CallTQL("Echo.Call", "nil", 0, nullptr), 1);
    // No callback runs before its request method has returned.
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(m_bridge->PendingCount(), 4u);

    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 4 && m_bridge->PendingCount() == 0; }));
    std::map<std::string, Recorder::Call> byParam;
    for (const Recorder::Call& c : rec->calls)
        byParam[c.second.AsText()] = c;
    // The UTF-8 text went as it is; the GBK text came back as GB18030.
    EXPECT_EQ(byParam["p1"].first.Get("KEY_DATA").Kind(), platform::ValueKind::kText);
    EXPECT_EQ(byParam["p1"].first.Get("KEY_DATA").AsText(), "\xe6\xb5\xa3\xe7\x8a\xb2\xe3\x82\xbd");
    EXPECT_EQ(byParam["p2"].first.Get("KEY_DATA").AsText(), "\xe4\xbd\xa0\xe5\xa5\xbd");
    EXPECT_EQ(byParam["p1"].first.Get("ERR_CODE").AsInteger(), 0);
    EXPECT_EQ(byParam["p1"].first.Find("ERR_INFO"), nullptr);
    // Raw bytes for the data call on the quote session.
    EXPECT_EQ(byParam["p3"].first.Get("KEY_DATA").Kind(), platform::ValueKind::kBytes);
    EXPECT_EQ(byParam["p3"].first.Get("KEY_DATA").AsText(), std::string("\x00\x01\xff", 3));
    // The error answer.
    EXPECT_NE(byParam["p4"].first.Get("ERR_TYPE").AsInteger(), 0);
    EXPECT_FALSE(byParam["p4"].first.Get("ERR_INFO").AsText().empty());

    // The bodies as the peer received them (command 9803); the peer may
    // journal the last one after its answer went out.
    std::vector<peer::JournalEntry> got;
    ASSERT_TRUE(RunUntil([&] {
        got = Received(9803);
        return got.size() >= 5u;
    }));
}

TEST_F(BridgeRequestTest, RawCommandsCarryTheOptionBlockAndAnEmptyBodyAsZero) {
    OpenQuote();
    auto rec = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->CallRaw(0x10000 + 4321, "entry", CValue::Bytes(""), 0, RecordTo(rec)), 1);
    EXPECT_EQ(m_bridge->CallRaw(4322, std::string(48, 'e'), CValue::Bytes("abc"), 0, RecordTo(rec)),
              1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));
    std::vector<peer::JournalEntry> first = Received(4321);
    ASSERT_EQ(first.size(), 1u);
    std::string option(51, '\0');
    option.replace(3, 5, "entry");
    EXPECT_EQ(first[0].option, option);
    EXPECT_EQ(first[0].body, "0");
    std::vector<peer::JournalEntry> second = Received(4322);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].option, std::string(51, '\0'));
    EXPECT_EQ(second[0].body, "abc");
}

TEST_F(BridgeRequestTest, FileTransfersOnlyOnTheirSessionTypes) {
    Start("cluster 100\n");
    auto rec = std::make_shared<Recorder>();
    for (int nType : {1, 3, 4, 5, 8, 1000, 2000}) {
        EXPECT_EQ(m_bridge->DownLoadFile("/tmp/a", "b", nType, RecordTo(rec)), 0) << nType;
        EXPECT_EQ(m_bridge->UpLoadFile("/tmp/a", "b", 1, nType, RecordTo(rec)), 0) << nType;
    }
    EXPECT_EQ(m_bridge->LastJobIndex(), 0u);
    // Type 3000 passes the checks; without its session nothing is sent.
    EXPECT_EQ(m_bridge->DownLoadFile("/tmp/a", "b", 3000, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 1u);
    EXPECT_EQ(m_bridge->DownLoadFile("", "b", 0, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 1u);
}

TEST_F(BridgeRequestTest, OneWakeUpDrainsEveryQueuedAnswerInOrder) {
    OpenQuote();
    auto rec = std::make_shared<Recorder>();
    const int nFrom = m_counting.Posts();
    for (const char* psz : {"p1", "p2", "p3"})
        ASSERT_EQ(m_bridge->CallTQL("Echo.Call", psz, 0, RecordTo(rec, CValue::Text(psz))), 1);
    ASSERT_TRUE(WaitPosts(nFrom, 3));
    m_loop.RunOnce(m_loop.Now());
    ASSERT_EQ(rec->calls.size(), 3u);
    EXPECT_EQ(rec->calls[0].second.AsText(), "p1");
    EXPECT_EQ(rec->calls[1].second.AsText(), "p2");
    EXPECT_EQ(rec->calls[2].second.AsText(), "p3");
    m_loop.RunPending();
    EXPECT_EQ(rec->calls.size(), 3u);
}

TEST_F(BridgeRequestTest, NothingIsDeliveredOnceTheApplicationTerminates) {
    OpenQuote();
    auto rec = std::make_shared<Recorder>();
    const int nFrom = m_counting.Posts();
    ASSERT_EQ(m_bridge->CallTQL("Echo.Call", "late", 0, RecordTo(rec)), 1);
    ASSERT_TRUE(WaitPosts(nFrom, 1));
    m_bridge->OnSysWillTerminate();
    m_loop.RunPending();
    EXPECT_TRUE(rec->calls.empty());
    // The answer stays queued.
    qim::mobile::SessionMsg msg;
    ASSERT_TRUE(SessionMgr::Instance().GetMsg(0, &msg));
    EXPECT_EQ(msg.nKind, qim::mobile::SMK_JobAnswer);
    if (msg.pJob != nullptr) msg.pJob->Release();
}

}  // namespace

namespace {

// The content of a file this process holds open, by its path (also when
// the path was removed since).
std::string ReadOpenFile(const std::string& path) {
    for (int fd = 0; fd < 1024; ++fd) {
        char szLink[64];
        std::snprintf(szLink, sizeof(szLink), "/proc/self/fd/%d", fd);
        char szTarget[1100];
        ssize_t n = readlink(szLink, szTarget, sizeof(szTarget) - 1);
        if (n <= 0) continue;
        szTarget[n] = '\0';
        const std::string target = szTarget;
        if (target == path || target == path + " (deleted)") return ScratchDir::Read(szLink);
    }
    return std::string();
}

std::string UpperHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// The engine's log at its most detailed level dumps request bodies; a login
// body appears by its length only, an ordinary call's body as it is.
TEST_F(BridgeRequestTest, LoginBodiesStayOutOfTheEngineLog) {
    OpenQuote();
    // The engine's log at its most detailed level. The log stays on the file
    // of the first engine of the process, whose folder may be gone: it is
    // read through the process's open descriptor.
    const int nOldLevel = TALogGetLevel();
    TALogSetLevel(kTALogDebug);
    char szPath[1024] = "";
    TALogGetPath(szPath, static_cast<int>(sizeof(szPath)));
    ASSERT_NE(szPath[0], '\0');
    auto rec = std::make_shared<Recorder>();
    const std::string strSecret = "secret-pw-4711";
    const std::string strPlain = "visible-body-0815";
    ASSERT_EQ(m_bridge->LoginTQL("Echo.Call", strSecret, 0, RecordTo(rec)), 1);
    ASSERT_EQ(m_bridge->CallTQL("Echo.Call", strPlain, 0, RecordTo(rec)), 1);
    // The quote session's handler takes answers of job type 5 only: the
    // login's answer is not delivered there.
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 1; }));
    ASSERT_TRUE(RunUntil([&] {
        size_t n = 0;
        for (const peer::JournalEntry& e : Received(9803))
            if (e.body == strSecret || e.body == strPlain) ++n;
        return n == 2;
    }));
    const std::string strLog = ReadOpenFile(szPath);
    TALogSetLevel(nOldLevel);
    ASSERT_FALSE(strLog.empty());
    EXPECT_NE(strLog.find(UpperHex(strPlain)), std::string::npos);
    EXPECT_EQ(strLog.find(UpperHex(strSecret)), std::string::npos);
    EXPECT_EQ(strLog.find(strSecret), std::string::npos);
}

// Every entry of the bridge belongs to the main thread: from a worker the
// call stops where failed checks stop (debug builds, every build's tests).
using BridgeRequestDeathTest = BridgeRequestTest;

TEST_F(BridgeRequestDeathTest, EntriesStopOffTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Entry {
        const char* name;
        std::function<void(SessionMgrBridge&)> call;
    };
    const Entry entries[] = {
        {"CallTQL", [](SessionMgrBridge& b) { b.CallTQL("Echo.Call", "x", 0, nullptr); }},
        {"ConnectSession", [](SessionMgrBridge& b) { b.ConnectSession(0, nullptr); }},
        {"OnHQNotify", [](SessionMgrBridge& b) { b.OnHQNotify(0); }},
        {"SetHQNotify", [](SessionMgrBridge& b) { b.SetHQNotify({}); }},
        {"PendingCount", [](SessionMgrBridge& b) { (void)b.PendingCount(); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_DEATH(StopOnWorker([&] { e.call(*m_bridge); }), StoppedOffMainThread(e.name));
    }
}

// Where failed checks refuse (release builds), a request from a worker is
// not sent and takes no number; the same request on the main thread goes.
TEST_F(BridgeRequestTest, RequestsOffTheMainThreadAreRefused) {
    OpenQuote();
    auto rec = std::make_shared<Recorder>();
    {
        CheckActionScope refuse(platform::kThreadCheckRefuse);
        long nSent = -1;
        RunOnWorker([&] { nSent = m_bridge->CallTQL("Echo.Call", "x", 0, RecordTo(rec)); });
        EXPECT_EQ(nSent, 0);
        EXPECT_EQ(platform::ThreadCheckReportCount(), 1);
    }
    EXPECT_EQ(m_bridge->LastJobIndex(), 0u);
    EXPECT_EQ(m_bridge->PendingCount(), 0u);
    EXPECT_EQ(m_bridge->CallTQL("Echo.Call", "x", 0, RecordTo(rec)), 1);
    EXPECT_EQ(m_bridge->LastJobIndex(), 1u);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 1; }));
}

}  // namespace
