// The session model: what the peers, clients and jobs of the SKEP layer
// share. It owns the settings and the option block that every new peer
// copies, the completion ports with their I/O threads ("<ReziRoz.IO>"), the
// per-thread lists of jobs and caller messages, the timer (heartbeat) thread,
// the record pools, and the sets of active peers and of clients with a peer.
// The network engine and the trading stack derive from it, set its settings
// and call Startup; Shutdown closes every active peer with its records failed
// and delivered, delivers or releases every job and message, drains the
// ports and destroys the pools.
//
// Locks: the model lock (recursive) guards the lists, sets and maps and is
// taken after a peer's lock, never before (a peer that connects or sends
// holds its own lock while it takes the model's). OnTransaction and OnMessage run
// with no lock held. Reference counts and counters are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/clib/ParamRecord.h"
#include "base/coll/ClibList.h"
#include "base/coll/ClibMap.h"
#include "base/coll/ClibSet.h"
#include "base/rsm/SysRSManager.h"
#include "base/sys/LiteThread.h"
#include "net/transport/IocpInst.h"
#include "net/transport/skep/SSLProvider.h"
#include "net/transport/skep/SkepCaller.h"
#include "net/transport/skep/SkepKeyStore.h"
#include "net/transport/skep/SkepPeer.h"
#include "net/transport/skep/SkepPeerOpt.h"
#include "net/transport/skep/SkepRecords.h"
#include "net/transport/skep/SkepTypes.h"

class CSkepClient;
class CSkepJob;
class CSkepJobQueue;
class CSkepPeer;

// Writes the text of a session code of a registered range (the code minus
// the range's low end); TRUE when it has written one.
typedef BOOL (*PFN_SKEPERRTEXT)(DWORD nCode, char* pszBuffer, int nSize);

// Language-pack ids of the model's start-up failures.
constexpr WORD kTextPortFailed = 20300;  // formatted with the error code
constexpr WORD kTextTimerFailed = 20302;

class CSkepCliModel : public ISSLProviderSPI, public ISSLProviderCore {
public:
    // pRSManager (not owned) serves pools, buffers and threads; at least one
    // I/O thread is made.
    CSkepCliModel(CSysRSManager* pRSManager, void* pTag, int nIoThreads);
    CSkepCliModel(const CSkepCliModel&) = delete;
    CSkepCliModel& operator=(const CSkepCliModel&) = delete;

    // The provider's service interface: the level is 0; the others go to the
    // service target when one is set.
    int SPIGetLevel() override { return 0; }
    void SPIOnContextCreated(void* pContext) override;
    void SPIOnContextFreed(void* pContext) override;
    void SPIOnSessionCreated(void* pSession, void* pArg) override;
    void SPIOnSessionFreed(void* pSession, void* pArg) override;
    void SPIOnHandshake(void* pSession, int nResult) override;
    void SPIOnError(void* pSession, int nCode) override;
    int CoreGetLevel() override { return 0; }

    virtual ~CSkepCliModel();
    // Creates the ports, the I/O threads, the timer thread when enabled and
    // the pools. On failure the language text 20300 (with the error code) or
    // 20302 is written to the buffer, everything started is shut down, and
    // the result is FALSE. May run again after Shutdown.
    virtual BOOL Startup(char* pszError, int nSize);
    // Stops the I/O threads (waiting for every one that is inside a callback)
    // and then the timer thread; returns the timer thread's stop result.
    virtual BOOL StopThreads(int nSeconds);
    virtual void Shutdown();
    // The SSL session of a type-3 connection; the default provider makes
    // none (*pbSystemFailure clear, the text "ssl not support").
    virtual ISSLSession* NewSSLSession(const char* pszSite, const char* pszHost, WORD nPort,
                                       int nType, const clibConnParam* pConn,
                                       const clibTextParam* pText, const clibPairParam* pPair,
                                       BOOL* pbSystemFailure, char* pszText, int nTextSize);
    virtual void FreeSSLSession(ISSLSession* pSession, void* pArg);  // NULL does nothing
    virtual void OnPortError(DWORD) {}  // a port wait failed other than by time-out
    virtual void OnStopTimeout() {}     // I/O threads outlived the stop time
    // Calls OnHeartBeatTimer of every connected active peer.
    virtual void OnHeartBeat(void* pArg);
    virtual void OnTimer() {}  // every timer tick (100 ms)
    // When transaction time-outs are on, CheckTimeouts of every connected
    // active peer.
    virtual void CheckTransactionTimeouts();
    // Times out the jobs of the list older than the job time-out.
    virtual void CheckJobTimeouts(TClibList<CSkepJob*>* pList);
    // Hands a completed job that is not asynchronous to the completion queue.
    virtual void PostCompletedJob(CSkepJob* pJob);
    virtual void OnAsyncJobCompleted(CSkepJob*) {}
    virtual int QueryReserved() { return 0; }

    LONG AddRef();
    LONG Release();  // at 0 the model is deleted

    // Records.
    // A zeroed record of the kind with its chains and, for the kinds that
    // have one, a transaction id; NULL when a pool or buffer refuses.
    SKEP_TRANSACTION* NewTransaction(DWORD nConnSerial, DWORD nKind, DWORD nUserValue);
    // The first call holds the caller (when given) and the peer and makes the
    // peer active; later calls only count.
    void BindTransaction(SKEP_TRANSACTION* pTrans, CSkepPeer* pPeer, CSkepCaller* pCaller);
    // Undoes one bind; the last one detaches caller and peer. Either way one
    // reference of the record is released.
    void UnbindTransaction(SKEP_TRANSACTION* pTrans);
    void AddRefMessage(SKEP_HEAD* pRecord);
    // Drops one reference; at 0 the record and its chains go back to their pools.
    void ReleaseMessage(SKEP_HEAD* pRecord);
    // Before a socket operation or post: the record (with a reference) joins
    // the in-flight list and holds the peer, when given.
    void TrackIo(CSkepPeer* pPeer, SKEP_HEAD* pRecord);
    // When the operation could not start or has completed.
    void UntrackIo(SKEP_HEAD* pRecord);
    // Posts a message to the caller's I/O thread, which calls its OnMessage.
    BOOL PostCallerMessage(CSkepCaller* pCaller, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2);
    // Posts a delivery signal (event 58) for the peer; FALSE when no record
    // could be had or the post failed.
    BOOL PostDeliverySignal(CSkepPeer* pPeer);

    // Message chains and buffers.
    static void AppendMsg(SKEP_MSG** ppHead, SKEP_MSG* pMsg);
    void FreeMsgChain(SKEP_MSG** ppHead);
    // A message record with a buffer of the class (SPBUFT_NULL for none).
    SKEP_MSG* NewMsg(int nClass);
    // Room for at least nMin bytes, keeping the first nKeep.
    BOOL GrowMsgBuffer(SKEP_MSG* pMsg, DWORD nMin, DWORD nKeep);
    BOOL MoveMsgBuffer(SKEP_MSG* pMsg, int nClass, DWORD nKeep);
    // The smallest buffer that holds the message's length.
    BOOL FitMsgBuffer(SKEP_MSG* pMsg);

    // "%s(%d,%d)" for a given text; type 2: the registered ranges, then the
    // session table, then the unknown-error text; type 1: "<SYS:%d>"; other
    // types: empty. Returns the buffer.
    char* FormatErrorText(DWORD nType, DWORD nCode, const char* pszText, char* pszBuffer,
                          int nSize);
    // Replaces the formatter of an existing [low, high) range, removes it for
    // a NULL formatter, or appends a new range.
    BOOL RegisterErrorTextRange(DWORD nLow, DWORD nHigh, PFN_SKEPERRTEXT pfnFormat);

    // Jobs.
    // Puts a job that is not yet tracked on its thread's active list (the
    // job time-out clock starts); TRUE when added.
    BOOL TrackJob(CSkepJob* pJob);
    // Puts the job on its thread's completed list and signals the thread.
    void CompleteJob(CSkepJob* pJob);

    // Clients with a peer: the count of a client changes by nChange (0: one
    // peer replaced by another); a count of 1 or more keeps it in the map,
    // which then holds a reference.
    void UpdateClientMap(CSkepClient* pClient, int nChange);

    // Root certificates and the key store (SkepCliModelKeys.cpp).
    //
    // A root of the key type: the blob's first nLength bytes (1 to 1024),
    // the name cut to 63 characters. FALSE without a blob.
    virtual BOOL AppendRootCert(const char* pszName, int nKeyType, BYTE bHashType,
                                const BYTE* pBlob, int nLength);
    // A raw type-0 public blob file of 1 to 1024 bytes, named after the file
    // up to its first '.', hash type 7 (SHA-512).
    virtual BOOL AppendRootCertFromFile(const char* pszPath);
    // Every "*.pfx" file of the folder (the text ends with a separator);
    // files that cannot be read are skipped.
    virtual void AppendRootCertFromDir(const char* pszFolder);
    virtual void EndRootCertLoad() {}
    // The root of that name, case ignored; valid until the next append.
    virtual const SKEP_ROOTCERT* FindRootCert(const char* pszName);
    // TRUE when the signature verifies with the named root. A root this
    // model lacks gives FALSE, unless m_bPassUnknownRoot lets an empty
    // signature pass.
    virtual BOOL VerifyByRootCert(const char* pszName, const BYTE* pData, int nLength,
                                  const BYTE* pSign, int nSignLength);
    // The client's pair of the type and size (areas of 1024 and 3072
    // bytes): cached, else the stored record, else a new pair, which is
    // stored. FALSE for a pair the public-key layer does not allow or when
    // none can be made. Any thread.
    virtual BOOL LoadPKIKeyPair(int nType, int nSizeIndex, BYTE* pPublic, BYTE* pPrivate);
    // Binary values of section "External", whole 8-byte blocks
    // Blowfish-enciphered with the external key prefix and the byte count.
    virtual BOOL ExternalStore(const char* pszName, const TClibArray<BYTE>& bytes);
    // FALSE and an empty output when the value is missing.
    virtual BOOL ExternalLoad(const char* pszName, TClibArray<BYTE>& bytes);
    // The whole file "<resource folder><name>.bin"; FALSE when it cannot be
    // read or the name holds a separator.
    virtual BOOL LoadResourceFile(const char* pszName, TClibArray<BYTE>& bytes);

    // Settings of the key store, set by the owner before use.
    char m_szRegistryKey[MAX_PATH] = "";  // Company/Product of the store's registry key
    char m_szKeyStoreText[kSkepKeyTextSize] = "%K90431!77^&$!qvrwmtpxzy/";
    char m_szExternalKeyPrefix[kSkepKeyTextSize] = "Xs!7q#vKr2@w";
    // An installation without roots may let a server that names an unknown
    // root and sends no signature pass; off by default.
    BOOL m_bPassUnknownRoot = FALSE;

    DWORD NextConnectionSerial();
    CIocpInst* GetPort(int nId);  // NULL while not running
    int GetPortCount() const { return m_nPorts; }
    CSysRSManager* GetRSManager() { return m_pRSManager; }
    LPCRITICAL_SECTION GetLock() { return &m_csModel; }
    // The installed provider, else the default one.
    ISSLProviderAPI* GetSSLProvider();
    // A working SSL provider, installed by the engine's owner before any
    // connection of type 3 is made (not owned: it must outlive the model's
    // peers). NULL restores the default provider, which supports nothing.
    void InstallSSLProvider(ISSLSessionProvider* pProvider);
    void SetSSLServiceTarget(ISSLProviderSPI* pTarget) { m_pSSLTarget = pTarget; }
    void SetSSLText(const char* pszText);
    uint64_t GetTotalSent() const { return m_nTotalSent.load(std::memory_order_relaxed); }
    uint64_t GetTotalReceived() const { return m_nTotalReceived.load(std::memory_order_relaxed); }
    int GetRunningThreads() const { return m_nRunning.load(); }
    int GetInFlightCount();
    int GetActivePeerCount();
    int GetClientCount();  // clients with a peer

    // Settings: set by the owner before Startup.
    void* m_pTag;           // kept for the owner
    int m_nIoThreads;       // "<ReziRoz.IO>" threads, at least 1
    BOOL m_bPortPerThread;  // one port per I/O thread; else one shared port
    DWORD m_nJobTimeoutMs;  // age after which a tracked job times out
    BOOL m_bTimerThread;    // start the timer (heartbeat) thread
    int m_nHeartBeatSec;    // seconds between OnHeartBeat calls
    BOOL m_bTransTimeouts;  // the timer thread calls CheckTransactionTimeouts
    int m_nMaxQueueDepth;   // waiting requests per peer before non-urgent sends pause; <= 0 none
    char m_szResourceDir[MAX_PATH];
    SKEP_PEEROPT m_PeerOpt;  // copied into every new peer
    // Not owned; receives completed jobs. The engine sets and clears it while
    // the I/O threads deliver, so it is read once per delivery.
    std::atomic<CSkepJobQueue*> m_pCompletionQueue;

private:
    struct IO_THREAD {
        THREAD_RECORD record;
        CSkepCliModel* pModel;
        int nIndex;
    };
    struct ERROR_RANGE {
        DWORD nLow;
        DWORD nHigh;
        PFN_SKEPERRTEXT pfnFormat;
    };
    typedef TClibList<CSkepJob*> JOB_LIST;
    typedef TClibList<SKEP_CALLERMSG*> MESSAGE_LIST;

    static void* IoThreadProc(void* pParam);
    static void* TimerThreadProc(void* pParam);
    void RunIoThread(IO_THREAD* pThread);
    void RunTimerThread();
    void Dispatch(IThdCtx* pCtx, SKEP_HEAD* pRecord, BOOL bSuccess, DWORD nBytes, DWORD nError,
                  int nPort);
    void DeliverCompletedJobs(int nPort);
    void DeliverCallerMessages(int nPort);
    // Lets the next entry of the port post a signal again (its own failed).
    void ClearSignalled(std::vector<BYTE>* pFlags, unsigned nPort);
    // Hands one message to its caller's OnMessage and releases it.
    void DeliverCallerMessage(SKEP_CALLERMSG* pMsg, BOOL bShutdown);
    // The clients of the client map, each with a reference.
    std::vector<CSkepClient*> CollectClients();
    // The active peers of the state (kAnyPeerState: all), each with a
    // reference.
    static constexpr int kAnyPeerState = -1;
    void CollectConnectedPeers(TClibList<CSkepPeer*>* pPeers, int nState = SKEPPEER_CONNECTED);
    // Fails every connect that outlived its create time-out.
    void CheckConnectTimeouts();
    BOOL CreatePools();
    void DestroyPools();
    void FreePorts();
    void FreeRecord(SKEP_HEAD* pRecord);
    // The language text of the id into the buffer; with a code, its "%d"
    // (or an appended "(code)") carries it.
    static void FormatPackText(WORD nTextId, DWORD nCode, char* pszBuffer, int nSize);
    BOOL PostSignal(int nId, CSkepPeer* pPeer, DWORD nEvent);

    std::atomic<LONG> m_nRef;
    CSysRSManager* m_pRSManager;                                     // not owned
    CRITICAL_SECTION m_csModel ACQUIRED_AFTER(CSkepPeer::m_csPeer);  // recursive

    IO_THREAD* m_pThreads;  // owned; m_nThreadRecords of them
    int m_nThreadRecords;
    std::atomic<int> m_nRunning;
    CIocpInst** m_ppPorts;  // owned; m_nPorts of them
    int m_nPorts;
    // One list of each per port; guarded by m_csModel.
    JOB_LIST** m_ppActiveJobs;
    JOB_LIST** m_ppCompletedJobs;
    MESSAGE_LIST** m_ppMessages;
    // Per port: a signal for the completed jobs or the caller messages is
    // posted and no drain has taken an entry since. Further entries ride on
    // it instead of posting one each. Guarded by m_csModel.
    std::vector<BYTE> m_abJobsSignalled;
    std::vector<BYTE> m_abMessagesSignalled;

    TClibSet<void*> m_setActivePeers;     // CSkepPeer*; guarded by m_csModel
    TClibList<SKEP_HEAD*> m_lstInFlight;  // guarded by m_csModel
    TClibMap<void*, DWORD> m_mapClients;  // CSkepClient* to peer count; guarded by m_csModel
    CLiteThread m_thdTimer;

    std::atomic<DWORD> m_nConnSerial;
    std::atomic<DWORD> m_nTransId;
    std::atomic<uint64_t> m_nTotalSent;
    std::atomic<uint64_t> m_nTotalReceived;

    // The record pools; changed under m_csModel while no thread runs.
    THeapList* m_pTransPool;
    THeapList* m_pMsgPool;
    THeapList* m_pMessagePool;
    THeapList* m_pSignalPool;

    ERROR_RANGE* m_pRanges;  // owned
    int m_nRanges;
    CSSLProviderAPI* m_pSSLProvider;                             // owned
    ISSLProviderSPI* m_pSSLTarget;                               // not owned
    char* m_pszSSLText;                                          // owned
    std::atomic<ISSLSessionProvider*> m_pInstalledSSL{nullptr};  // not owned
    CSkepKeyStore m_KeyStore;                                    // roots and cached key pairs

    friend class CSkepPeer;
};
