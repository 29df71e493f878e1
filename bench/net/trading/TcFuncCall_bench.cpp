// Function calls (command 4000, a 20-field request, a 50-row answer) on one
// logged-in connection to trading_peer: call jobs one at a time, and 32 in
// flight, against a blocking plain socket that sends the same request bytes
// (taken from the server's journal after a first call) and reads each
// answer, one after the other. Both go in clear (the sites offer no session
// cipher and the model allows clear credentials), so both pay the same
// server; real time.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "net/engine/base/PacketKey.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcParameterSet.h"
#include "tests/peers/common/TradingClient.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradingPeer.h"

namespace {

constexpr WORD kFunction = 1200;
constexpr int kInFlight = 32;

struct Session {
    Session() {
        mkdir((dir / "registry").c_str(), 0700);
        clibSetRegistryDir((dir / "registry/").c_str());
        mkdir((dir / "home").c_str(), 0700);
        mkdir((dir / "home/Certificate").c_str(), 0700);
        if (KeyedPeer::KeyFolder().empty() ||
            !ScratchDir::Write(dir / "home/Certificate/8001.pfx",
                               ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx"))) {
            return;
        }
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!server.Start(
                {"--site=*,mode=1,sw=000", "--rows=50", std::string("--packet-key=") + szKey})) {
            return;
        }
        pModel = new CTcCliModel((dir / "home").c_str(), (dir / "work").c_str(), nullptr, nullptr,
                                 2, 14, 1);
        char szError[256];
        if (!pModel->Startup(szError, sizeof(szError))) return;
        pModel->Options().cAllowClearCredentials = 1;
        pModel->AddGroup(1, "bench", 0, nullptr, 0, 0);
        TcSiteRecord site;
        site.dwGroupID = 1;
        site.dwSiteID = 1;
        std::snprintf(site.szLabel, sizeof(site.szLabel), "127.0.0.1");
        std::snprintf(site.szAddress, sizeof(site.szAddress), "127.0.0.1");
        site.wPort = server.Port();
        site.dwValue1 = 2;
        pModel->AddSite(1, site);
        pClient = pModel->CreateClient(0);
        pClient->SetQSID(8001, "bench broker");
        pClient->SetIDGroup(1);
        pClient->SetChannelText("bench");
        pClient->SetLoginAccount(0, tradingpeer::kAccount, tradingpeer::kPassword, "");
        CTcJob* pLogin =
            new CTcJob(pClient, 0, kTcJobLogin, SKEPJOB_SYNC, nullptr, 0, kTcFlagOwnJob);
        bool bLoggedIn = pLogin->WaitDelivered(20000) && pLogin->GetErrType() == 0;
        pLogin->Release(nullptr, 0);
        for (WORD c = 0; c < 20; ++c)
            params.SetString(static_cast<WORD>(2001 + c), ("value-" + std::to_string(c)).c_str(),
                             FALSE);
        // One call, whose request bytes the reference sends.
        if (!bLoggedIn || !Call()) return;
        for (const peer::JournalEntry& entry : server.Journal()) {
            if (entry.Command() == tradingpeer::kFunctionCallCommand) {
                option = entry.option;
                body = entry.body;
            }
        }
        bReady = !body.empty() && plain.Connect(server.Port());
    }
    bool Call() {
        CTcJob* pJob = new CTcJob(pClient, 0, 0, kFunction, SKEPJOB_SYNC, &params, 0, 0);
        bool bOk = pJob->WaitDelivered(20000) && pJob->GetErrType() == 0 &&
                   pJob->Result().GetRowCount() == 50;
        pJob->Release(nullptr, 0);
        return bOk;
    }
    bool PlainCall() {
        if (plain.Send(tradingpeer::kFunctionCallCommand, option, body) == 0) return false;
        peer::TradingAnswer answer;
        return plain.Receive(&answer) &&
               answer.header.nCommand == tradingpeer::kFunctionCallCommand;
    }

    ScratchDir dir;
    TradingPeer server;
    CTcCliModel* pModel = nullptr;  // kept to the end of the process
    CTcClient* pClient = nullptr;
    CTcParameterSet params;
    std::string option, body;
    peer::TradingClient plain;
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
            pJob = new CTcJob(s.pClient, 0, 0, kFunction, SKEPJOB_SYNC, &s.params, 0, 0);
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
