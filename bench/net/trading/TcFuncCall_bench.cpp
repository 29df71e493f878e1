// Function calls (command 4000, a 20-field request, a 50-row answer) on one
// logged-in connection to trading_peer: call jobs one at a time, and 32 in
// flight, against a blocking plain socket that sends the same request bytes
// (taken from the server's journal after a first call) and reads each
// answer, one after the other. Both go in clear (the sites offer no session
// cipher and the model allows clear credentials), so both pay the same
// server; real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/net/trading/TcBenchSession.h"

namespace {

using tcbench::kFunction;
using tcbench::kInFlight;

struct Session {
    Session() {
        if (!calls.Start()) return;
        pClient = calls.LoginStackClient("work");
        // One call, whose request bytes the reference sends.
        bReady = pClient != nullptr && Call() && calls.TakeRequest();
    }
    bool Call() { return calls.StackCall(pClient); }
    bool PlainCall() { return calls.PlainCall(); }

    tcbench::CallServer calls;
    CTcClient* pClient = nullptr;
    bool bReady = false;
};

Session& TheSession() {
    static Session* s_pSession = new Session();
    return *s_pSession;
}

void BM_FuncCall_Ours(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.bReady) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        if (!s.Call()) {
            state.SkipWithError("call failed");
            return;
        }
    }
}

void BM_FuncCall_Ref(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.bReady) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        if (!s.PlainCall()) {
            state.SkipWithError("plain call failed");
            return;
        }
    }
}

// 32 call jobs in flight on the one connection, per iteration.
void BM_FuncCall32_Ours(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.bReady) {
        state.SkipWithError("no session");
        return;
    }
    std::vector<CTcJob*> jobs(kInFlight);
    for (auto _ : state) {
        for (CTcJob*& pJob : jobs)
            pJob = new CTcJob(s.pClient, 0, 0, kFunction, SKEPJOB_SYNC, &s.calls.params, 0, 0);
        bool bOk = true;
        for (CTcJob* pJob : jobs) {
            bOk = pJob->WaitDelivered(20000) && pJob->GetErrType() == 0 && bOk;
            pJob->Release(nullptr, 0);
        }
        if (!bOk) {
            state.SkipWithError("call failed");
            return;
        }
    }
}

// The same 32 calls on the plain socket, one after the other.
void BM_FuncCall32_Ref(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.bReady) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kInFlight; ++i) {
            if (!s.PlainCall()) {
                state.SkipWithError("plain call failed");
                return;
            }
        }
    }
}

BENCHMARK(BM_FuncCall_Ours)->UseRealTime();
BENCHMARK(BM_FuncCall_Ref)->UseRealTime();
BENCHMARK(BM_FuncCall32_Ours)->UseRealTime();
BENCHMARK(BM_FuncCall32_Ref)->UseRealTime();

}  // namespace
