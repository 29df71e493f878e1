// 2,000 redirect echoes through the link service ("MoreLinkSvc" with
// `UseReqLimit` 1: window 5, normal network) against the same requests sent
// directly with 5 in flight, same core, same quote_peer, same run. The
// direct requests go on a second session that the link service does not
// take (it takes only the main quote session's jobs). The link service's
// caller keeps 10 requests outstanding, below the 15 waiting that would
// cancel them; the service lets 5 go at a time. Real time: the work happens
// on the engine's threads and in the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "SessionManager/AppCore.h"
#include "SessionManager/DataService_Util.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"

using namespace qim::mobile;
using qim::verav::IJob;

namespace {

constexpr int kRequests = 2000;
constexpr int kEchoFunction = 4680;  // no answer in the scenario: echoed

// Counts the answers of one session as its messages are taken.
class AnswerCounter : public IMsgNotify {
public:
    void OnMsgNotify() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nCalls;
        }
        m_cv.notify_one();
    }
    bool Wait(long* pnSeen) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool bCame =
            m_cv.wait_for(lock, std::chrono::seconds(15), [&] { return m_nCalls != *pnSeen; });
        *pnSeen = m_nCalls;
        return bCame;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_nCalls = 0;
};

class Dispatch {
public:
    static Dispatch& Get() {
        static Dispatch s_dispatch;
        return s_dispatch;
    }
    bool Ready() const { return m_bReady; }

    // Sends kRequests echoes on the session keeping nOutstanding of them
    // unanswered; false when an answer fails or does not come.
    bool Run(ISession* pSession, int nOutstanding) {
        int nSent = 0, nAnswered = 0, nOpen = 0;
        long nSeen = 0;
        while (nAnswered < kRequests) {
            while (nSent < kRequests && nOpen < nOutstanding) {
                IJob* pJob = pSession->CreateJob("CTAJob_Redirect", 0, 1);
                if (pJob == nullptr) return false;
                pJob->Set("ReqNo", kEchoFunction);
                pJob->Set("Target", 1);
                pJob->Set("Body", "dispatch-echo", 13);
                pSession->SendJob(pJob);
                pJob->Release();
                ++nSent;
                ++nOpen;
            }
            SessionMsg msg{};
            msg.nKind = 0;
            m_core.GetSessionManager()->PopMsg(&msg);
            if (msg.nKind == 0) {
                if (!m_counter.Wait(&nSeen)) return false;
                continue;
            }
            if (msg.pJob == nullptr) continue;
            int nErrType = 0;
            msg.pJob->Get("ErrType", &nErrType);
            msg.pJob->Release();
            if (msg.nKind != SMK_JobAnswer) continue;
            if (nErrType != 0) return false;
            ++nAnswered;
            --nOpen;
        }
        return true;
    }
    ISession* Main() { return m_pMain; }
    ISession* Direct() { return m_pDirect; }
    CMoreLinkSvc* Link() { return m_pLink; }

    ~Dispatch() {
        for (const char* pszName : {"HQSession", "DirectSession"})
            m_core.DestroyClient(pszName);
        for (IMBClient* pClient : m_clients)
            pClient->Release();
        m_core.Uninit();
        m_peer.Stop();
    }

private:
    Dispatch() : m_info(m_dir.Path()) {
        XLogSetLevel(-1);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        const std::string home = m_dir.Path();
        if (home.empty() || !m_peer.Start("cluster 1\n", {std::string("--packet-key=") + szKey}) ||
            !ScratchDir::Write(home + "cert/qim.pfx",
                               ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx")) ||
            !ScratchDir::Write(
                home + "syscfg/verav.xml",
                "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                    m_peer.ClusterElements() + "</ClusterGroup></TAEngine>\n") ||
            !ScratchDir::Write(home + "syscfg.json",
                               "{\"Public\":{},\"HQ\":{\"UseReqLimit\":1}}") ||
            m_core.Init(&m_info) != 0)
            return;
        m_pLink = dynamic_cast<CMoreLinkSvc*>(m_core.CreateService(nullptr, "MoreLinkSvc"));
        m_pMain = LoggedIn("HQSession");
        m_pDirect = LoggedIn("DirectSession");
        m_bReady = m_pLink != nullptr && m_pMain != nullptr && m_pDirect != nullptr;
    }
    ISession* LoggedIn(const char* pszName) {
        IMBClient* pClient = m_core.CreateClient(0, pszName);
        if (pClient == nullptr) return nullptr;
        pClient->AddRef();
        m_clients.push_back(pClient);
        ISession* pSession = pClient->GetSession();
        pSession->SetOpt("ClientInfo", "dev1", "build7", 37, "1.2.3", 0, "qim", "", "", 0);
        pSession->SetOpt("JobTimeOut", 15000);
        if (!pSession->Init(&m_counter, 0, "1")) return nullptr;
        pSession->Connect();
        if (!WaitKind(SMK_Connected)) return nullptr;
        IJob* pLogin = pSession->CreateJob("CTAJob_InetTQL", 0, 2);
        if (pLogin == nullptr) return nullptr;
        pLogin->Set("Name", "ACL:checkuser");
        pLogin->Set("Body", "login", 5);
        const int nSent = pSession->SendJob(pLogin);
        pLogin->Release();
        if (nSent != 0 || !WaitKind(SMK_JobAnswer)) return nullptr;
        pClient->SetLoginInfo("Q1", "U1", "B1", 5);
        pSession->CommitLoginSuccess();
        for (int i = 0; i < 1500 && pSession->GetState() != SS_Working; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pSession->GetState() == SS_Working ? pSession : nullptr;
    }
    bool WaitKind(int nKind) {
        long nSeen = 0;
        for (;;) {
            SessionMsg msg{};
            msg.nKind = 0;
            m_core.GetSessionManager()->PopMsg(&msg);
            if (msg.nKind != 0) {
                if (msg.pJob != nullptr) msg.pJob->Release();
                if (msg.nKind == nKind) return true;
                continue;
            }
            if (!m_counter.Wait(&nSeen)) return false;
        }
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info;
    AnswerCounter m_counter;
    CAppCore m_core;
    std::vector<IMBClient*> m_clients;
    CMoreLinkSvc* m_pLink = nullptr;
    ISession* m_pMain = nullptr;
    ISession* m_pDirect = nullptr;
    bool m_bReady = false;
};

void BM_LinkDispatch_Ours(benchmark::State& state) {
    Dispatch& d = Dispatch::Get();
    if (!d.Ready()) {
        state.SkipWithError("no sessions");
        return;
    }
    for (auto _ : state) {
        if (!d.Run(d.Main(), 10)) {
            state.SkipWithError("requests lost");
            break;
        }
    }
    if (d.Link()->IsWeakNetwork()) state.SetLabel("weak-network mode reached");
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_LinkDispatch_Ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LinkDispatch_Ref(benchmark::State& state) {
    Dispatch& d = Dispatch::Get();
    if (!d.Ready()) {
        state.SkipWithError("no sessions");
        return;
    }
    for (auto _ : state) {
        if (!d.Run(d.Direct(), 5)) {
            state.SkipWithError("requests lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_LinkDispatch_Ref)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
