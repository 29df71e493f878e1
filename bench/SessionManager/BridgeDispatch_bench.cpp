// The bridge's answer side: 100,000 answers queued on the quote session
// (bodies of 1 to 4 KB of GB18030 text, each named for the update receiver)
// drained by the session's handler on the calling thread: each message
// read from the queue, its answer dictionary built with the body decoded
// to UTF-8, its name routed and the receiver called. Against a direct loop
// of glibc's iconv over the same bytes with one call per answer.
//
// The queue is filled outside the timing. The session's host refuses
// connections (nothing listens on 127.0.0.1:1): no network is involved.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "bench/SessionManager/BridgeHome.h"
#include "net/engine/base/TAInterfaces.h"
#include "tests/support/ScratchDir.h"

using namespace qim::bridge;

namespace {

constexpr int kAnswers = 100000;
constexpr int kBodies = 64;

// 64 bodies of 1 to 4 KB: GB18030 text with ASCII between.
const std::vector<std::string>& Bodies() {
    static const std::vector<std::string> s_bodies = [] {
        std::vector<std::string> bodies;
        const std::string word = "\xd0\xd0\xc7\xe9\xca\xfd\xbe\xdd";  // four characters
        for (int i = 0; i < kBodies; ++i) {
            const size_t nSize = 1024 + static_cast<size_t>(i) * 3072 / (kBodies - 1);
            std::string body;
            while (body.size() + word.size() + 8 <= nSize)
                body += word + "600000, ";
            bodies.push_back(body);
        }
        return bodies;
    }();
    return s_bodies;
}

class Receiver : public IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnProcess:Param:";
    }
    void OnProcess(CValue& answer, const CValue&) override {
        nBytes += answer.Get("KEY_DATA").AsText().size();
        ++nCalls;
    }
    size_t nBytes = 0;
    int nCalls = 0;
};

// The bridge started in a scratch data home with the quote session open.
class Dispatch {
public:
    static Dispatch& Get() {
        static Dispatch s_dispatch;
        return s_dispatch;
    }
    bool Ready() const { return m_bReady; }
    SessionMgrBridge& Bridge() { return *m_bridge; }
    Receiver& Target() { return *m_receiver; }

    // Queues the answers on the quote session.
    bool Fill() {
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        if (pSession == nullptr) return false;
        for (int i = 0; i < kAnswers; ++i) {
            qim::verav::IJob* pJob = pSession->CreateJob("CTAJob_InetTQL", 0, 5);
            if (pJob == nullptr) return false;
            const std::string& body = Bodies()[static_cast<size_t>(i % kBodies)];
            pJob->Set("Name", "Local:UPDS_progress");
            pJob->Set("Body", body.data(), static_cast<int>(body.size()));
            qim::mobile::SessionMsg msg;
            msg.nKind = qim::mobile::SMK_JobAnswer;
            msg.pSession = pSession;
            msg.pJob = pJob;
            pSession->PostMsg(msg, 0);
            pJob->Release();
        }
        return true;
    }

    ~Dispatch() {
        m_bridge.reset();
        SessionMgr::DestroyInstance();
    }

private:
    Dispatch() {
        qim::mobile::XLogSetLevel(-1);
        const std::string home = UseBridgeDataHome(m_dir);
        for (const std::string& d :
             {m_dir.Path() + "data", m_dir.Path() + "data/qim", home, home + "syscfg"})
            mkdir(d.c_str(), 0700);
        if (!ScratchDir::Write(home + "syscfg/verav.xml",
                               "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><ClusterGroup>"
                               "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"a\" Addr=\"127.0.0.1\" "
                               "Port=\"1\"/></Cluster></ClusterGroup></TAEngine>\n") ||
            !ScratchDir::Write(home + "syscfg.json", "{\"Public\":{}}") ||
            !ScratchDir::Write(home + "syscfg/qscfg.ini", "[Frame]\n")) {
            return;
        }
        SessionMgr::CreateInstance();
        m_bridge = std::make_shared<SessionMgrBridge>();
        if (!m_bridge->Init("7.05") || !m_bridge->ConnectSession(0, nullptr)) return;
        m_receiver = std::make_shared<Receiver>();
        UpdateNotifyParam target;
        target.notify = m_receiver;
        m_bridge->SetUpdateCallback(target);
        m_bReady = true;
    }

    ScratchDir m_dir;
    std::shared_ptr<SessionMgrBridge> m_bridge;
    std::shared_ptr<Receiver> m_receiver;
    bool m_bReady = false;
};

void BM_AnswerDispatch_Ours(benchmark::State& state) {
    Dispatch& d = Dispatch::Get();
    if (!d.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool bFilled = d.Fill();
        d.Target().nCalls = 0;
        state.ResumeTiming();
        d.Bridge().OnHQNotify(0);
        if (!bFilled || d.Target().nCalls != kAnswers) {
            state.SkipWithError("answers lost");
            break;
        }
    }
}

// The reference: each body converted by iconv into a UTF-8 string, then one
// call with it.
void BM_AnswerDispatch_RefIconv(benchmark::State& state) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no converter");
        return;
    }
    Receiver receiver;
    void (*volatile pfnCall)(Receiver*, const std::string&) = [](Receiver* p,
                                                                 const std::string& text) {
        p->nBytes += text.size();
        ++p->nCalls;
    };
    std::string out;
    for (auto _ : state) {
        receiver.nCalls = 0;
        for (int i = 0; i < kAnswers; ++i) {
            const std::string& body = Bodies()[static_cast<size_t>(i % kBodies)];
            out.assign(body.size() * 2, '\0');
            char* pIn = const_cast<char*>(body.data());
            size_t nIn = body.size();
            char* pOut = out.data();
            size_t nOut = out.size();
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1)) {
                state.SkipWithError("conversion failed");
                break;
            }
            out.resize(out.size() - nOut);
            pfnCall(&receiver, out);
        }
        benchmark::DoNotOptimize(receiver.nBytes);
    }
    iconv_close(cd);
}

}  // namespace

BENCHMARK(BM_AnswerDispatch_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_AnswerDispatch_RefIconv)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
