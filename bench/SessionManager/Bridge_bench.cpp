// The bridge's request road against quote_peer, beside the same named call
// as a bare engine job:
//
// - one echo call of 256 bytes at a time through the bridge (request number,
//   job on the quote session, the session's hooks, the engine, quote_peer,
//   the session's message, the wake-up posted to the main run loop, the
//   answer dictionary with the body decoded from GB18030 and the callback),
//   against a bare job of the same engine client on a completion queue of its
//   own (no session, no crossing);
// - 64 calls in flight through the bridge against 64 bare jobs in flight.
//
// Real time: the work happens on the engine's threads and in the peer.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"

using namespace qim::bridge;
using qim::verav::IJob;

namespace {

constexpr size_t kEchoSize = 256;
constexpr int kInFlight = 64;

const std::string& EchoBody() {
    static const std::string s_body = [] {
        std::string body(kEchoSize, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + i % 26);
        return body;
    }();
    return s_body;
}

class Counter {
public:
    void OnAnswer(CValue* pAnswer, CValue*) {
        if (pAnswer != nullptr && pAnswer->Get("KEY_DATA").AsText().size() == kEchoSize)
            ++nDone;
        else
            ++nFailed;
    }
    int nDone = 0;
    int nFailed = 0;
};

// quote_peer, the bridge started in a scratch data home with the quote
// session connected, the run loop of the system clock as the main thread.
class Road {
public:
    static Road& Get() {
        static Road s_road;
        return s_road;
    }
    bool Ready() const { return m_bReady; }
    SessionMgrBridge& Bridge() { return *m_bridge; }
    tk::CRunLoop& Loop() { return m_loop; }
    qim::verav::IJobQueue* BareQueue() { return m_pBareQueue; }

    ~Road() {
        if (m_pBareQueue != nullptr) m_pBareQueue->Release();
        SessionMgr::DestroyInstance();
        m_peer.Stop();
        platform::SetMainThread(nullptr);
        tk::CRunLoop::SetMain(nullptr);
    }

private:
    Road() {
        tk::CRunLoop::SetMain(&m_loop);
        platform::SetMainThread(&m_main);
        setenv("XDG_DATA_HOME", (m_dir.Path() + "data").c_str(), 1);
        const std::string home = m_dir.Path() + "data/qim/home/";
        for (const std::string& d : {m_dir.Path() + "data", m_dir.Path() + "data/qim", home,
                                     home + "syscfg", home + "cert"})
            mkdir(d.c_str(), 0700);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!m_peer.Start("cluster 100\n", {std::string("--packet-key=") + szKey}) ||
            !ScratchDir::Write(home + "cert/qim.pfx",
                               ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx")) ||
            !ScratchDir::Write(
                home + "syscfg/verav.xml",
                "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                    m_peer.ClusterElements() + "</ClusterGroup></TAEngine>\n") ||
            !ScratchDir::Write(home + "syscfg.json", "{\"Public\":{\"HQJobTimeOut\":15000}}") ||
            !ScratchDir::Write(home + "syscfg/qscfg.ini", "[Frame]\n")) {
            return;
        }
        SessionMgr::CreateInstance();
        m_bridge = std::make_shared<SessionMgrBridge>();
        if (!m_bridge->Init("7.05")) return;
        auto counter = std::make_shared<Counter>();
        bool bLinked = false;
        auto cb = std::make_shared<SessionCallParam>();
        cb->CallBackObj = counter;
        cb->Sel = [&bLinked](CValue*, CValue*) { bLinked = true; };
        if (!m_bridge->ConnectSession(0, cb)) return;
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        if (!m_loop.RunUntil([&] { return bLinked && pSession->IsLoginOK(); }, m_loop.Now() + 20))
            return;
        // The link callback captured a local: a later link event calls
        // nothing.
        cb->Sel = nullptr;
        m_pBareQueue = SessionMgr::Instance().SessionManager()->GetEngine()->CreateJobQueue(
            "Bare", nullptr, nullptr, 0, 0);
        m_bReady = m_pBareQueue != nullptr;
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_main;
    std::shared_ptr<SessionMgrBridge> m_bridge;
    qim::verav::IJobQueue* m_pBareQueue = nullptr;
    bool m_bReady = false;
};

bool BridgeCalls(Road& road, int nCalls) {
    auto counter = std::make_shared<Counter>();
    SessionCallParamPtr cb = SessionCallParam::Make(counter, &Counter::OnAnswer);
    for (int i = 0; i < nCalls; ++i)
        if (road.Bridge().CallTQL("Echo.Call", EchoBody(), 0, cb) != 1) return false;
    road.Loop().RunUntil([&] { return counter->nDone + counter->nFailed == nCalls; },
                         road.Loop().Now() + 15);
    return counter->nDone == nCalls;
}

bool BareCalls(Road& road, int nCalls) {
    qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
    qim::verav::IEngine* pEngine = SessionMgr::Instance().SessionManager()->GetEngine();
    for (int i = 0; i < nCalls; ++i) {
        IJob* pJob = pEngine->CreateJob(pSession->GetClient(), "CTAJob_InetTQL", 5, 0, nullptr,
                                        road.BareQueue());
        if (pJob == nullptr) return false;
        pJob->Set("Name", "Echo.Call");
        pJob->Set("Body", EchoBody().data(), static_cast<int>(EchoBody().size()));
        pJob->Execute();
        pJob->Release();
    }
    for (int i = 0; i < nCalls; ++i) {
        int nError = 0;
        IJob* pDone = road.BareQueue()->GetQueuedCompletionJob(15000, &nError);
        if (pDone == nullptr) return false;
        int nErrType = -1;
        pDone->Get("ErrType", &nErrType);
        pDone->Release();
        if (nErrType != 0) return false;
    }
    return true;
}

template <bool bBridge, int nCalls>
void RunCalls(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        if (!(bBridge ? BridgeCalls(road, nCalls) : BareCalls(road, nCalls))) {
            state.SkipWithError("echo failed");
            break;
        }
    }
}

void BM_BridgeCall_Ours(benchmark::State& state) {
    RunCalls<true, 1>(state);
}
void BM_BridgeCall_RefBareJob(benchmark::State& state) {
    RunCalls<false, 1>(state);
}
void BM_BridgeCalls64_Ours(benchmark::State& state) {
    RunCalls<true, kInFlight>(state);
}
void BM_BridgeCalls64_RefBareJobs(benchmark::State& state) {
    RunCalls<false, kInFlight>(state);
}

}  // namespace

BENCHMARK(BM_BridgeCall_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCall_RefBareJob)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCalls64_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCalls64_RefBareJobs)->UseRealTime()->Repetitions(3);
