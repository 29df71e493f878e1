// The bridge's request road against quote_peer, beside the same named call
// as a bare engine job:
//
// - one echo call of 256 bytes at a time through the bridge (request number,
//   job on the quote session, the session's hooks, the engine, quote_peer,
//   the session's message, the wake-up posted to the main run loop, the
//   answer dictionary with the body decoded from GB18030 and the callback),
//   against a bare job of the same engine client on a completion queue of its
//   own (no session, no crossing);
// - 64 calls in flight through the bridge against 64 bare jobs in flight;
// - both against a plain blocking socket to the same quote_peer host (touch
//   and key exchange done once) that sends the same request encoded once
//   and reads its answer, one call at a time.
// - one redirect of a 4650 record at a time through the bridge
//   (CallRedirectJob, the answer's bytes under "KEY_DATA"), against the
//   plain socket sending the same redirect packet, encoded once.
// - 100 generic multi-session logins to the committed state and their quits
//   (QimMultiSessionLogin on cluster 300, the account check "ACL.checkuser"
//   answered by quote_peer with the rights, QimMultiSessionQuit), against
//   100 bare engine clients of the same cluster that connect (open, touch,
//   key exchange), make the same named call and disconnect.
//
// Real time: the work happens on the engine's threads and in the peer.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "bench/SessionManager/BridgeHome.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/engine/families/TAClientMC.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/inet_peer/InetClientKeys.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"

using namespace qim::bridge;
using qim::verav::IJob;

namespace {

constexpr size_t kEchoSize = 256;
constexpr int kInFlight = 64;
// quote_peer's default session parameters (those of inet_peer).
constexpr int kSessionCipherType = 9;
constexpr int kSessionHash = 7;
const std::string kEchoOption("Echo.Call\0\0", 11);

constexpr uint16_t kRedirectCommand = 9908;
constexpr int kLoginCycles = 100;
constexpr int kLoginCluster = 300;
// Function 4650 to target 1.
const std::string kRedirectOption("\x2a\x12\x01", 3);

// A 4650 record of 40 bytes for market 1, code 600000; quote_peer echoes it.
const std::string& RedirectRecord() {
    static const std::string s_record = [] {
        std::string rec(40, '\0');
        rec[0] = '\x2a';
        rec[1] = '\x12';
        rec[2] = 1;
        rec.replace(4, 6, "600000");
        rec[31] = 5;
        return rec;
    }();
    return s_record;
}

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
    peer::InetClient& Plain() { return m_plain; }
    const std::string& EchoPacket() const { return m_echoPacket; }
    const std::string& RedirectPacket() const { return m_redirectPacket; }
    bool PlainReady() const { return !m_echoPacket.empty(); }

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
        // Cluster 300 grants every account check for the login cycles.
        const std::string rows = m_dir.Path() + "checkuser-rows";
        if (!ScratchDir::Write(rows,
                               "return=0;\nToken=T1|OID=O1|QIMID=q1|YYB=y1|QSID=7|RightEx=S\n") ||
            StartBridgeHome(m_dir, m_peer,
                            "cluster 100\ncluster 300\ncall ACL.checkuser rows=" + rows + "\n",
                            "{\"Public\":{\"HQJobTimeOut\":15000}}")
                .empty())
            return;
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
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
        OpenPlain(szKey);
    }

    // The plain socket to the session's host: touch, key exchange, then the
    // echo request under the session cipher, encoded once.
    void OpenPlain(const std::string& key) {
        using namespace inetpeer;
        m_plain.Coder().SetPacketKey(key);
        peer::InetAnswer answer;
        KeyBlock block;
        KeyExchange exchange(0, 2);
        std::string body, sessionKey;
        // The session key needs the larger client key of the quote hosts'
        // session parameters.
        if (!m_plain.Connect(m_peer.Port("100.1")) ||
            m_plain.Send(kTouchCommand, "", TouchBody()) == 0 || !m_plain.Receive(&answer) ||
            !ReadKeyBlock(answer.body, &block) || !exchange.Body(block.serverKey, key, &body) ||
            m_plain.Send(kKeyExchangeCommand, "", body, 0, peer::kCipherBlowfish) == 0 ||
            !m_plain.Receive(&answer) || !exchange.SessionKey(answer.body, &sessionKey) ||
            !m_plain.Coder().SetSession(kSessionCipherType, sessionKey, false, false,
                                        kSessionHash)) {
            return;
        }
        std::string packed;
        if (!m_plain.Coder().Encode(EchoBody(), 0, peer::kCipherSession, &packed)) return;
        peer::InetHeader h;
        h.nTransId = 1;
        h.nCommand = kCallCommand;
        h.nCipher = peer::kCipherSession;
        h.nOptionLength = static_cast<uint8_t>(kEchoOption.size());
        h.nRaw = static_cast<uint16_t>(EchoBody().size());
        h.nPacked = static_cast<uint16_t>(packed.size());
        m_echoPacket = peer::InetPacket(h, kEchoOption, packed);
        // Redirects go unenciphered: the function and the target as option.
        std::string redirect;
        if (!m_plain.Coder().Encode(RedirectRecord(), 0, peer::kCipherNone, &redirect)) return;
        peer::InetHeader r;
        r.nTransId = 2;
        r.nCommand = kRedirectCommand;
        r.nCipher = peer::kCipherNone;
        r.nOptionLength = static_cast<uint8_t>(kRedirectOption.size());
        r.nRaw = static_cast<uint16_t>(RedirectRecord().size());
        r.nPacked = static_cast<uint16_t>(redirect.size());
        m_redirectPacket = peer::InetPacket(r, kRedirectOption, redirect);
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_main;
    std::shared_ptr<SessionMgrBridge> m_bridge;
    qim::verav::IJobQueue* m_pBareQueue = nullptr;
    bool m_bReady = false;
    peer::InetClient m_plain;
    std::string m_echoPacket;
    std::string m_redirectPacket;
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
        IJob* pJob = pEngine->CreateJob(pSession->GetNetClient(), "CTAJob_InetTQL", 5, 0, nullptr,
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

// One call on the plain socket: the packet sent, the answer read whole.
bool PlainEcho(Road& road, std::string* pHeader, std::string* pRest) {
    peer::InetClient& plain = road.Plain();
    if (!plain.SendBytes(road.EchoPacket()) || !plain.RecvBytes(peer::kInetHeaderSize, pHeader))
        return false;
    peer::InetHeader h = peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(pHeader->data()));
    if (!plain.RecvBytes(static_cast<size_t>(h.nOptionLength) + h.nPacked, pRest)) return false;
    return h.nCommand == inetpeer::kCallCommand && h.nRaw == kEchoSize;
}

template <int nCalls>
void RunPlain(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready() || !road.PlainReady()) {
        state.SkipWithError("no plain socket");
        return;
    }
    std::string header, rest;
    for (auto _ : state) {
        for (int i = 0; i < nCalls; ++i) {
            if (!PlainEcho(road, &header, &rest)) {
                state.SkipWithError("echo failed");
                return;
            }
        }
    }
}

// One redirect at a time through the bridge; the answer is the echo.
void BM_RedirectCall_Ours(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    int nDone = 0;
    auto counter = std::make_shared<Counter>();
    auto cb = std::make_shared<SessionCallParam>();
    cb->CallBackObj = counter;
    cb->Sel = [&nDone](CValue* pAnswer, CValue*) {
        if (pAnswer != nullptr && pAnswer->Get("KEY_DATA").AsText() == RedirectRecord()) ++nDone;
    };
    const CValue record = CValue::Bytes(RedirectRecord());
    for (auto _ : state) {
        const int nWant = nDone + 1;
        if (road.Bridge().CallRedirectJob(4650, 1, 0, record, 0, cb) != 1 ||
            !road.Loop().RunUntil([&] { return nDone == nWant; }, road.Loop().Now() + 15)) {
            state.SkipWithError("redirect failed");
            break;
        }
    }
}

void BM_RedirectCall_RefSocket(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready() || !road.PlainReady()) {
        state.SkipWithError("no plain socket");
        return;
    }
    peer::InetClient& plain = road.Plain();
    std::string header, rest;
    for (auto _ : state) {
        if (!plain.SendBytes(road.RedirectPacket()) ||
            !plain.RecvBytes(peer::kInetHeaderSize, &header)) {
            state.SkipWithError("redirect failed");
            return;
        }
        peer::InetHeader h = peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(header.data()));
        if (!plain.RecvBytes(static_cast<size_t>(h.nOptionLength) + h.nPacked, &rest) ||
            h.nCommand != kRedirectCommand) {
            state.SkipWithError("redirect failed");
            return;
        }
    }
}

void BM_BridgeCall_RefSocket(benchmark::State& state) {
    RunPlain<1>(state);
}
void BM_BridgeCalls64_RefSerialSocket(benchmark::State& state) {
    RunPlain<kInFlight>(state);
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

// One generic login to the committed state, then its quit.
bool GenericLoginCycle(Road& road, const CValue& option) {
    int nOutcome = -1;
    auto cb = std::make_shared<SessionCallParam>();
    cb->CallBackObj = std::make_shared<int>(0);
    cb->Sel = [&nOutcome](CValue* pAnswer, CValue*) {
        if (pAnswer != nullptr) nOutcome = static_cast<int>(pAnswer->Get("ERR_CODE").AsInteger());
    };
    const int64_t nSession = road.Bridge().QimMultiSessionLogin(option, cb, "300");
    if (nSession <= 0 ||
        !road.Loop().RunUntil([&] { return nOutcome != -1; }, road.Loop().Now() + 15))
        return false;
    road.Bridge().QimMultiSessionQuit(static_cast<int>(nSession));
    cb->Sel = nullptr;
    return nOutcome == 0;
}

void BM_GenericLogins_Ours(benchmark::State& state) {
    Road& road = Road::Get();
    if (!road.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    CValue option = CValue::Dictionary();
    option.Set("LOGINTYPE", CValue::Text("1"));
    option.Set("TOKEN", CValue::Text("t0"));
    option.Set("OID", CValue::Text("o0"));
    for (auto _ : state) {
        for (int i = 0; i < kLoginCycles; ++i) {
            if (!GenericLoginCycle(road, option)) {
                state.SkipWithError("login failed");
                return;
            }
        }
    }
}

// A bare client of the login cluster: connect steps, the same named call,
// the disconnect. The connect is polled briefly, as the engine has no
// wake-up for a client's steps.
bool BareLoginCycle(qim::verav::IEngine* pEngine, qim::verav::IJobQueue* pSync) {
    qim::verav::IClient* pClient = pEngine->CreateClient("CT_INET", kLoginCluster);
    auto* pMC = dynamic_cast<CTAClientMC*>(pClient);
    if (pMC == nullptr) return false;
    pClient->Set("HaveBalance", 0);
    pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim", "", "");
    pMC->Connect();
    bool bDone = false;
    for (int i = 0; i < 150000 && pMC->GetStepState() != CTAClientMC::kStepReady; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (pMC->GetStepState() == CTAClientMC::kStepReady) {
        IJob* pJob = pEngine->CreateJob(pClient, "CTAJob_InetTQL", 2, 0, nullptr, pSync);
        if (pJob != nullptr) {
            pJob->Set("Name", "ACL.checkuser");
            pJob->Set("Body", "login", 5);
            pJob->Execute();
            pJob->Release();
            int nError = 0;
            if (IJob* pDone = pSync->GetQueuedCompletionJob(15000, &nError)) {
                int nErrType = -1;
                pDone->Get("ErrType", &nErrType);
                bDone = nErrType == 0;
                pDone->Release();
            }
        }
    }
    // The close goes on in the engine, as the bridge's quit leaves it.
    pMC->Disconnect();
    pClient->Release();
    return bDone;
}

void BM_GenericLogins_RefBareClient(benchmark::State& state) {
    Road& road = Road::Get();
    qim::verav::IEngine* pEngine =
        road.Ready() ? SessionMgr::Instance().SessionManager()->GetEngine() : nullptr;
    qim::verav::IJobQueue* pSync =
        pEngine != nullptr ? pEngine->CreateJobQueue("BareLogin", nullptr, nullptr, 0, 0) : nullptr;
    if (pSync == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kLoginCycles; ++i) {
            if (!BareLoginCycle(pEngine, pSync)) {
                state.SkipWithError("bare login failed");
                break;
            }
        }
    }
    pSync->Release();
}

}  // namespace

BENCHMARK(BM_BridgeCall_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCall_RefBareJob)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCalls64_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCalls64_RefBareJobs)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCall_RefSocket)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BridgeCalls64_RefSerialSocket)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_RedirectCall_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_RedirectCall_RefSocket)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_GenericLogins_Ours)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_GenericLogins_RefBareClient)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
