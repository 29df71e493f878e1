// The core's road of a job against quote_peer, beside the same request as a
// bare engine job, and two report-only figures of the core:
//
// - one redirect echo of 64 bytes at a time through SendJob (the client's
//   hook and three pass-through hooks of type 2 on the session), the engine,
//   quote_peer, the session's answer message taken with PopMsg after
//   OnMsgNotify; against the same redirect as a bare job of the same engine
//   client on a queue of its own (created, executed and taken from the
//   completion queue, no session, no hooks), to the same peer in the same
//   run. Real time: the work happens on the engine's threads and in the peer.
// - events through PostEvent on the transition table of a session that is
//   set up and closed (rows with and without a handler, and an event of no
//   row);
// - one main timer pass over 200 timers that are all due (the fake clock
//   moves a second before each pass).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/SessionManager.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "platform/Clock.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"

using namespace qim::mobile;
using benchroad::WakingNotify;
using qim::verav::IJob;

namespace {

constexpr int kEchoFunction = 4680;  // no answer in the scenario: echoed
constexpr int kPassHooks = 3;
constexpr int kTimers = 200;

const std::string& EchoBody() {
    static const std::string s_body = [] {
        std::string body(64, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + i % 26);
        return body;
    }();
    return s_body;
}

class PassHook : public CEventHookBase {
public:
    explicit PassHook(const char* pszName) : CEventHookBase(pszName, 2) {}
};

// quote_peer, the core started in a scratch home with a logged-in
// "HQSession", and a queue of the bare jobs.
class Road {
public:
    static Road& Get() {
        static Road s_road;
        return s_road;
    }
    bool Ready() const { return m_bReady; }
    ISession* Session() { return m_pSession; }
    ISessionManager* Manager() { return m_core.GetSessionManager(); }
    qim::verav::IJobQueue* BareQueue() { return m_pBareQueue; }
    WakingNotify& Notify() { return m_notify; }

    // The next answer message of the session; false after the bound.
    bool TakeAnswer(long* pnSeen) {
        return benchroad::WaitKind(Manager(), m_notify, SMK_JobAnswer, pnSeen);
    }

    ~Road() {
        for (auto& pHook : m_hooks)
            if (m_pSession != nullptr) m_pSession->DelSessionEventHook(pHook.get());
        if (m_pBareQueue != nullptr) m_pBareQueue->Release();
        benchroad::Close(m_core, m_pClient, m_peer);
    }

private:
    Road() : m_info(m_dir.Path()) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!m_peer.Start("cluster 1\n", {std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(m_dir.Path(), m_peer, "{\"Public\":{}}") ||
            m_core.Init(&m_info) != 0) {
            return;
        }
        m_pSession = benchroad::LogIn(m_core, m_notify, &m_pClient);
        if (m_pSession == nullptr) return;
        for (int i = 0; i < kPassHooks; ++i) {
            m_hooks.push_back(std::make_unique<PassHook>(("pass" + std::to_string(i)).c_str()));
            m_pSession->AddSessionEventHook(m_hooks.back().get());
        }
        m_pBareQueue = Manager()->GetEngine()->CreateJobQueue("Bare", nullptr, nullptr, 0, 0);
        m_bReady = m_pBareQueue != nullptr;
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info;
    WakingNotify m_notify;
    CAppCore m_core;
    IMBClient* m_pClient = nullptr;
    ISession* m_pSession = nullptr;
    std::vector<std::unique_ptr<PassHook>> m_hooks;
    qim::verav::IJobQueue* m_pBareQueue = nullptr;
    bool m_bReady = false;
};

void SetRedirect(IJob* pJob) {
    pJob->Set("ReqNo", kEchoFunction);
    pJob->Set("Target", 1);
    pJob->Set("Body", EchoBody().data(), static_cast<int>(EchoBody().size()));
}

void BM_JobRoad_Ours(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    long nSeen = 0;
    for (auto _ : state) {
        IJob* pJob = road.Session()->CreateJob("CTAJob_Redirect", 0, 1);
        if (pJob == nullptr) {
            state.SkipWithError("no job");
            break;
        }
        SetRedirect(pJob);
        int nSent = road.Session()->SendJob(pJob);
        pJob->Release();
        if (nSent != 0 || !road.TakeAnswer(&nSeen)) {
            state.SkipWithError("no answer");
            break;
        }
    }
}
BENCHMARK(BM_JobRoad_Ours)->UseRealTime()->MinTime(2.0);

void BM_JobRoad_Ref(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    qim::verav::IEngine* pEngine = road.Manager()->GetEngine();
    for (auto _ : state) {
        IJob* pJob = pEngine->CreateJob(road.Session()->GetNetClient(), "CTAJob_Redirect", 1, 0,
                                        nullptr, road.BareQueue());
        if (pJob == nullptr) {
            state.SkipWithError("no job");
            break;
        }
        SetRedirect(pJob);
        pJob->Execute();
        pJob->Release();
        int nError = 0;
        IJob* pDone = road.BareQueue()->GetQueuedCompletionJob(15000, &nError);
        int nErrType = -1;
        if (pDone != nullptr) {
            pDone->Get("ErrType", &nErrType);
            pDone->Release();
        }
        if (nErrType != 0) {
            state.SkipWithError("no answer");
            break;
        }
    }
}
BENCHMARK(BM_JobRoad_Ref)->UseRealTime()->MinTime(2.0);

// A session of its own (not connected) whose table the events walk.
void BM_PostEvent_Ours(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    auto* pSession = dynamic_cast<CQIMSession*>(road.Manager()->CreateSession("BenchTable", false));
    if (pSession == nullptr || !pSession->Init(nullptr, 0, "1")) {
        state.SkipWithError("no session");
        return;
    }
    // In state 1: a row without a handler, a row with one, no row.
    const int events[] = {E_CloseCpl, E_DisCon, E_Timer};
    for (auto _ : state) {
        for (int nEvent : events)
            benchmark::DoNotOptimize(pSession->PostEvent(nEvent, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 3);
    road.Manager()->DestroySession("BenchTable");
}
BENCHMARK(BM_PostEvent_Ours);

class CountingTimer : public IMBTimer {
public:
    void OnTimer(uint32_t) override { ++m_nCalls; }
    long m_nCalls = 0;
};

void BM_MainTimerPass200_Ours(benchmark::State& state) {
    platform::CFakeClock clock(1000.0, 1700000000000LL);
    platform::IClock* pOld = platform::SetCurrentClock(&clock);
    {
        CAppCore core;  // not started: the timers need nothing else
        CountingTimer timer;
        std::vector<uint32_t> ids;
        for (int i = 0; i < kTimers; ++i)
            ids.push_back(core.SetTimer(0, &timer, true));
        for (auto _ : state) {
            clock.Advance(1.0);
            core.RunMainTimers();
        }
        if (timer.m_nCalls != static_cast<long>(state.iterations()) * kTimers)
            state.SkipWithError("timers not all fired");
        for (uint32_t nId : ids)
            core.KillTimer(nId);
    }
    platform::SetCurrentClock(pOld);
}
BENCHMARK(BM_MainTimerPass200_Ours);

}  // namespace
