// The session model's life: construction, start-up with its ports and
// threads, the I/O thread loop and its dispatch, the timer thread, stopping
// and shutdown.
#include "net/transport/skep/SkepCliModel.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepClient.h"
#include "net/transport/skep/SkepJob.h"
#include "net/transport/skep/SkepJobQueue.h"
#include "net/transport/skep/SkepPeer.h"
#include "platform/CountedRef.h"
#include "platform/MonotonicClock.h"

namespace {

constexpr int kBlock = 1024;  // node blocks of the model's lists and sets
constexpr DWORD kJobTimeoutMs = 15000;
constexpr int kHeartBeatSec = 10;
constexpr DWORD kPortSizePerThread = 512;
constexpr DWORD kPortSizeShared = 10240;
// The wait also bounds how late an idle thread with its own port gets to its next job time-out
// check.
constexpr DWORD kWaitPerThreadMs = 1000;
constexpr DWORD kWaitSharedMs = 3000;
// Threads leave within a moment of the stop post, so the poll is short.
constexpr int kStopPollMs = 5;
constexpr int kTimerTickMs = 100;
// 1000 / 100 = 10 ticks; the timer thread counts its heartbeat and its once-a-second checks in
// these.
constexpr int kTicksPerSecond = 1000 / kTimerTickMs;
// Ten ticks of exactly 100 ms make 1000, one short of 1001, so the check then falls on the
// eleventh tick, about every 1.1 seconds.
constexpr int64_t kTimerJobCheckMs = 1001;
constexpr int kDrainWaitMs = 10;
constexpr int kThreadType = THREAD_TYPE_R;

// "通讯线程(SKEP)" and "通讯心跳线程(SKEP)" in GBK.
const char kIoThreadName[] =
    "\xcd\xa8\xd1\xb6\xcf\xdf\xb3\xcc"
    "(SKEP)";
const char kTimerThreadName[] =
    "\xcd\xa8\xd1\xb6\xd0\xc4\xcc\xf8\xcf\xdf\xb3\xcc"
    "(SKEP)";
const char kIoWorkName[] = "<ReziRoz.IO>";
const char kTimerWorkName[] = "<ReziRoz.Timer>";

constexpr DWORD kSslErrorLow = 1000;
constexpr DWORD kSslErrorHigh = 2000;
constexpr DWORD kSslMissingHigh = 3000;

// The code is printed whole, not as an offset into its range: 1005 gives "SSLError=1005".
BOOL FormatSslError(DWORD nCode, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "SSLError=%d", static_cast<int>(nCode));
    return TRUE;
}

BOOL FormatSslMissing(DWORD, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%s", kSslNotSupportText);
    return TRUE;
}

// Both ends belong to the range. Inside it the events repeat in groups of SKEP_PROXYEVT_HOP, and
// Dispatch tells the steps of a group apart by the remainder.
bool IsProxyEvent(DWORD nEvent) {
    return nEvent >= SKEP_FIRST_PROXYEVT && nEvent <= SKEP_LAST_PROXYEVT;
}

}  // namespace

// The count starts at 1, the creator's reference, which is given back with Release. No port,
// thread or pool exists yet; Startup makes them, so the settings it reads, such as m_nIoThreads,
// m_bPortPerThread and m_bTimerThread, must be final before that call.
CSkepCliModel::CSkepCliModel(CSysRSManager* pRSManager, void* pTag, int nIoThreads)
    : m_pTag(pTag),
      m_nIoThreads(nIoThreads),
      m_bPortPerThread(FALSE),
      m_nJobTimeoutMs(kJobTimeoutMs),
      m_bTimerThread(FALSE),
      m_nHeartBeatSec(kHeartBeatSec),
      m_bTransTimeouts(FALSE),
      m_nMaxQueueDepth(-1),
      m_szResourceDir{},
      m_pCompletionQueue(nullptr),
      m_nRef(1),
      m_pRSManager(pRSManager),
      m_pThreads(nullptr),
      m_nThreadRecords(0),
      m_nRunning(0),
      m_ppPorts(nullptr),
      m_nPorts(0),
      m_ppActiveJobs(nullptr),
      m_ppCompletedJobs(nullptr),
      m_ppMessages(nullptr),
      m_setActivePeers(kBlock, 0),
      m_lstInFlight(kBlock),
      m_mapClients(kBlock, 0),
      m_thdTimer(kThreadType, kTimerThreadName),
      m_nConnSerial(0),
      m_nTransId(0),
      m_nTotalSent(0),
      m_nTotalReceived(0),
      m_pTransPool(nullptr),
      m_pMsgPool(nullptr),
      m_pMessagePool(nullptr),
      m_pSignalPool(nullptr),
      m_pRanges(nullptr),
      m_nRanges(0),
      m_pSSLProvider(new CSSLProviderAPI()),
      m_pSSLTarget(nullptr),
      m_pszSSLText(nullptr) {
    SkepInitPeerOpt(&m_PeerOpt);
    clibInitCriticalSection(TRUE, &m_csModel);
    m_setActivePeers.InitHashTable(kBlock, true);
    m_mapClients.InitHashTable(kBlock, true);
    // These empty and fill again as connections and jobs come and go; their
    // storage stays.
    m_setActivePeers.m_bFreeWhenEmpty = false;
    m_mapClients.m_bFreeWhenEmpty = false;
    m_lstInFlight.m_bFreeWhenEmpty = false;
    m_pSSLProvider->OnModelCreated();
    m_pSSLProvider->OnModelDestroyed();
    // From here on the model can turn codes of the SSL ranges into text. The table of ranges is
    // freed in the destructor, not in Shutdown, so it survives a restart.
    RegisterErrorTextRange(kSslErrorLow, kSslErrorHigh, &FormatSslError);
    RegisterErrorTextRange(kSslErrorHigh, kSslMissingHigh, &FormatSslMissing);
}

// Shutdown comes first because it still releases records and delivers jobs, which needs the pools,
// the lock and the thread records. The lock goes last. An installed SSL provider is not deleted
// here, only the default one made by the constructor.
CSkepCliModel::~CSkepCliModel() {
    Shutdown();
    DestroyPools();
    delete[] m_pThreads;
    m_pThreads = nullptr;
    m_pRanges = static_cast<ERROR_RANGE*>(clibFreeBlock(m_pRanges));
    m_pSSLProvider->OnModelDestroyed();
    delete m_pSSLProvider;
    m_pszSSLText = static_cast<char*>(clibFreeBlock(m_pszSSLText));
    SkepWipePeerOpt(&m_PeerOpt);
    DeleteCriticalSection(&m_csModel);
}

LONG CSkepCliModel::AddRef() {
    return ++m_nRef;
}

// The last release runs the destructor and with it Shutdown, which waits for the I/O threads. It
// must therefore not come on one of those threads, which would wait for itself.
LONG CSkepCliModel::Release() {
    // The count is kept in a local, since the object may be gone when it is returned.
    LONG nRef = --m_nRef;
    if (nRef == 0) delete this;
    return nRef;
}

// The target of these forwards is not owned: the destructor does not delete it, so it must stay
// alive for as long as it is set.
void CSkepCliModel::SPIOnContextCreated(void* pContext) {
    if (m_pSSLTarget != nullptr) m_pSSLTarget->SPIOnContextCreated(pContext);
}
void CSkepCliModel::SPIOnContextFreed(void* pContext) {
    if (m_pSSLTarget != nullptr) m_pSSLTarget->SPIOnContextFreed(pContext);
}
void CSkepCliModel::SPIOnSessionCreated(void* pSession, void* pArg) {
    if (m_pSSLTarget != nullptr) m_pSSLTarget->SPIOnSessionCreated(pSession, pArg);
}
void CSkepCliModel::SPIOnSessionFreed(void* pSession, void* pArg) {
    if (m_pSSLTarget != nullptr) m_pSSLTarget->SPIOnSessionFreed(pSession, pArg);
}
void CSkepCliModel::SPIOnHandshake(void* pSession, int nResult) {
    if (m_pSSLTarget != nullptr) m_pSSLTarget->SPIOnHandshake(pSession, nResult);
}
void CSkepCliModel::SPIOnError(void* pSession, int nCode) {
    if (m_pSSLTarget != nullptr) m_pSSLTarget->SPIOnError(pSession, nCode);
}

// The old text is freed before the new one is copied, so pszText must not point into the stored
// text.
void CSkepCliModel::SetSSLText(const char* pszText) {
    CAutoLock lock(&m_csModel);
    clibFreeBlock(m_pszSSLText);
    m_pszSSLText = clibStrClone(pszText);
}

ISSLProviderAPI* CSkepCliModel::GetSSLProvider() {
    // One load serves both the test and the result, so a provider removed in between cannot turn
    // the answer into NULL.
    ISSLSessionProvider* pInstalled = m_pInstalledSSL.load();
    return pInstalled != nullptr ? pInstalled : m_pSSLProvider;
}

// NULL brings the default provider back. The exchange waits for no call that already loaded the
// old pointer, and ownership stays with the caller, so a replaced provider must live on until such
// calls and its sessions have ended.
void CSkepCliModel::InstallSSLProvider(ISSLSessionProvider* pProvider) {
    m_pInstalledSSL.store(pProvider);
}

ISSLSession* CSkepCliModel::NewSSLSession(const char* pszSite, const char* pszHost, WORD nPort, int,
                                          const clibConnParam*, const clibTextParam*,
                                          const clibPairParam*, BOOL* pbSystemFailure,
                                          char* pszText, int nTextSize) {
    // The flag is cleared on every path, so that a refusal for want of a provider reads as the
    // provider's failure and not as one of the system.
    if (pbSystemFailure != nullptr) *pbSystemFailure = FALSE;
    ISSLSessionProvider* pInstalled = m_pInstalledSSL.load();
    if (pInstalled != nullptr) {
        // The provider gets a local flag, so it may write through the pointer even when the caller
        // passed NULL.
        BOOL bSystem = FALSE;
        ISSLSession* pSession =
            pInstalled->NewSession(pszSite, pszHost, nPort, &bSystem, pszText, nTextSize);
        if (pbSystemFailure != nullptr) *pbSystemFailure = bSystem;
        return pSession;
    }
    if (pszText != nullptr) clibSafeSprintf(pszText, nTextSize, "%s", kSslNotSupportText);
    return nullptr;
}

void CSkepCliModel::FreeSSLSession(ISSLSession* pSession, void* pArg) {
    if (pSession != nullptr) pSession->Release(pArg);
}

// Maps any id to a port, NULL while the model is not running. The unsigned cast keeps a negative
// id in range: with 4 ports, -1 becomes 4294967295 and gives index 3, where a signed remainder
// would be -1. While Startup is creating ports the entry itself may still be NULL.
CIocpInst* CSkepCliModel::GetPort(int nId) {
    CAutoLock lock(&m_csModel);
    if (m_ppPorts == nullptr || m_nPorts == 0) return nullptr;
    return m_ppPorts[static_cast<unsigned>(nId) % static_cast<unsigned>(m_nPorts)];
}

// Builds in the order lists, ports, pools, threads, timer, so that each part finds what it uses.
// Every failure after the arrays exist writes the error text and goes through Shutdown, which also
// copes with a half-built model and leaves it ready for another Startup.
BOOL CSkepCliModel::Startup(char* pszError, int nSize) {
    if (pszError != nullptr && nSize > 0) pszError[0] = '\0';
    // The port array marks a running model: it is set below and taken away by FreePorts.
    if (m_ppPorts != nullptr) return TRUE;  // running
    int nThreads = std::max(1, m_nIoThreads);
    // Shutdown leaves the thread records of an earlier run in place, so they are replaced here,
    // after their threads have been joined.
    delete[] m_pThreads;
    m_pThreads = new IO_THREAD[nThreads];
    m_nThreadRecords = nThreads;
    for (int i = 0; i < nThreads; ++i) {
        IO_THREAD& thread = m_pThreads[i];
        thread.record.nThreadType = kThreadType;
        clibSafeSprintf(thread.record.szThreadName, kThreadNameSize, "%s", kIoThreadName);
        thread.pModel = this;
        thread.nIndex = i;
    }

    // Either each thread has its own port, lists and wake-up flags, or all threads share index 0.
    int nPorts = m_bPortPerThread ? nThreads : 1;
    {
        CAutoLock lock(&m_csModel);
        // Clients of an earlier run are still in the map, since Shutdown only detaches their
        // peers. CollectClients takes the model lock again while it is held here, so that lock
        // must be recursive.
        for (CSkepClient* pClient : CollectClients()) {
            pClient->Release(nullptr, 0);  // the collected reference
            pClient->Release(nullptr, 0);  // the map's
        }
        m_mapClients.RemoveAll();
        // The parentheses set every entry to NULL. If creating the third of four ports fails,
        // Shutdown sees entries 2 and 3 as NULL and leaves them out of its drain.
        m_ppPorts = new CIocpInst*[nPorts]();
        m_ppActiveJobs = new JOB_LIST*[nPorts]();
        m_ppCompletedJobs = new JOB_LIST*[nPorts]();
        m_ppMessages = new MESSAGE_LIST*[nPorts]();
        m_nPorts = nPorts;
        m_abJobsSignalled.assign(static_cast<size_t>(nPorts), 0);
        m_abMessagesSignalled.assign(static_cast<size_t>(nPorts), 0);
        for (int i = 0; i < nPorts; ++i) {
            m_ppActiveJobs[i] = new JOB_LIST(kBlock);
            m_ppCompletedJobs[i] = new JOB_LIST(kBlock);
            m_ppMessages[i] = new MESSAGE_LIST(kBlock);
            m_ppActiveJobs[i]->m_bFreeWhenEmpty = false;
            m_ppCompletedJobs[i]->m_bFreeWhenEmpty = false;
            m_ppMessages[i]->m_bFreeWhenEmpty = false;
        }
    }
    for (int i = 0; i < nPorts; ++i) {
        DWORD nError = 0;
        // The port is created without the model lock and published under it, because GetPort reads
        // the array from other threads.
        CIocpInst* pPort = IocpCreate(
            this, 0, m_bPortPerThread ? kPortSizePerThread : kPortSizeShared, TRUE, &nError);
        if (pPort == nullptr) {
            FormatPackText(kTextPortFailed, nError, pszError, nSize);
            Shutdown();
            return FALSE;
        }
        CAutoLock lock(&m_csModel);
        m_ppPorts[i] = pPort;
    }
    // The pools before the threads: nothing may find them missing.
    if (!CreatePools()) {
        FormatPackText(kTextPortFailed, ENOMEM, pszError, nSize);
        Shutdown();
        return FALSE;
    }
    {
        CAutoLock lock(&m_csModel);
        m_setActivePeers.RemoveAll();
        m_lstInFlight.RemoveAll();
    }
    for (int i = 0; i < nThreads; ++i) {
        // Counted before the thread exists: a thread that ended at once would otherwise lower the
        // count first, and StopThreads could miss one that is just starting. A failed creation
        // takes the count back.
        ++m_nRunning;
        if (!m_pRSManager->CreateThread(&m_pThreads[i].record, &CSkepCliModel::IoThreadProc,
                                        &m_pThreads[i])) {
            --m_nRunning;
            // The thread call may fail without setting errno; EAGAIN then keeps the message from
            // reporting error 0.
            FormatPackText(kTextPortFailed, errno != 0 ? static_cast<DWORD>(errno) : EAGAIN,
                           pszError, nSize);
            Shutdown();
            return FALSE;
        }
    }
    if (m_bTimerThread && !m_thdTimer.Start(m_pRSManager, &CSkepCliModel::TimerThreadProc, this)) {
        FormatPackText(kTextTimerFailed, 0, pszError, nSize);
        Shutdown();
        return FALSE;
    }
    return TRUE;
}

void* CSkepCliModel::IoThreadProc(void* pParam) {
    IO_THREAD* pThread = static_cast<IO_THREAD*>(pParam);
    pThread->pModel->RunIoThread(pThread);
    return nullptr;
}

// Serves one port until the stop post. The wait has three outcomes: a record, dispatched even if
// its operation failed; no record and success, which is the stop post; no record and failure,
// which is a time-out or a port error.
void CSkepCliModel::RunIoThread(IO_THREAD* pThread) {
    CThdCtx ctx(m_pRSManager, &pThread->record, pThread);
    m_pRSManager->OnThreadStart(&ctx, pThread);
    DWORD nWaitMs = m_bPortPerThread ? kWaitPerThreadMs : kWaitSharedMs;
    // A shared port gives index 0 to every thread, otherwise each gets its own. The arrays are
    // read without the lock, since Startup fills them before the first thread starts and Shutdown
    // frees them after the last has ended.
    int nPort = pThread->nIndex % m_nPorts;
    CIocpInst* pPort = m_ppPorts[nPort];
    int64_t nLastCheck = platform::MonotonicMs();
    for (;;) {
        m_pRSManager->SetThreadIdle(&ctx);
        DWORD nBytes = 0, nError = 0;
        void* pKey = nullptr;
        SockOverlapped* pOvl = nullptr;
        BOOL bOk = IocpGetQueuedCompletion(pPort, &nBytes, &pKey, &pOvl, nWaitMs, &nError);
        if (bOk && pOvl == nullptr) break;  // the stop post
        // This stands before the time-out branch, so a port that is always busy still gets its
        // jobs checked. With a shared port the timer thread does it instead.
        if (m_bPortPerThread && platform::MonotonicMs() - nLastCheck > nWaitMs) {
            nLastCheck = platform::MonotonicMs();
            CheckJobTimeouts(m_ppActiveJobs[nPort]);
        }
        if (pOvl == nullptr) {
            if (nError == SOCKERR_TIMEOUT) {
                m_pRSManager->ThreadHeartbeat(&ctx);
                // A signal that could not be posted (its pool at the memory
                // cap) left its entries behind: an idle port drains them.
                DeliverCompletedJobs(nPort);
                DeliverCallerMessages(nPort);
            } else {
                OnPortError(nError);
            }
            continue;
        }
        m_pRSManager->BeginThreadWork(&ctx, 0, kIoWorkName);
        Dispatch(&ctx, reinterpret_cast<SKEP_HEAD*>(pOvl), bOk, nBytes, nError, nPort);
        m_pRSManager->EndThreadWork(&ctx);
    }
    m_pRSManager->OnThreadEnd(&ctx);
    // StopThreads waits for this count and then joins the thread, so what still runs after this
    // line, such as the end of ctx, is covered by the join.
    --m_nRunning;
}

// Handles one completion and consumes it. The three service events call back without the peer's
// lock, while results of socket operations are handled under it. The in-flight entry holds a
// reference to the record and one to the peer; both pass to this call and are given back at its
// end, whatever the event or its result.
void CSkepCliModel::Dispatch(IThdCtx* pCtx, SKEP_HEAD* pRecord, BOOL bSuccess, DWORD nBytes,
                             DWORD nError, int nPort) {
    // The record leaves the in-flight list's hands first, so that a handler
    // may start its next operation at once.
    TClibPosition posInFlight;
    CSkepPeer* pPeer;
    {
        CAutoLock lock(&m_csModel);
        posInFlight = pRecord->posInFlight;
        pPeer = pRecord->pInFlightPeer;
        pRecord->posInFlight = nullptr;
        pRecord->pInFlightPeer = nullptr;
    }
    DWORD nEvent = pRecord->eOvlEvt;
    if (nEvent == SKEPEVT_DELIVER) {
        if (pPeer != nullptr && !pRecord->bDiscard) pPeer->DeliverPass(pCtx);
    } else if (nEvent == SKEPEVT_JOBS) {
        if (!pRecord->bDiscard) DeliverCompletedJobs(nPort);
    } else if (nEvent == SKEPEVT_MESSAGES) {
        if (!pRecord->bDiscard) DeliverCallerMessages(nPort);
    } else if (pPeer != nullptr) {
        SKEP_TRANSACTION* pTrans = static_cast<SKEP_TRANSACTION*>(pRecord);
        CAutoLock lock(pPeer->GetLock());
        // Bytes moved count even for a record its peer has given up: a
        // request's answer can arrive, and the peer close, before the
        // completion of its send is dispatched.
        if (bSuccess) {
            const bool bProxy = IsProxyEvent(nEvent);
            // Step 1 of a hop is the connect and moves no counted bytes; the other odd steps are
            // sends and the even ones receives. So step 3 adds to the sent total and step 2 to the
            // received total.
            const DWORD nStep = bProxy ? (nEvent - SKEP_FIRST_PROXYEVT) % SKEP_PROXYEVT_HOP : 0;
            if (nEvent == SKEPEVT_SEND || (bProxy && nStep != 1 && nStep % 2 == 1))
                m_nTotalSent.fetch_add(nBytes, std::memory_order_relaxed);
            else if (nEvent == SKEPEVT_RECV || (bProxy && nStep != 1 && nStep % 2 == 0))
                m_nTotalReceived.fetch_add(nBytes, std::memory_order_relaxed);
        }
        if (pRecord->bDiscard) {
            // A discarded record gets no handler, except an accept: its pAccepter still has to be
            // passed on to the peer.
            if (nEvent == SKEPEVT_ACCEPT) pPeer->OnAcceptDiscarded(pRecord->ovl.pAccepter);
        } else if (nEvent == SKEPEVT_SEND) {
            pPeer->OnSendDone(bSuccess, nBytes, nError);
        } else if (nEvent == SKEPEVT_RECV) {
            pPeer->OnRecvDone(bSuccess, nBytes, nError);
        } else if (nEvent == SKEPEVT_CONNECT) {
            pPeer->OnConnectDone(pTrans, bSuccess, nError);
        } else if (nEvent == SKEPEVT_ACCEPT) {
            pPeer->OnAcceptDone(bSuccess, nError);
        } else if (IsProxyEvent(nEvent)) {
            DWORD nStep = (nEvent - SKEP_FIRST_PROXYEVT) % SKEP_PROXYEVT_HOP;
            if (nStep == 1) {
                pPeer->OnConnectDone(pTrans, bSuccess, nError);
            } else if (nStep % 2 == 1) {
                pPeer->OnProxySendDone(bSuccess, nBytes, nError);
            } else {
                pPeer->OnProxyRecvDone(bSuccess, nBytes, nError);
            }
        }
    }
    {
        CAutoLock lock(&m_csModel);
        // The saved position is used because a handler that started the next operation may have
        // filled the record's own fields again. The entry stays listed until the handler has
        // returned.
        if (posInFlight != nullptr) m_lstInFlight.RemoveAt(posInFlight);
    }
    ReleaseMessage(pRecord);
    // This comes after the block that holds the peer's lock, since the last release may free the
    // peer and its lock with it.
    if (pPeer != nullptr) pPeer->Release(nullptr, 0);
}

void* CSkepCliModel::TimerThreadProc(void* pParam) {
    static_cast<CSkepCliModel*>(pParam)->RunTimerThread();
    return nullptr;
}

void CSkepCliModel::RunTimerThread() {
    THREAD_RECORD* pRecord = m_thdTimer.GetRecord();
    CThdCtx ctx(m_pRSManager, pRecord, &m_thdTimer);
    m_pRSManager->OnThreadStart(&ctx, this);
    int nTicksPerBeat = m_nHeartBeatSec > 0 ? m_nHeartBeatSec * kTicksPerSecond : 1;
    // With a beat of 10 seconds there are 100 ticks per beat; starting at 99, the first tick wraps
    // to 0 and fires at once, the next one 100 ticks later. A beat of 0 seconds or less gives 1
    // tick per beat, a heartbeat on every tick.
    int nTick = nTicksPerBeat - 1;  // the first tick is a heartbeat
    int nTenth = 0;
    int64_t nLastJobCheck = platform::MonotonicMs();
    CSingleEvent* pStop = m_thdTimer.GetStopEvent();
    for (;;) {
        m_pRSManager->SetThreadIdle(&ctx);
        // The wait is both the tick and the stop check, so a stop request is seen without waiting
        // for the tick to end.
        if (pStop->WaitEvent(kTimerTickMs)) break;
        m_pRSManager->BeginThreadWork(&ctx, 0, kTimerWorkName);
        nTick = (nTick + 1) % nTicksPerBeat;
        if (nTick == 0) OnHeartBeat(nullptr);
        if (!m_bPortPerThread && platform::MonotonicMs() - nLastJobCheck >= kTimerJobCheckMs) {
            nLastJobCheck = platform::MonotonicMs();
            CheckJobTimeouts(m_ppActiveJobs[0]);
        }
        OnTimer();
        // True on the first tick and on every tenth after it, about once a second.
        if (nTenth == 0) {
            CheckTransactionTimeouts();
            CheckConnectTimeouts();
        }
        nTenth = (nTenth + 1) % kTicksPerSecond;
        m_pRSManager->EndThreadWork(&ctx);
    }
    m_pRSManager->OnThreadEnd(&ctx);
    m_thdTimer.GetExitEvent()->SetEvent(TRUE, 1);
}

void CSkepCliModel::CheckConnectTimeouts() {
    TClibList<CSkepPeer*> peers(kBlock);
    CollectConnectedPeers(&peers, kAnyPeerState);  // a connect may run in any state
    const int64_t nNow = clibGetTimeMs();
    // Adopt takes over the reference that the collection added and drops it when the statement
    // ends, so the peer stays alive through its check without an explicit Release.
    while (peers.GetCount() > 0)
        platform::TCountedRef<CSkepPeer>::Adopt(peers.RemoveHead())->CheckConnectTimeout(nNow);
}

// Appends the peers in the given state, each with a reference that the caller must release. The
// state is a snapshot and may have changed by the time the caller acts on it.
void CSkepCliModel::CollectConnectedPeers(TClibList<CSkepPeer*>* pPeers, int nState) {
    // A peer's state is read outside the model lock: a peer that connects
    // holds its own lock while it takes the model lock.
    TClibList<CSkepPeer*> active(kBlock);
    {
        CAutoLock lock(&m_csModel);
        TClibPosition pos = m_setActivePeers.GetStartPosition();
        while (pos != nullptr) {
            void* p = nullptr;
            m_setActivePeers.GetNext(pos, p);
            CSkepPeer* pPeer = static_cast<CSkepPeer*>(p);
            // The reference is taken under the lock, while the set still vouches for the peer;
            // afterwards another thread could remove and free it.
            pPeer->AddRef(nullptr, 0);
            active.AddTail(pPeer);
        }
    }
    while (active.GetCount() > 0) {
        CSkepPeer* pPeer = active.RemoveHead();
        if (nState == kAnyPeerState || pPeer->GetState() == nState) {
            pPeers->AddTail(pPeer);
        } else {
            pPeer->Release(nullptr, 0);
        }
    }
}

void CSkepCliModel::OnHeartBeat(void* pArg) {
    TClibList<CSkepPeer*> peers(kBlock);
    CollectConnectedPeers(&peers);
    while (peers.GetCount() > 0)
        platform::TCountedRef<CSkepPeer>::Adopt(peers.RemoveHead())->OnHeartBeatTimer(pArg);
}

void CSkepCliModel::CheckTransactionTimeouts() {
    // Off unless switched on, which saves collecting the peers every second.
    if (!m_bTransTimeouts) return;
    TClibList<CSkepPeer*> peers(kBlock);
    CollectConnectedPeers(&peers);
    int64_t nNow = clibGetTimeMs();
    while (peers.GetCount() > 0)
        platform::TCountedRef<CSkepPeer>::Adopt(peers.RemoveHead())->CheckTimeouts(nNow);
}

// Ends the I/O threads, then the timer thread, and returns the timer's result. nSeconds only sets
// when OnStopTimeout is called, once; the wait for the I/O threads goes on after it, and 0 means
// no report. It must not run on an I/O thread, whose own count would never fall.
BOOL CSkepCliModel::StopThreads(int nSeconds) {
    if (m_pThreads != nullptr && m_nRunning.load() > 0) {
        // One post per thread, as each thread takes a single stop post and leaves. GetPort spreads
        // them: to each thread's own port, or all to the shared one.
        for (int i = 0; i < m_nThreadRecords; ++i) {
            DWORD nError;
            IocpPostQueuedCompletion(GetPort(i), 0, nullptr, nullptr, &nError);
        }
        int64_t nStart = platform::MonotonicMs();
        bool bReported = false;
        while (m_nRunning.load() > 0) {
            if (!bReported && nSeconds != 0 &&
                platform::MonotonicMs() - nStart >= static_cast<int64_t>(nSeconds) * 1000) {
                bReported = true;
                OnStopTimeout();
            }
            platform::SleepMs(kStopPollMs);
        }
    }
    m_nRunning = 0;
    for (int i = 0; m_pThreads != nullptr && i < m_nThreadRecords; ++i) {
        if (m_pThreads[i].record.hThread != 0) m_pRSManager->JoinThread(&m_pThreads[i].record);
    }
    return m_thdTimer.Stop(m_pRSManager, nSeconds);
}

// Returns a snapshot in which each client carries an extra reference, so the caller can work on
// them without the lock and must release each one.
std::vector<CSkepClient*> CSkepCliModel::CollectClients() {
    CAutoLock lock(&m_csModel);
    std::vector<CSkepClient*> clients;
    TClibPosition pos = m_mapClients.GetStartPosition();
    while (pos != nullptr) {
        void* pClient = nullptr;
        DWORD nCount = 0;
        m_mapClients.GetNextAssoc(pos, pClient, nCount);
        static_cast<CSkepClient*>(pClient)->AddRef(nullptr, 0);
        clients.push_back(static_cast<CSkepClient*>(pClient));
    }
    return clients;
}

// Both fields are cleared under the lock before the first port is closed, so GetPort answers NULL
// from then on instead of handing out a closing port.
void CSkepCliModel::FreePorts() {
    CIocpInst** ppPorts;
    int nPorts;
    {
        CAutoLock lock(&m_csModel);
        ppPorts = m_ppPorts;
        nPorts = m_nPorts;
        m_ppPorts = nullptr;
        m_nPorts = 0;
    }
    for (int i = 0; ppPorts != nullptr && i < nPorts; ++i)
        IocpClose(ppPorts[i]);
    delete[] ppPorts;
}

// Takes a running or half-started model down on the calling thread. The threads end first, so that
// nothing else dispatches; then peers, jobs and messages are delivered, and only after that do the
// lists, ports and in-flight records go. A second call finds both arrays gone and returns early.
void CSkepCliModel::Shutdown() {
    StopThreads(0);
    if (m_ppPorts == nullptr && m_ppActiveJobs == nullptr) return;

    // Close every active peer and deliver what it holds on this thread.
    TClibList<CSkepPeer*> peers(kBlock);
    {
        CAutoLock lock(&m_csModel);
        TClibPosition pos = m_setActivePeers.GetStartPosition();
        while (pos != nullptr) {
            void* p = nullptr;
            m_setActivePeers.GetNext(pos, p);
            static_cast<CSkepPeer*>(p)->AddRef(nullptr, 0);
            peers.AddTail(static_cast<CSkepPeer*>(p));
        }
    }
    // All peers are closed before the first delivery, so a callback does not meet one of them
    // still waiting to be closed. The list is walked, not emptied: its references hold the peers
    // until the end of the shutdown.
    for (TClibPosition pos = peers.GetHeadPosition(); pos != nullptr;)
        peers.GetNext(pos)->Close(SKEPE_SESSION, SKEPC_SHUTDOWN, nullptr, FALSE);
    for (TClibPosition pos = peers.GetHeadPosition(); pos != nullptr;)
        peers.GetNext(pos)->DeliverAtShutdown();

    // Jobs still tracked or completed, then left-over caller messages.
    for (int i = 0; i < m_nPorts && m_ppActiveJobs != nullptr; ++i) {
        for (JOB_LIST* pList : {m_ppActiveJobs[i], m_ppCompletedJobs[i]}) {
            for (;;) {
                CSkepJob* pJob;
                {
                    CAutoLock lock(&m_csModel);
                    if (pList->GetCount() == 0) break;
                    pJob = pList->RemoveHead();
                    // RemoveHead has already taken the entry out, so the job must forget its
                    // position, or it could later remove an entry that no longer exists.
                    if (pList == m_ppActiveJobs[i]) pJob->m_posActive = nullptr;
                }
                // The lock is free again here, because the delivery calls into callers, which are
                // promised calls with no lock held.
                pJob->OnShutdown();
                pJob->Deliver();
                pJob->Release(nullptr, 0);
            }
        }
    }
    for (int i = 0; i < m_nPorts && m_ppMessages != nullptr; ++i) {
        for (;;) {
            SKEP_CALLERMSG* pMsg;
            {
                CAutoLock lock(&m_csModel);
                if (m_ppMessages[i]->GetCount() == 0) break;
                pMsg = m_ppMessages[i]->RemoveHead();
            }
            DeliverCallerMessage(pMsg, TRUE);
        }
    }
    {
        CAutoLock lock(&m_csModel);
        // The loop still needs m_nPorts, which FreePorts sets to 0, so the lists must go before
        // the ports.
        for (int i = 0; i < m_nPorts && m_ppActiveJobs != nullptr; ++i) {
            delete m_ppActiveJobs[i];
            delete m_ppCompletedJobs[i];
            delete m_ppMessages[i];
        }
        delete[] m_ppActiveJobs;
        delete[] m_ppCompletedJobs;
        delete[] m_ppMessages;
        m_ppActiveJobs = m_ppCompletedJobs = nullptr;
        m_ppMessages = nullptr;
        m_abJobsSignalled.clear();
        m_abMessagesSignalled.clear();
    }

    // Drain the ports of every operation and post still in flight.
    std::vector<CIocpInst*> ports;
    {
        CAutoLock lock(&m_csModel);
        for (int i = 0; m_ppPorts != nullptr && i < m_nPorts; ++i) {
            if (m_ppPorts[i] != nullptr) ports.push_back(m_ppPorts[i]);
        }
    }
    bool bReturned = true;
    // Goes on as long as a pass yields something. A pass in which every port stays silent for 10
    // ms ends it, about 40 ms with 4 ports, so an operation that never completes cannot hold up
    // the shutdown.
    while (!ports.empty() && bReturned && GetInFlightCount() > 0) {
        bReturned = false;
        for (CIocpInst* pPort : ports) {
            DWORD nBytes, nError;
            void* pKey;
            SockOverlapped* pOvl = nullptr;
            // The record taken here is neither dispatched nor released; it is still in the
            // in-flight list, which the loop after FreePorts empties.
            pPort->GetQueuedCompletion(&nBytes, &pKey, &pOvl, kDrainWaitMs, &nError);
            if (pOvl != nullptr) bReturned = true;
        }
    }
    FreePorts();
    // Gives back, for each record left, the two references that Dispatch would have released. It
    // waits for the ports to be closed, so that none can still hand out a freed record.
    for (;;) {
        SKEP_HEAD* pRecord;
        CSkepPeer* pPeer;
        {
            CAutoLock lock(&m_csModel);
            if (m_lstInFlight.GetCount() == 0) break;
            pRecord = m_lstInFlight.RemoveHead();
            pRecord->posInFlight = nullptr;
            pPeer = pRecord->pInFlightPeer;
            pRecord->pInFlightPeer = nullptr;
        }
        ReleaseMessage(pRecord);
        if (pPeer != nullptr) pPeer->Release(nullptr, 0);
    }

    // Clients lose their peers; the completion queue hears of the end.
    for (CSkepClient* pClient : CollectClients()) {
        pClient->DetachPeer();
        // This is the collected reference only. The client stays in the map with the map's own
        // reference, which the next Startup gives back.
        pClient->Release(nullptr, 0);
    }
    if (CSkepJobQueue* pQueue = m_pCompletionQueue.load()) pQueue->ClearQueue();
    // The peers go last, as the steps above, such as DetachPeer, may still reach them.
    while (peers.GetCount() > 0)
        peers.RemoveHead()->Release(nullptr, 0);
    // The pools stay until the model goes: completed jobs still queued for
    // their callers keep their answers' messages, freed when they are.
}
