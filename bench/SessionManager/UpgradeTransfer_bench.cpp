// A 20 MB package over quote_peer's file transfer (command 9911) in
// 61,440-byte blocks, report only: the upgrade service (a single-package
// run, each next block asked from the handling of the previous one, the
// block written and the package's state written to "datacache.json" after
// every block) against bare "CTAJob_RAW" jobs of the same engine client on
// a queue of their own, writing the same blocks to a file, in the same
// run. "BM_UpgradeStateWrites_Ours" is the state-file write alone, as often as
// the package has blocks, to give the share of our time it takes.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/UpgradeService.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"

using namespace qim::mobile;
using benchroad::WakingNotify;
using qim::verav::IJob;

namespace {

constexpr int kPackageBytes = 20 << 20;
constexpr int kBlocks = (kPackageBytes + kUpgradeBlockSize - 1) / kUpgradeBlockSize;

// quote_peer serving the package, the core with a logged-in "HQSession",
// its upgrade service and a queue for the bare jobs.
class Road {
public:
    static Road& Get() {
        static Road s_road;
        return s_road;
    }
    bool Ready() const { return m_bReady; }
    std::string Home() const { return m_dir.Path(); }
    ISession* Session() { return m_pSession; }
    IDataService* Service() { return m_pService; }
    qim::verav::IEngine* Engine() { return m_core.GetSessionManager()->GetEngine(); }
    qim::verav::IJobQueue* BareQueue() { return m_pBareQueue; }

    // The next answer message whose body holds the text (or an error);
    // false after the bound.
    bool WaitBody(const char* pszText, long* pnSeen) {
        for (;;) {
            SessionMsg msg{};
            msg.nKind = 0;
            m_core.GetSessionManager()->PopMsg(&msg);
            if (msg.nKind != 0) {
                bool bFound = false;
                if (msg.pJob != nullptr) {
                    int nErr = 0;
                    msg.pJob->Get("ErrType", &nErr);
                    const BYTE* pBody = nullptr;
                    int nLength = 0;
                    msg.pJob->Get("Body", &pBody, &nLength);
                    std::string body(reinterpret_cast<const char*>(pBody),
                                     pBody != nullptr ? static_cast<size_t>(nLength) : 0);
                    msg.pJob->Release();
                    if (nErr != 0) return false;
                    bFound = body.find(pszText) != std::string::npos;
                }
                if (bFound) return true;
                continue;
            }
            if (!m_notify.Wait(pnSeen, std::chrono::seconds(30))) return false;
        }
    }

    ~Road() {
        if (m_pBareQueue != nullptr) m_pBareQueue->Release();
        benchroad::Close(m_core, m_pClient, m_peer);
    }

private:
    Road() : m_info(m_dir.Path()) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        const std::string home = m_dir.Path();
        std::string data(kPackageBytes, '\0');
        unsigned x = 1;
        for (char& ch : data) {
            x = x * 1103515245u + 12345u;
            ch = static_cast<char>(x >> 16);
        }
        mkdir((home + "served").c_str(), 0755);
        if (home.empty() || !ScratchDir::Write(home + "served/pkg.bin", data) ||
            !m_peer.Start("cluster 1\nfunc 9911 files=" + home + "served/\n",
                          {std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(home, m_peer, "{\"Public\":{\"UpgradeAllowUnverified\":1}}") ||
            m_core.Init(&m_info) != 0) {
            return;
        }
        m_pSession = benchroad::LogIn(m_core, m_notify, &m_pClient);
        if (m_pSession == nullptr) return;
        m_pService = m_core.CreateService(m_pClient, "UpgradeService");
        m_pBareQueue = Engine()->CreateJobQueue("Bare", nullptr, nullptr, 0, 0);
        m_bReady = m_pService != nullptr && m_pBareQueue != nullptr;
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info;
    WakingNotify m_notify;
    CAppCore m_core;
    IMBClient* m_pClient = nullptr;
    ISession* m_pSession = nullptr;
    IDataService* m_pService = nullptr;
    qim::verav::IJobQueue* m_pBareQueue = nullptr;
    bool m_bReady = false;
};

void BM_Upgrade9911_20MB_Ours(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) return state.SkipWithError("no session");
    long nSeen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove((road.Home() + "tmp/pkg.bin").c_str());  // no resumption
        state.ResumeTiming();
        road.Service()->SetOpt("Param", 1, "pkg.bin", "1.0");
        road.Service()->SetOpt("ExpandParam", 0, 0);
        if (road.Service()->SendRequest(1, "", 0) != 0 || !road.WaitBody("UpdateState", &nSeen)) {
            state.SkipWithError("download failed");
            break;
        }
    }
}
BENCHMARK(BM_Upgrade9911_20MB_Ours)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Upgrade9911_20MB_Ref(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) return state.SkipWithError("no session");
    const std::string path = road.Home() + "ref.bin";
    for (auto _ : state) {
        FILE* fp = std::fopen(path.c_str(), "wb+");
        int nGot = 0;
        int nTotal = 1;
        while (fp != nullptr && nGot < nTotal) {
            IJob* pJob = road.Engine()->CreateJob(road.Session()->GetNetClient(), "CTAJob_RAW", 1,
                                                  0, nullptr, road.BareQueue());
            if (pJob == nullptr) break;
            std::vector<BYTE> body =
                CUpgradeService::BuildTransferRequest("pkg.bin", nGot, 0, nullptr);
            pJob->Set("CmdNo", kUpgradeTransferCmd);
            pJob->Set("Body", body.data(), static_cast<int>(body.size()));
            pJob->Execute();
            pJob->Release();
            int nError = 0;
            IJob* pDone = road.BareQueue()->GetQueuedCompletionJob(15000, &nError);
            if (pDone == nullptr) break;
            const BYTE* pAnswer = nullptr;
            int nLength = 0;
            pDone->Get("Body", &pAnswer, &nLength);
            UpgradeAnswerHead head;
            const BYTE* pBlock = nullptr;
            const bool bRead =
                CUpgradeService::ReadTransferAnswer(pAnswer, nLength, &head, &pBlock) &&
                head.nBlock > 0;
            if (bRead) {
                std::fseek(fp, nGot, SEEK_SET);
                std::fwrite(pBlock, 1, static_cast<size_t>(head.nBlock), fp);
                std::fflush(fp);
                nGot += head.nBlock;
                nTotal = static_cast<int>(head.nTotal);
            }
            pDone->Release();
            if (!bRead) break;
        }
        if (fp != nullptr) std::fclose(fp);
        if (nGot != kPackageBytes) {
            state.SkipWithError("short");
            break;
        }
    }
}
BENCHMARK(BM_Upgrade9911_20MB_Ref)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the service writes to the cache after every block, for as many
// blocks as the package has.
void BM_UpgradeStateWrites_Ours(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.Path() + "datacache.json";
    ScratchDir::Write(path, "{\"Upgrade\":{}}");
    CCfgJson cache(CfgType_Json, path.c_str(), false, false);
    for (auto _ : state) {
        for (int i = 1; i <= kBlocks; ++i) {
            cache.SetInt("Upgrade/pkg.bin", "AlreadyDownLen", i * kUpgradeBlockSize, -1, FALSE);
            cache.SetInt("Upgrade/pkg.bin", "FileLen", kPackageBytes, -1, FALSE);
            cache.SetString("Upgrade/pkg.bin", "Hash", "0123456789ABCDEF0123456789ABCDEF", -1,
                            TRUE);
        }
    }
}
BENCHMARK(BM_UpgradeStateWrites_Ours)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
