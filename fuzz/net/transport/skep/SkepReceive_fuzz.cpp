// The receive side of a session peer over a real loopback connection: the
// input arrives as the stream of a server that then closes. The peer cuts it
// into packets (the test framing's size hook), matches them to three waiting
// requests (a plain one, a stepwise one and a cancelled stepwise one; a
// packet's transaction ids 0 to 2 name them) or makes unmatched packets, and
// must end with every record delivered and nothing left behind.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/rsm/SysRSManager.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/peers/skep_peer/SkepFrame.h"

namespace {

constexpr uint32_t kLargestPacket = 1 << 20;
constexpr int kRequests = 3;
constexpr int kWaitSeconds = 10;

// Counts deliveries; any thread.
class Counter : public CSkepCaller {
public:
    LONG AddRefCaller() override { return 2; }
    LONG DelRefCaller() override { return 1; }
    void Delete() override {}
    void OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nCount;
        if (pTrans->nKind == SKEPK_ESTABLISHED || pTrans->nKind == SKEPK_CONNECT) {
            if (pTrans->nState != SKEPS_DONE) ++m_nEnded;
            if (pTrans->nKind == SKEPK_CONNECT && pTrans->nState == SKEPS_DONE) m_bConnected = true;
        }
        m_cond.notify_all();
    }
    template <class PRED>
    bool WaitUntil(PRED pred) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(kWaitSeconds), [&] { return pred(); });
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_nCount = 0;
    int m_nEnded = 0;
    bool m_bConnected = false;
};

class FuzzPeer : public CSkepPeer {
public:
    FuzzPeer(CSkepCliModel* pModel, Counter* pOwn) : CSkepPeer(pModel), m_pOwn(pOwn) {}

    BOOL EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override {
        skepframe::Header h;
        h.nTransId = pTrans->nTransId;
        h.nTotal = pMsg->nLength;
        skepframe::Write(pMsg->m_pBuf, h);
        return TRUE;
    }
    BOOL DecodeAnswer(SKEP_TRANSACTION*, SKEP_MSG*) override { return TRUE; }
    DWORD GetPacketSize(DWORD, const BYTE* pBuffer, DWORD nHeld) override {
        if (nHeld < skepframe::kHeaderSize) return skepframe::kHeaderSize;
        skepframe::Header h;
        if (!skepframe::Read(pBuffer, &h) || h.nTotal < skepframe::kHeaderSize) return 0;
        return h.nTotal > kLargestPacket ? 0xFFFFFFFF : h.nTotal;
    }
    BOOL MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                     int* pnValue, DWORD* pnStep) override {
        skepframe::Header h;
        if (!skepframe::Read(pRecv->m_pAnsMsg->m_pBuf, &h)) return FALSE;
        if (h.nFlags == 0xFF) return FALSE;  // a matcher that refuses a packet
        DWORD nId = h.nTransId < kRequests ? m_anIds[h.nTransId] : h.nTransId;
        *pwPacket = h.nWord;
        *pnValue = h.nFlags;
        *pnStep = h.nStep;
        *ppTrans = FindWaiting(nId, h.nStep >= skepframe::kFinalStep);
        return TRUE;
    }
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override {
        m_pOwn->OnTransaction(pCtx, pPeer, pTrans);
    }

    DWORD m_anIds[kRequests] = {};

private:
    Counter* m_pOwn;
};

// The model and a plain listener, made once.
struct Harness {
    Harness() : manager(nullptr) {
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
        // One socket stays in the context table, so that the table keeps its
        // node storage between inputs.
        DWORD nError;
        sKeep = SockCreateIPv4(TRUE, 0, &nError);
    }
    ~Harness() {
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

SKEP_TRANSACTION* Request(FuzzPeer* pPeer, WORD nFlags) {
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0);
    if (pTrans == nullptr ||
        !pPeer->m_pCliModel->GrowMsgBuffer(pTrans->m_pReqMsg, skepframe::kHeaderSize + 4, 0)) {
        abort();
    }
    std::memcpy(pTrans->m_pReqMsg->m_pBuf + skepframe::kHeaderSize, "fuzz", 4);
    pTrans->m_pReqMsg->nLength = skepframe::kHeaderSize + 4;
    pTrans->wFlags = nFlags;
    return pTrans;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    if (size > (4u << 20)) return 0;
    Counter callers, own;
    FuzzPeer* pPeer = new FuzzPeer(harness.pModel, &own);
    if (!pPeer->ConnectTo("fuzz", "127.0.0.1", harness.nPort, 0, &callers)) abort();
    int fdServer = accept4(harness.fdListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fdServer < 0) abort();
    if (!callers.WaitUntil([&] { return callers.m_bConnected; })) abort();

    const WORD kFlags[kRequests] = {0, SKEPF_STEPWISE, SKEPF_STEPWISE};
    for (int i = 0; i < kRequests; ++i) {
        SKEP_TRANSACTION* pTrans = Request(pPeer, kFlags[i]);
        pPeer->m_anIds[i] = pTrans->nTransId;
        pPeer->SendRequest(pTrans, &callers);
    }
    pPeer->CancelRequest(pPeer->m_anIds[2]);

    // The input is the server's whole stream; then it closes.
    size_t nDone = 0;
    while (nDone < size) {
        ssize_t n = send(fdServer, data + nDone, size - nDone, MSG_NOSIGNAL);
        if (n <= 0) break;  // the peer broke the connection already
        nDone += static_cast<size_t>(n);
    }
    close(fdServer);

    // The connection ends (orderly or broken) and takes every record along.
    if (!own.WaitUntil([&] { return own.m_nEnded > 0; })) abort();
    if (!callers.WaitUntil([&] { return callers.m_nCount >= 1 + kRequests; })) abort();
    pPeer->Release(nullptr, 0);
    return 0;
}
