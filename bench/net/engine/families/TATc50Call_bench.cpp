// Trading function calls (command 4000, a 20-field request, a 50-row answer)
// through the engine: CTAJob_TC50_FuncCall on a logged-in "CT_5X" client,
// run through the engine's queues to trading_peer, one at a time and 32 in
// flight. References: a blocking plain socket sending the same request
// bytes (taken from the server's journal after a first call) and reading
// each answer, one after the other; and the same calls through the trading
// stack alone (its own model, session client and connection to the same
// server). Everything goes in clear (the site offers no session cipher and
// the models allow clear credentials), so every side pays the same server;
// real time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/net/trading/TcBenchSession.h"
#include "bench/support/ScratchHome.h"
#include "net/engine/TAEngine.h"
#include "net/engine/families/TAClient5X.h"

using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

using tcbench::kBroker;
using tcbench::kFunction;
using tcbench::kInFlight;

int ErrType(IJob* pJob) {
    int n = -1;
    pJob->Get("ErrType", &n);
    return n;
}

struct Session {
    Session() {
        if (!calls.Start() || !StartEngine()) return;
        pStackClient = calls.LoginStackClient("work2");
        if (pStackClient == nullptr) return;
        // One call, whose request bytes the plain socket sends.
        IJob* pFirst = NewCall();
        bool bFirst = pFirst != nullptr && Wait(pFirst) && ErrType(pFirst) == 0;
        if (pFirst != nullptr) pFirst->Release();
        bReady = bFirst && calls.TakeRequest();
    }

    bool StartEngine() {
        const std::string config =
            "<TAEngine><TCAPI HomePath=\"" + (calls.dir / "home") + "\" WorkPath=\"" +
            (calls.dir / "work") +
            "\"/><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"trade\" "
            "Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(calls.server.Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
        pEngine = CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()),
                                            BenchScratchHome(), "");
        char szError[128] = "";
        if (pEngine == nullptr || !pEngine->StartupEx(szError, sizeof(szError))) return false;
        pDefault = pEngine->QueryJobQueue(nullptr);
        IJobQueue* pSync = pEngine->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        pClient = pEngine->CreateClient("CT_5X", 1);
        auto* p5X = dynamic_cast<CTAClient5X*>(pClient);
        if (p5X == nullptr || p5X->GetTcClient() == nullptr) return false;
        p5X->GetTcClient()->GetCliModel()->Options().cAllowClearCredentials = 1;
        pClient->Set("QSID", kBroker, "bench broker");
        IJob* pOpen = pEngine->CreateJob(pClient, "CTAJob_Open", 0, 0, nullptr, pSync);
        pOpen->Execute();
        bool bOpen = ErrType(pOpen) == 0;
        pOpen->Release();
        if (!bOpen) return false;
        IJob* pLogin = pEngine->CreateJob(pClient, "CTAJob_TC50_Login", 0, 0, nullptr, nullptr);
        pLogin->Set("ParamString", 120, tradingpeer::kAccount, 0);
        pLogin->Set("ParamString", 134, tradingpeer::kPassword, 1);
        pLogin->Set("ParamInt", 125, 0);
        pLogin->Execute();
        bool bLogin = Wait(pLogin) && ErrType(pLogin) == 0;
        pLogin->Release();
        return bLogin;
    }

    IJob* NewCall() {
        IJob* pJob = pEngine->CreateJob(pClient, "CTAJob_TC50_FuncCall", 0, 0, nullptr, nullptr);
        if (pJob == nullptr) return nullptr;
        pJob->Set("FuncID", kFunction);
        pJob->Set("ParamSet", &calls.params);
        pJob->Execute();
        return pJob;
    }
    // The job out of the default queue, where trading call jobs end.
    bool Wait(IJob* pJob) {
        for (int i = 0; i < 200; ++i) {
            int nError = 0;
            IJob* pDone = pDefault->GetQueuedCompletionJob(100, &nError);
            if (pDone == nullptr) continue;
            pDone->Release();
            if (pDone == pJob) return true;
        }
        return false;
    }
    bool Call() {
        IJob* pJob = NewCall();
        if (pJob == nullptr) return false;
        int nRows = 0;
        bool bOk = Wait(pJob) && ErrType(pJob) == 0;
        pJob->Get("ResultSetRowNum", &nRows);
        pJob->Release();
        return bOk && nRows == 50;
    }
    // 32 in flight, collected in whatever order they end.
    bool Calls32() {
        std::vector<IJob*> jobs;
        for (int i = 0; i < kInFlight; ++i) {
            if (IJob* pJob = NewCall()) jobs.push_back(pJob);
        }
        size_t nDone = 0;
        bool bOk = jobs.size() == kInFlight;
        for (int i = 0; i < 2000 && nDone < jobs.size(); ++i) {
            int nError = 0;
            IJob* pDone = pDefault->GetQueuedCompletionJob(100, &nError);
            if (pDone == nullptr) continue;
            bOk = bOk && ErrType(pDone) == 0;
            pDone->Release();
            ++nDone;
        }
        for (IJob* pJob : jobs)
            pJob->Release();
        return bOk && nDone == jobs.size();
    }
    bool StackCall() { return calls.StackCall(pStackClient); }
    bool PlainCall() { return calls.PlainCall(); }

    tcbench::CallServer calls;
    // Kept to the end of the process.
    qim::verav::IEngine* pEngine = nullptr;
    IJobQueue* pDefault = nullptr;
    qim::verav::IClient* pClient = nullptr;
    CTcClient* pStackClient = nullptr;
    bool bReady = false;
};

Session& TheSession() {
    static Session* s_pSession = new Session();
    return *s_pSession;
}

template <class F>
void Loop(benchmark::State& state, F call) {
    Session& s = TheSession();
    if (!s.bReady) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        if (!call(s)) {
            state.SkipWithError("call failed");
            return;
        }
    }
}

void BM_Tc50Call_Ours(benchmark::State& state) {
    Loop(state, [](Session& s) { return s.Call(); });
}

void BM_Tc50Call_Ref(benchmark::State& state) {
    Loop(state, [](Session& s) { return s.PlainCall(); });
}

void BM_Tc50Call_RefStack(benchmark::State& state) {
    Loop(state, [](Session& s) { return s.StackCall(); });
}

void BM_Tc50Call32_Ours(benchmark::State& state) {
    Loop(state, [](Session& s) { return s.Calls32(); });
}

// The same 32 calls on the plain socket, one after the other.
void BM_Tc50Call32_Ref(benchmark::State& state) {
    Loop(state, [](Session& s) {
        for (int i = 0; i < kInFlight; ++i) {
            if (!s.PlainCall()) return false;
        }
        return true;
    });
}

BENCHMARK(BM_Tc50Call_Ours)->UseRealTime();
BENCHMARK(BM_Tc50Call_Ref)->UseRealTime();
BENCHMARK(BM_Tc50Call_RefStack)->UseRealTime();
BENCHMARK(BM_Tc50Call32_Ours)->UseRealTime();
BENCHMARK(BM_Tc50Call32_Ref)->UseRealTime();

}  // namespace
