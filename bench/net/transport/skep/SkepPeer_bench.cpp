// Round trips and bulk echoes through a session peer against the physical
// limit of this machine: a plain blocking socket ping-pong of the same
// packets against the same blocking server thread, with the same socket
// options (the socket layer ignores TCP_NODELAY, so neither side sets it).
// The peer runs one request at a time, each next one sent from the delivery
// of the previous answer, on one I/O thread. Times are real time: the work
// happens on other threads.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/skep/SkepCliModel.h"
#include "tests/net/support/TestEngine.h"
#include "tests/peers/skep_peer/SkepFrame.h"

namespace {

bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool RecvAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// A blocking echo server of the test framing: one thread per connection
// reads a whole packet and writes it back as the final answer.
class EchoServer {
public:
    EchoServer() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof(addr);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(m_fd, 64);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &nLen);
        m_nPort = ntohs(addr.sin_port);
        std::thread([this] { AcceptLoop(); }).detach();
    }
    unsigned short Port() const { return m_nPort; }

private:
    void AcceptLoop() {
        for (;;) {
            int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::thread([fd] { Serve(fd); }).detach();
        }
    }
    static void Serve(int fd) {
        std::vector<char> packet;
        for (;;) {
            char abHeader[skepframe::kHeaderSize];
            if (!RecvAll(fd, abHeader, sizeof(abHeader))) break;
            skepframe::Header h;
            if (!skepframe::Read(reinterpret_cast<uint8_t*>(abHeader), &h) ||
                h.nTotal < skepframe::kHeaderSize) {
                break;
            }
            packet.resize(h.nTotal);
            std::memcpy(packet.data(), abHeader, sizeof(abHeader));
            if (!RecvAll(fd, packet.data() + sizeof(abHeader), h.nTotal - sizeof(abHeader)) ||
                !SendAll(fd, packet.data(), packet.size())) {
                break;
            }
        }
        close(fd);
    }

    int m_fd;
    unsigned short m_nPort;
};

EchoServer& Server() {
    static EchoServer* s_pServer = new EchoServer();
    return *s_pServer;
}

// Keeps one request in flight on its peer: each delivery sends the next.
class Driver : public CSkepCaller {
public:
    Driver(CTestPeer* pPeer, size_t nBody) : m_pPeer(pPeer), m_body("echo\n") {
        m_body.resize(nBody, 'b');
    }
    LONG AddRefCaller() override { return 2; }
    LONG DelRefCaller() override { return 1; }
    void Delete() override {}

    void OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) override {
        if (pTrans->nKind != SKEPK_REQUEST) return;
        SKEP_MSG* pChain = m_pPeer->TakeCompleteMessages(pTrans, FALSE);
        if (pChain != nullptr) m_pPeer->m_pCliModel->FreeMsgChain(&pChain);
        if (pTrans->nState != SKEPS_DONE) m_bFailed = true;
        if (--m_nLeft > 0 && !m_bFailed) {
            Send();
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDone = true;
        m_cond.notify_all();
    }
    void Start(int nRoundTrips) {
        m_nLeft = nRoundTrips;
        m_bDone = false;
        Send();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [&] { return m_bDone; });
        return !m_bFailed;
    }

private:
    void Send() {
        SKEP_TRANSACTION* pTrans = m_pPeer->MakeRequest(m_body);
        if (pTrans == nullptr) {
            m_bFailed = true;
            return;
        }
        m_pPeer->SendRequest(pTrans, this);
    }

    CTestPeer* m_pPeer;
    std::string m_body;
    std::atomic<int> m_nLeft{0};
    std::atomic<bool> m_bFailed{false};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bDone = false;
};

// A model and n peers connected to the echo server.
class Session {
public:
    Session(int nPeers, int nThreads, size_t nBody)
        : m_model(m_resources.Get(), nThreads), m_connects(new CTestRecorder()) {
        for (int i = 0; i < nPeers; ++i) {
            CTestPeer* pPeer = new CTestPeer(m_model.Get());
            pPeer->m_nId = i;
            pPeer->ConnectTo("bench", "127.0.0.1", Server().Port(), 0, m_connects);
            m_peers.push_back(pPeer);
            m_drivers.push_back(std::make_unique<Driver>(pPeer, nBody));
        }
        m_connects->WaitFor(static_cast<size_t>(nPeers));
    }
    ~Session() {
        m_model->Shutdown();
        for (CTestPeer* pPeer : m_peers)
            pPeer->Release(nullptr, 0);
        m_connects->DelRefCaller();
    }
    bool Run(int nRoundTrips) {
        for (auto& pDriver : m_drivers)
            pDriver->Start(nRoundTrips);
        bool bOk = true;
        for (auto& pDriver : m_drivers)
            bOk = pDriver->Wait() && bOk;
        return bOk;
    }

private:
    TestResources m_resources;
    TestModel m_model;
    CTestRecorder* m_connects;
    std::vector<CTestPeer*> m_peers;
    std::vector<std::unique_ptr<Driver>> m_drivers;
};

// Round trips per iteration: enough that a batch outweighs the waiting
// thread's one wake-up.
int BatchFor(size_t nBody) {
    if (nBody >= (1u << 20)) return 2;
    if (nBody >= (64u << 10)) return 64;
    return 2000;
}

void Report(benchmark::State& state, size_t nBody, int nBatch, int nPeers) {
    state.SetItemsProcessed(state.iterations() * nBatch * nPeers);
    state.SetBytesProcessed(state.iterations() * nBatch * nPeers *
                            static_cast<int64_t>(nBody + skepframe::kHeaderSize) * 2);
}

void BM_RoundTrip_Ours(benchmark::State& state) {
    size_t nBody = static_cast<size_t>(state.range(0));
    int nBatch = BatchFor(nBody);
    Session session(1, 1, nBody);
    for (auto _ : state) {
        if (!session.Run(nBatch)) state.SkipWithError("a round trip failed");
    }
    Report(state, nBody, nBatch, 1);
}

void BM_RoundTrip_Ref(benchmark::State& state) {
    size_t nBody = static_cast<size_t>(state.range(0));
    int nBatch = BatchFor(nBody);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(Server().Port());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    std::string body = "echo\n";
    body.resize(nBody, 'b');
    skepframe::Header h;
    h.nTransId = 1;
    std::string packet = skepframe::Packet(h, body);
    std::vector<char> answer(packet.size());
    for (auto _ : state) {
        for (int i = 0; i < nBatch; ++i) {
            if (!SendAll(fd, packet.data(), packet.size()) ||
                !RecvAll(fd, answer.data(), answer.size())) {
                state.SkipWithError("a round trip failed");
                break;
            }
        }
    }
    close(fd);
    Report(state, nBody, nBatch, 1);
}

// Report only: sixteen peers with one request in flight each.
void BM_SixteenPeers_Ours(benchmark::State& state) {
    size_t nBody = static_cast<size_t>(state.range(0));
    constexpr int kPeers = 16, kBatch = 200;
    Session session(kPeers, 2, nBody);
    for (auto _ : state) {
        if (!session.Run(kBatch)) state.SkipWithError("a round trip failed");
    }
    Report(state, nBody, kBatch, kPeers);
}

}  // namespace

// Each case runs right beside its reference, so that both meet the same load
// of a shared machine.
#define SKEP_BENCH_PAIR(nBody)                               \
    BENCHMARK(BM_RoundTrip_Ours)->Arg(nBody)->UseRealTime(); \
    BENCHMARK(BM_RoundTrip_Ref)->Arg(nBody)->UseRealTime()
SKEP_BENCH_PAIR(64);
SKEP_BENCH_PAIR(1024);
SKEP_BENCH_PAIR(64 << 10);
SKEP_BENCH_PAIR(4 << 20);
BENCHMARK(BM_SixteenPeers_Ours)->Arg(64)->UseRealTime();
