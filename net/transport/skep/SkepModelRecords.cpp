// The session model's records: the four pools, transactions with their
// message chains and buffers, binding, in-flight tracking, signals and caller
// messages, jobs' completion and time-outs, and the error texts.
#include <cstring>
#include <vector>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/lang/MLangMngr.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepClient.h"
#include "net/transport/skep/SkepJob.h"
#include "net/transport/skep/SkepJobQueue.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

constexpr DWORD kPoolFlags = HLF_CORE_HEAP;
constexpr int kPoolInitialChunks = 1;
constexpr int kPoolBlocksPerChunk = 64;

// Language-pack ids of the session codes 0 to 28.
const WORD kSessionTextIds[] = {20261, 20262, 20263, 20264, 20265, 20266, 20267, 20268,
                                20269, 20270, 20271, 20272, 20273, 20274, 20275, 20276,
                                20277, 20278, 20279, 20280, 20281, 20282, 20283, 20285,
                                20284, 20286, 20287, 20289, 20290};
constexpr WORD kTextUnknownSession = 20291;

DWORD NextNonZero(std::atomic<DWORD>& counter) {
    DWORD n;
    do {
        n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (n == 0);
    return n;
}

}  // namespace

DWORD CSkepCliModel::NextConnectionSerial() {
    return NextNonZero(m_nConnSerial);
}

BOOL CSkepCliModel::CreatePools() {
    // Pools of an earlier start stay: jobs of that run may still hold
    // messages from them.
    if (m_pTransPool == nullptr)
        m_pTransPool =
            m_pRSManager->CreateHeapList("skep-transaction", kPoolFlags, kPoolInitialChunks,
                                         kPoolBlocksPerChunk, sizeof(SKEP_TRANSACTION), 0);
    if (m_pMsgPool == nullptr)
        m_pMsgPool = m_pRSManager->CreateHeapList("skep-msg", kPoolFlags, kPoolInitialChunks,
                                                  kPoolBlocksPerChunk, sizeof(SKEP_MSG), 0);
    if (m_pMessagePool == nullptr)
        m_pMessagePool =
            m_pRSManager->CreateHeapList("skep-message", kPoolFlags, kPoolInitialChunks,
                                         kPoolBlocksPerChunk, sizeof(SKEP_CALLERMSG), 0);
    if (m_pSignalPool == nullptr)
        m_pSignalPool = m_pRSManager->CreateHeapList("skep-signal", kPoolFlags, kPoolInitialChunks,
                                                     kPoolBlocksPerChunk, sizeof(SKEP_SIGNAL), 0);
    return m_pTransPool != nullptr && m_pMsgPool != nullptr && m_pMessagePool != nullptr &&
           m_pSignalPool != nullptr;
}

void CSkepCliModel::DestroyPools() {
    for (THeapList** ppPool : {&m_pTransPool, &m_pMsgPool, &m_pMessagePool, &m_pSignalPool}) {
        if (*ppPool != nullptr) m_pRSManager->DestroyHeapList(*ppPool);
        *ppPool = nullptr;
    }
}

SKEP_MSG* CSkepCliModel::NewMsg(int nClass) {
    if (m_pMsgPool == nullptr) return nullptr;
    SKEP_MSG* pMsg = static_cast<SKEP_MSG*>(m_pMsgPool->Alloc());
    if (pMsg == nullptr) return nullptr;
    std::memset(pMsg, 0, sizeof(*pMsg));
    pMsg->eBufType = SPBUFT_NULL;
    pMsg->nStep = kSkepFinalStep;
    if (nClass != SPBUFT_NULL) {
        DWORD nSize = 0;
        void* pBuf = m_pRSManager->AllocPoolBlock(nClass, &nSize);
        if (pBuf == nullptr) {
            m_pMsgPool->Free(pMsg);
            return nullptr;
        }
        pMsg->m_pBuf = static_cast<BYTE*>(pBuf);
        pMsg->nCapacity = nSize;
        pMsg->eBufType = nClass;
    }
    return pMsg;
}

void CSkepCliModel::AppendMsg(SKEP_MSG** ppHead, SKEP_MSG* pMsg) {
    pMsg->pNext = nullptr;
    while (*ppHead != nullptr)
        ppHead = &(*ppHead)->pNext;
    *ppHead = pMsg;
}

void CSkepCliModel::FreeMsgChain(SKEP_MSG** ppHead) {
    SKEP_MSG* pMsg = *ppHead;
    *ppHead = nullptr;
    while (pMsg != nullptr) {
        SKEP_MSG* pNext = pMsg->pNext;
        void* pBuf = pMsg->m_pBuf;
        m_pRSManager->FreeBuffer(&pMsg->eBufType, &pBuf, &pMsg->nCapacity);
        if (m_pMsgPool != nullptr) m_pMsgPool->Free(pMsg);
        pMsg = pNext;
    }
}

BOOL CSkepCliModel::GrowMsgBuffer(SKEP_MSG* pMsg, DWORD nMin, DWORD nKeep) {
    if (pMsg->m_pBuf != nullptr && pMsg->nCapacity >= nMin) return TRUE;
    void* pBuf = pMsg->m_pBuf;
    BOOL bOk = m_pRSManager->GrowBuffer(&pMsg->eBufType, &pBuf, &pMsg->nCapacity, nMin, nKeep);
    pMsg->m_pBuf = static_cast<BYTE*>(pBuf);
    return bOk && pMsg->m_pBuf != nullptr && pMsg->nCapacity >= nMin;
}

BOOL CSkepCliModel::MoveMsgBuffer(SKEP_MSG* pMsg, int nClass, DWORD nKeep) {
    void* pBuf = pMsg->m_pBuf;
    BOOL bOk =
        m_pRSManager->ResizeBufferToClass(&pMsg->eBufType, &pBuf, &pMsg->nCapacity, nClass, nKeep);
    pMsg->m_pBuf = static_cast<BYTE*>(pBuf);
    return bOk;
}

BOOL CSkepCliModel::FitMsgBuffer(SKEP_MSG* pMsg) {
    void* pBuf = pMsg->m_pBuf;
    BOOL bOk = m_pRSManager->FitBuffer(&pMsg->eBufType, &pBuf, &pMsg->nCapacity, pMsg->nLength);
    pMsg->m_pBuf = static_cast<BYTE*>(pBuf);
    return bOk && pMsg->m_pBuf != nullptr;
}

SKEP_TRANSACTION* CSkepCliModel::NewTransaction(DWORD nConnSerial, DWORD nKind, DWORD nUserValue) {
    if (nKind == SKEPK_SIGNAL || nKind == SKEPK_MESSAGE || nKind > SKEPK_ESTABLISHED ||
        m_pTransPool == nullptr) {
        return nullptr;
    }
    SKEP_TRANSACTION* pTrans = static_cast<SKEP_TRANSACTION*>(m_pTransPool->Alloc());
    if (pTrans == nullptr) return nullptr;
    std::memset(static_cast<void*>(pTrans), 0, sizeof(*pTrans));
    pTrans->nKind = nKind;
    pTrans->nUserValue = nUserValue;
    pTrans->tCreated = clibGetTimeMs();
    pTrans->nRef = 1;
    pTrans->nConnSerial = nConnSerial;
    bool bRequest = false, bAnswer = false;
    int nClass = SPBUFT_NULL;
    switch (nKind) {
        case SKEPK_CONNECT:
        case SKEPK_LISTEN:
            bRequest = bAnswer = true;
            nClass = 0;
            break;
        case SKEPK_RECEIVE:
            bAnswer = true;
            nClass = 0;
            break;
        case SKEPK_REQUEST:
            bRequest = bAnswer = true;
            break;
        case SKEPK_SSL_OUTPUT:
            bRequest = true;
            break;
        case SKEPK_UNMATCHED:
            bAnswer = true;
            break;
        default:
            break;
    }
    if (nKind != SKEPK_PLAIN && nKind != SKEPK_RECEIVE) pTrans->nTransId = NextNonZero(m_nTransId);
    bool bOk = true;
    if (bRequest) {
        pTrans->m_pReqMsg = NewMsg(nClass);
        bOk = pTrans->m_pReqMsg != nullptr;
    }
    if (bOk && bAnswer) {
        pTrans->m_pAnsMsg = NewMsg(nClass);
        bOk = pTrans->m_pAnsMsg != nullptr;
    }
    if (!bOk) {
        ReleaseMessage(pTrans);
        return nullptr;
    }
    return pTrans;
}

void CSkepCliModel::AddRefMessage(SKEP_HEAD* pRecord) {
    __atomic_add_fetch(&pRecord->nRef, 1, __ATOMIC_RELAXED);
}

void CSkepCliModel::ReleaseMessage(SKEP_HEAD* pRecord) {
    if (pRecord == nullptr) return;
    if (__atomic_sub_fetch(&pRecord->nRef, 1, __ATOMIC_ACQ_REL) != 0) return;
    FreeRecord(pRecord);
}

void CSkepCliModel::FreeRecord(SKEP_HEAD* pRecord) {
    if (pRecord->nKind == SKEPK_MESSAGE) {
        m_pMessagePool->Free(pRecord);
    } else if (pRecord->nKind == SKEPK_SIGNAL) {
        m_pSignalPool->Free(pRecord);
    } else {
        SKEP_TRANSACTION* pTrans = static_cast<SKEP_TRANSACTION*>(pRecord);
        FreeMsgChain(&pTrans->m_pReqMsg);
        FreeMsgChain(&pTrans->m_pAnsMsg);
        pTrans->pszErrText = static_cast<char*>(clibFreeBlock(pTrans->pszErrText));
        m_pTransPool->Free(pTrans);
    }
}

void CSkepCliModel::BindTransaction(SKEP_TRANSACTION* pTrans, CSkepPeer* pPeer,
                                    CSkepCaller* pCaller) {
    if (__atomic_fetch_add(&pTrans->nBindCount, 1, __ATOMIC_ACQ_REL) != 0) return;
    if (pCaller != nullptr) pCaller->AddRefCaller();
    if (pPeer != nullptr) pPeer->AddRef(nullptr, 0);
    pTrans->pCaller = pCaller;
    pTrans->pPeer = pPeer;
    pTrans->tBound = clibGetTimeMs();
    if (pPeer == nullptr) return;
    CAutoLock lock(&m_csModel);
    if (++pPeer->m_nBoundRecords == 1) m_setActivePeers.Add(pPeer);
}

void CSkepCliModel::UnbindTransaction(SKEP_TRANSACTION* pTrans) {
    DWORD nCount = __atomic_load_n(&pTrans->nBindCount, __ATOMIC_ACQUIRE);
    do {
        if (nCount == 0) {  // never bound
            ReleaseMessage(pTrans);
            return;
        }
    } while (!__atomic_compare_exchange_n(&pTrans->nBindCount, &nCount, nCount - 1, false,
                                          __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE));
    if (nCount > 1) {
        ReleaseMessage(pTrans);
        return;
    }
    CSkepCaller* pCaller = pTrans->pCaller;
    CSkepPeer* pPeer = pTrans->pPeer;
    pTrans->pCaller = nullptr;
    pTrans->pPeer = nullptr;
    ReleaseMessage(pTrans);
    if (pPeer != nullptr) {
        {
            CAutoLock lock(&m_csModel);
            if (--pPeer->m_nBoundRecords == 0) m_setActivePeers.RemoveKey(pPeer);
        }
        pPeer->Release(nullptr, 0);
    }
    if (pCaller != nullptr) pCaller->DelRefCaller();
}

void CSkepCliModel::TrackIo(CSkepPeer* pPeer, SKEP_HEAD* pRecord) {
    AddRefMessage(pRecord);
    if (pPeer != nullptr) pPeer->AddRef(nullptr, 0);
    CAutoLock lock(&m_csModel);
    pRecord->bDiscard = 0;
    pRecord->posInFlight = m_lstInFlight.AddTail(pRecord);
    pRecord->pInFlightPeer = pPeer;
}

void CSkepCliModel::UntrackIo(SKEP_HEAD* pRecord) {
    CSkepPeer* pPeer;
    {
        CAutoLock lock(&m_csModel);
        if (pRecord->posInFlight != nullptr) m_lstInFlight.RemoveAt(pRecord->posInFlight);
        pRecord->posInFlight = nullptr;
        pPeer = pRecord->pInFlightPeer;
        pRecord->pInFlightPeer = nullptr;
    }
    ReleaseMessage(pRecord);
    if (pPeer != nullptr) pPeer->Release(nullptr, 0);
}

int CSkepCliModel::GetInFlightCount() {
    CAutoLock lock(&m_csModel);
    return m_lstInFlight.GetCount();
}

int CSkepCliModel::GetActivePeerCount() {
    CAutoLock lock(&m_csModel);
    return m_setActivePeers.GetCount();
}

int CSkepCliModel::GetClientCount() {
    CAutoLock lock(&m_csModel);
    return m_mapClients.GetCount();
}

BOOL CSkepCliModel::PostSignal(int nId, CSkepPeer* pPeer, DWORD nEvent) {
    CIocpInst* pPort = GetPort(nId);
    if (pPort == nullptr || m_pSignalPool == nullptr) return FALSE;
    SKEP_SIGNAL* pSignal = static_cast<SKEP_SIGNAL*>(m_pSignalPool->Alloc());
    if (pSignal == nullptr) return FALSE;
    std::memset(static_cast<void*>(pSignal), 0, sizeof(*pSignal));
    pSignal->nKind = SKEPK_SIGNAL;
    pSignal->tCreated = clibGetTimeMs();
    pSignal->nRef = 1;
    pSignal->eOvlEvt = nEvent;
    TrackIo(pPeer, pSignal);
    DWORD nError;
    BOOL bOk = IocpPostQueuedCompletion(pPort, 0, pPeer, &pSignal->ovl, &nError);
    if (!bOk) UntrackIo(pSignal);
    ReleaseMessage(pSignal);
    return bOk;
}

BOOL CSkepCliModel::PostDeliverySignal(CSkepPeer* pPeer) {
    return PostSignal(pPeer->m_nId, pPeer, SKEPEVT_DELIVER);
}

BOOL CSkepCliModel::PostCallerMessage(CSkepCaller* pCaller, DWORD nCode, DWORD_PTR nParam1,
                                      DWORD_PTR nParam2) {
    if (pCaller == nullptr || m_pMessagePool == nullptr) return FALSE;
    SKEP_CALLERMSG* pMsg = static_cast<SKEP_CALLERMSG*>(m_pMessagePool->Alloc());
    if (pMsg == nullptr) return FALSE;
    std::memset(static_cast<void*>(pMsg), 0, sizeof(*pMsg));
    pMsg->nKind = SKEPK_MESSAGE;
    pMsg->tCreated = clibGetTimeMs();
    pMsg->nRef = 1;
    pMsg->nCode = nCode;
    pMsg->nParam1 = nParam1;
    pMsg->nParam2 = nParam2;
    pMsg->tPosted = pMsg->tCreated;
    pCaller->AddRefCaller();
    pMsg->pCaller = pCaller;
    pMsg->bCallerHeld = 1;
    unsigned nPort;
    // The port the message is queued on is the one signalled: once queued,
    // the caller may run and take another id on an I/O thread.
    const int nId = pCaller->m_nId;
    {
        CAutoLock lock(&m_csModel);
        if (m_ppMessages == nullptr) {
            lock.Unlock();
            pCaller->DelRefCaller();
            ReleaseMessage(pMsg);
            return FALSE;
        }
        nPort = static_cast<unsigned>(nId) % m_nPorts;
        m_ppMessages[nPort]->AddTail(pMsg);
        // A signal not yet taken up delivers this message too.
        if (m_abMessagesSignalled[nPort] != 0) return TRUE;
        m_abMessagesSignalled[nPort] = 1;
    }
    if (PostSignal(nId, nullptr, SKEPEVT_MESSAGES)) return TRUE;
    ClearSignalled(&m_abMessagesSignalled, nPort);
    return FALSE;
}

void CSkepCliModel::ClearSignalled(std::vector<BYTE>* pFlags, unsigned nPort) {
    CAutoLock lock(&m_csModel);
    if (nPort < pFlags->size()) (*pFlags)[nPort] = 0;
}

void CSkepCliModel::DeliverCallerMessages(int nPort) {
    for (;;) {
        SKEP_CALLERMSG* pMsg;
        {
            CAutoLock lock(&m_csModel);
            if (m_ppMessages == nullptr) return;
            // Each entry taken lets the next one post its own signal, so that
            // another thread delivers it while this one may be held up.
            m_abMessagesSignalled[static_cast<size_t>(nPort)] = 0;
            if (m_ppMessages[nPort]->GetCount() == 0) return;
            pMsg = m_ppMessages[nPort]->RemoveHead();
        }
        DeliverCallerMessage(pMsg, FALSE);
    }
}

void CSkepCliModel::DeliverCallerMessage(SKEP_CALLERMSG* pMsg, BOOL bShutdown) {
    pMsg->tDelivered = clibGetTimeMs();
    CSkepCaller* pCaller = pMsg->pCaller;
    pCaller->AddRefCaller();
    pCaller->OnMessage(bShutdown, pMsg->nCode, pMsg->nParam1, pMsg->nParam2);
    pCaller->DelRefCaller();
    if (pMsg->bCallerHeld) {
        pMsg->bCallerHeld = 0;
        pCaller->DelRefCaller();
    }
    ReleaseMessage(pMsg);
}

BOOL CSkepCliModel::TrackJob(CSkepJob* pJob) {
    CAutoLock lock(&m_csModel);
    if (pJob->m_posActive != nullptr || m_ppActiveJobs == nullptr) return FALSE;
    pJob->m_tTracked = clibGetTimeMs();
    // The job may take another id before it completes (its client's, once
    // connected): the list it is on is remembered.
    pJob->m_nActivePort = static_cast<unsigned>(pJob->m_nId) % m_nPorts;
    pJob->m_posActive = m_ppActiveJobs[pJob->m_nActivePort]->AddTail(pJob);
    pJob->AddRef(nullptr, 0);
    return TRUE;
}

void CSkepCliModel::CompleteJob(CSkepJob* pJob) {
    {
        CAutoLock lock(&m_csModel);
        if (m_ppCompletedJobs != nullptr) {
            const int nId = pJob->m_nId;
            unsigned nPort = static_cast<unsigned>(nId) % m_nPorts;
            pJob->AddRef(nullptr, 0);
            m_ppCompletedJobs[nPort]->AddTail(pJob);
            if (pJob->m_posActive != nullptr) {
                m_ppActiveJobs[pJob->m_nActivePort]->RemoveAt(pJob->m_posActive);
                pJob->m_posActive = nullptr;
                pJob->Release(nullptr, 0);  // the completed list holds it still
            }
            // A signal not yet taken up delivers this job too.
            if (m_abJobsSignalled[nPort] != 0) return;
            m_abJobsSignalled[nPort] = 1;
            lock.Unlock();
            if (!PostSignal(nId, nullptr, SKEPEVT_JOBS)) ClearSignalled(&m_abJobsSignalled, nPort);
            return;
        }
    }
    // A model that is not running delivers on the completing thread.
    pJob->Deliver();
}

void CSkepCliModel::DeliverCompletedJobs(int nPort) {
    for (;;) {
        CSkepJob* pJob;
        {
            CAutoLock lock(&m_csModel);
            if (m_ppCompletedJobs == nullptr) return;
            m_abJobsSignalled[static_cast<size_t>(nPort)] = 0;  // as for the messages
            if (m_ppCompletedJobs[nPort]->GetCount() == 0) return;
            pJob = m_ppCompletedJobs[nPort]->RemoveHead();
        }
        pJob->Deliver();
        pJob->Release(nullptr, 0);
    }
}

void CSkepCliModel::CheckJobTimeouts(TClibList<CSkepJob*>* pList) {
    if (pList == nullptr) return;
    std::vector<CSkepJob*> expired;
    {
        CAutoLock lock(&m_csModel);
        int64_t nLimit = clibGetTimeMs() - static_cast<int64_t>(m_nJobTimeoutMs);
        TClibPosition pos = pList->GetHeadPosition();
        while (pos != nullptr) {
            TClibPosition posThis = pos;
            CSkepJob* pJob = pList->GetNext(pos);
            if (pJob->m_tTracked >= nLimit) continue;
            pList->RemoveAt(posThis);
            pJob->m_posActive = nullptr;
            expired.push_back(pJob);
        }
    }
    for (CSkepJob* pJob : expired) {
        pJob->OnTimeout();
        pJob->Release(nullptr, 0);
    }
}

void CSkepCliModel::PostCompletedJob(CSkepJob* pJob) {
    if (CSkepJobQueue* pQueue = m_pCompletionQueue.load()) pQueue->PostQueuedCompletionJob(pJob);
}

void CSkepCliModel::UpdateClientMap(CSkepClient* pClient, int nChange) {
    CAutoLock lock(&m_csModel);
    DWORD nCount = 0;
    bool bPresent = m_mapClients.Lookup(pClient, nCount);
    int nNew = nChange == 0 ? 0 : static_cast<int>(nCount) + nChange;
    if (nNew >= 1) {
        if (!bPresent) pClient->AddRef(nullptr, 0);
        m_mapClients.SetAt(pClient, static_cast<DWORD>(nNew));
    } else if (bPresent) {
        m_mapClients.RemoveKey(pClient);
        pClient->Release(nullptr, 0);
    }
}

namespace {

// Writes the language text of the id with its first "%d" replaced by the
// code; the text is data of the installation, never used as a format.
void FormatTextWithCode(WORD nTextId, DWORD nCode, char* pszBuffer, int nSize) {
    const char* pszText = MLangGetString(nullptr, nTextId);
    const char* pszMark = std::strstr(pszText, "%d");
    if (pszMark == nullptr) {
        clibSafeSprintf(pszBuffer, nSize, "%s(%u)", pszText, nCode);
        return;
    }
    clibSafeSprintf(pszBuffer, nSize, "%.*s%u%s", static_cast<int>(pszMark - pszText), pszText,
                    nCode, pszMark + 2);
}

}  // namespace

char* CSkepCliModel::FormatErrorText(DWORD nType, DWORD nCode, const char* pszText, char* pszBuffer,
                                     int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    pszBuffer[0] = '\0';
    if (pszText != nullptr && pszText[0] != '\0') {
        clibSafeSprintf(pszBuffer, nSize, "%s(%d,%d)", pszText, static_cast<int>(nType),
                        static_cast<int>(nCode));
        return pszBuffer;
    }
    if (nType == SKEPE_SYSTEM) {
        clibSafeSprintf(pszBuffer, nSize, "<SYS:%d>", static_cast<int>(nCode));
        return pszBuffer;
    }
    if (nType != SKEPE_SESSION) return pszBuffer;
    {
        CAutoLock lock(&m_csModel);
        for (int i = 0; i < m_nRanges; ++i) {
            const ERROR_RANGE& range = m_pRanges[i];
            if (nCode < range.nLow || nCode >= range.nHigh) continue;
            if (range.pfnFormat(nCode - range.nLow, pszBuffer, nSize)) return pszBuffer;
            break;
        }
    }
    WORD nId = nCode < sizeof(kSessionTextIds) / sizeof(kSessionTextIds[0]) ? kSessionTextIds[nCode]
                                                                            : kTextUnknownSession;
    clibSafeSprintf(pszBuffer, nSize, "%s", MLangGetString(nullptr, nId));
    return pszBuffer;
}

BOOL CSkepCliModel::RegisterErrorTextRange(DWORD nLow, DWORD nHigh, PFN_SKEPERRTEXT pfnFormat) {
    CAutoLock lock(&m_csModel);
    for (int i = 0; i < m_nRanges; ++i) {
        if (m_pRanges[i].nLow != nLow || m_pRanges[i].nHigh != nHigh) continue;
        if (pfnFormat != nullptr) {
            m_pRanges[i].pfnFormat = pfnFormat;
        } else {
            std::memmove(&m_pRanges[i], &m_pRanges[i + 1],
                         sizeof(ERROR_RANGE) * static_cast<size_t>(m_nRanges - i - 1));
            --m_nRanges;
        }
        return TRUE;
    }
    if (pfnFormat == nullptr) return FALSE;
    ERROR_RANGE* pRanges = static_cast<ERROR_RANGE*>(
        clibRealloc(m_pRanges, sizeof(ERROR_RANGE) * static_cast<size_t>(m_nRanges + 1), "", 0));
    if (pRanges == nullptr) return FALSE;
    m_pRanges = pRanges;
    m_pRanges[m_nRanges++] = ERROR_RANGE{nLow, nHigh, pfnFormat};
    return TRUE;
}

void CSkepCliModel::FormatPackText(WORD nTextId, DWORD nCode, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    if (nCode == 0) {
        clibSafeSprintf(pszBuffer, nSize, "%s", MLangGetString(nullptr, nTextId));
        return;
    }
    FormatTextWithCode(nTextId, nCode, pszBuffer, nSize);
}
