// Round trips and 4 MiB bodies through a session peer with the TLS provider
// against a blocking SSL_write/SSL_read loop, both talking to the same
// tls_peer (an echo of the test framing) with the same certificates and the
// library's default cipher. One request in flight at a time; real time.
#include <benchmark/benchmark.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepTls.h"
#include "tests/net/support/TestEngine.h"
#include "tests/peers/skep_peer/SkepFrame.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestCerts.h"

namespace {

// Times batches of echo round trips over TLS on loopback, through the library's peer in one
// benchmark and through plain OpenSSL in the other, with equal body sizes and batch counts so that
// the byte rates compare. Both share one server process, started on first use; if making the
// certificates or starting it fails, bStarted stays false and they skip. In the library's case Run
// sends the first request, each delivery to OnTransaction sends the next, and the last one wakes
// Run. Connecting is done before the timed loops.
struct TlsServer {
    TlsServer() {
        if (!TestCerts::Make(dir.Path())) return;
        bStarted = peer.Start(QIM_TLS_PEER, {dir / "good.pem", dir / "good.key"});
    }
    ScratchDir dir;
    PeerProcess peer;
    bool bStarted = false;
};

TlsServer& Server() {
    static TlsServer* s_pServer = new TlsServer();
    return *s_pServer;
}

// Round trips per iteration: a 64-byte body gives 1000, a 4 MiB one (4194304, past the 1048576
// limit) gives 2. Batching spreads the cost of waking Run over many short trips.
int BatchFor(size_t nBody) {
    return nBody >= (1u << 20) ? 2 : 1000;
}

// Keeps one request in flight: each delivery sends the next.
class TlsDriver : public CSkepCaller {
public:
    TlsDriver(CTestPeer* pPeer, size_t nBody) : m_pPeer(pPeer), m_body("echo\n") {
        m_body.resize(nBody, 'b');
    }
    // The counts are constants and Delete does nothing: the driver lives on its creator's stack,
    // so references must not decide its lifetime.
    LONG AddRefCaller() override { return 2; }
    LONG DelRefCaller() override { return 1; }
    void Delete() override {}
    void OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) override {
        if (pTrans->nKind != SKEPK_REQUEST) return;
        SKEP_MSG* pChain = m_pPeer->TakeCompleteMessages(pTrans, FALSE);
        if (pChain != nullptr) m_pPeer->m_pCliModel->FreeMsgChain(&pChain);
        if (pTrans->nState != SKEPS_DONE) m_bFailed = true;
        // Run(1000) sends one request itself and this branch sends 999; the last delivery brings
        // the count to 0 and falls through to wake Run. A failure ends the batch early.
        if (--m_nLeft > 0 && !m_bFailed) {
            Send();
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDone = true;
        m_cond.notify_all();
    }
    bool Run(int nRoundTrips) {
        m_nLeft = nRoundTrips;
        {
            // Cleared before Send, because the last answer may arrive before the wait below
            // starts; clearing it later could lose that answer and wait forever.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = false;
        }
        // Called without m_mutex held: Send locks it when no request can be made, and one thread
        // cannot lock a std::mutex twice.
        Send();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [&] { return m_bDone; });
        return !m_bFailed;
    }

private:
    void Send() {
        SKEP_TRANSACTION* pTrans = m_pPeer->MakeRequest(m_body);
        if (pTrans == nullptr) {
            m_bFailed = true;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
            m_cond.notify_all();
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

void BM_Tls_Ours(benchmark::State& state) {
    size_t nBody = static_cast<size_t>(state.range(0));
    int nBatch = BatchFor(nBody);
    if (!Server().bStarted) {
        state.SkipWithError("no tls_peer");
        return;
    }
    TestResources resources;
    // Declared outside the model's scope, so the provider outlives the model that is given its
    // address.
    CTlsProvider provider;
    provider.SetTrustStore((Server().dir / "ca.pem").c_str());
    {
        TestModel model(resources.Get(), 1);
        model->InstallSSLProvider(&provider);
        CTestRecorder* pConnects = new CTestRecorder();
        CTestPeer* pPeer = new CTestPeer(model.Get());
        pPeer->Connect("localhost", "127.0.0.1", Server().peer.Port(), kSkepConnSsl, nullptr,
                       nullptr, nullptr, 0, pConnects);
        pConnects->WaitFor(1);
        {
            TlsDriver driver(pPeer, nBody);
            // One untimed round trip first, so that setting up the connection stays out of the
            // figures.
            if (!driver.Run(1)) state.SkipWithError("the handshake failed");
            for (auto _ : state) {
                if (!driver.Run(nBatch)) {
                    state.SkipWithError("a round trip failed");
                    break;
                }
            }
        }
        model->Shutdown();
        pPeer->Release(nullptr, 0);
        pConnects->DelRefCaller();
    }
    state.SetBytesProcessed(state.iterations() * nBatch *
                            static_cast<int64_t>(nBody + skepframe::kHeaderSize) * 2);
}

void BM_Tls_Ref(benchmark::State& state) {
    size_t nBody = static_cast<size_t>(state.range(0));
    int nBatch = BatchFor(nBody);
    if (!Server().bStarted) {
        state.SkipWithError("no tls_peer");
        return;
    }
    SSL_CTX* pCtx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(pCtx, TLS1_2_VERSION);
    SSL_CTX_load_verify_locations(pCtx, (Server().dir / "ca.pem").c_str(), nullptr);
    SSL_CTX_set_verify(pCtx, SSL_VERIFY_PEER, nullptr);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(Server().peer.Port());
    SSL* pSsl = SSL_new(pCtx);
    SSL_set_tlsext_host_name(pSsl, "localhost");
    // The socket connects by address, so the name to check in the certificate is given apart; a
    // mismatch fails SSL_connect.
    SSL_set1_host(pSsl, "localhost");
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        SSL_set_fd(pSsl, fd) != 1 || SSL_connect(pSsl) != 1) {
        state.SkipWithError("the handshake failed");
    } else {
        std::string body = "echo\n";
        body.resize(nBody, 'b');
        skepframe::Header h;
        h.nTransId = 1;
        std::string packet = skepframe::Packet(h, body);
        std::vector<char> answer(packet.size());
        for (auto _ : state) {
            for (int i = 0; i < nBatch; ++i) {
                size_t nWritten = 0, nRead = 0;
                if (SSL_write_ex(pSsl, packet.data(), packet.size(), &nWritten) != 1) {
                    state.SkipWithError("a round trip failed");
                    break;
                }
                size_t nDone = 0;
                // One SSL_read_ex returns at most one record, 16 KiB of plaintext, so a 4 MiB
                // answer takes at least 256 calls. The echo is complete when it is as long as the
                // packet.
                while (nDone < answer.size() && SSL_read_ex(pSsl, answer.data() + nDone,
                                                            answer.size() - nDone, &nRead) == 1) {
                    nDone += nRead;
                }
                if (nDone != answer.size()) {
                    state.SkipWithError("a round trip failed");
                    break;
                }
            }
        }
    }
    SSL_free(pSsl);
    // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
    close(fd);
    SSL_CTX_free(pCtx);
    state.SetBytesProcessed(state.iterations() * nBatch *
                            static_cast<int64_t>(nBody + skepframe::kHeaderSize) * 2);
}

}  // namespace

// Real time, because the benchmark's thread spends the trips waiting, which its CPU time would not
// show.
BENCHMARK(BM_Tls_Ours)->Arg(64)->Arg(4 << 20)->UseRealTime();
BENCHMARK(BM_Tls_Ref)->Arg(64)->Arg(4 << 20)->UseRealTime();
