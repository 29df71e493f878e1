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
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/families/TAClient5X.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcParameterSet.h"
#include "tests/peers/common/TradingClient.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradingPeer.h"

using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

constexpr int kFunction = 1200;
constexpr int kInFlight = 32;
constexpr int kBroker = 8001;

int ErrType(IJob* pJob) {
    int n = -1;
    pJob->Get("ErrType", &n);
    return n;
}

struct Session {
    Session() {
        mkdir((dir / "registry").c_str(), 0700);
        clibSetRegistryDir((dir / "registry/").c_str());
        clibSetSharedDir((dir / "shared/").c_str());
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
        for (WORD c = 0; c < 20; ++c)
            params.SetString(static_cast<WORD>(2001 + c), ("value-" + std::to_string(c)).c_str(),
                             FALSE);
        if (!StartEngine() || !StartStack()) return;
        // One call, whose request bytes the plain socket sends.
        IJob* pFirst = NewCall();
        bool bFirst = pFirst != nullptr && Wait(pFirst) && ErrType(pFirst) == 0;
        if (pFirst != nullptr) pFirst->Release();
        if (!bFirst) return;
        for (const peer::JournalEntry& entry : server.Journal()) {
            if (entry.Command() == tradingpeer::kFunctionCallCommand) {
                option = entry.option;
                body = entry.body;
            }
        }
        bReady = !body.empty() && plain.Connect(server.Port());
    }

    bool StartEngine() {
        const std::string config =
            "<TAEngine><TCAPI HomePath=\"" + (dir / "home") + "\" WorkPath=\"" + (dir / "work") +
            "\"/><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"trade\" "
            "Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(server.Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
        pEngine =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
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

    bool StartStack() {
        pModel = new CTcCliModel((dir / "home").c_str(), (dir / "work2").c_str(), nullptr, nullptr,
                                 2, 14, 1);
        char szError[256];
        if (!pModel->Startup(szError, sizeof(szError))) return false;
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
        pStackClient = pModel->CreateClient(0);
        pStackClient->SetQSID(kBroker, "bench broker");
        pStackClient->SetIDGroup(1);
        pStackClient->SetChannelText("bench");
        pStackClient->SetLoginAccount(0, tradingpeer::kAccount, tradingpeer::kPassword, "");
        CTcJob* pLogin =
            new CTcJob(pStackClient, 0, kTcJobLogin, SKEPJOB_SYNC, nullptr, 0, kTcFlagOwnJob);
        bool bLoggedIn = pLogin->WaitDelivered(20000) && pLogin->GetErrType() == 0;
        pLogin->Release(nullptr, 0);
        return bLoggedIn;
    }

    IJob* NewCall() {
        IJob* pJob = pEngine->CreateJob(pClient, "CTAJob_TC50_FuncCall", 0, 0, nullptr, nullptr);
        if (pJob == nullptr) return nullptr;
        pJob->Set("FuncID", kFunction);
        pJob->Set("ParamSet", &params);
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
    bool StackCall() {
        CTcJob* pJob = new CTcJob(pStackClient, 0, 0, kFunction, SKEPJOB_SYNC, &params, 0, 0);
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
    // Kept to the end of the process.
    qim::verav::IEngine* pEngine = nullptr;
    IJobQueue* pDefault = nullptr;
    qim::verav::IClient* pClient = nullptr;
    CTcCliModel* pModel = nullptr;
    CTcClient* pStackClient = nullptr;
    CTcParameterSet params;
    std::string option, body;
    peer::TradingClient plain;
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
