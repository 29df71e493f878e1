// The core started on the real engine against quote_peer, the way the
// bridge drives it: a scratch home with "syscfg.json" (or "qscfg.ini"), the
// engine's "verav.xml" naming the peer's hosts and the root key in "cert/",
// an application information object over that home, and a listener that
// counts OnMsgNotify. Messages are taken with GetMsg; a taken message's job
// is released by the fixture.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/AppInfo.h"
#include "SessionManager/SessionManager.h"
#include "data/ix/IXCommon.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "platform/Clock.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"

// The fake clock of the core's time rules while the scope lasts.
class FakeClockScope {
public:
    FakeClockScope() : m_clock(1000.0, 1700000000000LL) {  // wall time 1700000000 s
        m_pOld = platform::SetCurrentClock(&m_clock);
    }
    ~FakeClockScope() { platform::SetCurrentClock(m_pOld); }
    void Advance(double f) { m_clock.Advance(f); }

private:
    platform::CFakeClock m_clock;
    platform::IClock* m_pOld;
};

// One taken message: its kind and what its job said.
struct TakenMsg {
    qim::mobile::ISession* pSession = nullptr;
    int nKind = 0;
    std::string strClass;
    int nErrType = 0;
    int nErrCode = 0;
    std::string strBody;
    uint64_t nJobData = 0;
    std::string strErrInfo;
    std::string strName;  // of a named call
};

// The IX answer data set of a local notification: Content, ContentType and
// the return number.
struct LocalAnswer {
    bool bRead = false;
    std::string content, type;
    int nReturn = 0;
};
inline LocalAnswer ReadLocal(const std::string& body, const char* pszName) {
    LocalAnswer out;
    std::vector<char> buffer(body.begin(), body.end());
    while (!buffer.empty() && buffer.back() == '\0')
        buffer.pop_back();
    CIXCommon reader;
    if (!reader.CreateStructToHostRead(pszName, buffer.data(), static_cast<DWORD>(buffer.size())))
        return out;
    out.bRead = true;
    out.nReturn = reader.GetReturnNo();
    std::vector<char> value(8192, '\0');
    if (reader.GetItemValueFromKey("Content", value.data(), static_cast<WORD>(value.size())))
        out.content = value.data();
    if (reader.GetItemValueFromKey("ContentType", value.data(), static_cast<WORD>(value.size())))
        out.type = value.data();
    return out;
}

class CoreRoadTest : public ::testing::Test {
protected:
    // A fake clock kept until the fixture goes: the engine's threads read
    // the current clock until TearDown has stopped the core, after the
    // test body's scope has ended.
    FakeClockScope& FakeClock() {
        if (!m_fakeClock) m_fakeClock.emplace();
        return *m_fakeClock;
    }
    // The peer with the scenario, then the home files; the core is not
    // started (StartCore does).
    void StartPeer(const std::string& scenario) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_peer.Start(scenario, {std::string("--packet-key=") + szKey}));
        ASSERT_TRUE(KeyedPeer::WriteRootCerts(Home() + "cert/"));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", VeravText()));
    }
    std::string VeravText() const {
        return "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
               "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
               m_peer.ClusterElements() + "</ClusterGroup></TAEngine>\n";
    }
    void StartCore(const std::string& syscfg = "{\"Public\":{}}") {
        if (!syscfg.empty()) {
            ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg.json", syscfg));
        }
        ASSERT_EQ(m_core.Init(&m_info), 0);
    }
    void TearDown() override {
        StopCore();
        m_peer.Stop();
    }
    // The clients destroyed and the core stopped (again: nothing more).
    void StopCore() {
        for (qim::mobile::IMBClient* p : m_clients) {
            m_core.DestroyClient(p->GetSessionName().Str());
            p->Release();
        }
        m_clients.clear();
        m_core.Uninit();
    }
    std::string Home() const { return m_dir.Path(); }

    // A client of the session name on cluster 1 with the quote client's
    // identity (client type 37: pushes without header).
    qim::mobile::ISession* NewSession(const char* pszName, int nConnOption = 0,
                                      const char* pszCluster = "1") {
        qim::mobile::IMBClient* pClient = m_core.CreateClient(0, pszName);
        EXPECT_NE(pClient, nullptr);
        if (pClient == nullptr) return nullptr;
        pClient->AddRef();
        m_clients.push_back(pClient);
        qim::mobile::ISession* pSession = pClient->GetSession();
        pSession->SetOpt("ClientInfo", "dev1", "build7", 37, "1.2.3", 0, "qim", "", "", 0);
        pSession->SetOpt("JobTimeOut", 3000);
        EXPECT_TRUE(pSession->Init(&m_notify, nConnOption, pszCluster));
        return pSession;
    }
    qim::mobile::IMBClient* ClientOf(qim::mobile::ISession* pSession) {
        return m_core.FindClientBySession(pSession);
    }

    // Takes messages of the manager's list (where the sessions put them
    // unless they keep their own) until one of the session and kind comes;
    // all taken are kept in m_taken. False after 15 s.
    bool WaitMsg(qim::mobile::ISession* pSession, int nKind, TakenMsg* pOut = nullptr) {
        for (int i = 0; i < 1500; ++i) {
            TakenMsg taken;
            while (PopOne(&taken)) {
                m_taken.push_back(taken);
                if (taken.pSession == pSession && taken.nKind == nKind) {
                    if (pOut != nullptr) *pOut = taken;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The kinds of the messages taken so far, and forgets them.
    std::vector<int> TakenKinds() {
        std::vector<int> kinds;
        for (const TakenMsg& m : m_taken)
            kinds.push_back(m.nKind);
        m_taken.clear();
        return kinds;
    }
    // Every message waiting now, taken.
    void Drain() {
        TakenMsg taken;
        while (PopOne(&taken))
            m_taken.push_back(taken);
    }
    // The next message of a registered session; false when none is left.
    bool PopOne(TakenMsg* pOut) {
        qim::mobile::ISessionManager* pManager = m_core.GetSessionManager();
        if (pManager == nullptr) return false;
        for (;;) {
            qim::mobile::SessionMsg msg{};
            msg.nKind = 0;
            const bool bRegistered = pManager->PopMsg(&msg);
            if (msg.nKind == 0) return false;
            *pOut = Take(msg);
            if (bRegistered) return true;
        }
    }
    // A logged-in session on the peer's one host, its timed reconnection
    // off (it would wake a dormant session by itself once 30 s have passed
    // since its last failure, which a loaded machine reaches); null if none.
    qim::mobile::ISession* LoggedInWithoutTimedReconnection() {
        StartPeer("cluster 1\n");
        StartCore();
        qim::mobile::ISession* pSession = NewSession("HQSession");
        if (pSession == nullptr) return nullptr;
        pSession->SetOpt("TimingReConn", 0);
        LogIn(pSession);
        return pSession;
    }
    // False when the condition still does not hold after 15 s.
    template <class Cond>
    static bool WaitUntil(Cond cond) {
        for (int i = 0; i < 1500 && !cond(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return cond();
    }
    bool WaitState(qim::mobile::ISession* pSession, int nState) {
        for (int i = 0; i < 1500 && pSession->GetState() != nState; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pSession->GetState() == nState;
    }

    // A job the test posted an answer for while the engine may still run it:
    // its error and body fields are the engine thread's until it answers, so
    // messages about it give only the class and the job data.
    void PostedWhileRunning(const qim::verav::IJob* pJob) { m_running.insert(pJob); }

    TakenMsg Take(const qim::mobile::SessionMsg& msg) const {
        TakenMsg taken;
        taken.nKind = msg.nKind;
        taken.pSession = msg.pSession;
        if (msg.pJob == nullptr) return taken;
        const char* psz = nullptr;
        msg.pJob->Get("ObjClsName", &psz);
        taken.strClass = psz != nullptr ? psz : "";
        DWORD_PTR nData = 0;
        msg.pJob->Get("JobData", &nData);
        taken.nJobData = nData;
        if (m_running.count(msg.pJob) == 0) {
            psz = nullptr;
            msg.pJob->Get("ErrInfo", &psz);
            taken.strErrInfo = psz != nullptr ? psz : "";
            if (taken.strClass == "CTAJob_InetTQL") {
                psz = nullptr;
                msg.pJob->Get("Name", &psz);
                taken.strName = psz != nullptr ? psz : "";
            }
            msg.pJob->Get("ErrType", &taken.nErrType);
            msg.pJob->Get("ErrCode", &taken.nErrCode);
            const BYTE* p = nullptr;
            int n = 0;
            msg.pJob->Get("Body", &p, &n);
            if (p != nullptr) taken.strBody.assign(reinterpret_cast<const char*>(p), n);
        }
        msg.pJob->Release();
        return taken;
    }

    // A named call (job type 2 for the login call).
    qim::verav::IJob* NamedCall(qim::mobile::ISession* pSession, const char* pszName,
                                const std::string& body, int nJobType, uint64_t nJobData = 0) {
        qim::verav::IJob* pJob = pSession->CreateJob("CTAJob_InetTQL", nJobData, nJobType);
        if (pJob == nullptr) return nullptr;
        pJob->Set("Name", pszName);
        pJob->Set("Body", body.data(), static_cast<int>(body.size()));
        return pJob;
    }
    qim::verav::IJob* Redirect(qim::mobile::ISession* pSession, int nFunction,
                               const std::string& body, uint64_t nJobData = 0) {
        qim::verav::IJob* pJob = pSession->CreateJob("CTAJob_Redirect", nJobData, 1);
        if (pJob == nullptr) return nullptr;
        pJob->Set("ReqNo", nFunction);
        pJob->Set("Target", 1);
        pJob->Set("Body", body.data(), static_cast<int>(body.size()));
        return pJob;
    }
    // Connect, message 18, the login call, the commit: state 5.
    void LogIn(qim::mobile::ISession* pSession) {
        pSession->Connect();
        ASSERT_TRUE(WaitMsg(pSession, qim::mobile::SMK_Connected));
        qim::verav::IJob* pLogin = NamedCall(pSession, "ACL:checkuser", "login", 2);
        ASSERT_NE(pLogin, nullptr);
        ASSERT_EQ(pSession->SendJob(pLogin), 0);
        pLogin->Release();
        TakenMsg answer;
        ASSERT_TRUE(WaitMsg(pSession, qim::mobile::SMK_JobAnswer, &answer));
        ASSERT_EQ(answer.strBody, "checkuser ok");
        ClientOf(pSession)->SetLoginInfo("Q1", "U1", "B1", 5);
        pSession->CommitLoginSuccess();
        ASSERT_TRUE(WaitState(pSession, qim::mobile::SS_Working));
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info{m_dir.Path()};
    CountingNotify m_notify;
    std::optional<FakeClockScope> m_fakeClock;  // goes after the core
    qim::mobile::CAppCore m_core;
    std::vector<qim::mobile::IMBClient*> m_clients;
    std::vector<TakenMsg> m_taken;
    std::set<const qim::verav::IJob*> m_running;
};
