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
#include <string>
#include <thread>

#include "SessionManager/AppCore.h"
#include "SessionManager/DataService_Util.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "bench/SessionManager/CoreSessionRoad.h"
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
                if (!m_notify.Wait(&nSeen, std::chrono::seconds(15))) return false;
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
        if (m_pDirectClient != nullptr) {
            m_core.DestroyClient("DirectSession");
            m_pDirectClient->Release();
        }
        benchroad::Close(m_core, m_pMainClient, m_peer);
    }

private:
    Dispatch() : m_info(m_dir.Path()) {
        XLogSetLevel(-1);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!m_peer.Start("cluster 1\n", {std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(m_dir.Path(), m_peer,
                                  "{\"Public\":{},\"HQ\":{\"UseReqLimit\":1}}") ||
            m_core.Init(&m_info) != 0)
            return;
        m_pLink = dynamic_cast<CMoreLinkSvc*>(m_core.CreateService(nullptr, "MoreLinkSvc"));
        m_pMain = benchroad::LogIn(m_core, m_notify, &m_pMainClient);
        m_pDirect = benchroad::LogIn(m_core, m_notify, &m_pDirectClient, "DirectSession");
        m_bReady = m_pLink != nullptr && m_pMain != nullptr && m_pDirect != nullptr;
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info;
    benchroad::WakingNotify m_notify;
    CAppCore m_core;
    IMBClient* m_pMainClient = nullptr;
    IMBClient* m_pDirectClient = nullptr;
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
