/*
 * Drives the session layer for tests over real sockets. A test takes a request from the peer, the
 * peer writes the test header in front of the body, and what comes back is matched to its request
 * by the transaction id. Deliveries reach a recorder, which copies them into plain values under a
 * mutex and wakes the waiting test thread. The waits look at everything recorded so far, so a
 * delivery that came before the wait counts as well. The small set-up types tie a resource
 * manager, the language pack and a model to the life of an object.
 */
#include "tests/net/support/TestEngine.h"

#include <chrono>
#include <cstring>

#include "tests/peers/skep_peer/SkepFrame.h"

#ifndef QIM_LANG_PACK
#error "QIM_LANG_PACK names the project's language pack"
#endif

namespace {

constexpr DWORD kBufferUnit = 65536;
constexpr int kMaxPoolBlocks = 10000;
constexpr int kLangBufferSize = 10240;
// A header claiming more than this is impossible in the tests.
constexpr uint32_t kLargestPacket = 64u << 20;

}  // namespace

// Turns a delivered record into values that no longer depend on it. Taking the complete messages
// hands their chain to this function, which must give it back to the model.
TestDelivery DescribeDelivery(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    TestDelivery d;
    d.nKind = pTrans->nKind;
    d.nState = pTrans->nState;
    d.nErrType = pTrans->nErrType;
    d.nErrCode = pTrans->nErrCode;
    d.strErrText = pTrans->pszErrText != nullptr ? pTrans->pszErrText : "";
    d.nTransId = pTrans->nTransId;
    d.nUserValue = pTrans->nUserValue;
    d.bThreadCtx = pCtx != nullptr;
    SKEP_MSG* pChain = pPeer->TakeCompleteMessages(pTrans, FALSE);
    for (SKEP_MSG* pMsg = pChain; pMsg != nullptr; pMsg = pMsg->pNext) {
        std::string body;
        // A message shorter than the header gives an empty body; without this test the unsigned
        // subtraction would wrap to a huge length. Its step is recorded all the same.
        if (pMsg->nLength >= skepframe::kHeaderSize) {
            body.assign(reinterpret_cast<const char*>(pMsg->m_pBuf) + skepframe::kHeaderSize,
                        pMsg->nLength - skepframe::kHeaderSize);
        }
        d.answers.emplace_back(pMsg->nStep, body);
    }
    if (pChain != nullptr) pPeer->m_pCliModel->FreeMsgChain(&pChain);
    return d;
}

// The record is described before the lock is taken, so the calls into the peer and the model run
// without the mutex held.
void CTestRecorder::OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    TestDelivery d = DescribeDelivery(pCtx, pPeer, pTrans);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deliveries.push_back(std::move(d));
    m_cond.notify_all();
}

// Counts from the recorder's creation, since nothing empties the list. With n deliveries already
// there it returns at once, and on time-out the result is a last look at the list.
bool CTestRecorder::WaitFor(size_t n, int nTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                           [&] { return m_deliveries.size() >= n; });
}

// The matches are counted afresh at every wake-up, because a notification may belong to another
// transaction.
bool CTestRecorder::WaitForId(DWORD nTransId, size_t n, int nTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] {
        size_t nFound = 0;
        for (const TestDelivery& d : m_deliveries)
            nFound += d.nTransId == nTransId;
        return nFound >= n;
    });
}

// A higher step satisfies the wait too: waiting for step 2 ends when an answer of step 3 arrives,
// even if step 2 was never seen.
bool CTestRecorder::WaitForStep(DWORD nTransId, DWORD nStep, int nTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] {
        for (const TestDelivery& d : m_deliveries) {
            if (d.nTransId != nTransId) continue;
            for (const auto& answer : d.answers) {
                if (answer.first >= nStep) return true;
            }
        }
        return false;
    });
}

// Returns copies, so the caller can read them without the lock while new deliveries arrive.
std::vector<TestDelivery> CTestRecorder::ForId(DWORD nTransId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TestDelivery> out;
    for (const TestDelivery& d : m_deliveries) {
        if (d.nTransId == nTransId) out.push_back(d);
    }
    return out;
}

std::vector<TestDelivery> CTestRecorder::OfKind(DWORD nKind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TestDelivery> out;
    for (const TestDelivery& d : m_deliveries) {
        if (d.nKind == nKind) out.push_back(d);
    }
    return out;
}

std::vector<TestDelivery> CTestRecorder::Deliveries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deliveries;
}

size_t CTestRecorder::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deliveries.size();
}

CTestPeer::CTestPeer(CSkepCliModel* pModel) : CSkepPeer(pModel), m_pOwn(new CTestRecorder()) {}

// Gives up the reference the recorder was created with. The recorder deletes itself when the count
// reaches zero, so another holder can keep it beyond the peer.
CTestPeer::~CTestPeer() {
    m_pOwn->DelRefCaller();
}

// Fills in the header in front of a body that is already in place; the total counts the header
// too. A body that begins with the six letters "refuse" makes the encoding fail, which lets a test
// provoke that path.
BOOL CTestPeer::EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) {
    if (pMsg->nLength < skepframe::kHeaderSize || pMsg->m_pBuf == nullptr) return FALSE;
    static const char kRefuse[] = "refuse";
    if (pMsg->nLength >= skepframe::kHeaderSize + sizeof(kRefuse) - 1 &&
        std::memcmp(pMsg->m_pBuf + skepframe::kHeaderSize, kRefuse, sizeof(kRefuse) - 1) == 0) {
        return FALSE;
    }
    skepframe::Header h;
    h.nTransId = pTrans->nTransId;
    // The header word holds the low 16 bits of the user value: 0x12345 travels as 0x2345.
    h.nWord = static_cast<uint16_t>(pTrans->nUserValue);
    h.nTotal = pMsg->nLength;
    skepframe::Write(pMsg->m_pBuf, h);
    return TRUE;
}

// With less than a header held, the answer is the header size, as the total can't be read yet.
// After that it is the total from the header, 0 for an unreadable header or a total below the
// header size, and 0xFFFFFFFF for a total above 64 MiB.
DWORD CTestPeer::GetPacketSize(DWORD, const BYTE* pBuffer, DWORD nHeld) {
    if (nHeld < skepframe::kHeaderSize) return skepframe::kHeaderSize;
    skepframe::Header h;
    if (!skepframe::Read(pBuffer, &h) || h.nTotal < skepframe::kHeaderSize) return 0;
    return h.nTotal > kLargestPacket ? 0xFFFFFFFF : h.nTotal;
}

// The lookup's second argument turns true from the final step on, so earlier steps are told apart
// from the one that ends the request. A readable header gives TRUE whatever the lookup finds.
BOOL CTestPeer::MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                            int* pnValue, DWORD* pnStep) {
    skepframe::Header h;
    if (!skepframe::Read(pRecv->m_pAnsMsg->m_pBuf, &h)) return FALSE;
    *pwPacket = h.nWord;
    *pnValue = h.nFlags;
    *pnStep = h.nStep;
    *ppTrans = FindWaiting(h.nTransId, h.nStep >= skepframe::kFinalStep);
    return TRUE;
}

void CTestPeer::OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    m_pOwn->OnTransaction(pCtx, pPeer, pTrans);
}

// Returns a record with its body in place and the flags set. When the buffer can't grow, the
// record is released here, so the caller has nothing to clean up after NULL.
SKEP_TRANSACTION* CTestPeer::MakeRequest(const std::string& body, WORD nFlags, DWORD nUserValue) {
    SKEP_TRANSACTION* pTrans = NewRequest(nUserValue);
    if (pTrans == nullptr) return nullptr;
    SKEP_MSG* pMsg = pTrans->m_pReqMsg;
    DWORD nLength = static_cast<DWORD>(skepframe::kHeaderSize + body.size());
    if (!m_pCliModel->GrowMsgBuffer(pMsg, nLength, 0)) {
        m_pCliModel->ReleaseMessage(pTrans);
        return nullptr;
    }
    // The header stays zero until EncodeRequest writes it.
    std::memset(pMsg->m_pBuf, 0, skepframe::kHeaderSize);
    std::memcpy(pMsg->m_pBuf + skepframe::kHeaderSize, body.data(), body.size());
    pMsg->nLength = nLength;
    pTrans->wFlags = nFlags;
    return pTrans;
}

// The newline parts the command from the 'x' padding. A command that is already longer is not cut:
// "echo" with a size of 3 gives a body of 5 bytes.
SKEP_TRANSACTION* CTestPeer::MakeSizedRequest(const std::string& command, size_t nBodySize,
                                              WORD nFlags) {
    std::string body = command + "\n";
    if (body.size() < nBodySize) body.resize(nBodySize, 'x');
    return MakeRequest(body, nFlags);
}

TestResources::TestResources() : m_manager(nullptr) {
    m_manager.SetBufferSize(kBufferUnit);
    m_manager.SetPoolParams(0, kMaxPoolBlocks);
    m_manager.RebuildPools();
}

TestResources::~TestResources() = default;

TestLanguagePack::TestLanguagePack() {
    MLangSetCurrent(&m_mngr, nullptr, "verav", kLangBufferSize);
    MLangSetResFile(&m_mngr, QIM_LANG_PACK);
}

// The current manager is cleared before the member is destroyed, so no pointer to it stays behind.
TestLanguagePack::~TestLanguagePack() {
    MLangSetCurrent(nullptr, nullptr, nullptr, 0);
}

// The result of Start is not kept here; a test that needs it passes false for bStart and calls
// Start itself.
TestModel::TestModel(CSysRSManager* pManager, int nThreads, bool bStart)
    : m_pModel(new CSkepCliModel(pManager, nullptr, nThreads)) {
    if (bStart) Start();
}

bool TestModel::Start() {
    char szError[256];
    return m_pModel->Startup(szError, sizeof(szError)) != FALSE;
}

// The model is shut down before its reference is dropped, also when it was never started.
TestModel::~TestModel() {
    m_pModel->Shutdown();
    m_pModel->Release();
}

// An answer with an empty body and a delivery without answers give the same result.
std::string FirstAnswerBody(const TestDelivery& delivery) {
    return delivery.answers.empty() ? std::string() : delivery.answers.front().second;
}
