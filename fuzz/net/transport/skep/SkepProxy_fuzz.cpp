// The session peer's proxy handshake over a real loopback connection: the
// first input byte picks the hop's kind (and whether it sends credentials),
// the rest is the proxy's whole answer stream, after which it closes. The
// peer must deliver its connect record (connected or failed) and, when it
// got through, lose the connection with everything delivered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/rsm/SysRSManager.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

// Plays the proxy's side of one handshake per input and checks what the peer reports. The harness,
// built once, owns the running model and the listener that stands in for the proxy; an input gets
// its own peer and counter. Records reach the counter as the connect's caller or through the
// peer's OnTransaction, and become flags under a mutex. The entry function waits on those flags
// and aborts on a timeout, so a lost delivery ends the run.
constexpr int kProxyWaitSeconds = 10;

// Reference counted: a delivery may still be returning from it when the
// input is done.
class ProxyCounter : public CSkepCaller {
public:
    LONG AddRefCaller() override { return ++m_nRef; }
    LONG DelRefCaller() override {
        // The count goes into a local because Delete() destroys the object, and m_nRef must not be
        // read after that.
        LONG n = --m_nRef;
        if (n == 0) Delete();
        return n;
    }
    void Delete() override { delete this; }
    void OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (pTrans->nKind == SKEPK_CONNECT) {
            // Both flags change under one lock, so a waiter that sees the connect delivered also
            // sees its outcome.
            m_bConnectDelivered = true;
            m_bConnected = pTrans->nState == SKEPS_DONE;
        }
        // The state is not looked at: orderly or broken, the session's record counts as its end.
        if (pTrans->nKind == SKEPK_ESTABLISHED) m_bEnded = true;
        m_cond.notify_all();
    }
    template <class PRED>
    bool WaitUntil(PRED pred) {
        // The predicate runs with m_mutex held and is tested before sleeping, so a record
        // delivered earlier is not missed; false means the time ran out.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(kProxyWaitSeconds),
                               [&] { return pred(); });
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bConnectDelivered = false;
    bool m_bConnected = false;
    bool m_bEnded = false;
    std::atomic<LONG> m_nRef{1};
};

// A peer whose stream carries nothing it could match: bytes after the
// handshake are single-byte unmatched packets.
class ProxyPeer : public CSkepPeer {
public:
    ProxyPeer(CSkepCliModel* pModel, ProxyCounter* pOwn) : CSkepPeer(pModel), m_pOwn(pOwn) {
        m_pOwn->AddRefCaller();
    }
    ~ProxyPeer() override { m_pOwn->DelRefCaller(); }
    BOOL EncodeRequest(SKEP_TRANSACTION*, SKEP_MSG*) override { return TRUE; }
    BOOL DecodeAnswer(SKEP_TRANSACTION*, SKEP_MSG*) override { return TRUE; }
    DWORD GetPacketSize(DWORD, const BYTE*, DWORD) override { return 1; }
    BOOL MatchPacket(SKEP_TRANSACTION*, SKEP_TRANSACTION** ppTrans, WORD*, int*, DWORD*) override {
        *ppTrans = nullptr;
        return TRUE;
    }
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override {
        m_pOwn->OnTransaction(pCtx, pPeer, pTrans);
    }

private:
    ProxyCounter* m_pOwn;  // held
};

struct ProxyHarness {
    ProxyHarness() : manager(nullptr) {
        manager.SetBufferSize(65536);
        manager.SetPoolParams(0, 10000);
        manager.RebuildPools();
        pModel = new CSkepCliModel(&manager, nullptr, 1);
        char szError[256];
        if (!pModel->Startup(szError, sizeof(szError))) abort();
        fdListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof(addr);
        if (bind(fdListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            listen(fdListen, 16) != 0 ||
            getsockname(fdListen, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0) {
            abort();
        }
        nPort = ntohs(addr.sin_port);
        DWORD nError;
        sKeep = SockCreateIPv4(TRUE, 0, &nError);
    }
    ~ProxyHarness() {
        pModel->Shutdown();
        pModel->Release();
        SockClose(sKeep);
        close(fdListen);
    }
    CSysRSManager manager;
    CSkepCliModel* pModel;
    int fdListen;
    unsigned short nPort;
    SOCKET sKeep;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProxyHarness harness;
    if (size < 1 || size > (1u << 20)) return 0;
    // A first byte of 0x85 is 133: 133 % 6 is 1, which gives kind 2, and bit 7 is set, so bAuth is
    // true.
    int nKind = 1 + data[0] % 6;
    BOOL bAuth = (data[0] & 0x80) != 0;
    ProxyCounter* pOwn = new ProxyCounter();
    ProxyCounter& own = *pOwn;
    ProxyPeer* pPeer = new ProxyPeer(harness.pModel, pOwn);
    pPeer->SetProxy(nKind, "127.0.0.1", harness.nPort, bAuth, "user", "secret");
    if (!pPeer->ConnectTo("fuzz", "127.0.0.1", 9, 0, pOwn)) abort();
    int fdServer = accept4(harness.fdListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fdServer < 0) abort();
    size_t nDone = 1;
    while (nDone < size) {
        // The peer may give up before the answer ends. MSG_NOSIGNAL then makes send fail instead
        // of raising SIGPIPE, and the rest of the input is dropped.
        ssize_t n = send(fdServer, data + nDone, size - nDone, MSG_NOSIGNAL);
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    // Ends the stream but keeps the socket open: close() with handshake bytes still unread could
    // reset the connection and lose answer bytes the peer has not read yet.
    shutdown(fdServer, SHUT_WR);
    if (!own.WaitUntil([&] { return own.m_bConnectDelivered; })) abort();
    close(fdServer);
    if (own.m_bConnected && !own.WaitUntil([&] { return own.m_bEnded; })) abort();
    pPeer->Release(nullptr, 0);
    // Gives up the reference m_nRef started with. The peer's own goes in its destructor, and
    // whichever is dropped last deletes the counter.
    pOwn->DelRefCaller();
    return 0;
}
