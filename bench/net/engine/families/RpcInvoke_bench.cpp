// Remote calls to rpc_peer, one at a time: CTAJob_RPCInvoke ("echo" of
// 1 KiB for a virtual user, on a synchronous queue, through the RPC group's
// client after its connect steps) against a plain blocking socket to the
// same peer program sending the same request packet and reading and
// decoding its answer.
//
// The same packet: a first rpc_peer keeps a request journal while the engine
// sends one call; its header, option and body, coded again as the header
// says with the packet key, are the plain socket's request. The measured
// peer keeps no journal (a line per request would be most of its time).
// Real time: the work happens on the engine's threads and in the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/ScratchHome.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

using qim::verav::IJob;

namespace {

constexpr size_t kBodySize = 1024;
constexpr uint16_t kInvokeCommand = 4565;

std::string PacketKey() {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    return szKey;
}

const std::string& CallBody() {
    static const std::string s_body = [] {
        std::string body(kBodySize, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + i % 26);
        return body;
    }();
    return s_body;
}

// An engine whose RPC group's client is ready on a peer, and a virtual user.
class RpcEngine {
public:
    explicit RpcEngine(unsigned short nPort) {
        const std::string config =
            "<TAEngine><HeartBeat TimeSpan=\"60\"/><Channel "
            "PlainRpcLogin=\"1\"/><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" "
            "Name=\"rpc\" Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(nPort) +
            "\"/></Cluster></ClusterGroup><RPCGroup><Host UniqueName=\"rpc\" ClusterID=\"1\" "
            "ServerID=\"3\" Domain=\"Dom\" Partition=\"2\" MSFlag=\"1\" Device=\"rdev\" "
            "BuildName=\"rbuild\" Username=\"rpcuser\" Password=\"rpcpass\"/></RPCGroup>"
            "</TAEngine>";
        m_pFacade = CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()),
                                              BenchScratchHome(), "");
        char szError[128] = "";
        if (m_pFacade == nullptr || !m_pFacade->StartupEx(szError, sizeof(szError))) return;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        qim::IObject* pUser = m_pFacade->CreateRpcUser(
            "vdata", "udev", "ubuild", "10.0.0.1", "10.0.0.2", "001122334455", 40, "1.0.1", 3, 0);
        if (pUser != nullptr) pUser->Get("VUserID", &m_nUser);
        // The client comes with the group and goes through its steps by itself.
        for (int i = 0; i < 6000; ++i) {
            if (m_pClient == nullptr) m_pClient = m_pFacade->QueryClient("rpc");
            if (m_pClient != nullptr && Call()) {
                m_bReady = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~RpcEngine() {
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->ClearupEx();
            m_pFacade->Release();
        }
    }
    bool Ready() const { return m_bReady; }
    // One echo call; true when its answer is the body.
    bool Call() {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_RPCInvoke", 0, 0, nullptr, m_pSync);
        if (pJob == nullptr) return false;
        pJob->Set("Body", static_cast<int>(m_nUser), "CT_TQL", "echo", CallBody().data(),
                  static_cast<int>(CallBody().size()));
        pJob->Execute();
        const BYTE* p = nullptr;
        int n = 0;
        int nType = -1;
        pJob->Get("ErrType", &nType);
        pJob->Get("Body", &p, &n);
        const bool bOk = nType == 0 && n == static_cast<int>(kBodySize);
        pJob->Release();
        return bOk;
    }

private:
    qim::verav::IEngine* m_pFacade = nullptr;
    qim::verav::IJobQueue* m_pSync = nullptr;
    qim::verav::IClient* m_pClient = nullptr;
    unsigned int m_nUser = 0;
    bool m_bReady = false;
};

// The request packet of one engine call, as it went over the wire.
std::string RecordedPacket() {
    ScratchDir scratch;
    const std::string journal = scratch / "journal.txt";
    PeerProcess recorder;
    if (scratch.Path().empty() ||
        !recorder.Start(QIM_RPC_PEER, {"--packet-key=" + PacketKey(), "--journal=" + journal})) {
        return "";
    }
    {
        RpcEngine engine(recorder.Port(0));
        if (!engine.Ready()) return "";
    }
    for (const peer::JournalEntry& e : peer::ReadJournal(journal)) {
        if (e.Command() != kInvokeCommand) continue;
        peer::InetHeader h =
            peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(e.header.data()));
        peer::BodyCoder coder;
        coder.SetPacketKey(PacketKey());
        std::string packed;
        if (!coder.Encode(e.body, h.nCompress, h.nCipher, &packed) || packed.size() != h.nPacked)
            return "";
        return e.header + e.option + packed;
    }
    return "";
}

// The measured peer, with an engine and a plain socket on it.
class Session {
public:
    static Session& Get() {
        static Session s_session;
        return s_session;
    }
    bool Ready() const { return m_pEngine != nullptr && m_pEngine->Ready() && !m_packet.empty(); }
    RpcEngine& Engine() { return *m_pEngine; }
    peer::InetClient& Plain() { return m_plain; }
    const std::string& Packet() const { return m_packet; }

private:
    Session() {
        m_packet = RecordedPacket();
        if (m_packet.empty() ||
            !m_peer.Start(QIM_RPC_PEER, {"--packet-key=" + PacketKey(), "--idle=600"})) {
            return;
        }
        m_pEngine = std::make_unique<RpcEngine>(m_peer.Port(0));
        m_plain.Coder().SetPacketKey(PacketKey());
        if (!m_plain.Connect(m_peer.Port(0))) m_packet.clear();
    }

    PeerProcess m_peer;
    std::unique_ptr<RpcEngine> m_pEngine;
    peer::InetClient m_plain;
    std::string m_packet;
};

void BM_RpcInvoke_Ours(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    for (auto _ : state) {
        if (!s.Engine().Call()) {
            state.SkipWithError("call failed");
            break;
        }
    }
}

void BM_RpcInvoke_Ref(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    peer::InetAnswer answer;
    for (auto _ : state) {
        if (!s.Plain().SendBytes(s.Packet()) || !s.Plain().Receive(&answer) ||
            answer.body.size() != kBodySize) {
            state.SkipWithError("plain call failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_RpcInvoke_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpcInvoke_Ref)->UseRealTime()->Unit(benchmark::kMicrosecond);
